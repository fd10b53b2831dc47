// The audio output's processor time as a share of real time: 16 sound effects on the
// mixer, a MIDI song through the sequencer and FluidSynth, and both together, each
// rendering 10 seconds of audio per iteration. "cpu_share_%" is the thread's processor
// time over the 10 s of audio rendered.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <filesystem>

#include "audio/AudioWriters.h"
#include "audio/MidiPlay.h"
#include "platform/Files.h"
#include "platform/Platform.h"

namespace {

// Measures the processor time that rendering audio takes. TBench installs a null platform, opens
// its mixer and loads it with looping sounds, a MIDI song or both; Run then renders ten seconds in
// 10 ms steps, and Measure divides the thread's processor time by the audio time. The timers are
// advanced by hand on the same thread, so the sequencer's work is counted too.
constexpr uint32_t kSeconds = 10;
constexpr uint32_t kStepMs = 10;

// Time spent waiting or on other threads is not included.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct TBench {
    TBench(bool sounds, bool song)
    {
        const std::string root = (std::filesystem::temp_directory_path() / "slm_bench_mixer").string();
        platform::CreateFolders(root);
        platform::Install(platform::CreateNullPlatform(root, root + "/SLM_RT"));
        auto& services = platform::Services();
        Mixer = services.Audio->Open();
        if (sounds) {
            // 16 looping one-second sounds at different rates, formats and pans.
            for (int i = 0; i < 16; ++i) {
                const uint16_t channels = i % 2 ? 2 : 1;
                const uint32_t rate = i % 3 == 0 ? 44100 : (i % 3 == 1 ? 22050 : 11025);
                // Room for one second: i = 1 is stereo at 22050 Hz, so 44100 values.
                std::vector<int16_t> samples(size_t(rate) * channels);
                for (size_t s = 0; s < samples.size(); ++s)
                    samples[s] = static_cast<int16_t>(8000 * std::sin(double(s) * (i + 1) * 0.01));
                const auto bytes = PcmBytes(samples);
                const int v = Mixer->CreateBuffer({channels, rate, 16}, bytes.data(), bytes.size());
                Mixer->SetVolume(v, -300 * (i % 4));
                Mixer->SetPan(v, (i - 8) * 500);
                // Every sound but the first plays off its own rate: i = 15 runs at 44100 + 14955 =
                // 59055 Hz.
                Mixer->SetFrequency(v, rate + 997 * i);
                Mixer->Play(v, true);
            }
        }
        if (song) {
            services.Midi = platform::CreateFluidSynthMidi(*services.Audio, *services.Clock);
            // Four channels of eighth notes and a held chord, looping at tick 0.
            TMidiTrackWriter t;
            t.Tempo(0, 400000);
            for (uint8_t ch = 0; ch < 4; ++ch)
                t.Channel(0, 0xC0 | ch, static_cast<uint8_t>(ch * 8));
            for (int32_t beat = 0; beat < 32; ++beat)
                for (uint8_t ch = 0; ch < 4; ++ch) {
                    t.Channel(beat * 240, 0x90 | ch, static_cast<uint8_t>(48 + ch * 7 + beat % 5), 90);
                    // The key must match the note-on above for the note to end; it is released
                    // after 200 of the beat's 240 ticks.
                    t.Channel(beat * 240 + 200, 0x80 | ch, static_cast<uint8_t>(48 + ch * 7 + beat % 5), 0);
                }
            // At 480 ticks and 400000 microseconds a quarter note, 240 ticks last 200 ms, so the
            // 32 beats take 6.4 s and a ten-second run goes past the song's end.
            platform::WriteWholeFile(root + "/song.mid", MakeMidiFile(480, {t.Finish(32 * 240)}));
            Player = std::make_unique<TMidiPlayer>();
            Player->LoadFromFile(root + "/song.mid");
            Player->Play();
        }
        Buffer.resize(2 * TMixerFrames());
    }
    ~TBench()
    {
        // Members are destroyed only after this body, so the player is released by hand while the
        // platform is still installed.
        Player.reset();
        platform::Uninstall();
    }
    static size_t TMixerFrames() { return platform::TMixer::kOutputRate * kStepMs / 1000; }

    // kSeconds of audio: the sequencer's timer every millisecond, the device's pull every
    // 10 ms.
    void Run()
    {
        // The cast holds because the constructor installed the null platform.
        auto& timers = static_cast<platform::TManualTimers&>(*platform::Services().Timers);
        for (uint32_t ms = 0; ms < kSeconds * 1000; ms += kStepMs) {
            // Without a song there is no player and the timers stand still.
            if (Player)
                timers.Run(kStepMs);
            Mixer->Render(Buffer.data(), TMixerFrames());
        }
        benchmark::DoNotOptimize(Buffer.data());
    }

    platform::TMixer* Mixer = nullptr;
    std::unique_ptr<TMidiPlayer> Player;
    std::vector<int16_t> Buffer;
};

void Measure(benchmark::State& state, bool sounds, bool song)
{
    // Built outside the timed loop, so making the samples and loading the song are not counted.
    TBench bench(sounds, song);
    double cpu = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        bench.Run();
        cpu += ThreadSeconds() - start;
    }
    // For example, 0.2 s of processor time per iteration gives 2%.
    state.counters["cpu_share_%"] = 100.0 * cpu / (double(state.iterations()) * kSeconds);
}

void BM_Mixer16Sounds(benchmark::State& state)
{
    Measure(state, true, false);
}
void BM_MidiSongFluidSynth(benchmark::State& state)
{
    Measure(state, false, true);
}
void BM_Mixer16SoundsAndMidiSong(benchmark::State& state)
{
    Measure(state, true, true);
}

BENCHMARK(BM_Mixer16Sounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MidiSongFluidSynth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixer16SoundsAndMidiSong)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

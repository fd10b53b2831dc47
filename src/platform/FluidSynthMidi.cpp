// The MIDI output as a FluidSynth synthesizer that renders into the mixer.
#include <fluidsynth.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/SysUtils.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Midi.h"

namespace platform {

namespace {

struct TTimedMessage {
    enum TKind { Short, Long, Reset };
    uint64_t TimeUs = 0;
    TKind Kind = Short;
    uint32_t Message = 0;
    std::vector<uint8_t> Bytes;  // Long: the message without its F0 and F7
};

class TFluidOutput : public TMidiOutput, public TMixerSource {
public:
    TFluidOutput(TMixer& mixer, TClock& clock) : Mixer(mixer), Clock(clock), Buffer(2 * 4096)
    {
        Mixer.AddSource(this);
    }

    ~TFluidOutput() override
    {
        Mixer.RemoveSource(this);
        if (Synth)
            delete_fluid_synth(Synth);
        if (Settings)
            delete_fluid_settings(Settings);
    }

    void Prepare() override
    {
        {
            std::lock_guard guard(Lock);
            if (Synth || Failed)
                return;
        }
        // Made outside the lock: loading takes a while and the audio thread goes on.
        fluid_settings_t* settings = new_fluid_settings();
        fluid_synth_t* synth = nullptr;
        if (settings) {
            fluid_settings_setnum(settings, "synth.sample-rate", TMixer::kOutputRate);
            fluid_settings_setnum(settings, "synth.gain", 0.5);
            // Samples are read when a program first asks for them, and not locked in memory.
            fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
            fluid_settings_setint(settings, "synth.lock-memory", 0);
            synth = new_fluid_synth(settings);
        }
        if (!synth) {
            std::fprintf(stderr, "No MIDI synthesizer: MIDI music is silent\n");
            if (settings)
                delete_fluid_settings(settings);
            std::lock_guard guard(Lock);
            Failed = true;
            return;
        }
        const std::string font = FindSoundFont();
        if (font.empty() || fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED)
            std::fprintf(stderr, "No General MIDI sound font found: MIDI music is silent\n");
        std::lock_guard guard(Lock);
        Settings = settings;
        Synth = synth;
        Anchored = false;
    }

    void ShortMsg(uint32_t message, uint64_t timeUs) override { Queue({timeUs, TTimedMessage::Short, message, {}}); }

    void LongMsg(const uint8_t* data, size_t size, uint64_t timeUs) override
    {
        // FluidSynth takes the message without its F0 and F7.
        if (size < 2 || data[0] != 0xF0)
            return;
        const size_t end = data[size - 1] == 0xF7 ? size - 1 : size;
        Queue({timeUs, TTimedMessage::Long, 0, std::vector<uint8_t>(data + 1, data + end)});
    }

    void Reset(uint64_t timeUs) override { Queue({timeUs, TTimedMessage::Reset, 0, {}}); }

    void MixInto(int32_t* mix, size_t count) override
    {
        std::lock_guard guard(Lock);
        if (!Synth) {
            Pending.clear();
            return;
        }
        // The block stands for the time since the previous one: a message lands at the
        // offset of its time in it, one block late, so that the sequencer's timing keeps
        // to the sample instead of to the block. Messages come in the order of their times. The start follows the blocks' own length
        // and is set anew when the calls drift from it by more than a block.
        const uint64_t now = Clock.TimeUs();
        const uint64_t length = count * 1000000 / TMixer::kOutputRate;
        const uint64_t expected = now > length ? now - length : 0;
        if (!Anchored || (BlockStart > expected ? BlockStart - expected : expected - BlockStart) > length) {
            BlockStart = expected;
            Anchored = true;
        }
        const uint64_t start = BlockStart;
        BlockStart += length;
        size_t done = 0;
        while (!Pending.empty() && Pending.front().TimeUs < start + length) {
            const TTimedMessage& m = Pending.front();
            const uint64_t at = m.TimeUs <= start ? 0 : (m.TimeUs - start) * TMixer::kOutputRate / 1000000;
            const size_t offset = std::clamp<size_t>(static_cast<size_t>(at), done, count);
            Render(mix + 2 * done, offset - done);
            done = offset;
            Apply(m);
            Pending.pop_front();
        }
        Render(mix + 2 * done, count - done);
    }

private:
    void Queue(TTimedMessage message)
    {
        std::lock_guard guard(Lock);
        if (Synth)
            Pending.push_back(std::move(message));
    }

    void Render(int32_t* mix, size_t count)
    {
        // Nothing sounds: nothing to render.
        if (count == 0 || fluid_synth_get_active_voice_count(Synth) == 0)
            return;
        while (count > 0) {
            const size_t n = std::min<size_t>(count, Buffer.size() / 2);
            fluid_synth_write_s16(Synth, static_cast<int>(n), Buffer.data(), 0, 2, Buffer.data(), 1, 2);
            for (size_t i = 0; i < 2 * n; ++i)
                mix[i] += Buffer[i];
            mix += 2 * n;
            count -= n;
        }
    }

    void Apply(const TTimedMessage& m)
    {
        if (m.Kind == TTimedMessage::Reset) {
            fluid_synth_system_reset(Synth);
            return;
        }
        if (m.Kind == TTimedMessage::Long) {
            fluid_synth_sysex(Synth, reinterpret_cast<const char*>(m.Bytes.data()), static_cast<int>(m.Bytes.size()),
                              nullptr, nullptr, nullptr, 0);
            return;
        }
        const uint32_t message = m.Message;
        const int status = message & 0xFF, ch = status & 0x0F;
        const int d1 = (message >> 8) & 0x7F, d2 = (message >> 16) & 0x7F;
        switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(Synth, ch, d1); break;
        case 0x90: fluid_synth_noteon(Synth, ch, d1, d2); break;
        case 0xA0: fluid_synth_key_pressure(Synth, ch, d1, d2); break;
        case 0xB0: fluid_synth_cc(Synth, ch, d1, d2); break;
        case 0xC0: fluid_synth_program_change(Synth, ch, d1); break;
        case 0xD0: fluid_synth_channel_pressure(Synth, ch, d1); break;
        case 0xE0: fluid_synth_pitch_bend(Synth, ch, d1 | (d2 << 7)); break;
        default: break;
        }
    }

    TMixer& Mixer;
    TClock& Clock;
    // Guards the synthesizer's creation and the queue against the audio thread.
    std::mutex Lock;
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Synth = nullptr;
    bool Failed = false;
    std::deque<TTimedMessage> Pending;
    bool Anchored = false;
    uint64_t BlockStart = 0;
    std::vector<int16_t> Buffer;
};

class TFluidMidi : public TMidiService {
public:
    TFluidMidi(TAudioDevice& device, TClock& clock) : Device(device), Clock(clock) {}
    std::unique_ptr<TMidiOutput> Open() override
    {
        TMixer* mixer = Device.Open();
        if (!mixer)
            throw Exception("No MIDI output");
        return std::make_unique<TFluidOutput>(*mixer, Clock);
    }

private:
    TAudioDevice& Device;
    TClock& Clock;
};

}  // namespace

std::string FindSoundFont()
{
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
        if (FileExists(path))
            return path;
    return {};
}

std::unique_ptr<TMidiService> CreateFluidSynthMidi(TAudioDevice& device, TClock& clock)
{
    return std::make_unique<TFluidMidi>(device, clock);
}

}  // namespace platform

// The sound output: one mixer of voices (static PCM buffers and decoded streams, each with
// volume in hundredths of a decibel, pan, frequency, loop, status and play cursor) plus
// sources that render straight into the mix (the MIDI synthesizer). A device pulls the
// mixer's output: the SDL audio device, or the null device that renders into memory when
// asked and records every request made of the mixer.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Interleaved PCM: 8-bit unsigned or 16-bit signed, one or two channels.
struct TPcmFormat {
    uint16_t Channels = 0;
    uint32_t SamplesPerSec = 0;
    uint16_t BitsPerSample = 0;
    uint32_t BlockAlign() const { return Channels * (BitsPerSample / 8u); }
    uint32_t BytesPerSec() const { return SamplesPerSec * BlockAlign(); }
};

// 16-bit interleaved frames read in order (a decoded music file). Read answers the frames
// written, 0 at the end; Rewind goes back to the first frame.
class TSampleStream {
public:
    virtual ~TSampleStream() = default;
    virtual uint16_t Channels() const = 0;
    virtual uint32_t SamplesPerSec() const = 0;
    virtual size_t Read(int16_t* frames, size_t count) = 0;
    virtual void Rewind() = 0;
};

// Renders count stereo frames at the mixer's rate and adds them into mix (left, right).
class TMixerSource {
public:
    virtual ~TMixerSource() = default;
    virtual void MixInto(int32_t* mix, size_t count) = 0;
};

// What was asked of the mixer, in order (kept only when a log is attached).
struct TAudioRequest {
    enum TKind { Create, Duplicate, Release, Volume, Pan, Frequency, Play, Stop, Position };
    TKind Kind;
    int Voice;
    int64_t Value;
};

constexpr int32_t kSilentVolume = -10000;

class TMixer {
public:
    static constexpr uint32_t kOutputRate = 44100;
    static constexpr int kMaxVoices = 256;

    TMixer();
    ~TMixer();
    TMixer(const TMixer&) = delete;
    TMixer& operator=(const TMixer&) = delete;

    // A voice over the sound (in format), stopped, at full volume, centred, at the format's
    // rate; -1 when the format is not 8/16-bit mono/stereo or no voice is left.
    int CreateBuffer(const TPcmFormat& format, const uint8_t* data, size_t size);
    // A second voice sharing the sound, with the settings of voice; -1 on failure.
    int Duplicate(int voice);
    // A voice that plays a stream; its frequency starts at the stream's rate.
    int CreateStream(std::unique_ptr<TSampleStream> stream);
    void Release(int voice);

    void SetVolume(int voice, int32_t hundredthsDb);  // -10000..0, the other values clamped
    void SetPan(int voice, int32_t pan);              // -10000..10000, attenuates the other side
    void SetFrequency(int voice, uint32_t hz);        // samples per second of the sound
    void Play(int voice, bool loop);
    void Stop(int voice);
    void SetPosition(int voice, uint32_t byte);  // buffers only
    bool IsPlaying(int voice) const;
    // Buffers: the byte offset in the sound's own format. Streams: frames since the start
    // or the last loop.
    uint32_t PlayCursor(int voice) const;
    // Streams: how often the end was passed and the stream started again.
    uint32_t Loops(int voice) const;

    void AddSource(TMixerSource* source);
    void RemoveSource(TMixerSource* source);

    // Mixes count stereo frames at kOutputRate (audio thread). Allocates nothing.
    void Render(int16_t* out, size_t count);

    // Every request from now on is appended to log (null: no more logging).
    void SetLog(std::vector<TAudioRequest>* log);

private:
    struct TVoice;
    TVoice* Find(int voice) const;
    void Record(TAudioRequest::TKind kind, int voice, int64_t value);
    void MixVoice(TVoice& v, size_t count);

    mutable std::mutex Lock;
    std::vector<std::unique_ptr<TVoice>> Voices;
    std::vector<TMixerSource*> Sources;
    std::vector<int32_t> Mix;
    std::vector<TAudioRequest>* Log = nullptr;
};

// The decibel mapping the mixer applies: hundredths of a decibel to a linear factor, 0 at
// -10000.
double AttenuationToGain(int32_t hundredthsDb);

class TAudioDevice {
public:
    virtual ~TAudioDevice() = default;
    // Opens the output on first use; the mixer lives as long as the device. Null when there
    // is no sound output (said once on stderr).
    virtual TMixer* Open() = 0;
};

// Renders only when asked; every request of its mixer is kept in Requests.
class TNullAudioDevice : public TAudioDevice {
public:
    TNullAudioDevice();
    TMixer* Open() override { return Available ? &Output : nullptr; }
    // count stereo frames appended to Rendered.
    void Render(size_t count);
    // Long runs (fuzzing, benchmarks) may stop keeping the requests.
    void SetLogging(bool on) { Output.SetLog(on ? &Requests : nullptr); }

    bool Available = true;
    std::vector<TAudioRequest> Requests;
    std::vector<int16_t> Rendered;

private:
    TMixer Output;
};

std::unique_ptr<TAudioDevice> CreateSdlAudioDevice();

}  // namespace platform

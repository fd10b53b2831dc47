// RIFF WAVE files (PCM and MS ADPCM) played from buffers of four voices each on the mixer,
// with volume, pan, frequency and fades per voice: one music buffer and a list of
// sound-effect buffers, and a 50 ms timer that moves the fades.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/Fade.h"
#include "platform/SysUtils.h"
#include "platform/Audio.h"

namespace platform {
class TPeriodicTimer;
}

class EInvalidWaveFile : public Exception {
public:
    EInvalidWaveFile() : Exception("Invalid wave file") {}
};

class EDirectSoundError : public Exception {
public:
    EDirectSoundError() : Exception("Unable to use DirectSound") {}
    explicit EDirectSoundError(const std::string& code) : Exception("DirectSound Error(" + code + ")") {}
};

class EAcmError : public Exception {
public:
    explicit EAcmError(const std::string& code) : Exception("ACM Error(" + code + ")") {}
};

// Where the parts of a wave file lie in its image.
struct TWaveImage {
    uint16_t FormatTag = 0;
    const uint8_t* Fmt = nullptr;
    size_t FmtSize = 0;
    const uint8_t* Data = nullptr;
    size_t DataSize = 0;
};

// Finds the "fmt " and "data" chunks; EInvalidWaveFile for anything but a usable PCM or
// MS ADPCM file.
void ParseWaveFile(const uint8_t* bytes, size_t size, TWaveImage& image);

class TWavePlayer;

class TWaveBuffer {
public:
    static constexpr int kVoices = 4;

    explicit TWaveBuffer(TWavePlayer& owner);
    ~TWaveBuffer();
    TWaveBuffer(const TWaveBuffer&) = delete;
    TWaveBuffer& operator=(const TWaveBuffer&) = delete;

    void LoadFromFile(const std::string& fullPath);
    void Release();
    void Play(int32_t volume, int32_t frequency, int32_t pan, bool loop);
    void Stop();
    bool IsPlaying() const;
    double PositionSeconds() const;
    void FadeIn(int32_t ms);
    void FadeOut(int32_t ms);
    // A voice below 0 means all four.
    void SetPan(int voice, int32_t pan);
    void SetVolume(int voice, int32_t volume);
    void SetFrequency(int voice, int32_t percent);
    void Update();

    std::string FileName() const;
    int NextVoice() const;
    // The mixer voice behind voice v, -1 when none.
    int MixerVoice(int v) const { return Voices[static_cast<size_t>(v)]; }

private:
    void ReleaseLocked();
    void UpdateLocked();
    void ForVoices(int voice, auto&& apply);

    TWavePlayer& Owner;
    std::array<int, kVoices> Voices{-1, -1, -1, -1};
    std::string Name;
    int Next = 0;
    platform::TPcmFormat Format;
    int32_t BaseRate = 0;
    int32_t BytesPerSec = 0;
    std::array<int32_t, kVoices> Pan{};
    std::array<int32_t, kVoices> Volume{};
    std::array<int32_t, kVoices> Frequency{};
    std::array<TFade, kVoices> Fades{};
    // The attenuation each voice was last given, so that the timer repeats no request.
    std::array<int32_t, kVoices> Applied{};
};

class TWavePlayer {
public:
    // EDirectSoundError "Unable to use DirectSound" when there is no sound output.
    TWavePlayer();
    ~TWavePlayer();
    TWavePlayer(const TWavePlayer&) = delete;
    TWavePlayer& operator=(const TWavePlayer&) = delete;

    void SetBufferCount(int count);
    int BufferCount() const;
    // The sound buffer at index, or null.
    TWaveBuffer* Buffers(int index);
    TWaveBuffer& Music() { return *MusicBuffer; }
    void TimerTick();

    platform::TMixer& Mixer() { return *Output; }
    // Held by every buffer operation, against the fade timer's thread.
    std::recursive_mutex& Mutex() { return Lock; }

private:
    std::recursive_mutex Lock;
    platform::TMixer* Output = nullptr;
    int Silent = -1;
    std::unique_ptr<TWaveBuffer> MusicBuffer;
    std::vector<std::unique_ptr<TWaveBuffer>> SoundBuffers;
    std::unique_ptr<platform::TPeriodicTimer> Timer;
};

// The attenuation a voice gets for its volume (0..100) at a fade level (0..100).
int32_t WaveAttenuation(int32_t volume, int32_t fadeLevel);

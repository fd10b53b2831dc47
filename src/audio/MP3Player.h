// MP3 music: one file decoded into a mixer stream that loops without a gap, with volume,
// balance, rate, fades and the position in seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "audio/Fade.h"
#include "platform/SysUtils.h"

namespace platform {
class TMixer;
class TPeriodicTimer;
}  // namespace platform

class EDirectShowError : public Exception {
public:
    explicit EDirectShowError(const std::string& code) : Exception("DirectShow Error(" + code + ")") {}
};

class TMP3Player {
public:
    // Raises when there is no sound output.
    TMP3Player();
    ~TMP3Player();
    TMP3Player(const TMP3Player&) = delete;
    TMP3Player& operator=(const TMP3Player&) = delete;

    void Play(const std::string& fullPath);
    void Stop();
    void FadeIn(int32_t ms);
    void FadeOut(int32_t ms);
    void SetBalance(int32_t balance);
    void SetVolume(int32_t volume);
    void SetRate(int32_t rate);
    double PositionSeconds() const;
    bool Playing() const;
    bool Looped() const;
    void Update();

    // The mixer voice of the file, -1 when none plays.
    int Voice() const;

private:
    void StopLocked();
    void UpdateLocked();

    mutable std::recursive_mutex Lock;
    platform::TMixer* Output = nullptr;
    int Stream = -1;
    uint32_t FileRate = 0;
    bool IsPlaying = false;
    int32_t Balance = 0;
    int32_t Volume = 0;
    int32_t Rate = 0;
    TFade Fade;
    int32_t Applied = 1;  // the attenuation last given to the stream; 1: none yet
    std::unique_ptr<platform::TPeriodicTimer> Timer;
};

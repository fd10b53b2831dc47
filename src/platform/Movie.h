// Movie decoding: the pictures of a movie file as 32-bit XRGB frames with their times, and
// its sound as 16-bit stereo at 44100 Hz.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/SysUtils.h"

namespace platform {

class TMovieDecoder {
public:
    virtual ~TMovieDecoder() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // The next picture, Width() x Height() XRGB8888, and its time in ms from the start;
    // false at the end of the movie.
    virtual bool NextFrame(std::vector<uint32_t>& pixels, double& timeMs) = 0;
    // Up to frames stereo frames of the sound decoded so far; the number given.
    virtual size_t ReadAudio(int16_t* samples, size_t frames) = 0;
    virtual bool HasAudio() const = 0;
};

// The decoding libraries are missing (loaded at the first movie, not linked).
class EMovieUnavailable : public Exception {
public:
    EMovieUnavailable() : Exception("Unable to use DirectShow") {}
};

// Raises Exception naming the failure: "VFW_E_NOT_FOUND" when the file cannot be opened,
// "VFW_E_UNSUPPORTED_STREAM" when it holds no picture that can be decoded, and
// EMovieUnavailable when FFmpeg's libraries cannot be loaded (said once on stderr).
std::unique_ptr<TMovieDecoder> OpenMovie(const std::string& path);

// The shared-library files that the next movie loads FFmpeg from (tests name missing ones).
void SetMovieLibraries(const std::string& util, const std::string& codec, const std::string& format,
                       const std::string& resample, const std::string& scale);

}  // namespace platform

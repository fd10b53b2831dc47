// MS ADPCM decoding in place of the Audio Compression Manager: a wave file's "fmt " chunk
// of format tag 2 and its data chunk to 16-bit PCM of the same channels and rate. Every
// value is checked against the format: a bad format or a block whose predictor index is
// outside the coefficient table fails.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Audio.h"

namespace platform {

class TAdpcmCodec {
public:
    virtual ~TAdpcmCodec() = default;
    // The PCM format decoding fmt gives; false when fmt is not a usable MS ADPCM format.
    virtual bool SuggestPcm(const uint8_t* fmt, size_t fmtSize, TPcmFormat& pcm) const;
    // Whole blocks and a last partial one, as 16-bit little-endian PCM; false on bad data.
    virtual bool Decode(const uint8_t* fmt, size_t fmtSize, const uint8_t* data, size_t size,
                        std::vector<uint8_t>& pcm) const;
};

}  // namespace platform

// MP3 decoding in place of DirectShow's MP3 graph: a file decoded, gaplessly, to 16-bit
// frames on demand. The real and the null platform both decode with libmpg123.
#pragma once

#include <memory>
#include <string>

#include "platform/Audio.h"

namespace platform {

class TMp3Decoding {
public:
    virtual ~TMp3Decoding() = default;
    // Raises Exception when the file cannot be opened or holds no MPEG audio.
    virtual std::unique_ptr<TSampleStream> Open(const std::string& path) = 0;
};

std::unique_ptr<TMp3Decoding> CreateMpg123Decoding();

}  // namespace platform

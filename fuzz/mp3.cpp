// MP3 files through libmpg123: any input opens and decodes, or raises; at most 10 seconds
// of frames are decoded, then the stream is rewound and read again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzPlatform.h"
#include "platform/SysUtils.h"
#include "platform/Mp3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TFuzzPlatform platform("slm_fuzz_mp3");
    static const auto decoding = platform::CreateMpg123Decoding();
    if (size > (1u << 20))
        return 0;
    std::unique_ptr<platform::TSampleStream> stream;
    try {
        stream = decoding->Open(platform.Write("Music.mp3", data, size));
    } catch (const Exception&) {
        return 0;
    }
    if (stream->Channels() < 1 || stream->Channels() > 2 || stream->SamplesPerSec() == 0)
        std::abort();
    std::vector<int16_t> frames(4096 * 2);
    size_t total = 0;
    while (total < 10 * stream->SamplesPerSec()) {
        const size_t n = stream->Read(frames.data(), 4096);
        if (n > 4096)
            std::abort();
        if (n == 0)
            break;
        total += n;
    }
    stream->Rewind();
    stream->Read(frames.data(), 4096);
    return 0;
}

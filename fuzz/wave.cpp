// The wave-file reader and the MS ADPCM decoder on arbitrary bytes: a file is refused with
// EInvalidWaveFile, or its chunks lie inside it and decode without a fault.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/WavePlayer.h"
#include "platform/MsAdpcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TWaveImage image;
    try {
        ParseWaveFile(data, size, image);
    } catch (const EInvalidWaveFile&) {
        return 0;
    }
    if (image.Data < data || image.Data + image.DataSize > data + size || image.Fmt + image.FmtSize > data + size)
        std::abort();
    if (image.FormatTag == 2) {
        platform::TAdpcmCodec codec;
        platform::TPcmFormat format;
        std::vector<uint8_t> pcm;
        if (codec.SuggestPcm(image.Fmt, image.FmtSize, format))
            codec.Decode(image.Fmt, image.FmtSize, image.Data, image.DataSize, pcm);
    }
    return 0;
}

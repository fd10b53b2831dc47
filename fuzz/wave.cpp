// The wave-file reader and the MS ADPCM decoder on arbitrary bytes: a file is refused with
// EInvalidWaveFile, or its chunks lie inside it and decode without a fault; a file that
// parses is then loaded into a wave buffer on the null platform and played.
#include <cstdint>
#include <cstdlib>

#include "FuzzPlatform.h"
#include "audio/WavePlayer.h"

namespace {

struct TWaveOutput {
    TWaveOutput() : Platform("slm_fuzz_wave")
    {
        static_cast<platform::TNullAudioDevice&>(*platform::Services().Audio).SetLogging(false);
        Player = std::make_unique<TWavePlayer>();
        Player->SetBufferCount(1);
    }
    ~TWaveOutput() { Player.reset(); }
    void Play(const uint8_t* data, size_t size)
    {
        TWaveBuffer& buffer = *Player->Buffers(0);
        try {
            buffer.LoadFromFile(Platform.Write("sound.wav", data, size));
        } catch (const Exception&) {
            return;
        }
        buffer.Play(100, static_cast<int32_t>(size % 10001), 50, size % 2 == 0);
        int16_t out[2 * 512];
        Player->Mixer().Render(out, 512);
        buffer.PositionSeconds();
    }
    TFuzzPlatform Platform;
    std::unique_ptr<TWavePlayer> Player;
};

}  // namespace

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
    static TWaveOutput output;
    output.Play(data, size);
    return 0;
}

// The wave-file reader and the MS ADPCM decoder on arbitrary bytes: a file is refused with
// EInvalidWaveFile, or its chunks lie inside it and decode without a fault; a file that
// parses is then loaded into a wave buffer on the null platform and played.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "audio/WavePlayer.h"
#include "platform/Files.h"
#include "platform/Platform.h"

namespace {

struct TWaveOutput {
    TWaveOutput()
    {
        Root = (std::filesystem::temp_directory_path() / ("slm_fuzz_wave_" + std::to_string(::getpid()))).string();
        platform::CreateFolders(Root);
        platform::Install(platform::CreateNullPlatform(Root, Root + "/SLM_RT"));
        static_cast<platform::TNullAudioDevice&>(*platform::Services().Audio).SetLogging(false);
        Player = std::make_unique<TWavePlayer>();
        Player->SetBufferCount(1);
    }
    ~TWaveOutput()
    {
        Player.reset();
        platform::Uninstall();
        std::filesystem::remove_all(Root);
    }
    void Play(const uint8_t* data, size_t size)
    {
        const std::string path = Root + "/sound.wav";
        platform::WriteWholeFile(path, std::vector<uint8_t>(data, data + size));
        TWaveBuffer& buffer = *Player->Buffers(0);
        try {
            buffer.LoadFromFile(path);
        } catch (const Exception&) {
            return;
        }
        buffer.Play(100, static_cast<int32_t>(size % 10001), 50, size % 2 == 0);
        int16_t out[2 * 512];
        Player->Mixer().Render(out, 512);
        buffer.PositionSeconds();
    }
    std::string Root;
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

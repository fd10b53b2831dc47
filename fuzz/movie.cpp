// Movies through the movie decoder: any input opens or raises one of its errors; an open
// movie gives pictures of its own size and its sound for at most 3 seconds of movie time
// and 200 pictures. Inputs above 1 MiB are passed over.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzPlatform.h"
#include "platform/SysUtils.h"
#include "platform/Movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TFuzzPlatform platform("slm_fuzz_movie");
    if (size > (1u << 20))
        return 0;
    std::unique_ptr<platform::TMovieDecoder> movie;
    try {
        movie = platform::OpenMovie(platform.Write("Movie.mpg", data, size));
    } catch (const Exception&) {
        return 0;
    }
    const size_t area = static_cast<size_t>(movie->Width()) * static_cast<size_t>(movie->Height());
    std::vector<uint32_t> pixels;
    std::vector<int16_t> sound(4096 * 2);
    double timeMs = 0;
    for (int frame = 0; frame < 200 && timeMs < 3000; ++frame) {
        try {
            if (!movie->NextFrame(pixels, timeMs))
                break;
        } catch (const Exception&) {
            break;
        }
        if (pixels.size() != area)
            std::abort();
        while (movie->ReadAudio(sound.data(), 4096) == 4096) {
        }
    }
    return 0;
}

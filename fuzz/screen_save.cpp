// The screen effects and the pictures of a save on arbitrary bytes: each either reads
// them or raises one of its exceptions; what it read writes out and reads back to the
// same bytes, and then updates and draws safely.
// Input: one byte choosing the record (even: screen effects, odd: pictures), then the
// record's bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzPlatform.h"
#include "RoundTrip.h"
#include "data/Folders.h"
#include "data/QD_DataBase.h"
#include "game/QGD_Picture.h"
#include "game/QGD_Screen.h"
#include "graphics/TesselBoard.h"

namespace {

struct TState {
    TFuzzPlatform Platform{"slm_fuzz_screen"};
    TQenDataBase Data;
    TQengScreen Screen;
    TQengPicture Pictures;
    TTesselBoard Board;
    TState()
    {
        GameFolder = Platform.Root + "/";
        Board.SetSize(320, 240);
        GameScreen = &Screen;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto state = std::make_unique<TState>();
    if (size < 1)
        return 0;
    TMemoryStream stream(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        TQengScreen& screen = state->Screen;
        try {
            screen.LoadFromStream(stream);
        } catch (const Exception&) {
            return 0;
        }
        CheckRoundTrip(screen);
        screen.ApplyWeatherPalette();
        screen.RestoreAnimation();
        for (int i = 0; i < 3; ++i) {
            screen.Update();
            screen.DrawWeather(state->Board);
            screen.DrawAnimation(state->Board);
        }
    } else {
        TQengPicture& pictures = state->Pictures;
        try {
            pictures.LoadFromStream(stream);
        } catch (const Exception&) {
            if (pictures.Count() != TQengPicture::PictureCount)
                std::abort();
            return 0;
        }
        CheckRoundTrip(pictures);
        for (int i = 0; i < 3; ++i) {
            pictures.UpdateAll();
            pictures.DrawAll(state->Board);
        }
    }
    return 0;
}

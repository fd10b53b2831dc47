// The display component and the input object that scenes draw and read through, set up as
// the game sets them up (60 frames a second, in a window) and published as GameDraw and
// GameInput; for fixtures on the null platform.
#pragma once

#include <memory>

#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"

class TTestDisplay {
protected:
    void StartDisplay()
    {
        Draw = std::make_unique<TTesselDraw>();
        GameDraw = Draw.get();
        Draw->SetFrameRate(60);
        Draw->SetMaxLag(20);
        Draw->SetScreenMode(smWindow);
        Draw->Initialize("test");
        Draw->ResetTiming();
        Input = std::make_unique<TMultiInput>();
        GameInput = Input.get();
    }
    void StopDisplay()
    {
        GameInput = nullptr;
        Input.reset();
        GameDraw = nullptr;
        Draw.reset();
    }
    // Frame waits since the last StartCounting.
    int Frames() const { return (Draw->Base - Base0) / 1000 * Draw->GetFrameRate() + Draw->Count; }
    void StartCounting()
    {
        Draw->ResetTiming();
        Base0 = Draw->Base;
    }

    std::unique_ptr<TTesselDraw> Draw;
    std::unique_ptr<TMultiInput> Input;
    int32_t Base0 = 0;
};

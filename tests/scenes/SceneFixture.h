// A running display component, input object and system state on the null platform, for
// the scene and window tests.
#pragma once

#include <memory>

#include "../support/NullPlatform.h"
#include "game/QGD_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "scenes/FormQenGameMain.h"

class SceneFixture : public NullPlatformTest {
protected:
    void SetUp() override
    {
        NullPlatformTest::SetUp();
        Draw = std::make_unique<TTesselDraw>();
        GameDraw = Draw.get();
        Draw->SetFrameRate(60);
        Draw->SetMaxLag(20);
        Draw->SetScreenMode(smWindow);
        Draw->Initialize("test");
        Draw->ResetTiming();
        Input = std::make_unique<TMultiInput>();
        GameInput = Input.get();
        System = std::make_unique<TQengSystem>();
        GameSystem = System.get();
    }
    void TearDown() override
    {
        GameSystem = nullptr;
        System.reset();
        GameInput = nullptr;
        Input.reset();
        GameDraw = nullptr;
        Draw.reset();
        NullPlatformTest::TearDown();
    }
    // Frame waits since the last ResetTiming.
    int Frames() const { return (Draw->Base - Base0) / 1000 * Draw->GetFrameRate() + Draw->Count; }
    void StartCounting()
    {
        Draw->ResetTiming();
        Base0 = Draw->Base;
        Presents0 = Host().Presents;
    }
    int Presents() { return Host().Presents - Presents0; }

    std::unique_ptr<TTesselDraw> Draw;
    std::unique_ptr<TMultiInput> Input;
    std::unique_ptr<TQengSystem> System;
    int32_t Base0 = 0;
    int Presents0 = 0;
};

// The base of the nine scenes: draw and reset, the frame step of modal waits, the
// brightness fades, the white flash, the cross-fade and the erase and show transitions
// 0 to 20 between two snapshots of the screen board.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "graphics/TesselBoard.h"

class TQenScene {
public:
    // Sizes the snapshot boards, 320x240, on the first scene.
    TQenScene();
    virtual ~TQenScene() = default;
    TQenScene(const TQenScene&) = delete;
    TQenScene& operator=(const TQenScene&) = delete;

    // One frame of the main loop (the scene's own update).
    virtual void Update() {}
    // Clears both boards; every scene closes its windows and clears its set-up flag too.
    virtual void Reset();
    // Draws the whole scene onto the screen board.
    virtual void Draw() {}

    // One frame of a modal step: the draw and presentation unless the clock is behind,
    // then the frame wait.
    void PresentFrame();
    void FadeIn(double step);
    void FadeOut(double step);
    void CrossFade();
    void Flash();
    void DrawMosaic(const TTesselBoard& board, int32_t n);
    void DrawWave(const TTesselBoard& board, int32_t n);
    void RunTransition(bool show, int32_t type);
    void ShowScreen(int32_t type);
    void EraseScreen(int32_t type);

    // The party's place on the screen, for the zoom transition in the field; (160, 120)
    // when not set.
    static std::function<void(int32_t& x, int32_t& y)> PartyScreenPosition;

    // The snapshots of a transition, one pair for every scene: one transition runs at a time.
    static inline TTesselBoard OldBoard;
    static inline TTesselBoard NewBoard;

private:
    bool CanDraw();
    void MakeBlockOrder(int32_t type);
    void DrawTransitionStep(bool show, int32_t type, int32_t i);
    void StretchBoard(const TTesselBoard& source, int32_t left, int32_t top, int32_t width, int32_t height);

    std::array<int16_t, 4800> BlockOrder{};
};

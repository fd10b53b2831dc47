// The base of the nine scenes: an update run every frame, a draw, and a reset that brings
// the scene back to its state before set-up.
#pragma once

class TQenScene {
public:
    virtual ~TQenScene() = default;
    virtual void Update() {}
    virtual void Draw() {}
    virtual void Reset() {}
};

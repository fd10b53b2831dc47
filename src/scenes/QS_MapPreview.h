// Shows a loaded map until the field scene exists: both layers with their animation, and
// each event's character from its first page between them, the view drifting slowly
// across the map. The demo and the tests use it to see maps on the board.
#pragma once

#include <cstdint>

#include "game/QGD_Links.h"
#include "scenes/QS_Scene.h"

class TQenMap;
class TTesselBoard;

class TQenMapPreviewScene : public TQenScene {
public:
    TQenMapPreviewScene(TTesselBoard& board, TQenMap& map) : Board(board), Map(map) {}

    // One frame: the animation counter, and every 4 frames the view moves one pixel. The
    // first frame after a reset fades the map in.
    void Update() override;
    void Draw() override;
    void Reset() override;

    int32_t Counter = 0;
    // Top-left of the view in map pixels.
    int32_t ViewX = 0;
    int32_t ViewY = 0;
    bool FadeDone = false;

private:
    TTesselBoard& Board;
    TQenMap& Map;
};

// Until the field exists, a transfer of the party loads its map into the preview; every
// other duty of the field stays not built.
class TQenMapPreviewLink : public TQengNullFieldLink {
public:
    explicit TQenMapPreviewLink(TQenMap& map) : Map(map) {}
    void RequestTransfer(int32_t mapId, int32_t, int32_t, int32_t) override { MapId = mapId; }
    void PerformTransfer() override;

private:
    TQenMap& Map;
    int32_t MapId = 0;
};

// The map scene: every frame it drives the map world (common events, map characters, the
// message window, timers, screen effects, pictures, the map interpreter, the panorama),
// performs a pending transfer with its transitions, and draws the map with its layers,
// characters, weather, pictures, the message window and the timers. It is the game
// state's field link: the transfers, the battle start, the inn and the game-over check.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/QGD_Links.h"
#include "scenes/QS_Scene.h"

class TQengCharacter;

class TQenFieldScene : public TQenScene, public TQengFieldLink {
public:
    static constexpr int32_t Columns = 22;  // cells -1 .. 20
    static constexpr int32_t Rows = 17;     // cells -1 .. 15

    TQenFieldScene();
    void Update() override;
    void Draw() override;
    void Reset() override;

    void RequestTransfer(int32_t mapId, int32_t x, int32_t y, int32_t direction) override;
    void PerformTransfer() override;
    void UpdateEvents();
    void StartBattle() override;
    void RestAtInn() override;
    void CheckGameOver() override;
    // The event commands' erase and show go through the scene's own transitions.
    void EraseScreen(int32_t type) override { TQenScene::EraseScreen(type); }
    void ShowScreen(int32_t type) override { TQenScene::ShowScreen(type); }
    void FadeOut(int32_t step) override { TQenScene::FadeOut(step); }

    // Draw order: layer, screen y, the party after others at the same y, screen x.
    static bool CompareDrawOrder(const TQengCharacter* a, const TQengCharacter* b);

    bool SetUp = false;
    bool TransferPending = false;
    int32_t DestinationMap = 0;
    int32_t DestinationX = 0;
    int32_t DestinationY = 0;
    // 0 keeps the facing, 1 up, 2 right, 3 down, 4 left.
    int32_t DestinationDirection = 0;
    // The main loop draws the next frame even when the clock is behind.
    bool ForcedDraw = false;

private:
    struct TCell {
        int32_t Lower = -1;
        int32_t Upper = -1;
        bool LowerAbove = false;
        bool UpperAbove = false;
    };
    void GatherCharacters();
    void ReadCells(int32_t firstColumn, int32_t firstRow);
    void DrawTiles(bool above, int32_t offsetX, int32_t offsetY);

    // Kept between frames, so that the draw allocates nothing once they have grown.
    std::vector<TQengCharacter*> Below, Same, Above;
    std::array<std::array<TCell, Columns>, Rows> Cells{};
    bool CheckingGameOver = false;
};

extern TQenFieldScene* FieldScene;

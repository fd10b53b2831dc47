#include "scenes/QS_MapPreview.h"

#include <algorithm>

#include "data/QD_Map.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GR_ChipSet.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselDraw.h"
#include "scenes/FormQenGameMain.h"

void TQenMapPreviewScene::Reset()
{
    Counter = 0;
    ViewX = ViewY = 0;
    FadeDone = false;
    TQenScene::Reset();
}

void TQenMapPreviewScene::Update()
{
    if (!FadeDone) {
        FadeDone = true;
        // As the run-time map does when it loads a map: colour 0 is not drawn.
        Map.ChipSetGraphic->SetTransparent(true);
        Map.CharSetGraphic->Transparent = true;
        // Fades belong to the screen; a preview drawn elsewhere just appears.
        if (GameDraw && GameDraw->Board.get() == &Board)
            FadeIn(20);
    }
    ++Counter;
    const int32_t spanX = Map.Width * 16 - Board.GetWidth(), spanY = Map.Height * 16 - Board.GetHeight();
    if (Counter % 4 == 0) {
        // Back and forth over what does not fit on the board.
        const int32_t t = Counter / 4;
        ViewX = spanX > 0 ? (t / spanX % 2 ? spanX - t % spanX : t % spanX) : 0;
        ViewY = spanY > 0 ? (t / spanY % 2 ? spanY - t % spanY : t % spanY) : 0;
    }
}

void TQenMapPreviewScene::Draw()
{
    Board.Clear();
    TQenChipSetGraphic& chips = *Map.ChipSetGraphic;
    const int32_t firstX = ViewX / 16, firstY = ViewY / 16;
    const int32_t cols = Board.GetWidth() / 16 + 2, rows = Board.GetHeight() / 16 + 2;
    // One row of ids at a time; cells off the map hold an id that draws nothing.
    constexpr int32_t MaxCols = 64;
    uint16_t ids[MaxCols];
    const int32_t n = std::min(cols, MaxCols);
    auto layer = [&](const TQenMapLayer& l) {
        for (int32_t j = 0; j < rows; ++j) {
            for (int32_t i = 0; i < n; ++i) {
                const int32_t id = l.GetTile(firstX + i, firstY + j);
                ids[i] = static_cast<uint16_t>(id >= 0 ? id : 20000);
            }
            chips.DrawTileRow(Board, firstX * 16 - ViewX, (firstY + j) * 16 - ViewY, ids, n, Counter);
        }
    };
    layer(*Map.LowerLayer);
    TQenCharSetGraphic& chars = *Map.CharSetGraphic;
    for (int32_t e = 0; e < Map.Events->Count(); ++e) {
        const TQenEventItem& event = *Map.Events->GetItem(e);
        const TQenEventPageItem* page = event.Pages->GetItem(0);
        if (!page || page->GraphicName.empty())
            continue;
        const int32_t sheet = chars.IndexOf(page->GraphicName);
        if (sheet >= 0)
            chars.DrawFrame(Board, event.X * 16 + 8 - ViewX, event.Y * 16 + 16 - ViewY, sheet, page->GraphicIndex,
                            page->Direction, Counter / 12 % 4, 0);
    }
    layer(*Map.UpperLayer);
}

void TQenMapPreviewLink::PerformTransfer()
{
    Map.LoadByID(MapId);
}

// The run-time map's save record (overrides, substitutions and map events with their
// custom routes) on arbitrary bytes: it either reads or raises one of the reader's
// exceptions; what it read runs a few frames of movement and writes out and reads back.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzPlatform.h"
#include "data/QD_ChipSet.h"
#include "data/QD_DataBase.h"
#include "data/QD_Map.h"
#include "data/QD_MapLayer.h"
#include "game/QGD_Character.h"
#include "game/QGD_Event.h"
#include "game/QGD_Map.h"
#include "game/QGD_Party.h"
#include "game/QGD_SaveData.h"
#include "scenes/FormQenGameMain.h"

namespace {

struct TWorld {
    TWorld() : Platform("map_state"), File(1)
    {
        TQenChipSetItem* chips = DbChipSet->GetOrAddItem(1);
        chips->UpperPassage[1] = 0;
        CurrentMap = &File;
        File.ScrollType = 1;
        File.UpperLayer->SetTile(3, 3, 10001);
        for (int32_t id : {1, 2, 5}) {
            TQenEventItem* e = File.Events->GetOrAddItem(id);
            e->X = id;
            e->Y = 2;
            TQenEventPageItem* page = e->Pages->GetOrAddItem(1);
            page->MoveType = static_cast<uint8_t>(id);
            page->Frequency = 8;
            page->Layer = static_cast<uint8_t>(id % 3);
        }
        State = std::make_unique<TQengSaveData>();
        GameParty->TQengCharacter::SetPosition(1, 4, 4);
    }
    TFuzzPlatform Platform;
    TQenDataBase Db;
    TQenMap File;
    std::unique_ptr<TQengSaveData> State;
};

void Fresh()
{
    GameMap->Clear();
    GameMap->Events->Clear();
    GameMap->TakeChipSet();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TWorld world;
    Fresh();
    TMemoryStream stream(data, size);
    try {
        GameMap->LoadFromStream(stream);
    } catch (const Exception&) {
        return 0;
    }
    try {
        for (int frame = 0; frame < 8; ++frame) {
            for (int32_t i = 0; i < GameMap->GetCharacterCount(); ++i)
                GameMap->GetCharacter(i)->UpdatedThisFrame = false;
            for (int32_t i = 0; i < GameMap->GetCharacterCount(); ++i)
                GameMap->GetCharacter(i)->Update();
        }
    } catch (const Exception&) {
    }
    (void)GameMap->IsPassable(3, 3, 4, 0);
    TMemoryStream written;
    GameMap->SaveToStream(written);
    written.SetPosition(0);
    try {
        Fresh();
        GameMap->LoadFromStream(written);
    } catch (const Exception&) {
        std::abort();  // our own output must read back
    }
    return 0;
}

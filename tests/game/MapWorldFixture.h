// A small map in play: a 10x8 map of plain floor on chip set 1, the run-time map and the
// party character, for the map-character, map-event and run-time-map tests.
#pragma once

#include <memory>

#include "GameFixture.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Event.h"
#include "data/QD_Map.h"
#include "data/QD_MapLayer.h"
#include "game/QGD_Character.h"
#include "graphics/GR_CharSet.h"
#include "graphics/TesselBoard.h"
#include "game/QGD_Event.h"
#include "game/QGD_SaveData.h"
#include "game/QGD_Map.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Random.h"
#include "scenes/FormQenGameMain.h"

// A character that only runs its custom route, like the party under a move command.
class TTestWalker : public TQengCharacter {
public:
    using TQengCharacter::TQengCharacter;
    void DecideMove() override { RunMoveRoute(*CustomRoute, CustomRouteIndex, true); }
};

class MapWorldFixture : public GameFixture {
protected:
    static constexpr int32_t Floor = 5000;      // lower chip 18: passable on all sides
    static constexpr int32_t Rock = 5001;       // lower chip 19: passable nowhere
    static constexpr int32_t Empty = 10000;     // upper chip 0: passable, not above
    static constexpr int32_t Wall = 10001;      // upper chip 1: passable nowhere
    static constexpr int32_t Roof = 10002;      // upper chip 2: all sides, drawn above
    static constexpr int32_t LeftOnly = 10003;  // upper chip 3: passable through the left side only

    void SetUp() override
    {
        GameFixture::SetUp();
        GameRandom().Randomize(7);
        TQenChipSetItem* chips = DbChipSet->GetOrAddItem(1);
        chips->LowerPassage[18] = 0x0F;
        chips->LowerPassage[19] = 0x00;
        chips->UpperPassage[0] = 0x0F;
        chips->UpperPassage[1] = 0x00;
        chips->UpperPassage[2] = 0x1F;
        chips->UpperPassage[3] = 0x02;
        File = std::make_unique<TQenMap>(1);
        CurrentMap = File.get();
        Resize(10, 8, 0);
        State = std::make_unique<TQengSaveData>();
        Map = GameMap;
        Map->TakeChipSet();
        // The party stands on the map as the map-file tests knew it: speed 3, no load.
        Party = GameParty;
        Party->TQengCharacter::SetPosition(1, 0, 0);
        Party->Speed = 3;
    }
    void TearDown() override
    {
        State.reset();
        Map = nullptr;
        CurrentMap = nullptr;
        Party = nullptr;
        File.reset();
        GameFixture::TearDown();
    }

    void Resize(int32_t w, int32_t h, uint8_t scrollType)
    {
        File->Width = w;
        File->Height = h;
        File->ScrollType = scrollType;
        for (TQenMapLayer* layer : {File->LowerLayer.get(), File->UpperLayer.get()}) {
            layer->SetSize(w, h);
            layer->WrapX = File->WrapsHorizontally();
            layer->WrapY = File->WrapsVertically();
        }
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                File->LowerLayer->SetTile(x, y, Floor);
                File->UpperLayer->SetTile(x, y, Empty);
            }
    }

    // A map-file event with one page per list entry (page ids 1..n).
    TQenEventItem& AddFileEvent(int32_t id, int32_t x, int32_t y, int32_t pages = 1)
    {
        TQenEventItem* e = File->Events->GetOrAddItem(id);
        e->X = x;
        e->Y = y;
        for (int32_t p = 1; p <= pages; ++p)
            e->Pages->GetOrAddItem(p);
        return *e;
    }
    static TQenEventPageItem& Page(TQenEventItem& e, int32_t id) { return *e.Pages->FindItem(id); }
    // The run-time event of every file event.
    void BuildEvents()
    {
        Map->Events->Clear();
        for (int32_t i = 0; i < File->Events->Count(); ++i)
            Map->Events->GetOrAddItem(File->Events->GetItem(i)->ID);
    }
    // One frame: every character updated once.
    void Frame()
    {
        for (int32_t i = 0; i < Map->GetCharacterCount(); ++i)
            if (TQengCharacter* c = Map->GetCharacter(i))
                c->UpdatedThisFrame = false;
        for (int32_t i = 0; i < Map->GetCharacterCount(); ++i)
            if (TQengCharacter* c = Map->GetCharacter(i))
                c->Update();
    }
    static std::vector<uint8_t> Route(std::initializer_list<int32_t> codes)
    {
        TQenMoveRoute route;
        for (int32_t code : codes)
            route.AddCommand(code);
        route.EncodeCommands();
        return route.CommandBytes;
    }
    static void GiveRoute(TQengCharacter& c, std::initializer_list<int32_t> codes, int32_t frequency = 8,
                          bool repeat = false, bool skip = false)
    {
        const std::vector<uint8_t> bytes = Route(codes);
        c.SetMoveRoute(bytes.data(), bytes.size(), frequency, repeat, skip);
    }

    std::unique_ptr<TQenMap> File;
    std::unique_ptr<TQengSaveData> State;
    TQengMap* Map = nullptr;
    TQengParty* Party = nullptr;
};

// The actors' and the party's save records on arbitrary bytes: they either read or raise
// one of the reader's exceptions; what they read answers every query (or raises the
// database's missing-reference message) and writes out and reads back.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzPlatform.h"
#include "data/QD_DataBase.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_SaveData.h"

namespace {

struct TWorld {
    TWorld() : Platform("party_save")
    {
        DbPlayer->SetCount(3);
        DbItem->SetCount(4);
        DbStatus->SetCount(3);
        DbSkill->SetCount(2);
        DbItem->GetItem(1)->Kind = TQenItemItem::ikWeapon;
        DbItem->GetItem(2)->Kind = TQenItemItem::ikArmor;
        State = std::make_unique<TQengSaveData>();
    }
    TFuzzPlatform Platform;
    TQenDataBase Db;
    std::unique_ptr<TQengSaveData> State;
};

void Query()
{
    for (int32_t i = 0; i < GamePlayer->Count(); ++i) {
        TQengPlayerItem& actor = *GamePlayer->GetItem(i);
        try {
            (void)actor.GetMaxHp();
            (void)actor.GetParameterSum();
            (void)actor.GetTopCondition();
            (void)actor.CanUseSkill(1);
            (void)actor.GetExpForNextLevel();
            actor.GainExp(1000, false);
            actor.LearnSkill(2);
            actor.ChangeBattleCommand(1, true);
        } catch (const Exception&) {
        }
    }
    try {
        (void)GamePartyInfo->GetDamagePercent();
        (void)GamePartyInfo->GetAverageLevel();
        (void)GamePartyInfo->GetEquippedCount(1);
        GamePartyInfo->AddItem(3, 5);
        GamePartyInfo->RemoveItem(GamePartyInfo->GetItemIdAt(0), 1);
        GamePartyInfo->UpdateTimers();
    } catch (const Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TWorld world;
    world.State->Reset();
    TMemoryStream stream(data, size);
    try {
        GamePlayer->LoadFromStream(stream);
        GamePartyInfo->LoadFromStream(stream);
    } catch (const Exception&) {
        return 0;
    }
    Query();
    TMemoryStream written;
    GamePlayer->SaveToStream(written);
    GamePartyInfo->SaveToStream(written);
    written.SetPosition(0);
    try {
        world.State->Reset();
        GamePlayer->LoadFromStream(written);
        GamePartyInfo->LoadFromStream(written);
    } catch (const Exception&) {
        std::abort();  // our own output must read back
    }
    return 0;
}

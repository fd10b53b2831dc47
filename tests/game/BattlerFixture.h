// A database built in code and the game state over it, on the null platform.
#pragma once

#include <memory>
#include <vector>

#include "../support/NullPlatform.h"
#include "../support/TestLinks.h"
#include "data/QD_DataBase.h"
#include "game/QGD_Monster.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Random.h"
#include "game/QGD_SaveData.h"

class BattlerFixture : public NullPlatformTest {
protected:
    void SetUp() override
    {
        NullPlatformTest::SetUp();
        GameRandom().Randomize(7);
        DbSystem->SetInitialParty({});
    }
    void TearDown() override
    {
        State.reset();
        NullPlatformTest::TearDown();
    }

    // Builds the game state over the tables as they are now.
    void StartGame()
    {
        State = std::make_unique<TQengSaveData>();
        State->Reset();
    }
    static void SetScene(uint8_t code) { GameSystem->SceneCode = code; }

    static TQenStatusItem& Status(int32_t id) { return *DbStatus->GetOrAddItem(id); }
    static TQenAttribItem& Attrib(int32_t id) { return *DbAttrib->GetOrAddItem(id); }
    static TQenSkillItem& Skill(int32_t id) { return *DbSkill->GetOrAddItem(id); }
    static TQenItemItem& Item(int32_t id) { return *DbItem->GetOrAddItem(id); }
    static TQenPlayerItem& Actor(int32_t id) { return *DbPlayer->GetOrAddItem(id); }
    static TQenJobItem& Job(int32_t id) { return *DbJob->GetOrAddItem(id); }
    static TQenMonsterItem& Monster(int32_t id) { return *DbMonster->GetOrAddItem(id); }

    // An item of the kind with the parameter bonuses.
    static TQenItemItem& MakeItem(int32_t id, uint8_t kind, int32_t attack = 0)
    {
        TQenItemItem& item = Item(id);
        item.Kind = kind;
        item.AttackBonus = attack;
        return item;
    }
    // A monster with the parameters.
    static TQenMonsterItem& MakeMonster(int32_t id, int32_t hp, int32_t sp, int32_t attack, int32_t defense)
    {
        TQenMonsterItem& monster = Monster(id);
        monster.MaxHp = hp;
        monster.MaxSp = sp;
        monster.Attack = attack;
        monster.Defense = defense;
        return monster;
    }
    // The conditions a battler is afflicted with.
    static std::vector<int32_t> Afflicted(const TQengUnitItem& unit)
    {
        std::vector<int32_t> ids;
        for (int32_t id = 1; id <= unit.ConditionCount; ++id)
            if (unit.HasCondition(id))
                ids.push_back(id);
        return ids;
    }

    TQenDataBase Db;
    std::unique_ptr<TQengSaveData> State;
    TTestLinks Links;
};

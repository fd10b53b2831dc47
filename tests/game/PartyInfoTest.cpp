// The party: members, inventory, gold, timers, turn matching, fatigue and the save record.
#include <gtest/gtest.h>

#include "BattlerFixture.h"
#include "data/QD_Event.h"
#include "data/QD_Map.h"
#include "game/QGD_Event.h"
#include "game/QGD_Map.h"

namespace {

class PartyInfoTest : public BattlerFixture {
protected:
    void SetUp() override
    {
        BattlerFixture::SetUp();
        DbPlayer->SetCount(6);
        DbItem->SetCount(9);
        for (int32_t id = 1; id <= 6; ++id)
            for (int32_t level = 1; level <= 99; ++level) {
                Actor(id).SetParam(0, level, 100);
                Actor(id).SetParam(1, level, 30);
            }
        // Actor 9 is beyond the six in the database, so the party starts as actors 2 and 1, in
        // that order. Index 0 is therefore actor 2 throughout these tests.
        DbSystem->SetInitialParty({2, 9, 1});
        StartGame();
    }
    // Lists the inventory as id and count in turn, so {3, 99, 5, 2} means 99 of item 3 and two of
    // item 5.
    static std::vector<int32_t> Inventory()
    {
        std::vector<int32_t> entries;
        for (int32_t i = 0; i < GamePartyInfo->ItemCount; ++i) {
            entries.push_back(GamePartyInfo->GetItemIdAt(i));
            entries.push_back(GamePartyInfo->GetItemCountAt(i));
        }
        return entries;
    }
    static std::vector<int32_t> MemberIds()
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
            ids.push_back(GamePartyInfo->GetMemberId(i));
        return ids;
    }
};

TEST_F(PartyInfoTest, StartingPartyAndMembers)
{
    // The starting party skips an actor the database does not have.
    EXPECT_EQ(MemberIds(), (std::vector<int32_t>{2, 1}));
    // Actor 2 is already in and is not added twice. Actors 3 and 4 fill the party to its four
    // places, and actor 5 is turned away without an error.
    GamePartyInfo->AddMember(2);
    GamePartyInfo->AddMember(3);
    GamePartyInfo->AddMember(4);
    GamePartyInfo->AddMember(5);
    EXPECT_EQ(MemberIds(), (std::vector<int32_t>{2, 1, 3, 4}));
    // RemoveMember takes an actor id, not an index, and ignores an actor who is not in the party.
    // GetMember takes an index and gives null outside the range.
    GamePartyInfo->RemoveMember(1);
    GamePartyInfo->RemoveMember(6);
    EXPECT_EQ(MemberIds(), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(GamePartyInfo->GetMember(0), GamePlayer->GetActor(2));
    EXPECT_EQ(GamePartyInfo->GetMember(3), nullptr);
    EXPECT_EQ(GamePartyInfo->GetMember(-1), nullptr);
    // An actor the database lacks raises and leaves the party as it was.
    EXPECT_THROW(GamePartyInfo->AddMember(7), Exception);
    EXPECT_EQ(MemberIds(), (std::vector<int32_t>{2, 3, 4}));
}

TEST_F(PartyInfoTest, InventoryCountsAndOrder)
{
    GamePartyInfo->AddItem(3, 60);
    GamePartyInfo->AddItem(3, 50);
    GamePartyInfo->AddItem(7, 1);
    GamePartyInfo->AddItem(5, 2);
    GamePartyInfo->AddItem(0, 5);
    GamePartyInfo->AddItem(4, 0);
    // 60 + 50 is capped at 99, entries are kept in order of id whatever order they came in, and
    // neither item 0 nor an amount of 0 leaves an entry.
    EXPECT_EQ(Inventory(), (std::vector<int32_t>{3, 99, 5, 2, 7, 1}));
    // Taking more than is held removes the whole entry, and taking an item that is not held
    // changes nothing. A negative amount can't push the count past 99.
    GamePartyInfo->RemoveItem(5, 3);
    GamePartyInfo->RemoveItem(8, 1);
    GamePartyInfo->RemoveItem(3, -4);
    EXPECT_EQ(Inventory(), (std::vector<int32_t>{3, 99, 7, 1}));
    EXPECT_EQ(GamePartyInfo->GetItemCount(5), 0);
    EXPECT_EQ(GamePartyInfo->GetItemIdAt(2), 0);

    GamePlayer->GetActor(1)->SetEquipmentDirect(2, 6);
    EXPECT_EQ(GamePartyInfo->GetEquippedCount(6), 1);
    // Worn equipment counts as owned although it has no entry in the inventory.
    EXPECT_TRUE(GamePartyInfo->HasItem(6));
    EXPECT_FALSE(GamePartyInfo->HasItem(5));

}

TEST_F(PartyInfoTest, CountsAndGoldStayInRange)
{
    // A huge amount saturates: the entry holds 99, never an overflowed count.
    GamePartyInfo->AddItem(3, 1);
    // One is already held, so a plain 32-bit sum would overflow. Item 4 then tests the same amount
    // on a new entry.
    GamePartyInfo->AddItem(3, INT32_MAX);
    GamePartyInfo->AddItem(4, INT32_MAX);
    EXPECT_EQ(Inventory(), (std::vector<int32_t>{3, 99, 4, 99}));

    struct Case {
        int32_t start;
        bool gain;
        int32_t amount;
        int32_t expected;
    };
    // Gold stays within 0 to 999999. A negative gain is a loss and the other way round, and
    // INT32_MIN is included because its negation does not fit in 32 bits.
    const Case cases[] = {
        {999990, true, 20, 999999},       {0, true, -500, 0},
        {10, true, INT32_MIN, 0},         {999999, false, -500, 999999},
        {0, false, INT32_MIN, 999999},    {5, false, 1000000, 0},
        {100, false, 30, 70},             {100, true, -30, 70},
    };
    for (const Case& c : cases) {
        GamePartyInfo->Gold = c.start;
        if (c.gain)
            GamePartyInfo->GainGold(c.amount);
        else
            GamePartyInfo->LoseGold(c.amount);
        EXPECT_EQ(GamePartyInfo->Gold, c.expected) << c.start << (c.gain ? " + " : " - ") << c.amount;
    }
}

TEST_F(PartyInfoTest, LimitedUsesSpendOneItem)
{
    // The first two uses are only counted, and the third takes the item out of the inventory.
    Item(4).Uses = 3;
    Item(4).Kind = TQenItemItem::ikMedicine;
    GamePartyInfo->AddItem(4, 1);
    GamePartyInfo->UseItem(4);
    GamePartyInfo->UseItem(4);
    EXPECT_EQ(GamePartyInfo->GetItemCount(4), 1);
    GamePartyInfo->UseItem(4);
    EXPECT_EQ(GamePartyInfo->GetItemCount(4), 0);
    // Unlimited items and skill-invoking equipment are never spent.
    Item(5).Uses = 0;
    // A single use would be spent at once if the item did not invoke a skill.
    Item(6).Uses = 1;
    Item(6).InvokesSkill = true;
    GamePartyInfo->AddItem(5, 1);
    GamePartyInfo->AddItem(6, 1);
    GamePartyInfo->UseItem(5);
    GamePartyInfo->UseItem(6);
    EXPECT_EQ(Inventory(), (std::vector<int32_t>{5, 1, 6, 1}));
}

TEST_F(PartyInfoTest, TimerCountsDownAndStops)
{
    // A map event whose second page holds from 9 seconds down: the timer's second steps
    // choose the pages again.
    TQenMap file(1);
    CurrentMap = &file;
    TQenEventItem& event = *file.Events->GetOrAddItem(1);
    event.Pages->GetOrAddItem(1);
    TQenEventPageItem& late = *event.Pages->GetOrAddItem(2);
    late.Condition->Flags = TQenEventCondition::cndTimer1;
    late.Condition->Timer1 = 9;
    // The running event is tied to the event in the map file by the shared id 1, which is how it
    // finds its pages.
    GameMap->Events->GetOrAddItem(1);
    GamePartyInfo->SetTimer(0, 10);
    // Ten seconds are stored as 10 * 60 + 59 frames, so the display shows 10 for a full second
    // before it drops.
    EXPECT_EQ(GamePartyInfo->Timer1Frames, 659);
    GamePartyInfo->UpdateTimers();
    EXPECT_EQ(GamePartyInfo->Timer1Frames, 659);  // not running yet
    GamePartyInfo->StartTimer(0, true, false);
    // After 59 frames the timer is at 600, still 10 seconds. The next frame makes it 599, which is
    // 9 seconds and brings in the second page.
    for (int32_t frame = 0; frame < 59; ++frame)
        GamePartyInfo->UpdateTimers();
    EXPECT_EQ(GamePartyInfo->GetTimer1Seconds(), 10);
    GamePartyInfo->UpdateTimers();
    EXPECT_EQ(GamePartyInfo->GetTimer1Seconds(), 9);
    EXPECT_EQ(GameMap->Events->FindById(1)->CurrentPageId(), 2);
    for (int32_t frame = 0; frame < 540; ++frame)
        GamePartyInfo->UpdateTimers();
    // 599 - 540 = 59, where the seconds reach 0. The timer stops and hides there without running
    // down the last 59 frames.
    EXPECT_EQ(GamePartyInfo->Timer1Frames, 59);
    EXPECT_FALSE(GamePartyInfo->Timer1Running);
    EXPECT_FALSE(GamePartyInfo->Timer1Shown);
    GamePartyInfo->SetTimer(1, 100000);
    // The cap is 5999 seconds, or 99:59, plus the 59 extra frames. Negative times become 0 frames,
    // without that extra.
    EXPECT_EQ(GamePartyInfo->Timer2Frames, 359999);
    GamePartyInfo->SetTimer(1, -5);
    EXPECT_EQ(GamePartyInfo->Timer2Frames, 0);
    // The running events go first and then the global pointer, so that nothing still refers to the
    // local map once the test ends.
    GameMap->Events->Clear();
    CurrentMap = nullptr;
}

TEST_F(PartyInfoTest, TurnsAndFatigue)
{
    struct Case {
        int32_t a, b;
        std::vector<int32_t> holds;
    };
    // The first number is an interval and the second the starting turn. An interval of 0 matches
    // the starting turn alone, while 2 and 1 match every second turn from turn 1.
    for (const Case& c : {Case{0, 3, {3}}, Case{2, 1, {1, 3, 5, 7}}}) {
        std::vector<int32_t> holds;
        for (int32_t turn = 0; turn < 8; ++turn) {
            GamePartyInfo->Turns = turn;
            if (GamePartyInfo->TurnMatches(c.a, c.b))
                holds.push_back(turn);
        }
        EXPECT_EQ(holds, c.holds);
    }

    TQengPlayerItem& first = *GamePartyInfo->GetMember(0);
    TQengPlayerItem& second = *GamePartyInfo->GetMember(1);
    EXPECT_EQ(GamePartyInfo->GetDamagePercent(), 0);
    // HP 150 of 200 and SP 30 of 60: 100 - round((0.75 * 2 + 0.5) * 100 / 3) = 100 - 67.
    first.Hp = 50;
    first.Sp = 0;
    EXPECT_EQ(GamePartyInfo->GetDamagePercent(), 33);
    first.Hp = second.Hp = 0;
    second.Sp = 0;
    EXPECT_EQ(GamePartyInfo->GetDamagePercent(), 100);
    // Without SP the SP term is 0.
    for (int32_t level = 1; level <= 99; ++level)
        Actor(1).SetParam(1, level, 0), Actor(2).SetParam(1, level, 0);
    // HP is full but the maximum SP is 0, so the share must not be divided out: 100 - round(2 *
    // 100 / 3) = 33.
    first.Hp = second.Hp = 100;
    EXPECT_EQ(GamePartyInfo->GetDamagePercent(), 33);

    EXPECT_EQ(GamePartyInfo->GetAverageLevel(), 1);
    GamePartyInfo->RemoveMember(1);
    GamePartyInfo->RemoveMember(2);
    // An empty party gives an average of 1, where a plain average would divide by zero.
    EXPECT_EQ(GamePartyInfo->GetAverageAgility(), 1);
}

TEST_F(PartyInfoTest, ItemsUsableByScene)
{
    TQenItemItem& potion = Item(2);
    potion.Kind = TQenItemItem::ikMedicine;
    TQenItemItem& bomb = Item(3);
    bomb.Kind = TQenItemItem::ikMedicine;
    bomb.FieldOnly = true;
    TQenItemItem& lever = Item(4);
    lever.Kind = TQenItemItem::ikSwitchItem;
    lever.SwitchInField = false;
    lever.SwitchInBattle = true;
    struct Case {
        uint8_t scene;
        int32_t item;
        bool usable;
    };
    // Scene 1 is the field and scene 2 the battle; in scene 0 not even medicine can be used. No
    // items were added, so the answer depends on the item's data and the scene, not on owning it.
    for (const Case& c : {Case{1, 2, true}, Case{2, 2, true}, Case{0, 2, false}, Case{1, 3, true}, Case{2, 3, false},
             Case{1, 4, false}, Case{2, 4, true}, Case{1, 0, false}}) {
        SetScene(c.scene);
        // The scene is cast because an 8-bit value would be printed as a character.
        EXPECT_EQ(GamePartyInfo->CanUseItemNow(c.item), c.usable) << int(c.scene) << "/" << c.item;
    }
    SetScene(1);
    EXPECT_TRUE(GamePlayer->GetActor(1)->CanUseItem(2));
    potion.Kind = TQenItemItem::ikArmor;
    // The list gets a single entry of 0, which bars actor 1. Kind and list change together, so
    // only the combination is tested.
    potion.UsableByActor.SetCount(1, 0);
    EXPECT_FALSE(GamePlayer->GetActor(1)->CanUseItem(2));
}

TEST_F(PartyInfoTest, SaveRecordRoundTripAndDamagedCounts)
{
    GamePartyInfo->AddItem(3, 4);
    GamePartyInfo->AddItem(8, 1);
    GamePartyInfo->Gold = 1234;
    GamePartyInfo->Steps = 77;
    GamePartyInfo->Victories = 3;
    GamePartyInfo->SetTimer(1, 5);
    GamePartyInfo->StartTimer(1, true, true);
    TMemoryStream saved;
    GamePartyInfo->SaveToStream(saved);

    TQengPartyInfo copy;
    // Saving leaves the position at the end of the stream, so it has to go back to the start
    // before loading.
    saved.SetPosition(0);
    copy.LoadFromStream(saved);
    EXPECT_EQ(copy.MemberCount, 2);
    EXPECT_EQ(copy.GetMemberId(1), 1);
    EXPECT_EQ(copy.GetItemCount(3), 4);
    EXPECT_EQ(copy.GetItemCount(8), 1);
    EXPECT_EQ(copy.Gold, 1234);
    EXPECT_EQ(copy.Steps, 77);
    EXPECT_EQ(copy.Victories, 3);
    // 5 * 60 + 59 = 359 frames.
    EXPECT_EQ(copy.Timer2Frames, 359);
    EXPECT_TRUE(copy.Timer2InBattle);

    // Counts that claim more than the blocks hold are cut to the blocks.
    GamePartyInfo->MemberCount = 40;
    GamePartyInfo->ItemCount = 1000;
    TMemoryStream damaged;
    GamePartyInfo->SaveToStream(damaged);
    damaged.SetPosition(0);
    copy.LoadFromStream(damaged);
    EXPECT_EQ(copy.MemberCount, 2);
    EXPECT_EQ(copy.ItemCount, 2);
    EXPECT_EQ(copy.GetItemIdAt(2), 0);
}

}  // namespace

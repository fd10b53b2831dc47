// Actors: creation, the save record, experience and levels, skills, equipment with the
// inventory, class change and battle commands.
#include <gtest/gtest.h>

#include "BattlerFixture.h"
#include "game/QGD_Screen.h"

namespace {

// Drives one database actor through its rules and checks the state left behind. SetUp fills the
// database with parameter curves that are easy to count from but does not start the game. Each
// test calls StartGame itself, after setting whatever the actor takes over at creation, such as
// initial level, learned skills and equipment. From then on Hero() gives the live actor held by
// GamePlayer, and its methods combine its own state with the database, the party's inventory, the
// message pool and the screen. Item and curve edits made after StartGame still count, because
// those are read when asked for.
class PlayerTest : public BattlerFixture {
protected:
    void SetUp() override
    {
        BattlerFixture::SetUp();
        Actor(1).Name = "Aria";
        Actor(1).Title = "Scout";
        // HP, SP and attack grow with the level while parameters 3 to 5 stay at 20. At level 1
        // that gives 110 HP, 21 SP and 31 attack, the figures the expected values below start
        // from.
        for (int32_t level = 1; level <= 99; ++level) {
            Actor(1).SetParam(0, level, 100 + level * 10);
            Actor(1).SetParam(1, level, 20 + level);
            Actor(1).SetParam(2, level, 30 + level);
            Actor(1).SetParam(3, level, 20);
            Actor(1).SetParam(4, level, 20);
            Actor(1).SetParam(5, level, 20);
        }
        // Condition ids up to 4 and skill ids up to 9 appear in the tests; a smaller count would
        // leave some of them without a record.
        DbStatus->SetCount(4);
        DbSkill->SetCount(9);
        for (int32_t i = 1; i <= 9; ++i)
            Skill(i).Name = std::string("S") + std::to_string(i);  // "S" + ..., a false -Wrestrict in g++ 12 -O3
        *DbVocabulary->TermField(123) = "Lv";
        *DbVocabulary->TermField(36) = "up!";
        *DbVocabulary->TermField(37) = " learned";
    }
    TQengPlayerItem& Hero() { return *GamePlayer->GetActor(1); }
    // Appends without sorting, so a test can list the entries out of level order and see which
    // order the actor goes by.
    static void AddLearning(TQenPlayerLearning& list, int32_t level, int32_t skill)
    {
        TQenPlayerLearningItem* entry = list.AppendItem();
        entry->Level = level;
        entry->SkillId = skill;
    }
    // Reads the first SkillCount places in the actor's own order, so a comparison with the result
    // checks the sorting as well as the contents.
    static std::vector<int32_t> SkillsOf(const TQengPlayerItem& actor)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < actor.SkillCount; ++i)
            ids.push_back(actor.GetSkillAt(i));
        return ids;
    }
};

TEST_F(PlayerTest, ExperienceCurve)
{
    StartGame();
    struct Case {
        int32_t level, exp;
    };
    // The untouched curve fits a base plus correction of 300 and an increase of 300: level 3 needs
    // 2 * 300 + 300 * 3 = 1500 and level 10 needs 9 * 300 + 300 * 45 = 16200. Levels 0 and 1 both
    // cost nothing.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 600}, Case{3, 1500}, Case{10, 16200}})
        EXPECT_EQ(Hero().GetExpForLevel(c.level), c.exp) << c.level;
    Actor(1).ExpBase = 50;
    Actor(1).ExpIncrease = 10;
    Actor(1).ExpCorrection = -20;
    // (L - 1) * (B + C) + I * (L - 1) * L / 2 at level 5: 4 * 30 + 10 * 10.
    EXPECT_EQ(Hero().GetExpForLevel(5), 220);

    // A steep curve passes the cap before the final level.
    Actor(1).ExpBase = 200000;
    Actor(1).ExpIncrease = 0;
    Actor(1).ExpCorrection = 0;
    // With 200000 a level, level 50 needs 49 * 200000 = 9800000. Level 52 would need 10200000 and
    // is cut to 10000000, one more than an actor can hold, so level 50 is the highest within
    // reach.
    EXPECT_EQ(Hero().GetExpForLevel(50), 9800000);
    EXPECT_EQ(Hero().GetExpForLevel(52), 10000000);
    EXPECT_EQ(Hero().GetMaxLevel(), 50);
    Hero().GainExp(99999999, false);
    EXPECT_EQ(Hero().Exp, 9999999);
    EXPECT_EQ(Hero().Level, 50);
    // This leaves exactly 400000, the threshold of level 3 (2 * 200000); meeting a threshold is
    // enough to hold the level.
    Hero().LoseExp(9999999 - 400000);
    EXPECT_EQ(Hero().Level, 3);
}

TEST_F(PlayerTest, FreshActorFromTheDatabase)
{
    Actor(1).InitialLevel = 3;
    // The entries are out of order on purpose. At level 3 the actor gets skills 5 and 2 but not 6,
    // which waits for level 4, and the list comes out sorted by skill id.
    AddLearning(Actor(1).Learning, 4, 6);
    AddLearning(Actor(1).Learning, 1, 5);
    AddLearning(Actor(1).Learning, 3, 2);
    StartGame();
    EXPECT_EQ(Hero().Level, 3);
    // A fresh actor starts on the threshold of its initial level, not at zero, with HP and SP
    // full: 100 + 3 * 10 and 20 + 3.
    EXPECT_EQ(Hero().Exp, 1500);
    EXPECT_EQ(Hero().Hp, 130);
    EXPECT_EQ(Hero().Sp, 23);
    EXPECT_EQ(SkillsOf(Hero()), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(Hero().GetName(), "Aria");
    EXPECT_EQ(Hero().ActorName, TQengPlayerItem::DatabaseMarker);
    Hero().SetName("Bo");
    EXPECT_EQ(Hero().GetName(), "Bo");
    // Setting the database's own name stores the marker again instead of the text, so the name
    // goes back to following the database.
    Hero().SetName("Aria");
    EXPECT_EQ(Hero().ActorName, TQengPlayerItem::DatabaseMarker);
    Hero().SetCharset("Other", 2, true);
    EXPECT_EQ(Hero().GetCharsetFlags(), 3);
    Hero().SetCharset("", 0, false);
    EXPECT_TRUE(Hero().CharSetName.empty());
}

TEST_F(PlayerTest, SaveRecordRoundTrip)
{
    // Two database actors are needed for the last part: the older catalog holds only actor 1, and
    // id 3 then lies just past the end.
    DbPlayer->SetCount(2);
    StartGame();
    TMemoryStream fresh;
    // Saved before any change, while name and title still hold the marker.
    Hero().SaveToStream(fresh);
    // Name and title are written as the one-character marker.
    const std::vector<uint8_t> head(fresh.Vector().begin(), fresh.Vector().begin() + 6);
    // Two fields, each made of an id, a length and its data: field 1 with one byte, then field 2
    // with one byte.
    EXPECT_EQ(head, (std::vector<uint8_t>{1, 1, 1, 2, 1, 1}));

    Hero().SetName("Bo");
    Hero().LearnSkill(7);
    Hero().LearnSkill(3);
    // An id wider than one byte shows that both bytes survive the record. The direct setter takes
    // it although no such item was made.
    Hero().SetEquipmentDirect(4, 0x1234);
    Hero().AddCondition(2);
    Hero().JobId = 0;
    Hero().Row = 1;
    Hero().HpBonus = -5;
    Hero().SetBattleCommandAt(2, 9);
    Hero().CustomCommands = true;
    TMemoryStream saved;
    Hero().SaveToStream(saved);
    // Writing leaves the position at the end, so it goes back to the start before the load.
    saved.SetPosition(0);
    TQengPlayerItem copy(1);
    copy.LoadFromStream(saved);
    EXPECT_EQ(copy.GetName(), "Bo");
    EXPECT_EQ(SkillsOf(copy), (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(copy.GetEquipment(4), 0x1234);
    EXPECT_EQ(Afflicted(copy), std::vector<int32_t>{2});
    EXPECT_EQ(copy.JobId, 0);
    EXPECT_EQ(copy.Row, 1);
    EXPECT_EQ(copy.HpBonus, -5);
    EXPECT_EQ(copy.GetBattleCommand(2), 9);
    EXPECT_EQ(copy.Hp, Hero().Hp);

    // A save made before actor 2 existed still loads, with actor 2 fresh.
    TQengPlayer older;
    older.Clear();
    older.GetOrAddItem(1)->SetName("Bo");
    TMemoryStream catalog;
    older.SaveToStream(catalog);
    catalog.SetPosition(0);
    GamePlayer->LoadFromStream(catalog);
    EXPECT_EQ(GamePlayer->Count(), 2);
    EXPECT_EQ(GamePlayer->GetActor(1)->GetName(), "Bo");
    EXPECT_EQ(GamePlayer->GetActor(2)->Level, 1);
    // EXPECT_THROW checks only the type, so the inner handler compares the text first and then
    // rethrows for the outer check.
    EXPECT_THROW(
        {
            try {
                GamePlayer->GetActor(3);
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), msg::Player);
                throw;
            }
        },
        Exception);
    EXPECT_THROW(GamePlayer->GetActorAt(-1), Exception);
}

TEST_F(PlayerTest, SaveWithCountsBeyondTheBlocksIsCut)
{
    StartGame();
    Hero().LearnSkill(4);
    TMemoryStream saved;
    // Only one skill was learned, so the saved count claims far more than there is. Loading
    // settles on the one real entry, and reading past it gives 0.
    Hero().SkillCount = 500;
    Hero().SaveToStream(saved);
    saved.SetPosition(0);
    TQengPlayerItem copy(1);
    copy.LoadFromStream(saved);
    EXPECT_EQ(copy.SkillCount, 1);
    EXPECT_EQ(copy.GetSkillAt(0), 4);
    EXPECT_EQ(copy.GetSkillAt(1), 0);

    // Counters of conditions the database has since lost are dropped.
    Hero().AddCondition(4);
    TMemoryStream afflicted;
    Hero().SaveToStream(afflicted);
    afflicted.SetPosition(0);
    // The database shrinks after the save and before the load: condition 4 is in the record, but
    // the loaded actor keeps counters for conditions 1 and 2 only and so has none active.
    DbStatus->SetCount(2);
    copy.LoadFromStream(afflicted);
    EXPECT_EQ(copy.ConditionCount, 2);
    EXPECT_EQ(copy.GetTopCondition(), 0);
}

TEST_F(PlayerTest, LevelUpMessagesAndSkills)
{
    AddLearning(Actor(1).Learning, 3, 9);
    AddLearning(Actor(1).Learning, 2, 8);
    AddLearning(Actor(1).Learning, 4, 1);
    StartGame();
    Hero().GainExp(1500, true);
    EXPECT_EQ(Hero().Level, 3);
    // Two levels gained at once give a single level line, naming the final level. The skill lines
    // follow the order of the learning list, not of levels or ids, and an empty entry closes the
    // block. The escape \x01 ends before "up!" because u is not a hexadecimal digit.
    EXPECT_EQ(std::vector<std::string>(Links.Message.Pool.begin(), Links.Message.Pool.end()),
        (std::vector<std::string>{"Aria Lv 3\x01up!", "S9 learned", "S8 learned", ""}));
    EXPECT_EQ(SkillsOf(Hero()), (std::vector<int32_t>{8, 9}));
    Links.Message.Pool.clear();
    // 500 points remain, below the 600 of level 2. Skills learned on the way up are not taken
    // back.
    Hero().LoseExp(1000);
    EXPECT_EQ(Hero().Level, 1);
    EXPECT_EQ(SkillsOf(Hero()), (std::vector<int32_t>{8, 9}));
    Hero().RaiseLevel(1, false);
    EXPECT_EQ(Hero().Level, 2);
    EXPECT_TRUE(Links.Message.Pool.empty());
    // Asking for more levels than the actor has stops at level 1, with experience reset to that
    // level's threshold.
    Hero().LowerLevel(5);
    EXPECT_EQ(Hero().Level, 1);
    EXPECT_EQ(Hero().Exp, 0);
}

TEST_F(PlayerTest, SkillListStaysAscending)
{
    StartGame();
    // Skill 3 is learned twice and listed once; forgetting skill 6, which is not known, changes
    // nothing.
    for (int32_t id : {7, 3, 5, 3})
        Hero().LearnSkill(id);
    EXPECT_EQ(SkillsOf(Hero()), (std::vector<int32_t>{3, 5, 7}));
    Hero().ForgetSkill(5);
    Hero().ForgetSkill(6);
    EXPECT_EQ(SkillsOf(Hero()), (std::vector<int32_t>{3, 7}));
    EXPECT_TRUE(Hero().KnowsSkill(7));
    EXPECT_EQ(Hero().GetSkillAt(-1), 0);
}

TEST_F(PlayerTest, ParametersWithEquipmentAndBonuses)
{
    MakeItem(1, TQenItemItem::ikWeapon, 15).AgilityBonus = 4;
    TQenItemItem& shield = MakeItem(2, TQenItemItem::ikShield, 0);
    shield.DefenseBonus = 7;
    DbAttrib->SetCount(2);
    shield.SetAttributeCount(2);
    // Attribute data counts from 0 while attribute ids count from 1, so place 1 is attribute 2.
    shield.Attributes.Data[1] = 1;
    MakeItem(3, TQenItemItem::ikWeapon).SetAttributeCount(2);
    Item(3).Attributes.Data[0] = 1;
    StartGame();
    Hero().SetEquipmentDirect(0, 1);
    Hero().SetEquipmentDirect(1, 2);
    EXPECT_EQ(Hero().GetBaseAttack(), 31 + 15);
    EXPECT_EQ(Hero().GetBaseDefense(), 27);
    EXPECT_EQ(Hero().GetAgility(), 24);
    // Armour naming an attribute raises its rank one step; a weapon does not.
    EXPECT_EQ(Hero().GetAttributeRank(2), 3);
    Hero().SetEquipmentDirect(0, 3);
    EXPECT_EQ(Hero().GetAttributeRank(1), 2);
    EXPECT_TRUE(Hero().HasAttackAttribute(1));

    Hero().Hp = Hero().GetMaxHp();
    // The bonus stops at -9999. Maximum HP then has a floor of 1 instead of going negative, and
    // current HP is pulled down with it.
    Hero().ChangeParameterBonus(0, -50000);
    EXPECT_EQ(Hero().HpBonus, -9999);
    EXPECT_EQ(Hero().GetMaxHp(), 1);
    EXPECT_EQ(Hero().Hp, 1);
    // The cap of 999 applies twice: to the bonus itself and to the sum with the curve's 31.
    Hero().ChangeParameterBonus(2, 5000);
    EXPECT_EQ(Hero().AttackBonus, 999);
    EXPECT_EQ(Hero().GetBaseAttack(), 999);
    EXPECT_EQ(Hero().GetConditionRank(0), 2);
}

TEST_F(PlayerTest, StrikesUseTheWeaponInTheirHand)
{
    MakeItem(1, TQenItemItem::ikWeapon, 15).AgilityBonus = 4;
    MakeItem(2, TQenItemItem::ikWeapon, 40);
    MakeItem(3, TQenItemItem::ikHelmet, 2).AgilityBonus = 1;
    StartGame();
    TQengPlayerItem& hero = Hero();
    hero.TwoWeapons = true;
    // Items 1 and 2 go to the two hands and the helmet, item 3, to slot 3.
    for (int32_t slot : {0, 1, 3})
        hero.SetEquipmentDirect(slot, slot == 3 ? 3 : slot + 1);
    EXPECT_EQ(hero.GetBaseAttack(), 31 + 15 + 40 + 2);
    // The base value adds up both weapons, but a strike counts only the one in WeaponSlot,
    // together with the armour: 31 + 15 + 2 = 48 for the first hand. Agility follows the same
    // rule.
    EXPECT_EQ(hero.GetBattleAttack(), 31 + 15 + 2);
    EXPECT_EQ(hero.GetRawAgility(), 20 + 4 + 1);
    hero.WeaponSlot = 1;
    EXPECT_EQ(hero.GetBattleAttack(), 31 + 40 + 2);
    EXPECT_EQ(hero.GetRawAgility(), 20 + 1);
    TQengMonsterItem target(1);
    target.MonsterId = 1;
    MakeMonster(1, 100, 0, 10, 40);
    // (73 / 2 - 40 / 4) * 125 / 100 for a front-row actor in a normal battle.
    EXPECT_EQ(hero.ComputeAttackDamage(target), 32);
}

TEST_F(PlayerTest, EquipmentMovesThroughTheInventory)
{
    MakeItem(1, TQenItemItem::ikWeapon).TwoHanded = 1;
    MakeItem(2, TQenItemItem::ikShield);
    MakeItem(3, TQenItemItem::ikWeapon);
    MakeItem(4, TQenItemItem::ikArmor);
    StartGame();
    GamePartyInfo->AddItem(1, 1);
    GamePartyInfo->AddItem(2, 1);
    GamePartyInfo->AddItem(4, 2);
    Hero().ChangeEquipment(1, 2);
    EXPECT_EQ(GamePartyInfo->GetItemCount(2), 0);
    // The two-handed weapon sends the shield back.
    Hero().ChangeEquipment(0, 1);
    EXPECT_EQ(Hero().GetEquipment(0), 1);
    EXPECT_EQ(Hero().GetEquipment(1), 0);
    EXPECT_EQ(GamePartyInfo->GetItemCount(2), 1);
    EXPECT_EQ(GamePartyInfo->GetItemCount(1), 0);
    // A cursed one holds both hands.
    Item(1).Cursed = true;
    // The change is refused before anything moves, so the shield stays in the inventory and is not
    // lost.
    Hero().ChangeEquipment(1, 2);
    EXPECT_EQ(Hero().GetEquipment(1), 0);
    EXPECT_EQ(GamePartyInfo->GetItemCount(2), 1);

    struct Case {
        int32_t slot, item;
        bool ok;
    };
    // CanEquip looks at slot, item kind and actor, not at what is worn: the shield passes although
    // a two-handed weapon is held. Item 0 means taking off and fits a real slot, but slot 5 does
    // not exist. Item 99 is beyond the database.
    for (const Case& c : {Case{0, 3, true}, Case{1, 3, false}, Case{1, 2, true}, Case{2, 4, true}, Case{3, 4, false},
             Case{5, 0, false}, Case{0, 0, true}, Case{0, 99, false}})
        EXPECT_EQ(Hero().CanEquip(c.slot, c.item), c.ok) << c.slot << "/" << c.item;
    Item(3).SetAttributeCount(0);
    // One entry set to 0 bars actor 1 from the weapon.
    Item(3).UsableByActor.SetCount(1, 0);
    EXPECT_FALSE(Hero().CanEquip(0, 3));
    // With two weapons the second hand takes a weapon, so the shield no longer fits.
    Hero().TwoWeapons = true;
    EXPECT_FALSE(Hero().CanEquip(1, 2));

    Hero().TwoWeapons = false;
    // The two copies of armour 4 make one choice, and the closing 0 offers to wear nothing.
    EXPECT_EQ(Hero().CountEquipChoices(2), 2);
    EXPECT_EQ(Hero().GetEquipChoice(2, 0), 4);
    EXPECT_EQ(Hero().GetEquipChoice(2, 1), 0);
}

TEST_F(PlayerTest, ArmourThatGrantsConditionsKeepsThem)
{
    Status(3).Kind = 1;
    DbItem->SetCount(5);
    TQenItemItem& ring = MakeItem(5, TQenItemItem::ikAccessory);
    ring.ConditionMode = 1;
    ring.SetConditionCount(3);
    // Place 2 stands for condition 3, again counted from 0.
    ring.Conditions.Data[2] = 1;
    StartGame();
    GamePartyInfo->AddItem(5, 1);
    Hero().ChangeEquipment(4, 5);
    EXPECT_EQ(Afflicted(Hero()), std::vector<int32_t>{3});
    // While the ring is worn, neither a direct removal nor a full recovery leaves the actor
    // without the condition; only taking the ring off ends it.
    Hero().RemoveCondition(3);
    EXPECT_EQ(Afflicted(Hero()), std::vector<int32_t>{3});
    Hero().RecoverAll();
    EXPECT_EQ(Afflicted(Hero()), std::vector<int32_t>{3});
    Hero().Unequip(4);
    EXPECT_TRUE(Afflicted(Hero()).empty());
    EXPECT_EQ(GamePartyInfo->GetItemCount(5), 1);
}

TEST_F(PlayerTest, InitialTwoHandedWeaponEmptiesTheOtherHand)
{
    MakeItem(1, TQenItemItem::ikWeapon).TwoHanded = 1;
    MakeItem(2, TQenItemItem::ikShield);
    Actor(1).SetInitialEquipment(0, 1);
    Actor(1).SetInitialEquipment(1, 2);
    StartGame();
    EXPECT_EQ(Hero().GetEquipment(0), 1);
    EXPECT_EQ(Hero().GetEquipment(1), 0);
    // The second hand is emptied in the database record too, not only on the live actor.
    EXPECT_EQ(Actor(1).GetInitialEquipment(1), 0);
}

TEST_F(PlayerTest, ClassChange)
{
    TQenJobItem& job = Job(1);
    for (int32_t level = 1; level <= 99; ++level) {
        job.Curves.Set(0, level, 400);
        job.Curves.Set(1, level, 10);
        for (int32_t p = 2; p < 6; ++p)
            job.Curves.Set(p, level, 10 + level);
    }
    job.TwoWeapons = true;
    TQenJobLearningItem* entry = job.Learning.AppendItem();
    entry->Level = 1;
    entry->SkillId = 4;
    Actor(1).InitialLevel = 5;
    AddLearning(Actor(1).Learning, 2, 7);
    StartGame();
    TQengPlayerItem& hero = Hero();
    hero.JobId = 0;
    // Taken before the first change as the reference for the later comparisons: 35 attack and 150
    // maximum HP at level 5.
    const int32_t attack = hero.GetAttack(), maxHp = hero.GetMaxHp();
    // The same class: level, skills and visible values stay.
    hero.ChangeJob(0, 0, 0, 0, false);
    EXPECT_EQ(hero.Level, 5);
    EXPECT_EQ(SkillsOf(hero), std::vector<int32_t>{7});
    EXPECT_EQ(hero.GetAttack(), attack);
    EXPECT_TRUE(hero.CustomCommands);

    // Another class, halving the visible values and adding the class's first skills.
    hero.ChangeJob(1, 0, 2, 1, false);
    EXPECT_EQ(hero.JobId, 1);
    EXPECT_EQ(hero.Level, 5);
    // The class curve alone would give 15 attack and 400 HP at level 5; the visible values must
    // instead be 17 and 75, half of the old ones.
    EXPECT_EQ(hero.GetAttack(), attack / 2);
    EXPECT_EQ(hero.GetMaxHp(), maxHp / 2);
    EXPECT_EQ(SkillsOf(hero), (std::vector<int32_t>{4, 7}));
    EXPECT_TRUE(hero.TwoWeapons);
    EXPECT_EQ(hero.Hp, std::min(hero.GetMaxHp(), 150));

    // Level mode 1 stays at level 1; parameter mode 2 gives the class's level-1 values.
    hero.ChangeJob(0, 1, 1, 2, false);
    EXPECT_EQ(hero.Level, 1);
    // Skill mode 1 replaces the list with what the new level allows, and the actor's only entry
    // needs level 2.
    EXPECT_TRUE(SkillsOf(hero).empty());
    // HP is 0 here without condition 1, so the actor does not count as dead and the change lifts
    // HP to 1.
    hero.Hp = 0;
    hero.ChangeJob(1, 0, 1, 2, false);
    EXPECT_EQ(hero.GetAttack(), 11);
    EXPECT_EQ(hero.Hp, 1);
    // A dead actor stays dead.
    hero.AddCondition(1);
    ASSERT_EQ(hero.Hp, 0);
    hero.ChangeJob(0, 0, 0, 0, false);
    EXPECT_EQ(hero.Hp, 0);
    EXPECT_TRUE(hero.HasCondition(1));
}

TEST_F(PlayerTest, BattleCommandEdits)
{
    DbBattle->Commands.SetCount(5);
    // Commands 1 to 3 fill the first places and -1 marks the rest as unused.
    for (int32_t i = 0; i < 7; ++i)
        Actor(1).BattleCommands.Ids[i] = i < 3 ? i + 1 : -1;
    StartGame();
    EXPECT_EQ(Hero().GetBattleCommand(1), 2);
    // Removing a command closes the gap, so 3 moves up.
    Hero().ChangeBattleCommand(2, false);
    EXPECT_EQ((std::vector<int32_t>(Hero().BattleCommands.begin(), Hero().BattleCommands.begin() + 6)),
        (std::vector<int32_t>{1, 3, -1, -1, -1, -1}));
    Hero().ChangeBattleCommand(4, true);
    // The second call is a repeat and adds no second entry.
    Hero().ChangeBattleCommand(4, true);
    EXPECT_EQ(Hero().GetBattleCommand(2), 4);
    EXPECT_EQ(Hero().GetBattleCommand(3), 0);
    Hero().ChangeBattleCommand(6, true);  // beyond the database's commands
    EXPECT_EQ(Hero().GetBattleCommand(3), 0);
    // Removing id 0 clears the whole list and leaves a single 0 in front. The next command added
    // takes that place, and the 0 is read after it.
    Hero().ChangeBattleCommand(0, false);
    EXPECT_EQ((std::vector<int32_t>(Hero().BattleCommands.begin(), Hero().BattleCommands.begin() + 6)),
        (std::vector<int32_t>{0, -1, -1, -1, -1, -1}));
    Hero().ChangeBattleCommand(5, true);
    EXPECT_EQ(Hero().GetBattleCommand(0), 5);
    EXPECT_EQ(Hero().GetBattleCommand(1), 0);
    EXPECT_EQ(Hero().GetBattleCommand(6), -1);
}

TEST_F(PlayerTest, StepEffectsOfConditions)
{
    Status(2).Kind = 1;
    Status(2).FieldHPSteps = 2;
    Status(2).FieldHPAmount = 500;
    Status(2).HPDirection = 0;
    StartGame();
    Hero().AddCondition(2);
    // The condition acts on step counts divisible by 2, so step 3 does nothing and step 4 does.
    GamePartyInfo->Steps = 3;
    Hero().ApplyStepEffects();
    EXPECT_EQ(GameScreen->FlashFrames, 0);
    GamePartyInfo->Steps = 4;
    Hero().ApplyStepEffects();
    // A loss of 500 exceeds the 110 HP, but step damage stops at 1 and cannot kill.
    EXPECT_EQ(Hero().Hp, 1);
    EXPECT_EQ(GameScreen->FlashFrames, 6) << "the red flash of the step damage";
    EXPECT_EQ(GameScreen->FlashRed, 31);
}

}  // namespace

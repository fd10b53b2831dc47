/*
 * Checks how an item record is stored as chunks and how its lookups answer. Save turns a record
 * into bytes, each chunk being an id, a length and a payload, with a zero byte closing the record,
 * and Load fills a record from such bytes. Some tests compare or feed in exact bytes, others save
 * a changed item and load it into a second one. The rest work on the flag tables, the getters
 * derived from the kind, and the item table's lookups by id.
 */
#include <gtest/gtest.h>

#include "ChunkIds.h"
#include "data/QD_Item.h"

namespace {

TEST(Item, FreshItemWritesOnlyItsBlocksAndBattleData)
{
    const TQenItemItem item(1);
    // Uses, HitRate and SwitchInField have no chunk here, so a reader can only get their values
    // from a fresh item. Changing one of these defaults would change what already stored items
    // mean.
    const Bytes expected = {
        0x03, 0x01, 0x00,  // kind
        0x0F, 0x01, 0x00,  // two-handed
        0x1F, 0x01, 0x00,  // medicine scope
        0x33, 0x01, 0x00,  // announced with the item's name
        0x3E, 0x00, 0x40, 0x00, 0x42, 0x00,  // actor, condition, attribute flags
        0x46, 0x03, 0x01, 0x01, 0x00,  // one battle data entry, id 1
        0x49, 0x00,  // class flags
        0x00,
    };
    EXPECT_EQ(Save(item), expected);
    EXPECT_EQ(item.Uses, 1);
    EXPECT_EQ(item.HitRate, 90);
    EXPECT_TRUE(item.SwitchInField);
    EXPECT_EQ(item.Unused69, -1);
}

TEST(Item, RoundTripKeepsEveryKindOfField)
{
    TQenItemItem item(4);
    item.Name = "Sword";
    item.Kind = TQenItemItem::ikWeapon;
    item.Price = 1200;
    item.HitRate = -1;
    item.AttacksTwice = true;
    item.SwitchInField = false;
    item.Unused69 = 7;
    item.SetConditionCount(3);
    // Ids start at 1, so Data[1] is the flag of condition 2. Flag 3 stays 0 and is dropped on
    // saving.
    item.Conditions.Data[1] = 1;
    item.UsableByActor.SetCount(2, 1);
    item.UsableByActor.Data[0] = 0;
    // A fresh item already has entry 1, so asking for id 3 adds a second entry and the count
    // becomes 2, not 3.
    item.BattleData.GetOrAddItem(3)->Movement = 2;

    const Bytes bytes = Save(item);
    TQenItemItem back(4);
    Load(back, bytes);
    EXPECT_EQ(Save(back), bytes);
    EXPECT_EQ(back.Name, "Sword");
    EXPECT_EQ(back.HitRate, -1);
    EXPECT_TRUE(back.AttacksTwice);
    EXPECT_FALSE(back.SwitchInField);
    EXPECT_EQ(back.GetConditionFlag(2), 1);
    EXPECT_EQ(back.Conditions.Count, 2);  // cut after its last flag
    EXPECT_EQ(back.IsUsableByActor(1), 0);
    EXPECT_EQ(back.IsUsableByActor(2), 1);
    ASSERT_EQ(back.BattleData.Count(), 2);
    EXPECT_EQ(back.BattleData.GetItemByID(3)->Movement, 2);
}

TEST(Item, LoadingStartsFromAFreshItem)
{
    TQenItemItem item(1);
    Load(item, Bytes{0x19, 0x01, 0x01, 0x00});  // prevents criticals
    EXPECT_TRUE(item.PreventsCriticals);
    Load(item, Bytes{0x05, 0x01, 0x0A, 0x00});  // price 10 only
    EXPECT_FALSE(item.PreventsCriticals);
    EXPECT_EQ(item.Price, 10);
}

TEST(Item, FlagLookupsOutsideTheTables)
{
    TQenItemItem item(1);
    item.UsableByActor.SetCount(5, 0);
    item.UsableByClass.SetCount(2, 0);
    item.SetConditionCount(5);
    item.Conditions.Data.assign(5, 1);
    EXPECT_EQ(item.IsUsableByActor(5), 0);
    EXPECT_EQ(item.IsUsableByActor(7), 1);
    EXPECT_EQ(item.IsUsableByActor(0), 1);
    // Subtracting 1 from this id to get an index would overflow, so it has to be recognised as
    // outside the table first.
    EXPECT_EQ(item.IsUsableByActor(INT32_MIN), 1);
    EXPECT_EQ(item.IsUsableByClass(3), 1);
    EXPECT_EQ(item.GetConditionFlag(5), 1);
    EXPECT_EQ(item.GetConditionFlag(7), 0);
    EXPECT_EQ(item.GetAttributeFlag(1), 0);
}

TEST(Item, CountsAreCutToTheirBlocks)
{
    // Condition count 9 over a block of 2; actor count 2 over a block of 4.
    TQenItemItem item(1);
    // Chunks 0x3D and 0x3E hold the actor count and flags, 0x3F and 0x40 those of the conditions.
    // Actor 3 has a stored 0, but lies past the count of 2 and so reads as the default 1.
    Load(item, Bytes{0x3D, 0x01, 0x02, 0x3E, 0x04, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x01, 0x09, 0x40, 0x02, 0x01, 0x01, 0x00});
    EXPECT_EQ(item.GetConditionFlag(2), 1);
    EXPECT_EQ(item.GetConditionFlag(3), 0);
    EXPECT_EQ(item.IsUsableByActor(2), 0);
    EXPECT_EQ(item.IsUsableByActor(3), 1);  // past the count
    // A negative count holds nothing.
    Load(item, Bytes{0x3F, 0x01, 0x7F, 0x40, 0x01, 0x01, 0x00});
    // 0x7F was read as 127 and cut to the single flag in the block.
    EXPECT_EQ(item.GetConditionFlag(1), 1);
    item.Conditions.Count = -1;
    EXPECT_EQ(item.GetConditionFlag(1), 0);
    item.SetConditionCount(2);
    // The 1 still in Data from the load is not carried over, because the count of -1 covered no
    // flags.
    EXPECT_EQ(item.Conditions.Data, (Bytes{0x00, 0x00}));
}

TEST(Item, DerivedGetters)
{
    struct Case {
        uint8_t kind;
        uint8_t twoHanded;
        int32_t slot;
        bool weapon, armor, twoHandedWeapon;
    };
    const Case cases[] = {
        {TQenItemItem::ikCommon, 0, -1, false, false, false},
        {TQenItemItem::ikWeapon, 1, 0, true, false, true},
        {TQenItemItem::ikWeapon, 0, 0, true, false, false},
        {TQenItemItem::ikShield, 1, 1, false, true, false},
        {TQenItemItem::ikHelmet, 0, 3, false, true, false},
        {TQenItemItem::ikAccessory, 0, 4, false, true, false},
        {TQenItemItem::ikMedicine, 0, -1, false, false, false},
        {TQenItemItem::ikSwitchItem, 0, -1, false, false, false},
    };
    for (const auto& c : cases) {
        TQenItemItem item(1);
        item.Kind = c.kind;
        item.TwoHanded = c.twoHanded;
        EXPECT_EQ(item.EquipSlot(), c.slot) << int(c.kind);
        EXPECT_EQ(item.IsWeapon(), c.weapon) << int(c.kind);
        EXPECT_EQ(item.IsArmor(), c.armor) << int(c.kind);
        // The shield row sets TwoHanded too and still expects false: the flag matters only
        // together with the weapon kind.
        EXPECT_EQ(item.IsTwoHandedWeapon(), c.twoHandedWeapon) << int(c.kind);
    }
}

TEST(Item, TableLookupRaisesTheItemMessage)
{
    TQenItem table;
    table.SetCount(2);
    EXPECT_EQ(table.GetItemByID(2)->ID, 2);
    EXPECT_EQ(table.FindItem(3), nullptr);
    try {
        table.GetItemByID(3);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Un script d'évènement fait référence à un objet qui n'existe pas.");
    }
}

}  // namespace

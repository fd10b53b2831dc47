/*
 * Checks the list of teleport targets on its own, in its saved byte form, and at work in a small
 * map world, where an entry's Execute moves the party and the menu asks whether teleport and
 * escape are possible. Targets are keyed by map id, and id 0 is the escape target, which stays at
 * position 0 through removal, reset and loading. The Teleport tests need only a local list; the
 * TeleportExecute tests also use the fixture's party, map, switches and global list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../data/RecordBytes.h"
#include "GameFixture.h"
#include "MapWorldFixture.h"
#include "data/QD_MapTree.h"
#include "game/QGD_Teleport.h"

namespace {

// Returns the ids in list order, so one comparison checks both which targets exist and how they
// are sorted.
std::vector<int32_t> Ids(const TQengTeleport& list)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < list.Count(); ++i)
        ids.push_back(list.GetItem(i)->ID);
    return ids;
}

TEST(Teleport, TargetsStaySortedOverwriteAndRemoveWithoutRenumbering)
{
    TQengTeleport list;
    ASSERT_EQ(Ids(list), std::vector<int32_t>{0});
    EXPECT_EQ(list.GetEscapeTarget()->MapId, 0);

    list.SetTarget(7, 1, 2, false, 0);
    list.SetTarget(3, 4, 5, true, 9);
    list.SetTarget(12, 0, 0, false, 0);
    list.SetTarget(7, 8, 9, true, 3);  // overwrites
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 3, 7, 12}));
    const TQengTeleportItem& seven = *list.GetItemById(7);
    EXPECT_EQ(seven.MapId, 7);
    EXPECT_EQ(seven.X, 8);
    EXPECT_EQ(seven.Y, 9);
    EXPECT_TRUE(seven.SwitchFlag);
    EXPECT_EQ(seven.SwitchId, 3);

    list.RemoveTarget(3);
    list.RemoveTarget(99);  // nothing to remove
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 7, 12}));
    EXPECT_EQ(list.GetItemById(12)->MapId, 12);

    // The escape target is only cleared, so that position 0 stays the escape target.
    list.GetEscapeTarget()->MapId = 5;
    list.RemoveTarget(0);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 7, 12}));
    EXPECT_EQ(list.GetEscapeTarget()->MapId, 0);

    // No map has a negative id.
    list.SetTarget(-4, 1, 1, false, 0);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 7, 12}));

    list.Reset();
    EXPECT_EQ(Ids(list), std::vector<int32_t>{0});
}

TEST(Teleport, MissingItemsRaiseTheInsertMessage)
{
    TQengTeleport list;
    list.SetTarget(2, 0, 0, false, 0);
    // The list holds ids 0 and 2 at positions 0 and 1, so position 2 is just past the end, while
    // GetItemById(3) asks for an id that is absent.
    for (auto lookup : std::vector<std::function<void()>>{
             [&] { list.GetItem(2); }, [&] { list.GetItem(-1); }, [&] { list.GetItemById(3); }}) {
        try {
            lookup();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Fallo al insertar");
        }
    }
}

TEST(Teleport, LoadKeepsTheBytesAndAlwaysHasTheEscapeTarget)
{
    TQengTeleport list;
    list.GetEscapeTarget()->MapId = 4;
    list.SetTarget(2, 10, 11, true, 6);
    // Each chunk is a number, a length and the data: 0x02 0x01 0x0A is chunk 2 with the single
    // byte 10, the X of target 2. A 0x00 closes each entry, and the escape entry writes only its
    // map.
    const Bytes bytes = SaveList(list);
    // Count 2; id 0 with map 4; id 2 with its five chunks.
    EXPECT_EQ(bytes, (Bytes{0x02, 0x00, 0x01, 0x01, 0x04, 0x00, 0x02, 0x01, 0x01, 0x02, 0x02, 0x01, 0x0A, 0x03, 0x01,
                            0x0B, 0x04, 0x01, 0x01, 0x05, 0x01, 0x06, 0x00}));
    TQengTeleport back;
    TMemoryStream s(bytes);
    back.LoadFromStream(s);
    EXPECT_EQ(SaveList(back), bytes);

    // A list without id 0, and one with a negative id, still start with the escape target.
    for (const Bytes& list2 : {Bytes{0x01, 0x05, 0x00}, Bytes{0x02, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x05, 0x00}}) {
        TQengTeleport loaded;
        TMemoryStream in(list2);
        loaded.LoadFromStream(in);
        // The negative id is dropped with its entry and the absent id 0 is filled in, so both
        // inputs give the same two ids.
        EXPECT_EQ(Ids(loaded), (std::vector<int32_t>{0, 5}));
    }
}

// The suite needs a name of its own, because GoogleTest does not let TEST and TEST_F share one.
class TeleportExecute : public MapWorldFixture {};

TEST_F(TeleportExecute, LeavesTheVehiclePlacesThePartyTurnsTheSwitchOnAndRefreshes)
{
    GameSystem->ResizeSwitches(10);
    TQenMapTree tree;
    // The global points at a local tree, so it has to be null again before the tree goes out of
    // scope.
    MapTree = &tree;
    tree.GetOrAddItem(9)->Parent = 1;
    TQenMapTreeItem& area = *tree.GetOrAddItem(20);  // an area of map 6
    area.NodeType = TQenMapTreeItem::ntArea;
    area.Parent = 6;
    TQenEventItem& e = AddFileEvent(1, 2, 2, 2);
    // Page 2 holds only while switch 8 is on, so the current page shows whether Execute set the
    // switch and refreshed the events.
    Page(e, 2).Condition->Flags = TQenEventCondition::cndSwitchA;
    Page(e, 2).Condition->SwitchA = 8;
    BuildEvents();
    Party->Direction = Party->Facing = dirUp;
    Party->Aboard = true;
    Party->VehicleKind = 1;

    TQengTeleport list;
    list.SetTarget(20, 3, 4, true, 8);
    list.SetTarget(9, 1, 2, false, 8);
    // Entry 20 names an area, so the party lands on its parent, map 6. Entry 9 also has a parent
    // but is no area, and is used as it is.
    list.GetItemById(20)->Execute();
    EXPECT_FALSE(Party->Aboard);
    EXPECT_EQ(Party->VehicleKind, 0);
    EXPECT_EQ((std::array{Party->MapId, Party->X, Party->Y}), (std::array{6, 3, 4}));
    EXPECT_EQ(Party->Direction, dirDown);
    EXPECT_EQ(Party->Facing, dirDown);
    EXPECT_EQ(Map->Events->FindById(1)->CurrentPageId(), 2) << "the pages are chosen again after the switch";

    // Entry 9 carries the same switch id with its flag off, so the switch stays off and page 1
    // comes back.
    GameSystem->SetSwitch(8, 0);
    list.GetItemById(9)->Execute();
    EXPECT_EQ((std::array{Party->MapId, Party->X, Party->Y}), (std::array{9, 1, 2}));
    EXPECT_EQ(Map->Events->FindById(1)->CurrentPageId(), 1);
    MapTree = nullptr;
}

TEST_F(TeleportExecute, MenuSkillsNeedATargetPermissionAndTheGround)
{
    TQengTeleport& list = *GameTeleport;
    EXPECT_FALSE(list.CanTeleportNow()) << "only the escape entry";
    EXPECT_FALSE(list.CanEscapeNow()) << "an escape to map 0";
    // One entry beyond the escape entry is enough for a teleport, while an escape needs a map id
    // other than 0 at position 0.
    list.SetTarget(4, 1, 1, false, 0);
    list.GetEscapeTarget()->MapId = 2;
    EXPECT_TRUE(list.CanTeleportNow());
    EXPECT_TRUE(list.CanEscapeNow());
    // Teleport and escape have separate permissions, so withdrawing one leaves the other usable.
    GameSystem->TeleportAllowed = false;
    EXPECT_FALSE(list.CanTeleportNow());
    EXPECT_TRUE(list.CanEscapeNow());
    Party->Flying = true;
    EXPECT_FALSE(list.CanEscapeNow());
    GameSystem->EscapeAllowed = true;
    // Back on the ground, so the refusal below comes from the permission and not from flying.
    Party->Flying = false;
    GameSystem->EscapeAllowed = false;
    EXPECT_FALSE(list.CanEscapeNow());
}

}  // namespace

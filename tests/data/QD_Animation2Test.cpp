/*
 * Checks how sets of battle poses and weapon animations are written, read back and looked up. Save
 * turns a record into bytes, Chunks splits them by id, and a chunk's payload can be loaded alone
 * into the list type it belongs to. The lookup tests go through MessageOf, since scripts that name
 * a missing item must produce an exact French message.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ChunkIds.h"
#include "data/QD_Animation2.h"
#include "data/QD_Item.h"
#include "platform/CodePage.h"

namespace {

// Runs the call and returns the text of the Exception it throws. Other exception types are not
// caught and fail the test by themselves.
std::string MessageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

TEST(BattleGraphicSet, FreshSetWritesThirtyTwoPosesAndWeapons)
{
    const TQenAnimation2Item set(1);
    const auto chunks = Chunks(Save(set));
    // Chunks returns a map sorted by id, which hides the order of writing, so the order is
    // compared separately.
    EXPECT_EQ(ChunkIds(Save(set)), (std::vector<int32_t>{10, 11}));

    TQenBattleMyCharacter poses;
    Load(poses, chunks.at(10));
    ASSERT_EQ(poses.Count(), 32);
    // Game texts are in the game's code page (1252): the names as the player shows them.
    const char* const names[] = {
        "Inactif", "Main droite", "Main gauche", "Utilise une compétence", "Mort", "Blessé",
        "Mauvais statut", "En défense", "Marche à gauche", "Marche à droite", "Victoire", "Utilise un objet",
    };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(platform::ConvertStrict("CP1252", "UTF-8", poses.GetItem(i)->Name), names[i]) << i;
    // The stored name holds é as the single byte E9; in UTF-8 it would be the two bytes C3 A9.
    EXPECT_EQ(poses.GetItem(3)->Name, "Utilise une comp\xE9tence");
    EXPECT_EQ(poses.GetItem(12)->Name, "");
    // Pose 12 writes its name chunk, pose 13 an empty record.
    EXPECT_EQ(Save(*poses.GetItem(11)), Cat({{0x01, 0x10}, Text("Utilise un objet"), {0x00}}));
    EXPECT_EQ(Save(*poses.GetItem(12)), Bytes{0x00});

    TQenCBAWeapon weapons;
    Load(weapons, chunks.at(11));
    EXPECT_EQ(weapons.Count(), 32);
    EXPECT_EQ(Save(*weapons.GetItem(31)), Bytes{0x00});
    // The record held only chunks 10 and 11, so this starting value is not written.
    EXPECT_EQ(set.FramePeriod, 20);
}

TEST(BattleGraphicSet, RoundTrip)
{
    TQenAnimation2Item set(2);
    set.Name = "Knight";
    set.FramePeriod = 12;
    set.Poses.GetItem(4)->FileName = "knight1";
    set.Poses.GetItem(4)->Kind = 1;
    set.Poses.GetItem(4)->AnimationId = 9;
    set.Weapons.GetItem(31)->RowIndex = 3;
    TQenAnimation2Item back(2);
    Load(back, Save(set));
    EXPECT_EQ(back.Name, "Knight");
    EXPECT_EQ(back.FramePeriod, 12);
    EXPECT_EQ(back.Poses.GetItemAt(4)->FileName, "knight1");
    EXPECT_EQ(back.Poses.GetItemAt(4)->AnimationId, 9);
    // A pose that was not changed must keep its standard name after the load.
    EXPECT_EQ(back.Poses.GetItemAt(0)->Name, "Inactif");
    EXPECT_EQ(back.Weapons.GetItemAt(31)->RowIndex, 3);
}

TEST(BattleGraphicSet, LookupsRaiseTheirMessages)
{
    const TQenAnimation2Item set(1);
    // Positions run from 0 to 31 and ids from 1 to 32, so 31 is the last valid position and 32 the
    // first one refused.
    EXPECT_EQ(set.Poses.GetItemAt(31)->ID, 32);
    EXPECT_EQ(MessageOf([&] { set.Poses.GetItemAt(32); }),
              "Un script d'évènement fait référence à une pose de combat qui n'existe pas.");
    EXPECT_EQ(MessageOf([&] { set.Weapons.GetItemAt(32); }),
              "Un script d'évènement fait référence à une animation d'arme qui n'existe pas.");

    TQenAnimation2 sets;
    sets.SetCount(1);
    const std::string animationMessage = "Un script d'évènement fait référence à une animation de combat qui n'existe pas.";
    EXPECT_EQ(MessageOf([&] { sets.GetItemByID(2); }), animationMessage);
    // The item operations act on the set at a position, and refuse one that is not there.
    TMemoryStream bytes;
    // With one set in the table, 1 is a valid id but not a valid position, so the refusal shows
    // that SaveItem takes a position.
    EXPECT_EQ(MessageOf([&] { sets.SaveItem(1, bytes); }), animationMessage);
    TQenAnimation2Item named(1);
    named.Name = "Hero";
    TMemoryStream record(Save(named));
    sets.LoadItem(0, record);
    EXPECT_EQ(sets.GetItemAt(0)->Name, "Hero");
    EXPECT_EQ(MessageOf([&] { sets.LoadItem(1, record); }), animationMessage);

    // A weapon without data for actor 5.
    const TQenItemItem weapon(1);
    EXPECT_EQ(weapon.BattleData.GetItemByID(1)->CastPose, 3);
    // A missing entry for an actor gives the same message as a missing battle graphic set.
    EXPECT_EQ(MessageOf([&] { weapon.BattleData.GetItemByID(5); }), animationMessage);
}

TEST(BattleData, FreshEntryIsEmptyAndFieldsRoundTrip)
{
    TQenCBADataItem data(5);
    EXPECT_EQ(Save(data), Bytes{0x00});
    EXPECT_EQ(data.AnimationId, 1);
    data.WeaponIndex = -1;
    data.Ranged = true;
    data.FlightSpeed = 4;
    data.Unused2 = 8;
    TQenCBADataItem back(5);
    Load(back, Save(data));
    EXPECT_EQ(back.WeaponIndex, -1);
    EXPECT_TRUE(back.Ranged);
    EXPECT_EQ(back.FlightSpeed, 4);
    EXPECT_EQ(back.Unused2, 8);
    // CastPose was not changed, so the record leaves it out and the new entry's own 3 remains.
    EXPECT_EQ(back.CastPose, 3);
}

}  // namespace

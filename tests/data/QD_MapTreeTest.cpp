/*
 * Checks the map tree file: its nodes, their order, the start positions and the errors for bad
 * data. Most tests load the same small fixture of two maps, where "World" is the parent of "Cave",
 * and look at the tree or write it out again. The damage tests cut that fixture short or build
 * tiny files by hand. One test installs a platform of its own, since it needs a place for
 * temporary map copies, and removes it at the end.
 */
#include "data/QD_MapTree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "data/QD_Map.h"
#include "data/StreamUtils.h"
#include "platform/Platform.h"
#include "platform/Files.h"
#include "RecordBytes.h"

namespace {

const std::string Fixture = std::string(SLM_SOURCE_DIR) + "/tests/fixtures/tree_small.qmt";

std::string TempFile(const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() / ("slm_tree_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

TEST(MapTreeFile, ReadsTheFixture)
{
    TQenMapTree tree;
    tree.LoadFromFile(Fixture);
    ASSERT_EQ(tree.Count(), 2);
    const TQenMapTreeItem* world = tree.GetItemByID(1);
    EXPECT_EQ(world->Name, "World");
    EXPECT_EQ(world->Parent, 0);
    EXPECT_FALSE(world->IsArea());
    EXPECT_EQ(world->MusicMode, 2);
    EXPECT_EQ(world->Music->Name, "Town");
    EXPECT_EQ(world->Music->Volume, 80);
    EXPECT_EQ(world->BattleBackgroundMode, 2);
    EXPECT_EQ(world->BattleBackground, "Field");
    EXPECT_EQ(world->TeleportPermission, 1);
    EXPECT_EQ(world->EscapePermission, 2);
    EXPECT_EQ(world->SavePermission, 0);
    ASSERT_EQ(world->Encounters->Count(), 2);
    EXPECT_EQ(world->Encounters->GetItem(0)->MonsterGroup, 5);
    EXPECT_EQ(world->Encounters->GetItem(1)->MonsterGroup, 1);  // stored without its chunk
    EXPECT_EQ(world->EncounterSteps, 40);

    // Positions count from 0 while ids start at 1 here, so position 1 is the node with id 2.
    const TQenMapTreeItem* cave = tree.GetItemAt(1);
    EXPECT_EQ(cave->Name, "Cave");
    EXPECT_EQ(cave->Parent, 1);
    EXPECT_TRUE(cave->IsArea());
    EXPECT_EQ(cave->Music->Name, "(OFF)");
    EXPECT_EQ(cave->EncounterSteps, 25);  // chunk left out
    EXPECT_EQ(cave->Rectangle, (std::array<int32_t, 4>{2, 3, 9, -1}));

    ASSERT_EQ(tree.Order.size(), 2u);
    // Order holds pointers to the tree's own nodes, not copies. It follows the file and not the
    // ids or parents: here the child comes before its parent.
    EXPECT_EQ(tree.Order[0], cave);
    EXPECT_EQ(tree.Order[1], world);
    EXPECT_EQ(tree.SelectedNode, 2);

    const TQenMapStartPosition& s = *tree.StartPositions;
    EXPECT_EQ(s.GetStartMap(0), 1);
    EXPECT_EQ(s.GetStartX(0), 4);
    EXPECT_EQ(s.GetStartY(0), 5);
    EXPECT_EQ(s.GetStartMap(1), 1);
    EXPECT_EQ(s.GetStartX(1), 6);
    EXPECT_EQ(s.GetStartY(1), 7);
    EXPECT_EQ(s.GetStartMap(3), 0);
    EXPECT_EQ(s.GetStartMap(4), 0);
    // An index below the table gives 0 instead of an error, the same answer as for a start
    // position that is not set.
    EXPECT_EQ(s.GetStartX(-1), 0);
}

TEST(MapTreeFile, WriteReadRoundTripIsIdentical)
{
    TQenMapTree tree;
    tree.LoadFromFile(Fixture);
    const std::string path = TempFile("SLM_RT.qmt");
    tree.SaveToFile(path);
    TQenMapTree again;
    again.LoadFromFile(path);
    // Both files are written by the tree, one before and one after a reload, so anything lost or
    // changed in loading shows up as a difference. The fixture's own bytes are not compared.
    EXPECT_EQ(platform::ReadWholeFile(path), [&] {
        again.SaveToFile(path + "2");
        return platform::ReadWholeFile(path + "2");
    }());
    EXPECT_EQ(again.Order[0]->ID, 2);
    EXPECT_EQ(again.GetItemByID(1)->Encounters->GetItem(1)->MonsterGroup, 1);
}

// A second load drops the temporary copies of the maps it knew.
TEST(MapTreeFile, ReloadDeletesTemporaryMapCopies)
{
    // The file "x" is never created; TempFile is called only to create its folder and give its
    // path.
    const std::string root = std::filesystem::path(TempFile("x")).parent_path().string();
    platform::Install(platform::CreateNullPlatform(root, root + "/SLM_RT"));
    // Map 2 is a node of the fixture, so the tree knows it once the first load is done.
    const std::string copy = TQenBaseMapUnit::TempCopyName(2);
    ASSERT_TRUE(platform::CreateFolders(std::filesystem::path(copy).parent_path().string()));
    platform::WriteWholeFile(copy, Bytes{1});
    TQenMapTree tree;
    tree.LoadFromFile(Fixture);
    // The tree was empty before the first load, so there was no known map whose copy could be
    // dropped.
    EXPECT_TRUE(platform::FileExists(copy));
    tree.LoadFromFile(Fixture);
    EXPECT_FALSE(platform::FileExists(copy));
    platform::Uninstall();
}

TEST(MapTreeFile, LookupsAndDamage)
{
    TQenMapTree tree;
    tree.LoadFromFile(Fixture);
    const char* missing = "Un script d'évènement fait référence à une carte qui n'existe pas.";
    // The plus sign turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not stand in one list. Id 3 is not in the tree, and positions
    // 2 and -1 lie just outside it.
    for (auto lookup : {+[](TQenMapTree& t) { t.GetItemByID(3); }, +[](TQenMapTree& t) { t.GetItemAt(2); },
                        +[](TQenMapTree& t) { t.GetItemAt(-1); }}) {
        try {
            lookup(tree);
            FAIL();
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), missing);
        }
    }

    const Bytes fixture = platform::ReadWholeFile(Fixture);
    const std::string path = TempFile("bad.qmt");
    tree.Clear();
    for (size_t n = 0; n < fixture.size(); ++n) {
        platform::WriteWholeFile(path, Bytes(fixture.begin(), fixture.begin() + static_cast<ptrdiff_t>(n)));
        EXPECT_THROW(tree.LoadFromFile(path), EReadError) << n;
    }

    // A wrong header; an order naming a node that does not exist; an order count past the data.
    TMemoryStream s;
    // This is the header of a map file, as long as the right one, so only its text gives it away.
    WriteString(s, "QenMapUnit");
    s.WriteByte(0);
    platform::WriteWholeFile(path, s.Vector());
    try {
        tree.LoadFromFile(path);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Un script d'évènement fait référence à un \"Shigunechi\" qui n'existe pas.");
    }
    // The first tail is an order of one entry naming node 9. In the second, the five bytes from
    // 0x8F to 0x7F carry seven bits each and make the count 0xFFFFFFFF, with a single byte left to
    // read.
    for (const Bytes& tail : {Bytes{1, 9, 0, 0}, Bytes{0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 1}}) {
        TMemoryStream t;
        WriteString(t, "QenMapTree");
        t.WriteByte(0);  // no nodes
        t.WriteBuffer(tail.data(), tail.size());
        platform::WriteWholeFile(path, t.Vector());
        EXPECT_THROW(tree.LoadFromFile(path), Exception);
        // A failed load must not leave nodes behind.
        EXPECT_EQ(tree.Count(), 0);
    }
}

}  // namespace

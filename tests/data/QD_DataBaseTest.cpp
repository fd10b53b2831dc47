#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "RecordBytes.h"
#include "data/Folders.h"
#include "data/QD_DataBase.h"
#include "data/QD_Event.h"
#include "platform/Files.h"

namespace {

Bytes Header()
{
    return Cat({{0x0B}, Text("QenDataBase")});
}

// One file chunk: id, length, payload.
Bytes FileChunk(uint8_t id, const Bytes& payload)
{
    TMemoryStream s;
    WriteVarInt(s, id, false);
    WriteVarInt(s, static_cast<uint32_t>(payload.size()), false);
    s.WriteBuffer(payload.data(), payload.size());
    return s.Vector();
}

void Parse(TQenDataBase& db, const Bytes& bytes)
{
    TMemoryStream s(bytes);
    db.Parse(s);
    EXPECT_EQ(s.Remaining(), 0u);
}

// A list of one item with the given id and record bytes.
Bytes OneItem(uint8_t id, const Bytes& record)
{
    return Cat({{0x01, id}, record});
}

TEST(DataBase, HeaderWithoutTablesIsACutFile)
{
    // Nothing after the header: the file was cut short, and the error names the file.
    const std::string folder = testing::TempDir() + "qdb_cut_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
    TQenDataBase db;
    EXPECT_THROW(Parse(db, Header()), EReadError);
    platform::WriteWholeFile(folder + "SLM_RT.qdb", Header());
    try {
        db.LoadFromFile(folder + "SLM_RT.qdb");
        ADD_FAILURE() << "a database of its header alone loaded";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
        EXPECT_EQ(e.FilePath, folder + "SLM_RT.qdb");
    }
    std::filesystem::remove_all(folder);
}

TEST(DataBase, NoKnownTableGivesFreshTables)
{
    TQenDataBase db;
    EXPECT_EQ(DataBase, &db);
    // Something to forget first.
    DbItem->SetCount(5);
    DbSystem->TitleName = "Old";
    db.Reset();
    Parse(db, Cat({Header(), FileChunk(26, {})}));
    const TCatalog* lists[] = {DbPlayer, DbSkill, DbItem, DbMonster, DbMonGroup, DbGround, DbAttrib, DbStatus,
        DbAnimation, DbChipSet, DbSwitch, DbVariable, DbCommonEvent, DbJob, DbAnimation2};
    for (const TCatalog* list : lists) {
        ASSERT_EQ(list->Count(), 1);
        EXPECT_EQ(list->GetItem(0)->ID, 1);
    }
    EXPECT_EQ(DbSystem->TitleName, "");
    EXPECT_EQ(DbStatus->GetItemByID(1)->Priority, 100);  // death
    EXPECT_EQ(DbAnimation->GetItemByID(1)->FrameCount(), 20);
    EXPECT_EQ(DbCommonEvent->GetItemByID(1)->Trigger, TQenCommonEventItem::Called);
    EXPECT_EQ(db.CachedSize, 0);
}

TEST(DataBase, UnknownAndOverLongChunksArePassedOver)
{
    TQenDataBase db;
    // Chunk 13 says 100 bytes while its list takes fewer; chunk 26 is no table.
    Bytes items = OneItem(0x03, Cat({{0x01, 0x05}, Text("Sword"), {0x00}}));
    items.resize(100, 0xEE);
    const Bytes bytes = Cat({Header(), FileChunk(13, items), FileChunk(25, OneItem(0x02, {0x01, 0x01, 'c', 0x00})),
        FileChunk(26, {1, 2, 3, 4, 5}), FileChunk(29, {0x00}), FileChunk(23, {0x02, 0x01, 0x00, 0x02, 0x01, 0x01, 'S', 0x00})});
    Parse(db, bytes);
    ASSERT_EQ(DbItem->Count(), 1);
    EXPECT_EQ(DbItem->GetItemByID(3)->Name, "Sword");
    EXPECT_EQ(DbCommonEvent->GetItemByID(2)->Name, "c");
    EXPECT_THROW(DbCommonEvent->GetItemByID(1), Exception);
    EXPECT_EQ(DbSwitch->Count(), 2);
    EXPECT_EQ(DbSwitch->GetItemByID(2)->Name, "S");
    EXPECT_EQ(DbSkill->Count(), 1);  // absent: fresh
}

TEST(DataBase, ATableCannotReadPastItsChunk)
{
    // Chunk 23 says 3 bytes, but its list of one item would run on into the chunk after
    // it, where it would find an end: it fails where its chunk ends instead.
    TQenDataBase db;
    const Bytes bytes = Cat({Header(), FileChunk(23, {0x01, 0x01, 0x01}), FileChunk(0, {0x00, 0x00})});
    TMemoryStream s(bytes);
    EXPECT_THROW(db.Parse(s), EReadError);
    EXPECT_EQ(DbSwitch->Count(), 0);

    // The same inside a record: a condition chunk shorter than the condition, whose
    // value byte would otherwise be taken from the page's next chunk.
    TQenEventPageItem page(1);
    TMemoryStream nested(Bytes{0x02, 0x02, 0x02, 0x01, 0x05, 0x00, 0x00});
    EXPECT_THROW(page.LoadFromStream(nested), EReadError);
}

TEST(DataBase, BadHeaderAndTruncatedFilesFail)
{
    TQenDataBase db;
    const Bytes bad[] = {
        Cat({{0x0C}, Text("QenDataBaseX")}),
        Cat({{0x0B}, Text("qenDataBase")}),
        {0x00},
    };
    for (const auto& bytes : bad) {
        TMemoryStream s(bytes);
        try {
            db.Parse(s);
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), "Un script d'évènement fait référence à un \"Shigunechi\" qui n'existe pas.");
        }
    }

    // A complete database cut inside any of its chunks fails with the stream read error;
    // cut between chunks it is a shorter database.
    DbItem->SetCount(2);
    DbItem->GetItemByID(2)->Name = "Potion";
    DbSystem->TitleName = "Title";
    TMemoryStream whole;
    db.SaveToStream(whole);
    const Bytes full = whole.Vector();
    std::vector<size_t> ends;
    whole.SetPosition(Header().size());
    while (whole.Remaining()) {
        ReadVarInt(whole);
        whole.Skip(static_cast<size_t>(ReadVarInt(whole)));
        ends.push_back(whole.Position());
    }
    ASSERT_EQ(ends.size(), 18u);
    TQenDataBase fresh;
    for (size_t cut = Header().size() + 1; cut < full.size(); ++cut) {
        fresh.Reset();
        TMemoryStream s(full.data(), cut);
        if (std::find(ends.begin(), ends.end(), cut) != ends.end())
            EXPECT_NO_THROW(fresh.Parse(s)) << cut;
        else
            EXPECT_THROW(fresh.Parse(s), EReadError) << cut;
    }
    TMemoryStream empty;
    EXPECT_THROW(db.Parse(empty), EReadError);
}

TEST(DataBase, WrittenDatabaseReadsBack)
{
    TQenDataBase db;
    DbStatus->SetCount(3);
    DbStatus->GetItemByID(3)->Name = "Sleep";
    DbSystem->SetInitialParty({2, 1});
    DbVocabulary->TermField(95)[0] = "G";
    DbChipSet->GetItemByID(1)->Terrain[0] = 4;
    DbMonGroup->GetItemByID(1)->Members->AppendItem()->MonsterID = 9;
    DbAnimation->AppendItem()->Name = "Bolt";
    TMemoryStream bytes;
    db.SaveToStream(bytes);

    TQenDataBase back;
    TMemoryStream s(bytes.Vector());
    back.Parse(s);
    EXPECT_EQ(DataBase, &back);
    EXPECT_EQ(DbStatus->Count(), 3);
    EXPECT_EQ(DbStatus->GetItemByID(3)->Name, "Sleep");
    EXPECT_EQ(DbSystem->GetInitialPartyActor(0), 2);
    EXPECT_EQ(DbVocabulary->GetTerm(95), "G");
    EXPECT_EQ(DbChipSet->GetItemByID(1)->GetTerrain(0), 4);
    EXPECT_EQ(DbMonGroup->GetItemByID(1)->Members->GetItem(0)->MonsterID, 9);
    EXPECT_EQ(DbAnimation->GetItemByID(2)->Name, "Bolt");
}

TEST(DataBase, LoadFromFileResetsUnlessTheFileIsTheSame)
{
    const std::string folder = testing::TempDir() + "qdb_cache_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "SLM_RT.qdb";
    std::filesystem::remove(path);
    TQenDataBase db;
    EXPECT_THROW(db.LoadFromFile(path), Exception);

    // The file holds only the item table.
    const Bytes bytes = Cat({Header(), FileChunk(13, OneItem(0x01, Cat({{0x01, 0x01}, Text("A"), {0x00}})))});
    platform::WriteWholeFile(path, bytes);
    db.LoadFromFile(path);
    EXPECT_EQ(db.CachedSize, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(DbItem->GetItemByID(1)->Name, "A");

    // The same file again: tables it does not hold keep their contents.
    DbSkill->SetCount(4);
    db.LoadFromFile(path);
    EXPECT_EQ(DbSkill->Count(), 4);

    // Another file: everything starts afresh.
    platform::WriteWholeFile(path, Cat({Header(), FileChunk(26, {})}));
    db.LoadFromFile(path);
    EXPECT_EQ(DbSkill->Count(), 1);
    EXPECT_EQ(DbItem->GetItemByID(1)->Name, "");

    GameFolder = folder;
    platform::WriteWholeFile(path, bytes);
    db.LoadDefault();
    EXPECT_EQ(DbItem->GetItemByID(1)->Name, "A");
    std::filesystem::remove_all(folder);
}

TEST(DataBase, WritersTrimToTheLoadedTables)
{
    // Two conditions in the database: an item's condition flags stop there.
    TQenDataBase db;
    DbStatus->SetCount(2);
    EXPECT_EQ(DatabaseConditionCount(), 2);
    EXPECT_EQ(DatabaseAttributeCount(), 1);
    DbGround->GetItemByID(1)->GridTop = 99;
    EXPECT_EQ(DatabaseGroundGrid(1).Top, 99);
    EXPECT_THROW(DatabaseGroundGrid(2), Exception);
}

}  // namespace

namespace {

// A list of n items whose ids come from idOf(i), each record the given bytes.
Bytes ListOf(int32_t n, int32_t (*idOf)(int32_t, int32_t), const Bytes& record)
{
    TMemoryStream s;
    WriteVarInt(s, static_cast<uint32_t>(n), false);
    for (int32_t i = 0; i < n; ++i) {
        WriteVarInt(s, static_cast<uint32_t>(idOf(i, n)), false);
        s.WriteBuffer(record.data(), record.size());
    }
    return s.Vector();
}

TEST(DataBase, IdsInAnyOrderLoadSorted)
{
    // 300,000 switch names: in order, in reverse (the worst case of sorted inserts) and
    // interleaved with every id stored twice; each ends in ascending order, and an id
    // stored twice holds its later record.
    constexpr int32_t n = 300000;
    const struct {
        const char* what;
        int32_t (*idOf)(int32_t, int32_t);
        int32_t count;
    } cases[] = {
        {"ascending", [](int32_t i, int32_t) { return i + 1; }, n},
        {"descending", [](int32_t i, int32_t k) { return k - i; }, n},
        {"interleaved twice", [](int32_t i, int32_t k) { return i % 2 ? k / 2 - i / 2 : i / 2 + 1; }, n / 2},
    };
    TQenDataBase db;
    for (const auto& c : cases) {
        const Bytes named = {0x01, 0x01, 'x', 0x00};
        Parse(db, Cat({Header(), FileChunk(23, ListOf(n, c.idOf, named))}));
        ASSERT_EQ(DbSwitch->Count(), c.count) << c.what;
        for (int32_t i = 0; i < c.count; ++i)
            ASSERT_EQ(DbSwitch->GetItem(i)->ID, i + 1) << c.what;
        EXPECT_EQ(DbSwitch->GetItemByID(c.count)->Name, "x") << c.what;
        EXPECT_EQ(DbSwitch->FindItem(c.count + 1), nullptr);
    }
}

TEST(DataBase, RecordsPastWhatTheFileMayCostAreRefused)
{
    // 2 million minimal actors fit 8 MB on disk but would cost gigabytes in memory.
    constexpr int32_t n = 2000000;
    TMemoryStream s(Cat({Header(), FileChunk(11, ListOf(n, [](int32_t i, int32_t) { return i + 1; }, {0x00}))}));
    TQenDataBase db;
    EXPECT_THROW(db.Parse(s), EReadError);
    EXPECT_EQ(DbPlayer->Count(), 0);

    // A few thousand minimal actors are well within it.
    TMemoryStream small(Cat({Header(), FileChunk(11, ListOf(5000, [](int32_t i, int32_t) { return i + 1; }, {0x00}))}));
    db.Parse(small);
    EXPECT_EQ(DbPlayer->Count(), 5000);

    // The budget counts nested lists too: fresh battle graphic sets create 64 records each.
    {
        const TRecordBudget budget(0);
        TQenAnimation2 sets;
        TMemoryStream many(ListOf(100000, [](int32_t i, int32_t) { return i + 1; }, {0x00}));
        EXPECT_THROW(sets.LoadFromStream(many), EReadError);
        EXPECT_EQ(sets.Count(), 0);
    }
}

}  // namespace

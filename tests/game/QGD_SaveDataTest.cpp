#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/QGD_CmnEvent.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_Panorama.h"
#include "game/QGD_Picture.h"
#include "game/QGD_SaveData.h"
#include "game/QGD_Screen.h"
#include "graphics/GR_System.h"
#include "scenes/QS_Window.h"

namespace {

using SaveData = GameFixture;

// The save data publishes the system state, its graphic and the teleport targets, and
// the windows' cursor sound is the system state's; all of it is withdrawn at the end.
TEST_F(SaveData, PublishesTheStateAndTheCursorSoundAndResetsANewGame)
{
    WriteWave("Sound/Move.wav");
    DbSystem->CursorSound().Name = "Move";
    {
        TQengSaveData data;
        ASSERT_NE(GameSystem, nullptr);
        EXPECT_EQ(SystemGraphic, &GameSystem->Graphic);
        ASSERT_NE(GameTeleport, nullptr);
        data.Reset();

        GameTeleport->SetTarget(4, 1, 1, false, 0);
        GameSystem->SetSwitch(3, 1);
        data.Reset();
        EXPECT_EQ(GameTeleport->Count(), 1);
        EXPECT_EQ(GameSystem->SwitchCount, 0);
    }
    EXPECT_EQ(GameSystem, nullptr);
    EXPECT_EQ(SystemGraphic, nullptr);
    EXPECT_EQ(GameTeleport, nullptr);
    GameSystem = System.get();
}

}  // namespace

namespace {

// The screen effects, the pictures and the panorama are published with the save data;
// the battlers' screen links reach the screen unless a caller put its own.
TEST_F(SaveData, PublishesTheScreenThePicturesAndThePanorama)
{
    {
        TQengSaveData data;
        ASSERT_NE(GameScreen, nullptr);
        ASSERT_NE(GamePanorama, nullptr);
        ASSERT_NE(GamePicture, nullptr);
        EXPECT_EQ(GamePicture->Count(), TQengPicture::PictureCount);
        ASSERT_NE(MapScripter, nullptr);
        ASSERT_NE(BattleScripter, nullptr);
        ASSERT_NE(GameCommonEvent, nullptr);
        GameScreen->FlashScreen(31, 10, 10, 20, 6, 0);
        EXPECT_EQ(GameScreen->GetFlashIntensity(), 20);
        GameScreen->TintScreen(50, 100, 100, 100, 0);
        data.Reset();
        EXPECT_EQ(GameScreen->GetTintRed(), 100);
        EXPECT_EQ(GameScreen->GetFlashIntensity(), 0);
    }
    EXPECT_EQ(GameScreen, nullptr);
    EXPECT_EQ(GamePicture, nullptr);
    EXPECT_EQ(GamePanorama, nullptr);
    EXPECT_EQ(MapScripter, nullptr);
    EXPECT_EQ(GameCommonEvent, nullptr);
}

}  // namespace

#include <sys/stat.h>

#include <filesystem>

#include "MapWorldFixture.h"
#include "data/QD_Player.h"
#include "data/StreamUtils.h"
#include "game/QGD_Player.h"
#include "game/QGD_Teleport.h"

namespace {

// One top-level chunk of a save file, and where its body lies in the file.
struct TFileChunk {
    int32_t Id;
    std::vector<uint8_t> Body;
    size_t End;
};

// The chunks after the magic.
std::vector<TFileChunk> SplitSave(const std::vector<uint8_t>& bytes)
{
    TMemoryStream s(bytes);
    std::string magic;
    ReadString(s, magic);
    EXPECT_EQ(magic, "QenSaveData");
    std::vector<TFileChunk> chunks;
    while (s.Position() < s.Size()) {
        TFileChunk c;
        c.Id = ReadVarInt(s);
        c.Body.resize(static_cast<size_t>(ReadVarInt(s)));
        s.ReadBuffer(c.Body.data(), c.Body.size());
        c.End = s.Position();
        chunks.push_back(std::move(c));
    }
    return chunks;
}

// A map in play with event 1, actor "Aria" leading the party, one common event, and
// the save data published as the game's.
class SaveFileTest : public MapWorldFixture {
protected:
    void SetUp() override
    {
        MapWorldFixture::SetUp();
        TQenPlayerItem& aria = *DbPlayer->GetOrAddItem(1);
        aria.Name = "Aria";
        aria.FaceName = "Heroes";
        aria.FaceIndex = 5;
        DbSystem->SetInitialParty({1});
        DbCommonEvent->GetOrAddItem(1);
        AddFileEvent(1, 2, 3);
        WriteMapFile();
        ResetGame();
        GameSaveData = State.get();
    }
    // A fresh game with the party standing on map 1, as a new game puts it on a map.
    void ResetGame()
    {
        State->Reset();
        BuildEvents();
        Party->TQengCharacter::SetPosition(1, 0, 0);
    }
    // Loading the party loads its map again from the file.
    void WriteMapFile() { File->SaveToFile(GameFolder + TQenBaseMapUnit::FileNameOf(1)); }
    void TearDown() override
    {
        GameSaveData = nullptr;
        MapWorldFixture::TearDown();
    }
    std::vector<uint8_t> Bytes()
    {
        TMemoryStream s;
        State->WriteToStream(s);
        return s.Vector();
    }
    // Something of every kind of state changed from a new game.
    void Play()
    {
        GameSystem->SetSwitch(7, 1);
        GameSystem->SetVariable(3, -45);
        GameSystem->LastSaveSlot = 4;
        GamePartyInfo->GainGold(321);
        GamePartyInfo->AddItem(1, 2);
        GamePlayer->GetActor(1)->Hp = 17;
        GameTeleport->SetTarget(6, 1, 2, false, 0);
        GameScreen->TintScreen(50, 60, 70, 80, 0);
        GameMap->ScrollX = 512;
        GameMap->Events->FindById(1)->SetPosition(1, 5, 6);
        MapScripter->Start(1, DbCommonEvent->GetItemByID(1)->Lines);
        MapScripter->WaitCounter = 9;
    }
    std::string Slot(int32_t slot) { return TQengSaveData::GetSaveFileName(slot); }
};

// A fresh game: the magic, then chunks 100 to 114 each once and in order; the panorama is an
// empty record; the summary holds
// the clock's date and the leader.
TEST_F(SaveFileTest, AFreshGameWritesEveryChunkInOrder)
{
    const std::vector<uint8_t> bytes = Bytes();
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 12), "\x0BQenSaveData");
    const auto chunks = SplitSave(bytes);
    ASSERT_EQ(chunks.size(), 15u);
    const size_t golden[15] = {34, 166, 1, 101, 34, 33, 33, 33, 76, 17, 3, 341, 1, 4, 9};
    for (int32_t i = 0; i < 15; ++i) {
        SCOPED_TRACE(100 + i);
        EXPECT_EQ(chunks[static_cast<size_t>(i)].Id, 100 + i);
        EXPECT_EQ(chunks[static_cast<size_t>(i)].Body.size(), golden[i]);
    }
    EXPECT_EQ(chunks[12].Body, std::vector<uint8_t>{0}) << "the panorama has no chunks of its own";
    // 1: 15 March 2023 at noon; 11: "Aria"; 12: level 1; 13: HP; 21, 22: the face.
    const std::vector<uint8_t>& header = chunks[0].Body;
    const uint8_t date[] = {0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x10, 0xF9, 0xE5, 0x40};
    ASSERT_GE(header.size(), sizeof date);
    EXPECT_TRUE(std::equal(std::begin(date), std::end(date), header.begin()));
    TMemoryStream body(header);
    TQengSaveHeader read;
    read.LoadFromStream(body);
    EXPECT_EQ(read.LeaderName, "Aria");
    EXPECT_EQ(read.LeaderLevel, GamePlayer->GetActor(1)->GetLevel());
    EXPECT_EQ(read.GetFaceName(0), "Heroes");
    EXPECT_EQ(read.GetFaceIndex(0), 5);
    EXPECT_EQ(read.GetFaceName(1), "");
}

// A game saved, changed and loaded again is the saved one: saving it again gives the same
// bytes.
TEST_F(SaveFileTest, SaveLoadAndSaveAgainGiveTheSameBytes)
{
    Play();
    const std::vector<uint8_t> saved = Bytes();
    State->SaveGame(2);
    GameSystem->SetSwitch(7, 0);
    GamePartyInfo->GainGold(1000);
    GameMap->Events->FindById(1)->SetPosition(1, 0, 0);
    MapScripter->Clear();
    ASSERT_TRUE(State->LoadGame(2));
    EXPECT_EQ(Bytes(), saved);
    EXPECT_EQ(GameSystem->GetSwitch(7), 1);
    EXPECT_EQ(GameSystem->GetVariable(3), -45);
    EXPECT_EQ(GamePartyInfo->Gold, 321);
    EXPECT_EQ(GamePlayer->GetActor(1)->Hp, 17);
    EXPECT_EQ(GameMap->Events->FindById(1)->X, 5);
    EXPECT_TRUE(MapScripter->IsRunning());
    EXPECT_FALSE(State->LoadGame(3)) << "no file";
}

// The map's states (its events and every interpreter) come back only when the map file is
// the one that was saved, the common events only with the same database too; the rest
// always.
TEST_F(SaveFileTest, TheSaveCountersDecideWhatIsReadBack)
{
    struct Case {
        bool mapSame, databaseSame;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "map " << c.mapSame << " database " << c.databaseSame);
        File->SaveCount = 3;
        WriteMapFile();
        DbSystem->SaveCount = 8;
        ResetGame();
        Play();
        GameCommonEvent->GetItem(0)->Scripter->WaitCounter = 5;
        State->SaveGame(1);
        // The editor saved the map or the database again since.
        File->SaveCount = c.mapSame ? 3 : 4;
        WriteMapFile();
        DbSystem->SaveCount = c.databaseSame ? 8 : 9;
        ASSERT_TRUE(State->LoadGame(1));
        EXPECT_EQ(GameSystem->GetSwitch(7), 1);
        EXPECT_EQ(GameTeleport->Count(), 2);
        EXPECT_EQ(GameMap->ScrollX, 512);
        const TQengEventItem* event = GameMap->Events->FindItem(1);
        EXPECT_EQ(event && event->X == 5, c.mapSame);
        EXPECT_EQ(MapScripter->IsRunning(), c.mapSame);
        EXPECT_EQ(GameCommonEvent->Count(), 1) << "missing common events are created in any case";
        EXPECT_EQ(GameCommonEvent->GetItem(0)->Scripter->WaitCounter == 5, c.mapSame && c.databaseSame)
            << "a common event's interpreter needs the saved map as well";
    }
}

// Damaged files refuse to load and leave the game in play as it was: cut inside a chunk,
// a length past the end, a wrong magic, a list count far past its bytes, chunks out of
// order. A file cut between two chunks is a whole save of fewer chunks.
TEST_F(SaveFileTest, DamagedSavesRefuseToLoadAndTheGameInPlayStays)
{
    Play();
    const std::vector<uint8_t> good = Bytes();
    const auto chunks = SplitSave(good);
    ResetGame();
    GameSystem->SetSwitch(9, 1);
    GamePartyInfo->GainGold(77);
    const std::vector<uint8_t> inPlay = Bytes();

    auto refused = [&](const std::vector<uint8_t>& file) {
        platform::WriteWholeFile(Slot(5), file);
        bool raised = false;
        try {
            State->LoadGame(5);
        } catch (const Exception&) {
            raised = true;
        }
        EXPECT_EQ(Bytes(), inPlay) << "the game in play is untouched";
        return raised;
    };
    std::vector<size_t> boundaries{12};
    for (const TFileChunk& c : chunks)
        boundaries.push_back(c.End);
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        const bool atBoundary = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
        const std::vector<uint8_t> file(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut));
        // Without the party's chunk the file has no map to stand on.
        if (atBoundary && cut >= chunks[4].End) {
            platform::WriteWholeFile(Slot(5), file);
            EXPECT_NO_THROW(State->LoadGame(5)) << cut;
            platform::WriteWholeFile(Slot(6), inPlay);
            State->LoadGame(6);
        } else {
            EXPECT_TRUE(refused(file)) << "cut at " << cut;
        }
    }

    std::vector<uint8_t> magic = good;
    magic[1] ^= 0x20;
    EXPECT_TRUE(refused(magic));
    try {
        State->LoadGame(5);
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Un script d'évènement fait référence à un \"Shigunechi\" qui n'existe pas.");
    }

    // A chunk whose length runs past the end of the file.
    TMemoryStream longChunk;
    WriteString(longChunk, "QenSaveData");
    WriteVarInt(longChunk, 100, false);
    WriteVarInt(longChunk, 0x7FFFFFFF, false);
    longChunk.WriteByte(0);
    EXPECT_TRUE(refused(longChunk.Vector()));

    // The actors' list (108) claiming 2^31 - 1 items in three bytes; the system's switch
    // count far past its block.
    auto withBody = [&](int32_t id, const std::vector<uint8_t>& body) {
        TMemoryStream s;
        WriteString(s, "QenSaveData");
        for (const TFileChunk& c : chunks) {
            const std::vector<uint8_t>& b = c.Id == id ? body : c.Body;
            WriteVarInt(s, static_cast<uint32_t>(c.Id), false);
            WriteVarInt(s, static_cast<uint32_t>(b.size()), false);
            s.WriteBuffer(b.data(), b.size());
        }
        return s.Vector();
    };
    EXPECT_TRUE(refused(withBody(108, {0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00})));
    EXPECT_TRUE(refused(withBody(103, {0x87, 0xFF, 0xFF, 0xFF, 0x7F})));
    EXPECT_TRUE(refused(withBody(101, {0x1F, 0x05, 0x87, 0xFF, 0xFF, 0xFF, 0x7F})));
    // Two million minimal actors: 8 MB in the file, gigabytes in memory.
    {
        TMemoryStream actors;
        constexpr int32_t n = 2000000;
        WriteVarInt(actors, n, false);
        for (int32_t i = 1; i <= n; ++i) {
            WriteVarInt(actors, static_cast<uint32_t>(i), false);
            actors.WriteByte(0);
        }
        EXPECT_TRUE(refused(withBody(108, actors.Vector())));
    }

    // A party member that is no actor of the database.
    TQengPartyInfo stranger;
    stranger.MemberCount = 1;
    stranger.Members = {9, 0};
    TMemoryStream party;
    stranger.SaveToStream(party);
    EXPECT_TRUE(refused(withBody(109, party.Vector())));

    // The party's chunk read after the map it decides on.
    TMemoryStream reordered;
    WriteString(reordered, "QenSaveData");
    for (int32_t id : {100, 101, 111, 104}) {
        const TFileChunk& c = chunks[static_cast<size_t>(id - 100)];
        WriteVarInt(reordered, static_cast<uint32_t>(c.Id), false);
        WriteVarInt(reordered, static_cast<uint32_t>(c.Body.size()), false);
        reordered.WriteBuffer(c.Body.data(), c.Body.size());
    }
    EXPECT_TRUE(refused(reordered.Vector()));
}

// The slot list reads the summary and nothing else: a file without chunk 100 is an
// empty slot even when the game's chunks follow, a damaged summary too, and the game in
// play never changes.
TEST_F(SaveFileTest, TheSlotSummaryReadsTheHeaderOnly)
{
    Play();
    const auto chunks = SplitSave(Bytes());
    State->Reset();
    BuildEvents();
    const std::vector<uint8_t> inPlay = Bytes();
    auto file = [&](std::initializer_list<int32_t> ids, size_t headerCut) {
        TMemoryStream s;
        WriteString(s, "QenSaveData");
        for (int32_t id : ids) {
            const TFileChunk& c = chunks[static_cast<size_t>(id - 100)];
            const size_t n = id == 100 ? std::min(headerCut, c.Body.size()) : c.Body.size();
            WriteVarInt(s, static_cast<uint32_t>(c.Id), false);
            WriteVarInt(s, static_cast<uint32_t>(n), false);
            s.WriteBuffer(c.Body.data(), n);
        }
        return s.Vector();
    };
    struct Case {
        std::vector<uint8_t> bytes;
        bool inUse;
    };
    const Case cases[] = {
        {file({100, 101, 108, 109}, 1000), true},
        {file({101, 108, 109}, 1000), false},
        {file({100, 101}, 5), false},
        {{}, false},
    };
    for (const Case& c : cases) {
        platform::WriteWholeFile(Slot(8), c.bytes);
        EXPECT_EQ(State->SlotInUse(8), c.inUse);
        if (c.inUse)
            EXPECT_EQ(State->Header.LeaderName, "Aria");
        else
            EXPECT_EQ(State->Header.LeaderName, "");
        EXPECT_EQ(Bytes(), inPlay);
    }
    EXPECT_FALSE(State->SlotInUse(9)) << "no file";
}

// A game folder that cannot be written, or a read-only executable, keeps the saves in a
// folder named like the game folder inside the documents folder, created on the way.
TEST_F(SaveFileTest, AGameFolderThatCannotBeWrittenSavesIntoTheDocuments)
{
    GameFolderName = "game";
    const std::string documents = Root + "/documents/game/Save01.qsd";
    EXPECT_EQ(Slot(1), GameFolder + "Save01.qsd");
    EXPECT_EQ(Slot(15), GameFolder + "Save15.qsd");
    ExeReadOnly = true;
    EXPECT_EQ(Slot(1), documents);
    ExeReadOnly = false;
    ::chmod(GameFolder.c_str(), 0555);
    EXPECT_EQ(Slot(1), documents);
    EXPECT_TRUE(std::filesystem::is_directory(Root + "/documents/game"));
    State->SaveGame(1);
    ::chmod(GameFolder.c_str(), 0755);
    EXPECT_TRUE(std::filesystem::exists(documents));
    EXPECT_FALSE(std::filesystem::exists(GameFolder + "Save01.qsd"));
    GameFolderName.clear();
}

// A save that cannot be written raises and leaves the slot's earlier save whole.
TEST_F(SaveFileTest, AFailedSaveKeepsTheEarlierOne)
{
    Play();
    State->SaveGame(3);
    const std::vector<uint8_t> before = platform::ReadWholeFile(Slot(3));
    GamePartyInfo->GainGold(5);
    platform::SetWriteCall([](int, const uint8_t*, size_t) -> int64_t {
        errno = ENOSPC;
        return -1;
    });
    EXPECT_THROW(State->SaveGame(3), EWriteError);
    platform::SetWriteCall(nullptr);
    EXPECT_EQ(platform::ReadWholeFile(Slot(3)), before);
    EXPECT_TRUE(State->SlotInUse(3));
}

}  // namespace

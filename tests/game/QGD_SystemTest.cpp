/*
 * Exercises the system state of a running game: its switches and variables, chunked save format,
 * overrides of database settings, music and sound playback, and the face and system graphics. A
 * test typically sets up the database or writes small asset files, calls Clear to bring the state
 * to a new game, then acts on it. Settings read through to the database unless an override is
 * held, so many tests change both sides and watch which one the getter returns. Saving is checked
 * by bytes, with Chunks splitting a record by id, and audio is checked by the requests the device
 * recorded.
 */
#include <gtest/gtest.h>

#include "../data/ChunkIds.h"
#include "GameFixture.h"
#include "audio/AudioMelisma.h"
#include "audio/WavePlayer.h"
#include "game/QGD_System.h"
#include "graphics/TesselDraw.h"
#include "scenes/FormQenGameMain.h"

namespace {

using Kind = platform::TAudioRequest::TKind;

using SystemState = GameFixture;

// Storage is as long as the highest id written, and reading past it gives 0 without growing it.
TEST_F(SystemState, SwitchesAndVariablesGrowOnWriteAndIgnoreBadIds)
{
    System->Clear();
    EXPECT_EQ(System->GetSwitch(1), 0);
    EXPECT_EQ(System->GetVariable(1), 0);

    // Ids start at 1, so writing id 500 into empty storage makes exactly 500 entries; the 499
    // skipped ones read as 0.
    System->SetSwitch(500, 1);
    EXPECT_EQ(System->SwitchCount, 500);
    EXPECT_EQ(System->Switches.size(), 500u);
    EXPECT_EQ(System->GetSwitch(500), 1);
    EXPECT_EQ(System->GetSwitch(499), 0);
    EXPECT_EQ(System->GetSwitch(501), 0);

    // The higher id goes first: writing id 2 afterwards falls inside the block and must neither
    // shrink the count nor disturb id 3.
    System->SetVariable(3, -1234567);
    System->SetVariable(2, INT32_MAX);
    EXPECT_EQ(System->VariableCount, 3);
    EXPECT_EQ(System->GetVariable(3), -1234567);
    EXPECT_EQ(System->GetVariable(2), INT32_MAX);
    EXPECT_EQ(System->GetVariable(1), 0);
    // A variable takes four bytes, so id 3 starts at (3 - 1) * 4 = 8 and ends the block.
    EXPECT_EQ((std::vector<uint8_t>(System->Variables.begin() + 8, System->Variables.end())),
              (std::vector<uint8_t>{0x79, 0x29, 0xED, 0xFF}));  // -1234567, little-endian

    // Ids below 1, and ids past the limit, change nothing.
    for (int32_t id : {0, -1, INT32_MIN, TQengSystem::MaxSwitchId + 1, INT32_MAX}) {
        // Variables are held to the same upper limit as switches. Without it, an id of INT32_MAX
        // would ask for gigabytes of storage.
        System->SetSwitch(id, 1);
        System->SetVariable(id, 9);
        EXPECT_EQ(System->GetSwitch(id), 0) << id;
        EXPECT_EQ(System->GetVariable(id), 0) << id;
    }
    EXPECT_EQ(System->SwitchCount, 500);
    EXPECT_EQ(System->VariableCount, 3);

    System->Clear();
    EXPECT_EQ(System->SwitchCount, 0);
    EXPECT_EQ(System->GetSwitch(500), 0);
    EXPECT_EQ(System->GetVariable(3), 0);
}

// A new game writes only the chunks that are always written: the scene code, the two
// blocks (empty), the override and remembered records, and the transitions at 255.
TEST_F(SystemState, FreshStateWritesOnlyItsAlwaysWrittenChunks)
{
    System->Clear();
    std::vector<int32_t> order;
    // The chunks are looked up by id, which says nothing of their sequence, so the ids are also
    // collected in the order they were written.
    const auto chunks = Chunks(Save(*System), &order);
    std::vector<int32_t> expected = {1, 32, 34};
    for (int32_t id = 71; id <= 82; ++id)
        expected.push_back(id);
    for (int32_t id = 91; id <= 102; ++id)
        expected.push_back(id);
    for (int32_t id = 111; id <= 116; ++id)
        expected.push_back(id);
    // Comparing the whole list also shows what is left out: with no switches, for example, the
    // count chunk 31 is absent while the empty block 32 is present.
    EXPECT_EQ(order, expected);
    EXPECT_EQ(chunks.at(1), Bytes{0});
    EXPECT_TRUE(chunks.at(32).empty());
    EXPECT_TRUE(chunks.at(34).empty());
    EXPECT_EQ(chunks.at(111), Bytes{255});
    // Overrides are stored with an empty name; the remembered musics are fresh "(OFF)".
    EXPECT_EQ(chunks.at(72), (Bytes{0x01, 0x00, 0x00}));
    // The override is a nested record: field 1 with length 0, then the end marker 0. A remembered
    // music has the same shape with length 5 and its text.
    EXPECT_EQ(chunks.at(91), (Bytes{0x01, 0x00, 0x00}));
    EXPECT_EQ(chunks.at(75), Cat({{0x01, 0x05}, Text("(OFF)"), {0x00}}));

    // Read back from nothing but the end marker: the defaults of a new game.
    TQengSystem back;
    // The switch is set beforehand so that the load has something to discard; a load that merely
    // added to the old contents would fail the comparison below.
    back.SetSwitch(4, 1);
    Load(back, Bytes{0});
    EXPECT_EQ(Save(back), Save(*System));
    EXPECT_EQ(back.MessagePosition, 2);
    EXPECT_TRUE(back.MessageAutoPlace && back.TeleportAllowed && back.EscapeAllowed && back.SaveAllowed &&
                back.MainMenuAllowed);
    EXPECT_EQ(back.LastSaveSlot, 1);
    // The transition override is 255 in a fresh state, which sends the getter to the database's
    // table.
    EXPECT_EQ(back.GetTransition(TQengSystem::trBattleEndShow), DbSystem->Transitions[5]);
}

// Comparing the bytes of a second save covers the fields that have no check of their own. A few
// chunks are also compared with literal bytes, since a writer and reader that share a mistake
// would still agree with each other.
TEST_F(SystemState, EveryFieldSurvivesASaveAndLoad)
{
    System->Clear();
    TQengSystem& s = *System;
    s.SceneCode = 3;
    s.FrameCount = 123456;
    s.SwitchCount = 0;
    s.SetSwitch(2, 1);
    s.SetVariable(4, -77);
    s.MessageStyle = 1;
    s.MessagePosition = 0;
    s.MessageAutoPlace = false;
    s.EventsMoveDuringMessages = true;
    s.FaceRight = 1;
    s.MessageFromEvent = true;
    s.MusicStopped = true;
    s.CurrentMusic.Name = "Town";
    s.MusicBeforeVehicle.Fade = 300;
    s.MusicBeforeBattle.Volume = 40;
    s.MemorisedMusic.Balance = 10;
    TQenMusic ship;
    ship.Name = "Sea";
    s.SetVehicle2Bgm(ship);
    TQenSound item;
    item.Name = "Potion";
    item.Tempo = 120;
    s.SetItemUseSe(item);
    s.SetBattleEndEraseTransition(7);
    // These four flags are on in a new game, so off is the value that shows they were really
    // stored and read.
    s.TeleportAllowed = s.EscapeAllowed = s.SaveAllowed = s.MainMenuAllowed = false;
    s.BattleBackground = "Cave";
    s.BattleBackgroundTerrain = 5;
    s.SaveCount = 9;
    s.LastSaveSlot = 15;
    s.WaitMode = true;

    const Bytes bytes = Save(s);
    const auto chunks = Chunks(bytes);
    EXPECT_EQ(chunks.at(1), Bytes{3});
    // Setting switch 2 alone makes two entries, so the count is 2 and the block holds 0 for id 1
    // and 1 for id 2.
    EXPECT_EQ(chunks.at(31), Bytes{2});
    EXPECT_EQ(chunks.at(32), (Bytes{0, 1}));
    // Variable 4 ends a block of 16 bytes: twelve zero bytes for ids 1 to 3, then -77 as
    // 0xFFFFFFB3 with its low byte first.
    EXPECT_EQ(chunks.at(34), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xB3, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(chunks.at(115), Bytes{7});
    EXPECT_EQ(chunks.at(80), Cat({{0x01, 0x03}, Text("Sea"), {0x00}}));

    TQengSystem back;
    Load(back, bytes);
    EXPECT_EQ(Save(back), bytes);
    EXPECT_EQ(back.GetSwitch(2), 1);
    EXPECT_EQ(back.GetVariable(4), -77);
    EXPECT_EQ(back.GetVehicle2Bgm().Name, "Sea");
    EXPECT_EQ(back.GetItemUseSe().Tempo, 120);
    EXPECT_EQ(back.GetBattleEndEraseTransition(), 7);
    // It was 5 when saved, so a loaded game starts with 0 whatever the battle background's name
    // says.
    EXPECT_EQ(back.BattleBackgroundTerrain, 0);  // not saved
}

// Counts and blocks that disagree, as a damaged save may have them: every read stays
// inside what was stored.
TEST_F(SystemState, CountsDisagreeingWithTheirBlocksAreTrimmed)
{
    // The first four fields describe the damaged source; the last two are the entries expected to
    // remain, the smaller of the count and what the block holds in full.
    struct Case {
        int32_t switchCount;
        size_t switchBytes;
        int32_t variableCount;
        size_t variableBytes;
        int32_t switches, variables;
    };
    // In the first row 2 bytes hold 2 switches, and 6 bytes hold 6 / 4 = 1 whole variable. In the
    // last row the counts are so large that multiplying by four overflows 32 bits, yet the empty
    // blocks must decide.
    const Case cases[] = {
        {10, 2, 10, 6, 2, 1},   // counts larger than the blocks; a partial variable is dropped
        {1, 4, 1, 12, 1, 1},    // blocks larger than the counts
        {-5, 3, -1, 8, 0, 0},   // negative counts
        {INT32_MAX, 0, INT32_MAX, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TQengSystem source;
        // The fields are filled directly because SetSwitch and SetVariable keep the count and the
        // block in step.
        source.SwitchCount = c.switchCount;
        source.Switches.assign(c.switchBytes, 1);
        source.VariableCount = c.variableCount;
        source.Variables.assign(c.variableBytes, 1);
        TQengSystem back;
        Load(back, Save(source));
        EXPECT_EQ(back.SwitchCount, c.switches) << c.switchCount;
        EXPECT_EQ(back.Switches.size(), static_cast<size_t>(c.switches));
        EXPECT_EQ(back.VariableCount, c.variables) << c.variableCount;
        EXPECT_EQ(back.Variables.size(), static_cast<size_t>(c.variables) * 4);
        // Reading up to id 12 passes the end of what is kept in each row, so ids just beyond the
        // trimmed storage are tried too.
        for (int32_t id = 1; id <= 12; ++id) {
            EXPECT_EQ(back.GetSwitch(id), id <= c.switches ? 1 : 0);
            EXPECT_EQ(back.GetVariable(id), id <= c.variables ? 0x01010101 : 0);
        }
        // The trimmed storage must still be able to grow; id 20 lies past what any row leaves.
        back.SetSwitch(20, 1);
        EXPECT_EQ(back.GetSwitch(20), 1);
    }
}

// A damaged boolean byte reads as on and is written back as 1.
TEST_F(SystemState, BooleanBytesOtherThanZeroReadAsOn)
{
    TQengSystem back;
    // Chunk 0x2C (44) has length 1 and value 7, chunk 0x7C (124) has length 1 and value 0, and the
    // last 0 ends the record.
    Load(back, Bytes{0x2C, 0x01, 0x07, 0x7C, 0x01, 0x00, 0x00});
    EXPECT_TRUE(back.EventsMoveDuringMessages);
    EXPECT_FALSE(back.MainMenuAllowed);
    EXPECT_EQ(Chunks(Save(back)).at(44), Bytes{1});
}

// Each setter keeps an override only while it differs from the database in any field.
TEST_F(SystemState, OverridesAreKeptOnlyWhileTheyDifferFromTheDatabase)
{
    DbSystem->BattleMusic().Name = "Fight";
    DbSystem->BattleMusic().Fade = 500;
    System->Clear();

    TQenMusic music;
    // A copy that differs in the balance alone shows that the comparison looks beyond the name.
    music.Assign(DbSystem->BattleMusic());
    music.Balance = 49;
    System->SetBattleBgm(music);
    EXPECT_EQ(System->MusicOverrides[TQenSystem::musBattle].Balance, 49);
    EXPECT_EQ(System->GetBattleBgm().Balance, 49);

    music.Balance = 50;
    System->SetBattleBgm(music);
    EXPECT_TRUE(System->MusicOverrides[TQenSystem::musBattle].Name.empty());
    // The addresses are compared because the getter hands out the database's own entry, not a
    // copy, once no override is held.
    EXPECT_EQ(&System->GetBattleBgm(), &DbSystem->BattleMusic());
    // A save stores it as a record with an empty name.
    EXPECT_EQ(Chunks(Chunks(Save(*System)).at(72)).at(1), Bytes{});

    TQenSound sound;
    sound.Name = "Step";
    System->SetEscapeSe(sound);
    EXPECT_EQ(System->GetEscapeSe().Name, "Step");
    // Changing the database does not drop an override by itself; the comparison is made when the
    // setter is called again.
    DbSystem->GetSound(TQenSystem::sndEscape).Name = "Step";
    System->SetEscapeSe(sound);
    EXPECT_TRUE(System->SoundOverrides[TQenSystem::sndEscape].Name.empty());

    // A transition set to the database's value follows the database afterwards.
    DbSystem->Transitions[0] = 4;
    System->SetTeleportEraseTransition(4);
    // 255 is the mark for no override, so the getter goes on to the database and sees its later
    // change to 9.
    EXPECT_EQ(System->TransitionOverrides[0], 255);
    DbSystem->Transitions[0] = 9;
    EXPECT_EQ(System->GetTeleportEraseTransition(), 9);
    // The database now holds 9, so the same 4 is a real override this time and outlasts the change
    // to 2.
    System->SetTeleportEraseTransition(4);
    DbSystem->Transitions[0] = 2;
    EXPECT_EQ(System->GetTeleportEraseTransition(), 4);

    // Slots outside the tables change nothing and read as silence.
    const Bytes before = Save(*System);
    for (int index : {-1, TQenSystem::SoundCount}) {
        System->SetSystemMusic(index, music);
        System->SetSystemSound(index, sound);
        System->SetTransition(index, 3);
        EXPECT_EQ(System->GetSystemMusic(index).Name, "(OFF)");
        EXPECT_EQ(System->GetSystemSound(index).Name, "(OFF)");
        EXPECT_EQ(System->GetTransition(index), 0);
    }
    EXPECT_EQ(Save(*System), before);

    // The title music can only come from a save.
    System->MusicOverrides[TQenSystem::musTitle].Name = "Saved";
    EXPECT_EQ(System->GetTitleBgm().Name, "Saved");
}

// The interface sounds stay loaded across a change: the old file is let go, the new one
// taken.
TEST_F(SystemState, ChangingAnInterfaceSoundSwapsTheLoadedFile)
{
    const std::string first = WriteWave("Sound/Tick.wav", 0x10);
    const std::string second = WriteWave("Sound/Tock.wav", 0x20);
    DbSystem->CursorSound().Name = "Tick";
    // Clear comes after the database's sound is named, as it is what loads the interface sounds; a
    // slot of -1 below means the file is not held.
    System->Clear();
    TAudioMelisma& audio = *MelismaInstance;
    EXPECT_GE(audio.FindReservedSlot(first), 0);

    TQenSound tock;
    tock.Name = "Tock";
    System->SetCursorSe(tock);
    EXPECT_EQ(audio.FindReservedSlot(first), -1);
    EXPECT_GE(audio.FindReservedSlot(second), 0);

    // Another sound is no interface sound: nothing is loaded for it.
    System->SetEnemyAttackSe(tock);
    // Going back to the database's sound must leave Tock unheld, which also shows that the enemy
    // attack sound took no hold on it.
    System->SetCursorSe(DbSystem->CursorSound());
    EXPECT_GE(audio.FindReservedSlot(first), 0);
    EXPECT_EQ(audio.FindReservedSlot(second), -1);
}

TEST_F(SystemState, PlayBgmRestartsOnlyForANewNameAStopOrForce)
{
    WriteWave("Music/Town.wav");
    WriteWave("Music/Field.wav", 0x40);
    System->Clear();
    TQenMusic town;
    town.Name = "Town";
    TQenMusic field;
    field.Name = "Field";
    TQenMusic off;  // "(OFF)"

    struct Step {
        const char* what;
        std::function<void()> act;
        bool restarted;
    };
    // The steps share one state and depend on their order: each starts from the music the one
    // before left playing. The second step, for instance, needs Town to be running already.
    const Step steps[] = {
        {"first play", [&] { System->PlayBgm(town, false); }, true},
        {"same name, other settings",
         [&] {
             TQenMusic softer;
             softer.Assign(town);
             softer.Volume = 50;
             softer.Tempo = 150;
             System->PlayBgm(softer, false);
         },
         false},
        {"after a fade-out", [&] { System->FadeOutBgm(1000); System->PlayBgm(town, false); }, true},
        {"after a stop", [&] { System->StopBgm(); System->PlayBgm(town, false); }, true},
        {"forced", [&] { System->PlayBgm(town, true); }, true},
        {"another name", [&] { System->PlayBgm(field, false); }, true},
        {"silence", [&] { System->PlayBgm(off, false); }, false},
    };
    for (const auto& step : steps) {
        // A restart shows as a new Create request, while a change of settings on the running music
        // makes none.
        const size_t creates = Count(Kind::Create);
        step.act();
        EXPECT_EQ(Count(Kind::Create) > creates, step.restarted) << step.what;
        // Playing clears the stopped flag in each step, even when the music asked for is silence.
        EXPECT_FALSE(System->MusicStopped) << step.what;
    }
    EXPECT_EQ(System->CurrentMusic.Name, "(OFF)");
    EXPECT_FALSE(MelismaInstance->Wave()->Music().IsPlaying());
}

TEST_F(SystemState, PlayBgmAppliesVolumeTempoAndBalanceAndRemembersTheMusic)
{
    WriteWave("Music/Town.wav");
    System->Clear();
    TQenMusic town;
    town.Name = "Town";
    System->PlayBgm(town, false);
    TQenMusic slow;
    slow.Assign(town);
    slow.Tempo = 50;
    slow.Fade = 700;
    System->PlayBgm(slow, false);
    // The whole record is remembered, the fade included, although the same name means the music
    // was not started again.
    EXPECT_TRUE(System->CurrentMusic.Equals(slow));
    const auto& requests = Device().Requests;
    ASSERT_FALSE(requests.empty());
    // The search runs from the end because starting the music may have made frequency requests of
    // its own.
    auto last = std::find_if(requests.rbegin(), requests.rend(),
                             [](const auto& r) { return r.Kind == Kind::Frequency; });
    ASSERT_NE(last, requests.rend());
    // A tempo of 50 is half speed: 11025 / 2 gives 5512 in whole numbers.
    EXPECT_EQ(last->Value, 11025 / 2);

    // Loading music takes time: the frame clock starts afresh after it.
    TTesselDraw draw;
    draw.SetFrameRate(60);
    draw.Initialize("test");
    draw.ResetTiming();
    // The global points at a local object, so it must be set back to null before this test ends.
    GameDraw = &draw;
    Clock().Advance(1000);
    // One second at 60 frames a second is about 60 frames behind; 59 leaves room for rounding.
    EXPECT_GE(draw.FramesBehind(), 59);
    // This music is already playing, so the clock is reset even when only settings are applied.
    System->PlayBgm(slow, false);
    GameDraw = nullptr;
    EXPECT_EQ(draw.FramesBehind(), 0);

    // A fade-out while stopped asks nothing more of the audio.
    System->StopBgm();
    const size_t before = requests.size();
    System->FadeOutBgm(500);
    EXPECT_EQ(requests.size(), before);
    EXPECT_TRUE(System->MusicStopped);
}

TEST_F(SystemState, PlaySoundResolvesTheNameAndSkipsSilence)
{
    WriteWave("Sound/Hit.wav");
    System->Clear();
    TQenSound hit;
    hit.Name = "hit";  // letter case is ignored
    hit.Tempo = 200;
    const size_t plays = Count(Kind::Play);
    System->PlaySound(hit);
    EXPECT_EQ(Count(Kind::Play), plays + 1);

    TQenSound off;  // "(OFF)"
    TQenSound missing;
    missing.Name = "Nowhere";
    // Requests of every kind are counted here, so neither silence nor a missing file may even
    // prepare a sound.
    const size_t requests = Device().Requests.size();
    System->PlaySound(off);
    System->PlaySound(missing);
    EXPECT_EQ(Device().Requests.size(), requests);
    // A name that matches no file comes back unchanged instead of raising.
    EXPECT_EQ(TQengSystem::GetSoundFilePath("Nowhere"), "Nowhere");
    EXPECT_EQ(TQengSystem::GetSoundFilePath(""), "");
}

// The order shown is .mid before .wav before .mp3. Only the files' presence matters for the path,
// so three arbitrary bytes will do as contents.
TEST_F(SystemState, MusicPathsTryTheExtensionsInOrder)
{
    WriteWave("Music/Theme.wav");
    WriteBytes(GameFolder + "Music/Theme.mp3", {1, 2, 3});
    EXPECT_EQ(TQengSystem::GetMusicFilePath("Theme"), GameFolder + "Music/Theme.wav");
    WriteBytes(GameFolder + "Music/Theme.mid", {1, 2, 3});
    EXPECT_EQ(TQengSystem::GetMusicFilePath("Theme"), GameFolder + "Music/Theme.mid");
}

// The face is the 48x48 cell (index mod 4, index div 4) of its file.
TEST_F(SystemState, FaceGraphicLoadsItsCellMirroredOrNot)
{
    // Cell (c, r) holds pixels 10 * r + c + 1, with a marker column at x = 0 of the cell.
    WritePicture("FaceSet/Hero.png", 192, 96, [](int32_t x, int32_t y) {
        return static_cast<uint8_t>(x % 48 == 0 ? 99 : 10 * (y / 48) + x / 48 + 1);
    });
    System->Clear();
    System->FaceName = "Hero";
    // Index 5 is column 5 mod 4 = 1 and row 5 div 4 = 1, whose pixels are 10 * 1 + 1 + 1 = 12.
    System->FaceIndex = 5;
    System->LoadFaceGraphic();
    const TTesselSheet& face = System->FaceSheet;
    ASSERT_EQ(face.Width, 48);
    EXPECT_TRUE(face.Transparent);
    EXPECT_EQ(face.ScanLine(0)[0], 99);
    EXPECT_EQ(face.ScanLine(47)[47], 12);

    System->FaceMirrored = true;
    System->LoadFaceGraphic();
    // Mirroring moves the marker column from x = 0 to x = 47, and 12 takes its place on the left.
    EXPECT_EQ(face.ScanLine(10)[47], 99);
    EXPECT_EQ(face.ScanLine(10)[0], 12);

    // An index past the picture, even a huge one, gives an empty cell.
    for (int32_t index : {8, INT32_MAX, INT32_MIN}) {
        // The picture has two rows of four cells, so 8 is the first index outside it. With
        // INT32_MAX, the row times 48 no longer fits in 32 bits.
        System->FaceIndex = index;
        System->LoadFaceGraphic();
        EXPECT_EQ(face.ScanLine(20)[20], 0) << index;
    }

    // No name is a valid state and gives an empty cell, unlike a name whose file does not exist,
    // which raises.
    System->FaceName.clear();
    System->LoadFaceGraphic();
    EXPECT_EQ(face.ScanLine(0)[47], 0);

    System->FaceName = "Missing";
    EXPECT_ANY_THROW(System->LoadFaceGraphic());
}

TEST_F(SystemState, FaceIsShownOnlyForAnEventMessageWithAFace)
{
    struct Case {
        const char* name;
        bool fromEvent, shown;
    };
    const Case cases[] = {{"Hero", true, true}, {"Hero", false, false}, {"", true, false}};
    for (const auto& c : cases) {
        System->FaceName = c.name;
        System->MessageFromEvent = c.fromEvent;
        EXPECT_EQ(System->IsFaceShown(), c.shown) << c.name << c.fromEvent;
    }
}

// A save with a face loads its face; a face file that is gone raises.
TEST_F(SystemState, LoadingAppliesTheGraphicAndTheFace)
{
    WritePicture("FaceSet/Hero.png", 48, 48, [](int32_t, int32_t) { return uint8_t{7}; });
    WritePicture("System/Blue.png", 160, 80, [](int32_t, int32_t) { return uint8_t{3}; });
    System->Clear();
    System->FaceName = "Hero";
    System->SetSystemGraphic("Blue", 1, 1);
    const Bytes bytes = Save(*System);

    TQengSystem back;
    // Load alone must bring the pictures in: the bytes hold only names and settings, and no
    // loading method is called here.
    Load(back, bytes);
    EXPECT_EQ(back.FaceSheet.ScanLine(5)[5], 7);
    EXPECT_EQ(back.Graphic.SystemSheet.ScanLine(5)[5], 3);
    EXPECT_EQ(back.Graphic.WallpaperStyle, 1);
    EXPECT_EQ(back.Graphic.FontRole, 1);

    std::filesystem::remove(GameFolder + "FaceSet/Hero.png");
    // A new state is used so that no face picture from the earlier load can stand in for the
    // removed file.
    TQengSystem gone;
    EXPECT_ANY_THROW(Load(gone, bytes));
}

TEST_F(SystemState, SystemGraphicOverrideIsClearedWhenItMatchesTheDatabase)
{
    WritePicture("System/Base.png", 160, 80, [](int32_t, int32_t) { return uint8_t{1}; });
    WritePicture("System/Other.png", 160, 80, [](int32_t, int32_t) { return uint8_t{2}; });
    DbSystem->SystemName = "Base";
    DbSystem->WallpaperStyle = 1;
    System->Clear();
    EXPECT_EQ(System->Graphic.SystemSheet.ScanLine(0)[0], 1);
    EXPECT_EQ(System->Graphic.WallpaperStyle, 1);

    System->SetSystemGraphic("Other", 0, 1);
    EXPECT_EQ(System->SystemNameOverride, "Other");
    EXPECT_EQ(System->GetWallpaperStyle(), 0);
    EXPECT_EQ(System->GetFontIndex(), 1);
    EXPECT_EQ(System->Graphic.SystemSheet.ScanLine(0)[0], 2);

    // Same name, other style: still an override.
    System->SetSystemGraphic("Base", 0, 0);
    // The name is kept although it equals the database's, because an empty name would mean no
    // override and the style 0 would be lost to the database's 1.
    EXPECT_EQ(System->SystemNameOverride, "Base");
    EXPECT_EQ(System->GetWallpaperStyle(), 0);

    System->SetSystemGraphic("Base", 1, 0);
    EXPECT_TRUE(System->SystemNameOverride.empty());
    // The stored style goes back to 0, yet the getter gives 1: with the name empty, the database's
    // style counts.
    EXPECT_EQ(System->WallpaperStyleOverride, 0);
    EXPECT_EQ(System->GetWallpaperStyle(), 1);
    EXPECT_EQ(System->Graphic.SystemSheet.ScanLine(0)[0], 1);

    // A system graphic that cannot be read raises.
    EXPECT_ANY_THROW(System->SetSystemGraphic("Nowhere", 0, 0));

    // The frame picture is loaded only while the database's flag is set.
    System->SetSystemGraphic("Base", 1, 0);
    DbSystem->FrameName = "Nowhere";
    // The missing frame picture goes unnoticed while the flag is off; the same call raises once it
    // is set.
    EXPECT_NO_THROW(System->Clear());
    DbSystem->ShowFrame = 1;
    EXPECT_ANY_THROW(System->Clear());
}

}  // namespace

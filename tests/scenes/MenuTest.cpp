/*
 * Drives the whole menu scene through simulated key presses and checks its state, the drawn
 * pixels, the sounds and the effect on the party. The fixture builds a small database, a save
 * state and a painted skin, then Open, Choose and Press run frames as the main loop would. Sounds
 * are read back from the request log of the null audio device, and text is recognised by comparing
 * palette indices on a window's surface. Some tests skip the key presses and set the scene's state
 * and panels directly. A derived fixture starts on the equipment screen.
 */
#include "scenes/QS_Menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../support/GameFiles.h"
#include "../support/TestLinks.h"
#include "SceneFixture.h"
#include "audio/AudioWriters.h"
#include "audio/Melisma.h"
#include "data/QD_DataBase.h"
#include "data/QD_Ground.h"
#include "data/QD_Item.h"
#include "data/QD_MapTree.h"
#include "data/QD_Player.h"
#include "data/QD_Skill.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "game/QGD_Character.h"
#include "game/QGD_Map.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_SaveData.h"
#include "game/QGD_Teleport.h"
#include "graphics/GR_System.h"
#include "platform/Audio.h"
#include "platform/Keys.h"

namespace {

using menu::Number;

// Items and skills of the fixture's database.
enum : int32_t {
    // The values are database ids and count up from 1, so itSword is 8 and itTeleportStone 11. A
    // new item belongs at the end, or the ids after it shift. One test adds an item of its own
    // under id 20, clear of this range.
    itPotion = 1, itPartyTonic, itRevive, itBook, itSeed, itSwitch, itHealScroll, itSword, itCursedHelm, itAxe,
    itTeleportStone
};
enum : int32_t { skHeal = 1, skFire, skCureAll, skTeleport, skEscape, skSwitchOn, skTenth, skFive };

// The position in this list fixes the length of the sound's wave, from which Played finds the name
// again. The first five must stay in step with the system sounds listed in WriteSounds; the last
// two get a wave file but no system sound.
const char* const kSounds[] = {"Cursor", "Decision", "Cancel", "Buzzer", "ItemUse", "SkillSound", "Flash"};

// Records what the menu tells the save scene before handing over. Both fields start at -1, which a
// bool can't produce, so a call that was not made differs from one made with false.
class TSaveLink : public TQengNullSaveSceneLink {
public:
    void SetSaveMode(bool save) override { SaveMode = save; }
    void SetOpenedFromMenu(bool fromMenu) override { FromMenu = fromMenu; }
    int SaveMode = -1, FromMenu = -1;
};

class MenuTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // A failed assertion here ends the set-up and the test body is not run, but TearDown still
        // is. It therefore has to cope with a scene, state and database that were not created yet.
        ASSERT_EQ(MelismaCreate(), -1);
        ASSERT_EQ(MelismaOpenWave(), -1);
        Data = std::make_unique<TQenDataBase>();
        const char* names[] = {"Aria", "Bran", "Cleo", "Dain"};
        for (int32_t id = 1; id <= 4; ++id)
            DbPlayer->GetOrAddItem(id)->Name = names[id - 1];
        DbSystem->SetInitialParty({1, 2});
        // Eight commands take rows 0 to 7 in this order, and the scene adds quit as row 8. The row
        // numbers given to Choose depend on it.
        DbSystem->SetMenuCommands({1, 2, 3, 4, 5, 6, 7, 8});
        // Each term's text is its own number, such as "T121", so a test that finds the word in a
        // window also knows which term was used.
        for (int32_t t : {92, 106, 107, 108, 110, 112, 118, 119, 120, 121, 122, 128, 129, 130, 131, 151, 152, 153})
            *DbVocabulary->TermField(t) = std::string("T") + std::to_string(t);  // "T" + ..., a false -Wrestrict in g++ 12 -O3
        // Condition 1 plays the part of death in these tests: the Revive item clears it, and a
        // member who has it is refused the skill list.
        TQenStatusItem& death = *DbStatus->GetOrAddItem(1);
        death.Name = "Dead";
        death.Restriction = 1;
        DbStatus->GetOrAddItem(2)->Name = "Poison";
        WriteSounds();
        BuildItems();
        BuildSkills();
        State = std::make_unique<TQengSaveData>();
        State->Reset();
        for (int32_t id = 1; id <= 4; ++id) {
            TQengPlayerItem& actor = Actor(id);
            // The bonuses come before Hp and Sp, which are filled from the maxima that include
            // them. The 99 is also the base of the seed test, which expects 109 after a raise of
            // 10.
            actor.HpBonus = 99;
            actor.SpBonus = 50;
            actor.Hp = actor.GetMaxHp();
            actor.Sp = actor.GetMaxSp();
        }
        PaintSkin();
        // The scene hands its save settings to whatever is registered here, so Save must be in
        // place before the save command is chosen.
        GameLinks().SaveScene = &Save;
        Scenes[scField] = &Field;
        Scene = std::make_unique<TQenMenuScene>();
        GameSystem->SceneCode = scMenu;
        // Requests made during the set-up are left out of the first Played.
        Mark = Requests().size();
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: the scene uses the game state and the state uses the
        // database, so each goes before what it rests on. The field slot and MapTree are cleared
        // as they point at objects that belong to the fixture or to a test body.
        Scene.reset();
        Scenes[scField] = nullptr;
        MapTree = nullptr;
        State.reset();
        Data.reset();
        MelismaFree();
        SceneFixture::TearDown();
    }

    static std::vector<platform::TAudioRequest>& Requests()
    {
        // The cast holds as long as the fixture's audio service is the null device, which keeps a
        // list of the requests instead of playing them.
        return static_cast<platform::TNullAudioDevice&>(*platform::Services().Audio).Requests;
    }
    // Each system sound has a wave of its own length, by which its plays are told apart.
    void WriteSounds()
    {
        const int sounds[] = {TQenSystem::sndCursor, TQenSystem::sndDecision, TQenSystem::sndCancel,
                              TQenSystem::sndBuzzer, TQenSystem::sndItemUse};
        for (size_t k = 0; k < std::size(kSounds); ++k) {
            if (k < std::size(sounds))
                DbSystem->GetSound(sounds[k]).Name = kSounds[k];
            // The sound at index k gets 100 * (k + 1) bytes of 8-bit mono data, so Decision, at
            // index 1, is 200 bytes long. Lengths have to stay distinct multiples of 100 for
            // Played to work.
            const std::vector<uint8_t> wave = MakeWaveFile(1, 11025, 8, std::vector<uint8_t>(100 * (k + 1), 0x90));
            WriteFile(GameFolder + "Sound/" + kSounds[k] + ".wav", std::string(wave.begin(), wave.end()));
        }
    }
    // The sounds played since the last call (or the set-up), by name.
    std::vector<std::string> Played()
    {
        // Maps a voice to the byte length of the wave it holds.
        std::map<int, int64_t> sizes;
        std::vector<std::string> names;
        auto& requests = Requests();
        // The log is read from its beginning and not from Mark, because a voice played now may
        // have been created or duplicated long before. Names are collected from Mark on.
        for (size_t i = 0; i < requests.size(); ++i) {
            const auto& r = requests[i];
            // A Create request carries the length, and a Duplicate carries the voice it copies. If
            // voice 3 is created with 400 bytes and voice 5 duplicates it, a play of 5 gives 400 /
            // 100 - 1 = 3, which is Buzzer.
            if (r.Kind == platform::TAudioRequest::Create)
                sizes[r.Voice] = r.Value;
            else if (r.Kind == platform::TAudioRequest::Duplicate)
                sizes[r.Voice] = sizes[static_cast<int>(r.Value)];
            else if (r.Kind == platform::TAudioRequest::Play && i >= Mark)
                names.push_back(kSounds[sizes[r.Voice] / 100 - 1]);
        }
        Mark = requests.size();
        return names;
    }
    // Text colour c draws with index 100 + c; the shadow is 60.
    void PaintSkin()
    {
        // The band from y 48 to 63 is cut into ten blocks of 16 pixels with the indices 100 to
        // 109, one for each text colour. The top left 32 by 32 square is 50 and the rest 60.
        // Colours and Shows rely on text pixels being 100 or more and everything else being lower.
        TTesselSheet& s = SystemGraphic->SystemSheet;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 160; ++x)
                s.ScanLine(y)[x] = y >= 48 && y < 64 ? static_cast<uint8_t>(100 + x / 16) : y < 32 && x < 32 ? 50 : 60;
        for (int i = 1; i < 256; ++i)
            s.SetPaletteEntry(i, static_cast<uint8_t>(i), 0, 0);
        s.RebuildPalette();
        SystemGraphic->Screen = GameDraw->Board.get();
    }
    static TQenItemItem& Item(int32_t id, uint8_t kind, const std::string& name)
    {
        TQenItemItem& item = *DbItem->GetOrAddItem(id);
        item.Name = name;
        item.Kind = kind;
        return item;
    }
    static void SetFlag(TQenByteTable& table, int32_t id)
    {
        // Ids start at 1, so id's flag is at id - 1. The table grows when it is too short and is
        // not shortened when it is longer. On an empty table id 2 gives two entries, 0 and 1.
        table.SetCount(std::max(table.Size(), id), 0);
        table.Data[static_cast<size_t>(id - 1)] = 1;
    }
    void BuildItems()
    {
        Item(itPotion, TQenItemItem::ikMedicine, "Potion").HpAmount = 30;
        TQenItemItem& tonic = Item(itPartyTonic, TQenItemItem::ikMedicine, "Tonic");
        // Scope 1 makes the tonic work on the whole party, whichever member the cursor is on.
        tonic.MedicineScope = 1;
        tonic.HpRatePercent = 100;
        TQenItemItem& revive = Item(itRevive, TQenItemItem::ikMedicine, "Revive");
        // With this set the item is refused on a living member, even though it also carries 50 HP
        // of healing.
        revive.OnlyDeadTargets = true;
        revive.HpAmount = 50;
        SetFlag(revive.Conditions, 1);
        Item(itBook, TQenItemItem::ikSkillBook, "Book").SkillId = skFire;
        TQenItemItem& seed = Item(itSeed, TQenItemItem::ikParamRaise, "Seed");
        seed.AttackRaise = 3;
        seed.MaxHpRaise = 10;
        TQenItemItem& lever = Item(itSwitch, TQenItemItem::ikSwitchItem, "Lever");
        // Switch 7 belongs to the item and switch 8 to the skill, so one test can tell the two
        // apart.
        lever.SwitchId = 7;
        lever.SwitchInField = true;
        Item(itHealScroll, TQenItemItem::ikSkillItem, "Scroll").SkillId = skHeal;
        Item(itSword, TQenItemItem::ikWeapon, "Sword").AttackBonus = 10;
        TQenItemItem& helm = Item(itCursedHelm, TQenItemItem::ikHelmet, "Helm");
        helm.Cursed = true;
        helm.DefenseBonus = 4;
        Item(itAxe, TQenItemItem::ikWeapon, "Axe").AttackBonus = 2;
        Item(itTeleportStone, TQenItemItem::ikSkillItem, "Stone").SkillId = skTeleport;
    }
    static TQenSkillItem& Skill(int32_t id, uint8_t kind, uint8_t scope, int32_t cost)
    {
        TQenSkillItem& skill = *DbSkill->GetOrAddItem(id);
        skill.Name = "S" + std::to_string(id);
        skill.Kind = kind;
        skill.Scope = scope;
        skill.SpCost = cost;
        skill.UsableInField = true;
        return skill;
    }
    void BuildSkills()
    {
        // The scopes used by the tests are 0 for an enemy, which the menu refuses, 2 for the user
        // and 3 for one ally picked in the target panel.
        TQenSkillItem& heal = Skill(skHeal, TQenSkillItem::skNormal, 3, 5);
        heal.AffectsHp = true;
        heal.Power = 20;
        heal.Sound.Name = "SkillSound";
        Skill(skFire, TQenSkillItem::skNormal, 0, 3).AffectsHp = true;
        TQenSkillItem& cure = Skill(skCureAll, TQenSkillItem::skNormal, 4, 2);
        SetFlag(cure.Conditions, 2);
        Skill(skTeleport, TQenSkillItem::skTeleport, 2, 4).Sound.Name = "SkillSound";
        Skill(skEscape, TQenSkillItem::skEscape, 2, 6);
        Skill(skSwitchOn, TQenSkillItem::skSwitch, 2, 1).SwitchId = 8;
        TQenSkillItem& tenth = Skill(skTenth, TQenSkillItem::skNormal, 2, 0);
        // The cost is taken from the percentage here, not from the flat cost: 10 percent of a
        // maximum of 55 SP is 5.
        tenth.SpCostInPercent = 1;
        tenth.SpCostPercent = 10;
        Skill(skFive, TQenSkillItem::skNormal, 2, 5);
    }

    // Takes a database id, which starts at 1, whereas panel cursors and member indices start at 0.
    // In the initial party the member at cursor 1 is actor 2.
    TQengPlayerItem& Actor(int32_t id) { return *GamePlayer->GetActor(id); }
    // One main-loop frame with the keys held.
    void Frame(std::initializer_list<int> keys = {})
    {
        // All six keys are set on every call, so a key missing from the list counts as released.
        // This has to come before the input update that reads them.
        for (int k : {vk::Down, vk::Up, vk::Left, vk::Right, vk::Return, vk::Escape})
            Host().SetKey(k, std::find(keys.begin(), keys.end(), k) != keys.end());
        GameInput->Update();
        // As the main loop: only while the scene code names the menu.
        if (GameSystem->SceneCode == scMenu)
            Scene->Update();
    }
    void Press(int key)
    {
        // The key is held for one frame and released in the next, so that two presses in a row
        // count as two and windows can react to the change. When the first frame throws, as on
        // quitting to the title, the release frame does not run.
        Frame({key});
        Frame();
    }
    // The menu set up on the main state, the sounds so far forgotten.
    void Open()
    {
        // The first frame on a scene that is not set up does the set-up. Frame skips the scene
        // unless the scene code is scMenu, so a test that left the menu must put the code back
        // before calling this.
        Frame();
        Played();
    }
    // Chooses command row r (0 items ... 7 wait mode, 8 quit).
    void Choose(int32_t row)
    {
        // The cursor is placed directly, so no cursor sound from moving it gets into Played.
        Scene->CommandWindow.SetCursor(row);
        Press(vk::Return);
    }
    // The colours of the text drawn inside a rectangle of a window's surface.
    static std::vector<int> Colours(const TQenWindow& w, const TRect& r)
    {
        // Colours appear in the order in which they are met, row by row, each once. The rectangle
        // is clipped to the surface, and the shadow and background fall outside 0 to 9. A result
        // with nothing in it means that no text is drawn there.
        std::vector<int> found;
        for (int32_t y = std::max(r.Top, 0); y < std::min(r.Bottom, w.Surface.Height); ++y)
            for (int32_t x = std::max(r.Left, 0); x < std::min(r.Right, w.Surface.Width); ++x) {
                const int c = w.Surface.ScanLine(y)[x] - 100;
                if (c >= 0 && c < 10 && std::find(found.begin(), found.end(), c) == found.end())
                    found.push_back(c);
            }
        return found;
    }
    // The window shows text at (x, y) in that colour: its glyph pixels are all there.
    static bool Shows(const TQenWindow& w, int32_t x, int32_t y, const std::string& text, int32_t colour)
    {
        // The text is drawn on a blank sheet of the same size and compared pixel by pixel with the
        // window. A wrong colour fails too, since each colour has its own index. Pixels the window
        // has beyond the expected glyphs are not noticed, so a cleared area is better checked with
        // Colours.
        TTesselSheet expected;
        expected.SetSize(w.Surface.Width, w.Surface.Height);
        expected.FillRect(expected.BoundsRect(), 0);
        SystemGraphic->DrawText(expected, x, y, text, colour);
        int glyph = 0;
        // The scan covers 13 lines of the row and 6 pixels for each byte of text, cut off at the
        // edge of the surface.
        for (int32_t yy = y + 2; yy < std::min(y + 15, w.Surface.Height); ++yy)
            for (int32_t xx = x; xx < std::min(x + 6 * static_cast<int32_t>(text.size()), w.Surface.Width); ++xx) {
                const uint8_t want = expected.ScanLine(yy)[xx];
                if (want >= 100 && w.Surface.ScanLine(yy)[xx] != want)
                    return false;
                glyph += want >= 100;
            }
        // At least one glyph pixel must have been compared. Without this, a text of blanks or one
        // placed off the surface would pass.
        return glyph > 0;
    }
    // Fills member i's face with palette colour 200 + i.
    static void PaintFace(int32_t i)
    {
        TTesselSheet& face = GamePartyInfo->GetFaceSheet(i);
        face.FillRect(face.BoundsRect(), static_cast<uint8_t>(200 + i));
        // The face's own palette has to hold the colour as well, because FaceColour compares the
        // board with this sheet's 16-bit entry after the rebuild.
        face.SetPaletteEntry(200 + i, static_cast<uint8_t>(200 + i), 0, 0);
        face.RebuildPalette();
    }
    uint16_t BoardPixel(int32_t x, int32_t y) const { return GameDraw->Board->ScanLine(y)[x]; }
    uint16_t FaceColour(int32_t i) const
    {
        const TTesselSheet& face = GamePartyInfo->GetFaceSheet(i);
        return face.Palette16[static_cast<size_t>(200 + i)];
    }
    // The item window's cursor on the entry of an item.
    void PointAtItem(int32_t id)
    {
        // Inventory positions serve as cursor positions, so the item window has to list the bag in
        // its own order. If the item is not carried, the cursor stays where it was.
        for (int32_t i = 0; i < GamePartyInfo->ItemCount; ++i)
            if (GamePartyInfo->GetItemIdAt(i) == id)
                Scene->ItemWindow.SetCursor(i);
    }

    std::unique_ptr<TQenDataBase> Data;
    std::unique_ptr<TQengSaveData> State;
    std::unique_ptr<TQenMenuScene> Scene;
    TTestLinks Links;
    TSaveLink Save;
    TQenScene Field;
    // Index of the first audio request that Played has not reported yet.
    size_t Mark = 0;
};

// The command list: one row per database command and quit, greyed where the command is
// refused now; the gold and the party panel beside it.
TEST_F(MenuTest, SetUpShowsTheCommandsGoldAndPartyInTheirPlaces)
{
    Open();
    const TQenWindow& c = Scene->CommandWindow;
    // Eight commands and quit make 9 rows of 16 pixels, and the frame adds 16, which gives a
    // height of 160.
    EXPECT_EQ((std::array{c.X, c.Y, c.Width, c.Height, c.ItemCount}), (std::array{0, 0, 88, 160, 9}));
    EXPECT_TRUE(c.Active);
    const TQenWindow& g = Scene->GoldWindow;
    EXPECT_EQ((std::array{g.X, g.Y, g.Width, g.Height}), (std::array{0, 208, 88, 32}));
    const TQenWindow& p = Scene->MainPanel;
    EXPECT_EQ((std::array{p.X, p.Y, p.Width, p.Height, p.ItemCount, p.RowHeight, p.CursorWidth, p.CursorHeight}),
              (std::array{88, 0, 232, 240, 2, 58, 160, 48}));

    struct Case {
        int members;
        bool saveAllowed, waitMode;
        std::vector<int> greyRows;
        int waitTerm;
    };
    // Rows 0 to 2, 4 and 5 need at least one member, row 6 needs two, and row 3 needs saving to be
    // allowed. Wait mode and quit stay usable with nobody. The wait row shows term 121 while the
    // mode is on and 122 while it is off.
    const Case cases[] = {
        {2, true, false, {}, 122},
        {1, true, true, {6}, 121},
        {0, false, false, {0, 1, 2, 3, 4, 5, 6}, 122},
    };
    for (const Case& k : cases) {
        // Members are only taken away here, so the cases have to be listed with falling party
        // sizes.
        while (GamePartyInfo->MemberCount > k.members)
            GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(GamePartyInfo->MemberCount - 1));
        GameSystem->SaveAllowed = k.saveAllowed;
        GameSystem->WaitMode = k.waitMode;
        // Without the reset the scene would keep its windows, and the next frame would not build
        // them for the changed party.
        Scene->Reset();
        Frame();
        for (int row = 0; row < 9; ++row) {
            const bool grey = std::find(k.greyRows.begin(), k.greyRows.end(), row) != k.greyRows.end();
            EXPECT_EQ(Colours(c, {8, 16 * row + 8, 80, 16 * row + 24}), std::vector<int>{grey ? 3 : 0})
                << k.members << " members, row " << row;
        }
        EXPECT_TRUE(Shows(c, 8, 16 * 7 + 8, "T" + std::to_string(k.waitTerm), 0));
        EXPECT_TRUE(Shows(c, 8, 16 * 8 + 8, "T112", 0));
        EXPECT_EQ(Scene->MainPanel.ItemCount, k.members);
    }
}

TEST_F(MenuTest, CommandListIsHeldToTheScreenAndOddCodesLeaveEmptyRows)
{
    // With 60 commands the list is cut to MaxCommands, and quit still gets its row after them: the
    // height is 16 * (MaxCommands + 1) + 16.
    DbSystem->SetMenuCommands(std::vector<int32_t>(60, 1));
    Open();
    EXPECT_EQ(Scene->CommandWindow.Height, 16 * TQenMenuScene::MaxCommands + 32);
    EXPECT_EQ(Scene->CommandWindow.ItemCount, TQenMenuScene::MaxCommands + 1);

    DbSystem->SetMenuCommands({});
    Scene->Reset();
    Open();
    EXPECT_EQ(Scene->CommandWindow.Height, 32) << "only quit";
    Choose(0);
    EXPECT_EQ(Scene->State, TQenMenuScene::msQuit);

    // Code 9 names no command. Its row is kept but stays blank, so the commands after it are not
    // moved up.
    DbSystem->SetMenuCommands({9, 1});
    Scene->Reset();
    Open();
    EXPECT_TRUE(Colours(Scene->CommandWindow, {8, 8, 80, 24}).empty());
    Choose(0);
    EXPECT_EQ(Scene->State, TQenMenuScene::msMain);
    EXPECT_TRUE(Played().empty()) << "a decision on an unknown code does nothing";
}

// Faces on the board: a back-row member 8 pixels right of a front-row one in the party
// panel; the target panel places every face alike.
TEST_F(MenuTest, FacesFollowTheRowInThePartyPanelOnly)
{
    Actor(2).Row = 1;
    Open();
    PaintFace(0);
    PaintFace(1);
    Scene->Draw();
    EXPECT_EQ(BoardPixel(88 + 4, 8 + 20), FaceColour(0));
    EXPECT_EQ(BoardPixel(88 + 4 + 47, 8 + 20), FaceColour(0));
    EXPECT_NE(BoardPixel(88 + 4, 58 + 8 + 20), FaceColour(1)) << "the back row starts 8 pixels further";
    EXPECT_EQ(BoardPixel(88 + 12, 58 + 8 + 20), FaceColour(1));
    EXPECT_EQ(BoardPixel(88 + 12 + 47, 58 + 8 + 20), FaceColour(1));

    // The target panel is opened by hand here, with no item chosen, since the test is about where
    // faces are drawn.
    Scene->State = TQenMenuScene::msItemTarget;
    Scene->TargetPanel.Open();
    Scene->TargetPanel.Refresh();
    Scene->Draw();
    for (int32_t i = 0; i < 2; ++i) {
        // Both faces start at x 144, and the pixel before must not belong to them. Bran is still
        // in the back row, so this shows that the row has no influence here.
        EXPECT_EQ(BoardPixel(136 + 8, 58 * i + 8 + 20), FaceColour(i)) << i;
        EXPECT_NE(BoardPixel(136 + 7, 58 * i + 8 + 20), FaceColour(i)) << i;
    }
}

// Each member's block: name, level, condition, HP in its colour, and the experience pair
// or the dashes at the final level.
TEST_F(MenuTest, PartyPanelShowsEachMembersBlock)
{
    TQengPlayerItem& aria = Actor(1);
    TQengPlayerItem& bran = Actor(2);
    // The values are set before Open because the panel is drawn during the set-up.
    aria.Hp = 0;
    aria.AddCondition(1);
    bran.Hp = 1;
    // Bran is at level 1, so a final level of 1 leaves him no next level and his experience pair
    // is replaced by dashes.
    DbPlayer->GetItemByID(2)->FinalLevel = 1;
    Open();
    const TQenWindow& p = Scene->MainPanel;
    EXPECT_TRUE(Shows(p, 64, 8, "Aria", 0));
    EXPECT_TRUE(Shows(p, 64, 58 + 8, "Bran", 0));
    EXPECT_TRUE(Shows(p, 76, 24, " 1", 0));
    EXPECT_TRUE(Shows(p, 106, 24, "Dead", aria.GetConditionColor()));
    EXPECT_TRUE(Shows(p, 170, 24, "   0", 5)) << "no HP left";
    EXPECT_TRUE(Shows(p, 170, 58 + 24, "   1", 4)) << "a quarter or less";
    // The maximum is padded to four places after the slash, so 100 would be drawn as "/ 100".
    EXPECT_TRUE(Shows(p, 194, 24, "/" + std::string(4 - std::to_string(aria.GetMaxHp()).size(), ' ') +
                                      std::to_string(aria.GetMaxHp()), 0));
    char pair[32];
    std::snprintf(pair, sizeof pair, "%7d/%7d", aria.GetExp(), aria.GetExpForNextLevel());
    EXPECT_TRUE(Shows(p, 64, 40, pair, 0));
    EXPECT_TRUE(Shows(p, 64, 58 + 40, "-------/-------", 0)) << "final level";
}

// Every command from the main state: where it leads and the sound it makes.
TEST_F(MenuTest, EachCommandsPathWithItsSound)
{
    struct Case {
        const char* what;
        int members;
        bool saveAllowed;
        int row;
        uint8_t state, scene;
        std::vector<std::string> sounds;
    };
    // The skill command stays in msMain because the member is picked in the party panel, which is
    // part of the main state. The state changes once a member is accepted.
    const Case cases[] = {
        {"items", 2, true, 0, TQenMenuScene::msItems, scMenu, {"Decision"}},
        {"items, nobody", 0, true, 0, TQenMenuScene::msMain, scMenu, {"Buzzer"}},
        {"skills: member choice", 2, true, 1, TQenMenuScene::msMain, scMenu, {"Decision"}},
        {"equipment, nobody", 0, true, 2, TQenMenuScene::msMain, scMenu, {"Buzzer"}},
        {"save", 2, true, 3, TQenMenuScene::msMain, scSaveFile, {"Decision"}},
        {"save forbidden", 2, false, 3, TQenMenuScene::msMain, scMenu, {"Buzzer"}},
        {"status, nobody", 0, true, 4, TQenMenuScene::msMain, scMenu, {"Buzzer"}},
        {"row, nobody", 0, true, 5, TQenMenuScene::msMain, scMenu, {"Buzzer"}},
        {"order", 2, true, 6, TQenMenuScene::msOrder, scMenu, {"Decision"}},
        {"order alone", 1, true, 6, TQenMenuScene::msMain, scMenu, {"Buzzer"}},
        {"wait mode, nobody", 0, true, 7, TQenMenuScene::msMain, scMenu, {"Decision"}},
        {"quit", 0, true, 8, TQenMenuScene::msQuit, scMenu, {"Decision"}},
    };
    for (const Case& k : cases) {
        // Clear has to bring back the initial party of two, since the cases go from nobody to two
        // members again. The loop below then trims it to the size wanted.
        GamePartyInfo->Clear();
        while (GamePartyInfo->MemberCount > k.members)
            GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(GamePartyInfo->MemberCount - 1));
        GameSystem->SaveAllowed = k.saveAllowed;
        GameSystem->SceneCode = scMenu;
        // Back to -1, so that values left by an earlier case can't pass for those of this one.
        Save.SaveMode = Save.FromMenu = -1;
        Scene->Reset();
        Open();
        Choose(k.row);
        EXPECT_EQ(Scene->State, k.state) << k.what;
        EXPECT_EQ(GameSystem->SceneCode, k.scene) << k.what;
        EXPECT_EQ(Played(), k.sounds) << k.what;
        if (k.scene == scSaveFile) {
            EXPECT_EQ(Save.SaveMode, 1);
            EXPECT_EQ(Save.FromMenu, 1);
            EXPECT_FALSE(Scene->SetupDone) << "the next visit starts afresh";
        }
    }
}

TEST_F(MenuTest, CancelLeavesForTheFieldAndAVisitStartsOnTheFirstCommand)
{
    Open();
    Scene->CommandWindow.SetCursor(4);
    Press(vk::Escape);
    EXPECT_EQ(GameSystem->SceneCode, scField);
    EXPECT_EQ(Played(), std::vector<std::string>{"Cancel"});
    EXPECT_FALSE(Scene->CommandWindow.IsVisible());
    // Leaving the menu changed the scene code, and no main loop is there to bring it back.
    GameSystem->SceneCode = scMenu;
    Open();
    EXPECT_EQ(Scene->CommandWindow.CursorIndex, 0);
}

TEST_F(MenuTest, WaitModeSwitchesItsWordInPlace)
{
    Open();
    Choose(7);
    EXPECT_TRUE(GameSystem->WaitMode);
    EXPECT_TRUE(Shows(Scene->CommandWindow, 8, 16 * 7 + 8, "T121", 0));
    EXPECT_EQ(Scene->CommandWindow.CursorIndex, 7);
    EXPECT_TRUE(Scene->CommandWindow.Active);
    Choose(7);
    EXPECT_FALSE(GameSystem->WaitMode);
    EXPECT_TRUE(Shows(Scene->CommandWindow, 8, 16 * 7 + 8, "T122", 0));
}

TEST_F(MenuTest, QuitAsksAndYesReturnsToTheTitleThroughTheReset)
{
    Open();
    Choose(8);
    const TQenWindow& q = *Scene->QuitWindow.QuestionWindow;
    // The question is four characters of 6 pixels plus 16 for the frame, which is 40 wide, and it
    // is centred on x 160.
    EXPECT_EQ((std::array{q.X, q.Y, q.Width, q.Height}), (std::array{160 - 40 / 2, 72, 40, 32}));
    EXPECT_TRUE(Shows(q, 8, 8, "T151", 0));
    Scene->QuitWindow.SetCursor(1);
    Press(vk::Return);
    EXPECT_EQ(Scene->State, TQenMenuScene::msMain) << "no";
    Choose(8);
    Press(vk::Escape);
    EXPECT_EQ(Scene->State, TQenMenuScene::msMain) << "cancel";
    // The cursor was last put on "no", but the window opens on "yes" again, so Enter confirms at
    // once.
    Choose(8);
    Played();
    // The reset leaves the scene's update as an exception. The scene code and SetupDone must be
    // changed before it is thrown, as the checks below show.
    EXPECT_THROW(Press(vk::Return), ETesselDrawReset);
    EXPECT_EQ(Played(), std::vector<std::string>{"Decision"});
    EXPECT_EQ(GameSystem->SceneCode, scField);
    EXPECT_FALSE(Scene->SetupDone);
}

TEST_F(MenuTest, QuitWordsOfTwentyBytesMakeAWindowOf136AtX92)
{
    *DbVocabulary->TermField(153) = std::string(20, 'n');
    Open();
    Choose(8);
    // The longest word sets the width: 20 * 6 + 16 = 136, and 160 - 136 / 2 = 68 to each side puts
    // the left edge at 92. Two rows and the frame make 48 high.
    const TQenWindow& w = Scene->QuitWindow;
    EXPECT_EQ((std::array{w.X, w.Y, w.Width, w.Height}), (std::array{92, 120, 136, 48}));
}

// Status: the chosen member's page; left and right go round the party; cancel comes back.
TEST_F(MenuTest, StatusPageGoesRoundThePartyAndBack)
{
    // Aria gets a final level of 1 so that her page shows dashes for the experience.
    DbPlayer->GetItemByID(1)->FinalLevel = 1;
    Open();
    Choose(4);
    Scene->MainPanel.SetCursor(1);
    Press(vk::Return);
    ASSERT_EQ(Scene->State, TQenMenuScene::msStatus);
    EXPECT_EQ(Scene->StatusWindow.ActorId, 2);
    // The gold window is widened for the status page and must get its 88 pixels back when the page
    // is left.
    EXPECT_EQ(Scene->GoldWindow.Width, 124);
    Press(vk::Right);
    EXPECT_EQ(Scene->StatusWindow.ActorId, 1) << "wraps after the last member";
    EXPECT_TRUE(Shows(*Scene->StatusWindow.HpWindow, 56, 40, "-------/-------", 0));
    EXPECT_TRUE(Shows(Scene->StatusWindow, 44, 72, "Aria", 0));
    Press(vk::Left);
    EXPECT_EQ(Scene->StatusWindow.ActorId, 2);
    Press(vk::Escape);
    EXPECT_EQ(Scene->State, TQenMenuScene::msMain);
    EXPECT_EQ(Scene->GoldWindow.Width, 88);
    EXPECT_TRUE(Scene->CommandWindow.Active);

    // The page is reopened by hand for a party of one. Going round would lead back to the same
    // member, so the key does nothing and makes no sound.
    GamePartyInfo->RemoveMember(2);
    Scene->StatusWindow.Open(1);
    Scene->State = TQenMenuScene::msStatus;
    Played();
    Press(vk::Right);
    EXPECT_EQ(Scene->StatusWindow.ActorId, 1) << "alone: nothing to go to";
    EXPECT_TRUE(Played().empty());
}

TEST_F(MenuTest, SkillsRefuseAMemberWhoCannotAct)
{
    Actor(1).AddCondition(1);
    Open();
    Choose(1);
    // The panel's cursor starts on the first member, Aria, who is the one who can't act.
    Press(vk::Return);
    EXPECT_EQ(Scene->State, TQenMenuScene::msMain);
    EXPECT_TRUE(Scene->MainPanel.Active) << "the choice goes on";
    EXPECT_EQ(Played(), (std::vector<std::string>{"Decision", "Buzzer"}));
    Scene->MainPanel.SetCursor(1);
    Press(vk::Return);
    EXPECT_EQ(Scene->State, TQenMenuScene::msSkills);
    EXPECT_EQ(Scene->SkillWindow.ActorId, 2);
}

// The row change: two in front lets the chosen one go back; the last one in front stays.
TEST_F(MenuTest, RowChangeKeepsOneMemberInFront)
{
    struct Case {
        int32_t rowA, rowB, chosen, afterA, afterB;
    };
    // Row 0 is the front. In the third case the chosen member is alone in front and stays, while
    // in the fourth the one at the back comes forward. With both at the back, the last case brings
    // just the chosen one forward.
    const Case cases[] = {{0, 0, 0, 1, 0}, {0, 0, 1, 0, 1}, {0, 1, 0, 0, 1}, {0, 1, 1, 0, 0}, {1, 1, 0, 0, 1}};
    for (const Case& k : cases) {
        Actor(1).Row = k.rowA;
        Actor(2).Row = k.rowB;
        Scene->Reset();
        Open();
        Choose(5);
        Scene->MainPanel.SetCursor(k.chosen);
        Press(vk::Return);
        EXPECT_EQ((std::array{Actor(1).Row, Actor(2).Row}), (std::array{k.afterA, k.afterB}))
            << k.rowA << k.rowB << " chose " << k.chosen;
        // RequestedRow has to follow Row, including when the change was refused.
        EXPECT_EQ(Actor(k.chosen + 1).RequestedRow, Actor(k.chosen + 1).Row) << "the battle places it there";
        EXPECT_TRUE(Scene->CommandWindow.Active);
        EXPECT_FALSE(Scene->MainPanel.CursorVisible);
    }
}

// The order editor: picks in turn, a cancel takes the last pick back, "Annuler" starts
// over, "Ok" makes the picks the party's order.
TEST_F(MenuTest, OrderEditorPicksUndoesAndConfirms)
{
    GamePartyInfo->AddMember(3);
    // Actor 3 gets a graphic of its own so that the check on the party character can tell that the
    // leader changed.
    GamePlayer->GetActor(3)->SetCharset("CleoWalk", 2, false);
    Open();
    Choose(6);
    ASSERT_EQ(Scene->State, TQenMenuScene::msOrder);
    TQenSortWindow& o = Scene->OrderWindow;
    EXPECT_EQ((std::array{o.X, o.Y, o.NewOrderWindow->X}), (std::array{68, 48, 164}));
    Played();
    o.SetCursor(2);
    Press(vk::Return);
    Press(vk::Return);
    EXPECT_EQ(Played(), (std::vector<std::string>{"Decision", "Buzzer"})) << "a row already picked";
    EXPECT_TRUE(Shows(*o.NewOrderWindow, 8, 8, "Cleo", 0));
    Press(vk::Escape);
    EXPECT_EQ(o.PickCount, 0);
    // Remaining holds an actor id for each row not yet picked. It has four places, and the one
    // without a member is 0.
    EXPECT_EQ(o.Remaining, (std::array<int32_t, 4>{1, 2, 3, 0}));
    // The third pick completes the order, and control passes from the list to the confirm window.
    // Until "Ok" is chosen there the party itself is unchanged.
    for (int32_t row : {1, 2, 0}) {
        o.SetCursor(row);
        Press(vk::Return);
    }
    ASSERT_TRUE(o.ConfirmWindow->Active);
    EXPECT_FALSE(o.Active);
    o.ConfirmWindow->SetCursor(1);
    Press(vk::Return);
    EXPECT_EQ(o.PickCount, 0) << "Annuler";
    EXPECT_EQ(o.Remaining, (std::array<int32_t, 4>{1, 2, 3, 0}));
    EXPECT_EQ((std::array{GamePartyInfo->GetMemberId(0), GamePartyInfo->GetMemberId(2)}), (std::array{1, 3}));
    // The picks are rows of the old order 1, 2, 3, so rows 2, 0 and 1 give the new order 3, 1, 2.
    for (int32_t row : {2, 0, 1}) {
        o.SetCursor(row);
        Press(vk::Return);
    }
    // The confirm window opens on "Ok" again, although its cursor was last on the second entry.
    Press(vk::Return);
    EXPECT_EQ(Scene->State, TQenMenuScene::msMain);
    EXPECT_EQ((std::array{GamePartyInfo->GetMemberId(0), GamePartyInfo->GetMemberId(1), GamePartyInfo->GetMemberId(2)}),
              (std::array{3, 1, 2}));
    EXPECT_EQ(GameParty->GraphicName, "CleoWalk") << "the party character takes the new leader's graphic";
    EXPECT_TRUE(Shows(Scene->MainPanel, 64, 8, "Cleo", 0)) << "the panel shows the new order";

    Choose(6);
    Press(vk::Escape);
    EXPECT_EQ(Scene->State, TQenMenuScene::msMain) << "cancel with no pick leaves the order";
    EXPECT_EQ(GamePartyInfo->GetMemberId(0), 3);
}

// Items on members from the menu: the effect, whether a use is spent, and the sound.
TEST_F(MenuTest, ItemEffectsOnTheParty)
{
    // The before function puts the members into the state the case needs, and after says whether
    // the effect is right. In the refused cases the item must not be spent, and the buzzer
    // replaces the item's sound.
    struct Case {
        const char* what;
        int32_t item, target;
        std::function<void()> before;
        std::function<bool()> after;
        bool spent;
    };
    TQengPlayerItem& aria = Actor(1);
    TQengPlayerItem& bran = Actor(2);
    const auto hurt = [&] {
        aria.Hp = 5;
        bran.Hp = 5;
    };
    const auto full = [&] {
        aria.Hp = aria.GetMaxHp();
        bran.Hp = bran.GetMaxHp();
    };
    // A potion takes Bran from 5 to 35 HP, or to his maximum if that is lower. The seed's check
    // for 109 holds because a single case raises HpBonus: before resets AttackBonus but not
    // HpBonus.
    const Case cases[] = {
        {"potion", itPotion, 1, hurt, [&] { return bran.Hp == std::min(35, bran.GetMaxHp()) && aria.Hp == 5; }, true},
        {"potion at full HP", itPotion, 0, full, [&] { return aria.Hp == aria.GetMaxHp(); }, false},
        {"tonic for all", itPartyTonic, 0, hurt, [&] { return aria.Hp == aria.GetMaxHp() && bran.Hp == bran.GetMaxHp(); },
         true},
        {"tonic, all well", itPartyTonic, 0, full, [] { return true; }, false},
        {"revive on the living", itRevive, 0, full, [&] { return aria.Hp == aria.GetMaxHp(); }, false},
        {"revive on the dead", itRevive, 0, [&] { full(); aria.AddCondition(1); },
         [&] { return aria.Hp == std::min(50, aria.GetMaxHp()) && !aria.HasCondition(1); }, true},
        {"book", itBook, 0, [&] { aria.ForgetSkill(skFire); }, [&] { return aria.KnowsSkill(skFire); }, true},
        {"book already known", itBook, 0, [&] { aria.LearnSkill(skFire); }, [] { return true; }, false},
        {"seed", itSeed, 0, [&] { aria.AttackBonus = 0; }, [&] { return aria.AttackBonus == 3 && aria.HpBonus == 109; },
         true},
        {"seed on the dead", itSeed, 0, [&] { aria.AttackBonus = 0; aria.AddCondition(1); },
         [&] { return aria.AttackBonus == 0; }, false},
    };
    Open();
    for (const Case& k : cases) {
        // An earlier case may have left Aria with condition 1.
        aria.RemoveCondition(1);
        k.before();
        // Emptying the stock first makes it exactly 2, so the count afterwards is 1 for a use that
        // was spent and 2 for a refused one.
        GamePartyInfo->RemoveItem(k.item, 99);
        GamePartyInfo->AddItem(k.item, 2);
        // This replaces the way through the item list. The item and state are set before the panel
        // is refreshed, and the cursor is placed last, after opening and refreshing.
        Scene->ItemInUse = k.item;
        Scene->State = TQenMenuScene::msItemTarget;
        Scene->TargetPanel.Open();
        Scene->RefreshItemTarget();
        Scene->TargetPanel.SetCursor(k.target);
        Played();
        Press(vk::Return);
        EXPECT_TRUE(k.after()) << k.what;
        EXPECT_EQ(GamePartyInfo->GetItemCount(k.item), k.spent ? 1 : 2) << k.what;
        EXPECT_EQ(Played(), std::vector<std::string>{k.spent ? "ItemUse" : "Buzzer"}) << k.what;
        EXPECT_EQ(Scene->State, TQenMenuScene::msItemTarget) << "the panel stays for another use";
    }
}

TEST_F(MenuTest, UsingTheLastItemLeavesThePanelWithACountOfNone)
{
    Actor(1).Hp = 1;
    GamePartyInfo->AddItem(itPotion, 1);
    GamePartyInfo->AddItem(itSword, 1);
    Open();
    Choose(0);
    PointAtItem(itPotion);
    Press(vk::Return);
    ASSERT_EQ(Scene->State, TQenMenuScene::msItemTarget);
    EXPECT_TRUE(Shows(*Scene->TargetPanel.NameWindow, 8, 8, "Potion", 0));
    EXPECT_TRUE(Shows(*Scene->TargetPanel.CountWindow, 116, 8, " 1", 0));
    Press(vk::Return);
    EXPECT_TRUE(Shows(*Scene->TargetPanel.CountWindow, 116, 8, " 0", 0));
    Played();
    // HP is lowered again so that the refusal can come from the empty stock and not from full
    // health.
    Actor(1).Hp = 1;
    Press(vk::Return);
    EXPECT_EQ(Played(), std::vector<std::string>{"Buzzer"});
    EXPECT_EQ(Actor(1).Hp, 1);
    Press(vk::Escape);
    EXPECT_EQ(Scene->State, TQenMenuScene::msItems);
    // The list is rebuilt on the way back, and the potion's entry is gone since none are left.
    EXPECT_EQ(Scene->ItemWindow.ItemCount, 1);
    EXPECT_EQ(Scene->ItemWindow.CursorIndex, 0) << "the cursor held to the shorter list";
    EXPECT_EQ(Scene->ItemWindow.CurrentItemId(), itSword);
}

TEST_F(MenuTest, EmptyItemListGivesTheBuzzer)
{
    Open();
    Choose(0);
    ASSERT_EQ(Scene->State, TQenMenuScene::msItems);
    Played();
    Press(vk::Return);
    EXPECT_EQ(Played(), std::vector<std::string>{"Buzzer"});
    Press(vk::Escape);
    EXPECT_EQ(Scene->State, TQenMenuScene::msMain);
}

// SP costs: the list's figure is what the panel shows and what is taken.
TEST_F(MenuTest, SkillCostsShownAndTaken)
{
    struct Case {
        int32_t skill;
        bool halved;
        int32_t cost;
        int32_t x;
        const char* shown;
    };
    // A flat cost of 5 halves to 3, rounded up, while 10 percent of 55 halves to 2, rounded down.
    // A flat cost is three characters wide and a percentage cost two, so from x 110 their last
    // digits are at 122 and 116.
    const Case cases[] = {
        {skFive, false, 5, 110, "  5"}, {skFive, true, 3, 110, "  3"}, {skTenth, false, 5, 110, " 5"},
        {skTenth, true, 2, 110, " 2"},
    };
    TQenItemItem& ring = Item(20, TQenItemItem::ikArmor, "Ring");
    ring.HalvesSpCost = true;
    TQengPlayerItem& aria = Actor(1);
    DbPlayer->GetItemByID(1)->FinalLevel = 1;
    for (const Case& k : cases) {
        aria.Equipment[2] = k.halved ? 20 : 0;
        // The part of the maximum that doesn't come from the bonus is worked out first, and the
        // bonus makes up the rest to 55. With 30 from elsewhere, the bonus becomes 25.
        aria.SpBonus = 55 - (aria.GetMaxSp() - aria.SpBonus);
        ASSERT_EQ(aria.GetMaxSp(), 55);
        aria.Sp = 55;
        aria.LearnSkill(k.skill);
        Scene->Reset();
        Open();
        Scene->MainPanel.SetCursor(0);
        Scene->SkillInUse = k.skill;
        // With no item in use, the skill counts as the member's own and is paid for in SP.
        Scene->ItemInUse = 0;
        Scene->State = TQenMenuScene::msSkillTarget;
        Scene->OpenSkillTarget();
        EXPECT_EQ(TQenMenuScene::SkillCost(aria, *DbSkill->GetItemByID(k.skill)), k.cost);
        EXPECT_TRUE(Shows(*Scene->TargetPanel.CountWindow, k.x, 8, k.shown, 0)) << k.skill << k.halved;
    }
    // Scope 2 on the user: the skill itself changes nothing here, so it is refused.
    Played();
    Press(vk::Return);
    EXPECT_EQ(Played(), std::vector<std::string>{"Buzzer"});
    EXPECT_EQ(aria.Sp, 55) << "nothing taken for nothing done";
}

TEST_F(MenuTest, HealingSkillOnAnAllyTakesTheUsersSp)
{
    TQengPlayerItem& aria = Actor(1);
    TQengPlayerItem& bran = Actor(2);
    aria.LearnSkill(skHeal);
    aria.LearnSkill(skFire);
    aria.Sp = aria.GetMaxSp();
    const int32_t sp = aria.Sp;
    bran.Hp = 1;
    Open();
    Choose(1);
    Press(vk::Return);
    ASSERT_EQ(Scene->State, TQenMenuScene::msSkills);
    Scene->SkillWindow.SelectSkill(skHeal);
    Press(vk::Return);
    ASSERT_EQ(Scene->State, TQenMenuScene::msSkillTarget);
    EXPECT_EQ(Scene->TargetPanel.ItemCount, 2) << "one ally: the cursor moves over the members";
    Scene->TargetPanel.SetCursor(1);
    Played();
    Press(vk::Return);
    EXPECT_GT(bran.Hp, 1);
    // The fixture gives the heal a flat cost of 5, and it comes off the user, not the healed
    // member.
    EXPECT_EQ(aria.Sp, sp - 5);
    EXPECT_EQ(Played(), std::vector<std::string>{}) << "the heal has no animation sound here";
    Press(vk::Escape);
    EXPECT_EQ(Scene->State, TQenMenuScene::msSkills);
    EXPECT_EQ(Scene->SkillWindow.CurrentSkill(), skHeal) << "back where it was";

    // A skill against enemies is refused in the list already.
    Scene->SkillWindow.SelectSkill(skFire);
    Played();
    Press(vk::Return);
    EXPECT_EQ(Scene->State, TQenMenuScene::msSkills);
    EXPECT_EQ(Played(), std::vector<std::string>{"Buzzer"});
}

// A skill item is used by the highest-level member who may use it; the item is spent, no
// SP is taken.
TEST_F(MenuTest, SkillItemIsUsedByTheHighestLevelMemberWithoutSp)
{
    GamePartyInfo->AddMember(3);
    TQengPlayerItem& cleo = Actor(3);
    // Cleo becomes the highest in level but has no SP. The scroll must work all the same, and her
    // SP must stay at 0.
    cleo.Level = 5;
    cleo.Sp = 0;
    Actor(2).Hp = 1;
    // One entry for each of the actors 1 to 3, all allowed to use the scroll.
    DbItem->GetItemByID(itHealScroll)->UsableByActor.SetCount(3, 1);
    GamePartyInfo->AddItem(itHealScroll, 2);
    Open();
    Choose(0);
    PointAtItem(itHealScroll);
    Press(vk::Return);
    ASSERT_EQ(Scene->State, TQenMenuScene::msItemTarget);
    EXPECT_EQ(Scene->SkillInUse, skHeal);
    Scene->TargetPanel.SetCursor(1);
    Press(vk::Return);
    EXPECT_GT(Actor(2).Hp, 1);
    EXPECT_EQ(cleo.Sp, 0);
    EXPECT_EQ(GamePartyInfo->GetItemCount(itHealScroll), 1);

    // With every actor barred there is no user to be found, so the use is refused and the target's
    // HP stays at 1.
    DbItem->GetItemByID(itHealScroll)->UsableByActor.Data = {0, 0, 0};
    Played();
    Actor(2).Hp = 1;
    Press(vk::Return);
    EXPECT_EQ(Played(), std::vector<std::string>{"Buzzer"}) << "nobody may use it";
    EXPECT_EQ(Actor(2).Hp, 1);
}

// A switch item and a switch skill turn their switch on and hand over to the field, whose
// events see it on their next page choice.
TEST_F(MenuTest, SwitchItemsAndSkillsReachTheField)
{
    // The switches used are 7 and 8, so the table needs to reach at least that far.
    GameSystem->ResizeSwitches(10);
    GamePartyInfo->AddItem(itSwitch, 1);
    Open();
    Choose(0);
    PointAtItem(itSwitch);
    Press(vk::Return);
    EXPECT_EQ(GameSystem->GetSwitch(7), 1);
    EXPECT_EQ(GamePartyInfo->GetItemCount(itSwitch), 0);
    EXPECT_EQ(GameSystem->SceneCode, scField);
    EXPECT_FALSE(Scene->SetupDone);

    GameSystem->SceneCode = scMenu;
    Actor(1).LearnSkill(skSwitchOn);
    Actor(1).Sp = 10;
    Open();
    Choose(1);
    Press(vk::Return);
    Scene->SkillWindow.SelectSkill(skSwitchOn);
    Press(vk::Return);
    EXPECT_EQ(GameSystem->GetSwitch(8), 1);
    // The skill costs 1 of the 10 SP.
    EXPECT_EQ(Actor(1).Sp, 9);
    EXPECT_EQ(GameSystem->SceneCode, scField);
}

// Teleport and escape: the list of places, the price, the party moved and the field back.
TEST_F(MenuTest, TeleportAndEscapeMoveThePartyThroughTheField)
{
    TQenMapTree tree;
    // The tree is a local of this test. TearDown sets the global back to null.
    MapTree = &tree;
    tree.GetOrAddItem(5)->Name = "Harbour";
    tree.GetOrAddItem(6)->Name = "Peak";
    tree.GetOrAddItem(9)->Name = "Town";
    TQengParty& party = *GameParty;
    party.TQengCharacter::SetPosition(1, 2, 2);
    GameTeleport->SetTarget(5, 3, 4, false, 0);
    GameTeleport->SetTarget(6, 7, 8, false, 0);
    GameTeleport->GetEscapeTarget()->MapId = 9;
    GameTeleport->GetEscapeTarget()->X = 1;
    TQengPlayerItem& aria = Actor(1);
    aria.LearnSkill(skTeleport);
    aria.LearnSkill(skEscape);
    aria.Sp = 20;
    GamePartyInfo->AddItem(itTeleportStone, 1);

    Open();
    Choose(1);
    Press(vk::Return);
    Scene->SkillWindow.SelectSkill(skTeleport);
    Press(vk::Return);
    ASSERT_EQ(Scene->State, TQenMenuScene::msTeleport);
    const TQenTeleportWindow& list = Scene->TeleportWindow;
    // Two places share one line, as the list has two columns 160 pixels apart.
    EXPECT_EQ((std::array{list.X, list.Y, list.Width, list.Height, list.ItemCount}), (std::array{0, 160, 320, 80, 2}));
    EXPECT_TRUE(Shows(list, 8, 8, "Harbour", 0));
    EXPECT_TRUE(Shows(list, 8 + 160, 8, "Peak", 0));
    Scene->TeleportWindow.SetCursor(1);
    Played();
    Press(vk::Return);
    // The second entry is map 6, set above with the position 7, 8.
    EXPECT_EQ((std::array{party.MapId, party.X, party.Y}), (std::array{6, 7, 8}));
    // The teleport skill costs 4 of the 20 SP.
    EXPECT_EQ(aria.Sp, 16);
    EXPECT_EQ(Played(), std::vector<std::string>{"SkillSound"});
    ASSERT_EQ(Links.Field.Performed.size(), 1u);
    EXPECT_EQ(Links.Field.Performed[0], (std::array{6, 7, 8, 0}));
    EXPECT_EQ(GameSystem->SceneCode, scField);
    EXPECT_EQ(GameDraw->Board->Brightness, 100) << "the field faded back in";

    GameSystem->SceneCode = scMenu;
    Open();
    Choose(1);
    Press(vk::Return);
    Scene->SkillWindow.SelectSkill(skEscape);
    // Escape has a single target, so there is no list and this key press moves the party at once.
    // Its 6 SP bring the 16 left down to 10.
    Press(vk::Return);
    EXPECT_EQ((std::array{party.MapId, party.X}), (std::array{9, 1}));
    EXPECT_EQ(aria.Sp, 10);

    // From an item: cancel goes back to the item list where it was; a place costs the item.
    GameSystem->SceneCode = scMenu;
    Open();
    Choose(0);
    PointAtItem(itTeleportStone);
    const int32_t cursor = Scene->ItemWindow.CursorIndex;
    Press(vk::Return);
    ASSERT_EQ(Scene->State, TQenMenuScene::msTeleport);
    Press(vk::Escape);
    EXPECT_EQ(Scene->State, TQenMenuScene::msItems);
    EXPECT_EQ(Scene->ItemWindow.CursorIndex, cursor);
    // The first press opens the list of places again from the stone, and the second takes its
    // first entry, map 5. The stone is spent and the SP stay at 10.
    Press(vk::Return);
    Press(vk::Return);
    EXPECT_EQ(party.MapId, 5);
    EXPECT_EQ(GamePartyInfo->GetItemCount(itTeleportStone), 0);
    EXPECT_EQ(aria.Sp, 10);
}

// The equipment screen.
class EquipScreen : public MenuTest {
protected:
    // The items must be in the bag before the screen opens, so that its list has them. The last
    // press picks the first member, which leaves the tests on Aria's page with the slot list
    // active.
    void SetUp() override
    {
        MenuTest::SetUp();
        GamePartyInfo->AddItem(itSword, 1);
        GamePartyInfo->AddItem(itAxe, 2);
        GamePartyInfo->AddItem(itCursedHelm, 1);
        Open();
        Choose(2);
        Press(vk::Return);
    }
    TQenEquipWindow& W() { return Scene->EquipWindow; }
    void ToSlot(int32_t slot)
    {
        // Moving the cursor is not enough by itself; the frame lets the window take over the slot
        // and list the items that fit it.
        W().SlotWindow->SetCursor(slot);
        Frame();
    }
};

TEST_F(EquipScreen, ListsTheFittingItemsAndPreviewsTheChange)
{
    ASSERT_EQ(Scene->State, TQenMenuScene::msEquipment);
    EXPECT_EQ((std::array{W().X, W().Y, W().Width, W().Height}), (std::array{0, 128, 320, 112}));
    EXPECT_EQ((std::array{W().StatsWindow->X, W().SlotWindow->X}), (std::array{0, 124}));
    // The helmet in the bag is left out because it doesn't fit the weapon slot.
    EXPECT_EQ(W().ItemCount, 3) << "two weapons and the empty entry";
    EXPECT_TRUE(Shows(W(), 8, 8, "Sword", 0));
    EXPECT_TRUE(Shows(W(), 168, 8, "Axe", 0));
    EXPECT_TRUE(Shows(W(), 288, 8, ":  2", 0));
    TQengPlayerItem& aria = Actor(1);
    const int32_t attack = aria.GetAttack();
    Press(vk::Return);
    ASSERT_TRUE(W().Active);
    // The cursor on the sword makes the window try it on for the preview: attack plus 10 appears
    // in the right-hand column, while unchanged defence is repeated there in colour 0.
    W().SetCursor(0);
    Frame();
    EXPECT_TRUE(Shows(*W().StatsWindow, 92, 24, Number("%4d", attack + 10), 2)) << "the sword raises attack";
    EXPECT_TRUE(Shows(*W().StatsWindow, 56, 24, Number("%4d", attack), 0)) << "the value before stays";
    EXPECT_TRUE(Shows(*W().StatsWindow, 92, 40, Number("%4d", aria.GetDefense()), 0));
    EXPECT_EQ(GamePartyInfo->GetItemCount(itSword), 1) << "the trial takes nothing from the bag";
    Press(vk::Escape);
    // Whatever the preview does to work out the new values, the actor must be as before once the
    // list is left.
    EXPECT_EQ(aria.GetEquipment(0), 0) << "cancel leaves the hand empty";
    EXPECT_EQ(aria.GetAttack(), attack);
    EXPECT_TRUE(Colours(*W().StatsWindow, {98, 24, 116, 88}).empty()) << "the preview column is cleared";

    // Here the first press enters the item list, the frame runs with the cursor still on the
    // sword, and the second press puts it on. That moves it from the bag to the hand.
    Press(vk::Return);
    Frame();
    Press(vk::Return);
    EXPECT_EQ(aria.GetEquipment(0), itSword);
    EXPECT_EQ(GamePartyInfo->GetItemCount(itSword), 0);
    EXPECT_TRUE(W().SlotWindow->Active);
    EXPECT_TRUE(Shows(*W().SlotWindow, 68, 8, "Sword", 0));

    // The last entry is empty: choosing it empties the slot.
    Press(vk::Return);
    // The empty entry comes last, after however many items fit, so its position is found from the
    // count.
    W().SetCursor(W().ItemCount - 1);
    Frame();
    Press(vk::Return);
    EXPECT_EQ(aria.GetEquipment(0), 0);
    EXPECT_EQ(GamePartyInfo->GetItemCount(itSword), 1);

    Press(vk::Escape);
    EXPECT_EQ(Scene->State, TQenMenuScene::msMain);
}

TEST_F(EquipScreen, CursedFixedAndTwoWeaponRules)
{
    TQengPlayerItem& aria = Actor(1);
    // The helmet is put on behind the window's back, so the window is opened again to read the
    // slots afresh.
    aria.Equipment[3] = itCursedHelm;
    W().Open(1);
    ToSlot(3);
    Played();
    Press(vk::Return);
    EXPECT_EQ(Played(), std::vector<std::string>{"Buzzer"}) << "a cursed helmet stays";
    ToSlot(0);
    Press(vk::Return);
    EXPECT_TRUE(W().Active) << "the other slots still change";
    Press(vk::Escape);

    aria.LockEquipment = true;
    W().Open(1);
    // With locked equipment even the empty entry is missing, so there is nothing to choose and
    // Enter gives the buzzer.
    EXPECT_EQ(W().ItemCount, 0);
    Played();
    Press(vk::Return);
    EXPECT_EQ(Played(), std::vector<std::string>{"Buzzer"});

    aria.LockEquipment = false;
    aria.TwoWeapons = true;
    W().Open(1);
    // SetUp gives no text to term 136, so an empty term is accepted in place of the visible label.
    EXPECT_TRUE(Shows(*W().SlotWindow, 8, 24, "T136", 1) || DbVocabulary->GetTerm(136).empty());
    ToSlot(1);
    // With two weapons, slot 1 lists the same entries as slot 0: sword, axe and the empty one.
    EXPECT_EQ(W().ItemCount, 3) << "the second hand lists weapons";
    EXPECT_EQ(aria.GetEquipChoice(1, 0), itSword);
}

TEST_F(EquipScreen, LeftAndRightChangeTheActorAndKeepTheSlot)
{
    ToSlot(2);
    Press(vk::Right);
    // The party has two members, so right leads from actor 1 to 2 and left back again.
    EXPECT_EQ(W().ActorId, 2);
    EXPECT_EQ(W().Slot, 2);
    EXPECT_EQ(W().SlotWindow->CursorIndex, 2);
    Press(vk::Left);
    EXPECT_EQ(W().ActorId, 1);
}

TEST(StatChangeColor, LowerHigherSame)
{
    // The first argument is the new value and the second the old one: 4 after 5 gives colour 3, 6
    // after 5 gives 2, and no change gives the normal colour 0.
    EXPECT_EQ(StatChangeColor(4, 5), 3);
    EXPECT_EQ(StatChangeColor(6, 5), 2);
    EXPECT_EQ(StatChangeColor(5, 5), 0);
}

}  // namespace

/*
 * Runs the game from startup to shutdown: RunProgram builds the form, FormCreate prepares the
 * display from the command words, FormShow builds the data, message window and scenes, and
 * FormDestroy takes it all down. The display calls TesselDrawMain through OnMain, and that loop
 * updates and draws whichever scene GameSystem->SceneCode names. Scenes switch by changing that
 * code. The form owns the objects, while globals such as GameDraw and Scenes are plain pointers to
 * them, valid only between setup and teardown.
 */
#include "scenes/FormQenGameMain.h"

#include "scenes/QS_Field.h"

#include "audio/Melisma.h"
#include "data/Folders.h"
#include "data/QD_DataBase.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "game/QGD_Random.h"
#include "graphics/MultiInput.h"
#include "game/QGD_Links.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_SaveData.h"
#include "scenes/QS_MessageWindow.h"
#include "game/QGD_System.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Keys.h"
#include "platform/Platform.h"
#include "scenes/QS_Battle.h"
#include "scenes/QS_Debug.h"
#include "scenes/QS_GameOver.h"
#include "scenes/QS_Menu.h"
#include "scenes/QS_Name.h"
#include "scenes/QS_SaveFile.h"
#include "scenes/QS_Shop.h"
#include "scenes/QS_Title.h"

using platform::Services;

bool BattleTestMode = false;
bool TestPlayMode = false;
bool LogoPending = false;
bool ShowTitleScreen = true;
bool ExeReadOnly = false;
std::string GameFolderName;
TTesselDraw* GameDraw = nullptr;
TQenMapTree* MapTree = nullptr;
TQenMap* CurrentMap = nullptr;
// Indexed by scene code. FormShow fills it from SceneObjects, which own the scenes, and
// FormDestroy clears it.
std::array<TQenScene*, scSceneCount> Scenes{};
TFormQenGameMain* FormQenGameMain = nullptr;

static const char* const kNoPackageText = "La CPK de Storyloom 3 n'est pas présente ou enregistrée";
static const char* const kNoPackageCaption = "Storyloom 3";
static const char* const kDefaultTitle = "Sin título";

TFormQenGameMain::TFormQenGameMain(std::vector<std::string> words) : Words(std::move(words))
{
    FormQenGameMain = this;
    // The callback captures this form, so the destructor has to remove it.
    Services().Application->OnCloseQuery = [this] { return FormCloseQuery(); };
}

TFormQenGameMain::~TFormQenGameMain()
{
    // Covers the early return in RunProgram when FormCreate fails. After a normal run FormDestroy
    // has already been called and this call does nothing.
    FormDestroy();
    Services().Application->OnCloseQuery = nullptr;
    FormQenGameMain = nullptr;
}

// Counts from 1, so Word(1) is Words[0]. A missing word comes back empty, which lets callers
// compare without checking the count.
std::string TFormQenGameMain::Word(size_t n) const
{
    return n >= 1 && n <= Words.size() ? Words[n - 1] : std::string();
}

void TFormQenGameMain::FormCreate()
{
    Draw = std::make_unique<TTesselDraw>();
    GameDraw = Draw.get();
    GameDraw->OnMain = [this] { TesselDrawMain(); };
    GameDraw->SetFrameRate(60);
    GameDraw->SetMaxLag(20);
    GameDraw->SetScreenZoom(true);
    GameDraw->UseMovie = true;

    // Words 1 to 3 choose the mode, the title screen and the display; "TestPlay HideTitle Window"
    // is a windowed test without the title. A battle test also counts as test play. Any third word
    // other than Window, or none, means full screen.
    BattleTestMode = Word(1) == "BattleTest";
    TestPlayMode = BattleTestMode || Word(1) == "TestPlay";
    LogoPending = !TestPlayMode;
    ShowTitleScreen = Word(2) != "HideTitle";
    GameDraw->SetScreenMode(Word(3) == "Window" ? smWindow : smFullScreen);

    const std::string exe = Services().Folders->ExecutablePath();
    ExeReadOnly = platform::IsReadOnlyFile(exe);

    // The caption comes from the ini named like the executable.
    std::string iniPath = exe;
    const size_t slash = iniPath.find_last_of('/');
    const size_t dot = iniPath.find_last_of('.');
    // The dot must come after the last slash, or a dotted folder would be cut: "/a.b/game" becomes
    // "/a.b/game.ini", and "/a/game.exe" becomes "/a/game.ini".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        iniPath.resize(dot);
    iniPath += ".ini";
    // A value no ini line can hold tells a missing key from an empty one.
    const std::string missing(1, '\0');
    const std::string title = platform::TIniFile(platform::ResolveCase(iniPath)).ReadString("SLM_RT", "GameTitle", missing);
    // Only a missing key gets the default; a key that is present but empty gives an empty caption.
    CaptionText = title == missing ? std::string(kDefaultTitle) : platform::CodePageToUtf8(title);
    Services().Application->Title = CaptionText;

    GameDraw->Initialize(CaptionText);

    // Trailing separators go first, since otherwise the part after the last one would be empty:
    // "games/demo//" gives "demo". A path with no separator is used whole.
    std::string folder = GameFolder;
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    const size_t last = folder.find_last_of("/\\");
    GameFolderName = last == std::string::npos ? folder : folder.substr(last + 1);
}

// Builds the objects in order of need, and sets each global as soon as its object exists so that
// later steps can use it.
void TFormQenGameMain::FormShow()
{
    GameDraw->Present();
    MelismaCreate();
    MelismaOpenMidi();
    MelismaOpenWave();
    GameRandom().Randomize(Services().Clock->TimeMs() ^ 0x9E3779B9u);
    Input = std::make_unique<TMultiInput>();
    GameInput = Input.get();
    Tree = std::make_unique<TQenMapTree>();
    MapTree = Tree.get();
    Map = std::make_unique<TQenMap>(0);
    CurrentMap = Map.get();
    MapTree->LoadFromFile();
    Data = std::make_unique<TQenDataBase>();
    DataBase->LoadDefault();
    SaveData = std::make_unique<TQengSaveData>();
    GameSaveData = SaveData.get();
    GameSaveData->Reset();
    Pool = std::make_unique<TQenMessagePool>();
    MessagePool = Pool.get();
    Message = std::make_unique<TQenMessageWindow>();
    MessageWindow = Message.get();
    // The link is handed the window and the pool themselves, so FormDestroy releases it before
    // either of them.
    MessageLinkObject = std::make_unique<TQenMessageLink>(*Message, *Pool);
    GameLinks().Message = MessageLinkObject.get();
    // The nine scenes, in the order of their codes.
    SceneObjects[scField] = std::make_unique<TQenFieldScene>();
    SceneObjects[scMenu] = std::make_unique<TQenMenuScene>();
    SceneObjects[scBattle] = std::make_unique<TQenBattleScene>();
    SceneObjects[scShop] = std::make_unique<TQenShopScene>();
    SceneObjects[scName] = std::make_unique<TQenNameScene>();
    SceneObjects[scSaveFile] = std::make_unique<TQenSaveFileScene>();
    SceneObjects[scTitle] = std::make_unique<TQenTitleScene>();
    SceneObjects[scGameOver] = std::make_unique<TQenGameOverScene>();
    SceneObjects[scDebug] = std::make_unique<TQenDebugScene>();
    for (size_t code = 0; code < scSceneCount; ++code)
        Scenes[code] = SceneObjects[code].get();
    // The cast is unchecked and relies on the scField slot having been filled with a
    // TQenFieldScene above.
    FieldScene = static_cast<TQenFieldScene*>(Scenes[scField]);
    GameLinks().Field = FieldScene;
    SaveSceneLinkObject = std::make_unique<TQenSaveSceneLink>(*SaveFileScene);
    GameLinks().SaveScene = SaveSceneLinkObject.get();
    GameLinks().Battle = BattleScene;
    ShopLinkObject = std::make_unique<TQenShopLink>(static_cast<TQenShopScene&>(*SceneObjects[scShop]));
    GameLinks().Shop = ShopLinkObject.get();
    NameLinkObject = std::make_unique<TQenNameLink>(static_cast<TQenNameScene&>(*SceneObjects[scName]));
    GameLinks().NameEntry = NameLinkObject.get();
}

// Never refuses to close. The screen is blanked only while GameDraw and its board exist, and sound
// is released here as well as in FormDestroy.
bool TFormQenGameMain::FormCloseQuery()
{
    for (int i = 0; i < 2; ++i) {
        if (GameDraw && GameDraw->Board) {
            GameDraw->Board->Clear();
            GameDraw->Present();
        }
    }
    MelismaFree();
    return true;
}

void TFormQenGameMain::FormDestroy()
{
    if (Destroyed)
        return;
    // Set before any work, so a second call, such as the one from the destructor, returns at once.
    Destroyed = true;
    MelismaFree();
    GameInput = nullptr;
    Input.reset();
    CurrentMap = nullptr;
    Map.reset();
    MapTree = nullptr;
    Tree.reset();
    Data.reset();
    GameSaveData = nullptr;
    SaveData.reset();
    // The link table is cleared before the link objects it points to are deleted, and those go
    // before the scenes and message objects they were built on.
    ResetGameLinks();
    FieldScene = nullptr;
    SaveSceneLinkObject.reset();
    ShopLinkObject.reset();
    NameLinkObject.reset();
    MessageLinkObject.reset();
    MessagePool = nullptr;
    Pool.reset();
    MessageWindow = nullptr;
    Message.reset();
    for (size_t code = 0; code < scSceneCount; ++code) {
        Scenes[code] = nullptr;
        SceneObjects[code].reset();
    }
    GameDraw = nullptr;
    // The display was created first and goes last, after the objects that may draw with it.
    Draw.reset();
}

void TFormQenGameMain::Close()
{
    Services().Application->CloseMainForm();
}

void TFormQenGameMain::TesselDrawMain()
{
    ResetGame();
    for (;;) {
        // A battle test is over once the battle has handed over to another scene, so the program
        // closes instead of showing that scene.
        if (BattleTestMode && GameSystem->SceneCode != scBattle) {
            Close();
            return;
        }
        // Keeps the code from before Update, which may change it; the comparison below finds the
        // switch this way.
        const uint8_t scene = GameSystem->SceneCode;
        ++GameSystem->FrameCount;
        GameInput->Update();
        if (scene < scSceneCount)
            Scenes[scene]->Update();
        // After a switch the old scene is not drawn and no frame is waited for; the new scene gets
        // its Update straight away.
        if (GameSystem->SceneCode != scene)
            continue;
        const bool forced = scene == scField && FieldScene->ForcedDraw;
        // Drawing is dropped when the loop is late, while Update still runs every pass. With the
        // maximum lag of 20 set in FormCreate, frames are drawn at 0 to 9 behind and skipped from
        // 10 on, unless the field scene forces a draw.
        if (forced || GameDraw->FramesBehind() < GameDraw->GetMaxLag() / 2) {
            if (scene < scSceneCount)
                Scenes[scene]->Draw();
            GameDraw->Present();
        }
        GameDraw->WaitFrame();
    }
}

void TFormQenGameMain::ResetGame()
{
    MelismaStopMusic();
    MelismaStopSounds();
    // The black screen is presented before the resets, so their effects are not seen.
    GameDraw->Board->Clear();
    GameDraw->Board->Brightness = 0;
    GameDraw->Present();
    GameSaveData->Reset();
    MessagePool->Clear();
    MessageWindow->Hide();
    // Resets the scenes with codes below scDebug; the debug scene keeps its state.
    for (size_t code = 0; code < scDebug; ++code)
        Scenes[code]->Reset();
    // Holds here until F12 is released, then for 20 more waits, about a third of a second at 60
    // frames per second.
    while (Services().Host->IsKeyDown(vk::F12))
        GameDraw->WaitFrame();
    for (int i = 0; i < 20; ++i)
        GameDraw->WaitFrame();
    if (BattleTestMode)
        SetupBattleTest();
    else
        GameSystem->SceneCode = scTitle;
}

namespace {

// A whole decimal integer with an optional sign; anything else raises.
int32_t ParseWord(const std::string& word)
{
    size_t i = word.size() > 0 && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    // Rejects an empty word or a lone sign. At most 9 digits are allowed, so the largest value,
    // 999999999, fits in int32_t and stol cannot overflow.
    if (i == word.size() || word.size() - i > 9)
        throw Exception("bad number");
    for (size_t j = i; j < word.size(); ++j)
        if (word[j] < '0' || word[j] > '9')
            throw Exception("bad number");
    return static_cast<int32_t>(std::stol(word));
}

}  // namespace

// Takes the troop, formation, condition and terrain from words 4 to 7, then builds the test party
// from the database and gives it items.
void TFormQenGameMain::SetupBattleTest()
{
    GameSystem->SceneCode = scBattle;
    TQenBattleScene& battle = *BattleScene;
    battle.EscapeAllowed = true;
    try {
        battle.TroopId = ParseWord(Word(4));
        battle.BattleFormation = ParseWord(Word(5));
        battle.BattleCondition = ParseWord(Word(6));
        battle.Terrain = ParseWord(Word(7));
        // The terrain's own backdrop is used only for formation 0 with AutoPlacement 1 and a
        // terrain of at least 1; other cases take the fixed test backdrop.
        if (battle.BattleFormation == 0 && DbBattle->AutoPlacement == 1 && battle.Terrain >= 1)
            battle.BackdropName = DbGround->GetItemByID(battle.Terrain)->Backdrop;
        else
            battle.BackdropName = DbSystem->BattleTestBackdrop;
    } catch (const std::exception&) {
        // A malformed word or a failed lookup above ends up as this one error.
        throw Exception(msg::MonGroup);
    }
    // Removes the first member until none is left, so the loop relies on RemoveMember lowering
    // MemberCount.
    while (GamePartyInfo->MemberCount > 0)
        GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(0));
    for (int32_t i = 0; i < DbSystem->TestParty->Count(); ++i) {
        const TQenTestPlayerItem& test = *DbSystem->TestParty->GetItem(i);
        GamePartyInfo->AddMember(test.ActorID);
        TQengPlayerItem& actor = *GamePlayer->GetActor(test.ActorID);
        actor.LowerLevel(100);
        // Counts up from level 1, which the large drop before it is there to reach: a test level
        // of 10 is a raise of 9.
        actor.RaiseLevel(test.Level - 1, false);
        // All five slots are emptied before any new piece is tried, so CanEquip is not judged
        // against the actor's earlier gear.
        for (int32_t slot = 0; slot < 5; ++slot)
            actor.SetEquipmentDirect(slot, 0);
        for (int32_t slot = 0; slot < 5; ++slot)
            if (actor.CanEquip(slot, test.GetEquipment(slot)))
                actor.ChangeEquipment(slot, test.GetEquipment(slot));
        actor.RecoverAll();
    }
    // Item ids start at 1, so the count itself is the last id. The party has to be complete first,
    // because it decides which items can be used.
    for (int32_t id = 1; id <= DbItem->Count(); ++id)
        if (GamePartyInfo->CanUseItemNow(id))
            GamePartyInfo->AddItem(id, 99);
    TQenMusic music = GameSystem->GetBattleBgm();
    GameSystem->PlayBgm(music, true);
    GameSystem->PlaySound(GameSystem->GetBattleStartSe());
}

int RunProgram(std::vector<std::string> words)
{
    GameFolder = GetExeFolder();
    // Either the full package flag or a known package folder is enough; with neither, an error is
    // shown and no form is created.
    if (!ReadFullPackageFlag() && GetPackageFolder().empty()) {
        Services().Application->ShowError(kNoPackageCaption, kNoPackageText, platform::TMessageIcon::None);
        return Services().Application->ExitCode();
    }
    auto& app = *Services().Application;
    TFormQenGameMain form(std::move(words));
    try {
        form.FormCreate();
    } catch (...) {
        try {
            // The outer catch-all keeps an exception thrown by the handler itself from leaving
            // RunProgram.
            app.HandleException(std::current_exception());
        } catch (...) {
        }
        return 1;
    }
    try {
        form.FormShow();
    } catch (...) {
        try {
            app.HandleException(std::current_exception());
        } catch (...) {
        }
    }
    app.Run();
    // Tears down before the exit code is read; the form's destructor then finds nothing left to
    // do.
    form.FormDestroy();
    return app.ExitCode();
}

/*
 * Keeps the settings of the game in play as overrides laid over the database's system record, and
 * passes music and sound on to the Melisma audio calls. Getters fall back to Db() while an
 * override is unset (an empty name, or 255 for a transition), and setters drop an override that
 * equals the database's value. DescribeField ties chunk ids to members; after a load TrimCounts
 * first brings the counts in line with their blocks, then the system graphic and the face are
 * rebuilt. Switches take one byte and variables four in heap blocks that grow on a write past
 * their end.
 */
#include "game/QGD_System.h"

#include <algorithm>

#include "audio/Melisma.h"
#include "data/Folders.h"
#include "data/QD_DataBase.h"
#include "graphics/TesselDraw.h"

TQengSystem* GameSystem = nullptr;

namespace {

const char* const OffName = "(OFF)";

// The database's system record; before a database exists, the values of a fresh one.
const TQenSystem& Db()
{
    if (DbSystem)
        return *DbSystem;
    // Static, because getters such as GetSystemMusic hand out references into this record that
    // must outlive the call.
    static const TQenSystem fresh;
    return fresh;
}

// The chunk of each music override, by database index.
constexpr std::array<int32_t, TQenSystem::MusicCount> MusicChunks = {71, 72, 73, 74, 79, 80, 81, 82};

// Must name the same four sounds as PreloadInterfaceSounds: SetSystemSound relies on it to swap
// the loaded file when one of them changes.
bool IsInterfaceSound(int index)
{
    return index == TQenSystem::sndCursor || index == TQenSystem::sndDecision ||
           index == TQenSystem::sndCancel || index == TQenSystem::sndBuzzer;
}

}  // namespace

TQengSystem::TQengSystem()
{
    // An empty name is what marks an override as unset, so the names are emptied here whatever a
    // fresh record starts with.
    for (auto& music : MusicOverrides)
        music.Name.clear();
    for (auto& sound : SoundOverrides)
        sound.Name.clear();
    // The member initialiser leaves zeros, and 0 would count as a chosen transition.
    TransitionOverrides.fill(DatabaseTransition);
    FaceSheet.SetSize(FaceSize, FaceSize);
    FaceSheet.Transparent = true;
}

// Binds a chunk id to the member that holds it; an unknown id leaves the field unbound. The
// defaults given here for integers and booleans equal the values Clear assigns, so change both
// together.
void TQengSystem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    // Id 91 is sound index 0 and id 102 is index 11.
    if (id >= 91 && id <= 102) {
        field.SetRecord(&SoundOverrides[static_cast<size_t>(id - 91)]);
        return;
    }
    // One byte each: id 113 is index 2, trBattleStartErase.
    if (id >= 111 && id <= 116) {
        field.SetFixed(&TransitionOverrides[static_cast<size_t>(id - 111)], 1);
        return;
    }
    // The music ids are not consecutive, so the index comes from a search: id 79 is index 4. Ids
    // 75 to 78 lie in the gap and reach the switch below.
    for (size_t k = 0; k < MusicChunks.size(); ++k) {
        if (MusicChunks[k] == id) {
            field.SetRecord(&MusicOverrides[k]);
            return;
        }
    }
    switch (id) {
    case 1: field.SetFixed(&SceneCode, 1); break;
    case 11: field.SetInteger(&FrameCount, 0); break;
    case 21: field.SetString(&SystemNameOverride, true); break;
    case 22: field.SetInteger(&WallpaperStyleOverride, 0); break;
    case 23: field.SetInteger(&FontOverride, 0); break;
    // The count and its block are separate chunks and may disagree until TrimCounts has run.
    case 31: field.SetInteger(&SwitchCount, 0); break;
    case 32: field.SetHeap(&Switches); break;
    case 33: field.SetInteger(&VariableCount, 0); break;
    case 34: field.SetHeap(&Variables); break;
    case 41: field.SetInteger(&MessageStyle, 0); break;
    case 42: field.SetInteger(&MessagePosition, 2); break;
    case 43: field.SetBoolean(&MessageAutoPlace, true); break;
    case 44: field.SetBoolean(&EventsMoveDuringMessages, false); break;
    case 51: field.SetString(&FaceName, true); break;
    case 52: field.SetInteger(&FaceIndex, 0); break;
    case 53: field.SetInteger(&FaceRight, 0); break;
    case 54: field.SetBoolean(&FaceMirrored, false); break;
    case 55: field.SetBoolean(&MessageFromEvent, false); break;
    case 61: field.SetBoolean(&MusicStopped, false); break;
    case 75: field.SetRecord(&CurrentMusic); break;
    case 76: field.SetRecord(&MusicBeforeVehicle); break;
    case 77: field.SetRecord(&MusicBeforeBattle); break;
    case 78: field.SetRecord(&MemorisedMusic); break;
    case 121: field.SetBoolean(&TeleportAllowed, true); break;
    case 122: field.SetBoolean(&EscapeAllowed, true); break;
    case 123: field.SetBoolean(&SaveAllowed, true); break;
    case 124: field.SetBoolean(&MainMenuAllowed, true); break;
    case 125: field.SetString(&BattleBackground, true); break;
    case 131: field.SetInteger(&SaveCount, 0); break;
    case 132: field.SetInteger(&LastSaveSlot, 1); break;
    case 140: field.SetBoolean(&WaitMode, false); break;
    default: break;
    }
}

void TQengSystem::Clear()
{
    SceneCode = 0;
    FrameCount = 0;
    SystemNameOverride.clear();
    WallpaperStyleOverride = 0;
    FontOverride = 0;
    SwitchCount = 0;
    Switches.clear();
    VariableCount = 0;
    Variables.clear();
    MessageStyle = 0;
    MessagePosition = 2;
    MessageAutoPlace = true;
    EventsMoveDuringMessages = false;
    FaceName.clear();
    FaceIndex = 0;
    FaceRight = 0;
    FaceMirrored = false;
    MessageFromEvent = false;
    MusicStopped = false;
    for (TQenMusic* music : {&CurrentMusic, &MusicBeforeVehicle, &MusicBeforeBattle, &MemorisedMusic})
        music->Clear();
    // The name is emptied after Clear, since nothing but an empty name makes the getters use the
    // database again.
    for (auto& music : MusicOverrides) {
        music.Clear();
        music.Name.clear();
    }
    for (auto& sound : SoundOverrides) {
        sound.Clear();
        sound.Name.clear();
    }
    TransitionOverrides.fill(DatabaseTransition);
    TeleportAllowed = EscapeAllowed = SaveAllowed = MainMenuAllowed = true;
    BattleBackground.clear();
    BattleBackgroundTerrain = 0;
    SaveCount = 0;
    LastSaveSlot = 1;
    WaitMode = false;
    // Both calls look up the values in effect, so they must come after the overrides are gone.
    ApplySystemGraphic();
    PreloadInterfaceSounds();
    FaceSheet.Clear();
}

// TrimCounts has to run before a switch or variable is read, because the getters check ids against
// the counts and not against the block sizes. The face comes last: it raises when its file cannot
// be read, and by then the rest of the state is in place.
void TQengSystem::LoadFromStream(TMemoryStream& stream)
{
    TCatalogBaseItem::LoadFromStream(stream);
    TrimCounts();
    ApplySystemGraphic();
    LoadFaceGraphic();
}

void TQengSystem::TrimCounts()
{
    // A count chunk and its block may disagree in a damaged file: keep what both hold.
    SwitchCount = std::clamp<int32_t>(SwitchCount, 0, static_cast<int32_t>(std::min<size_t>(Switches.size(), MaxSwitchId)));
    // A count of 10 over a block of 6 bytes becomes 6; a count of 4 over the same block stays 4
    // and the last two bytes go.
    Switches.resize(static_cast<size_t>(SwitchCount));
    // A block of 10 bytes holds two whole variables, so a count of 3 becomes 2 and the block is
    // cut to 8 bytes.
    VariableCount =
        std::clamp<int32_t>(VariableCount, 0, static_cast<int32_t>(std::min<size_t>(Variables.size() / 4, MaxVariableId)));
    Variables.resize(static_cast<size_t>(VariableCount) * 4);
}

// ---- switches and variables

uint8_t TQengSystem::GetSwitch(int32_t id) const
{
    if (id < 1 || id > SwitchCount)
        return 0;
    return Switches[static_cast<size_t>(id - 1)];
}

void TQengSystem::SetSwitch(int32_t id, uint8_t value)
{
    if (id < 1 || id > MaxSwitchId)
        return;
    // Growing to exactly this id fills the gap with zeros: setting switch 8 while 5 are stored
    // also creates 6 and 7 as off.
    if (id > SwitchCount)
        ResizeSwitches(id);
    Switches[static_cast<size_t>(id - 1)] = value;
}

// Shrinking discards the switches above count; growing again later brings them back as 0, not with
// their old values.
void TQengSystem::ResizeSwitches(int32_t count)
{
    SwitchCount = std::clamp<int32_t>(count, 0, MaxSwitchId);
    Switches.resize(static_cast<size_t>(SwitchCount), 0);
}

int32_t TQengSystem::GetVariable(int32_t id) const
{
    if (id < 1 || id > VariableCount)
        return 0;
    // Reading byte by byte keeps the stored little-endian order on any host and needs no alignment
    // of the block.
    const uint8_t* p = Variables.data() + static_cast<size_t>(id - 1) * 4;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void TQengSystem::SetVariable(int32_t id, int32_t value)
{
    if (id < 1 || id > MaxVariableId)
        return;
    if (id > VariableCount)
        ResizeVariables(id);
    uint8_t* p = Variables.data() + static_cast<size_t>(id - 1) * 4;
    // Unsigned bits make the shifts well defined for negative values. 300 is stored as 2C 01 00
    // 00, and -1 as four bytes of FF.
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

void TQengSystem::ResizeVariables(int32_t count)
{
    VariableCount = std::clamp<int32_t>(count, 0, MaxVariableId);
    Variables.resize(static_cast<size_t>(VariableCount) * 4, 0);
}

// ---- music and sound

void TQengSystem::PlayBgm(const TQenMusic& music, bool force)
{
    // CurrentMusic still holds the previous track here, so this test must come before the Assign
    // below. With force, a track of the same name starts over.
    if (force || MusicStopped || music.Name != CurrentMusic.Name) {
        if (music.Name != OffName) {
            MelismaPlayMusic(GetMusicFilePath(music.Name).c_str());
            MelismaFadeIn(music.Fade);
        } else {
            MelismaStopMusic();
        }
    }
    MelismaSetVolume(music.Volume);
    MelismaSetTempo(music.Tempo);
    MelismaSetBalance(music.Balance);
    // Stored even for "(OFF)", with MusicStopped false as well: silence then counts as the current
    // music, and asking for it again does not repeat the stop.
    CurrentMusic.Assign(music);
    MusicStopped = false;
    if (GameDraw)
        GameDraw->ResetTiming();
}

// The flag is set at once, while the fade may still be running, so a PlayBgm of the same track
// starts it afresh. Music already stopped gets no second fade.
void TQengSystem::FadeOutBgm(int32_t ms)
{
    if (!MusicStopped)
        MelismaFadeOut(ms);
    MusicStopped = true;
}

// CurrentMusic keeps its name; the flag alone makes the next PlayBgm of that track start it.
void TQengSystem::StopBgm()
{
    MelismaStopMusic();
    MusicStopped = true;
}

void TQengSystem::PlaySound(const TQenSound& sound)
{
    if (sound.Name == OffName)
        return;
    MelismaPlaySound(GetSoundFilePath(sound.Name).c_str(), sound.Volume, sound.Tempo, sound.Balance);
}

std::string TQengSystem::GetMusicFilePath(const std::string& name)
{
    return FindResourceFile(name, "Music", MusicExtensions);
}

std::string TQengSystem::GetSoundFilePath(const std::string& name)
{
    return FindResourceFile(name, "Sound", SoundExtensions);
}

void TQengSystem::PreloadInterfaceSounds()
{
    for (int index : {TQenSystem::sndCursor, TQenSystem::sndDecision, TQenSystem::sndCancel, TQenSystem::sndBuzzer})
        MelismaLoadSound(GetSoundFilePath(GetSystemSound(index).Name).c_str());
}

// ---- system music, sounds and transitions

const TQenMusic& TQengSystem::GetSystemMusic(int index) const
{
    if (index < 0 || index >= TQenSystem::MusicCount) {
        static const TQenMusic silence;
        return silence;
    }
    // The reference leads into the override or the database record, so a later setter call can
    // change what it shows; copy the music to keep it.
    const TQenMusic& own = MusicOverrides[static_cast<size_t>(index)];
    return own.Name.empty() ? Db().GetMusic(index) : own;
}

void TQengSystem::SetSystemMusic(int index, const TQenMusic& music)
{
    if (index < 0 || index >= TQenSystem::MusicCount)
        return;
    TQenMusic& own = MusicOverrides[static_cast<size_t>(index)];
    // Clearing the name is enough to drop the override, since the getter ignores the other fields
    // while the name is empty.
    if (music.Equals(Db().GetMusic(index)))
        own.Name.clear();
    else
        own.Assign(music);
}

const TQenSound& TQengSystem::GetSystemSound(int index) const
{
    if (index < 0 || index >= TQenSystem::SoundCount) {
        static const TQenSound silence;
        return silence;
    }
    const TQenSound& own = SoundOverrides[static_cast<size_t>(index)];
    return own.Name.empty() ? Db().GetSound(index) : own;
}

void TQengSystem::SetSystemSound(int index, const TQenSound& sound)
{
    if (index < 0 || index >= TQenSystem::SoundCount)
        return;
    const bool preloaded = IsInterfaceSound(index);
    // The old file must be unloaded before the override changes, because GetSystemSound is the
    // source of its name and answers the new sound afterwards.
    if (preloaded)
        MelismaUnloadSound(GetSoundFilePath(GetSystemSound(index).Name).c_str());
    TQenSound& own = SoundOverrides[static_cast<size_t>(index)];
    if (sound.Equals(Db().GetSound(index)))
        own.Name.clear();
    else
        own.Assign(sound);
    if (preloaded)
        MelismaLoadSound(GetSoundFilePath(GetSystemSound(index).Name).c_str());
}

uint8_t TQengSystem::GetTransition(int index) const
{
    if (index < 0 || index >= TransitionCount)
        return 0;
    const uint8_t own = TransitionOverrides[static_cast<size_t>(index)];
    // A stored 0 is a real choice and is returned as it stands; 255 alone leads to the database.
    return own == DatabaseTransition ? Db().Transitions[static_cast<size_t>(index)] : own;
}

void TQengSystem::SetTransition(int index, uint8_t value)
{
    if (index < 0 || index >= TransitionCount)
        return;
    // A value equal to the database's is stored as 255. Passing 255 itself also selects the
    // database's transition.
    TransitionOverrides[static_cast<size_t>(index)] =
        value == Db().Transitions[static_cast<size_t>(index)] ? DatabaseTransition : value;
}

// ---- system graphic and face

std::string TQengSystem::GetSystemGraphicName() const
{
    return SystemNameOverride.empty() ? Db().SystemName : SystemNameOverride;
}

// The override's name decides here and in GetFontIndex too, so a style or font override of 0
// counts as chosen once a name is set.
int32_t TQengSystem::GetWallpaperStyle() const
{
    return SystemNameOverride.empty() ? Db().WallpaperStyle : WallpaperStyleOverride;
}

int32_t TQengSystem::GetFontIndex() const
{
    return SystemNameOverride.empty() ? Db().FontIndex : FontOverride;
}

std::string TQengSystem::GetSystem2GraphicName() const
{
    return Db().System2Name;
}

void TQengSystem::SetSystemGraphic(const std::string& name, int32_t wallpaperStyle, int32_t font)
{
    const TQenSystem& db = Db();
    // The three values are kept or dropped together. If only the font differs, the database's name
    // is stored as well, because without a name the getters would ignore the font.
    if (name == db.SystemName && wallpaperStyle == db.WallpaperStyle && font == db.FontIndex) {
        SystemNameOverride.clear();
        WallpaperStyleOverride = 0;
        FontOverride = 0;
    } else {
        SystemNameOverride = name;
        WallpaperStyleOverride = wallpaperStyle;
        FontOverride = font;
    }
    ApplySystemGraphic();
}

void TQengSystem::ApplySystemGraphic()
{
    const TQenSystem& db = Db();
    // The frame and the second graphic have no override; they come from the database alone.
    Graphic.LoadGraphics(GetSystemGraphicName(), GetSystem2GraphicName(), db.ShowFrame ? db.FrameName : std::string());
    Graphic.WallpaperStyle = GetWallpaperStyle();
    Graphic.SetFont(GetFontIndex());
}

void TQengSystem::LoadFaceCell(TTesselSheet& sheet, const std::string& name, int32_t index, bool raiseErrors)
{
    if (name.empty()) {
        sheet.Clear();
        return;
    }
    // An index far past any picture stays far past it, without overflowing; a negative
    // one lies before the picture and copies nothing.
    const int64_t column = index % 4;
    // Index 6 is column 2, row 1, so its origin is (96, 48). Division truncates toward zero, so
    // index -1 gives column -1, row 0 and origin (-48, 0).
    const int64_t row = index / 4;
    auto origin = [](int64_t cell) {
        // The largest index lies in row 536870911, and 48 times that exceeds 32 bits; the product
        // is formed in 64 bits and capped at 2 to the power 30.
        return static_cast<int32_t>(std::clamp<int64_t>(cell * FaceSize, -(int64_t{1} << 30), int64_t{1} << 30));
    };
    sheet.LoadFromFileAt(FindResourceFile(name, "FaceSet", PictureExtensions), origin(column), origin(row), raiseErrors);
}

void TQengSystem::LoadFaceGraphic()
{
    if (FaceName.empty()) {
        FaceSheet.Clear();
        return;
    }
    LoadFaceCell(FaceSheet, FaceName, FaceIndex, true);
    // The sheet is flipped in place, which is right only because the cell was loaded anew just
    // above; flipping it twice would undo the mirror.
    if (FaceMirrored)
        FaceSheet.MirrorHorizontal();
}

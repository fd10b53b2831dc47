/*
 * Builds and owns the state of the running game, publishes it through global pointers, and writes
 * or reads it as one save file. A file is a magic string followed by chunks of id, byte length and
 * body; writer and reader both use the table from Chunks() to match ids with objects. A load
 * snapshots the current state in memory, resets, reads, and returns to the snapshot if reading
 * fails. With HeaderOnly set, the same reader stops after the summary chunk, which is how slots
 * are listed.
 */
#include "game/QGD_SaveData.h"

#include <cstdio>

#include "data/Catalog.h"
#include "data/Folders.h"
#include "data/QD_MapTree.h"
#include "data/Stream.h"
#include "data/StreamUtils.h"
#include "game/QGD_CmnEvent.h"
#include "game/QGD_Links.h"
#include "game/QGD_Scripter.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/SysUtils.h"
#include "game/QGD_Event.h"
#include "game/QGD_Map.h"
#include "game/QGD_Monster.h"
#include "game/QGD_Panorama.h"
#include "game/QGD_Party.h"
#include "game/QGD_Picture.h"
#include "game/QGD_Screen.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Ship.h"

// Unlike the other globals here, this one is neither set by the constructor nor cleared by the
// destructor.
TQengSaveData* GameSaveData = nullptr;

// Each global is set as soon as its object exists, so constructors further down can already reach
// the earlier ones. Moving a line changes what they find.
TQengSaveData::TQengSaveData()
    : System(std::make_unique<TQengSystem>()), Teleport(std::make_unique<TQengTeleport>())
{
    GameSystem = System.get();
    SystemGraphic = &System->Graphic;
    GameTeleport = Teleport.get();
    // The actors before the party info: the party's faces come from them.
    Player = std::make_unique<TQengPlayer>();
    GamePlayer = Player.get();
    PartyInfo = std::make_unique<TQengPartyInfo>();
    GamePartyInfo = PartyInfo.get();
    Monsters = std::make_unique<TQengMonster>();
    BattleMonsters = Monsters.get();
    Panorama = std::make_unique<TQengPanorama>();
    GamePanorama = Panorama.get();
    Picture = std::make_unique<TQengPicture>();
    GamePicture = Picture.get();
    Screen = std::make_unique<TQengScreen>();
    GameScreen = Screen.get();
    Party = std::make_unique<TQengParty>();
    GameParty = Party.get();
    // The vehicles after the party.
    Boat = std::make_unique<TQengShip>(TQengShip::vkBoat);
    Ship = std::make_unique<TQengShip>(TQengShip::vkShip);
    Airship = std::make_unique<TQengShip>(TQengShip::vkAirship);
    GameBoat = Boat.get();
    GameShip = Ship.get();
    GameAirship = Airship.get();
    Map = std::make_unique<TQengMap>();
    GameMap = Map.get();
    MapScript = std::make_unique<TQengScripter>();
    MapScripter = MapScript.get();
    CommonEvents = std::make_unique<TQengCommonEvent>();
    GameCommonEvent = CommonEvents.get();
    BattleScript = std::make_unique<TQengBattleScripter>();
    BattleScripter = BattleScript.get();
}

// This body runs before the owning members are destroyed, so the globals are already null while
// the objects go away.
TQengSaveData::~TQengSaveData()
{
    BattleScripter = nullptr;
    GameCommonEvent = nullptr;
    MapScripter = nullptr;
    GameMap = nullptr;
    GameParty = nullptr;
    GameTeleport = nullptr;
    // Left alone if it has been pointed at some other graphic in the meantime.
    if (SystemGraphic == &System->Graphic)
        SystemGraphic = nullptr;
    GameScreen = nullptr;
    GamePicture = nullptr;
    GamePanorama = nullptr;
    BattleMonsters = nullptr;
    GamePartyInfo = nullptr;
    GamePlayer = nullptr;
    GameBoat = GameShip = GameAirship = nullptr;
    GameSystem = nullptr;
}

// Empties the objects in place instead of rebuilding them, so the global pointers stay valid.
// Monsters and BattleScript have no chunk of their own in Chunks(), so a load relies on this to
// empty them.
void TQengSaveData::Reset()
{
    Header.Clear();
    System->Clear();
    Screen->Clear();
    Picture->Reset();
    Party->Clear();
    Boat->Clear();
    Ship->Clear();
    Airship->Clear();
    Player->Reset();
    PartyInfo->Clear();
    Teleport->Reset();
    Map->Clear();
    Map->Events->Clear();
    Panorama->Clear();
    MapScript->Clear();
    CommonEvents->Reset();
    Monsters->Clear();
    BattleScript->Clear();
}

void TQengSaveData::NewGame()
{
    Reset();
    // Zero stands for both a missing map tree and a missing start position; past the check below,
    // MapTree is therefore known to be non-null.
    const int32_t map = MapTree ? MapTree->StartPositions->GetStartMap(0) : 0;
    if (map == 0)
        throw Exception("Vous devez définir une position de départ pour votre équipe.");
    FieldLink().RequestTransfer(map, MapTree->StartPositions->GetStartX(0), MapTree->StartPositions->GetStartY(0), 0);
    FieldLink().PerformTransfer();
}

// Also creates the folder, even when the caller only wants to look for a file.
std::string TQengSaveData::GetSaveFileName(int32_t slot)
{
    std::string folder = GameFolder;
    // A game folder that cannot be written keeps its saves in the user's documents too.
    if (ExeReadOnly || platform::IsReadOnlyFile(GameFolder))
        folder = IncludeBackslash(GetMyDocumentsFolder()) + GameFolderName + "/";
    platform::CreateFolders(folder);
    char name[32];
    // At least two digits: slot 3 gives Save03.qsd, slot 12 gives Save12.qsd. The name is appended
    // directly, so the folder must end in a separator.
    std::snprintf(name, sizeof name, "Save%.2d.qsd", static_cast<int>(slot));
    return folder + name;
}

namespace {

// Written first and compared on every read; changing it makes existing saves unreadable.
const char* const kMagic = "QenSaveData";
// The string table's text for a file that is no save file.
const char* const kNotASaveFile = "Un script d'évènement fait référence à un \"Shigunechi\" qui n'existe pas.";
// A slot's summary lies at the start of its file; more is never read for the slot list.
constexpr size_t kHeaderReadLimit = 64 * 1024;

}  // namespace

// The reader indexes this table by id minus FirstChunk, so entries must stay in id order without
// gaps: counting from 100, id 103 takes entry 3, the pictures. An entry fills either Record or
// List, depending on which interface its object is saved through.
std::array<TQengSaveChunk, TQengSaveData::ChunkCount> TQengSaveData::Chunks()
{
    return {{
        {100, &Header, nullptr},
        {101, System.get(), nullptr},
        {102, Screen.get(), nullptr},
        {103, nullptr, Picture.get()},
        {104, Party.get(), nullptr},
        {105, Boat.get(), nullptr},
        {106, Ship.get(), nullptr},
        {107, Airship.get(), nullptr},
        {108, nullptr, Player.get()},
        {109, PartyInfo.get(), nullptr},
        {110, nullptr, Teleport.get()},
        {111, Map.get(), nullptr},
        {112, Panorama.get(), nullptr},
        {113, MapScript.get(), nullptr},
        {114, nullptr, CommonEvents.get()},
    }};
}

void TQengSaveData::WriteToStream(TMemoryStream& stream)
{
    WriteString(stream, kMagic);
    // Must come before the loop, since the summary is the first chunk written.
    Header.Fill();
    for (const TQengSaveChunk& chunk : Chunks()) {
        // The body is built apart because its length is written ahead of it.
        TMemoryStream body;
        if (chunk.Record)
            chunk.Record->SaveToStream(body);
        else if (chunk.List)
            chunk.List->SaveToStream(body);
        else
            body.WriteByte(0);
        WriteVarInt(stream, static_cast<uint32_t>(chunk.Id), false);
        WriteVarInt(stream, static_cast<uint32_t>(body.Size()), false);
        stream.WriteBuffer(body.Data(), body.Size());
    }
}

// Bad data throws; false is returned only in header mode, when no summary chunk was found. Chunks
// absent from the file leave their objects untouched, so callers reset them beforehand.
bool TQengSaveData::ReadFromStream(TMemoryStream& stream)
{
    // What the records may cost in memory follows the file's size, as for the game's files.
    const TRecordBudget budget(stream.Size());
    std::string magic;
    ReadString(stream, magic);
    if (magic != kMagic)
        throw EReadError(kNotASaveFile);
    const auto chunks = Chunks();
    int32_t last = 0;
    while (stream.Position() < stream.Size()) {
        const int32_t id = ReadVarInt(stream);
        const int32_t length = ReadVarInt(stream);
        // Guarantees that the jump to the end of the chunk stays inside the stream.
        if (length < 0 || static_cast<size_t>(length) > stream.Remaining())
            throw EReadError();
        const size_t start = stream.Position();
        if (id >= FirstChunk && id < FirstChunk + ChunkCount) {
            // The map and the interpreters are read after the party that says whether
            // they still belong to the map file: the order is part of the format.
            if (id <= last)
                throw EReadError();
            // Ids must strictly rise, but may be missing: 104 after 101 passes, a second 104
            // throws. Ids outside the table are skipped and do not count here.
            last = id;
            const TQengSaveChunk& chunk = chunks[static_cast<size_t>(id - FirstChunk)];
            if (!HeaderOnly || id == FirstChunk) {
                TReadWindow window(stream, static_cast<size_t>(length));
                if (chunk.Record)
                    chunk.Record->LoadFromStream(stream);
                else if (chunk.List)
                    chunk.List->LoadFromStream(stream);
                // Waits for the pictures, which follow the screen's own chunk 102.
                if (id == 103)
                    Screen->ApplyWeatherPalette();
            }
        }
        // Goes to the stated end however much the object consumed, which also steps over unknown
        // chunks.
        stream.SetPosition(start + static_cast<size_t>(length));
        if (HeaderOnly && id == FirstChunk)
            return true;
    }
    if (HeaderOnly)
        return false;
    // Every member of the party is an actor of the database.
    for (int32_t i = 0; i < PartyInfo->MemberCount; ++i) {
        // Id 0 is an empty place and needs no actor.
        const int32_t id = PartyInfo->GetMemberId(i);
        if (id != 0 && !Player->FindItem(id))
            throw EReadError(msg::Player);
    }
    Screen->RestoreAnimation();
    return true;
}

// Everything is serialized in memory first, so an exception while writing the records leaves the
// file on disk untouched.
void TQengSaveData::SaveToFile(const std::string& path)
{
    TMemoryStream stream;
    WriteToStream(stream);
    stream.SaveToFile(path);
}

void TQengSaveData::SaveGame(int32_t slot)
{
    SaveToFile(GetSaveFileName(slot));
}

void TQengSaveData::LoadFromFile(const std::string& path)
{
    TMemoryStream file;
    // Read before any state changes: if this throws, the game in play has not been touched.
    file.LoadFromFile(path);
    if (HeaderOnly) {
        ReadFromStream(file);
        return;
    }
    // A damaged file is found only while it is read into play: the game in play is kept
    // in memory, with the same writer, and read back when the file fails.
    TMemoryStream kept;
    WriteToStream(kept);
    Reset();
    try {
        ReadFromStream(file);
        // A saved game stands on a map.
        if (GameParty->MapId == 0)
            throw Exception("Un script d'évènement fait référence à une carte qui n'existe pas.");
    } catch (...) {
        try {
            // The failed read may have filled some of the objects already, so they are emptied
            // again before the snapshot goes in.
            Reset();
            // Writing left the position at the end of the snapshot.
            kept.SetPosition(0);
            ReadFromStream(kept);
        } catch (...) {
            // What stops our own bytes stopped the file too: the file's error tells.
        }
        // The inner handler has finished by now, so this rethrows the error from the file, even
        // after a successful restore.
        throw;
    }
}

// Returns false only for a missing file; a damaged one throws from LoadFromFile.
bool TQengSaveData::LoadGame(int32_t slot)
{
    // ReadSaveHeader leaves this flag set, and a load would then stop after the summary.
    HeaderOnly = false;
    const std::string path = GetSaveFileName(slot);
    if (!platform::FileExists(path))
        return false;
    LoadFromFile(path);
    return true;
}

// Replaces Header with the slot's summary and leaves the rest of the game state alone. The head
// may be cut off in a later chunk, which does no harm because the reader returns right after the
// summary.
bool TQengSaveData::ReadSaveHeader(int32_t slot)
{
    Header.Clear();
    HeaderOnly = true;
    const std::string path = GetSaveFileName(slot);
    std::vector<uint8_t> head;
    if (!platform::FileExists(path) || !platform::ReadFileHead(path, kHeaderReadLimit, head))
        return false;
    try {
        TMemoryStream stream(std::move(head));
        if (ReadFromStream(stream))
            return true;
    } catch (const std::exception&) {
    }
    // A summary that cannot be read whole shows as an empty slot.
    Header.Clear();
    return false;
}

// On true, Header still holds this slot's summary for the caller to show. A save time of 0 counts
// as empty.
bool TQengSaveData::SlotInUse(int32_t slot)
{
    return ReadSaveHeader(slot) && Header.SaveTime > 0;
}

// Maps field ids to members. Faces alternate name and index: 25 gives (25 - 21) / 2 = 2 and 26
// gives (26 - 22) / 2 = 2, both the third place. Unknown ids are ignored.
void TQengSaveHeader::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetDouble(&SaveTime, 0); break;
    case 11: field.SetString(&LeaderName, true); break;
    case 12: field.SetInteger(&LeaderLevel, 0); break;
    case 13: field.SetInteger(&LeaderHp, 0); break;
    case 21: case 23: case 25: case 27: field.SetString(&FaceNames[static_cast<size_t>((id - 21) / 2)], true); break;
    case 22: case 24: case 26: case 28: field.SetInteger(&FaceIndices[static_cast<size_t>((id - 22) / 2)], 0); break;
    default: break;
    }
}

// Takes the summary from the current party; without a party info only the time is set.
void TQengSaveHeader::Fill()
{
    Clear();
    SaveTime = platform::Services().Clock->LocalDateTime();
    if (!GamePartyInfo)
        return;
    if (const TQengPlayerItem* leader = GamePartyInfo->GetMember(0)) {
        LeaderName = leader->GetName();
        LeaderLevel = leader->GetLevel();
        LeaderHp = leader->Hp;
    }
    // Faces keep their party position, so an empty place stays blank and later members do not move
    // up.
    for (int32_t i = 0; i < TQengPartyInfo::MaxMembers; ++i) {
        if (const TQengPlayerItem* member = GamePartyInfo->GetMember(i)) {
            FaceNames[static_cast<size_t>(i)] = member->GetFaceName();
            FaceIndices[static_cast<size_t>(i)] = member->GetFaceIndex();
        }
    }
}

void TQengSaveHeader::Clear()
{
    SaveTime = 0;
    LeaderName.clear();
    LeaderLevel = LeaderHp = 0;
    FaceNames = {};
    FaceIndices = {};
}

// Positions 0 to 3 are valid; others give an empty string.
std::string TQengSaveHeader::GetFaceName(int32_t position) const
{
    return position >= 0 && position < 4 ? FaceNames[static_cast<size_t>(position)] : std::string();
}

// Gives 0 outside positions 0 to 3, the same value a cleared place holds.
int32_t TQengSaveHeader::GetFaceIndex(int32_t position) const
{
    return position >= 0 && position < 4 ? FaceIndices[static_cast<size_t>(position)] : 0;
}

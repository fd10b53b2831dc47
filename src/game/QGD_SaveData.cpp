#include "game/QGD_SaveData.h"

#include <cstdio>

#include "data/Folders.h"
#include "data/QD_MapTree.h"
#include "data/Stream.h"
#include "data/StreamUtils.h"
#include "game/QGD_CmnEvent.h"
#include "game/QGD_Links.h"
#include "game/QGD_Scripter.h"
#include "platform/Files.h"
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

TQengSaveData* GameSaveData = nullptr;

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
    MapParty = GameParty;
    // The vehicles after the party.
    Boat = std::make_unique<TQengShip>(TQengShip::vkBoat);
    Ship = std::make_unique<TQengShip>(TQengShip::vkShip);
    Airship = std::make_unique<TQengShip>(TQengShip::vkAirship);
    GameBoat = Boat.get();
    GameShip = Ship.get();
    GameAirship = Airship.get();
    MapVehicles = {GameBoat, GameShip, GameAirship};
    Map = std::make_unique<TQengMap>();
    GameMap = Map.get();
    MapScript = std::make_unique<TQengScripter>();
    MapScripter = MapScript.get();
    CommonEvents = std::make_unique<TQengCommonEvent>();
    GameCommonEvent = CommonEvents.get();
    BattleScript = std::make_unique<TQengBattleScripter>();
    BattleScripter = BattleScript.get();
}

TQengSaveData::~TQengSaveData()
{
    BattleScripter = nullptr;
    GameCommonEvent = nullptr;
    MapScripter = nullptr;
    GameMap = nullptr;
    if (MapParty == GameParty)
        MapParty = nullptr;
    GameParty = nullptr;
    GameTeleport = nullptr;
    if (SystemGraphic == &System->Graphic)
        SystemGraphic = nullptr;
    GameScreen = nullptr;
    GamePicture = nullptr;
    GamePanorama = nullptr;
    BattleMonsters = nullptr;
    GamePartyInfo = nullptr;
    GamePlayer = nullptr;
    MapVehicles = {};
    GameBoat = GameShip = GameAirship = nullptr;
    GameSystem = nullptr;
}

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
    const int32_t map = MapTree ? MapTree->StartPositions->GetStartMap(0) : 0;
    if (map == 0)
        throw Exception("Vous devez définir une position de départ pour votre équipe.");
    FieldLink().RequestTransfer(map, MapTree->StartPositions->GetStartX(0), MapTree->StartPositions->GetStartY(0), 0);
    FieldLink().PerformTransfer();
}

std::string TQengSaveData::GetSaveFileName(int32_t slot)
{
    std::string folder = GameFolder;
    if (ExeReadOnly)
        folder = IncludeBackslash(GetMyDocumentsFolder()) + GameFolderName + "/";
    platform::CreateFolders(folder);
    char name[32];
    std::snprintf(name, sizeof name, "Save%.2d.qsd", static_cast<int>(slot));
    return folder + name;
}

bool TQengSaveData::ReadSaveHeader(int32_t slot)
{
    Header.Clear();
    HeaderOnly = true;
    const std::string path = GetSaveFileName(slot);
    if (!platform::FileExists(path))
        return false;
    try {
        TMemoryStream stream;
        stream.LoadFromFile(path);
        std::string magic;
        ReadString(stream, magic);
        if (magic != "QenSaveData")
            return false;
        while (stream.Position() < stream.Size()) {
            const int32_t id = ReadVarInt(stream);
            const int32_t length = ReadVarInt(stream);
            if (length < 0 || static_cast<size_t>(length) > stream.Size() - stream.Position())
                return false;
            const size_t start = stream.Position();
            if (id == 100) {
                TReadWindow window(stream, static_cast<size_t>(length));
                Header.LoadFromStream(stream);
                return true;
            }
            stream.SetPosition(start + static_cast<size_t>(length));
        }
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool TQengSaveData::SlotInUse(int32_t slot)
{
    return ReadSaveHeader(slot) && Header.SaveTime > 0;
}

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

void TQengSaveHeader::Clear()
{
    SaveTime = 0;
    LeaderName.clear();
    LeaderLevel = LeaderHp = 0;
    FaceNames = {};
    FaceIndices = {};
}

std::string TQengSaveHeader::GetFaceName(int32_t position) const
{
    return position >= 0 && position < 4 ? FaceNames[static_cast<size_t>(position)] : std::string();
}

int32_t TQengSaveHeader::GetFaceIndex(int32_t position) const
{
    return position >= 0 && position < 4 ? FaceIndices[static_cast<size_t>(position)] : 0;
}

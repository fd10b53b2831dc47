#include "DemoMap.h"

#include "DemoScript.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"

using namespace demo;

namespace {

constexpr uint16_t Grass = 5000;       // lower chip 18
constexpr uint16_t Forest = 5048;      // lower chips 66..89: forest that can be walked
constexpr uint16_t DeepForest = 5072;  // lower chips 90..113: forest that stops walkers
constexpr uint16_t Wall = 5096;        // lower chips 114..137: stone walls
constexpr uint16_t Counter = 5119;     // lower chip 137: the counter's picture
constexpr uint16_t CounterTop = 10143; // upper chip 143: drawn empty, the counter spoken across
constexpr uint16_t Floor = 5120;       // lower chips 138..161: stone floor
constexpr uint16_t Path = 4000;        // the first autotile
constexpr uint16_t Lake = 0;           // shallow water
constexpr uint16_t DeepLake = 2000;
constexpr uint16_t Flowers = 10001;

// Directions of the transfer command: 1 up, 2 right, 3 down, 4 left.
enum : int32_t { faceUp = 1, faceDown = 3 };

// The objects of the sheet "Objects", by character.
enum : int32_t { objDoor = 0, objMagicDoor = 1, objChest = 2, objCrystal = 3, objStatue = 4 };
// The people of the sheet "People", by character.
enum : int32_t { pplMira = 1, pplTomas = 2, pplSeer = 3, pplKeeper = 4, pplMerchant = 5, pplSage = 6, pplGuard = 7 };

void Paint(TQenMapLayer& layer, int32_t x, int32_t y, uint16_t id)
{
    layer.Brush = id;
    layer.ReshapeAround(x, y);
}

void Fill(TQenMapLayer& layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t id)
{
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            layer.SetTile(x, y, id);
}

void Size(TQenMap& map, int32_t width, int32_t height, uint16_t ground)
{
    map.Width = width;
    map.Height = height;
    map.ChipSet = 1;
    map.LowerLayer->SetSize(width, height);
    map.UpperLayer->SetSize(width, height);
    std::fill(map.LowerLayer->Tiles.begin(), map.LowerLayer->Tiles.end(), ground);
}

// An event with its first page standing on the party's level, started by the action key.
TQenEventPageItem& Event(TQenMap& map, int32_t id, const char* name, int32_t x, int32_t y)
{
    TQenEventItem& event = *map.Events->GetOrAddItem(id);
    event.Name = name;
    event.X = x;
    event.Y = y;
    TQenEventPageItem& page = *event.Pages->GetItem(0);
    page.Layer = 1;
    return page;
}

// A further page of an event, shown while switch id is on.
TQenEventPageItem& PageOnSwitch(TQenMap& map, int32_t eventId, int32_t pageId, int32_t switchId)
{
    TQenEventPageItem& page = *map.Events->GetOrAddItem(eventId)->Pages->GetOrAddItem(pageId);
    page.Condition->Flags = TQenEventCondition::cndSwitchA;
    page.Condition->SwitchA = switchId;
    return page;
}

void Look(TQenEventPageItem& page, const char* sheet, int32_t index, uint8_t direction = 2)
{
    page.GraphicName = sheet;
    page.GraphicIndex = index;
    page.Direction = direction;
}

// A door that the party walks into: it plays the door's sound and transfers.
void Door(TQenMap& map, int32_t id, int32_t x, int32_t y, int32_t toMap, int32_t toX, int32_t toY, int32_t facing)
{
    TQenEventPageItem& page = Event(map, id, "Door", x, y);
    Look(page, "Objects", objDoor);
    page.Trigger = 1;
    TDemoScript s(page.Lines);
    s.Text(cmPlaySound, "Door", {100, 100, 50});
    s.Add(cmTransfer, {toMap, toX, toY, facing});
    s.End();
}

// A magic door to the shrine: it remembers the cell the party stands on and the shrine's
// exit brings the party back there.
void MagicDoor(TQenMap& map, int32_t id, int32_t x, int32_t y)
{
    TQenEventPageItem& page = Event(map, id, "Magic door", x, y);
    Look(page, "Objects", objMagicDoor);
    page.Trigger = 1;
    page.AnimationType = 1;  // shimmers while standing
    TDemoScript s(page.Lines);
    s.Add(cmStorePlace, {varMap, varX, varY});
    s.Text(cmPlaySound, "Chime", {100, 100, 50});
    s.Add(cmTransfer, {mapShrine, 7, 9, faceUp});
    s.End();
}

void BuildMeadow(TQenMap& map)
{
    constexpr int32_t W = 40, H = 30;
    Size(map, W, H, Grass);
    TQenMapLayer& lower = *map.LowerLayer;
    TQenMapLayer& upper = *map.UpperLayer;
    // A forest rim, a thicket in the south behind a hedge of deep forest with a gap at its
    // east end, and a clearing in the south-east that only the airship reaches.
    for (int32_t x = 0; x < W; ++x)
        for (int32_t y = 0; y < H; ++y)
            if (x < 2 || y < 2 || x >= W - 2 || y >= H - 2 || (y >= 21 && x < 20))
                lower.SetTile(x, y, Forest + (x + y) % 3);
    Fill(lower, 2, 20, 18, 21, DeepForest);
    Fill(lower, 30, 19, 38, 28, DeepForest);
    Fill(lower, 33, 21, 36, 26, Grass);
    // The lake with its deep middle and an island.
    for (int32_t y = 6; y < 18; ++y)
        for (int32_t x = 20; x < 32; ++x)
            Paint(lower, x, y, Lake);
    for (int32_t y = 8; y < 16; ++y)
        for (int32_t x = 22; x < 30; ++x)
            Paint(lower, x, y, DeepLake);
    for (int32_t y = 10; y < 13; ++y)
        for (int32_t x = 25; x < 28; ++x)
            Paint(lower, x, y, Grass);
    // The house, its path to the start and on to the shore, and a ring of stones on the
    // east shore around the second magic door.
    Fill(lower, 4, 3, 10, 8, Wall);
    for (int32_t y = 8; y < 14; ++y)
        Paint(lower, 6, y, Path);
    for (int32_t x = 2; x < 20; ++x)
        Paint(lower, x, 14, Path);
    for (const auto& [x, y] : {std::pair{34, 4}, {36, 4}, {33, 5}, {37, 5}})
        lower.SetTile(x, y, Wall);
    for (const auto& [x, y] : {std::pair{4, 10}, {12, 17}, {15, 7}, {9, 12}, {26, 11}, {34, 23}})
        upper.SetTile(x, y, Flowers);

    // Greets the party once, gives it its first things and starts the clock.
    TQenEventPageItem& greet = Event(map, 1, "Welcome", 6, 13);
    greet.Layer = 0;
    greet.Trigger = 3;
    {
        TDemoScript s(greet.Lines);
        s.Face("Faces", faceAria).Say({"Aria: A fine morning in the meadow!", "Bram, shall we look around?"});
        s.Face("Faces", faceBram).Say({"Bram: Take these for the road:", "potions, a tent, a buckler and a", "scroll that brings us back here."});
        s.NoFace();
        s.Add(cmItems, {0, 0, itPotion, 0, 3}).Add(cmItems, {0, 0, itTent, 0, 1});
        s.Add(cmItems, {0, 0, itBuckler, 0, 1}).Add(cmItems, {0, 0, itReturnScroll, 0, 1});
        s.Add(cmGold, {0, 0, 100});
        s.Add(cmTeleportTargets, {0, mapMeadow, 6, 14, 0, 1});
        s.Add(cmEscapeTarget, {mapMeadow, 6, 14, 0, 1});
        s.Switch(swGreeted, true).Switch(swClock, true);
        s.End();
    }
    PageOnSwitch(map, 1, 2, swGreeted).Layer = 0;

    // Mira wanders the meadow and asks for help; the answer sets a switch.
    TQenEventPageItem& mira = Event(map, 2, "Mira", 11, 17);
    Look(mira, "People", pplMira);
    mira.MoveType = 1;
    {
        TDemoScript s(mira.Lines);
        s.Face("Faces", faceMira).Say({"Mira: Good morning! Have you seen", "my brother Tomas?"});
        s.Add(cmChoices, {2});
        s.Text(cmChoiceCase, "I will look for him.", {0}).In();
        s.Switch(swPromised, true);
        s.Say({"Mira: Thank you! He went to pick", "flowers by the house."});
        s.Out();
        s.Text(cmChoiceCase, "Not now.", {1}).In();
        s.Say({"Mira: Oh... come back later, then."});
        s.Out();
        s.NoFace();
        s.End();
    }

    // Tomas shows up by the house once Mira has asked for help.
    TQenEventPageItem& tomas = PageOnSwitch(map, 3, 2, swPromised);
    {
        TQenEventItem& event = *map.Events->GetOrAddItem(3);
        event.Name = "Tomas";
        event.X = 3;
        event.Y = 10;
        event.Pages->GetItem(0)->Layer = 0;
    }
    Look(tomas, "People", pplTomas, 1);
    tomas.Layer = 1;
    {
        TDemoScript s(tomas.Lines);
        s.Face("Faces", faceTomas).Say({"Tomas: Mira sent you? I lost track", "of time among the flowers.", "I will go home at once!"});
        s.NoFace();
        s.End();
    }

    // The seer works wonders: tint, shake, a picture, rain, a sound and a movie.
    TQenEventPageItem& seer = Event(map, 4, "Seer", 11, 10);
    Look(seer, "People", pplSeer);
    {
        TDemoScript s(seer.Lines);
        s.Face("Faces", faceSeer).Say({"Seer: Would you see a wonder?"}).NoFace();
        s.Add(cmTint, {130, 70, 90, 80, 10, 1});
        s.Add(cmShake, {5, 6, 10, 1});
        s.Text(cmShowPicture, "Star", {1, 0, 160, 120, 0, 100, 0, 1, 100, 100, 100, 100, 0, 0, 0, 0});
        s.Add(cmMovePicture, {1, 0, 160, 64, 0, 200, 40, 0, 100, 100, 100, 100, 1, 20, 20, 1, 40});
        s.Add(cmErasePicture, {1});
        s.Add(cmWeather, {1, 2}).Add(cmWait, {30}).Add(cmWeather, {0, 0});
        s.Text(cmPlaySound, "Chime", {100, 100, 50});
        s.Text(cmMovie, "Sparkle", {0, 96, 72, 128, 96});
        s.Add(cmTint, {100, 100, 100, 100, 10, 1});
        s.Face("Faces", faceSeer).Say({"Seer: The sky is calm again."}).NoFace();
        s.End();
    }

    Door(map, 5, 6, 7, mapHall, 10, 11, faceUp);
    MagicDoor(map, 6, 14, 6);
    MagicDoor(map, 7, 35, 5);

    // A chest on the island, opened once.
    TQenEventPageItem& chest = Event(map, 8, "Chest", 26, 10);
    Look(chest, "Objects", objChest);
    {
        TDemoScript s(chest.Lines);
        s.Text(cmPlaySound, "Chime", {100, 100, 50});
        s.Add(cmItems, {0, 0, itRing, 0, 1}).Add(cmItems, {0, 0, itEther, 0, 2});
        s.Say({"Found a Quick Ring and two Ethers!"});
        s.Switch(swChestOpened, true);
        s.End();
    }
    Look(PageOnSwitch(map, 8, 2, swChestOpened), "Objects", objChest, 1);
    map.Events->GetOrAddItem(8)->Pages->GetItemByID(2)->Layer = 1;

    // The guardian of the clearing fights the party; beaten, it leaves.
    TQenEventPageItem& guard = Event(map, 9, "Guardian", 34, 22);
    Look(guard, "People", pplGuard);
    {
        TDemoScript s(guard.Lines);
        s.Say({"Guardian: None shall pass without", "facing my creatures!"});
        s.Add(cmBattle, {0, trSlimeAndBat, 0, 2, 1, 0, 0, 1, 1});
        s.Add(cmVictory).In();
        s.Say({"Guardian: Well fought. The clearing", "is yours."});
        s.Switch(swGuardianBeaten, true);
        s.Out();
        s.Add(cmEscape).In();
        s.Say({"Guardian: Come back when you are ready."});
        s.Out();
        s.Add(cmDefeat).In();
        s.Add(cmRecoverAll, {0, 0});
        s.Say({"Guardian: Rest, and try again."});
        s.Out();
        s.End();
    }
    PageOnSwitch(map, 9, 2, swGuardianBeaten).Layer = 0;
}

// The village hall: the inn, the shop, the sage who names the hero and the save crystal.
void BuildHall(TQenMap& map)
{
    constexpr int32_t W = 20, H = 13;
    Size(map, W, H, Floor);
    TQenMapLayer& lower = *map.LowerLayer;
    Fill(lower, 0, 0, W, 2, Wall);
    Fill(lower, 0, 0, 1, H, Wall);
    Fill(lower, W - 1, 0, W, H, Wall);
    Fill(lower, 0, H - 1, W, H, Wall);
    // Counters before the keeper and the merchant.
    Fill(lower, 3, 4, 8, 5, Counter);
    Fill(lower, 12, 4, 17, 5, Counter);
    TQenMapLayer& upper = *map.UpperLayer;
    Fill(upper, 3, 4, 8, 5, CounterTop);
    Fill(upper, 12, 4, 17, 5, CounterTop);

    Door(map, 1, 10, 12, mapMeadow, 6, 8, faceDown);

    TQenEventPageItem& keeper = Event(map, 2, "Inn keeper", 5, 3);
    Look(keeper, "People", pplKeeper);
    {
        TDemoScript s(keeper.Lines);
        s.Add(cmInn, {0, 10});
        s.Add(cmStay).In();
        s.Face("Faces", faceKeeper).Say({"Keeper: Good morning! Sleep well?"}).NoFace();
        s.Out();
        s.Add(cmLeave).In();
        s.Face("Faces", faceKeeper).Say({"Keeper: Come again."}).NoFace();
        s.Out();
        s.End();
    }
    TQenEventPageItem& merchant = Event(map, 3, "Merchant", 14, 3);
    Look(merchant, "People", pplMerchant);
    {
        TDemoScript s(merchant.Lines);
        s.Add(cmShop, {0, 0, 0, 0, itPotion, itSword, itBuckler, itTent});
        s.End();
    }

    TQenEventPageItem& sage = Event(map, 4, "Sage", 3, 8);
    Look(sage, "People", pplSage, 1);
    {
        TDemoScript s(sage.Lines);
        s.Say({"Sage: Every hero needs a name.", "What is yours?"});
        s.Add(cmNameEntry, {1, 0, 1});
        s.End();
    }

    TQenEventPageItem& crystal = Event(map, 5, "Save crystal", 16, 8);
    Look(crystal, "Objects", objCrystal);
    crystal.AnimationType = 1;
    {
        TDemoScript s(crystal.Lines);
        s.Say({"A crystal hums softly. Your journey", "can be written into it."});
        s.Add(cmSaveMenu);
        s.End();
    }
}

// The shrine of the magic doors: a statue that heals, and the way back to where the
// party came from.
void BuildShrine(TQenMap& map)
{
    constexpr int32_t W = 15, H = 11;
    Size(map, W, H, Floor);
    TQenMapLayer& lower = *map.LowerLayer;
    Fill(lower, 0, 0, W, 2, Wall);
    Fill(lower, 0, 0, 1, H, Wall);
    Fill(lower, W - 1, 0, W, H, Wall);
    Fill(lower, 0, H - 1, W, H, Wall);

    TQenEventPageItem& exit = Event(map, 1, "Way back", 7, 10);
    Look(exit, "Objects", objMagicDoor);
    exit.Trigger = 1;
    exit.AnimationType = 1;
    {
        TDemoScript s(exit.Lines);
        s.Text(cmPlaySound, "Chime", {100, 100, 50});
        s.Add(cmTransferStored, {varMap, varX, varY, faceDown});
        s.End();
    }

    TQenEventPageItem& statue = Event(map, 2, "Statue", 7, 3);
    Look(statue, "Objects", objStatue);
    {
        TDemoScript s(statue.Lines);
        s.Add(cmFlash, {31, 31, 31, 31, 8, 1});
        s.Add(cmRecoverAll, {0, 0});
        s.Say({"A warm light fills the party."});
        s.End();
    }
}

TQenMapTreeItem& Node(TQenMapTree& tree, int32_t id, const char* name, int32_t parent)
{
    TQenMapTreeItem& node = *tree.GetOrAddItem(id);
    node.Name = name;
    node.Parent = parent;
    node.BattleBackgroundMode = 1;
    node.TeleportPermission = node.EscapePermission = node.SavePermission = 1;
    tree.Order.push_back(&node);
    return node;
}

void Music(TQenMapTreeItem& node, const char* name)
{
    node.MusicMode = 2;
    node.Music->Name = name;
}

}  // namespace

void WriteDemoMaps(const std::string& folder)
{
    const std::pair<int32_t, void (*)(TQenMap&)> maps[] = {
        {mapMeadow, BuildMeadow}, {mapHall, BuildHall}, {mapShrine, BuildShrine}};
    for (const auto& [id, build] : maps) {
        TQenMap map(id);
        build(map);
        map.SaveToFile(folder + TQenBaseMapUnit::FileNameOf(id));
    }

    TQenMapTree tree;
    TQenMapTreeItem& meadow = Node(tree, mapMeadow, "Meadow", 0);
    Music(meadow, "Meadow");
    meadow.EncounterSteps = 20;
    Music(Node(tree, mapHall, "Village Hall", mapMeadow), "Hall");
    Node(tree, mapShrine, "Shrine", mapMeadow).MusicMode = 1;
    // The thicket behind the hedge is where monsters roam.
    TQenMapTreeItem& thicket = Node(tree, mapThicket, "Thicket", mapMeadow);
    thicket.NodeType = TQenMapTreeItem::ntArea;
    thicket.Rectangle = {2, 21, 20, 28};
    thicket.MusicMode = 1;
    for (int32_t troop : {trSlimeAndBat, trTwoSlimes})
        thicket.Encounters->AppendItem()->MonsterGroup = troop;
    tree.SelectedNode = mapMeadow;
    tree.StartPositions->Starts[0] = {mapMeadow, 6, 14};
    tree.StartPositions->Starts[1] = {mapMeadow, 20, 14};  // the boat on the west shore
    tree.StartPositions->Starts[3] = {mapMeadow, 16, 11};  // the airship by the path
    tree.SaveToFile(folder + "SLM_RT.qmt");
}

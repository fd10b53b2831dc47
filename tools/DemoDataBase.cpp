/*
 * Builds the demo game's database in memory and saves it as one file. WriteDemoDataBase creates
 * the database object, and the Fill functions then write into its tables through the global Db
 * pointers, so none of them may run before that object exists. Records refer to each other by
 * number: the party names actors, actors name jobs, items and skills, troops name monsters, and
 * the tent item and its common event meet in one switch. Pictures, music and sounds are referred
 * to by bare name and have to match the files made for the demo.
 */
#include "DemoDataBase.h"

#include <algorithm>
#include <iterator>

#include "DemoScript.h"
#include "data/QD_DataBase.h"

using namespace demo;

namespace {

// The words the game shows, by chunk id.
const std::pair<int32_t, const char*> DemoTerms[] = {
    {2, "You strike first!"}, {4, "Could not escape!"}, {5, "Victory!"}, {6, "The party has fallen..."},
    {7, "experience gained."}, {8, "Found"}, {9, "gold."}, {10, "Found the item"}, {36, "reached level"},
    {37, "learned"}, {38, "appeared!"}, {39, "Miss"}, {92, "Owned"}, {93, "Equipped"}, {95, "G"},
    {101, "Fight"}, {102, "Auto"}, {103, "Escape"}, {106, "Items"}, {107, "Skills"}, {108, "Equipment"},
    {110, "Save"}, {112, "Quit"}, {114, "New Game"}, {115, "Continue"}, {117, "Shutdown"}, {118, "Status"},
    {119, "Row"}, {120, "Order"}, {121, "Wait on"}, {122, "Wait off"}, {123, "Level"}, {124, "HP"},
    {125, "SP"}, {126, "Normal"}, {127, "Exp"}, {128, "Lv"}, {129, "HP"}, {130, "SP"}, {131, "SP cost"},
    {132, "Attack"}, {133, "Defence"}, {134, "Spirit"}, {135, "Agility"}, {136, "Weapon"}, {137, "Shield"},
    {138, "Armour"}, {139, "Helmet"}, {140, "Accessory"}, {146, "Save to which file?"},
    {147, "Load which file?"}, {148, "File"}, {151, "Quit the game?"}, {152, "Yes"}, {153, "No"},
};

// Read by position, so the order is the order of the term numbers. The list has to be complete: a
// shorter one would compile and leave null pointers at its end.
const char* const ShopTerms[TQenVocabularyShop::TermCount] = {
    "Welcome!", "Anything else?", "Buy", "Sell", "Leave", "What would you like?", "How many?",
    "Thank you!", "What will you sell?", "How many?", "Thank you!",
};

// The empty third text holds its place, so that "Stay" and "Leave" keep their positions.
const char* const InnTerms[TQenVocabularyInn::TermCount] = {
    "A night's rest is", "for the party.", "", "Stay", "Leave",
};

void FillVocabulary(TQenVocabulary& voc)
{
    // The field is written through at once, so each id in DemoTerms must be one that TermField
    // knows.
    for (const auto& [id, text] : DemoTerms)
        *voc.TermField(id) = text;
    // Each set gets the same words, so it makes no difference which set a shop names; the inns
    // below are filled the same way.
    for (int32_t set = 0; set < TQenVocabulary::ShopSets; ++set)
        for (int k = 0; k < TQenVocabularyShop::TermCount; ++k)
            voc.GetShopTerms(set)->Terms[static_cast<size_t>(k)] = ShopTerms[k];
    for (int32_t set = 0; set < TQenVocabulary::InnSets; ++set)
        for (int k = 0; k < TQenVocabularyInn::TermCount; ++k)
            voc.GetInnTerms(set)->Terms[static_cast<size_t>(k)] = InnTerms[k];
}

void FillSystem(TQenSystem& sys)
{
    // Names carry no folder and no extension: the music "Title" is the file Music/Title.mid that
    // WriteDemoMusic makes, and the sound "Cursor" is Sound/Cursor.wav.
    sys.TitleName = "Title";
    sys.GameOverName = "GameOver";
    sys.SystemName = "Demo";
    sys.System2Name = "Demo";
    sys.GetMusic(TQenSystem::musTitle).Name = "Title";
    sys.GetMusic(TQenSystem::musBattle).Name = "Battle";
    sys.GetMusic(TQenSystem::musVictory).Name = "Fanfare";
    sys.GetMusic(TQenSystem::musInn).Name = "Fanfare";
    sys.GetMusic(TQenSystem::musBoat).Name = "Voyage";
    sys.GetMusic(TQenSystem::musShip).Name = "Voyage";
    sys.GetMusic(TQenSystem::musAirship).Name = "Voyage";
    // The three vehicles share one picture and differ by index; the boat keeps the index it has by
    // default.
    sys.BoatName = "Vehicle";
    sys.ShipName = "Vehicle";
    sys.ShipIndex = 1;
    sys.AirshipName = "Vehicle";
    sys.AirshipIndex = 2;
    // These are the ids of Aria and Bram, filled in by FillActors.
    sys.SetInitialParty({1, 2});
    sys.SetMenuCommands({1, 2, 3, 5, 4});
    sys.GetSound(TQenSystem::sndCursor).Name = "Cursor";
    sys.GetSound(TQenSystem::sndDecision).Name = "Decision";
    sys.GetSound(TQenSystem::sndCancel).Name = "Cancel";
    sys.GetSound(TQenSystem::sndBuzzer).Name = "Buzzer";
    sys.GetSound(TQenSystem::sndBattleStart).Name = "Encounter";
    sys.GetSound(TQenSystem::sndEscape).Name = "Cancel";
    sys.GetSound(TQenSystem::sndEnemyAttack).Name = "Slash";
    sys.GetSound(TQenSystem::sndEnemyDamaged).Name = "Hit";
    sys.GetSound(TQenSystem::sndAllyDamaged).Name = "Hit";
    sys.GetSound(TQenSystem::sndEvasion).Name = "Cursor";
    sys.GetSound(TQenSystem::sndEnemyDefeated).Name = "Defeated";
    sys.GetSound(TQenSystem::sndItemUse).Name = "Chime";
    sys.BattleTestBackdrop = "Plain";
    TQenTestPlayerItem* aria = sys.TestParty->AppendItem();
    aria->ActorID = 1;
    aria->Level = 5;
    // The five places are weapon, shield, armour, helmet and accessory, and 0 leaves a place
    // empty. Aria has the buckler here, though she starts the game without it.
    aria->Equipment = {itSword, itBuckler, itTunic, itCap, 0};
    TQenTestPlayerItem* bram = sys.TestParty->AppendItem();
    bram->ActorID = 2;
    bram->Level = 5;
    bram->Equipment = {0, 0, itTunic, 0, 0};
}

void FillTerms()
{
    // The table is sized before its items are fetched by id. Ids count from 1, and skills and
    // weapons refer to these two attributes by position.
    DbAttrib->SetCount(2);
    DbAttrib->GetItemByID(1)->Name = "Blade";
    TQenAttribItem& fire = *DbAttrib->GetItemByID(2);
    fire.Name = "Fire";
    fire.Kind = 1;

    DbStatus->SetCount(3);
    DbStatus->GetItemByID(1)->Name = "Down";
    TQenStatusItem& poison = *DbStatus->GetItemByID(2);
    poison.Name = "Poison";
    poison.Kind = 1;
    poison.Color = 3;
    poison.HPRate = 5;
    poison.FieldHPSteps = 4;
    poison.FieldHPAmount = 1;
    TQenStatusItem& sleep = *DbStatus->GetItemByID(3);
    sleep.Name = "Sleep";
    sleep.Restriction = 1;
    sleep.RecoveryChance = 30;
    sleep.DamageCureChance = 100;

    // The ids 1 to 4 given here are the terrain numbers written into the chip set further down;
    // reordering the grounds would change what every chip stands for.
    DbGround->SetCount(4);
    TQenGroundItem& plain = *DbGround->GetItemByID(1);
    plain.Name = "Plain";
    plain.Backdrop = "Plain";
    TQenGroundItem& forest = *DbGround->GetItemByID(2);
    forest.Name = "Forest";
    forest.Backdrop = "Forest";
    forest.EncounterRate = 150;
    forest.BushDepth = 4;
    TQenGroundItem& water = *DbGround->GetItemByID(3);
    water.Name = "Water";
    water.Backdrop = "Plain";
    water.BoatPass = true;
    water.ShipPass = true;
    // Set on water and deep forest; plain and forest keep the default.
    water.AirshipLand = false;
    TQenGroundItem& deep = *DbGround->GetItemByID(4);
    deep.Name = "Deep forest";
    deep.Backdrop = "Forest";
    deep.EncounterRate = 0;
    deep.AirshipLand = false;

    // Fetched without a SetCount, so this relies on a new database already having chip set 1.
    TQenChipSetItem& world = *DbChipSet->GetItemByID(1);
    world.Name = "World";
    world.Picture = "World";
    // Water is water and cannot be walked on. The plain chips from 18 + 48 on are forest,
    // its second half too deep to walk through; from 18 + 96 on stone walls, the last of
    // them drawn as a counter, and from 18 + 120 on stone floor.
    auto chips = [&](int32_t from, int32_t to, uint16_t terrain, uint8_t passage) {
        for (int32_t chip = from; chip < to; ++chip) {
            world.Terrain[static_cast<size_t>(chip)] = terrain;
            world.LowerPassage[static_cast<size_t>(chip)] = passage;
        }
    };
    // Chips 0, 1 and 2 get ground 3, the water.
    chips(0, 3, 3, 0);
    // Chips 66 to 89 are the open forest and 90 to 113 the deep one, so the plain chips split
    // evenly at 18 + 72.
    chips(18 + 48, 18 + 72, 2, 15);
    chips(18 + 72, 18 + 96, 4, 0);
    chips(18 + 96, 18 + 119, 1, 0);
    // Chip 137 is the wall drawn as a counter. The floor from 138 on is touched by no call and
    // keeps its default terrain and passage.
    chips(18 + 119, 18 + 120, 1, 0);
    // The last upper chip is drawn empty: laid over the counter chips, it is the counter the
    // action key speaks across.
    world.UpperPassage[143] = TQenChipSetItem::psCounter;
}

void FillItems()
{
    // Ids 1 and 2 are medicine and 3 to 7 gear; itTent and itReturnScroll have to fall within the
    // nine as well.
    DbItem->SetCount(9);
    // Holds just the columns that the gear has in common; what a single piece needs besides is set
    // after the loop.
    struct TGear {
        int32_t id;
        const char* name;
        uint8_t kind;
        int32_t price, attack, defence;
    };
    const TGear gear[] = {
        {3, "Short Sword", TQenItemItem::ikWeapon, 100, 8, 0}, {4, "Buckler", TQenItemItem::ikShield, 60, 0, 3},
        {5, "Tunic", TQenItemItem::ikArmor, 50, 0, 4}, {6, "Cap", TQenItemItem::ikHelmet, 30, 0, 2},
        {7, "Quick Ring", TQenItemItem::ikAccessory, 200, 0, 0},
    };
    for (const auto& g : gear) {
        TQenItemItem& item = *DbItem->GetItemByID(g.id);
        item.Name = g.name;
        item.Kind = g.kind;
        item.Price = g.price;
        item.AttackBonus = g.attack;
        item.DefenseBonus = g.defence;
    }
    // The table has no agility column, so the ring shows zeros there and gets its effect here.
    DbItem->GetItemByID(7)->AgilityBonus = 5;
    DbItem->GetItemByID(3)->AnimationId = 1;
    // The list is sized before it is written. Its index is the attribute id less one, so Data[0]
    // marks the sword as Blade.
    DbItem->GetItemByID(3)->SetAttributeCount(1);
    DbItem->GetItemByID(3)->Attributes.Data[0] = 1;

    TQenItemItem& potion = *DbItem->GetItemByID(1);
    potion.Name = "Potion";
    potion.Description = "Restores 50 HP.";
    potion.Kind = TQenItemItem::ikMedicine;
    potion.Price = 20;
    potion.Uses = 1;
    // The amount is repeated in the description as plain text, so the two have to be changed
    // together; the same goes for the ether.
    potion.HpAmount = 50;
    TQenItemItem& ether = *DbItem->GetItemByID(2);
    ether.Name = "Ether";
    ether.Description = "Restores 20 SP.";
    ether.Kind = TQenItemItem::ikMedicine;
    ether.Price = 80;
    ether.Uses = 1;
    ether.SpAmount = 20;
    // The tent turns on the switch of the common event that rests the party.
    TQenItemItem& tent = *DbItem->GetItemByID(itTent);
    tent.Name = "Tent";
    tent.Description = "Rest the party in the open.";
    tent.Kind = TQenItemItem::ikSwitchItem;
    tent.Price = 50;
    tent.Uses = 1;
    // Using the tent does no more than turn this switch on. The healing is done by common event 2,
    // which waits for the same switch and turns it off again.
    tent.SwitchId = swTent;
    tent.SwitchInField = true;
    tent.SwitchInBattle = false;
    TQenItemItem& scroll = *DbItem->GetItemByID(itReturnScroll);
    scroll.Name = "Return Scroll";
    scroll.Description = "Brings the party back to the meadow.";
    scroll.Kind = TQenItemItem::ikSkillItem;
    scroll.Price = 40;
    scroll.Uses = 1;
    // The scroll has no effect of its own: it names the skill that FillSkills sets up as a
    // teleport, so a change to that skill changes the scroll too.
    scroll.SkillId = skReturn;
}

void FillSkills()
{
    DbSkill->SetCount(3);
    TQenSkillItem& heal = *DbSkill->GetItemByID(1);
    heal.Name = "Heal";
    heal.Description = "Restores an ally's HP.";
    heal.SpCost = 4;
    heal.Scope = 3;
    heal.Power = 40;
    heal.SpiritInfluence = 3;
    heal.UsableInField = true;
    heal.AffectsHp = true;
    TQenSkillItem& fire = *DbSkill->GetItemByID(2);
    fire.Name = "Fire";
    fire.Description = "Burns one enemy.";
    fire.SpCost = 6;
    fire.Scope = 0;
    fire.Power = 50;
    fire.AnimationId = 1;
    fire.AffectsHp = true;
    // Two entries are needed to reach attribute 2, Fire, which lies at index 1; index 0, Blade, is
    // left as it is.
    fire.SetAttributeCount(2);
    fire.Attributes.Data[1] = 1;
    TQenSkillItem& back = *DbSkill->GetItemByID(skReturn);
    back.Name = "Return";
    back.Description = "Back to a place once visited.";
    back.Kind = TQenSkillItem::skTeleport;
    back.SpCost = 5;
    back.Scope = 2;
}

// Curves that rise by step per level from base.
void FillCurves(TQenBattlerTemplate& battler, const int32_t (&base)[6], const int32_t (&step)[6])
{
    for (int32_t p = 0; p < TQenParamCurves::Params; ++p)
        for (int32_t level = 1; level <= TQenParamCurves::Levels; ++level)
            battler.Curves.Set(p, level, base[p] + step[p] * (level - 1));
}

void FillBattle()
{
    // The place in this list, counted from 1, is the id that SetCommands uses; the second value is
    // the kind, a separate number. Attack has id 1 and kind 0, Defend id 3 and kind 3.
    const std::pair<const char*, int32_t> commands[] = {{"Attack", 0}, {"Skill", 1}, {"Defend", 3}, {"Item", 4}};
    DbBattle->Commands.SetCount(4);
    for (int32_t i = 0; i < 4; ++i) {
        TQenBattleCMDItem& command = *DbBattle->Commands.GetItemAt(i);
        command.Name = commands[i].first;
        command.Kind = commands[i].second;
    }
}

// The battle commands of an actor: ids of the battle settings' list, the rest empty.
void SetCommands(TQenBattlerTemplate& battler, std::initializer_list<int32_t> ids)
{
    // Clearing first matters because the copy covers just the ids given: {1, 3, 4} leaves -1 in
    // every later place. The copy does not check the length, so the list must not be longer than
    // Ids.
    std::fill(std::begin(battler.BattleCommands.Ids), std::end(battler.BattleCommands.Ids), -1);
    std::copy(ids.begin(), ids.end(), battler.BattleCommands.Ids);
}

void FillActors()
{
    DbJob->SetCount(2);
    TQenJobItem& knight = *DbJob->GetItemByID(1);
    knight.Name = "Knight";
    // The same numbers are given to Aria below, as the mage's are to Bram, so a change of balance
    // has to be made in both places.
    FillCurves(knight, {60, 5, 14, 12, 6, 9}, {18, 1, 3, 3, 1, 2});
    TQenJobItem& mage = *DbJob->GetItemByID(2);
    mage.Name = "Mage";
    FillCurves(mage, {40, 20, 8, 7, 14, 10}, {12, 4, 1, 1, 3, 2});
    mage.Learning.AppendItem()->SkillId = 2;

    DbPlayer->SetCount(2);
    TQenPlayerItem& aria = *DbPlayer->GetItemByID(1);
    aria.Name = "Aria";
    aria.Title = "Knight";
    aria.CharSetName = "Hero";
    aria.FaceName = "Faces";
    aria.JobId = 1;
    FillCurves(aria, {60, 5, 14, 12, 6, 9}, {18, 1, 3, 3, 1, 2});
    // The buckler and the ring come later, to be equipped from the menu.
    aria.SetInitialEquipment(0, itSword);
    // The place numbers match the test party's order, so 2 is armour and 3 the helmet. Places 1
    // and 4, shield and accessory, are not set.
    aria.SetInitialEquipment(2, itTunic);
    aria.SetInitialEquipment(3, itCap);
    // Attack, Defend and Item. Aria has no Skill command, and no skills are added to her here.
    SetCommands(aria, {1, 3, 4});
    TQenPlayerItem& bram = *DbPlayer->GetItemByID(2);
    bram.Name = "Bram";
    bram.Title = "Mage";
    bram.CharSetName = "Hero";
    // Both actors share the pictures "Hero" and "Faces"; index 1 gives Bram his own part of each.
    bram.CharSetIndex = 1;
    bram.FaceName = "Faces";
    bram.FaceIndex = 1;
    bram.JobId = 2;
    FillCurves(bram, {40, 20, 8, 7, 14, 10}, {12, 4, 1, 1, 3, 2});
    bram.SetInitialEquipment(2, 5);
    SetCommands(bram, {1, 2, 3, 4});
    // Both entries are for level 1, so Heal and Fire belong to him from the start.
    TQenPlayerLearningItem* first = bram.Learning.AppendItem();
    first->Level = 1;
    first->SkillId = 1;
    TQenPlayerLearningItem* second = bram.Learning.AppendItem();
    second->Level = 1;
    second->SkillId = 2;
}

void FillMonsters()
{
    DbMonster->SetCount(2);
    // Weak enough for two fresh heroes to beat with attacks alone.
    TQenMonsterItem& slime = *DbMonster->GetItemByID(1);
    slime.Name = "Slime";
    slime.PictureName = "Slime";
    slime.MaxHp = 24;
    slime.Attack = 10;
    slime.Defense = 4;
    slime.Agility = 8;
    slime.Exp = 6;
    slime.Gold = 10;
    // Item 1 is the potion.
    slime.DropItemId = 1;
    slime.DropChance = 30;
    TQenMonsterItem& bat = *DbMonster->GetItemByID(2);
    bat.Name = "Bat";
    bat.PictureName = "Bat";
    bat.MaxHp = 18;
    bat.Attack = 12;
    bat.Agility = 20;
    bat.Flies = true;
    bat.Exp = 8;
    bat.Gold = 12;

    DbMonGroup->SetCount(2);
    // The troops are fetched by named constants, which have to lie within the two just made.
    TQenMonGroupItem& troop = *DbMonGroup->GetItemByID(trSlimeAndBat);
    troop.Name = "Slime and Bat";
    TQenMonGroupMonsterItem* a = troop.Members->AppendItem();
    a->MonsterID = 1;
    a->X = 110;
    a->Y = 120;
    TQenMonGroupMonsterItem* b = troop.Members->AppendItem();
    b->MonsterID = 2;
    b->X = 190;
    b->Y = 100;

    TQenMonGroupItem& slimes = *DbMonGroup->GetItemByID(trTwoSlimes);
    slimes.Name = "Two Slimes";
    // Both members are monster 1 and differ in position alone: (120, 110) and (200, 116).
    for (const auto& [x, y] : {std::pair{120, 110}, {200, 116}}) {
        TQenMonGroupMonsterItem* slime = slimes.Members->AppendItem();
        slime->MonsterID = 1;
        slime->X = x;
        slime->Y = y;
    }
}

void FillAnimations()
{
    TQenAnimationItem& slash = *DbAnimation->GetItemByID(1);
    slash.Name = "Slash";
    slash.Picture = "Slash";
    slash.Frames->SetCount(6);
    // Frame n shows pattern n with transparency n * 15, so the slash runs from 0 to 75 and fades
    // as it moves.
    for (int32_t frame = 0; frame < 6; ++frame) {
        TQenAnimationCellItem* cell = slash.Frames->GetItem(frame)->Cells->AppendItem();
        cell->Pattern = frame;
        cell->Transparency = frame * 15;
    }
    TQenAnimationTimingItem* hit = slash.Timings->AppendItem();
    hit->Frame = 2;
    hit->Sound->Name = "Slash";
    hit->FlashScope = 1;
}

void FillNames()
{
    // The names are labels. The count has to cover every switch constant used below, since the
    // items are fetched by id and written at once.
    DbSwitch->SetCount(10);
    const std::pair<int32_t, const char*> switches[] = {{swPromised, "Promised Mira"}, {swChestOpened, "Chest opened"},
        {swClock, "Clock on"}, {swGreeted, "Greeted"}, {swTent, "Tent pitched"}, {swGuardianBeaten, "Guardian beaten"}};
    for (const auto& [id, name] : switches)
        DbSwitch->GetItemByID(id)->Name = name;
    DbVariable->SetCount(10);
    const std::pair<int32_t, const char*> variables[] = {{1, "Steps"}, {varMap, "Door map"}, {varX, "Door x"}, {varY, "Door y"}};
    for (const auto& [id, name] : variables)
        DbVariable->GetItemByID(id)->Name = name;

    DbCommonEvent->SetCount(3);
    TQenCommonEventItem& rest = *DbCommonEvent->GetItemByID(1);
    rest.Name = "Rest";
    TDemoScript(rest.Lines).Say({"You feel rested."}).End();

    // The tent's switch starts this: the screen fades, the party rests, the switch goes off.
    TQenCommonEventItem& tent = *DbCommonEvent->GetItemByID(2);
    tent.Name = "Tent";
    tent.Trigger = TQenCommonEventItem::AutoStart;
    // Without this condition the event would not wait for the tent to be used.
    tent.NeedsSwitch = true;
    tent.SwitchID = swTent;
    {
        TDemoScript s(tent.Lines);
        s.Add(cmEraseScreen, {-1}).Add(cmRecoverAll, {0, 0}).Add(cmWait, {10}).Add(cmShowScreen, {-1});
        // The switch goes off as the last step: while it is on, the event's condition still holds
        // and it would start over.
        s.Say({"The party rests in the tent."}).Switch(swTent, false).End();
    }

    // Keeps the first timer running: whenever it has run out, three minutes more, shown.
    TQenCommonEventItem& clock = *DbCommonEvent->GetItemByID(3);
    clock.Name = "Clock";
    clock.Trigger = TQenCommonEventItem::Parallel;
    clock.NeedsSwitch = true;
    clock.SwitchID = swClock;
    {
        TDemoScript s(clock.Lines);
        s.Add(cmBranch, {2, 0, 1}).In();
        s.Add(cmTimer, {0, 0, 180, 0, 0, 0}).Add(cmTimer, {1, 0, 0, 1, 0, 0});
        s.Out();
        // The wait stands outside the branch, so every pass of this parallel event pauses, whether
        // or not the timer was started again.
        s.Add(cmWait, {10}).End();
    }
}

}  // namespace

void WriteDemoDataBase(const std::string& folder)
{
    // The object is named again only when saving, but it has to stand first, because the tables
    // filled below belong to it.
    TQenDataBase db;
    // The tables the others are bound by come first: conditions and attributes.
    FillTerms();
    FillVocabulary(*DbVocabulary);
    FillSystem(*DbSystem);
    FillItems();
    FillSkills();
    FillBattle();
    FillActors();
    FillMonsters();
    FillAnimations();
    FillNames();
    // The whole database is first written to memory, so an exception while it is being encoded
    // leaves no half-written file.
    TMemoryStream bytes;
    db.SaveToStream(bytes);
    // No separator is added between the two parts, so it has to come from folder or from FileName.
    bytes.SaveToFile(folder + TQenDataBase::FileName);
}

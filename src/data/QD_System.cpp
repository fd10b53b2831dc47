/*
 * Ties chunk ids to the fields of the music, sound, test-party and system records and gives each
 * record its starting values. DescribeField hands the catalog code a pointer to the field behind
 * an id and leaves the descriptor untouched for an id it does not know. The test player goes a
 * step further, as its equipment travels in packed 32-bit values that LoadFromStream takes apart.
 * The system record owns its music, sound and party records and lends out raw pointers to them.
 * Counts and word blocks are separate fields, so the setters change both together.
 */
#include "data/QD_System.h"

// A cleared reference holds this text, not an empty name, so a test for emptiness does not detect
// silence.
static const char* const OffName = "(OFF)";

// ---- music and sound

void TQenMusic::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetString(&Name, false); break;
    case 2: field.SetInteger(&Fade, 0); break;
    case 3: field.SetInteger(&Volume, 100); break;
    case 4: field.SetInteger(&Tempo, 100); break;
    case 5: field.SetInteger(&Balance, 50); break;
    default: break;
    }
}

void TQenMusic::Clear()
{
    Name = OffName;
    Fade = 0;
    Volume = 100;
    Tempo = 100;
    Balance = 50;
}

void TQenMusic::Assign(const TCatalogBaseItem& source)
{
    // A source of another type leaves this record unchanged, without any error.
    if (const auto* music = dynamic_cast<const TQenMusic*>(&source)) {
        Name = music->Name;
        Fade = music->Fade;
        Volume = music->Volume;
        Tempo = music->Tempo;
        Balance = music->Balance;
    }
}

bool TQenMusic::Equals(const TQenMusic& other) const
{
    // The same file with another fade or volume counts as different.
    return Name == other.Name && Fade == other.Fade && Volume == other.Volume && Tempo == other.Tempo &&
           Balance == other.Balance;
}

void TQenSound::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    // The ids match those of the music record; id 2, the fade there, falls through to the default.
    switch (id) {
    case 1: field.SetString(&Name, false); break;
    case 3: field.SetInteger(&Volume, 100); break;
    case 4: field.SetInteger(&Tempo, 100); break;
    case 5: field.SetInteger(&Balance, 50); break;
    default: break;
    }
}

void TQenSound::Clear()
{
    Name = OffName;
    Volume = 100;
    Tempo = 100;
    Balance = 50;
}

void TQenSound::Assign(const TCatalogBaseItem& source)
{
    if (const auto* sound = dynamic_cast<const TQenSound*>(&source)) {
        Name = sound->Name;
        Volume = sound->Volume;
        Tempo = sound->Tempo;
        Balance = sound->Balance;
    }
}

bool TQenSound::Equals(const TQenSound& other) const
{
    return Name == other.Name && Volume == other.Volume && Tempo == other.Tempo && Balance == other.Balance;
}

// ---- test party

void TQenTestPlayerItem::DescribeField(int32_t id, TCatalogVarData& field, bool reading)
{
    switch (id) {
    case 1: field.SetInteger(&ActorID, 1); return;
    case 2: field.SetInteger(&Level, 1); return;
    default: break;
    }
    // Ids 11 to 15 become k = 0 to 4; the check keeps k inside both arrays.
    if (id < 11 || id > 15)
        return;
    const size_t k = static_cast<size_t>(id - 11);
    if (reading) {
        // Notes that the chunk was present, so that a stored zero can be told from an absent
        // chunk.
        ChunksRead |= static_cast<uint8_t>(1u << k);
    } else {
        // The last slot has no neighbour, so its high half is 0. With items 5 and 7 in slots 0 and
        // 1, chunk 11 becomes 5 + 7 * 65536 = 458757.
        const uint32_t high = k + 1 < Equipment.size() ? Equipment[k + 1] : 0;
        Chunk[k] = static_cast<int32_t>(Equipment[k] | (high << 16));
    }
    // The pointer goes to the packed value, not to Equipment; being a member, it outlives this
    // call.
    field.SetInteger(&Chunk[k], 0);
}

void TQenTestPlayerItem::Clear()
{
    ActorID = 1;
    Level = 1;
    Equipment.fill(0);
    Chunk.fill(0);
    ChunksRead = 0;
}

void TQenTestPlayerItem::LoadFromStream(TMemoryStream& stream)
{
    // This must come first: it fills Chunk and ChunksRead through DescribeField, and the loop
    // below unpacks them. If only chunk 11 arrives, holding 458757, slot 0 becomes 5, slot 1
    // becomes 7 and the other slots keep their values.
    TCatalogBaseItem::LoadFromStream(stream);
    // Each chunk sets its own slot from its low half; a slot without a chunk takes the
    // high half of the chunk before it.
    for (size_t k = 0; k < Equipment.size(); ++k) {
        // Unsigned, so that shifting down the high half brings in no sign bits.
        const auto value = static_cast<uint32_t>(Chunk[k]);
        if (ChunksRead & (1u << k))
            Equipment[k] = static_cast<uint16_t>(value);
        else if (k > 0 && (ChunksRead & (1u << (k - 1))))
            Equipment[k] = static_cast<uint16_t>(static_cast<uint32_t>(Chunk[k - 1]) >> 16);
    }
}

int32_t TQenTestPlayerItem::GetEquipment(int32_t slot) const
{
    // The negative case must be caught before the cast, which would turn it into a huge index.
    if (slot < 0 || slot >= static_cast<int32_t>(Equipment.size()))
        return 0;
    return Equipment[static_cast<size_t>(slot)];
}

// ---- system record

TQenSystem::TQenSystem() : TestParty(std::make_unique<TQenTestPlayer>())
{
    // The records must exist before Clear runs, since it dereferences every one of them.
    for (auto& music : Musics)
        music = std::make_unique<TQenMusic>();
    for (auto& sound : Sounds)
        sound = std::make_unique<TQenSound>();
    Clear();
}

void TQenSystem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    // The id gives the array index directly: 33 is index 2, musVictory. The record keeps ownership
    // of what it lends here.
    if (id >= 31 && id < 31 + MusicCount) {
        field.SetRecord(Musics[static_cast<size_t>(id - 31)].get());
        return;
    }
    if (id >= 41 && id < 41 + SoundCount) {
        field.SetRecord(Sounds[static_cast<size_t>(id - 41)].get());
        return;
    }
    if (id >= 61 && id <= 66) {
        field.SetFixed(&Transitions[static_cast<size_t>(id - 61)], 1);
        return;
    }
    switch (id) {
    case 10: field.SetInteger(&Unknown10, 2000); break;
    case 11: field.SetString(&BoatName, true); break;
    case 12: field.SetString(&ShipName, true); break;
    case 13: field.SetString(&AirshipName, true); break;
    case 14: field.SetInteger(&BoatIndex, 0); break;
    case 15: field.SetInteger(&ShipIndex, 0); break;
    case 16: field.SetInteger(&AirshipIndex, 0); break;
    case 17: field.SetString(&TitleName, true); break;
    case 18: field.SetString(&GameOverName, true); break;
    case 19: field.SetString(&SystemName, true); break;
    case 20: field.SetString(&System2Name, true); break;
    // The count and its block arrive as separate chunks and may disagree, which is why
    // InitialPartyLength and GetInitialPartyActor look at both.
    case 21: field.SetInteger(&InitialPartyCount, 1); break;
    case 22: field.SetHeap(&InitialParty); break;
    case 26: field.SetInteger(&MenuCommandCount, 1); break;
    case 27: field.SetHeap(&MenuCommands); break;
    case 71: field.SetInteger(&WallpaperStyle, 0); break;
    case 72: field.SetInteger(&FontIndex, 0); break;
    case 81: field.SetInteger(&Unknown81, 1); break;
    case 82: field.SetFixed(&Unknown82, 1); break;
    case 84: field.SetString(&BattleTestBackdrop, true); break;
    case 85: field.SetList(TestParty.get()); break;
    case 91: field.SetInteger(&SaveCount, 0); break;
    case 94: field.SetInteger(&Unknown94, 1); break;
    case 95: field.SetInteger(&Unknown95, 0); break;
    case 96: field.SetInteger(&Unknown96, 0); break;
    case 97: field.SetInteger(&PermissionsByClass, 0); break;
    case 98: field.SetInteger(&Unknown98, 0); break;
    case 99: field.SetInteger(&ShowFrame, 0); break;
    case 100: field.SetString(&FrameName, true); break;
    case 101: field.SetBoolean(&MirrorAnimations, false); break;
    default: break;
    }
}

void TQenSystem::Clear()
{
    BoatName.clear();
    BoatIndex = 0;
    ShipName.clear();
    ShipIndex = 0;
    AirshipName.clear();
    AirshipIndex = 0;
    TitleName.clear();
    GameOverName.clear();
    SystemName.clear();
    // The count is taken from the call that fills the block, so the two agree. The party starts
    // with actor 1 alone.
    InitialPartyCount = SetWordEntries(InitialParty, {1});
    for (auto& music : Musics)
        music->Clear();
    for (auto& sound : Sounds)
        sound->Clear();
    Transitions.fill(0);
    WallpaperStyle = 0;
    FontIndex = 0;
    Unknown81 = 1;
    Unknown82 = 1;
    BattleTestBackdrop.clear();
    TestParty->Clear();
    SaveCount = 0;
    Unknown10 = 2000;
    // One entry: the item command.
    MenuCommandCount = SetWordEntries(MenuCommands, {1});
    System2Name.clear();
    FrameName.clear();
    ShowFrame = 0;
    MirrorAnimations = false;
    PermissionsByClass = 0;
    Unknown95 = 0;
    Unknown96 = 0;
    Unknown98 = 0;
    Unknown94 = 1;
}

void TQenSystem::SaveToStream(TMemoryStream& stream) const
{
    // Counted up before writing so that the stream receives the new number: 4 in memory is saved
    // as 5 and stays 5. The counter is mutable because saving is const.
    ++SaveCount;
    TCatalogBaseItem::SaveToStream(stream);
}

int32_t TQenSystem::GetInitialPartyActor(int32_t index) const
{
    return GetWordEntry(InitialParty, InitialPartyCount, index);
}

int32_t TQenSystem::GetMenuCommand(int32_t index) const
{
    return GetWordEntry(MenuCommands, MenuCommandCount, index);
}

int32_t TQenSystem::InitialPartyLength() const
{
    return WordEntryCount(InitialParty, InitialPartyCount);
}

int32_t TQenSystem::MenuCommandLength() const
{
    return WordEntryCount(MenuCommands, MenuCommandCount);
}

void TQenSystem::SetInitialParty(const std::vector<int32_t>& actors)
{
    // Replaces the block and its count in one step; changing one alone would make readers cut
    // entries off or look for missing ones.
    InitialPartyCount = SetWordEntries(InitialParty, actors);
}

void TQenSystem::SetMenuCommands(const std::vector<int32_t>& commands)
{
    MenuCommandCount = SetWordEntries(MenuCommands, commands);
}

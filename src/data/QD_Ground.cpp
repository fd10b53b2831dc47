/*
 * Ties the numbered chunks of terrains, attributes and conditions to the fields of their records,
 * and gives fresh records their start values. DescribeField handles one chunk id per call: it
 * hands the field descriptor the address of a member and, for many kinds of value, a default. An
 * id that is not listed leaves the descriptor as it came. Clear sets the same members directly, so
 * a start value that changes has to change in both places, and in the header's initialisers.
 */
#include "data/QD_Ground.h"

// StepSound is created before the body runs because Clear calls through it.
TQenGroundItem::TQenGroundItem(int32_t id) : TCatalogItem(id), StepSound(std::make_unique<TQenSound>())
{
    Clear();
}

void TQenGroundItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    // Chunks 41 to 44 are entries 0 to 3: chunk 43 is entry 2 with default 10. The table has to
    // agree with the start values in Clear.
    if (id >= 41 && id <= 44) {
        static const int32_t chance[4] = {15, 10, 10, 5};
        field.SetInteger(&SpecialChance[static_cast<size_t>(id - 41)], chance[id - 41]);
        return;
    }
    // The two layers use the same last digits, 2x for the first and 3x for the second. Chunk 24 is
    // Layer1.SpeedX and chunk 34 is Layer2.SpeedX. Chunk 30 is kept out of the range because it is
    // the HasLayer2 flag, bound in the switch below.
    if ((id >= 21 && id <= 25) || (id >= 31 && id <= 35)) {
        TLayer& layer = id < 30 ? Layer1 : Layer2;
        switch (id % 10) {
        case 1: field.SetString(&layer.Name, true); break;
        case 2: field.SetBoolean(&layer.LoopX, false); break;
        case 3: field.SetBoolean(&layer.LoopY, false); break;
        case 4: field.SetInteger(&layer.SpeedX, 0); break;
        // Can only be digit 5, as the range test above lets no other digit through.
        default: field.SetInteger(&layer.SpeedY, 0); break;
        }
        return;
    }
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetInteger(&Damage, 0); break;
    case 3: field.SetInteger(&EncounterRate, 100); break;
    case 4: field.SetString(&Backdrop, true); break;
    case 5: field.SetBoolean(&BoatPass, false); break;
    case 6: field.SetBoolean(&ShipPass, false); break;
    case 7: field.SetBoolean(&AirshipPass, true); break;
    case 9: field.SetBoolean(&AirshipLand, true); break;
    // SetFixed is used for the uint8_t members. Its 1 is not a start value: Clear sets BushDepth
    // to 0.
    case 11: field.SetFixed(&BushDepth, 1); break;
    // Hands over the address of the sound that this terrain owns, so StepSound must never be null
    // here.
    case 15: field.SetRecord(StepSound.get()); break;
    case 16: field.SetBoolean(&SoundOnDamageOnly, false); break;
    case 17: field.SetInteger(&BackdropKind, 0); break;
    case 30: field.SetBoolean(&HasLayer2, false); break;
    case 40: field.SetInteger(&SpecialFlags, 0); break;
    case 45: field.SetInteger(&Unknown45, 0); break;
    case 46: field.SetInteger(&GridTop, 120); break;
    case 47: field.SetInteger(&GridInclination, 392); break;
    case 48: field.SetInteger(&GridWidth, 16000); break;
    default: break;
    }
}

void TQenGroundItem::Clear()
{
    // Name is declared in the base, and this method does not call the base's Clear, so it is
    // emptied here.
    Name.clear();
    Damage = 0;
    EncounterRate = 100;
    Backdrop.clear();
    BoatPass = false;
    ShipPass = false;
    AirshipPass = true;
    AirshipLand = true;
    BushDepth = 0;
    // The sound is cleared in place rather than replaced, which keeps the pointer valid for chunk
    // 15.
    StepSound->Clear();
    SoundOnDamageOnly = false;
    BackdropKind = 0;
    SpecialFlags = 0;
    SpecialChance = {15, 10, 10, 5};
    Unknown45 = 0;
    GridTop = 120;
    GridInclination = 392;
    GridWidth = 16000;
    Layer1 = TLayer();
    HasLayer2 = false;
    Layer2 = TLayer();
}

// ---- attributes

static const std::array<int32_t, 5> AttribRates = {300, 200, 100, 50, 0};

void TQenAttribItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    // Chunk 11 is rank 0 and chunk 15 is rank 4, so chunk 12 fills Rates[1] with default 200. The
    // defaults come from the table that Clear copies, which keeps the two in step.
    if (id >= 11 && id <= 15) {
        const auto k = static_cast<size_t>(id - 11);
        field.SetInteger(&Rates[k], AttribRates[k]);
    } else if (id == 1) {
        field.SetString(&Name, true);
    } else if (id == 2) {
        field.SetFixed(&Kind, 1);
    }
}

void TQenAttribItem::Clear()
{
    Name.clear();
    Kind = 0;
    Rates = AttribRates;
}

int32_t TQenAttribItem::GetRate(int32_t rank) const
{
    return rank >= 0 && rank < 5 ? Rates[static_cast<size_t>(rank)] : 0;
}

// ---- conditions

static const std::array<int32_t, 5> StatusRates = {100, 80, 60, 30, 0};
// Tested in Clear for the start values and in LoadFromStream for the messages.
static constexpr int32_t DeathID = 1;

void TQenStatusItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    // Chunk 13, for example, is Rates[2] with default 60.
    if (id >= 11 && id <= 15) {
        const auto k = static_cast<size_t>(id - 11);
        field.SetInteger(&Rates[k], StatusRates[k]);
        return;
    }
    // The index is one below the message number: chunk 53 is Messages[2], which is message 3.
    if (id >= 51 && id <= 55) {
        field.SetString(&Messages[static_cast<size_t>(id - 51)], true);
        return;
    }
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetFixed(&Kind, 1); break;
    // The default is 6 for every condition, death included, although Clear starts death at 5. The
    // same holds for Priority, with 50 here and 100 there.
    case 3: field.SetInteger(&Color, 6); break;
    case 4: field.SetInteger(&Priority, 50); break;
    case 5: field.SetFixed(&Restriction, 1); break;
    case 21: field.SetInteger(&HoldTurns, 0); break;
    case 22: field.SetInteger(&RecoveryChance, 0); break;
    case 23: field.SetInteger(&DamageCureChance, 0); break;
    case 30: field.SetInteger(&EffectKind, 0); break;
    case 31: field.SetBoolean(&AffectsAttack, false); break;
    case 32: field.SetBoolean(&AffectsDefence, false); break;
    case 33: field.SetBoolean(&AffectsSpirit, false); break;
    case 34: field.SetBoolean(&AffectsAgility, false); break;
    case 35: field.SetInteger(&HitRate, 100); break;
    case 36: field.SetBoolean(&Untouchable, false); break;
    case 37: field.SetBoolean(&Reflect, false); break;
    case 38: field.SetBoolean(&LockEquipment, false); break;
    case 39: field.SetInteger(&BattlePose, 6); break;
    case 41: field.SetBoolean(&SealSkills, false); break;
    case 42: field.SetInteger(&SealSkillLevel, 0); break;
    case 43: field.SetBoolean(&SealMagic, false); break;
    case 44: field.SetInteger(&SealMagicLevel, 0); break;
    case 45: field.SetInteger(&HPDirection, 0); break;
    case 46: field.SetInteger(&SPDirection, 0); break;
    case 61: field.SetInteger(&HPRate, 0); break;
    case 62: field.SetInteger(&HPAmount, 0); break;
    case 63: field.SetInteger(&FieldHPSteps, 0); break;
    case 64: field.SetInteger(&FieldHPAmount, 0); break;
    case 65: field.SetInteger(&SPRate, 0); break;
    case 66: field.SetInteger(&SPAmount, 0); break;
    case 67: field.SetInteger(&FieldSPSteps, 0); break;
    case 68: field.SetInteger(&FieldSPAmount, 0); break;
    default: break;
    }
}

// Depends on ID, so the base constructor must have set it first; the constructor of this class
// calls Clear only after that.
void TQenStatusItem::Clear()
{
    Name.clear();
    // Death persists, is shown in colour 5 before everything and stops the battler.
    const bool death = ID == DeathID;
    Kind = death ? 1 : 0;
    Color = death ? 5 : 6;
    Priority = death ? 100 : 50;
    Restriction = death ? 1 : 0;
    // The rates are the same for death as for the other conditions, as are all the values from
    // here on.
    Rates = StatusRates;
    HoldTurns = 0;
    RecoveryChance = 0;
    DamageCureChance = 0;
    AffectsAttack = false;
    AffectsDefence = false;
    AffectsSpirit = false;
    AffectsAgility = false;
    HitRate = 100;
    SealSkills = false;
    SealSkillLevel = 0;
    SealMagic = false;
    SealMagicLevel = 0;
    for (auto& message : Messages)
        message.clear();
    HPRate = 0;
    HPAmount = 0;
    FieldHPSteps = 0;
    FieldHPAmount = 0;
    SPRate = 0;
    SPAmount = 0;
    FieldSPSteps = 0;
    FieldSPAmount = 0;
    EffectKind = 0;
    Untouchable = false;
    Reflect = false;
    LockEquipment = false;
    BattlePose = 6;
    HPDirection = 0;
    SPDirection = 0;
}

void TQenStatusItem::LoadFromStream(TMemoryStream& stream)
{
    TCatalogItem::LoadFromStream(stream);
    // Has to follow the base call, which would otherwise fill the messages again from chunks 53
    // and 54.
    if (ID == DeathID) {
        Messages[2].clear();
        Messages[3].clear();
    }
}

/*
 * Maps numbered chunks to the fields of battle graphic sets, their poses and weapon graphics, and
 * the per-actor battle data, and gives each record its fresh values. The constructors in the
 * header leave the plain number fields to Clear, so a field added to a record needs a line there
 * as well as a chunk id in DescribeField. A set holds its poses and weapons as nested lists, which
 * are described as chunks of the set itself.
 */
#include "data/QD_Animation2.h"

// The names of the first twelve poses of a fresh set. They are game texts, so they are
// stored in code page 1252 like the database's own texts, not in UTF-8 (\351 is e acute,
// \340 a grave).
static const char* const FreshPoseNames[] = {
    "Inactif", "Main droite", "Main gauche", "Utilise une comp\351tence", "Mort", "Bless\351",
    "Mauvais statut", "En d\351fense", "Marche \340 gauche", "Marche \340 droite", "Victoire",
    "Utilise un objet",
};

void TQenBattleMyCharacterItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    // An id without a case leaves the field undescribed. The numbers given to SetInteger equal
    // those Clear stores.
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetString(&FileName, true); break;
    case 3: field.SetInteger(&RowIndex, 0); break;
    case 4: field.SetInteger(&Kind, 0); break;
    case 5: field.SetInteger(&AnimationId, 1); break;
    }
}

void TQenBattleMyCharacterItem::Clear()
{
    Name.clear();
    FileName.clear();
    RowIndex = 0;
    Kind = 0;
    AnimationId = 1;
}

void TQenCBAWeaponItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetString(&FileName, true); break;
    case 3: field.SetInteger(&RowIndex, 0); break;
    }
}

void TQenCBAWeaponItem::Clear()
{
    Name.clear();
    FileName.clear();
    RowIndex = 0;
}

void TQenAnimation2Item::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetInteger(&FramePeriod, 20); break;
    case 10: field.SetList(&Poses); break;
    case 11: field.SetList(&Weapons); break;
    }
}

void TQenAnimation2Item::Clear()
{
    Name.clear();
    // The poses must be counted out before the loop, which uses GetItem's result unchecked. Twelve
    // names fit in the 32 poses; a longer name list must not exceed PoseCount.
    Poses.SetCount(PoseCount);
    // Positions start at 0 here, so \"Inactif\" goes to the first pose; the twenty poses after the
    // twelfth get no name from this loop.
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(FreshPoseNames)); ++i)
        Poses.GetItem(i)->Name = FreshPoseNames[i];
    Weapons.SetCount(WeaponCount);
    FramePeriod = 20;
}

void TQenCBADataItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    // Ids 1, 10 and 11 have no case. The order here follows the chunk ids, not the order of the
    // members.
    switch (id) {
    case 2: field.SetInteger(&Unused2, 0); break;
    case 3: field.SetInteger(&Kind, 0); break;
    case 4: field.SetInteger(&WeaponIndex, 0); break;
    case 5: field.SetInteger(&Movement, 0); break;
    case 6: field.SetInteger(&Afterimage, 0); break;
    case 7: field.SetInteger(&RepeatCount, 0); break;
    case 8: field.SetBoolean(&Ranged, false); break;
    case 9: field.SetInteger(&ProjectileIndex, 0); break;
    case 12: field.SetInteger(&FlightSpeed, 0); break;
    case 13: field.SetInteger(&AnimationId, 1); break;
    case 14: field.SetInteger(&CastPose, 3); break;
    }
}

void TQenCBADataItem::Clear()
{
    Unused2 = 0;
    // CastPose and AnimationId are the two fields whose fresh value is not zero or false.
    CastPose = 3;
    Kind = 0;
    WeaponIndex = 0;
    AnimationId = 1;
    Movement = 0;
    Afterimage = 0;
    RepeatCount = 0;
    Ranged = false;
    ProjectileIndex = 0;
    FlightSpeed = 0;
}

/*
 * Runs the enemy side of a battle. SetupTroop builds one battler for each member of a monster
 * group, places it and sets its starting gauge; after that DecideAction fills the battler's
 * Action, while UpdateFrame advances its timers and the troop's current animation tick by tick. A
 * battler holds only its changing state and reads its parameters from the database through
 * MonsterId at each call, so changing that id is enough to change its parameters. Positions in the
 * troop start at 0 and item IDs at 1, and both occur in the targeting code.
 */
#include "game/QGD_Monster.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/Folders.h"
#include "data/QD_DataBase.h"
#include "data/QD_Animation.h"
#include "game/QGD_Links.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Random.h"
#include "game/QGD_Screen.h"
#include "game/QGD_System.h"
#include "graphics/GR_Animation.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

TQengMonster* BattleMonsters = nullptr;

namespace {

// Gives a whole percentage, rounded down: 50 of 120 gives 41. The Hp and Sp conditions of an
// action compare this value with their limits, so a monster whose record has no Sp counts as being
// at 100.
int32_t Percent(int32_t value, int32_t max)
{
    // A maximum of 0 has no share to speak of: count it as full.
    return max > 0 ? value * 100 / max : 100;
}

}  // namespace

TQengMonsterItem::TQengMonsterItem(int32_t id)
    : TQengUnitItem(id), Picture(std::make_unique<TTesselSheet>()), MirroredPicture(std::make_unique<TTesselSheet>())
{
    // Each takes the size of the picture it loads.
    for (TTesselSheet* sheet : {Picture.get(), MirroredPicture.get()}) {
        sheet->Transparent = true;
        sheet->AutoSize = true;
    }
    // The sheets must exist by now, because Clear frees their pixels. Called from a constructor,
    // it runs this class's version.
    Clear();
}

TQengMonsterItem::~TQengMonsterItem() = default;

void TQengMonsterItem::Clear()
{
    TQengUnitItem::Clear();
    MonsterId = 0;
    Hp = Sp = 0;
    Picture->FreePixels();
    MirroredPicture->FreePixels();
    FlashLevel = 0.0;
    FlashFrames = 0;
    FlashRed = FlashGreen = FlashBlue = 100;
    BlinkTimer = 0;
    JobId = 0;
    Gauge = 0;
    // Starts the bobbing of flying enemies at a random point, so that a group of them does not
    // move in step.
    Ticks = Random(64);
}

// Looks the record up afresh at each call, so no reference can outlive a change of MonsterId. The
// result is dereferenced at once, so MonsterId must name a database record before a parameter is
// read; after Clear it is 0.
const TQenMonsterItem& TQengMonsterItem::Record() const
{
    return *DbMonster->GetItemByID(MonsterId);
}

void TQengMonsterItem::LoadPictures()
{
    const TQenMonsterItem& record = Record();
    const std::string path = FindResourceFile(record.PictureName, "Monster", PictureExtensions);
    // Both sheets are emptied before the path is tested, so a monster whose picture is not found
    // does not keep the pixels of the one before it.
    Picture->FreePixels();
    MirroredPicture->FreePixels();
    if (path.empty())
        return;
    Picture->LoadFromFile(path, false);
    MirroredPicture->LoadFromFile(path, false);
    Picture->RotateHue(record.Hue);
    MirroredPicture->RotateHue(record.Hue);
    MirroredPicture->MirrorHorizontal();
}

// The order matters: Clear sets MonsterId to 0, and GetMaxHp and GetMaxSp read the record of the
// new id, so the id has to be stored between them.
void TQengMonsterItem::SetupMonster(int32_t monsterId)
{
    Clear();
    MonsterId = monsterId;
    Hp = GetMaxHp();
    Sp = GetMaxSp();
    LoadPictures();
}

// Turns a battler into another monster in the middle of a battle. Unlike SetupMonster it does not
// call Clear, so the place, facing and gauge carry over.
void TQengMonsterItem::TransformInto(int32_t monsterId)
{
    DbMonster->GetItemByID(monsterId);
    MonsterId = monsterId;
    // The current Hp is kept and only capped: 80 Hp becomes 50 under a maximum of 50, but stays 80
    // under a maximum of 200.
    Hp = std::min(Hp, GetMaxHp());
    Sp = std::max(Sp, GetMaxSp());
    LoadPictures();
    StartFlash(31, 31, 31, 31, 20);
}

std::string TQengMonsterItem::GetName() const
{
    return Record().Name;
}

int32_t TQengMonsterItem::GetMaxHp() const
{
    return Record().MaxHp;
}

int32_t TQengMonsterItem::GetMaxSp() const
{
    return Record().MaxSp;
}

int32_t TQengMonsterItem::GetBaseAttack() const
{
    return Record().Attack;
}

int32_t TQengMonsterItem::GetBaseDefense() const
{
    return Record().Defense;
}

int32_t TQengMonsterItem::GetBaseSpirit() const
{
    return Record().Spirit;
}

int32_t TQengMonsterItem::GetBaseAgility() const
{
    return Record().Agility;
}

int32_t TQengMonsterItem::GetAttributeRank(int32_t attributeId) const
{
    return Record().GetAttributeRank(attributeId);
}

int32_t TQengMonsterItem::GetConditionRank(int32_t conditionId) const
{
    return Record().GetConditionRank(conditionId);
}

// Turns a chance of one in CriticalChance into a percentage: 30 gives about 3.33. A stored chance
// of 0 is treated as 1, which avoids a division by zero.
double TQengMonsterItem::GetCriticalRate() const
{
    const TQenMonsterItem& record = Record();
    return record.CriticalHits ? 100.0 / std::max(1, record.CriticalChance) : 0.0;
}

int32_t TQengMonsterItem::GetHitRate() const
{
    return Record().MissesOften ? 70 : 90;
}

int32_t TQengMonsterItem::GetExp() const
{
    return Record().Exp;
}

int32_t TQengMonsterItem::GetGold() const
{
    return Record().Gold;
}

int32_t TQengMonsterItem::GetDropItem() const
{
    return Record().DropItemId;
}

int32_t TQengMonsterItem::GetDropChance() const
{
    return Record().DropChance;
}

void TQengMonsterItem::UpdateFrame()
{
    UpdateEffects();
    if (BlinkTimer > 0)
        --BlinkTimer;
    if (FadeTimer > 0)
        --FadeTimer;
    if (VanishTimer > 0)
        --VanishTimer;
    // Falls by 4 a frame and may stop slightly below 0, so a test for the end must not look for
    // exactly 0.
    if (PopupTimer > 0)
        PopupTimer -= 4;
    ++Ticks;
}

// The key is the bottom edge of the picture, as Y is its centre: Y 100 with a height of 64 gives
// 132. A vanishing enemy gets 1000 more, which sorts it after the others.
int32_t TQengMonsterItem::GetDrawOrderKey() const
{
    return Picture->Height / 2 + Y + (VanishTimer > 0 ? 1000 : 0);
}

// Returns 0 for Picture and 1 for MirroredPicture. Conditions 3 and 4 alternate by k, starting
// with 1 for k 0. Otherwise the present actors decide, and one at the same X counts for both
// sides. With actors on both sides condition 2 gives 1 and the others give 0; with no present
// actor it is the reverse.
int32_t TQengMonsterItem::ChooseFacing(int32_t condition, int32_t k) const
{
    if (condition == 3 || condition == 4)
        return (k + 1) % 2;
    bool someActorRight = false, someActorLeftOrSame = false;
    if (GamePartyInfo) {
        for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i) {
            const TQengPlayerItem* actor = GamePartyInfo->GetMember(i);
            if (!actor || !actor->Present)
                continue;
            someActorRight |= actor->X >= X;
            someActorLeftOrSame |= X >= actor->X;
        }
    }
    if (condition == 2)
        return someActorLeftOrSame ? 1 : 0;
    return someActorRight ? 0 : 1;
}

bool TQengMonsterItem::GetDrawState(TDrawState& state) const
{
    // An enemy at 0 Hp is drawn only while its fade runs. The blink hides the picture for five
    // frames in ten: from a timer of 20 it shows at 20, is hidden from 19 to 15 and shows again
    // from 14 to 10.
    if ((Hp == 0 && FadeTimer == 0) || BlinkTimer % 10 >= 5)
        return false;
    // The fade runs from 36 * 7 = 252 down to 7, the vanish from 20 * 12 = 240 down to 12. The
    // fade wins when both timers run.
    int32_t opacity = FadeTimer > 0 ? FadeTimer * 7 : VanishTimer > 0 ? VanishTimer * 12 : 255;
    if (Record().Transparent)
        opacity = opacity * 160 / 255;
    state.Opacity = opacity;
    // A vanishing enemy grows as it fades: zoom 1.0 at timer 20, 1.5 at 10 and 1.95 at 1.
    state.Zoom = VanishTimer > 0 ? (20 - VanishTimer) / 20.0 + 1 : 1.0;
    state.Bob = Record().Flies ? static_cast<int32_t>(std::trunc(Sin256(static_cast<uint8_t>(Ticks % 256)) * 4)) : 0;
    return true;
}

void TQengMonsterItem::Draw(TTesselBoard& board, int32_t shakeX, int32_t shakeY)
{
    TDrawState state{};
    if (!GetDrawState(state))
        return;
    TTesselSheet& sheet = Facing == 0 ? *Picture : *MirroredPicture;
    if (sheet.Width == 0 || sheet.Height == 0)
        return;
    // Opacity, flash and tone are set on the sheet at each draw, so the sheet chosen by Facing is
    // up to date even just after the enemy has turned.
    sheet.Opacity = state.Opacity;
    sheet.Control1->SetFlash(FlashRed, FlashGreen, FlashBlue, static_cast<int32_t>(std::lround(FlashLevel)), true);
    GameScreen->ApplyTone(*sheet.Control2);
    board.ZoomDraw(X + shakeX + ShakeOffset, Y + shakeY + state.Bob, sheet, sheet.BoundsRect(), sheet.Width / 2,
        sheet.Height / 2, state.Zoom);
}

// Gathers the positions of the living members first and draws once among them, so each has the
// same chance. With nobody alive it returns 0, which a caller cannot tell from the first member.
int32_t TQengMonsterItem::RandomLivingActor() const
{
    std::vector<int32_t> living;
    if (GamePartyInfo)
        for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
            if (const TQengPlayerItem* actor = GamePartyInfo->GetMember(i); actor && actor->IsAlive())
                living.push_back(i);
    if (living.empty())
        return 0;
    return living[static_cast<size_t>(Random(static_cast<int32_t>(living.size())))];
}

// Both ends of a range count as inside it. A type not listed in the switch, 0 included, places no
// condition on the entry and holds.
bool TQengMonsterItem::ActionConditionHolds(const TQenMonsterActItem& entry) const
{
    const int32_t a = entry.ConditionA, b = entry.ConditionB;
    switch (entry.ConditionType) {
    case 1: return GameSystem->GetSwitch(entry.ConditionSwitch);
    case 2: return GamePartyInfo && GamePartyInfo->TurnMatches(a, b);
    case 3: {
        const int32_t alive = BattleMonsters ? BattleMonsters->CountAlive() : 0;
        return a <= alive && alive <= b;
    }
    case 4: {
        const int32_t p = Percent(Hp, GetMaxHp());
        return a <= p && p <= b;
    }
    case 5: {
        const int32_t p = Percent(Sp, GetMaxSp());
        return a <= p && p <= b;
    }
    case 6: {
        const int32_t level = GamePartyInfo ? GamePartyInfo->GetAverageLevel() : 1;
        return a <= level && level <= b;
    }
    case 7: {
        const int32_t damage = GamePartyInfo && GamePartyInfo->MemberCount > 0 ? GamePartyInfo->GetDamagePercent() : 0;
        return a <= damage && damage <= b;
    }
    default: return true;
    }
}

void TQengMonsterItem::DecideAction()
{
    // Cleared first, because several paths below return without choosing anything and must not
    // leave the action of the previous turn in place.
    Action->Clear();
    if (!CanAct())
        return;
    // Tested before confusion, so a battler that is both berserk and confused attacks the party
    // and not its own troop.
    if (IsBerserk() || Charged) {
        Action->Kind = TQengUnitActItem::akBasic;
        Action->Basic = TQengUnitActItem::baAttack;
        Action->TargetMode = TQengUnitActItem::tmOneActor;
        Action->TargetIndex = RandomLivingActor();
        return;
    }
    const int32_t troopSize = BattleMonsters ? BattleMonsters->Count() : 0;
    if (IsConfused()) {
        Action->Kind = TQengUnitActItem::akBasic;
        Action->Basic = TQengUnitActItem::baAttack;
        Action->TargetMode = TQengUnitActItem::tmOneEnemy;
        Action->TargetIndex = Random(troopSize);
        return;
    }
    const TQenMonsterAct& actions = Record().Actions;
    const int32_t n = actions.Count();
    std::vector<int32_t> weights(static_cast<size_t>(n), 0);
    int32_t best = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TQenMonsterActItem& entry = *actions.GetItem(i);
        if (!ActionConditionHolds(entry))
            continue;
        if (entry.Kind == 1 && !CanUseSkill(entry.SkillId))
            continue;
        // The first pass gives each usable entry its rating and finds the highest one. Entries
        // that fail their condition or whose skill cannot be used stay at 0.
        weights[static_cast<size_t>(i)] = entry.Rating;
        best = std::max(best, entry.Rating);
    }
    if (best == 0)
        return;
    int32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t& w = weights[static_cast<size_t>(i)];
        // Only ratings less than 10 below the best keep a chance: 50, 45 and 40 become 10, 5 and
        // 0. The best is not worked out again when the target check below removes an entry, so the
        // remaining weights stay as they are.
        if (w > 0)
            w = std::max(0, w - best + 10);
        const TQenMonsterActItem& entry = *actions.GetItem(i);
        if (w > 0 && entry.Kind == 1) {
            const TQenSkillItem& skill = *DbSkill->GetItemByID(entry.SkillId);
            // Drops skills that would have nobody to work on. Scope 2 is the user itself; scopes 3
            // and 4 need at least one enemy in the troop that is a valid target. Other scopes are
            // not checked here.
            if (skill.IsNormalKind()) {
                bool hasTarget = true;
                if (skill.Scope == 2) {
                    hasTarget = IsValidSkillTarget(entry.SkillId);
                } else if (skill.Scope == 3 || skill.Scope == 4) {
                    hasTarget = false;
                    for (int32_t t = 0; t < troopSize && !hasTarget; ++t)
                        hasTarget = BattleMonsters->GetItem(t)->IsValidSkillTarget(entry.SkillId);
                }
                if (!hasTarget)
                    w = 0;
            }
        }
        sum += w;
    }
    if (sum == 0)
        return;
    // Each weight owns a stretch of the numbers below the sum. With weights 10, 5 and 0, a draw
    // from 0 to 9 takes the first entry and 10 to 14 the second; a weight of 0 has an empty
    // stretch and cannot be drawn.
    const int32_t r = Random(sum);
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t w = weights[static_cast<size_t>(i)];
        if (total <= r && r < total + w) {
            FillAction(*actions.GetItem(i));
            return;
        }
        total += w;
    }
}

// Copies the chosen entry into Action. The kind is stored unchanged, so the numbering of the
// record (0 basic, 1 skill, 2 transformation) has to agree with that of TQengUnitActItem.
void TQengMonsterItem::FillAction(const TQenMonsterActItem& entry)
{
    Action->Kind = entry.Kind;
    switch (entry.Kind) {
    case 0:
        Action->Basic = entry.BasicAction;
        if (entry.BasicAction == TQengUnitActItem::baAttack || entry.BasicAction == TQengUnitActItem::baDoubleAttack) {
            Action->TargetMode = TQengUnitActItem::tmOneActor;
            Action->TargetIndex = RandomLivingActor();
        } else if (entry.BasicAction == TQengUnitActItem::baSelfDestruct) {
            Action->TargetMode = TQengUnitActItem::tmAllActors;
        }
        break;
    case 1: {
        Action->SkillId = entry.SkillId;
        const TQenSkillItem& skill = *DbSkill->GetItemByID(entry.SkillId);
        if (!skill.IsNormalKind())
            break;
        switch (skill.Scope) {
        case 0:
            Action->TargetMode = TQengUnitActItem::tmOneActor;
            Action->TargetIndex = RandomLivingActor();
            break;
        case 1: Action->TargetMode = TQengUnitActItem::tmAllActors; break;
        case 2:
            Action->TargetMode = TQengUnitActItem::tmOneEnemy;
            // The target is a position while ID counts from 1, so the enemy with ID 3 targets
            // position 2, itself.
            Action->TargetIndex = ID - 1;
            break;
        case 3: {
            Action->TargetMode = TQengUnitActItem::tmOneEnemy;
            Action->TargetIndex = 0;
            const int32_t troopSize = BattleMonsters ? BattleMonsters->Count() : 0;
            // Draws at random until a valid target turns up. The limit of 100 tries guarantees an
            // end when there is none, and position 0 then remains as the target.
            for (int32_t tries = 0; tries < 100 && troopSize > 0; ++tries) {
                const int32_t t = Random(troopSize);
                if (BattleMonsters->GetItem(t)->IsValidSkillTarget(entry.SkillId)) {
                    Action->TargetIndex = t;
                    break;
                }
            }
            break;
        }
        case 4: Action->TargetMode = TQengUnitActItem::tmAllEnemies; break;
        default: break;
        }
        break;
    }
    case 2: Action->MonsterId = entry.TransformInto; break;
    default: break;
    }
    // The switches are only noted in the action here, whatever its kind; this method does not set
    // them.
    if (entry.SwitchOnAfter)
        Action->SwitchOn = entry.SwitchOnId;
    if (entry.SwitchOffAfter)
        Action->SwitchOff = entry.SwitchOffId;
}

// The troop.

TQengMonster::TQengMonster() : AnimationGraphic(std::make_unique<TQenAnimationGraphic>())
{
    Clear();
}

TQengMonster::~TQengMonster() = default;

void TQengMonster::Clear()
{
    TCatalog::Clear();
    TroopId = 0;
    Playing = false;
    AnimationId = 0;
    AnimationTicks = 0;
    AnimationGraphic->Clear();
    AnimationGraphic->Animation = nullptr;
}

// Throws for a negative or unknown position, so the caller never receives null.
TQengMonsterItem* TQengMonster::GetMonster(int32_t position) const
{
    TQengMonsterItem* enemy = position >= 0 ? GetItem(position) : nullptr;
    if (!enemy)
        throw Exception(msg::Monster);
    return enemy;
}

// Supplies the k of ChooseFacing. Hidden enemies take no number: with present, hidden, present,
// index 2 gives 1.
int32_t TQengMonster::PresentBefore(int32_t index) const
{
    int32_t k = 0;
    for (int32_t i = 0; i < index; ++i)
        k += GetItem(i)->Present ? 1 : 0;
    return k;
}

int32_t TQengMonster::SetupTroop(int32_t groupId)
{
    const TQenMonGroupItem& group = *DbMonGroup->GetItemByID(groupId);
    TCatalog::Clear();
    TroopId = groupId;
    int32_t appeared = 0;
    const int32_t members = group.Members->Count();
    for (int32_t i = 0; i < members; ++i) {
        const TQenMonGroupMonsterItem& member = *group.Members->GetItem(i);
        // IDs follow the member order from 1, which makes the position ID - 1. FillAction relies
        // on this for skills aimed at the user.
        TQengMonsterItem* enemy = GetOrAddItem(i + 1);
        enemy->SetupMonster(member.MonsterID);
        enemy->Present = !member.Hidden;
        // The first member that is not hidden always appears, so the random choice cannot empty
        // the troop. Each later one stays with a chance of 9 in 15.
        if (appeared > 0 && enemy->Present && group.RandomMembers)
            enemy->Present = Random(15) < 9;
        appeared += enemy->Present ? 1 : 0;
    }
    int32_t condition = BattleLink().Condition();
    const bool autoPlacement = DbBattle && DbBattle->AutoPlacement != 0;
    const int32_t partySize = GamePartyInfo ? GamePartyInfo->MemberCount : 0;
    // Condition 3 needs automatic placement and at least two party members, and condition 4
    // automatic placement and two present enemies. Otherwise they fall back to 1 and 2, which have
    // the same starting gauges.
    if (condition == 3 && (!autoPlacement || partySize < 2))
        condition = 1;
    if (condition == 4 && (!autoPlacement || appeared < 2))
        condition = 2;
    Condition = condition;
    const int32_t formation = BattleLink().Formation();
    const int32_t terrain = BattleLink().TerrainId();
    const bool firstStrike = BattleLink().FirstStrike();
    int32_t k = 0;
    // Placement needs a second pass, because it depends on the corrected condition and on how many
    // enemies appeared, known only once the first has ended.
    for (int32_t i = 0; i < members; ++i) {
        const TQenMonGroupMonsterItem& member = *group.Members->GetItem(i);
        TQengMonsterItem& enemy = *GetItem(i);
        const int32_t h = enemy.Picture->Height / 2;
        if (group.AutoArrange == 0 && condition < 3) {
            // Condition 2 mirrors the stored place across a width of 320: X 80 becomes 240.
            enemy.X = condition == 2 ? 320 - member.X : member.X;
            enemy.Y = member.Y;
        } else {
            const int32_t n = enemy.Present ? appeared : members;
            enemy.X = DbBattle->GetMonsterBattleX(condition, formation, terrain, n, k, enemy.Picture->Width / 2);
            // Y is the centre of the picture, so taking off half the height puts its bottom edge
            // on the computed line.
            enemy.Y = DbBattle->GetMonsterBattleY(condition, formation, terrain, n, k) - h;
        }
        // Keeps the picture between 0 and 230: with h 40, Y stays from 40 to 190. For a picture
        // too tall to fit, the outer max wins and its top is at 0.
        enemy.Y = std::max(h, std::min(enemy.Y, 230 - h));
        enemy.Facing = TQenBattle::GetMonsterSide(condition, k);
        if (enemy.Present) {
            // The enemies start empty under conditions 1 and 3 and full under 2 and 4. Otherwise
            // they start half full, or empty when the battle link reports a first strike.
            if (condition == 1 || condition == 3)
                enemy.Gauge = 0;
            else if (condition == 2 || condition == 4)
                enemy.Gauge = TimeGaugeMax;
            else
                enemy.Gauge = firstStrike ? 0 : TimeGaugeMax / 2;
            ++k;
        } else {
            enemy.Gauge = 0;
        }
    }
    return condition;
}

void TQengMonster::UpdateFacing()
{
    for (int32_t i = 0; i < Count(); ++i)
        GetItem(i)->Facing = GetItem(i)->ChooseFacing(Condition, PresentBefore(i));
}

// An id of 0 has no record behind it: UpdateFrame then plays the enemy attack sound on the first
// tick and keeps Playing set until tick 20.
void TQengMonster::PlayAnimation(int32_t animationId, bool mirror, int32_t target)
{
    AnimationId = animationId;
    AnimationTarget = target;
    AnimationTicks = 0;
    AnimationMirror = mirror;
    if (animationId != 0) {
        AnimationGraphic->SetAnimation(DbAnimation->GetItemByID(animationId), mirror ? 1 : 0, target == -2);
    } else {
        AnimationGraphic->Clear();
        AnimationGraphic->Animation = nullptr;
    }
    Playing = true;
}

void TQengMonster::UpdateFrame()
{
    for (int32_t i = 0; i < Count(); ++i)
        GetItem(i)->UpdateFrame();
    if (!Playing)
        return;
    // Counted before the step, so the first call of StepAnimation sees tick 1, the odd tick on
    // which the sounds of frame 0 play.
    ++AnimationTicks;
    if (AnimationId == 0) {
        if (AnimationTicks == 1)
            GameSystem->PlaySound(GameSystem->GetEnemyAttackSe());
        if (AnimationTicks >= 20)
            Playing = false;
        return;
    }
    StepAnimation();
}

void TQengMonster::StepAnimation()
{
    Playing = StepSideAnimation(*AnimationGraphic, AnimationTicks, AnimationTarget, Count(),
        [this](int32_t i) -> TQengUnitItem& { return *GetItem(i); });
}

bool StepSideAnimation(TQenAnimationGraphic& graphic, int32_t ticks, int32_t target, int32_t count,
    const std::function<TQengUnitItem&(int32_t)>& unitAt)
{
    const TQenAnimationItem* record = graphic.Animation;
    const int32_t frames = !record ? 0 : target == -2 ? graphic.LastTimingFrame() : record->FrameCount();
    // A frame lasts two ticks, so 10 frames end at tick 20. Without a record there are 0 frames
    // and the animation ends at once.
    if (ticks >= 2 * frames)
        return false;
    const int32_t frame = ticks / 2;
    const TQenAnimationGraphic::TFlash screen = graphic.GetScreenFlash(frame);
    GameScreen->FlashScreen(screen.Red, screen.Green, screen.Blue, screen.Level, 0, 0);
    const TQenAnimationGraphic::TFlash flash = graphic.GetTargetFlash(frame);
    const int32_t shake = graphic.GetShake(frame);
    if (target >= -1) {
        for (int32_t i = 0; i < count; ++i) {
            if (target != -1 && i != target)
                continue;
            TQengUnitItem& unit = unitAt(i);
            unit.StartFlash(flash.Red, flash.Green, flash.Blue, flash.Level, 0);
            if (shake == 1)
                unit.StartShake(3, 4, 30);
        }
    }
    if (shake == 2)
        GameScreen->ShakeScreen(3, 4, 30, 0);
    // Each frame spans an even and an odd tick; playing on the odd one alone keeps its sounds from
    // starting twice.
    if (ticks % 2 == 1)
        graphic.PlayFrameSounds(frame);
    return true;
}

// Averages over the whole troop, hidden and fallen enemies included. The result is at least 1,
// even for an empty troop.
int32_t TQengMonster::GetAverageAgility() const
{
    if (Count() == 0)
        return 1;
    int32_t sum = 0;
    for (int32_t i = 0; i < Count(); ++i)
        sum += GetItem(i)->GetAgility();
    return std::max(1, sum / Count());
}

int32_t TQengMonster::CountAlive() const
{
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i)
        n += GetItem(i)->IsAlive() ? 1 : 0;
    return n;
}

void TQengMonster::ResetTurnCounters()
{
    for (int32_t i = 0; i < Count(); ++i)
        GetItem(i)->ActionCount = 0;
}

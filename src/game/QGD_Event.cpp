/*
 * Runs the events of the current map: it picks each event's page, moves the event by that page's
 * settings and flags it for starting when its trigger is met. SelectPage is the centre, copying
 * the page's look and movement into the character state that DecideMove, Update and Draw then use.
 * RequestStart only raises StartRequested and Halted, while parallel pages run in the event's own
 * interpreter from Update. CurrentPage is null when no page holds, and most methods then do
 * nothing.
 */
#include "game/QGD_Event.h"

#include <algorithm>

#include "data/QD_Event.h"
#include "data/QD_Map.h"
#include "game/QGD_Map.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Random.h"
#include "game/QGD_System.h"

TQengEventItem::TQengEventItem(int32_t id) : TQengCharacter(id), Scripter(std::make_unique<TQengRegularScripter>())
{
    Clear();
}

void TQengEventItem::DescribeField(int32_t id, TCatalogVarData& field, bool reading)
{
    switch (id) {
    case 101: field.SetBoolean(&StartRequested, false); break;
    case 102: field.SetInteger(&OwnRouteIndex, 0); break;
    case 103: field.SetBoolean(&ActionKey, false); break;
    case 108: field.SetRecord(Scripter.get()); break;
    default: TQengCharacter::DescribeField(id, field, reading); break;
    }
}

void TQengEventItem::BindDatabaseEvent()
{
    DatabaseEvent = CurrentMap && CurrentMap->Events ? CurrentMap->Events->FindItem(ID) : nullptr;
}

void TQengEventItem::Clear()
{
    TQengCharacter::Clear();
    // The page is forgotten before SelectPage runs, because SelectPage returns early for an
    // unchanged page and would not copy its settings again.
    CurrentPage = nullptr;
    BindDatabaseEvent();
    MapId = CurrentMap ? CurrentMap->ID : 0;
    if (DatabaseEvent) {
        X = DatabaseEvent->X;
        Y = DatabaseEvent->Y;
    }
    StartRequested = false;
    OwnRouteIndex = 0;
    ActionKey = false;
    SelectPage();
}

void TQengEventItem::LoadFromStream(TMemoryStream& stream)
{
    // The base load clears first, which chooses the page by the present conditions; the
    // saved state then stands over it and the page stays unless the conditions changed.
    TQengCharacter::LoadFromStream(stream);
    if (OwnRouteIndex < 0)
        OwnRouteIndex = 0;
    BindDatabaseEvent();
    SelectPage();
}

// Answers true when the comparison does not hold: op 1 with 5 and 7 asks for 5 >= 7 and gives
// true. An unknown operator never fails, so its condition counts as met.
bool TQengEventItem::CompareFails(int32_t op, int32_t a, int32_t b)
{
    switch (op) {
    case 0: return !(a == b);
    case 1: return !(a >= b);
    case 2: return !(a <= b);
    case 3: return !(a > b);
    case 4: return !(a < b);
    case 5: return !(a != b);
    default: return false;
    }
}

bool TQengEventItem::PageHolds(const TQenEventPageItem& page) const
{
    const TQenEventCondition& c = *page.Condition;
    const uint8_t f = c.Flags;
    // Each set flag adds a condition and all of them must hold; a page without flags always holds.
    if (f == 0)
        return true;
    if ((f & TQenEventCondition::cndSwitchA) && !(GameSystem && GameSystem->GetSwitch(c.SwitchA)))
        return false;
    if ((f & TQenEventCondition::cndSwitchB) && !(GameSystem && GameSystem->GetSwitch(c.SwitchB)))
        return false;
    if ((f & TQenEventCondition::cndVariable) &&
        CompareFails(c.Operator, GameSystem ? GameSystem->GetVariable(c.VariableID) : 0, c.VariableValue))
        return false;
    if ((f & TQenEventCondition::cndItem) && !(GamePartyInfo && GamePartyInfo->HasItem(c.ItemID)))
        return false;
    if ((f & TQenEventCondition::cndActor) && !(GamePartyInfo && GamePartyInfo->HasMember(c.ActorID)))
        return false;
    // A timer condition holds at or below its limit: with a limit of 10 seconds it fails at 11 and
    // holds at 10.
    if ((f & TQenEventCondition::cndTimer1) && !(GamePartyInfo && GamePartyInfo->GetTimer1Seconds() <= c.Timer1))
        return false;
    if ((f & TQenEventCondition::cndTimer2) && !(GamePartyInfo && GamePartyInfo->GetTimer2Seconds() <= c.Timer2))
        return false;
    return true;
}

void TQengEventItem::ResetWaitThreshold()
{
    WaitThreshold = FrequencyWait(Frequency);
    // Random walkers get an uneven pace. Multiplying before dividing keeps the fraction: a wait of
    // 40 becomes 24 for a draw of 0 and 48 for a draw of 3.
    if (CurrentPage && CurrentPage->MoveType == 1)
        WaitThreshold = WaitThreshold * (Random(4) + 3) / 5;
}

void TQengEventItem::SelectPage()
{
    const TQenEventPageItem* chosen = nullptr;
    if (DatabaseEvent && DatabaseEvent->Pages) {
        // Pages are tried from the last to the first, so the highest one whose conditions hold
        // wins.
        for (int32_t i = DatabaseEvent->Pages->Count() - 1; i >= 0 && !chosen; --i) {
            const TQenEventPageItem* page = DatabaseEvent->Pages->GetItem(i);
            if (PageHolds(*page))
                chosen = page;
        }
    }
    if (!chosen) {
        StartRequested = false;
        Halted = false;
        CurrentPage = nullptr;
        // Without a page the event must not block anyone, so it becomes passable; choosing a page
        // later sets this back from RouteThrough.
        Through = true;
        return;
    }
    // A refresh that ends on the same page changes nothing, so a running script, a route position
    // and a pending start survive it.
    if (chosen == CurrentPage)
        return;
    const TQenEventPageItem* old = CurrentPage;
    CurrentPage = chosen;
    StartRequested = false;
    Halted = false;
    GraphicName = chosen->GraphicName;
    GraphicIndex = chosen->GraphicIndex;
    const uint8_t direction = chosen->Direction & 3;
    // The new page turns the event only between steps, and only if its direction or pattern
    // differs from the old page's. Otherwise the event keeps the way it had turned while moving.
    if (Remaining == 0 && (!old || old->Direction != chosen->Direction || old->Pattern != chosen->Pattern))
        Direction = Facing = direction;
    if (chosen->AnimationType == 4 || chosen->AnimationType == 5)
        Pattern = chosen->Pattern & 3;
    Transparency = chosen->Transparent ? 3 : 0;
    Frequency = std::clamp(chosen->Frequency, 1, 8);
    // Out-of-range layer and animation values fall back to 1 and 0, while frequency and speed are
    // clamped to the nearest limit.
    Layer = chosen->Layer <= 2 ? chosen->Layer : 1;
    NoOverlap = chosen->NoOverlap != 0;
    AnimationType = chosen->AnimationType <= 5 ? chosen->AnimationType : 0;
    Speed = std::clamp(chosen->Speed, 1, 6);
    FacingLocked = AnimationType == 2 || AnimationType == 3 || AnimationType == 4;
    if (FacingLocked)
        Facing = direction;
    ResetWaitThreshold();
    if (chosen->MoveType == 6)
        WaitThreshold /= 2;
    // When both pages carry the same route commands the event carries on at its present place in
    // the route; otherwise the route starts over.
    if (!(old && old->MoveRoute && chosen->MoveRoute && old->MoveRoute->SameCommands(*chosen->MoveRoute)))
        OwnRouteIndex = 0;
    Through = RouteThrough;
    // The interpreter may be in the middle of the old page's script, so it is emptied and the next
    // parallel update starts the new one.
    Scripter->Clear();
}

int32_t TQengEventItem::CurrentPageId() const
{
    return CurrentPage ? CurrentPage->ID : 0;
}

int32_t TQengEventItem::GetTrigger() const
{
    return CurrentPage ? CurrentPage->Trigger : static_cast<uint8_t>(trgNone);
}

void TQengEventItem::RequestStart()
{
    if (!Active || StartRequested || !CurrentPage)
        return;
    // A script of the end marker alone has nothing to run.
    if (CurrentPage->Lines.Count() <= 1)
        return;
    StartRequested = true;
    Halted = true;
    const int32_t trigger = GetTrigger();
    // For the action and the two touch triggers the event looks at the party. FaceTowards alters
    // Direction too, so that is put back afterwards and only the visible facing changes; locked
    // facings and animation type 5 are left alone.
    if (trigger <= trgEventTouch && !FacingLocked && AnimationType != 5 && GameParty) {
        const uint8_t direction = Direction;
        FaceTowards(GameParty->X, GameParty->Y);
        Facing = Direction & 3;
        Direction = direction;
    }
}

void TQengEventItem::CheckHeroTouch()
{
    // This is the case of an event that shares the party's tile, which is why layer 1 is left to
    // CheckEventTouch.
    if (MapScriptRunning() || !GameParty || GameParty->X != X || GameParty->Y != Y || Layer == 1 ||
        GetTrigger() != trgEventTouch || GameParty->CustomRouteRunning)
        return;
    WaitCounter = 0;
    RequestStart();
    ActionKey = false;
}

void TQengEventItem::CheckEventTouch()
{
    if (MapScriptRunning() || !GameParty || !GameMap || Layer != 1 || GetTrigger() != trgEventTouch)
        return;
    // Works out the tile ahead, a diagonal changing both axes: from 5, 5 an up-right direction
    // gives 6, 4. The result is wrapped before comparing, so a touch across the edge of a looping
    // map counts.
    int32_t nx = X, ny = Y;
    if (Direction == dirUp || Direction == dirUpRight || Direction == dirUpLeft) --ny;
    if (Direction == dirDown || Direction == dirDownRight || Direction == dirDownLeft) ++ny;
    if (Direction == dirRight || Direction == dirUpRight || Direction == dirDownRight) ++nx;
    if (Direction == dirLeft || Direction == dirUpLeft || Direction == dirDownLeft) --nx;
    if (GameMap->WrapX(nx) != GameParty->X || GameMap->WrapY(ny) != GameParty->Y)
        return;
    WaitCounter = 0;
    RequestStart();
    ActionKey = false;
}

void TQengEventItem::Step(int32_t direction)
{
    TQengCharacter::Step(direction);
    // Nothing remaining after the step means the event did not get away, so the party may be what
    // stands in front of it.
    if (Remaining == 0)
        CheckEventTouch();
}

void TQengEventItem::UpdateFacing()
{
    if (CurrentPage && CurrentPage->AnimationType != 5)
        TQengCharacter::UpdateFacing();
}

bool TQengEventItem::MapScriptBlocksMoves() const
{
    return MapScriptRunning() && !(GameSystem && GameSystem->EventsMoveDuringMessages);
}

void TQengEventItem::DecideMove()
{
    if (!CurrentPage)
        return;
    // A custom route comes first and runs even while the event is halted or a map script is
    // active; the page's own movement has to pass the tests below.
    RunMoveRoute(*CustomRoute, CustomRouteIndex, true);
    if (GetTrigger() == trgAutoStart) {
        RequestStart();
        ActionKey = false;
    }
    if (Remaining > 0)
        return;
    CheckHeroTouch();
    if (!CurrentPage || Halted || CustomRouteRunning || CurrentPage->MoveType == 0 || WaitCounter < WaitThreshold ||
        MapScriptBlocksMoves())
        return;
    // Kept so that a turn made for a step that then fails can be undone.
    const uint8_t savedDirection = Direction;
    const int32_t table = FrequencyWait(Frequency);
    switch (CurrentPage->MoveType) {
    case 1: {
        const int32_t r = Random(10);
        // Of ten draws, 8 and 9 rest with a new random wait, 0 and 1 turn left, 2 and 3 turn
        // right, 4 turns around and 5 to 7 go straight on.
        if (r >= 8) {
            WaitCounter = Random(WaitThreshold);
            return;
        }
        if (r <= 1) TurnLeft();
        else if (r <= 3) TurnRight();
        else if (r == 4) TurnAround();
        Step(Direction);
        break;
    }
    case 2:
    case 3: {
        if (CurrentPage->MoveType == 2 && Direction != dirUp && Direction != dirDown)
            Direction = dirDown;
        if (CurrentPage->MoveType == 3 && Direction != dirRight && Direction != dirLeft)
            Direction = dirRight;
        Step(Direction);
        // A blocked patrol does not turn back at once: it keeps trying until the wait has run 20
        // beyond the table value.
        if (Remaining == 0 && WaitCounter >= table + 20) {
            TurnAround();
            Step(Direction);
        }
        break;
    }
    case 4:
    case 5: {
        if (!IsNearScreen()) {
            FaceRandom();
        } else {
            // A draw of 1 keeps the present direction, 0 picks a random one, and 2 to 9 head
            // towards the party or away from it.
            const int32_t r = Random(10);
            if (r == 0)
                FaceRandom();
            else if (r >= 2) {
                if (CurrentPage->MoveType == 4)
                    FaceHero();
                else
                    FaceAwayFromHero();
            }
        }
        Step(Direction);
        break;
    }
    // The page's route returns here because the handling of blocked steps below is for the other
    // movement types.
    case 6: RunMoveRoute(*CurrentPage->MoveRoute, OwnRouteIndex, false); return;
    default: return;
    }
    if (Remaining == 0) {
        // After a failed step the old direction returns and the counter is left standing, so the
        // next call tries again. Once the wait reaches 60 beyond the table value, or a start was
        // requested, the event keeps its turn and waits anew.
        if (!StartRequested && WaitCounter < table + 60) {
            Direction = savedDirection;
            if (!FacingLocked)
                Facing = savedDirection & 3;
        } else {
            WaitCounter = 0;
        }
    } else {
        ResetWaitThreshold();
    }
}

void TQengEventItem::Update()
{
    if (!Active || !CurrentPage)
        return;
    // The parallel script runs before the character update and not again once UpdatedThisFrame is
    // set.
    if (GetTrigger() == trgParallel && !UpdatedThisFrame) {
        if (!Scripter->IsRunning())
            Scripter->Start(ID, CurrentPage->Lines);
        Scripter->RunParallel();
    }
    TQengCharacter::Update();
}

void TQengEventItem::Draw(TTesselBoard& board)
{
    if (CurrentPage)
        TQengCharacter::Draw(board);
}

TQengEventItem* TQengEvent::GetByIndex(int32_t index) const
{
    // Negative positions are caught before the list is asked, and both lookups raise the error, so
    // callers can use the result without a null test.
    TQengEventItem* item = index >= 0 ? GetItem(index) : nullptr;
    if (!item)
        throw Exception(msg::Event);
    return item;
}

TQengEventItem* TQengEvent::FindById(int32_t id) const
{
    TQengEventItem* item = FindItem(id);
    if (!item)
        throw Exception(msg::Event);
    return item;
}

void TQengEvent::RefreshPages()
{
    for (int32_t i = 0; i < Count(); ++i)
        GetItem(i)->SelectPage();
}

void TQengEvent::LoadFromStream(TMemoryStream& stream)
{
    if (SavedMapStateIsCurrent())
        TCatalog::LoadFromStream(stream);
}

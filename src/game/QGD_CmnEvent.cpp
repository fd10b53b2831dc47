/*
 * Keeps a run-time item beside each database common event and drives the parallel ones. An item
 * stores no copy of its record but looks it up by id on every use, so it tolerates a record that
 * is gone. Reset and loading both end in AddMissing, which gives every database event an item. The
 * interpreter in each item serves UpdateParallel and is the only state written to a save.
 */
#include "game/QGD_CmnEvent.h"

#include "data/QD_ChipSet.h"
#include "data/QD_DataBase.h"
#include "data/QD_System.h"
#include "game/QGD_Links.h"
#include "game/QGD_Party.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_System.h"

TQengCommonEvent* GameCommonEvent = nullptr;

namespace {

constexpr char MissingCommonEvent[] = "Un script d'évènement fait référence à un évènement commun qui n'existe pas.";

}  // namespace

TQengCommonEventItem::TQengCommonEventItem(int32_t id)
    : TCatalogItem(id), Scripter(std::make_unique<TQengRegularScripter>())
{
}

// Defined here because the header only forward-declares the interpreter, and the unique_ptr needs
// the full type to delete it.
TQengCommonEventItem::~TQengCommonEventItem() = default;

void TQengCommonEventItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    if (id == 1)
        field.SetRecord(Scripter.get());
}

const TQenCommonEventItem* TQengCommonEventItem::FindRecord() const
{
    return DbCommonEvent ? DbCommonEvent->FindItem(ID) : nullptr;
}

const TQenCommonEventItem& TQengCommonEventItem::Record() const
{
    return *DbCommonEvent->GetItemByID(ID);
}

bool TQengCommonEventItem::IsAutoStartReady() const
{
    const TQenCommonEventItem* record = FindRecord();
    return record && (!record->NeedsSwitch || GameSystem->GetSwitch(record->SwitchID)) &&
           record->Trigger == TQenCommonEventItem::AutoStart && record->Lines.Count() > 1;
}

void TQengCommonEventItem::UpdateParallel()
{
    const TQenCommonEventItem* record = FindRecord();
    // If the switch goes off halfway, the interpreter is not cleared: it keeps its place and goes
    // on when the switch returns.
    if (!record || (record->NeedsSwitch && !GameSystem->GetSwitch(record->SwitchID)))
        return;
    if (record->Trigger != TQenCommonEventItem::Parallel)
        return;
    // A script still under way is continued; a finished one starts again on the next call.
    if (!Scripter->IsRunning())
        Scripter->Start(0, record->Lines);
    Scripter->RunParallel();
}

void TQengCommonEvent::Reset()
{
    Clear();
    AddMissing();
}

void TQengCommonEvent::AddMissing()
{
    // One item per database common event, by its id: a database may skip ids.
    const int32_t n = DbCommonEvent ? DbCommonEvent->Count() : 0;
    for (int32_t i = 0; i < n; ++i)
        GetOrAddItem(DbCommonEvent->GetItem(i)->ID);
}

TQengCommonEventItem* TQengCommonEvent::GetItem(int32_t index) const
{
    TQengCommonEventItem* item = index >= 0 ? TCatalogOf::GetItem(index) : nullptr;
    if (!item)
        throw Exception(MissingCommonEvent);
    return item;
}

void TQengCommonEvent::LoadFromStream(TMemoryStream& stream)
{
    if (GameParty->DatabaseSaveCounter == DbSystem->SaveCount)
        TCatalog::LoadFromStream(stream);
    // Runs after a load as well as after a skipped one. Items already loaded are found by id and
    // kept, and only the absent ones are added.
    AddMissing();
}

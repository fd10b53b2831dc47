/*
 * Maps numbered chunks to the fields of animation records and controls whether a record is parsed
 * and rebuilt or handled as its kept bytes. Raw and ParseNext carry that choice: with the flag
 * set, a load parses and a save serialises, and both then refresh Raw and clear the flag. With it
 * clear, a load skips and a save copies Raw. Code that edits fields must therefore call SetParse
 * before saving, or the old bytes are written.
 */
#include "data/QD_Animation.h"

#include "data/StreamUtils.h"

TQenAnimationTimingItem::TQenAnimationTimingItem(int32_t id) : TCatalogItem(id), Sound(std::make_unique<TQenSound>())
{
    // Sound must already exist here, because Clear dereferences it; that is why it is made in the
    // initialiser list.
    Clear();
}

void TQenAnimationTimingItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    // The numbers passed to SetInteger match what Clear stores, and an id without a case leaves
    // the field undescribed.
    switch (id) {
    case 1: field.SetInteger(&Frame, 0); break;
    case 2: field.SetRecord(Sound.get()); break;
    case 3: field.SetFixed(&FlashScope, 1); break;
    case 4: field.SetInteger(&FlashRed, 31); break;
    case 5: field.SetInteger(&FlashGreen, 31); break;
    case 6: field.SetInteger(&FlashBlue, 31); break;
    case 7: field.SetInteger(&FlashStrength, 31); break;
    case 8: field.SetInteger(&Shake, 0); break;
    default: break;
    }
}

void TQenAnimationTimingItem::Clear()
{
    Frame = 0;
    Sound->Clear();
    FlashScope = 0;
    FlashRed = 31;
    FlashGreen = 31;
    FlashBlue = 31;
    FlashStrength = 31;
    Shake = 0;
}

void TQenAnimationCellItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetBoolean(&Visible, true); break;
    case 2: field.SetInteger(&Pattern, 0); break;
    case 3: field.SetInteger(&X, 0); break;
    case 4: field.SetInteger(&Y, 0); break;
    case 5: field.SetInteger(&Zoom, 100); break;
    case 6: field.SetInteger(&ToneRed, 100); break;
    case 7: field.SetInteger(&ToneGreen, 100); break;
    case 8: field.SetInteger(&ToneBlue, 100); break;
    case 9: field.SetInteger(&ToneGray, 100); break;
    case 10: field.SetInteger(&Transparency, 0); break;
    default: break;
    }
}

void TQenAnimationCellItem::Clear()
{
    Visible = true;
    Pattern = 0;
    X = 0;
    Y = 0;
    Zoom = 100;
    ToneRed = 100;
    ToneGreen = 100;
    ToneBlue = 100;
    ToneGray = 100;
    Transparency = 0;
}

void TQenAnimationPatternItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    if (id == 1)
        field.SetList(Cells.get());
}

TQenAnimationItem::TQenAnimationItem(int32_t id)
    : TCatalogItem(id), Timings(std::make_unique<TQenAnimationTiming>()), Frames(std::make_unique<TQenAnimationPattern>())
{
    // Needs both lists built first, since Clear works through Timings and Frames.
    Clear();
}

void TQenAnimationItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetString(&Picture, true); break;
    case 3: field.SetBoolean(&LargeCells, false); break;
    case 6: field.SetList(Timings.get()); break;
    case 9: field.SetFixed(&PositionKind, 1); break;
    case 10: field.SetFixed(&VerticalPosition, 1); break;
    case 12: field.SetList(Frames.get()); break;
    default: break;
    }
}

void TQenAnimationItem::Clear()
{
    Name.clear();
    Picture.clear();
    Timings->Clear();
    PositionKind = 0;
    VerticalPosition = 2;
    // A cleared animation has 20 frames, not an empty list.
    Frames->SetCount(FreshFrames);
    Raw.clear();
    // With Raw emptied, the flag has to be set: a save would otherwise write zero bytes for this
    // record.
    ParseNext = true;
    LargeCells = false;
}

void TQenAnimationItem::LoadFromStream(TMemoryStream& stream)
{
    if (!ParseNext) {
        // Moves on by the length of the kept copy, which is right only if the stream holds this
        // record in the same size.
        stream.SetPosition(stream.Position() + Raw.size());
        return;
    }
    const size_t start = stream.Position();
    TCatalogItem::LoadFromStream(stream);
    const size_t end = stream.Position();
    // Copies exactly the bytes the parse consumed. The flag is cleared only afterwards, so a parse
    // that raises leaves it set.
    Raw.assign(stream.Data() + start, stream.Data() + end);
    ParseNext = false;
}

void TQenAnimationItem::SaveToStream(TMemoryStream& stream) const
{
    if (ParseNext) {
        // A separate stream keeps Raw to this record's bytes alone, whatever the target already
        // holds.
        TMemoryStream bytes;
        TCatalogItem::SaveToStream(bytes);
        Raw = bytes.Vector();
        ParseNext = false;
    }
    stream.WriteBuffer(Raw.data(), Raw.size());
}

void TQenAnimation::LoadItem(int32_t index, TMemoryStream& stream)
{
    if (TQenAnimationItem* item = GetItem(index)) {
        // The first SetParse forces a real parse. The second makes a later save serialise the
        // fields, so edits made after this load are kept. Without an item at index, nothing is
        // read.
        item->SetParse();
        item->LoadFromStream(stream);
        item->SetParse();
    }
}

void TQenAnimation::ReadItem(TCatalogItem& item, TMemoryStream& stream)
{
    auto& animation = static_cast<TQenAnimationItem&>(item);
    // Unlike LoadItem, this leaves the flag clear, so a later SaveToStream returns the bytes just
    // read until SetParse is called.
    animation.SetParse();
    animation.LoadFromStream(stream);
}

void TQenAnimation::SaveItem(int32_t index, TMemoryStream& stream) const
{
    if (TQenAnimationItem* item = GetItem(index)) {
        // Serialises the current fields even if stored bytes are kept, then sets the flag again so
        // later edits are not hidden by this copy.
        item->SetParse();
        item->SaveToStream(stream);
        item->SetParse();
    }
}

void TQenAnimation::LoadFromStream(TMemoryStream& stream)
{
    try {
        const int32_t n = ReadItemCount(stream);
        // Items are dropped from the end (by position: with sparse ids the item whose id
        // is the count may not exist).
        while (Count() > n)
            Items.pop_back();
        // Every stored item is parsed: passing over an item by the size of an earlier
        // copy misreads the file as soon as an id is stored twice or the bytes changed.
        LoadItems(stream, n);
    } catch (...) {
        // A failed read leaves an empty table instead of a half-read one, and the caller still
        // gets the original exception.
        Clear();
        throw;
    }
}

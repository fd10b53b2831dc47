/*
 * Owns the game's tables and moves them between memory and one chunked stream. TableChunks fixes
 * the order and TableOf turns a chunk id into a list or a single record, so Reset, Parse and
 * SaveToStream share one mapping. LoadFromFile reads the whole file into memory, resets the tables
 * when the stamp differs, then lets Parse fill them chunk by chunk. The globals point into the
 * newest database and are null once that one is gone.
 */
#include "data/QD_DataBase.h"

#include "data/Folders.h"
#include "data/StreamUtils.h"
#include "platform/Files.h"

TQenDataBase* DataBase = nullptr;
TQenPlayer* DbPlayer = nullptr;
TQenSkill* DbSkill = nullptr;
TQenItem* DbItem = nullptr;
TQenMonster* DbMonster = nullptr;
TQenMonGroup* DbMonGroup = nullptr;
TQenGround* DbGround = nullptr;
TQenAttrib* DbAttrib = nullptr;
TQenStatus* DbStatus = nullptr;
TQenAnimation* DbAnimation = nullptr;
TQenChipSet* DbChipSet = nullptr;
TQenVocabulary* DbVocabulary = nullptr;
TQenSystem* DbSystem = nullptr;
TQenSwitch* DbSwitch = nullptr;
TQenVariable* DbVariable = nullptr;
TQenCommonEvent* DbCommonEvent = nullptr;
TQenJob* DbJob = nullptr;
TQenAnimation2* DbAnimation2 = nullptr;
TQenBattle* DbBattle = nullptr;

// The file chunks of the tables, in the order they are written.
static constexpr int32_t TableChunks[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 29, 30, 32};

// The globals are set before Reset, so whatever Reset runs already finds these tables through
// them. A second database takes the globals over from the first.
TQenDataBase::TQenDataBase()
    : Player(std::make_unique<TQenPlayer>()), Skill(std::make_unique<TQenSkill>()), Item(std::make_unique<TQenItem>()),
      Monster(std::make_unique<TQenMonster>()), MonGroup(std::make_unique<TQenMonGroup>()),
      Ground(std::make_unique<TQenGround>()), Attrib(std::make_unique<TQenAttrib>()),
      Status(std::make_unique<TQenStatus>()), Animation(std::make_unique<TQenAnimation>()),
      ChipSet(std::make_unique<TQenChipSet>()), Vocabulary(std::make_unique<TQenVocabulary>()),
      System(std::make_unique<TQenSystem>()), Switch(std::make_unique<TQenSwitch>()),
      Variable(std::make_unique<TQenVariable>()), CommonEvent(std::make_unique<TQenCommonEvent>()),
      Job(std::make_unique<TQenJob>()), Animation2(std::make_unique<TQenAnimation2>()),
      Battle(std::make_unique<TQenBattle>())
{
    DataBase = this;
    DbPlayer = Player.get();
    DbSkill = Skill.get();
    DbItem = Item.get();
    DbMonster = Monster.get();
    DbMonGroup = MonGroup.get();
    DbGround = Ground.get();
    DbAttrib = Attrib.get();
    DbStatus = Status.get();
    DbAnimation = Animation.get();
    DbChipSet = ChipSet.get();
    DbVocabulary = Vocabulary.get();
    DbSystem = System.get();
    DbSwitch = Switch.get();
    DbVariable = Variable.get();
    DbCommonEvent = CommonEvent.get();
    DbJob = Job.get();
    DbAnimation2 = Animation2.get();
    DbBattle = Battle.get();
    Reset();
}

TQenDataBase::~TQenDataBase()
{
    // A later database may have taken the globals over; they are then left pointing at its tables.
    // The tables of this one are freed after this body, by the unique_ptr members.
    if (DataBase != this)
        return;
    DataBase = nullptr;
    DbPlayer = nullptr;
    DbSkill = nullptr;
    DbItem = nullptr;
    DbMonster = nullptr;
    DbMonGroup = nullptr;
    DbGround = nullptr;
    DbAttrib = nullptr;
    DbStatus = nullptr;
    DbAnimation = nullptr;
    DbChipSet = nullptr;
    DbVocabulary = nullptr;
    DbSystem = nullptr;
    DbSwitch = nullptr;
    DbVariable = nullptr;
    DbCommonEvent = nullptr;
    DbJob = nullptr;
    DbAnimation2 = nullptr;
    DbBattle = nullptr;
}

// Ids 26 to 28 and 31 have no table and give two nulls, which Parse skips. Reset and SaveToStream
// use Record unchecked when List is null, so each id in TableChunks needs a case here.
TQenDataBase::TTable TQenDataBase::TableOf(int32_t chunk) const
{
    switch (chunk) {
    case 11: return {Player.get(), nullptr};
    case 12: return {Skill.get(), nullptr};
    case 13: return {Item.get(), nullptr};
    case 14: return {Monster.get(), nullptr};
    case 15: return {MonGroup.get(), nullptr};
    case 16: return {Ground.get(), nullptr};
    case 17: return {Attrib.get(), nullptr};
    case 18: return {Status.get(), nullptr};
    case 19: return {Animation.get(), nullptr};
    case 20: return {ChipSet.get(), nullptr};
    case 21: return {nullptr, Vocabulary.get()};
    case 22: return {nullptr, System.get()};
    case 23: return {Switch.get(), nullptr};
    case 24: return {Variable.get(), nullptr};
    case 25: return {CommonEvent.get(), nullptr};
    case 29: return {nullptr, Battle.get()};
    case 30: return {Job.get(), nullptr};
    case 32: return {Animation2.get(), nullptr};
    default: return {nullptr, nullptr};
    }
}

void TQenDataBase::Reset()
{
    for (const int32_t chunk : TableChunks) {
        const TTable table = TableOf(chunk);
        if (table.List)
            table.List->SetCount(1);
        else
            table.Record->Clear();
    }
    // Forgets the stamp, so the next LoadFromFile does not take the emptied tables for the file's
    // contents.
    CachedSize = 0;
    CachedDate = 0;
}

void TQenDataBase::LoadDefault()
{
    LoadFromFile(GameFolder + FileName);
}

void TQenDataBase::LoadFromFile(const std::string& path)
{
    LoadingFile(path, [&] {
        int64_t size = 0, date = 0;
        const bool stamped = platform::GetFileStamp(path, size, date);
        TMemoryStream stream;
        stream.LoadFromFile(path, platform::filecap::Database);  // a missing file raises here
        // The file is in memory by now, so a failed read leaves the tables as they were. With a
        // matching stamp Parse writes over the present contents; a file without a stamp leads to a
        // reset.
        if (!stamped || size != CachedSize || date != CachedDate) {
            Reset();
            // Has to follow Reset, which sets both values to 0.
            if (stamped) {
                CachedSize = size;
                CachedDate = date;
            }
        }
        Parse(stream);
    });
}

void TQenDataBase::Parse(TMemoryStream& stream)
{
    std::string header;
    ReadString(stream, header);
    if (header != Header)
        throw EReadError(WrongHeaderMessage);
    // A database without a single table is a file cut short.
    if (stream.Remaining() == 0)
        TMemoryStream::ThrowReadError();
    const TRecordBudget budget(stream.Size());
    while (stream.Position() < stream.Size()) {
        const int32_t id = ReadVarInt(stream);
        const int32_t length = ReadVarInt(stream);
        // Taken behind the id and the length, where the chunk's own bytes begin.
        const size_t start = stream.Position();
        if (length < 0 || static_cast<size_t>(length) > stream.Remaining())
            TMemoryStream::ThrowReadError();
        const TTable table = TableOf(id);
        TReadWindow window(stream, static_cast<size_t>(length));
        if (table.List)
            table.List->LoadFromStream(stream);
        else if (table.Record)
            table.Record->LoadFromStream(stream);
        // Goes to the chunk's end whatever the table has read, so unknown ids and unread bytes are
        // stepped over: a chunk 26 of 10 bytes starting at 40 ends at 50.
        stream.SetPosition(start + static_cast<size_t>(length));
    }
}

void TQenDataBase::SaveToStream(TMemoryStream& stream) const
{
    WriteString(stream, Header);
    TMemoryStream payload;
    for (const int32_t chunk : TableChunks) {
        const TTable table = TableOf(chunk);
        // Each table is written into the payload first, because its length goes out ahead of its
        // bytes. The buffer is emptied for each chunk, or the earlier tables would be written
        // again.
        payload.Clear();
        if (table.List)
            table.List->SaveToStream(payload);
        else
            table.Record->SaveToStream(payload);
        WriteVarInt(stream, static_cast<uint32_t>(chunk), false);
        WriteVarInt(stream, static_cast<uint32_t>(payload.Size()), false);
        stream.WriteBuffer(payload.Data(), payload.Size());
    }
}

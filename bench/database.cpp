// Loading a large database from memory: 5,000 items, skills and monsters and 1,000 common
// events of 500 script lines each, at 1x, 2x and 4x that size, so that the time per byte
// shows whether the load is linear. Reports the bytes parsed per second and the heap the
// loaded tables take.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>

#include "data/QD_DataBase.h"

namespace {

void FillLarge(int32_t scale)
{
    const int32_t records = 5000 * scale;
    DbStatus->SetCount(20);
    DbAttrib->SetCount(12);
    DbItem->SetCount(records);
    DbSkill->SetCount(records);
    DbMonster->SetCount(records);
    for (int32_t id = 1; id <= records; ++id) {
        TQenItemItem& item = *DbItem->GetItemByID(id);
        item.Name = "Item " + std::to_string(id);
        item.Description = "A description of the item, long enough to be typical.";
        item.Kind = static_cast<uint8_t>(id % 11);
        item.Price = id * 7;
        item.AttackBonus = id % 50;
        item.SetConditionCount(20);
        item.Conditions.Data[static_cast<size_t>(id % 20)] = 1;
        TQenSkillItem& skill = *DbSkill->GetItemByID(id);
        skill.Name = "Skill " + std::to_string(id);
        skill.Description = "What the skill does, in one line of text.";
        skill.SpCost = id % 90;
        skill.Power = id % 500;
        skill.SetAttributeCount(12);
        skill.Attributes.Data[static_cast<size_t>(id % 12)] = 1;
        TQenMonsterItem& monster = *DbMonster->GetItemByID(id);
        monster.Name = "Monster " + std::to_string(id);
        monster.PictureName = "Monster" + std::to_string(id % 40);
        monster.MaxHp = 100 + id;
        monster.Attack = id % 300;
        monster.SetConditionCount(20);
        for (int32_t a = 1; a <= 4; ++a)
            monster.Actions.AppendItem()->SkillId = a;
    }
    const int32_t events = 1000 * scale;
    DbCommonEvent->SetCount(events);
    for (int32_t id = 1; id <= events; ++id) {
        TQenCommonEventItem& event = *DbCommonEvent->GetItemByID(id);
        event.Name = "Event " + std::to_string(id);
        event.Lines.Clear();
        for (int32_t line = 0; line < 499; ++line) {
            if (line % 5 == 0)
                event.Lines.AddLine(10110, line % 3, "A line of message text.");
            else
                event.Lines.AddLine(10000 + line % 700, line % 3, "", {line, 1, -1, line * 1000, 0});
        }
        event.Lines.AddLine(0);
    }
}

// The file bytes of the database at scale, built once per scale.
const TMemoryStream& LargeFile(int32_t scale)
{
    static std::map<int32_t, std::unique_ptr<TMemoryStream>> files;
    auto& file = files[scale];
    if (!file) {
        TQenDataBase db;
        FillLarge(scale);
        file = std::make_unique<TMemoryStream>();
        db.SaveToStream(*file);
    }
    return *file;
}

void BM_LoadDataBase(benchmark::State& state)
{
    const int32_t scale = static_cast<int32_t>(state.range(0));
    TMemoryStream stream(LargeFile(scale).Vector());
    const size_t heapBefore = mallinfo2().uordblks;
    TQenDataBase db;
    for (auto _ : state) {
        // A run loads into fresh tables: freeing the previous load is not part of it.
        state.PauseTiming();
        db.Reset();
        stream.SetPosition(0);
        state.ResumeTiming();
        db.Parse(stream);
        benchmark::DoNotOptimize(DbCommonEvent->Count());
    }
    const size_t heapAfter = mallinfo2().uordblks;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.Size()));
    state.counters["file_MB"] = static_cast<double>(stream.Size()) / 1e6;
    state.counters["tables_MB"] = static_cast<double>(heapAfter - heapBefore) / 1e6;
    state.counters["ns_per_byte"] = benchmark::Counter(static_cast<double>(stream.Size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_LoadDataBase)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

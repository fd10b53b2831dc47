// The chunk-record reader on any bytes: a list of records holding every field kind,
// nested lists and records. Whatever the input, the reader either fills the objects or
// raises the stream read error; written back and read again, the result is the same.
#include <cstdint>
#include <cstdlib>

#include "data/Catalog.h"

namespace {

class TLeaf : public TCatalogItem {
public:
    explicit TLeaf(int32_t id) : TCatalogItem(id) {}
    void DescribeField(int32_t id, TCatalogVarData& f, bool) override
    {
        switch (id) {
        case 1: f.SetString(&Name, false); break;
        case 2: f.SetInteger(&Number, 0); break;
        case 3: f.SetBoolean(&Flag, false); break;
        case 4: f.SetDouble(&Real, 0.0); break;
        case 5: f.SetFixed(Block, sizeof(Block)); break;
        case 6: f.SetHeap(&Heap); break;
        case 7: f.SetString(&Note, true); break;
        default: break;
        }
    }
    void Clear() override
    {
        Name.clear();
        Number = 0;
        Flag = false;
        Real = 0.0;
        for (auto& b : Block)
            b = 0;
        Heap.clear();
        Note.clear();
    }
    int32_t Number = 0;
    bool Flag = false;
    double Real = 0.0;
    uint8_t Block[6] = {};
    THeapBlock Heap;
    std::string Note;
};

class TBranch : public TCatalogItem {
public:
    explicit TBranch(int32_t id) : TCatalogItem(id) {}
    void DescribeField(int32_t id, TCatalogVarData& f, bool) override
    {
        if (id == 1)
            f.SetString(&Name, true);
        if (id == 10)
            f.SetList(&Leaves);
        if (id == 11)
            f.SetRecord(&Single);
    }
    void Clear() override
    {
        Name.clear();
        Leaves.Clear();
        Single.Clear();
    }
    TCatalogOf<TLeaf> Leaves;
    TLeaf Single{0};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TCatalogOf<TBranch> list;
    TMemoryStream in(data, size);
    try {
        list.LoadFromStream(in);
    } catch (const EReadError&) {
        if (list.Count() != 0)
            std::abort();
        return 0;
    }
    TMemoryStream out;
    list.SaveToStream(out);
    out.SetPosition(0);
    TCatalogOf<TBranch> again;
    again.LoadFromStream(out);
    TMemoryStream out2;
    again.SaveToStream(out2);
    if (out.Vector() != out2.Vector())
        std::abort();
    return 0;
}

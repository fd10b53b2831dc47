/*
 * Stores the vocabulary terms and finds them by chunk id, and describes the names of switches and
 * variables. TermField is the one place that maps an id to a string; GetTerm and DescribeField
 * both go through it, so reading, saving and lookup agree on which ids exist. The record's own
 * terms sit in an array indexed by id, the message sets in records made by the constructor.
 */
#include "data/QD_Vocabulary.h"

// The chunk ids of the record's own terms (the message sets lie in between).
static bool IsOwnTerm(int32_t id)
{
    // Gaps such as 3 and 94 are no terms, although Own has a string at those indexes.
    if (id == 2 || (id >= 4 && id <= 39) || id == 92 || id == 93 || id == 95)
        return true;
    if ((id >= 101 && id <= 108) || id == 110 || id == 112 || id == 114 || id == 115)
        return true;
    return (id >= 117 && id <= 140) || id == 146 || id == 147 || (id >= 151 && id <= 153) || id == 148;
}

TQenVocabulary::TQenVocabulary()
{
    for (auto& shop : Shops)
        shop = std::make_unique<TQenVocabularyShop>();
    for (auto& inn : Inns)
        inn = std::make_unique<TQenVocabularyInn>();
}

std::string* TQenVocabulary::TermField(int32_t id)
{
    if (id >= 0 && id < static_cast<int32_t>(Own.size()) && IsOwnTerm(id))
        return &Own[static_cast<size_t>(id)];
    for (int set = 0; set < ShopSets; ++set) {
        // The offset into the set is the term's index: id 56 lies 15 past the first set, too far
        // for its 11 terms, but 2 past the second, so it is BuyCommand there.
        const int32_t offset = id - ShopFirstChunk[set];
        if (offset >= 0 && offset < TQenVocabularyShop::TermCount)
            return &Shops[static_cast<size_t>(set)]->Terms[static_cast<size_t>(offset)];
    }
    for (int set = 0; set < InnSets; ++set) {
        const int32_t offset = id - InnFirstChunk[set];
        if (offset >= 0 && offset < TQenVocabularyInn::TermCount)
            return &Inns[static_cast<size_t>(set)]->Terms[static_cast<size_t>(offset)];
    }
    return nullptr;
}

const std::string& TQenVocabulary::GetTerm(int32_t id) const
{
    // Static, because a reference to it is returned and must outlive the call.
    static const std::string none;
    // The cast lets both share one lookup; TermField modifies nothing.
    const std::string* term = const_cast<TQenVocabulary*>(this)->TermField(id);
    return term ? *term : none;
}

void TQenVocabulary::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    if (std::string* term = TermField(id))
        field.SetString(term, false);
}

void TQenVocabulary::Clear()
{
    for (auto& term : Own)
        term.clear();
    for (auto& shop : Shops)
        for (auto& term : shop->Terms)
            term.clear();
    for (auto& inn : Inns)
        for (auto& term : inn->Terms)
            term.clear();
}

TQenVocabularyShop* TQenVocabulary::GetShopTerms(int32_t set) const
{
    return set >= 0 && set < ShopSets ? Shops[static_cast<size_t>(set)].get() : nullptr;
}

TQenVocabularyInn* TQenVocabulary::GetInnTerms(int32_t set) const
{
    return set >= 0 && set < InnSets ? Inns[static_cast<size_t>(set)].get() : nullptr;
}

void TQenSwitchItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    if (id == 1)
        field.SetString(&Name, true);
}

void TQenVariableItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    if (id == 1)
        field.SetString(&Name, true);
}

// The vocabulary record (every word and message the game shows outside event scripts) and
// the editor's names of the switches and variables. Terms are named by their chunk number.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"

// One of the three shop message sets.
class TQenVocabularyShop {
public:
    enum {
        Greeting, ReturnGreeting, BuyCommand, SellCommand, LeaveCommand, BuyPrompt, BuyQuantity, Bought,
        SellPrompt, SellQuantity, Sold, TermCount
    };
    std::array<std::string, TermCount> Terms;
};

// One of the two inn message sets.
class TQenVocabularyInn {
public:
    // The third greeting is a second line, left out when empty.
    enum { Greeting1, Greeting2, Greeting3, StayChoice, LeaveChoice, TermCount };
    std::array<std::string, TermCount> Terms;
};

class TQenVocabulary : public TCatalogBaseItem {
public:
    static constexpr int ShopSets = 3;
    static constexpr int InnSets = 2;
    // The first chunk of each message set.
    static constexpr int ShopFirstChunk[ShopSets] = {41, 54, 67};
    static constexpr int InnFirstChunk[InnSets] = {80, 85};

    TQenVocabulary();
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    // Nothing for a set number out of range.
    TQenVocabularyShop* GetShopTerms(int32_t set) const;
    TQenVocabularyInn* GetInnTerms(int32_t set) const;

    // The term stored under chunk id (own terms and those of the message sets);
    // an empty text for an id that is no term.
    const std::string& GetTerm(int32_t id) const;
    // The term's string, or nullptr for an id that is no term.
    std::string* TermField(int32_t id);

private:
    std::array<std::string, 154> Own;  // by chunk id; only the own terms are used
    std::array<std::unique_ptr<TQenVocabularyShop>, ShopSets> Shops;
    std::array<std::unique_ptr<TQenVocabularyInn>, InnSets> Inns;
};

// The editor's name of one switch, keyed by switch id.
class TQenSwitchItem : public TCatalogItem {
public:
    explicit TQenSwitchItem(int32_t id) : TCatalogItem(id) {}
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override { Name.clear(); }
};

// The editor's name of one variable, keyed by variable id.
class TQenVariableItem : public TCatalogItem {
public:
    explicit TQenVariableItem(int32_t id) : TCatalogItem(id) {}
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override { Name.clear(); }
};

class TQenSwitch : public TQenTable<TQenSwitchItem, msg::Switch> {};
class TQenVariable : public TQenTable<TQenVariableItem, msg::Variable> {};

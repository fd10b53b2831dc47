// The party's shared state: members with their faces, the inventory, gold, two countdown
// timers and the battle and step statistics.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "data/Catalog.h"

class TQengPlayerItem;
class TTesselSheet;
class TTesselBoard;

// The fields are public, but members, items and gold should change through the methods, which keep
// counts, blocks and faces in step.
class TQengPartyInfo : public TCatalogBaseItem {
public:
    // Also sizes Faces, so each allowed position has a sheet.
    static constexpr int32_t MaxMembers = 4;

    TQengPartyInfo();
    ~TQengPartyInfo() override;

    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    // A new game: the database's starting party, nothing else.
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;

    // Members.
    int32_t GetMemberId(int32_t position) const;
    // The actor belongs to GamePlayer; null means there is none at this position.
    TQengPlayerItem* GetMember(int32_t position) const;
    void AddMember(int32_t actorId);
    void RemoveMember(int32_t actorId);
    bool HasMember(int32_t actorId) const;
    void LoadMemberFace(int32_t position);
    TTesselSheet& GetFaceSheet(int32_t position) const;
    void DrawFace(int32_t position, int32_t x, int32_t y, TTesselBoard& board) const;

    // Inventory.
    int32_t GetItemIdAt(int32_t index) const;
    int32_t GetItemCountAt(int32_t index) const;
    void AddItem(int32_t id, int32_t n);
    void RemoveItem(int32_t id, int32_t n);
    void UseItem(int32_t id);
    int32_t GetItemCount(int32_t id) const;
    int32_t GetEquippedCount(int32_t id) const;
    // Worn pieces count too, so an item found only in a member's equipment still counts as owned.
    bool HasItem(int32_t id) const { return GetItemCount(id) > 0 || GetEquippedCount(id) > 0; }
    bool CanUseItemNow(int32_t id) const;

    void GainGold(int32_t n);
    void LoseGold(int32_t n);

    // Timer 0 is the first, any other number the second.
    void SetTimer(int32_t timer, int32_t seconds);
    void StartTimer(int32_t timer, bool shown, bool runsInBattle);
    void StopTimer(int32_t timer);
    // Rounded down: 659 frames read as 10 seconds.
    int32_t GetTimer1Seconds() const { return Timer1Frames / 60; }
    int32_t GetTimer2Seconds() const { return Timer2Frames / 60; }
    void UpdateTimers();

    void CountBattle() { ++Battles; }
    void CountVictory() { ++Victories; }
    void CountDefeat() { ++Defeats; }
    void CountEscape() { ++Escapes; }
    // Restarts the count that TurnMatches compares against.
    void ResetTurns() { Turns = 0; }
    void CountTurn() { ++Turns; }
    void CountStep() { ++Steps; }
    bool TurnMatches(int32_t a, int32_t b) const;

    int32_t GetAverageAgility() const;
    int32_t GetAverageLevel() const;
    int32_t GetDamagePercent() const;

    // Valid positions run from 0 to MemberCount - 1, in the order of Members.
    int32_t MemberCount = 0;
    THeapBlock Members;  // uint16 actor ids
    int32_t ItemCount = 0;
    THeapBlock ItemIds;  // uint16, ascending
    // One byte for each entry of ItemIds, at the same index; AddItem stops at 99.
    THeapBlock ItemCounts;
    // Uses already made of the current piece in each stack, at the same index; 0 after a piece is
    // removed.
    THeapBlock ItemUses;
    // GainGold, LoseGold and loading hold this to 0..999999.
    int32_t Gold = 0;
    // Indexed like Members. Entries from MemberCount on belong to no current member.
    std::array<std::unique_ptr<TTesselSheet>, MaxMembers> Faces;
    // Frames left, 60 to a second. A timer set to a second or more ends at 59 frames, which reads
    // as 0 seconds.
    int32_t Timer1Frames = 0;
    bool Timer1Running = false, Timer1Shown = false, Timer1InBattle = false;
    int32_t Battles = 0, Victories = 0, Defeats = 0, Escapes = 0;
    int32_t Turns = 0;
    int32_t Steps = 0;
    int32_t Timer2Frames = 0;
    bool Timer2Running = false, Timer2Shown = false, Timer2InBattle = false;

private:
    int32_t FindItemIndex(int32_t id) const;
    // The members' values summed and divided by their number; at least 1.
    template <class Value>
    int32_t MemberAverage(Value value) const;
    void SetMemberId(int32_t position, int32_t id);
};

extern TQengPartyInfo* GamePartyInfo;

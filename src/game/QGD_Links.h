// The links from the game state up to the parts above it (the field, the menu, the battle
// scene, the message window, the save/load scene). Each link is an abstract class with a
// null implementation that raises the not-built error; the main form installs the real ones
// when it shows and puts the null ones back when it is destroyed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/SysUtils.h"

class TQengUnitItem;
class TQengPlayerItem;

// Raised where the program reaches a part that is not built yet, instead of answering as if
// it had run.
class ENotBuilt : public Exception {
public:
    explicit ENotBuilt(const std::string& what) : Exception(what + ": not built yet") {}
};

// A byte of a script frame's branch memory that the message window writes an answer into
// later. The frame may end, or its memory grow, before the answer comes: the byte is then
// gone and the answer goes nowhere, instead of into freed memory.
class TQengBranchByte {
public:
    TQengBranchByte() = default;
    TQengBranchByte(std::weak_ptr<const void> owner, std::vector<uint8_t>& bytes, size_t index)
        : Owner(std::move(owner)), Bytes(&bytes), Index(index)
    {
    }
    // Null once the frame is gone or never was.
    uint8_t* Get() const { return Bytes && !Owner.expired() && Index < Bytes->size() ? &(*Bytes)[Index] : nullptr; }
    void Write(uint8_t value) const
    {
        if (uint8_t* byte = Get())
            *byte = value;
    }

private:
    std::weak_ptr<const void> Owner;
    std::vector<uint8_t>* Bytes = nullptr;
    size_t Index = 0;
};

// The message window and the pool of lines that game logic queues for it.
class TQengMessageLink {
public:
    static constexpr int32_t MaxLines = 4;

    virtual ~TQengMessageLink() = default;
    // Shown in any state; running its closing animation; closing with its continuation flag
    // (the next message goes on in the same window); its close requested in this frame.
    virtual bool IsShown() const = 0;
    virtual bool IsClosing() const = 0;
    virtual bool Continues() const = 0;
    virtual bool CloseRequestedNow() const = 0;
    // Opens the window in the field's place, or as the battle's one-line strip.
    virtual void Open(bool strip) = 0;
    virtual void AddLine(const std::string& text) = 0;
    virtual int32_t LineCount() const = 0;
    virtual void Close() = 0;
    // Choices: a line with the cursor; the cancel value (0 cancel does nothing, k answers
    // k - 1); the byte that receives the chosen index, or the cancel answer.
    virtual void AddChoice(const std::string& text) = 0;
    virtual void SetCancelValue(int32_t value) = 0;
    virtual void SetChoiceResult(const TQengBranchByte& byte) = 0;
    // A number input of that many digits, stored into the variable when confirmed.
    virtual void SetNumberInput(int32_t digits, int32_t variable) = 0;
    // The pool: queue a line (an empty one breaks the page), count, take the oldest.
    virtual void AddPoolLine(const std::string& text) = 0;
    virtual int32_t PoolCount() const = 0;
    virtual std::string TakePoolLine() = 0;
    // The inn's question: its flag and price (opening the window clears both); the answer
    // is the choice result's byte.
    virtual void SetInn(bool on, int32_t price) = 0;
    virtual bool InnPending() const = 0;
    virtual int32_t InnPrice() const = 0;
    virtual TQengBranchByte ChoiceResult() const = 0;
};

// The field scene.
class TQengFieldLink {
public:
    virtual ~TQengFieldLink() = default;
    // The game-over check after the party changed.
    virtual void CheckGameOver() = 0;
    // A transfer of the party (direction 0 keeps the current one), and its performance:
    // the map loaded and the screen shown again.
    virtual void RequestTransfer(int32_t mapId, int32_t x, int32_t y, int32_t direction) = 0;
    virtual void PerformTransfer() = 0;
    // The field scene's screen erased or shown again with a transition (0..20).
    virtual void EraseScreen(int32_t type) = 0;
    virtual void ShowScreen(int32_t type) = 0;
    // The battle start from the map, after the battle's set-up; the inn's rest.
    virtual void StartBattle() = 0;
    virtual void RestAtInn() = 0;
    // The field scene fades out (the game over).
    virtual void FadeOut(int32_t step) = 0;
};

// The battle scene.
class TQengBattleLink {
public:
    virtual ~TQengBattleLink() = default;
    // The set-up: 0 normal, 1 initiative, 2 back attack, 3 surround, 4 pincer; the
    // formation, the terrain id and the first strike.
    virtual int32_t Condition() const = 0;
    virtual int32_t Formation() const = 0;
    virtual int32_t TerrainId() const = 0;
    virtual bool FirstStrike() const = 0;
    // Off while the party flees (the map interpreter then rests).
    virtual bool EnemyGaugesEnabled() const = 0;
    // The result the last battle wrote: 0 victory, 1 escape, 2 defeat, 3 ended.
    virtual int32_t LastResult() const = 0;
    // The ready list (party indices, -1 empty) and what follows a change of the party.
    virtual std::array<int32_t, 5>& ReadyList() = 0;
    virtual void PartyChanged(bool added) = 0;
    // A battle step waited: the battle interpreter is not run until the scene allows it.
    virtual void DisableBattleEvents() = 0;
    // The set-up of the next battle, as the battle command gives it: troop, formation,
    // condition, backdrop picture and terrain, escape handling (0 not allowed, 1 allowed,
    // 2 with an escape case), defeat handling (0 game over), first strike, started by an
    // event.
    virtual void SetupBattle(int32_t troopId, int32_t formation, int32_t condition, const std::string& backdrop,
        int32_t terrainId, int32_t escape, int32_t defeat, bool firstStrike, bool byEvent) = 0;
    virtual void SetCondition(int32_t condition) = 0;
    // The screen was black when the battle began: the battle shows it without a transition.
    virtual void SetScreenWasDark(bool value) = 0;
    // Where the result goes: the starting frame's branch byte; none for a random encounter.
    virtual void SetResultRef(const TQengBranchByte& byte) = 0;
    // For the battle event commands: a flight forced on a battler (the escape chance and
    // the enemy gauges set first), a new backdrop picture (terrain 0), the last actor
    // action queued from the command window, the end by a command (result 3), and the
    // battle scene's fade-out (the game over).
    virtual bool EscapeIsAllowed() const = 0;
    virtual void SetEscapeChance(int32_t percent) = 0;
    virtual void SetEnemyGaugesEnabled(bool on) = 0;
    virtual void ForceEscape(TQengUnitItem& battler) = 0;
    virtual void ChangeBackdrop(const std::string& name) = 0;
    struct TLastAction {
        int32_t TargetMode, TargetIndex, ActorId;
    };
    virtual TLastAction LastAction() const = 0;
    [[noreturn]] virtual void AbortBattle() = 0;
    virtual void FadeOut(int32_t step) = 0;

    // What an actor's battle motion asks of the scene: the victory pose, the escape nudge,
    // a dead single target replaced (false when none is alive), an actor's strike on one
    // target, a skill's three moments (its animation, a reflection, true when one started,
    // and its effects), and the troop's battle events of a timing.
    virtual bool InVictory() const = 0;
    virtual bool RetargetIfDead(TQengUnitItem& battler) = 0;
    virtual void ActorAttackTarget(TQengPlayerItem& actor, TQengUnitItem& target) = 0;
    virtual void PlaySkillAnimation(TQengUnitItem& user) = 0;
    virtual bool PlayReflectedAnimation(TQengUnitItem& user) = 0;
    virtual void ApplySkillToTargets(TQengUnitItem& user) = 0;
    virtual void RunBattleEvents(TQengUnitItem* battler, int32_t timing) = 0;
};

// The save/load scene.
class TQengSaveSceneLink {
public:
    virtual ~TQengSaveSceneLink() = default;
    // True saves, false loads.
    virtual void SetSaveMode(bool save) = 0;
    // Opened from the main menu, to which it returns; otherwise it returns to the field.
    virtual void SetOpenedFromMenu(bool fromMenu) = 0;
};

// The shop scene: what the shop command hands it before the scene code switches to 3.
class TQengShopLink {
public:
    virtual ~TQengShopLink() = default;
    // Mode 0 buy and sell, 1 buy only, 2 sell only; the vocabulary's shop message set; the
    // byte that learns whether anything was traded (0) or not (1); the goods in order.
    virtual void SetupShop(int32_t mode, int32_t messageSet, const TQengBranchByte& result,
                           const std::vector<int32_t>& goods) = 0;
};

// The name entry scene: what the name command hands it before the scene code switches to 4.
class TQengNameLink {
public:
    virtual ~TQengNameLink() = default;
    virtual void SetupNameEntry(int32_t actorId, int32_t startPage, bool showCurrentName) = 0;
};

// The null shop and name links, which the links below start from.
TQengShopLink& NullShopLink();
TQengNameLink& NullNameLink();

// The links in use; the null ones until the main form installs others.
struct TQengLinks {
    TQengMessageLink* Message;
    TQengFieldLink* Field;
    TQengBattleLink* Battle;
    TQengSaveSceneLink* SaveScene;
    TQengShopLink* Shop = &NullShopLink();
    TQengNameLink* NameEntry = &NullNameLink();
};

TQengLinks& GameLinks();
// Puts every null link back.
void ResetGameLinks();
// The names of the links that are still the null ones, in the order of TQengLinks.
std::vector<std::string> NullGameLinks();

inline TQengMessageLink& MessageLink() { return *GameLinks().Message; }
inline TQengFieldLink& FieldLink() { return *GameLinks().Field; }
inline TQengBattleLink& BattleLink() { return *GameLinks().Battle; }
inline TQengSaveSceneLink& SaveSceneLink() { return *GameLinks().SaveScene; }
inline TQengShopLink& ShopLink() { return *GameLinks().Shop; }
inline TQengNameLink& NameLink() { return *GameLinks().NameEntry; }

// The null implementations, for tests to derive from and override one method.
class TQengNullMessageLink : public TQengMessageLink {
public:
    bool IsShown() const override { throw ENotBuilt(Name); }
    bool IsClosing() const override { throw ENotBuilt(Name); }
    bool Continues() const override { throw ENotBuilt(Name); }
    bool CloseRequestedNow() const override { throw ENotBuilt(Name); }
    void Open(bool) override { throw ENotBuilt(Name); }
    void AddLine(const std::string&) override { throw ENotBuilt(Name); }
    int32_t LineCount() const override { throw ENotBuilt(Name); }
    void Close() override { throw ENotBuilt(Name); }
    void AddChoice(const std::string&) override { throw ENotBuilt(Name); }
    void SetCancelValue(int32_t) override { throw ENotBuilt(Name); }
    void SetChoiceResult(const TQengBranchByte&) override { throw ENotBuilt(Name); }
    void SetNumberInput(int32_t, int32_t) override { throw ENotBuilt(Name); }
    void AddPoolLine(const std::string&) override { throw ENotBuilt(Name); }
    int32_t PoolCount() const override { throw ENotBuilt(Name); }
    std::string TakePoolLine() override { throw ENotBuilt(Name); }
    void SetInn(bool, int32_t) override { throw ENotBuilt(Name); }
    bool InnPending() const override { throw ENotBuilt(Name); }
    int32_t InnPrice() const override { throw ENotBuilt(Name); }
    TQengBranchByte ChoiceResult() const override { throw ENotBuilt(Name); }
    static constexpr char Name[] = "The message window";
};

class TQengNullFieldLink : public TQengFieldLink {
public:
    void CheckGameOver() override { throw ENotBuilt(Name); }
    void RequestTransfer(int32_t, int32_t, int32_t, int32_t) override { throw ENotBuilt(Name); }
    void PerformTransfer() override { throw ENotBuilt(Name); }
    void EraseScreen(int32_t) override { throw ENotBuilt(Name); }
    void ShowScreen(int32_t) override { throw ENotBuilt(Name); }
    void StartBattle() override { throw ENotBuilt(Name); }
    void RestAtInn() override { throw ENotBuilt(Name); }
    void FadeOut(int32_t) override { throw ENotBuilt(Name); }
    static constexpr char Name[] = "The field scene";
};

// The menu key is a request the player may make at any time: while there is no menu it
// opens nothing (the link stays on the not-built list).
class TQengNullBattleLink : public TQengBattleLink {
public:
    int32_t Condition() const override { throw ENotBuilt(Name); }
    int32_t Formation() const override { throw ENotBuilt(Name); }
    int32_t TerrainId() const override { throw ENotBuilt(Name); }
    bool FirstStrike() const override { throw ENotBuilt(Name); }
    bool EnemyGaugesEnabled() const override { throw ENotBuilt(Name); }
    int32_t LastResult() const override { throw ENotBuilt(Name); }
    std::array<int32_t, 5>& ReadyList() override { throw ENotBuilt(Name); }
    void PartyChanged(bool) override { throw ENotBuilt(Name); }
    void DisableBattleEvents() override { throw ENotBuilt(Name); }
    void SetupBattle(int32_t, int32_t, int32_t, const std::string&, int32_t, int32_t, int32_t, bool, bool) override
    {
        throw ENotBuilt(Name);
    }
    void SetCondition(int32_t) override { throw ENotBuilt(Name); }
    void SetScreenWasDark(bool) override { throw ENotBuilt(Name); }
    void SetResultRef(const TQengBranchByte&) override { throw ENotBuilt(Name); }
    bool EscapeIsAllowed() const override { throw ENotBuilt(Name); }
    void SetEscapeChance(int32_t) override { throw ENotBuilt(Name); }
    void SetEnemyGaugesEnabled(bool) override { throw ENotBuilt(Name); }
    void ForceEscape(TQengUnitItem&) override { throw ENotBuilt(Name); }
    void ChangeBackdrop(const std::string&) override { throw ENotBuilt(Name); }
    TLastAction LastAction() const override { throw ENotBuilt(Name); }
    [[noreturn]] void AbortBattle() override { throw ENotBuilt(Name); }
    void FadeOut(int32_t) override { throw ENotBuilt(Name); }
    bool InVictory() const override { throw ENotBuilt(Name); }
    bool RetargetIfDead(TQengUnitItem&) override { throw ENotBuilt(Name); }
    void ActorAttackTarget(TQengPlayerItem&, TQengUnitItem&) override { throw ENotBuilt(Name); }
    void PlaySkillAnimation(TQengUnitItem&) override { throw ENotBuilt(Name); }
    bool PlayReflectedAnimation(TQengUnitItem&) override { throw ENotBuilt(Name); }
    void ApplySkillToTargets(TQengUnitItem&) override { throw ENotBuilt(Name); }
    void RunBattleEvents(TQengUnitItem*, int32_t) override { throw ENotBuilt(Name); }
    static constexpr char Name[] = "The battle scene";
};

class TQengNullSaveSceneLink : public TQengSaveSceneLink {
public:
    void SetSaveMode(bool) override { throw ENotBuilt(Name); }
    void SetOpenedFromMenu(bool) override { throw ENotBuilt(Name); }
    static constexpr char Name[] = "The save/load scene";
};

class TQengNullShopLink : public TQengShopLink {
public:
    void SetupShop(int32_t, int32_t, const TQengBranchByte&, const std::vector<int32_t>&) override
    {
        throw ENotBuilt(Name);
    }
    static constexpr char Name[] = "The shop scene";
};

class TQengNullNameLink : public TQengNameLink {
public:
    void SetupNameEntry(int32_t, int32_t, bool) override { throw ENotBuilt(Name); }
    static constexpr char Name[] = "The name entry scene";
};

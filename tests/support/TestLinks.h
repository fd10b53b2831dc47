// Links for the game-state tests, each a null link with the few answers a test needs: the
// message link keeps the pool, answers the window's state from its fields and records what
// messages, choices and number inputs put into it; the party link stands still on the
// ground with the loaded map's save counters; the battle link has set-up values; the field
// link records transfers. Installed while the object lives.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "data/QD_DataBase.h"
#include "data/QD_Map.h"
#include "data/QD_System.h"
#include "game/QGD_Links.h"

class TTestMessageLink : public TQengNullMessageLink {
public:
    bool IsShown() const override { return Shown; }
    bool IsClosing() const override { return Closing; }
    bool Continues() const override { return Closing && Continuation; }
    bool CloseRequestedNow() const override { return CloseRequested; }
    // Opening resets what the window held, as the real one does.
    void Open(bool strip) override
    {
        Shown = true;
        Closing = false;
        Strip = strip;
        Lines.clear();
        Choices.clear();
        CancelValue = NumberDigits = NumberVariable = 0;
        Result = {};
        ++Opens;
    }
    void AddLine(const std::string& text) override
    {
        if (LineCount() < MaxLines)
            Lines.push_back(text);
    }
    int32_t LineCount() const override { return static_cast<int32_t>(Lines.size()); }
    void Close() override
    {
        Shown = false;
        ++Closes;
    }
    void AddChoice(const std::string& text) override
    {
        Choices.push_back(text);
        AddLine("  " + text);
    }
    void SetCancelValue(int32_t value) override { CancelValue = value; }
    void SetChoiceResult(const TQengBranchByte& byte) override { Result = byte; }
    void SetNumberInput(int32_t digits, int32_t variable) override
    {
        NumberDigits = digits;
        NumberVariable = variable;
    }
    void AddPoolLine(const std::string& text) override { Pool.push_back(text); }
    int32_t PoolCount() const override { return static_cast<int32_t>(Pool.size()); }
    std::string TakePoolLine() override
    {
        std::string line = Pool.front();
        Pool.pop_front();
        return line;
    }

    bool Shown = false, Closing = false, Continuation = false, CloseRequested = false, Strip = false;
    int32_t Opens = 0, Closes = 0;
    std::vector<std::string> Lines, Choices;
    int32_t CancelValue = 0, NumberDigits = 0, NumberVariable = 0;
    TQengBranchByte Result;
    std::deque<std::string> Pool;
};

class TTestPartyLink : public TQengNullPartyLink {
public:
    void ResetCamera() override { ++CameraResets; }
    void RefreshGraphic() override { ++GraphicRefreshes; }
    bool IsBusy() const override { return Busy; }
    bool IsAboard(int32_t vehicle) const override { return vehicle == Aboard; }
    bool IsFlying() const override { return Flying; }
    void LeaveVehicle() override { ++Leaves; }
    // The loaded map's counter unless a test sets another.
    int32_t MapSaveCount() const override { return MapCount >= 0 ? MapCount : CurrentMap ? CurrentMap->SaveCount : 0; }
    int32_t DatabaseSaveCount() const override { return DbSystem ? DbSystem->SaveCount : 0; }

    bool Busy = false, Flying = false;
    int32_t Aboard = -1;
    int32_t MapCount = -1;
    int32_t Leaves = 0, CameraResets = 0, GraphicRefreshes = 0;
};

class TTestBattleLink : public TQengNullBattleLink {
public:
    int32_t Condition() const override { return BattleCondition; }
    int32_t Formation() const override { return BattleFormation; }
    int32_t TerrainId() const override { return Terrain; }
    bool FirstStrike() const override { return Strike; }
    bool EnemyGaugesEnabled() const override { return GaugesEnabled; }
    int32_t LastResult() const override { return Result; }
    std::array<int32_t, 5>& ReadyList() override { return Ready; }
    void PartyChanged(bool added) override { Changes.push_back(added); }
    void DisableBattleEvents() override { EventsEnabled = false; }

    int32_t BattleCondition = 0, BattleFormation = 0, Terrain = 0, Result = 0;
    bool Strike = false, GaugesEnabled = true, EventsEnabled = true;
    std::array<int32_t, 5> Ready{-1, -1, -1, -1, -1};
    std::vector<bool> Changes;
};

class TTestFieldLink : public TQengNullFieldLink {
public:
    void CheckGameOver() override { ++GameOverChecks; }
    void RequestTransfer(int32_t mapId, int32_t x, int32_t y, int32_t direction) override
    {
        Requested = {mapId, x, y, direction};
    }
    void PerformTransfer() override { Performed.push_back(Requested); }
    void EraseScreen(int32_t type) override { Erased.push_back(type); }
    void ShowScreen(int32_t type) override { Shown.push_back(type); }

    int32_t GameOverChecks = 0;
    std::array<int32_t, 4> Requested{};
    std::vector<std::array<int32_t, 4>> Performed;
    std::vector<int32_t> Erased, Shown;
};

class TTestShopLink : public TQengNullShopLink {
public:
    void SetupShop(int32_t mode, int32_t messageSet, const TQengBranchByte& result,
                   const std::vector<int32_t>& goods) override
    {
        Mode = mode;
        MessageSet = messageSet;
        Result = result;
        Goods = goods;
        ++Setups;
    }

    int32_t Mode = -1, MessageSet = -1, Setups = 0;
    TQengBranchByte Result;
    std::vector<int32_t> Goods;
};

class TTestNameLink : public TQengNullNameLink {
public:
    void SetupNameEntry(int32_t actorId, int32_t startPage, bool showCurrentName) override
    {
        Entry = {actorId, startPage, showCurrentName ? 1 : 0};
    }

    std::array<int32_t, 3> Entry{-1, -1, -1};
};

// All of them installed while it lives; the null links come back afterwards.
struct TTestLinks {
    TTestLinks()
    {
        GameLinks().Shop = &Shop;
        GameLinks().NameEntry = &Name;
        GameLinks().Message = &Message;
        GameLinks().Party = &Party;
        GameLinks().Battle = &Battle;
        GameLinks().Field = &Field;
    }
    ~TTestLinks() { ResetGameLinks(); }
    TTestLinks(const TTestLinks&) = delete;
    TTestLinks& operator=(const TTestLinks&) = delete;

    TTestMessageLink Message;
    TTestPartyLink Party;
    TTestBattleLink Battle;
    TTestFieldLink Field;
    TTestShopLink Shop;
    TTestNameLink Name;
};

// The game's one message window: up to four lines typed out under control of escape codes,
// with an optional face, choices, a number input, the gold window and the inn's question;
// and the pool of text lines that game logic queues for it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/QGD_Links.h"
#include "scenes/QS_Window.h"

class TQenMessageWindow : public TQenWindow {
public:
    static constexpr int32_t MaxLines = TQengMessageLink::MaxLines;

    TQenMessageWindow();

    // A message in the field (or a full-width window at the top elsewhere).
    void Open();
    // The battle's one-line strip at the top.
    void OpenStrip();
    // Adds a line, expanding variables, actor names and half spaces; a fifth is ignored.
    void AddLine(const std::string& text);
    void AddChoice(const std::string& text);
    int32_t LineCount() const { return static_cast<int32_t>(Lines.size()); }
    void ShowGoldWindow();
    // The number in square brackets right after the code byte at position; position moves
    // past the code and its brackets. -1 when there is none.
    static int32_t ReadBracketNumber(const std::string& text, size_t& position);
    void Update() override;
    void Draw() override;
    void Hide() override;
    void Close() override;
    void UpdateNumberInput();

    std::unique_ptr<TQenGoldWindow> GoldWindow;
    std::vector<std::string> Lines;
    int32_t LineIndex = 0;
    int32_t CharPosition = 0;
    int32_t PenX = 0;
    int32_t Position = 2;
    int32_t Colour = 0;
    int32_t Speed = 1;
    int32_t Wait = 0;
    bool WaitingForKey = false;
    bool CloseWithoutKey = false;
    int32_t CancelValue = 0;
    // Where the chosen choice goes (the running script frame's branch byte).
    TQengBranchByte Result;
    int32_t NumberValue = 0;
    int32_t NumberDigits = 0;
    int32_t NumberVariable = 0;
    bool InnFlag = false;
    int32_t InnPrice = 0;
    bool Continuation = false;

private:
    void ResetText();
    bool FaceShown() const;
    bool FaceLeft() const;
    void Type();
    void FinishLines();
    void SetResult(int32_t value);
    bool IsLead(uint8_t byte) const;
    std::string Piece;
};

class TQenMessagePool {
public:
    void Add(const std::string& text) { Entries.push_back(text); }
    // The oldest entry, removed; empty when there is none.
    std::string PopFirst();
    int32_t Count() const { return static_cast<int32_t>(Entries.size()); }
    void Clear() { Entries.clear(); }

private:
    // Oldest first; an empty entry is a page break.
    std::deque<std::string> Entries;
};

extern TQenMessageWindow* MessageWindow;
extern TQenMessagePool* MessagePool;

// The game state's link to the message window and the pool, installed by the main form.
class TQenMessageLink : public TQengMessageLink {
public:
    TQenMessageLink(TQenMessageWindow& window, TQenMessagePool& pool) : Window(window), Pool(pool) {}
    bool IsShown() const override { return Window.IsVisible(); }
    bool IsClosing() const override { return Window.IsVisible() && Window.ClosingStep > 0; }
    bool Continues() const override { return IsClosing() && Window.Continuation; }
    bool CloseRequestedNow() const override { return Window.IsVisible() && Window.ClosingStep == 1; }
    void Open(bool strip) override { strip ? Window.OpenStrip() : Window.Open(); }
    void AddLine(const std::string& text) override { Window.AddLine(text); }
    int32_t LineCount() const override { return Window.LineCount(); }
    void Close() override { Window.Close(); }
    void AddChoice(const std::string& text) override { Window.AddChoice(text); }
    void SetCancelValue(int32_t value) override { Window.CancelValue = value; }
    void SetChoiceResult(const TQengBranchByte& byte) override { Window.Result = byte; }
    void SetNumberInput(int32_t digits, int32_t variable) override;
    void AddPoolLine(const std::string& text) override { Pool.Add(text); }
    int32_t PoolCount() const override { return Pool.Count(); }
    std::string TakePoolLine() override { return Pool.PopFirst(); }
    void SetInn(bool on, int32_t price) override
    {
        Window.InnFlag = on;
        Window.InnPrice = price;
    }
    bool InnPending() const override { return Window.InnFlag; }
    int32_t InnPrice() const override { return Window.InnPrice; }
    TQengBranchByte ChoiceResult() const override { return Window.Result; }

private:
    TQenMessageWindow& Window;
    TQenMessagePool& Pool;
};

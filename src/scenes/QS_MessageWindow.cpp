/*
 * Runs the message box from raw text to the player's answer. AddLine replaces variable and name
 * codes as a line comes in, Type then writes the lines out over several frames and obeys the
 * remaining codes, and FinishLines waits for a key, a choice or a number. Update leads through
 * these stages and holds them back while Wait counts down or a key is awaited. Open or OpenStrip
 * has to come before the lines and the choice or number settings, because both reset all of them.
 * Answers leave through Result or a game variable.
 */
#include "scenes/QS_MessageWindow.h"

#include <algorithm>
#include <cstdio>

#include "game/QGD_Character.h"
#include "game/QGD_Map.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_System.h"
#include "game/QGD_Words.h"
#include "graphics/GR_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "platform/CodePage.h"
#include "scenes/FormQenGameMain.h"

TQenMessageWindow* MessageWindow = nullptr;
TQenMessagePool* MessagePool = nullptr;

namespace {

// Nine digits are the most that fit a 32-bit value whatever they are: 999999999 does, 9999999999
// does not.
constexpr int32_t kMaxDigits = 9;

bool NewlyPressed(int button)
{
    return GameInput && GameInput->IsTriggered(button);
}

void PlaySystemSound(const TQenSound& (TQengSystem::*sound)() const)
{
    // The getter is passed instead of the sound, so the sound is looked up at the moment of
    // playing, and only when there is a system to ask.
    if (GameSystem)
        GameSystem->PlaySound((GameSystem->*sound)());
}

bool InstantTyping()
{
    return TestPlayMode && GameInput && GameInput->IsPressed(ButtonShift);
}

}  // namespace

TQenMessageWindow::TQenMessageWindow() : GoldWindow(std::make_unique<TQenGoldWindow>())
{
    Lines.reserve(MaxLines);
    if (GameSystem)
        Position = GameSystem->MessagePosition;
}

bool TQenMessageWindow::IsLead(uint8_t byte) const
{
    // Without system graphics the code page falls back to 1252, a single-byte one, so no byte
    // counts as the start of a pair.
    return platform::IsLeadByte(SystemGraphic ? SystemGraphic->CodePage : 1252, byte);
}

bool TQenMessageWindow::FaceShown() const
{
    return GameSystem && GameSystem->IsFaceShown();
}

bool TQenMessageWindow::FaceLeft() const
{
    return FaceShown() && GameSystem->FaceRight == 0;
}

void TQenMessageWindow::ResetText()
{
    Lines.clear();
    Columns = 1;
    ItemCount = 0;
    LeftMargin = 14;
    // Width is read here, so Setup must have run before. At 320 pixels the cursor becomes 292
    // wide, with 14 left on both sides.
    CursorWidth = Width - 28;
    LineIndex = CharPosition = PenX = Colour = Wait = 0;
    Speed = 1;
    WaitingForKey = CloseWithoutKey = false;
    CancelValue = 0;
    Result = {};
    NumberValue = NumberDigits = NumberVariable = 0;
    InnFlag = false;
}

void TQenMessageWindow::Open()
{
    Columns = 1;
    if (!GameSystem || GameSystem->SceneCode != scField) {
        Position = 0;
        Setup(0, 0, 320, 80, false);
    } else {
        Position = std::clamp(GameSystem->MessagePosition, 0, 2);
        // Moves the box away from the party's screen height y. The middle position turns into
        // bottom for y below 120 and top otherwise. The others go to the bottom up to y = 112 and
        // to the top above 151; in between, say at 130, the chosen position stays.
        if (GameSystem->MessageAutoPlace) {
            const int32_t y = GameParty->GetScreenY();
            if (Position == 1)
                Position = y < 120 ? 2 : 0;
            else if (y <= 112)
                Position = 2;
            else if (y > 151)
                Position = 0;
        }
        // Each position is a third of the 240-pixel screen. Continuation is false only for the
        // first message after a Hide, so follow-up messages pass a different last flag to Setup.
        Setup(0, 80 * Position, 320, 80, !Continuation);
        Continuation = true;
        if (Transparent == 1) {
            Surface.FillRect(Surface.BoundsRect(), 0);
            SkinCopy.FillRect(SkinCopy.BoundsRect(), 0);
        }
    }
    ResetText();
}

void TQenMessageWindow::OpenStrip()
{
    Columns = 1;
    Position = 0;
    Setup(0, 0, 320, 32, false);
    ResetText();
    // Has to follow ResetText, which would put the speed back to 1.
    Speed = 0;
}

void TQenMessageWindow::Hide()
{
    Lines.clear();
    GoldWindow->Hide();
    Continuation = false;
    TQenWindow::Hide();
}

void TQenMessageWindow::Close()
{
    GoldWindow->Close();
    // In battle the box disappears at once; elsewhere the base class does the closing.
    if (GameSystem && GameSystem->SceneCode == scBattle)
        Hide();
    else
        TQenWindow::Close();
}

int32_t TQenMessageWindow::ReadBracketNumber(const std::string& text, size_t& position)
{
    // On entry position is at the code letter, on return just past the closing bracket: "V[12]"
    // gives 12. Without an opening bracket the result is -1 and only the letter is consumed.
    ++position;
    if (position >= text.size() || text[position] != '[')
        return -1;
    ++position;
    // The collected text converts while it is a sign and digits that fit 32 bits; the
    // last conversion that worked is the answer.
    int32_t result = -1;
    // Wider than the result so that an overflow is noticed before narrowing. Ten nines give
    // 999999999, the last value that fitted, and "[3x4]" gives 3.
    int64_t value = 0;
    bool negative = false, valid = true;
    size_t count = 0;
    while (position < text.size() && text[position] != ']') {
        const char c = text[position++];
        // Reading goes on to the bracket even after the number broke off, so the rest of it is not
        // shown as text.
        if (!valid)
            continue;
        if (count == 0 && (c == '-' || c == '+')) {
            negative = c == '-';
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            const int64_t signedValue = negative ? -value : value;
            if (signedValue < INT32_MIN || signedValue > INT32_MAX)
                valid = false;
            else
                result = static_cast<int32_t>(signedValue);
        } else {
            valid = false;
        }
        ++count;
    }
    if (position < text.size())
        ++position;
    return result;
}

void TQenMessageWindow::AddLine(const std::string& text)
{
    if (LineCount() >= MaxLines)
        return;
    // Gold asked for at the very start of a message appears right away rather than when typing
    // reaches the code. Type meets the code again later, and ShowGoldWindow ignores the repeat.
    if (Lines.empty() && text.size() >= 2 && text[0] == '\\' && text[1] == '$')
        ShowGoldWindow();
    std::string first;
    first.reserve(text.size());
    // Variables are replaced in a pass of their own before names, which lets one code feed the
    // other: if variable 1 holds 3, "\N[\V[1]]" becomes "\N[3]" and then that actor's name.
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        // Both bytes are copied together, since in some code pages the second byte can equal a
        // backslash and would be taken for a code.
        if (IsLead(b) && i + 1 < text.size()) {
            first.append(text, i, 2);
            i += 2;
        } else if (b == '\\' && i + 1 < text.size()) {
            const char code = text[i + 1];
            if (code == 'V' || code == 'v') {
                size_t p = i + 1;
                const int32_t id = ReadBracketNumber(text, p);
                first += std::to_string(GameSystem ? GameSystem->GetVariable(id) : 0);
                i = p;
            } else if (code == '\\') {
                // Kept doubled so that the name pass and Type still recognise it as a literal;
                // Type finally draws one.
                first += "\\\\";
                i += 2;
            } else if (code == '_') {
                // Byte 1 stands for a half-width space; Type moves the pen 3 pixels for it instead
                // of 6.
                first += '\1';
                i += 2;
            } else {
                first += '\\';
                ++i;
            }
        } else {
            first += static_cast<char>(b);
            ++i;
        }
    }
    std::string line;
    line.reserve(first.size());
    for (size_t i = 0; i < first.size();) {
        const uint8_t b = static_cast<uint8_t>(first[i]);
        if (IsLead(b) && i + 1 < first.size()) {
            line.append(first, i, 2);
            i += 2;
        } else if (b == '\\' && i + 1 < first.size() && (first[i + 1] == 'N' || first[i + 1] == 'n')) {
            size_t p = i + 1;
            const int32_t id = ReadBracketNumber(first, p);
            TQengPlayerItem* actor = nullptr;
            // Number 0 means the first party member. With an empty party the lookup falls through
            // to GetActor like other ids.
            if (id == 0 && GamePartyInfo && GamePartyInfo->MemberCount > 0)
                actor = GamePartyInfo->GetMember(0);
            if (!actor) {
                if (!GamePlayer)
                    throw Exception(msg::Player);
                actor = GamePlayer->GetActor(id);
            }
            line += actor->GetName();
            i = p;
        } else if (b == '\\' && i + 1 < first.size()) {
            // A doubled backslash stays a literal one: "\\N[1]" names no actor.
            line.append(first, i, 2);
            i += 2;
        } else {
            line += static_cast<char>(b);
            ++i;
        }
    }
    Lines.push_back(std::move(line));
}

void TQenMessageWindow::AddChoice(const std::string& text)
{
    // The first choice fixes where the cursor rows begin: after two lines of text TopMargin is 40,
    // the height at which the third line is drawn.
    if (ItemCount == 0)
        TopMargin = LineCount() * 16 + 8;
    AddLine("  " + text);
    ++ItemCount;
}

void TQenMessageWindow::ShowGoldWindow()
{
    if (!GameSystem || GameSystem->SceneCode != scField)
        return;
    TQenGoldWindow& gold = *GoldWindow;
    if (gold.IsVisible() && gold.ClosingStep == 0)
        return;
    // Gold goes to the bottom when the message is at the top, and to the top otherwise, so the two
    // do not overlap.
    const int32_t y = Position == 0 ? 208 : 0;
    // A gold window caught while closing is hidden and set up afresh; one that is fully shown was
    // already left alone above.
    if (gold.ClosingStep == 1) {
        gold.Hide();
        gold.SetupAndRefresh(232, y, 88, 32, false);
    } else {
        gold.SetupAndRefresh(232, y, 88, 32, true);
    }
}

// The answer is stored as a single byte, so values have to stay within 0 to 255.
void TQenMessageWindow::SetResult(int32_t value)
{
    // Choices without a result place are a caller's mistake; the answer then goes nowhere,
    // as it does when the frame that asked has ended meanwhile.
    Result.Write(static_cast<uint8_t>(value));
}

void TQenMessageWindow::Update()
{
    if (!IsVisible())
        return;
    TQenWindow::Update();
    GoldWindow->Update();
    // Visibility is tested again because the base update may have ended a closing window. Text
    // also waits until the opening has reached step 8.
    if (!IsVisible() || OpenStep < 8)
        return;
    if (Wait > 0) {
        --Wait;
        return;
    }
    if (WaitingForKey) {
        if (!NewlyPressed(ButtonDecision) && !NewlyPressed(ButtonCancel))
            return;
        WaitingForKey = false;
    }
    if (LineIndex < LineCount()) {
        Type();
        return;
    }
    FinishLines();
}

void TQenMessageWindow::Type()
{
    bool instant = InstantTyping();
    // A normal call handles one code or one piece of text and returns; only instant typing goes
    // round again within the same frame.
    while (LineIndex < LineCount()) {
        const std::string& line = Lines[LineIndex];
        const size_t size = line.size();
        // Instant mode is decided anew at the start of a line, so "\>" lasts no further than the
        // end of its own line.
        if (CharPosition == 0)
            instant = InstantTyping();
        size_t pos = static_cast<size_t>(CharPosition);
        while (pos + 1 < size && line[pos] == '\\') {
            const char code = line[pos + 1];
            if (code == 'C' || code == 'c') {
                size_t p = pos + 1;
                const int32_t n = ReadBracketNumber(line, p);
                // A missing or out-of-range number keeps the current colour, whereas a speed is
                // clamped, so a missing one becomes 1. Neither code costs a frame.
                if (n >= 0 && n <= 19)
                    Colour = n;
                pos = p;
                continue;
            }
            if (code == 'S' || code == 's') {
                size_t p = pos + 1;
                Speed = std::clamp(ReadBracketNumber(line, p), 1, 20);
                pos = p;
                continue;
            }
            if (code == '\\') {
                // Skips the first backslash and leaves the loop, so that the second is drawn as an
                // ordinary character.
                ++pos;
                break;
            }
            switch (code) {
            case '!': WaitingForKey = true; break;
            case '$': ShowGoldWindow(); break;
            case '.': if (!instant) Wait = 15; break;
            case '|': if (!instant) Wait = 60; break;
            case '<': instant = false; break;
            case '>': instant = true; break;
            case '^': CloseWithoutKey = true; break;
            default: break;
            }
            if (WaitingForKey)
                FrameCounter = 0;
            pos += 2;
            if (!instant) {
                // The position after the code is saved before returning, or the next call would
                // run the same code again. Speed 5 adds at least 4 frames of waiting.
                CharPosition = static_cast<int32_t>(pos);
                Wait = std::max(Wait, Speed - 1);
                return;
            }
        }
        size_t length = 0;
        if (pos < size) {
            const uint8_t b0 = static_cast<uint8_t>(line[pos]);
            if (pos + 1 >= size) {
                length = 1;
            } else if (IsLead(b0)) {
                length = 2;
            } else {
                const uint8_t b1 = static_cast<uint8_t>(line[pos + 1]);
                // At speed 1 two single-byte characters go out together, unless the second one
                // begins a pair or a code. Higher speeds take one at a time, but "$" keeps the
                // character that follows it.
                length = 2;
                if (IsLead(b1) || b1 == '\\' || (b1 == '$' && b0 != '$'))
                    length = 1;
                if (Speed > 1 && b0 != '$')
                    length = 1;
            }
            Piece.assign(line, pos, length);
            const bool face = FaceShown();
            // Text beyond the right limit is not drawn, yet the pen and position still advance, so
            // typing reaches the end of the line.
            if (PenX <= (face ? 226 : 298))
                DrawText(PenX + (FaceLeft() ? 80 : 8), 16 * LineIndex + 8, Piece, Colour, true);
            int32_t advance = 6 * static_cast<int32_t>(length);
            if (Piece == "$$")
                advance -= 6;
            // "A" followed by a half space moves the pen 12 - 3 = 9 pixels.
            advance -= 3 * static_cast<int32_t>(std::count(Piece.begin(), Piece.end(), '\1'));
            PenX += advance;
            pos += length;
        }
        CharPosition = static_cast<int32_t>(pos);
        if (pos >= size) {
            CharPosition = PenX = 0;
            ++LineIndex;
        }
        if (LineIndex < LineCount()) {
            if (instant)
                continue;
            // The delay grows with the piece: one character at speed 5 waits 5 / 2 = 2 frames, a
            // two-byte one 5. A longer pause already set by a code is kept.
            if (Speed >= 2)
                Wait = std::max(Wait, static_cast<int32_t>(length) * Speed / 2);
            return;
        }
        FrameCounter = 0;
        // The choice cursor becomes active only once all lines are out, so nothing can be chosen
        // while text is still being typed.
        if (ItemCount > 0) {
            if (FaceShown()) {
                CursorWidth = Width - 100;
                LeftMargin = FaceLeft() ? 86 : 14;
            }
            SetActive(true);
        }
        Wait = 1;
        return;
    }
}

void TQenMessageWindow::FinishLines()
{
    const bool decision = NewlyPressed(ButtonDecision), cancel = NewlyPressed(ButtonCancel);
    // Runs on the first call after typing and turns the digits into columns of one row; afterwards
    // the window is active and this is skipped.
    if (!Active && NumberDigits > 0) {
        Columns = NumberDigits;
        ItemCount = NumberDigits;
        LeftMargin = FaceLeft() ? 92 : 20;
        TopMargin = LineCount() * 16 + 8;
        CursorWidth = 6;
        ColumnWidth = 12;
        SetActive(true);
    }
    if (Active && NumberDigits > 0) {
        // The digit is changed before the decision is handled, so a change made in the same frame
        // is included in the stored number.
        UpdateNumberInput();
        if (decision) {
            PlaySystemSound(&TQengSystem::GetDecisionSe);
            if (GameSystem)
                GameSystem->SetVariable(NumberVariable, NumberValue);
            Close();
        }
    } else if (Active && ItemCount > 0) {
        if (decision) {
            // Taking the first choice at an inn without enough gold only buzzes and leaves the
            // question open.
            if (InnFlag && CursorIndex == 0 && GamePartyInfo && GamePartyInfo->Gold < InnPrice) {
                PlaySystemSound(&TQengSystem::GetBuzzerSe);
            } else {
                PlaySystemSound(&TQengSystem::GetDecisionSe);
                SetResult(CursorIndex);
                Close();
            }
        }
        // Zero forbids cancelling. Otherwise the value is one higher than the result: 2 answers 1,
        // just like picking the second choice.
        if (cancel && CancelValue > 0) {
            PlaySystemSound(&TQengSystem::GetCancelSe);
            SetResult(CancelValue - 1);
            Close();
        }
    } else if (!Active) {
        if (CloseWithoutKey || decision || cancel)
            Close();
    }
}

void TQenMessageWindow::UpdateNumberInput()
{
    if (!IsVisible() || !GameInput)
        return;
    const int32_t digits = std::clamp(NumberDigits, 1, kMaxDigits);
    char text[16];
    // Zero padding gives each column its character: 57 with 4 digits is "0057", and raising column
    // 2 makes it "0067", that is 67.
    std::snprintf(text, sizeof text, "%0*d", static_cast<int>(digits), std::max(NumberValue, 0));
    if (CursorIndex >= 0 && CursorIndex < digits) {
        char& d = text[CursorIndex];
        if (GameInput->IsRepeated(ButtonDown)) {
            // Adding 9 modulo 10 lowers the digit by one and turns 0 into 9. Neighbouring digits
            // are not touched, as there is no carry.
            d = static_cast<char>('0' + (d - '0' + 9) % 10);
            PlaySystemSound(&TQengSystem::GetCursorSe);
        }
        if (GameInput->IsRepeated(ButtonUp)) {
            d = static_cast<char>('0' + (d - '0' + 1) % 10);
            PlaySystemSound(&TQengSystem::GetCursorSe);
        }
    }
    int32_t value = 0;
    for (int32_t i = 0; i < digits; ++i)
        value = value * 10 + (text[i] - '0');
    NumberValue = value;
}

void TQenMessageWindow::Draw()
{
    if (Active && NumberDigits > 0 && IsVisible()) {
        const int32_t digits = std::clamp(NumberDigits, 1, kMaxDigits);
        DrawCell(CursorIndex, true);
        char text[16];
        std::snprintf(text, sizeof text, "%0*d", static_cast<int>(digits), std::max(NumberValue, 0));
        for (int32_t i = 0; i < digits; ++i) {
            // Each cell is cleared before its digit is written, otherwise the previous digit would
            // show through. This happens before the base Draw, so the new digits appear in the
            // same frame.
            Ring.FillRect(GetContentRect(i), 0);
            const char digit[2] = {text[i], 0};
            DrawText(12 * i + LeftMargin, LineCount() * 16 + 8, digit, 0, true);
        }
    }
    TQenWindow::Draw();
    if (IsOpen() && GameDraw) {
        if (FaceShown()) {
            TTesselSheet& face = GameSystem->FaceSheet;
            GameDraw->Board->Draw(GameSystem->FaceRight == 0 ? X + 16 : X + 256, Y + 16, face, face.BoundsRect());
        }
        // The arrow is on for 20 frames and off for 20; Type resets FrameCounter so that it starts
        // with the visible half. Choices, number input and messages that close themselves do not
        // get one.
        if (!Active && NumberDigits == 0 && (FrameCounter / 20) % 2 == 0 &&
            (WaitingForKey || LineIndex >= LineCount()) && !CloseWithoutKey && SystemGraphic)
            SystemGraphic->DrawDownArrow(X + Width / 2 - 8, Y + Height - 8);
    }
    GoldWindow->Draw();
}

void TQenMessageLink::SetNumberInput(int32_t digits, int32_t variable)
{
    // A script's digit count outside 0..9 would lay the digits out past the window.
    Window.NumberDigits = std::clamp(digits, 0, kMaxDigits);
    // Names the variable that receives the number when it is confirmed. A digit count of 0 leaves
    // number input off, since FinishLines asks for more than 0.
    Window.NumberVariable = variable;
}

std::string TQenMessagePool::PopFirst()
{
    // An empty pool yields an empty string, so a caller cannot tell it from a stored empty text by
    // the result alone.
    if (Entries.empty())
        return {};
    // The text is moved out before pop_front, which destroys the entry.
    std::string first = std::move(Entries.front());
    Entries.pop_front();
    return first;
}

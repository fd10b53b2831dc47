/*
 * Drives a real message window frame by frame with simulated keys and checks what it types, how
 * long typing takes and what the player's answer leaves behind. A test opens the window, adds
 * lines or choices, runs frames until the text is typed, then presses keys and reads the window's
 * public state. The scene code, the test-play flag and the party pointers are globals that the
 * window depends on, so tests set them before the step they affect. The last tests run an event
 * script through the message link and check the queue of pending messages.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../support/GameFiles.h"
#include "SceneFixture.h"
#include "game/QGD_Party.h"
#include "game/QGD_Character.h"
#include "game/QGD_Map.h"
#include "data/QD_DataBase.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_ScriptCodes.h"
#include "game/QGD_Scripter.h"
#include "platform/Keys.h"
#include "scenes/QS_MessageWindow.h"

namespace {

class MessageWindowTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // In the menu scene typing begins on the first frame after Open, so the frame counts below
        // include no opening animation. Field tests switch the scene code themselves.
        System->SceneCode = scMenu;
        TestPlayMode = false;
        Window = std::make_unique<TQenMessageWindow>();
    }
    void TearDown() override
    {
        // The window goes before the fixture's own teardown, the reverse of the order in SetUp.
        Window.reset();
        TestPlayMode = false;
        SceneFixture::TearDown();
    }
    // One frame with the key (if any) held.
    void Frame(int key = 0)
    {
        // Every listed key is set on each frame, so a key not passed in counts as released. Shift
        // is the exception: it also follows HoldShift and can stay down across many frames.
        for (int k : {vk::Return, vk::Escape, vk::Down, vk::Up, vk::Left, vk::Right, vk::Shift})
            Host().SetKey(k, k == key || (k == vk::Shift && HoldShift));
        // Input is sampled before the window updates, so the window sees this frame's keys and not
        // the last frame's.
        GameInput->Update();
        Window->Update();
    }
    // A press: one frame held, one released.
    void Press(int key)
    {
        // The released frame matters: a key held over from one call to the next would not count as
        // a new press.
        Frame(key);
        Frame();
    }
    void Show(const std::vector<std::string>& lines)
    {
        Window->Open();
        for (const auto& line : lines)
            Window->AddLine(line);
    }
    // Frames until every line is typed.
    int FramesToType(int limit = 1000)
    {
        int frames = 0;
        // The limit ends the loop for a line that never finishes, for example one waiting for a
        // key. The returned count then equals the limit and the caller's comparison fails.
        while (Window->LineIndex < Window->LineCount() && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }

    std::unique_ptr<TQenMessageWindow> Window;
    bool HoldShift = false;
};

TEST_F(MessageWindowTest, BracketNumbersKeepTheLastValidConversion)
{
    struct Case {
        const char* text;
        int32_t value;
        size_t end;
    };
    // Reading starts at the letter, and the end is one past the closing bracket, or where the text
    // stops. With no usable number the value is -1. For 21474836470 the last digit would overflow,
    // so the value stays at 2147483647 while the position still moves past all the digits, to 14.
    const Case cases[] = {
        {"V[12]x", 12, 5}, {"V[]x", -1, 3},      {"Vx", -1, 1},        {"V[12a]", 12, 6},
        {"V[-3]", -3, 5},  {"V[5", 5, 3},        {"V[2147483647]", 2147483647, 13},
        {"V[21474836470]", 2147483647, 14},     {"V", -1, 1},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        size_t position = 0;
        EXPECT_EQ(TQenMessageWindow::ReadBracketNumber(text, position), c.value) << c.text;
        EXPECT_EQ(position, c.end) << c.text;
    }
}

TEST_F(MessageWindowTest, AddingALineExpandsVariablesAndHalfSpacesOnly)
{
    System->SetVariable(3, -42);
    Show({"a\\V[3]b\\v[99999999]", "x\\_y\\\\V[3]\\C[2]", "", "", "fifth"});
    // Five lines were added. The fourth is the last one kept, and the empty lines count towards
    // the four.
    ASSERT_EQ(Window->LineCount(), 4);
    EXPECT_EQ(Window->Lines[0], "a-42b0");
    // The doubled backslash keeps the next code literal; typing codes stay.
    EXPECT_EQ(Window->Lines[1], "x\1y\\\\V[3]\\C[2]");
    // A doubled backslash before N names no actor (no actor list exists here).
    Window->Open();
    EXPECT_NO_THROW(Window->AddLine("\\\\N[1]"));
    EXPECT_EQ(Window->Lines[0], "\\\\N[1]");
    EXPECT_THROW(Window->AddLine("\\N[1]"), Exception);
}

TEST_F(MessageWindowTest, TypingPaceFollowsTheSpeed)
{
    // Speed 1: two single-byte characters a frame.
    Show({"abcde"});
    Frame();
    EXPECT_EQ(Window->CharPosition, 2);
    // Two of the five characters are typed, so the rest takes two frames: "cd", then "e", which
    // also ends the line.
    EXPECT_EQ(FramesToType(), 2);
    // Speed 20: every character then 10 waiting frames; the last ends the typing.
    Show({"\\S[20]abc"});
    EXPECT_EQ(FramesToType(), 1 + 10 + 1 + 10 + 1);
    // A colour code costs no frame and applies to the word after it.
    Show({"\\C[2]ab\\C[25]cd"});
    Frame();
    EXPECT_EQ(Window->Colour, 2);
    // The position counts code characters too: five for the colour code and two for "ab" make 7.
    EXPECT_EQ(Window->CharPosition, 7);
    Frame();
    // The second code asks for colour 25, which is not taken, so colour 2 remains.
    EXPECT_EQ(Window->Colour, 2);
    EXPECT_EQ(Window->LineIndex, 1);
}

TEST_F(MessageWindowTest, PausesAndTheirInstantMode)
{
    struct Case {
        const char* line;
        bool instant;
        int frames;
    };
    // Each sum is the frame of the code, its waiting frames and the frame of the final letter: 1 +
    // 15 + 1 for the short pause, 1 + 60 + 1 for the long one. The instant case would take over 75
    // frames if its pauses were kept.
    const Case cases[] = {
        {"\\.a", false, 1 + 15 + 1}, {"\\|a", false, 1 + 60 + 1}, {"a\\<b", false, 3},
        {"\\S[5]\\<a", false, 1 + 4 + 1}, {"\\.\\|abcdef", true, 1},
    };
    for (const auto& c : cases) {
        TestPlayMode = HoldShift = c.instant;
        Show({c.line});
        EXPECT_EQ(FramesToType(), c.frames) << c.line;
    }
    TestPlayMode = HoldShift = false;
}

TEST_F(MessageWindowTest, InstantCodeLastsToTheEndOfItsLine)
{
    Show({"ab\\>cdefgh", "ijklmn"});
    Frame();
    EXPECT_EQ(Window->CharPosition, 2);
    Frame();
    EXPECT_EQ(Window->LineIndex, 1);
    // The rest of the first line and the start of the second fall in the same frame. The position
    // now counts within the second line, where "ij" is typed at the normal pace again.
    EXPECT_EQ(Window->CharPosition, 2);
    // In test play with Shift held, every line shows at once.
    TestPlayMode = HoldShift = true;
    Show({"one", "two", "three"});
    Frame();
    EXPECT_EQ(Window->LineIndex, 3);
}

TEST_F(MessageWindowTest, KeyCodeStopsTypingUntilDecision)
{
    Show({"ab\\!cd"});
    Frame();
    Frame();
    EXPECT_TRUE(Window->WaitingForKey);
    EXPECT_EQ(Window->FrameCounter, 0);
    for (int i = 0; i < 30; ++i)
        Frame();
    // Position 4 is just past the key code, so thirty frames without a key type nothing more.
    EXPECT_EQ(Window->CharPosition, 4);
    Frame(vk::Return);
    EXPECT_FALSE(Window->WaitingForKey);
    // The frame that takes the key also types "cd" and so finishes the line.
    EXPECT_EQ(Window->LineIndex, 1);
    // Held decision is not a new press: the finished message stays until the next one.
    Frame(vk::Return);
    Frame(vk::Return);
    EXPECT_TRUE(Window->IsOpen());
    Frame();
    Frame(vk::Return);
    EXPECT_EQ(Window->ClosingStep, 1);
}

TEST_F(MessageWindowTest, NoKeyCodeClosesByItself)
{
    // In the field the automatic placement asks where the party stands.
    TQengParty party;
    GameParty = &party;
    System->SceneCode = scField;
    Window->Continuation = true;
    Show({"hi\\^"});
    // No key is pressed here, so only the code at the end of the line can start the closing. The
    // bound keeps a window that stays open from looping forever.
    for (int i = 0; i < 10 && Window->ClosingStep == 0; ++i)
        Frame();
    EXPECT_GT(Window->ClosingStep, 0);
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_FALSE(Window->IsVisible());
    EXPECT_FALSE(Window->Continuation);
    EXPECT_TRUE(Window->Lines.empty());
    // The party is a local object, so the global pointer is cleared before it is destroyed and
    // before TearDown runs.
    GameParty = nullptr;
}

TEST_F(MessageWindowTest, PenAdvancesByGlyphWidths)
{
    struct Case {
        const char* line;
        int32_t pen;
    };
    // Measured before the line ends (a trailing "x" is left to type).
    const Case cases[] = {{"$Ax", 12}, {"$$x", 6}, {"\\\\xyz", 12}, {"\\_ax", 9}};
    for (const auto& c : cases) {
        Show({c.line});
        Frame();
        // The pen sums glyph widths of 12 for a "$A" symbol, 6 for a plain character and 3 for a
        // half space. The last case is 3 + 6 = 9, and a doubled backslash draws as one character,
        // so with "x" it gives 6 + 6 = 12.
        EXPECT_EQ(Window->PenX, c.pen) << c.line;
    }
}

TEST_F(MessageWindowTest, ChoicesAnswerByCursorAndCancelValue)
{
    // The byte starts at 99, which no choice here can produce, so an unchanged 99 means that
    // nothing was answered.
    const auto answer = std::make_shared<std::vector<uint8_t>>(1, 99);
    const uint8_t& result = (*answer)[0];
    auto choose = [&](int32_t cancel) {
        Window->Open();
        Window->Result = TQengBranchByte(answer, *answer, 0);
        Window->CancelValue = cancel;
        Window->AddLine("Question?");
        for (const char* c : {"Yes", "No", "Maybe"})
            Window->AddChoice(c);
        FramesToType();
        Frame();
        EXPECT_TRUE(Window->Active);
        EXPECT_EQ(Window->TopMargin, 24);
        EXPECT_EQ(Window->Lines[1], "  Yes");
    };
    // A cancel value of 0 makes Escape do nothing: the window stays open and the byte stays 99.
    choose(0);
    Press(vk::Escape);
    EXPECT_TRUE(Window->IsOpen());
    EXPECT_EQ(result, 99);
    Press(vk::Down);
    Frame(vk::Return);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Window->ClosingStep, 1);
    choose(3);
    Frame(vk::Escape);
    // A cancel value counts choices from 1 while the answer counts from 0, so 3 answers as the
    // third choice, 2.
    EXPECT_EQ(result, 2);
}

TEST_F(MessageWindowTest, InnRefusesTheStayWithoutGold)
{
    TQenDataBase data;
    TQengPartyInfo party;
    GamePartyInfo = &party;
    party.Gold = 10;
    const auto answer = std::make_shared<std::vector<uint8_t>>(1, 99);
    const uint8_t& result = (*answer)[0];
    Window->Open();
    Window->Result = TQengBranchByte(answer, *answer, 0);
    Window->InnFlag = true;
    Window->InnPrice = 50;
    Window->AddChoice("Stay");
    Window->AddChoice("Leave");
    FramesToType();
    Frame();
    // Deciding on "Stay" with 10 gold against a price of 50 gives no answer and leaves the window
    // open.
    Frame(vk::Return);
    EXPECT_TRUE(Window->IsOpen());
    EXPECT_EQ(result, 99);
    // Releases Return, so that the later decision on "Leave" counts as a new press.
    Frame();
    Press(vk::Down);
    Frame(vk::Return);
    EXPECT_EQ(result, 1);
    GamePartyInfo = nullptr;
}

TEST_F(MessageWindowTest, NumberInputTurnsTheDigitUnderTheCursor)
{
    Show({"How many?"});
    Window->NumberDigits = 3;
    Window->NumberVariable = 7;
    FramesToType();
    Frame();
    Frame();
    ASSERT_TRUE(Window->Active);
    EXPECT_EQ(Window->Columns, 3);
    Press(vk::Right);
    EXPECT_EQ(Window->CursorIndex, 1);
    std::vector<int32_t> values;
    for (int key : {vk::Up, vk::Down, vk::Down}) {
        Press(key);
        values.push_back(Window->NumberValue);
    }
    // The cursor is on the tens digit. Up turns 0 into 10, Down turns it back to 0, and Down again
    // wraps that digit to 9, giving 90 without touching the hundreds.
    EXPECT_EQ(values, (std::vector<int32_t>{10, 0, 90}));
    Window->Draw();
    Frame(vk::Return);
    // The number reaches variable 7 on decision.
    EXPECT_EQ(System->GetVariable(7), 90);
    EXPECT_EQ(Window->ClosingStep, 1);
}

TEST_F(MessageWindowTest, BattleClosesAtOnceAndStripStartsAtSpeedZero)
{
    System->SceneCode = scBattle;
    Window->OpenStrip();
    EXPECT_EQ(Window->Height, 32);
    EXPECT_EQ(Window->Speed, 0);
    Window->AddLine("abc\\$");
    Frame();
    EXPECT_EQ(Window->CharPosition, 2);
    // In the field, adding a line with this code shows the gold window at once; in battle it stays
    // hidden.
    EXPECT_FALSE(Window->GoldWindow->IsVisible());
    Window->Close();
    EXPECT_FALSE(Window->IsVisible());
}

TEST_F(MessageWindowTest, FieldPlacementAndGoldWindow)
{
    System->SceneCode = scField;
    System->MessagePosition = 0;
    System->MessageAutoPlace = false;
    Window->Open();
    // With automatic placement off, the position setting picks the height: 0 gives the top, 1
    // gives 80 and 2 gives 160. It is read on opening, so it must be set before Open.
    EXPECT_EQ(Window->Y, 0);
    EXPECT_EQ(Window->OpenStep, 1);
    EXPECT_TRUE(Window->Continuation);
    Window->AddLine("\\$Gold");
    EXPECT_TRUE(Window->GoldWindow->IsVisible());
    EXPECT_EQ(Window->GoldWindow->Y, 208);
    // Typing waits for the opening animation.
    Frame();
    EXPECT_EQ(Window->CharPosition, 0);
    // A message that follows reuses the window without a new animation.
    System->MessagePosition = 1;
    Window->Open();
    EXPECT_EQ(Window->Y, 80);
    EXPECT_EQ(Window->OpenStep, 8);
}

// An event's script fills the real window through the link: options, a face, a message with
// two choices in the same window; the player's choice lands in the frame's branch byte and
// picks the case that runs.
TEST_F(MessageWindowTest, AnEventsMessageWithAFaceAndAChoiceAnswersIntoItsFrame)
{
    // Face cell 1 is all colour 200; the others 0.
    WritePicture(GameFolder + "FaceSet/Hero.png", 192, 96, [](int32_t x, int32_t y) { return uint8_t(x / 48 == 1 && y < 48 ? 200 : 0); });
    TQenMessagePool pool;
    TQenMessageLink link(*Window, pool);
    GameLinks().Message = &link;
    System->SceneCode = scField;
    auto line = [](int32_t code, int32_t indent, std::vector<int32_t> params, const std::string& text) {
        return std::tuple{code, indent, std::move(params), text};
    };
    TQenEventScriptList script;
    for (const auto& [code, indent, params, text] : {line(cmMessageOptions, 0, {0, 2, 0, 0}, ""),
             line(cmFace, 0, {1, 0, 0}, "Hero"), line(cmMessage, 0, {}, "Which way?"), line(cmChoices, 0, {0}, ""),
             line(cmChoiceCase, 0, {0}, "West"), line(cmChoiceCase, 0, {1}, "East"), line(20141, 0, {}, "")}) {
        TQenEventScriptLine& l = script.AddLine(code, indent, text);
        l.SetParamCount(static_cast<int32_t>(params.size()));
        for (size_t i = 0; i < params.size(); ++i)
            l.SetParam(static_cast<int32_t>(i), params[i]);
    }
    script.AddLine(0);
    TQengScripter s;
    s.Start(0, script);
    // Three steps cover the options, the face and the message. The message step also takes in the
    // choices line that follows it, which is why both choices are already in the window.
    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE(s.ExecuteNext());
    EXPECT_EQ(Window->Lines, (std::vector<std::string>{"Which way?", "  West", "  East"}));
    EXPECT_EQ(Window->Y, 160) << "at the bottom, where the options put it";
    EXPECT_TRUE(System->IsFaceShown());
    EXPECT_TRUE(s.MessageWait);

    FramesToType();
    Frame();
    ASSERT_TRUE(Window->Active);
    EXPECT_EQ(Window->LeftMargin, 86) << "the choices stand right of the face";
    Window->Draw();
    // The sampled pixel lies ten pixels inside the face, whose corner is 16 pixels in from the
    // window's left and top edges.
    EXPECT_NE(Draw->Board->ScanLine(160 + 16 + 10)[16 + 10], 0) << "the face is drawn";
    Press(vk::Down);
    Frame(vk::Return);
    EXPECT_EQ(s.TopFrame()->Branch(0), 1);
    EXPECT_EQ(Window->ClosingStep, 1);
    // The West case skips to the East case, which runs.
    ASSERT_TRUE(s.ExecuteNext());
    EXPECT_EQ(s.TopFrame()->NextLine, 5);
    ASSERT_TRUE(s.ExecuteNext());
    // Taking a case overwrites the answer with 255, which matches neither case's number.
    EXPECT_EQ(s.TopFrame()->Branch(0), 255);
    EXPECT_EQ(s.TopFrame()->NextLine, 6);
    // A script's digit count beyond the window's nine, or below none, is held to them.
    link.SetNumberInput(40, 3);
    EXPECT_EQ(Window->NumberDigits, 9);
    link.SetNumberInput(-2, 3);
    EXPECT_EQ(Window->NumberDigits, 0);
    // The link is a local object, so the global pointer to it is dropped before it goes out of
    // scope.
    ResetGameLinks();
}

TEST(MessagePoolTest, QueueOldestFirst)
{
    TQenMessagePool pool;
    EXPECT_EQ(pool.PopFirst(), "");
    pool.Add("one");
    pool.Add("");
    pool.Add("two");
    EXPECT_EQ(pool.Count(), 3);
    EXPECT_EQ(pool.PopFirst(), "one");
    // A stored empty message and an empty pool both return "", so only Count tells them apart.
    EXPECT_EQ(pool.PopFirst(), "");
    EXPECT_EQ(pool.Count(), 1);
    pool.Clear();
    EXPECT_EQ(pool.Count(), 0);
}

}  // namespace

// The demo game played on the null platform with scripted keys: New Game, the greeting,
// Mira's question and its choice, the door to the village hall and back.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "game/QGD_Event.h"
#include "game/QGD_Map.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_System.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/Movie.h"
#include "platform/NullHost.h"
#include "platform/Platform.h"
#include "scenes/FormQenGameMain.h"
#include "scenes/QS_Battle.h"
#include "scenes/QS_MessageWindow.h"

namespace {

// The game tests install a null platform, hang a callback on the host's OnPoll and call
// RunProgram, which returns only when the program has ended. So the callback is where a test
// watches the running game and presses keys: it reads globals such as GameSystem and GameParty and
// copies what it needs into locals. The assertions after RunProgram work on those copies. The walk
// is a state machine inside the callback, while the battle only taps one key. The movie test runs
// without the fixture and reads its frames directly.
const std::string kDemo = SLM_BINARY_DIR "/demo/";
// The demo's switches: Mira was promised help, the greeting has run.
constexpr int32_t kPromised = 1, kGreeted = 4;

class DemoWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so a missing build gives one clear
        // message.
        ASSERT_TRUE(platform::FileExists(kDemo + "SLM_RT.qdb")) << "build the demo first";
        Root = std::filesystem::temp_directory_path() / ("slm_walk_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Root);
        auto services = platform::CreateNullPlatform(Root.string(), kDemo + "SLM_RT");
        // The glyphs have to be set before Install, because the move below gives the services
        // object away.
        services->Glyphs = platform::CreateFreeTypeGlyphs();
        platform::Install(std::move(services));
    }
    void TearDown() override
    {
        platform::Uninstall();
        std::filesystem::remove_all(Root);
    }
    // The cast is unchecked and holds only because SetUp installed a null platform.
    platform::TNullHost& Host() { return static_cast<platform::TNullHost&>(*platform::Services().Host); }

    // Holds the arrow of one direction (0 up, 1 right, 2 down, 3 left; -1 none).
    void Arrow(int32_t direction)
    {
        // The array index is the direction number. All four keys are set on each call, so pressing
        // one releases the others, and -1 matches none and releases them all.
        const int keys[4] = {vk::Up, vk::Right, vk::Down, vk::Left};
        for (int d = 0; d < 4; ++d)
            Host().SetKey(keys[d], d == direction);
    }
    // Steps toward a cell: along the longer way first, the other way when that is blocked.
    void StepToward(int32_t x, int32_t y)
    {
        const int32_t dx = x - GameParty->X, dy = y - GameParty->Y;
        // Stuck counts the calls in a row that found the party on the same cell; any change of
        // cell resets it.
        if (GameParty->X == LastX && GameParty->Y == LastY)
            ++Stuck;
        else
            Stuck = 0;
        LastX = GameParty->X;
        LastY = GameParty->Y;
        const int32_t horizontal = dx > 0 ? 1 : 3, vertical = dy > 0 ? 2 : 0;
        // With dx = 5 and dy = -2 the party goes right first. After 20 calls without a change of
        // cell, Stuck / 20 is 1 and it tries up instead; at 40 it returns to right, and so on
        // until it gets past the obstacle.
        bool alongX = std::abs(dx) >= std::abs(dy);
        if ((Stuck / 20) % 2 == 1)
            alongX = !alongX;
        if (dx == 0)
            alongX = false;
        if (dy == 0)
            alongX = true;
        Arrow(alongX ? horizontal : vertical);
    }
    // Taps the decision key every few frames.
    void Tap(int32_t frame) { Host().SetKey(vk::Return, frame % 8 == 0); }

    std::filesystem::path Root;
    int32_t LastX = -1, LastY = -1, Stuck = 0;
};

TEST_F(DemoWalkTest, NewGameGreetsTalksToMiraAndWalksThroughTheDoorAndBack)
{
    // The phases run in this order, except that Talking goes back to ToMira while the promise
    // switch is off.
    enum { Title, Greeting, ToMira, Talking, ToDoor, InHall, Back, Done } phase = Title;
    int32_t phaseStart = 0;
    bool greeted = false, sawFace = false, sawChoices = false, hallMusic = false;
    std::vector<uint16_t> hall, meadow;
    // The game's state at the end, read before the program ends and frees it.
    struct {
        // The field order matters: Back fills this struct by position.
        int32_t Potions, Tents, Gold, TimerSeconds, TomasPage, GreetingPage, MapId, X, Y;
        bool TimerRunning;
        std::string Music;
    } end{};
    // Keys stay down until they are set again, so each change of phase releases the arrows and
    // Return, or the next phase would start with them held. The parameter is auto because the enum
    // has no name.
    auto next = [&](auto to) {
        phase = to;
        phaseStart = GameSystem->FrameCount;
        Arrow(-1);
        Host().SetKey(vk::Return, false);
    };
    Host().OnPoll = [&] {
        if (!GameSystem)
            return;
        const int32_t frame = GameSystem->FrameCount;
        if (frame > 20000 && phase != Done) {
            ADD_FAILURE() << "stuck in phase " << phase << " at " << GameParty->X << ", " << GameParty->Y;
            phase = Done;
        }
        const bool talking = MessageWindow && MessageWindow->IsVisible();
        switch (phase) {
        case Title:
            Host().SetKey(vk::Return, GameSystem->SceneCode == scTitle && frame >= 50 && frame < 52);
            if (GameSystem->SceneCode == scField && frame > 52 && talking)
                next(Greeting);
            break;
        case Greeting:
            greeted = greeted || (!MessageWindow->Lines.empty() && MessageWindow->Lines[0].rfind("Aria:", 0) == 0);
            Tap(frame);
            // A closed window alone does not end the greeting; its switch must be on as well.
            if (!talking && GameSystem->GetSwitch(kGreeted) && frame - phaseStart > 30)
                next(ToMira);
            break;
        case ToMira: {
            // Her position is read on each poll, so the walk follows her if she moves.
            const TQengEventItem& mira = *GameMap->Events->FindById(2);
            const int32_t dx = mira.X - GameParty->X, dy = mira.Y - GameParty->Y;
            if (talking) {
                next(Talking);
            } else if (std::abs(dx) + std::abs(dy) == 1) {
                // Face her (the step is blocked, so the party only turns), then speak.
                Arrow(dx == 1 ? 1 : dx == -1 ? 3 : dy == 1 ? 2 : 0);
                Tap(frame);
            } else if (!GameParty->IsMoving()) {
                StepToward(mira.X, mira.Y);
                // Releases a Return that a Tap beside her may have left down.
                Host().SetKey(vk::Return, false);
            }
            break;
        }
        case Talking:
            Arrow(-1);
            if (talking) {
                sawFace = sawFace || GameSystem->IsFaceShown();
                // The flags stay set once seen, because later lines of the talk replace the
                // window's content.
                sawChoices = sawChoices || MessageWindow->Lines.size() > 2;
            }
            Tap(frame);
            if (!talking && frame - phaseStart > 20)
                next(GameSystem->GetSwitch(kPromised) ? ToDoor : ToMira);
            break;
        case ToDoor:
            // The door of the house at (6, 7): walk to the cell below it and into it.
            if (GameParty->MapId == 2) {
                // The change of map, not a position, tells that the door worked.
                next(InHall);
            } else if (!GameParty->IsMoving()) {
                if (GameParty->X == 6 && GameParty->Y == 8)
                    Arrow(0);
                else
                    StepToward(6, 8);
            }
            break;
        case InHall:
            hallMusic = hallMusic || GameSystem->CurrentMusic.Name == "Hall";
            // Taken on one exact frame; leaving waits until after it, so the picture shows the
            // hall.
            if (frame - phaseStart == 60)
                hall = Host().LastBoard;
            if (frame - phaseStart > 60 && !GameParty->IsMoving())
                Arrow(2);  // the hall's door below
            if (GameParty->MapId == 1)
                next(Back);
            break;
        case Back:
            if (frame - phaseStart == 60) {
                meadow = Host().LastBoard;
                end = {GamePartyInfo->GetItemCount(1), GamePartyInfo->GetItemCount(8), GamePartyInfo->Gold,
                       GamePartyInfo->GetTimer1Seconds(), GameMap->Events->FindById(3)->CurrentPageId(),
                       GameMap->Events->FindById(1)->CurrentPageId(), GameParty->MapId, GameParty->X, GameParty->Y,
                       GamePartyInfo->Timer1Running, GameSystem->CurrentMusic.Name};
                next(Done);
                Host().Queue({platform::THostEvent::Close});
            }
            break;
        case Done:
            break;
        }
    };
    EXPECT_EQ(RunProgram({"TestPlay", "-", "Window"}), 0);
    // Fatal, because end holds only zeros unless Back was completed.
    ASSERT_EQ(phase, Done);
    EXPECT_TRUE(greeted);
    EXPECT_TRUE(sawFace) << "Mira speaks with her face";
    EXPECT_TRUE(sawChoices) << "her question and its two answers share the window";

    // The greeting gave the first things and started the clock; the answer made Tomas appear.
    EXPECT_EQ(end.Potions, 3);
    EXPECT_EQ(end.Tents, 1);
    EXPECT_EQ(end.Gold, 100);
    EXPECT_TRUE(end.TimerRunning);
    EXPECT_GT(end.TimerSeconds, 170);
    EXPECT_EQ(end.TomasPage, 2);
    EXPECT_EQ(end.GreetingPage, 2) << "the greeting runs once";

    // In the hall its own music played; back on the meadow before the house's door.
    EXPECT_TRUE(hallMusic);
    EXPECT_EQ(end.MapId, 1);
    EXPECT_EQ(end.X, 6);
    EXPECT_EQ(end.Y, 8);
    EXPECT_EQ(end.Music, "Meadow");
    ASSERT_EQ(hall.size(), 320u * 240u);
    ASSERT_EQ(meadow.size(), 320u * 240u);
    EXPECT_NE(hall, meadow);
    EXPECT_GT(std::set<uint16_t>(meadow.begin(), meadow.end()).size(), 10u);
    // Fewer than 7680 of the 76800 pixels may be black.
    EXPECT_LT(std::count(meadow.begin(), meadow.end(), uint16_t{0}), 320 * 240 / 10);
}

// The battle test against the slime and the bat: Enter alone (fight, attack, the first
// enemy) wins it, and the program ends after the battle.
TEST_F(DemoWalkTest, TheTestPartyBeatsTheSlimeAndTheBatWithAttacksAlone)
{
    // Stays -1 if no outcome is ever seen.
    int32_t result = -1, partyHp = 0;
    bool tooLong = false;
    Host().OnPoll = [&] {
        if (!GameSystem)
            return;
        Tap(Host().Presents);
        if (BattleScene && (BattleScene->VictoryPending || BattleScene->DefeatPending)) {
            result = BattleScene->VictoryPending ? 0 : 2;
            // The sum restarts on each poll, since the pending flag can be seen more than once.
            partyHp = 0;
            for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
                partyHp += GamePartyInfo->GetMember(i)->Hp;
        }
        if (Host().Presents > 20000 && !tooLong) {
            tooLong = true;
            Host().Queue({platform::THostEvent::Close});
        }
    };
    EXPECT_EQ(RunProgram({"BattleTest", "-", "Window", "1", "0", "0", "1"}), 0);
    EXPECT_FALSE(tooLong) << "the battle did not end";
    EXPECT_EQ(result, 0) << "won";
    EXPECT_GT(partyHp, 0);
}

TEST(DemoMovie, TheSeersMovieDecodes)
{
    auto movie = platform::OpenMovie(kDemo + "Movie/Sparkle.avi");
    EXPECT_EQ(movie->Width(), 64);
    EXPECT_EQ(movie->Height(), 48);
    std::vector<uint32_t> pixels;
    double time = 0;
    int frames = 0;
    uint32_t middleAtStart = 0, middleAtHalf = 0;
    while (movie->NextFrame(pixels, time)) {
        // Pixels lie row by row, so 24 * 64 + 32 = 1568 is column 32 of row 24, the middle of the
        // picture.
        if (frames == 0)
            middleAtStart = pixels[24 * 64 + 32];
        if (frames == 7)
            middleAtHalf = pixels[24 * 64 + 32];
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    // time keeps the last frame's value: 16 frames, 125 apart and starting at 0, end at 1875.
    EXPECT_NEAR(time, 15 * 125.0, 1.0);
    // Only the lowest byte of each pixel is compared.
    EXPECT_GT(middleAtHalf & 0xFF, middleAtStart & 0xFF) << "the light opens in the middle";
}

}  // namespace

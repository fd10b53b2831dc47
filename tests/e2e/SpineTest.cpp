// Whole-program runs of the player on the null platform.
#include <gtest/gtest.h>

#include "../support/NullPlatform.h"
#include "../support/GameFiles.h"
#include "game/QGD_ScriptCodes.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_System.h"
#include "platform/Keys.h"
#include "scenes/FormQenGameMain.h"

namespace {

// A scene that records what the main loop does with it.
class TProbeScene : public TQenScene {
public:
    // Counts before the hook runs, so OnUpdate sees the number of the current update, the first
    // being 1.
    void Update() override
    {
        ++Updates;
        if (OnUpdate)
            OnUpdate();
    }
    void Draw() override { ++Draws; }
    void Reset() override { ++Resets; }
    int Updates = 0, Draws = 0, Resets = 0;
    std::function<void()> OnUpdate;
};

// Runs the whole program with probe scenes in place of the title, field and debug scenes. A test
// sets the probes' hooks, calls Run, and reads the counters and the null host once the program has
// ended.
class SpineTest : public NullPlatformTest {
protected:
    void SetUp() override
    {
        NullPlatformTest::SetUp();
        // The title holds é as the single byte E9, while the tests expect the caption in UTF-8, so
        // the text has to be converted on the way.
        WriteFile(Root + "/game/SLM_RT.ini", "[SLM_RT]\nFullPackageFlag=1\nGameTitle=Caf\xE9 Quest\n");
        WriteFreshGameFiles(Root + "/game/");
    }
    // Runs the program; each poll calls step with the number of presents so far, and a
    // close is queued once step answers false.
    int Run(std::vector<std::string> words, std::function<bool(int)> step)
    {
        // The hook stays on the host after this call, so step is captured by value. The probes go
        // in first, before step looks at their counters; Closing keeps the close from being queued
        // twice.
        Host().OnPoll = [this, step] {
            InstallProbes();
            if (!Closing && !step(Host().Presents)) {
                Closing = true;
                Host().Queue({platform::THostEvent::Close});
            }
        };
        return RunProgram(std::move(words));
    }
    // Puts the probe scenes in the slots of the nine scenes once they exist.
    void InstallProbes()
    {
        // The title slot stands for all three: empty means the scenes are not made yet, and the
        // probe in it means there is nothing to do. If the program fills the slots anew, the next
        // poll puts the probes back.
        if (!Scenes[scTitle] || Scenes[scTitle] == &Title)
            return;
        Scenes[scTitle] = &Title;
        Scenes[scField] = &Field;
        Scenes[scDebug] = &Debug;
    }
    TProbeScene Title, Field, Debug;
    bool Closing = false;
};

TEST_F(SpineTest, NoPackageShowsTheBoxAndEnds)
{
    // Without FullPackageFlag the program ends before it opens a window, so RunProgram is called
    // directly and no probes are needed.
    WriteFile(Root + "/game/SLM_RT.ini", "[SLM_RT]\nGameTitle=x\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram({}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Storyloom 3: La CPK de Storyloom 3 n'est pas présente ou enregistrée\n");
    ASSERT_EQ(Boxes().Boxes.size(), 1u);
    EXPECT_EQ(Boxes().Boxes[0].Caption, "Storyloom 3");
    EXPECT_EQ(Boxes().Boxes[0].Text, "La CPK de Storyloom 3 n'est pas présente ou enregistrée");
    EXPECT_FALSE(Host().Opened);
}

TEST_F(SpineTest, PlaysAtTheTitleUntilTheWindowCloses)
{
    uint32_t at30 = 0, at90 = 0;
    bool fullScreen = false;
    Title.OnUpdate = [&] {
        // Sampled during the run, because the close leaves full screen and the host shows only the
        // last state afterwards.
        fullScreen = Host().FullScreen;
        if (Title.Updates == 30)
            at30 = Clock().TimeMs();
        if (Title.Updates == 90)
            at90 = Clock().TimeMs();
    };
    EXPECT_EQ(Run({}, [&](int) { return Title.Updates < 100; }), 0);
    EXPECT_TRUE(Boxes().Boxes.empty());
    EXPECT_EQ(Host().Caption, "Café Quest");
    EXPECT_TRUE(fullScreen);
    EXPECT_FALSE(Host().FullScreen);  // left at the close
    EXPECT_FALSE(TestPlayMode);
    EXPECT_TRUE(LogoPending);
    EXPECT_TRUE(ShowTitleScreen);
    EXPECT_EQ(GameFolderName, "game");
    // The game reset resets eight scenes, not the debug scene.
    EXPECT_EQ(Title.Resets, 1);
    EXPECT_EQ(Field.Resets, 1);
    EXPECT_EQ(Debug.Resets, 0);
    EXPECT_EQ(Title.Draws, Title.Updates);
    EXPECT_EQ(Field.Updates, 0);
    EXPECT_EQ(at90 - at30, 1000u);  // sixty frames a second
    // The close cleared the board and presented it.
    for (uint16_t pixel : Host().LastBoard)
        ASSERT_EQ(pixel, 0);
}

TEST_F(SpineTest, CommandLineWordsAndDefaultTitle)
{
    WriteFile(Root + "/game/SLM_RT.ini", "[SLM_RT]\nFullPackageFlag=1\n");
    Run({"TestPlay", "HideTitle", "Window"}, [](int presents) { return presents < 5; });
    EXPECT_EQ(Host().Caption, "Sin título");
    EXPECT_TRUE(TestPlayMode);
    EXPECT_FALSE(BattleTestMode);
    EXPECT_FALSE(LogoPending);
    EXPECT_FALSE(ShowTitleScreen);
    EXPECT_FALSE(Host().FullScreen);
    EXPECT_EQ(Host().ClientWidth, 640);
    EXPECT_EQ(Host().ClientHeight, 480);
}

TEST_F(SpineTest, SceneSwitchUpdatesTheNewSceneInTheSamePass)
{
    Title.OnUpdate = [&] {
        if (Title.Updates == 3)
            GameSystem->SceneCode = scField;
    };
    int drawsAtSwitch = -1;
    Field.OnUpdate = [&] {
        // Taken at the field's first update: 2 title draws after 3 title updates show that the
        // field was updated before anything of the third pass was drawn.
        if (Field.Updates == 1)
            drawsAtSwitch = Title.Draws;
    };
    Run({}, [&](int) { return Field.Updates < 10; });
    EXPECT_EQ(Title.Updates, 3);
    EXPECT_EQ(drawsAtSwitch, 2);  // the pass that switched drew nothing
    EXPECT_EQ(Title.Draws, 2);
    EXPECT_GE(Field.Draws, 9);
}

TEST_F(SpineTest, SlowUpdatesSkipTheDrawButNotTheUpdate)
{
    Title.OnUpdate = [&] {
        if (Title.Updates > 5)
            Clock().Advance(200);  // twelve frames of work
    };
    Run({}, [&](int) { return Title.Updates < 40; });
    // Updates 1 to 5 are on time and drawn; from the sixth on each one is late, so no further draw
    // comes while the updates go on.
    EXPECT_EQ(Title.Draws, 5);
    EXPECT_GE(Title.Updates, 40);
}

TEST_F(SpineTest, F12ReturnsToTheTitleAfterTheKeyIsReleased)
{
    int resetAt = -1;
    int releaseAt = -1;
    Run({}, [&](int presents) {
        if (resetAt < 0 && Title.Updates == 30) {
            resetAt = presents;
            // The null host's key state and its event are set apart: the event reports the press,
            // and the state stays down until the step below releases it.
            Host().SetKey(vk::F12, true);
            platform::THostEvent f12{platform::THostEvent::KeyDown};
            f12.Key = vk::F12;
            Host().Queue(f12);
        }
        // The clock times the release, since the present count stands still while the key is held:
        // it moves by just one between press and release.
        if (resetAt >= 0 && releaseAt < 0 && Clock().TimeMs() > 3000) {
            releaseAt = presents;
            Host().SetKey(vk::F12, false);
        }
        return releaseAt < 0 || Title.Updates < 40;
    });
    ASSERT_GE(releaseAt, 0);
    EXPECT_EQ(Title.Resets, 2);
    EXPECT_TRUE(Boxes().Boxes.empty());
    // Nothing was shown while F12 was held, and the game started anew.
    EXPECT_EQ(releaseAt, resetAt + 1);
    // The probe's count runs on through the reset, so the close comes at title update 40, about
    // ten updates into the new game; GameSystem can be null once the program has ended.
    EXPECT_LT(GameSystem ? GameSystem->FrameCount : 0, 40);
}

TEST_F(SpineTest, AMissingDatabaseEndsTheProgramWithItsError)
{
    std::filesystem::remove(Root + "/game/SLM_RT.qdb");
    // The step never asks for a close, so only the error can end this run.
    EXPECT_EQ(Run({}, [](int) { return true; }), 1);
    ASSERT_EQ(Boxes().Boxes.size(), 1u);
    EXPECT_EQ(Boxes().Boxes[0].Caption, "Café Quest");
    EXPECT_NE(Boxes().Boxes[0].Text.find("SLM_RT.qdb"), std::string::npos);
    EXPECT_EQ(Title.Updates, 0);
}

TEST_F(SpineTest, ADamagedFileIsNamedOnStandardErrorAndTheStatusIsAFailure)
{
    // The box keeps the system's own text; standard error adds the file.
    const struct {
        const char* file;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"SLM_RT.qdb", std::string("\x0BQenDataBase"), "Stream read error"},
        {"SLM_RT.qdb", std::string("\x0BQenDataBase\x0B\x05\x01\x01", 16), "Stream read error"},
        {"SLM_RT.qmt", std::string("\x0AQenMapTre"), "Stream read error"},
    };
    for (const auto& c : cases) {
        // Each case starts from a full set of good files, so the damage of the case before is
        // undone and just one file is broken.
        WriteFreshGameFiles(Root + "/game/");
        WriteFile(Root + "/game/" + c.file, c.bytes);
        Boxes().Boxes.clear();
        Closing = false;
        testing::internal::CaptureStderr();
        const int code = Run({}, [](int) { return true; });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(code, 0) << c.file;
        ASSERT_EQ(Boxes().Boxes.size(), 1u) << c.file;
        EXPECT_EQ(Boxes().Boxes[0].Text, c.text) << c.file;
        EXPECT_EQ(err, "Café Quest: " + GameFolder + c.file + ": " + c.text + "\n") << c.file;
    }
}

TEST_F(SpineTest, AnErrorInTheGameShowsItsBoxAndEndsTheProgram)
{
    // Thrown out of a scene update, the exception has to end the whole run: one box, status 1 and
    // full screen left.
    Title.OnUpdate = [&] { throw Exception("Un script d'évènement fait référence à un héros qui n'existe pas."); };
    EXPECT_EQ(Run({}, [](int) { return true; }), 1);
    ASSERT_EQ(Boxes().Boxes.size(), 1u);
    EXPECT_EQ(Boxes().Boxes[0].Caption, "Café Quest");
    EXPECT_EQ(Boxes().Boxes[0].Text, "Un script d'évènement fait référence à un héros qui n'existe pas.");
    EXPECT_FALSE(Host().FullScreen);
}

}  // namespace

TEST_F(SpineTest, TheReturnToTitleCommandResetsTheGame)
{
    int32_t afterReset = -1;
    Title.OnUpdate = [&] {
        if (Title.Updates == 3)
            GameSystem->SceneCode = scField;
        // The fourth title update is the first in the new game: three came before the switch to
        // the field, so a 5 here would be left over from the old game.
        if (Title.Updates == 4)
            afterReset = GameSystem->GetVariable(1);
    };
    Field.OnUpdate = [&] {
        GameSystem->SetVariable(1, 5);
        TQenEventScriptList script;
        script.AddLine(cmTitle);
        script.AddLine(cmEnd);
        // The script is started and run within one update, while the local list still exists.
        MapScripter->Start(0, script);
        MapScripter->RunMapFrame();
    };
    Run({}, [&](int) { return Title.Updates < 10; });
    EXPECT_EQ(Field.Updates, 1);
    EXPECT_EQ(Title.Resets, 2);
    EXPECT_EQ(afterReset, 0) << "a fresh game";
    EXPECT_TRUE(Boxes().Boxes.empty());
}

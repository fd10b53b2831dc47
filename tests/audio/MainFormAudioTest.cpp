#include <gtest/gtest.h>

#include "../support/GameFiles.h"
#include "AudioFixture.h"
#include "audio/AudioMelisma.h"
#include "data/Folders.h"
#include "audio/Melisma.h"
#include "audio/WavePlayer.h"
#include "scenes/FormQenGameMain.h"

namespace {

using MainFormAudio = AudioTest;

// The main form opens audio when shown and frees it at its close query; a second free at
// its destruction is harmless.
TEST_F(MainFormAudio, OpenedWhenShownFreedWhenClosed)
{
    {
        TFormQenGameMain form({"TestPlay", "", "Window"});
        form.FormCreate();
        GameFolder = Root.string() + "/";
        WriteFreshGameFiles(GameFolder);
        form.FormShow();
        ASSERT_NE(MelismaInstance, nullptr);
        ASSERT_NE(MelismaInstance->Midi(), nullptr);
        ASSERT_NE(MelismaInstance->Wave(), nullptr);
        EXPECT_EQ(MelismaInstance->Wave()->BufferCount(), 16);
        EXPECT_TRUE(form.FormCloseQuery());
        EXPECT_EQ(MelismaInstance, nullptr);
    }
    GameFolder.clear();
    EXPECT_EQ(MelismaInstance, nullptr);
    EXPECT_EQ(MelismaCreate(), -1);
    MelismaFree();
}

}  // namespace

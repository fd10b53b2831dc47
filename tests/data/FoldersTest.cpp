/*
 * Runs the resource lookup and the folder helpers against files on disk below Root. SetUp stores a
 * package folder in the settings; the tests then write files into the game folder or the package
 * and compare the path that FindResourceFile returns. A name that finds nothing still gives a
 * result, from which the later error message can take the name. Some tests change the settings or
 * the folders halfway, so the order of their steps matters.
 */
#include "data/Folders.h"

#include <gtest/gtest.h>

#include "../support/NullPlatform.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace {

class FoldersTest : public NullPlatformTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the next two lines use Root and the installed
        // services.
        NullPlatformTest::SetUp();
        Package = Root + "/package";
        platform::Services().Settings->WriteString("RuntimePackagePath", Package);
    }
    std::string Package;
};

TEST_F(FoldersTest, GameFolderIsSearchedWhollyBeforeThePackage)
{
    WriteFile(Root + "/game/Title/Logo.png", "x");
    WriteFile(Package + "/Title/Logo.bmp", "x");
    WriteFile(Package + "/Title/Logo.png", "x");
    // The package also holds a .bmp, so the result must not depend on which extension is tried
    // first: the folder decides before the extension does.
    EXPECT_EQ(FindResourceFile("Logo", "Title", PictureExtensions), Root + "/game/Title/Logo.png");
    // Within one folder the extension order decides.
    WriteFile(Package + "/Music/Theme.mp3", "x");
    WriteFile(Package + "/Music/Theme.wav", "x");
    EXPECT_EQ(FindResourceFile("Theme", "Music", MusicExtensions), Package + "/Music/Theme.wav");
}

TEST_F(FoldersTest, LetterCaseIsIgnored)
{
    WriteFile(Root + "/game/charset/HERO.PNG", "x");
    // The returned path has the spelling found on disk, not the one asked for, so it also opens on
    // a file system that tells upper from lower case.
    EXPECT_EQ(FindResourceFile("hero", "CharSet", PictureExtensions), Root + "/game/charset/HERO.PNG");
}

TEST_F(FoldersTest, EmptyMissingAndUnsafeNames)
{
    EXPECT_EQ(FindResourceFile("", "Title", PictureExtensions), "");
    // A name that is not found comes back as it was given, with no folder or extension added.
    EXPECT_EQ(FindResourceFile("Nowhere", "Title", PictureExtensions), "Nowhere");
    // A stored name never leaves its resource folder: whatever it names on disk, the
    // result opens nothing and fails as a missing file would, naming the name.
    WriteFile(Root + "/game/secret.png", "x");
    WriteFile(Root + "/game/Title/sub/a.png", "x");
    WriteFile(Root + "/game/Title/sub/a", "x");
    const std::string absolute = Root + "/game/secret.png";
    // The c_str() call gives all the entries one type, const char*, without which the list would
    // not compile. The backslash entries check that both separators are refused.
    for (const std::string name : {"../secret.png", "..\\secret.png", "sub/a", "sub\\a", "..", absolute.c_str(),
                                   "../../../../../../etc/passwd", "/etc/passwd", "/dev/stdin"}) {
        const std::string path = FindResourceFile(name, "Title", PictureExtensions);
        EXPECT_EQ(platform::ShownPath(path), name);
        EXPECT_FALSE(platform::FileExists(path)) << name;
        EXPECT_EQ(platform::ResolveCase(path), "") << name;
        EXPECT_EQ(platform::OpenRegularFile(path), -1) << name;
        std::vector<uint8_t> head;
        EXPECT_FALSE(platform::ReadFileHead(path, 4, head)) << name;
        EXPECT_FALSE(IsRiffFile(path)) << name;
        try {
            platform::ReadWholeFile(path);
            // Reached only when the read did not throw, so a silent success counts as a failure.
            ADD_FAILURE() << name << " was read";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Impossible d'ouvrir le fichier " + name);
            EXPECT_EQ(e.FilePath, name);
        }
        // Even an opener that takes the path as a C string finds nothing.
        EXPECT_STREQ(path.c_str(), "") << name;
    }
}

TEST_F(FoldersTest, PackageFolderFromSettingOrCpk)
{
    EXPECT_EQ(GetPackageFolder(), Package + "/");
    // The empty setting is tested before the CPK folder exists. Once that folder is there it is
    // found and also stored in the setting, without the closing slash that the function adds to
    // its result.
    platform::Services().Settings->WriteString("RuntimePackagePath", "");
    EXPECT_EQ(GetPackageFolder(), "");
    std::filesystem::create_directories(Root + "/game/CPK");
    EXPECT_EQ(GetPackageFolder(), Root + "/game/CPK/");
    EXPECT_EQ(platform::Services().Settings->ReadString("RuntimePackagePath"), Root + "/game/CPK");
}

TEST_F(FoldersTest, FullPackageFlag)
{
    EXPECT_FALSE(ReadFullPackageFlag());
    WriteFile(Root + "/game/slm_rt.ini", "[slm_rt]\nfullpackageflag = 1\n");
    // The same call now gives another answer, so the flag is read from the file at each call and
    // not remembered.
    EXPECT_TRUE(ReadFullPackageFlag());
}

TEST_F(FoldersTest, UserFolders)
{
    EXPECT_EQ(GetMyDocumentsFolder(), Root + "/documents/");
    platform::Services().Folders = platform::CreateFixedFolders(Root, ExePath, false);
    EXPECT_EQ(GetMyDocumentsFolder(), Root + "/desktop/");
    EXPECT_EQ(GetExeFolder(), Root + "/game/");
}

TEST_F(FoldersTest, SmallRoutines)
{
    // With the bounds reversed, the lower one wins: 5 between 10 and 0 gives 10.
    EXPECT_EQ(ClampInt(5, 10, 0), 10);
    EXPECT_EQ(ClampInt(-3, 0, 9), 0);
    EXPECT_EQ(ClampInt(12, 0, 9), 9);
    EXPECT_TRUE(IsAsciiLetter('q'));
    EXPECT_FALSE(IsAsciiLetter(0xE9));
    EXPECT_EQ(IncludeBackslash("a"), "a/");
    EXPECT_EQ(IncludeBackslash("a/"), "a/");
    WriteFile(Root + "/short", "RIF");
    WriteFile(Root + "/wave", "RIFF....WAVE");
    // Three bytes are too few for the four-letter tag; a short file gives false and no exception.
    EXPECT_FALSE(IsRiffFile(Root + "/short"));
    EXPECT_TRUE(IsRiffFile(Root + "/wave"));
    EXPECT_FALSE(IsRiffFile(Root + "/none"));
}

}  // namespace

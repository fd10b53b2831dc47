/*
 * Checks the INI reader and writer against files written into a test folder, Root. Reading tests
 * look up strings, integers and flags in a prepared text; writing tests call WriteString and then
 * look at the result through a second TIniFile or as raw bytes from FileText. The last test goes
 * through TSettingsStore, which keeps its values in the Storyloom3 section of Storyloom3.ini, and
 * checks that a save swaps in a new file and refuses one that is too large.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include "../support/NullPlatform.h"
#include "platform/Files.h"
#include "platform/Settings.h"
#include "platform/SysUtils.h"

#include <climits>
#include <fstream>
#include <sstream>

namespace {

class IniFileTest : public NullPlatformTest {};

TEST_F(IniFileTest, ReadsLikeTheClassLibrary)
{
    // Section and key names are looked up in other letter case below, and Title stands in two
    // sections, so a lookup that ignored the section would return the wrong one.
    WriteFile(Root + "/a.ini",
              "; comment\r\n[Main]\r\nTitle = \"Quoted Game\" \r\nNum=$1F\r\nHex=0x10\r\nBad=12a\r\nFlag=0\r\nEmpty=\r\n"
              "[Other]\r\nTitle=Second\r\n");
    platform::TIniFile ini(Root + "/a.ini");
    EXPECT_EQ(ini.ReadString("main", "TITLE", "d"), "Quoted Game");
    EXPECT_EQ(ini.ReadString("Other", "Title", "d"), "Second");
    EXPECT_EQ(ini.ReadString("Main", "Missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("Main", "Empty", "d"), "");
    // A dollar sign marks hexadecimal, so $1F is 1 x 16 + 15 = 31; as a flag, below, the same
    // nonzero value reads as true.
    EXPECT_EQ(ini.ReadInteger("Main", "Num", 0), 31);
    EXPECT_EQ(ini.ReadInteger("Main", "Hex", 0), 16);
    EXPECT_EQ(ini.ReadInteger("Main", "Bad", 5), 5);
    EXPECT_FALSE(ini.ReadBool("Main", "Flag", true));
    EXPECT_TRUE(ini.ReadBool("Main", "Num", false));
}

TEST_F(IniFileTest, WritesAndReadsBack)
{
    platform::TIniFile ini(Root + "/cfg/b.ini");
    EXPECT_THROW(ini.WriteString("S", "K", "v"), Exception);  // no folder
    std::filesystem::create_directories(Root + "/cfg");
    ini.WriteString("S", "K", "v");
    ini.WriteString("T", "K", "w");
    // Names match without regard to case, so this replaces the first value instead of adding a
    // second key. The new TIniFile below proves that the values reached the disk.
    ini.WriteString("s", "k", "v2");
    platform::TIniFile again(Root + "/cfg/b.ini");
    EXPECT_EQ(again.ReadString("S", "K", ""), "v2");
    EXPECT_EQ(again.ReadString("T", "K", ""), "w");
}

TEST_F(IniFileTest, IntegersTakeOneSignAndDigitsOnly)
{
    // Values from 2^31 to 2^32 - 1 wrap to negative, so 4294967295 gives -1, while 4294967296
    // falls back to the default. A sign comes before the hexadecimal prefix, once, with no space
    // after it.
    const struct {
        const char* text;
        int32_t value;  // 77 is the default
    } cases[] = {
        {"42", 42}, {"-42", -42}, {"+42", 42}, {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX},
        {"4294967295", -1}, {"$FFFFFFFF", -1}, {"-$10", -16}, {"0X1f", 31}, {"-0x10", -16},
        {"4294967296", 77}, {"$100000000", 77}, {"--9223372036854775808", 77}, {"-9223372036854775808", 77},
        {"--5", 77}, {"+-5", 77}, {"-+5", 77}, {"- 5", 77}, {"$-5", 77}, {"0x-5", 77}, {"-", 77}, {"$", 77},
        {"0x", 77}, {"12a", 77}, {"1 2", 77}, {"99999999999999999999999", 77},
    };
    std::string text = "[S]\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        text += std::string("K") + std::to_string(i) + "=" + cases[i].text + "\n";  // "K" + ..., a false -Wrestrict in g++ 12 -O3
    WriteFile(Root + "/n.ini", text);
    platform::TIniFile ini(Root + "/n.ini");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini.ReadInteger("S", std::string("K") + std::to_string(i), 77), cases[i].value) << cases[i].text;
}

std::string FileText(const std::string& path)
{
    // Binary mode keeps carriage returns, which the comparisons of line endings depend on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(IniFileTest, RewritingKeepsEveryLineItDoesNotChange)
{
    // A replaced line keeps the file's spelling of the key but loses its indentation and the old
    // value's tail. A new key goes after the last key of its section, before trailing comments,
    // and into the later of two sections of one name. A new section is set off by a blank line.
    const struct {
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"; mine\n[Storyloom3]\n  RuntimePackagePath = /old ; kept?\nnote without equals\n\n[Other]\nA=1\n[Empty]\n",
         "storyloom3", "runtimepackagepath", "/new",
         "; mine\n[Storyloom3]\nRuntimePackagePath=/new\nnote without equals\n\n[Other]\nA=1\n[Empty]\n"},
        {"[Storyloom3]\r\nCodePage=932\r\n; end\r\n[X]\r\n", "Storyloom3", "RuntimePackagePath", "/p",
         "[Storyloom3]\r\nCodePage=932\r\nRuntimePackagePath=/p\r\n; end\r\n[X]\r\n"},
        {"# odd\n[A]\nk=1", "B", "k", "2", "# odd\n[A]\nk=1\n\n[B]\nk=2\n"},
        {"[A]\nx=1\n[B]\n[A]\ny=2\n", "a", "z", "3", "[A]\nx=1\n[B]\n[A]\ny=2\nz=3\n"},
        {"", "S", "K", "v", "[S]\nK=v\n"},
    };
    for (const auto& c : cases) {
        WriteFile(Root + "/r.ini", c.before);
        platform::TIniFile(Root + "/r.ini").WriteString(c.section, c.key, c.value);
        EXPECT_EQ(FileText(Root + "/r.ini"), c.after) << c.before;
    }
}

TEST_F(IniFileTest, SettingsAreReplacedWholeAndNeverCut)
{
    // The file is replaced by a new one (a hard link to the old one keeps the old text),
    // and no temporary file stays.
    std::filesystem::create_directories(Root + "/cfg");
    const std::string path = Root + "/cfg/Storyloom3.ini";
    WriteFile(path, "[Storyloom3]\nCodePage=932\n");
    // The link shares the old file's data, so writing in place would change old.ini too. It lies
    // outside cfg to keep it out of the entry count below.
    std::filesystem::create_hard_link(path, Root + "/old.ini");
    platform::TSettingsStore settings(Root + "/cfg");
    settings.WriteString("RuntimePackagePath", "/pkg");
    EXPECT_EQ(FileText(path), "[Storyloom3]\nCodePage=932\nRuntimePackagePath=/pkg\n");
    EXPECT_EQ(FileText(Root + "/old.ini"), "[Storyloom3]\nCodePage=932\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Root + "/cfg"), {}), 1);

    // A file larger than what is read of it is left alone: a write would drop its end.
    std::string big = "[Storyloom3]\nCodePage=932\n; " + std::string(platform::filecap::Ini, 'x') + "\n[Tail]\nT=1\n";
    // The filler alone is as long as the limit, so the Tail section lies beyond what is read,
    // while CodePage near the start is still found.
    WriteFile(path, big);
    EXPECT_EQ(settings.ReadString("CodePage"), "932");
    settings.WriteString("RuntimePackagePath", "/pkg");  // reported on standard error
    EXPECT_EQ(FileText(path), big);
    // The same refusal reaches a direct caller as an exception, whereas the settings store lets
    // its caller go on.
    EXPECT_THROW(platform::TIniFile(path).WriteString("Storyloom3", "K", "v"), EWriteError);
}

}  // namespace

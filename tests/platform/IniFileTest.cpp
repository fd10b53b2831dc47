#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include "../support/NullPlatform.h"
#include "platform/SysUtils.h"

namespace {

class IniFileTest : public NullPlatformTest {};

TEST_F(IniFileTest, ReadsLikeTheClassLibrary)
{
    WriteFile(Root + "/a.ini",
              "; comment\r\n[Main]\r\nTitle = \"Quoted Game\" \r\nNum=$1F\r\nHex=0x10\r\nBad=12a\r\nFlag=0\r\nEmpty=\r\n"
              "[Other]\r\nTitle=Second\r\n");
    platform::TIniFile ini(Root + "/a.ini");
    EXPECT_EQ(ini.ReadString("main", "TITLE", "d"), "Quoted Game");
    EXPECT_EQ(ini.ReadString("Other", "Title", "d"), "Second");
    EXPECT_EQ(ini.ReadString("Main", "Missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("Main", "Empty", "d"), "");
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
    ini.WriteString("s", "k", "v2");
    platform::TIniFile again(Root + "/cfg/b.ini");
    EXPECT_EQ(again.ReadString("S", "K", ""), "v2");
    EXPECT_EQ(again.ReadString("T", "K", ""), "w");
}

}  // namespace

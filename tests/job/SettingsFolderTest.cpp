// SPDX-License-Identifier: MIT
#include "job/SettingsFolder.h"

#include "support/Paths.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/support/SupportTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace bf::test {
namespace {

// Checks which folder holds the settings and which path a settings file is read from or written
// to. ChooseSettingsFolder is run on a table of given inputs, CurrentSettingsFolderInputs on what
// it gathers from the real process, and the path functions with BRACKENFOLD_HOME pointing into a
// temporary folder or unset. Changes to the environment are held by scoped objects, so they last
// no longer than the test that makes them.
TEST(ChooseSettingsFolderTest, TakesTheFirstFolderTheRuleAllows)
{
    // The fields: BRACKENFOLD_HOME, XDG_CONFIG_HOME, HOME, the program's folder, shipped data
    // beside it, that folder writable.
    struct Case
    {
        const char* name;
        SettingsFolderInputs in;
        std::string want;
    };
    // The cases fix this order: a non-empty BRACKENFOLD_HOME, then a known program folder that has
    // shipped data and is writable, then an absolute XDG_CONFIG_HOME, then HOME with .config, and
    // an empty string when none fits. For example, a relative "cfg" is passed over and "/home/u"
    // gives "/home/u/.config/brackenfold".
    const Case cases[] = {
        {"BRACKENFOLD_HOME first", {"/srv/bf", "/cfg", "/home/u", "/opt/bf", true, true}, "/srv/bf"},
        {"BRACKENFOLD_HOME normalised", {"/srv//bf/", "", "/home/u", "", false, false}, "/srv/bf"},
        {"BRACKENFOLD_HOME empty is unset", {"", "/cfg", "/home/u", "", false, false}, "/cfg/brackenfold"},
        {"BRACKENFOLD_HOME keeps quotes and blanks",
         {" \"/srv/bf\" ", "/cfg", "/home/u", "", false, false},
         " \"/srv/bf\" "},
        {"self-contained and writable", {"", "/cfg", "/home/u", "/opt/bf", true, true}, "/opt/bf"},
        {"self-contained, read-only", {"", "/cfg", "/home/u", "/opt/bf", true, false}, "/cfg/brackenfold"},
        {"installed, even when writable", {"", "/cfg", "/home/u", "/usr/bin", false, true}, "/cfg/brackenfold"},
        {"program folder unknown", {"", "/cfg", "/home/u", "", true, true}, "/cfg/brackenfold"},
        {"XDG_CONFIG_HOME with a trailing separator",
         {"", "/cfg/", "/home/u", "/usr/bin", false, false},
         "/cfg/brackenfold"},
        {"XDG_CONFIG_HOME unset", {"", "", "/home/u", "/usr/bin", false, false}, "/home/u/.config/brackenfold"},
        {"XDG_CONFIG_HOME relative", {"", "cfg", "/home/u", "/usr/bin", false, false}, "/home/u/.config/brackenfold"},
        {"home with a trailing separator", {"", "", "/home/u/", "", false, false}, "/home/u/.config/brackenfold"},
        {"japanese home", {"", "", "/home/ユーザー", "", false, false}, "/home/ユーザー/.config/brackenfold"},
        {"nothing known", {"", "cfg", "", "/usr/bin", false, true}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseSettingsFolder(c.in), c.want);
    }
}

TEST(CurrentSettingsFolderInputsTest, ReadsTheEnvironmentAndLooksBesideTheProgram)
{
    const ScopedEnv bf("BRACKENFOLD_HOME", "/srv/bf"), xdg("XDG_CONFIG_HOME", "/cfg"), home("HOME", "/home/u");
    const SettingsFolderInputs in = CurrentSettingsFolderInputs();
    EXPECT_EQ(in.m_strBrackenfoldHome, "/srv/bf");
    EXPECT_EQ(in.m_strXdgConfigHome, "/cfg");
    EXPECT_EQ(in.m_strHome, "/home/u");
    std::string folder;
    // Asked for at run time, since the folder depends on where the test program was built.
    ASSERT_TRUE(GetModuleFolder("", folder));
    EXPECT_EQ(in.m_strProgramFolder, folder);
    // The test programs sit in the build's program folder, beside the shipped lists.
    EXPECT_TRUE(in.m_bShippedDataBesideProgram);
    EXPECT_TRUE(in.m_bProgramFolderWritable);
}

TEST(CurrentSettingsFolderInputsTest, WithoutHomeTakesTheUsersHomeFromThePasswordDatabase)
{
    const ScopedEnv home("HOME", std::nullopt);
    // Only the leading slash is checked, because the home folder differs with the user who runs
    // the tests.
    EXPECT_EQ(CurrentSettingsFolderInputs().m_strHome.front(), '/');
}

class SettingsFileTest : public testing::Test
{
protected:
    // The true makes this folder the BRACKENFOLD_HOME of the test, so lookups land here without
    // the test setting the variable.
    ScopedTempDir m_home{true};
};

TEST_F(SettingsFileTest, ReadsTheSettingsFolderFirstThenTheShippedCopy)
{
    std::string programFolder;
    ASSERT_TRUE(GetModuleFolder("", programFolder));
    // The only file planted, so the other names in the table show what happens when the settings
    // folder lacks them.
    WriteBytes(m_home / "FCrTags_0.txt", "P\r\n");
    struct Case
    {
        const char* name;
        std::string want;
    };
    const Case cases[] = {
        {"FCrTags_0.txt", m_home / "FCrTags_0.txt"},             // the user's own
        {"BlockTags_0.txt", programFolder + "/BlockTags_0.txt"}, // shipped
        {"Brackenfold.ini", m_home / "Brackenfold.ini"},         // neither: where it would be written
        {"HtmlViewer.ini", m_home / "HtmlViewer.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingsFileToRead(c.name), c.want);
    }
    // The path must also lead to the shipped text of level 0, not merely have the right name.
    EXPECT_EQ(ReadBytes(SettingsFileToRead("BlockTags_0.txt")), ShippedTagLists(0).m_strBlockTags);
}

TEST_F(SettingsFileTest, WritingGoesToTheSettingsFolderCreatedWhenMissing)
{
    // Neither "config" nor "brackenfold" exists yet, so creating the folder has to make the parent
    // too.
    const std::string folder = m_home / "config/brackenfold";
    const ScopedEnv home("BRACKENFOLD_HOME", folder);
    EXPECT_EQ(SettingsFileToRead("Folder.txt"), folder + "/Folder.txt");
    EXPECT_FALSE(Exists(folder)) << "looking up a file to read creates nothing";

    EXPECT_EQ(SettingsFileToWrite("BlockTags_0.txt"), folder + "/BlockTags_0.txt");
    // The mask removes the file type bits and leaves the permissions, which must give access to
    // the owner alone.
    EXPECT_EQ(ModeOf(folder) & 0777, 0700);
    // The folder exists by now, and that must not make a second call fail.
    EXPECT_EQ(SettingsFileToWrite("Folder.txt"), folder + "/Folder.txt");
}

TEST(SettingsFolderTest, ABuildFolderKeepsItsSettingsBesideTheProgram)
{
    // BRACKENFOLD_HOME comes before the program folder, so a value left in the environment would
    // hide the result tested here. XDG_CONFIG_HOME and HOME come after it and can stay as they
    // are.
    const ScopedEnv unset("BRACKENFOLD_HOME", std::nullopt);
    std::string programFolder;
    ASSERT_TRUE(GetModuleFolder("", programFolder));
    EXPECT_EQ(SettingsFolder(), programFolder);
    EXPECT_EQ(SettingsFilePath("Folder.txt"), programFolder + "/Folder.txt");
}

} // namespace
} // namespace bf::test

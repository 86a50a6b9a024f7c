// SPDX-License-Identifier: MIT
#include "job/SettingsFile.h"
#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace bf::test {
namespace {

// Checks how settings become text lines, go to an ini file and come back, both when the whole file
// is written and when only the window size is. Each test gets a fresh fixture with its own
// temporary folder, writes or plants a file there, and compares raw bytes or the line list from
// SettingsFileLines. WriteSettingsFile builds the file from an AppSettings value plus optional
// extra lines, while RewriteWindowSize works on the lines the file already has.
class SettingsFileWriteTest : public testing::Test
{
protected:
    // Has to stay declared before m_path, whose initialiser uses it: members are initialised in
    // declaration order.
    ScopedTempDir m_dir;
    const std::string m_path = m_dir / std::string(kSettingsFileName);
};

TEST_F(SettingsFileWriteTest, WritesEveryKeyInItsOrder)
{
    AppSettings s;
    // With default settings no key is left out: an empty folder still gives a bare FOLDER=, and
    // only SUBFOLDER starts as TRUE.
    EXPECT_EQ(SettingsFileLines(s),
              (std::vector<std::string>{"FOLDER=", "SUBFOLDER=TRUE", "LEVEL=0", "UPPER=FALSE", "NOTAB=FALSE", "WIDTH=0",
                                        "HEIGHT=0", "VIEWSCRIPTS=FALSE", "RENDERSAFE=FALSE"}));
    // The braces rely on the field order of AppSettings. The blank and the = in the folder and the
    // negative level must reach the file unchanged.
    s = {"/my site/a=b", false, -2, true, true, 900, 700, true, true};
    ASSERT_TRUE(WriteSettingsFile(m_path, s));
    EXPECT_EQ(ReadBytes(m_path), "FOLDER=/my site/a=b\r\nSUBFOLDER=FALSE\r\nLEVEL=-2\r\nUPPER=TRUE\r\n"
                                 "NOTAB=TRUE\r\nWIDTH=900\r\nHEIGHT=700\r\nVIEWSCRIPTS=TRUE\r\nRENDERSAFE=TRUE\r\n");
    EXPECT_FALSE(Exists(m_dir / "~Brackenfold.ini"));
}

TEST_F(SettingsFileWriteTest, ReadsBackWhatItWrote)
{
    // The folders here are the hard part of reading: "/a=b==c" comes back whole only if the line
    // is split at its first =, and " /site " only if blanks around the value are kept.
    const AppSettings cases[] = {
        {"", true, 0, false, false, 565, 468, false, false},
        {"/home/user/site", false, 2, true, true, 1280, 1024, true, true},
        {"/ホーム/日本語 フォルダー", true, 1, false, true, 740, 500, false, true},
        {"/a=b==c", false, 2, true, false, 100000, 99999, true, false},
        {" /site ", true, 0, false, false, 565, 468, false, true},
        {"/q\"s\t", true, 0, false, false, 565, 468, true, false},
    };
    for (const AppSettings& want : cases) {
        SCOPED_TRACE(want.m_strFolderText);
        ASSERT_TRUE(WriteSettingsFile(m_path, want));
        AppSettings got;
        got.m_bSubFolder = !want.m_bSubFolder; // every value must come from the file
        got.m_bUpper = !want.m_bUpper;
        got.m_bNoTab = !want.m_bNoTab;
        got.m_bViewScripts = !want.m_bViewScripts;
        got.m_bRenderSafe = !want.m_bRenderSafe;
        // Off by one from the wanted level, so 2 starts as 3. Width and height need no such
        // preset, since their default of 0 differs from the sizes in all the cases.
        got.m_nLevel = want.m_nLevel + 1;
        got.m_strFolderText = "stale";
        ReadSettingsFile(m_path, got);
        // The written form names every field, so comparing it compares them all, key by key.
        EXPECT_EQ(SettingsFileLines(got), SettingsFileLines(want));
    }
}

TEST_F(SettingsFileWriteTest, AFolderWithALineBreakIsNotRemembered)
{
    // Written as it stands, "/a\nLEVEL=5" would be read back as a folder "/a" followed by a LEVEL
    // line of its own.
    for (const char* folder : {"/a\nLEVEL=5", "/a\rb", "/a\r\n"}) {
        SCOPED_TRACE(folder);
        const AppSettings s{folder, false, 1, false, false, 565, 468};
        ASSERT_TRUE(WriteSettingsFile(m_path, s));
        // The folder is dropped whole, not cut at the break. The write still succeeds and the
        // other settings are kept.
        EXPECT_EQ(ReadBytes(m_path),
                  "FOLDER=\r\nSUBFOLDER=FALSE\r\nLEVEL=1\r\nUPPER=FALSE\r\n"
                  "NOTAB=FALSE\r\nWIDTH=565\r\nHEIGHT=468\r\nVIEWSCRIPTS=FALSE\r\nRENDERSAFE=FALSE\r\n");
    }
}

TEST_F(SettingsFileWriteTest, RewritesOnlyTheSizeLines)
{
    // Each line comes out with CR LF whatever it ended with before, even a last line without an
    // end: "HEIGHT=1" becomes "HEIGHT=600\r\n", and the missing WIDTH line follows it.
    struct Case
    {
        const char* what;
        std::string_view file, want;
    } cases[] = {
        {"key in small letters with blanks replaced in its place", "FOLDER=/a\nwidth = 900\nLEVEL=1\nHEIGHT=700\n",
         "FOLDER=/a\r\nWIDTH=800\r\nLEVEL=1\r\nHEIGHT=600\r\n"},
        {"unknown keys and odd spacing copied unchanged", "COLOR = red \nFOLDER= /a=b \n",
         "COLOR = red \r\nFOLDER= /a=b \r\nWIDTH=800\r\nHEIGHT=600\r\n"},
        {"empty lines, lines without = and lines starting with = dropped", "\n\r\nno equals\n=WIDTH=1\n  \nLEVEL=2\n",
         "LEVEL=2\r\nWIDTH=800\r\nHEIGHT=600\r\n"},
        {"a blank before = is a key no setting has: copied", " =1\n", " =1\r\nWIDTH=800\r\nHEIGHT=600\r\n"},
        {"missing height appended after the width in its place", "WIDTH=1\nUPPER=TRUE\n",
         "WIDTH=800\r\nUPPER=TRUE\r\nHEIGHT=600\r\n"},
        {"missing width appended at the end", "HEIGHT=1", "HEIGHT=600\r\nWIDTH=800\r\n"},
        {"every size line replaced", "WIDTH=1\nWIDTH=2\nHEIGHT=3\n", "WIDTH=800\r\nWIDTH=800\r\nHEIGHT=600\r\n"},
        {"a key that only begins like a size copied", "WIDTHS=5\n", "WIDTHS=5\r\nWIDTH=800\r\nHEIGHT=600\r\n"},
        {"empty file gives only the sizes", "", "WIDTH=800\r\nHEIGHT=600\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(m_path, c.file);
        ASSERT_TRUE(RewriteWindowSize(m_path, 800, 600));
        EXPECT_EQ(ReadBytes(m_path), c.want);
    }
}

TEST_F(SettingsFileWriteTest, MissingFileGetsOnlyTheSizes)
{
    // A missing file counts as an empty one and is not an error. The -1 is stored as given,
    // without a range check.
    ASSERT_TRUE(RewriteWindowSize(m_path, 1024, -1));
    EXPECT_EQ(ReadBytes(m_path), "WIDTH=1024\r\nHEIGHT=-1\r\n");
    EXPECT_FALSE(Exists(m_dir / "~Brackenfold.ini"));
}

TEST_F(SettingsFileWriteTest, SizeRewriteKeepsWhatTheWholeWriteStored)
{
    AppSettings s{"/site", false, 2, true, false, 565, 468, true};
    ASSERT_TRUE(WriteSettingsFile(m_path, s));
    ASSERT_TRUE(RewriteWindowSize(m_path, 1000, 800));
    AppSettings got;
    ReadSettingsFile(m_path, got);
    // The expected value differs from the stored one only in the size, 565 by 468 becoming 1000 by
    // 800, so a change to another key by the rewrite shows up below.
    s.m_nWidth = 1000;
    s.m_nHeight = 800;
    EXPECT_EQ(SettingsFileLines(got), SettingsFileLines(s));
}

// Keys of the program's own beyond those it writes (HOMEPAGE, the About box's link) and keys of later
// versions must outlive a save of the whole file.
TEST_F(SettingsFileWriteTest, KeepsTheLinesOfOtherKeysAfterItsOwn)
{
    // Mixes CR LF, a lone CR and a lone LF as line ends, and gives one foreign key twice in
    // different case, HOMEPAGE and HomePage, which must count as the same key.
    WriteBytes(m_path,
               "HOMEPAGE=https://example.org/\r\nFOLDER=/old\r\ncolor = red\r\nLEVEL=1\r\n"
               "no equals sign\r\n=orphan\r\n \t= no key\r\nHomePage=file:///doc/index.html\rWIDTH=900\nHEIGHT=700\r\n"
               "NEWKEY=a=b\r\n");
    AppSettings s;
    std::vector<std::string> extra;
    // Keys absent from the file leave the field as it was, which is why SUBFOLDER is still TRUE in
    // the text written below.
    ReadSettingsFile(m_path, s, &extra);
    EXPECT_EQ(extra, (std::vector<std::string>{"HomePage=file:///doc/index.html", "color = red", "NEWKEY=a=b"}))
        << "one line for each key, the last in the place of the first, as read";
    s.m_strFolderText = "/new";
    ASSERT_TRUE(WriteSettingsFile(m_path, s, extra));
    EXPECT_EQ(ReadBytes(m_path),
              "FOLDER=/new\r\nSUBFOLDER=TRUE\r\nLEVEL=1\r\nUPPER=FALSE\r\nNOTAB=FALSE\r\n"
              "WIDTH=900\r\nHEIGHT=700\r\nVIEWSCRIPTS=FALSE\r\nRENDERSAFE=FALSE\r\nHomePage=file:///doc/index.html\r\n"
              "color = red\r\n"
              "NEWKEY=a=b\r\n");

    // A key the program writes itself is written once, with the value it has now, whatever the
    // extra lines hold.
    ASSERT_TRUE(WriteSettingsFile(
        m_path, s, {"level=2", "HOMEPAGE=x", " FOLDER = /stale", "viewScripts=TRUE", "RenderSafe=TRUE", "junk"}));
    EXPECT_EQ(ReadBytes(m_path), "FOLDER=/new\r\nSUBFOLDER=TRUE\r\nLEVEL=1\r\nUPPER=FALSE\r\nNOTAB=FALSE\r\n"
                                 "WIDTH=900\r\nHEIGHT=700\r\nVIEWSCRIPTS=FALSE\r\nRENDERSAFE=FALSE\r\nHOMEPAGE=x\r\n");
}

} // namespace
} // namespace bf::test

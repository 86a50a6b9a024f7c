// SPDX-License-Identifier: MIT
#include "job/SettingsFile.h"

#include "support/CodePage.h"
#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace bf::test {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Read writes the given bytes to the same file each time, replacing what was there, and reads them
// into newly constructed settings. A case therefore depends on its own content alone, and a field
// the content does not mention shows what ReadSettingsFile gives by itself.
class ReadSettingsFileTest : public testing::Test
{
protected:
    /// The settings read from a file holding `content`, starting from the constructed values.
    AppSettings Read(std::string_view content)
    {
        WriteBytes(m_path, content);
        AppSettings settings;
        ReadSettingsFile(m_path, settings);
        return settings;
    }

    ScopedTempDir m_dir;
    const std::string m_path = m_dir / "Brackenfold.ini";
};

TEST_F(ReadSettingsFileTest, MissingFileKeepsTheDefaultsAndGivesTheSmallestSize)
{
    AppSettings settings;
    // The size is treated unlike the other fields: 1200 by 900 becomes the smallest size even
    // though there is no file to read.
    settings.m_nWidth = 1200; // a size from before is cleared, not kept
    settings.m_nHeight = 900;
    ReadSettingsFile(m_dir / "missing.ini", settings);
    EXPECT_EQ(settings.m_strFolderText, "");
    EXPECT_TRUE(settings.m_bSubFolder);
    EXPECT_EQ(settings.m_nLevel, 0);
    EXPECT_FALSE(settings.m_bUpper);
    EXPECT_FALSE(settings.m_bNoTab);
    EXPECT_FALSE(settings.m_bViewScripts);
    EXPECT_FALSE(settings.m_bRenderSafe);
    EXPECT_EQ(settings.m_nWidth, kMinSettingsWidth);
    EXPECT_EQ(settings.m_nHeight, kMinSettingsHeight);
    // The numbers are pinned because the table of line rules below uses 565 and 468 as its
    // expected size.
    EXPECT_EQ(kMinSettingsWidth, 565);
    EXPECT_EQ(kMinSettingsHeight, 468);
}

TEST_F(ReadSettingsFileTest, ReadsEveryKeyTheProgramWrites)
{
    // Each value differs from the one a new object has, so a key that was skipped would fail its
    // check. SUBFOLDER is FALSE for that reason, since its default is true.
    const AppSettings s = Read("FOLDER=/home/user/site\r\nSUBFOLDER=FALSE\r\nLEVEL=2\r\nUPPER=TRUE\r\n"
                               "NOTAB=TRUE\r\nWIDTH=900\r\nHEIGHT=700\r\nVIEWSCRIPTS=TRUE\r\nRENDERSAFE=TRUE\r\n");
    EXPECT_EQ(s.m_strFolderText, "/home/user/site");
    EXPECT_FALSE(s.m_bSubFolder);
    EXPECT_EQ(s.m_nLevel, 2);
    EXPECT_TRUE(s.m_bUpper);
    EXPECT_TRUE(s.m_bNoTab);
    EXPECT_EQ(s.m_nWidth, 900);
    EXPECT_EQ(s.m_nHeight, 700);
    EXPECT_TRUE(s.m_bViewScripts);
    EXPECT_TRUE(s.m_bRenderSafe);
}

TEST_F(ReadSettingsFileTest, ReadsEachLineByTheRulesOfTheFile)
{
    // The member defaults are what a file without settings gives, so a row names only the fields
    // its content changes. Designated initializers must follow the order of the members, which
    // matters when one is added or moved.
    struct Case
    {
        const char* what;
        // A view carries its length, so the row with a NUL byte reaches the file whole. That
        // literal is split in two because \05 would be read as a single escape.
        std::string_view content;
        // The folder is taken as it stands after the first equals sign, with blanks, tabs and
        // quotes kept; only the line end is cut off.
        std::string folder = "";
        bool upper = false;
        // Any value but TRUE switches a flag off. It shows best here, where the default is true:
        // both "yes" and an empty value give false.
        bool subFolder = true;
        // The range is 0 to 2. A level outside it gives 0 and does not leave an earlier one in
        // force: LEVEL=1 followed by LEVEL=3 ends at 0, not 1.
        int level = 0;
        // Sizes have a lower bound but no practical upper one: 300 is raised to 565, a word counts
        // as 0 and is raised too, and 99999999999 is held at INT_MAX.
        int width = 565;
        int height = 468;
        bool viewScripts = false;
        bool renderSafe = false;
    } cases[] = {
        {.what = "key in small letters, blanks around =", .content = "width = 900\n", .width = 900},
        {.what = "tabs and a CR around", .content = "\tHEIGHT\t=\t800 \r\r\n", .height = 800},
        {.what = "only TRUE is true", .content = "UPPER=true\n"},
        {.what = "TRUE with blanks around", .content = "UPPER =  TRUE \n", .upper = true},
        {.what = "key case does not count", .content = "Upper=TRUE\n", .upper = true},
        {.what = "scripts on", .content = " viewScripts = TRUE\r\n", .viewScripts = true},
        {.what = "scripts on only for TRUE", .content = "VIEWSCRIPTS=true\nVIEWSCRIPTS=1\n"},
        {.what = "scripts on, then off", .content = "VIEWSCRIPTS=TRUE\nVIEWSCRIPTS=FALSE\n"},
        {.what = "render-safe mode on", .content = "RenderSafe = TRUE \r\n", .renderSafe = true},
        {.what = "render-safe mode on only for TRUE", .content = "RENDERSAFE=True\nRENDERSAFE=1\nRENDERSAFE=yes\n"},
        {.what = "render-safe mode on, then off", .content = "RENDERSAFE=TRUE\nRENDERSAFE=FALSE\n"},
        {.what = "any other flag value is false", .content = "SUBFOLDER=yes\n", .subFolder = false},
        {.what = "empty flag value is false", .content = "SUBFOLDER=\n", .subFolder = false},
        {.what = "folder keeps its =", .content = "FOLDER=/a=b/c==d\n", .folder = "/a=b/c==d"},
        {.what = "folder with blanks inside", .content = "FOLDER=/my site/日本語\n", .folder = "/my site/日本語"},
        {.what = "folder keeps blanks at either end",
         .content = "FOLDER=  /my site/日本語 \n",
         .folder = "  /my site/日本語 "},
        {.what = "folder keeps quotes and tabs", .content = "FOLDER=\"/q\"\t\n", .folder = "\"/q\"\t"},
        {.what = "folder key with blanks", .content = " folder =/a\n", .folder = "/a"},
        {.what = "line without =", .content = "UPPER TRUE\nLEVEL 2\n"},
        {.what = "line starting with =", .content = "=TRUE\n=LEVEL=2\n"},
        {.what = "unknown key", .content = "COLOR=red\nUPPERCASE=TRUE\n"},
        {.what = "empty lines", .content = "\n\r\n\nLEVEL=1\n\n", .level = 1},
        {.what = "last line without line end", .content = "LEVEL=1\nLEVEL=2", .level = 2},
        {.what = "last value wins", .content = "UPPER=TRUE\nLEVEL=1\nUPPER=FALSE\nLEVEL=2\n", .level = 2},
        {.what = "level not a number", .content = "LEVEL=abc\n"},
        {.what = "level with sign and tail", .content = "LEVEL= +2x\n", .level = 2},
        {.what = "level above the slider's range is level 0", .content = "LEVEL=1\nLEVEL=3\n"},
        {.what = "level below the slider's range is level 0", .content = "LEVEL=2\nLEVEL= -3x\n"},
        {.what = "huge numbers clamp", // and a level of INT_MIN is no level either
         .content = "LEVEL=-99999999999999999999\nWIDTH=99999999999\n",
         .width = INT_MAX},
        {.what = "CR-only line ends",
         .content = "UPPER=TRUE\rLEVEL=2\rWIDTH=900",
         .upper = true,
         .level = 2,
         .width = 900},
        {.what = "CR, LF and CR LF mixed",
         .content = "LEVEL=1\r\nUPPER=TRUE\rHEIGHT=800\nFOLDER=/x\r",
         .folder = "/x",
         .upper = true,
         .level = 1,
         .height = 800},
        {.what = "size below the minimum raised", .content = "WIDTH=300\nHEIGHT=-5\n"},
        {.what = "size not a number", .content = "WIDTH=wide\nHEIGHT=\n"},
        {.what = "NUL byte ends the number",
         .content = "LEVEL=2\0"
                    "5\n"sv,
         .level = 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppSettings s = Read(c.content);
        EXPECT_EQ(s.m_strFolderText, c.folder);
        EXPECT_EQ(s.m_bUpper, c.upper);
        EXPECT_EQ(s.m_bSubFolder, c.subFolder);
        EXPECT_EQ(s.m_nLevel, c.level);
        EXPECT_EQ(s.m_nWidth, c.width);
        EXPECT_EQ(s.m_nHeight, c.height);
        // No row sets NOTAB, so this must stay false whatever the other keys do.
        EXPECT_FALSE(s.m_bNoTab);
        EXPECT_EQ(s.m_bViewScripts, c.viewScripts);
        EXPECT_EQ(s.m_bRenderSafe, c.renderSafe);
    }
}

TEST_F(ReadSettingsFileTest, AWindowsFolderIsTrimmed)
{
    // Under this code page paths follow the Windows rules, so the outer blanks go and the one
    // inside the name stays. The table above expects the same blanks to be kept for other paths.
    // The object must live until Read has returned.
    const ScopedCodePage page(CodePage::ShiftJis);
    EXPECT_EQ(Read("FOLDER=  C:\\my site \r\n").m_strFolderText, "C:\\my site");
}

TEST_F(ReadSettingsFileTest, SurvivesFilesThatAreNotSettings)
{
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(4711);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng());
    const std::string longLine(1 << 20, 'W');
    // The s suffix on the last literal keeps the bytes after its NUL; as a plain C string it would
    // end there.
    for (const std::string& content : {noise, std::string(4096, '\0'), std::string(4096, '='), longLine,
                                       "WIDTH=" + longLine, "\xff\xfe=\x80\x81\n\x82=\0\n"s}) {
        const AppSettings s = Read(content);
        // What noise is read as does not matter; the rule is that the size is never below the
        // minimum, whatever the file holds.
        EXPECT_GE(s.m_nWidth, kMinSettingsWidth);
        EXPECT_GE(s.m_nHeight, kMinSettingsHeight);
    }

    AppSettings settings; // a folder where the file should be reads as a missing file
    ReadSettingsFile(m_dir.Path(), settings);
    EXPECT_EQ(settings.m_nWidth, kMinSettingsWidth);
    EXPECT_TRUE(settings.m_bSubFolder);
}

// Blanks are skipped, one sign is taken, and digits are read up to the first other character. So
// "0x1A" gives 0, "1e3" gives 1, and "- 5" gives 0 because a blank follows the sign. A number too
// large for an int stops at INT_MAX or INT_MIN instead of overflowing.
TEST(ParseSettingsNumberTest, ReadsAsAtoiDoesAndClamps)
{
    struct Case
    {
        std::string_view text;
        int want;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"42", 42},
        {"-3", -3},
        {"+7", 7},
        {"  \t\n\v\f12", 12},
        {" -3x", -3},
        {"12 34", 12},
        {"abc", 0},
        {"- 5", 0},
        {"0x1A", 0},
        {"1e3", 1},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
        {"5\0"
         "9"sv,
         5},
    };
    for (const Case& c : cases) {
        // The quotes make leading blanks and an empty text visible in a failure message.
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        EXPECT_EQ(ParseSettingsNumber(c.text), c.want);
    }
}

// The key is trimmed and put in capitals, so callers compare it with capital names only. The value
// is trimmed as well, so a folder whose outer blanks count cannot be taken from it.
TEST(SplitSettingsLineTest, SplitsAtTheFirstEqualsSign)
{
    struct Case
    {
        std::string_view line;
        bool ok;
        const char* key;
        const char* value;
    } cases[] = {
        {"FOLDER=/a=b", true, "FOLDER", "/a=b"},
        {" level = 2 ", true, "LEVEL", "2"},
        {"x=", true, "X", ""},
        {" =1", true, "", "1"}, // a blank before "=" makes a line with an empty key, which no key matches
        {"=1", false, "", ""},
        {"no equals", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string key, value;
        ASSERT_EQ(SplitSettingsLine(c.line, key, value), c.ok);
        // Key and value are checked only for a line that was accepted; the empty strings in the
        // refused rows are fillers, not a promise.
        if (c.ok) {
            EXPECT_EQ(key, c.key);
            EXPECT_EQ(value, c.value);
        }
    }
}

// The one reader behind every settings-like file: the lines that carry a setting, in file order,
// each with its key, its value and the line as it stands.
TEST(ReadSettingsLinesTest, HandsOverEachSettingInFileOrder)
{
    ScopedTempDir dir;
    const std::string path = dir / "HtmlViewer.ini";
    // Of the lines here the empty one, the one without an equals sign and the one starting with it
    // are passed over. The others end in CR LF, CR, LF or nothing.
    WriteBytes(path, "width = 900\r\n\r\nno setting\n=700\nHOMEPAGE=a=b \rWIDTH=1\n = x");
    std::vector<std::string> seen;
    EXPECT_TRUE(ReadSettingsLines(path, [&seen](const SettingsLine& s) {
        // The three parts are copied into one string of their own, so nothing in the list refers
        // to the reader's text after the call.
        seen.push_back(std::string(s.key) + "|" + std::string(s.value) + "|" + std::string(s.line));
    }));
    // WIDTH is handed over twice, in file order: letting the last value win is left to the caller.
    // The third part keeps the blanks and small letters that the key and value have lost.
    EXPECT_EQ(seen, (std::vector<std::string>{"WIDTH|900|width = 900", "HOMEPAGE|a=b|HOMEPAGE=a=b ", "WIDTH|1|WIDTH=1",
                                              "|x| = x"}));
    seen.clear();
    // A missing file counts as read to the end with no settings in it, so the result is true and
    // the function is not called.
    EXPECT_TRUE(ReadSettingsLines(dir / "missing.ini", [&seen](const SettingsLine& s) { seen.emplace_back(s.line); }));
    EXPECT_EQ(seen, std::vector<std::string>{});
}

TEST(SettingsFilePathTest, LivesInTheFolderNamedByTheEnvironment)
{
    // The argument true points the environment variable at this folder for as long as the object
    // lives.
    const ScopedTempDir home(true);
    EXPECT_EQ(SettingsFolder(), home.Path());
    EXPECT_EQ(SettingsFilePath(kSettingsFileName), home / "Brackenfold.ini");
}

} // namespace
} // namespace bf::test

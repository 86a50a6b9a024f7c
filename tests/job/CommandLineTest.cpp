// SPDX-License-Identifier: MIT
#include "job/CommandLine.h"

#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bf::test {
namespace {

using Paths = std::vector<std::string>;

/// A folder holding the kinds of things a command line can name.
class CommandLineTest : public testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test and runs this first, so a pipe or folder that
    // one test adds is never seen by another. "gone.html" is deliberately not created here: the
    // tests use it as the missing path.
    void SetUp() override
    {
        // Every file gets the same bytes, so differences between the expected results come from
        // the name or the kind of entry, not from the content.
        for (const char* name :
             {"a.html", "B.HTM", "c.Html", "with space.html", "quo\"te.html", "日本語.htm", "notes.txt",
              "page.html.bak", "page.xhtml", "noext", " a.html", "a.html ", "a.html\n", "\ta.html"})
            WriteBytes(P(name), "<p>x</p>");
        // A fatal failure in SetUp skips the test body, so no case runs against a half-built
        // folder.
        ASSERT_EQ(::mkdir(P("folder.html").c_str(), 0755), 0);
        ASSERT_EQ(::symlink(P("a.html").c_str(), P("link.htm").c_str()), 0);
        // symlink() does not need its target to exist, so this succeeds and leaves a link that
        // leads nowhere.
        ASSERT_EQ(::symlink(P("gone.html").c_str(), P("dangling.html").c_str()), 0);
    }

    std::string P(const char* name) const { return m_dir / name; }
    /// `name`'s path in double quotes, as a shell that hands over one line writes it.
    std::string Q(const char* name) const { return "\"" + P(name) + "\""; }

    ScopedTempDir m_dir;
};

TEST_F(CommandLineTest, TakesExistingHtmlArgumentsAsGivenAndRejectsTheRest)
{
    // One argument and its outcome. An empty `taken` can mark rejection because no accepted path
    // is empty. Folders are judged by kind as well as name: "folder.html" is taken as it stands,
    // but the same path with a trailing separator is not.
    struct Case
    {
        const char* what;
        std::string arg;
        std::string taken; // empty: rejected
    } cases[] = {
        {"plain", P("a.html"), P("a.html")},
        {"capital extension", P("B.HTM"), P("B.HTM")},
        {"mixed-case extension", P("c.Html"), P("c.Html")},
        {"blank in the name", P("with space.html"), P("with space.html")},
        {"double quote in the name", P("quo\"te.html"), P("quo\"te.html")},
        {"Japanese name", P("日本語.htm"), P("日本語.htm")},
        // Blanks, tabs and line breaks at either end belong to the name.
        {"leading blank", P(" a.html"), P(" a.html")},
        {"trailing blank: not an HTML extension", P("a.html "), ""},
        {"trailing newline: not an HTML extension", P("a.html\n"), ""},
        {"leading tab", P("\ta.html"), P("\ta.html")},
        {"blanks around name another file", "  " + P("a.html") + "\t\n", ""},
        {"link to a page", P("link.htm"), P("link.htm")},
        {"folder with an HTML name", P("folder.html"), P("folder.html")},
        {"text file", P("notes.txt"), ""},
        {"HTML extension not last", P("page.html.bak"), ""},
        {"other extension ending in html", P("page.xhtml"), ""},
        {"no extension", P("noext"), ""},
        {"missing file", P("gone.html"), ""},
        {"dangling link", P("dangling.html"), ""},
        {"trailing separator after a folder", P("folder.html") + "/", ""},
        {"trailing separator after a file", P("a.html") + "/", ""},
        {"quotes kept by the shell name another file", Q("a.html"), ""},
        {"empty", "", ""},
        {"blanks only", "   ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Paths files, rejected;
        // One argument per call, with new lists for each row, so whatever lands in either list
        // comes from this row alone.
        CollectCommandLineFiles({c.arg}, files, &rejected);
        // An argument must end up in exactly one list, so both are checked. The empty argument
        // also counts as rejected and gives a list with one empty string, not an empty list.
        if (c.taken.empty()) {
            EXPECT_TRUE(files.empty());
            EXPECT_EQ(rejected, Paths{c.arg}); // as given, so the message shows what was typed
        } else {
            EXPECT_EQ(files, Paths{c.taken});
            EXPECT_TRUE(rejected.empty());
        }
    }
}

TEST_F(CommandLineTest, SaysWhyAnArgumentCannotBeCleaned)
{
    // This folder has no HTML extension, unlike "folder.html", which the collecting test expects
    // to be accepted.
    ASSERT_EQ(::mkdir(P("site").c_str(), 0755), 0);
    // Neither the pipe nor /dev/null has an HTML extension, yet the expected reason is the kind of
    // file, so that check has to win over the extension check. Opening a pipe for reading normally
    // blocks until a writer appears, so code that opened it here could hang the test.
    ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0644), 0);
    struct Case
    {
        const char* what;
        std::string arg;
        // The exact text expected, empty when the file can be cleaned. "Not a directory" starts
        // with a capital because it is the system's own wording for that error; the other reasons
        // are lower case.
        std::string why;
    } cases[] = {
        {"cleanable", P("a.html"), ""},
        {"missing", P("gone.html"), "no such file"},
        {"missing folder on the way", P("nowhere/a.html"), "no such file"},
        {"below a file", P("a.html/b.html"), "Not a directory"},
        {"dangling link", P("dangling.html"), "a link to a missing file"},
        {"folder", P("site"), "a folder"},
        {"folder with a trailing separator", P("site") + "/", "a folder"},
        {"wrong extension", P("notes.txt"), "not an .html or .htm file"},
        {"no extension", P("noext"), "not an .html or .htm file"},
        {"a blank after the extension", P("a.html "), "not an .html or .htm file"},
        {"pipe", P("pipe"), "not a regular file"},
        {"device", "/dev/null", "not a regular file"},
        {"empty", "", "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WhyNotCleanable(c.arg), c.why);
    }
}

TEST_F(CommandLineTest, KeepsTheOrderAndAppendsToWhatIsThere)
{
    // Both lists start with an entry, so a call that cleared or replaced them would fail.
    Paths files{"earlier.html"}, rejected{"earlier"};
    // Taken and refused paths are mixed to show that each list keeps the argument order. "a.html"
    // is given twice and must come out twice, since duplicates are not merged.
    CollectCommandLineFiles({P("c.Html"), P("notes.txt"), P("a.html"), P("gone.html"), P("B.HTM"), P("a.html")}, files,
                            &rejected);
    EXPECT_EQ(files, (Paths{"earlier.html", P("c.Html"), P("a.html"), P("B.HTM"), P("a.html")}));
    EXPECT_EQ(rejected, (Paths{"earlier", P("notes.txt"), P("gone.html")}));

    Paths alone;
    // Leaving out the third argument must still skip the text file and take the page after it.
    CollectCommandLineFiles({P("notes.txt"), P("a.html")}, alone); // no list for the rejected ones
    EXPECT_EQ(alone, Paths{P("a.html")});
}

TEST_F(CommandLineTest, ReadsQuotedPathsAfterTheProgramNameFromOneLine)
{
    // The text starts with the program name, quoted because of its blank, and ends with the blank
    // that separates it from the first path.
    const std::string program = "\"C:\\Program Files\\Brackenfold\\Brackenfold.exe\" ";
    // Paths count only after a recognised program name: with "cleaner.exe" or no program at all,
    // nothing is taken although both files exist. An unquoted path needs a later quote to end it.
    // In a line of "a.html" quoted, B.HTM bare and "c.Html" quoted, B.HTM is the text between two
    // quoted parts, trimmed of blanks. As the last item, B.HTM has no quote after it and is
    // dropped.
    struct Case
    {
        const char* what;
        std::string line;
        Paths want;
    } cases[] = {
        {"two quoted, the second with a blank",
         program + Q("a.html") + " " + Q("with space.html"),
         {P("a.html"), P("with space.html")}},
        {"one unquoted: no quote ends it", "C:\\Brackenfold\\BRACKENFOLD.EXE " + P("a.html"), {}},
        {"middle unquoted ends at the next quote",
         program + Q("a.html") + " " + P("B.HTM") + " " + Q("c.Html"),
         {P("a.html"), P("B.HTM"), P("c.Html")}},
        {"missing and text files skipped, the next still taken",
         program + Q("gone.html") + " " + Q("notes.txt") + " " + Q("B.HTM"),
         {P("B.HTM")}},
        {"last unquoted after a quoted one is dropped", program + Q("a.html") + " " + P("B.HTM"), {P("a.html")}},
        {"short name", "C:\\PROGRA~1\\BRACKE~1.EXE " + Q("a.html"), {P("a.html")}},
        {"another short name in small letters", "c:\\progra~1\\bracke~4.exe " + Q("B.HTM"), {P("B.HTM")}},
        {"blanks inside the quotes are trimmed", program + "\"  " + P("a.html") + "\t\"", {P("a.html")}},
        {"Japanese name", program + Q("日本語.htm"), {P("日本語.htm")}},
        {"folder with an HTML name", program + Q("folder.html"), {P("folder.html")}},
        {"program under another name", "\"C:\\Tools\\cleaner.exe\" " + Q("a.html") + " " + Q("B.HTM"), {}},
        {"no program name at all", Q("a.html") + " " + Q("B.HTM"), {}},
        {"program name only", program, {}},
        {"empty line", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Paths files;
        // There is no list for refused paths here, so skipped ones show only by their absence from
        // `files`.
        CollectFilesFromCommandLineText(c.line, files);
        EXPECT_EQ(files, c.want);
    }
}

TEST(IsHtmlExtensionTest, AcceptsHtmlAndHtmInAnyCase)
{
    // The argument is the extension with its dot. The value is streamed into the failure message
    // because this loop has no trace to name the failing entry.
    for (const char* yes : {".html", ".htm", ".HTML", ".HtM"})
        EXPECT_TRUE(IsHtmlExtension(yes)) << yes;
    // The whole text must match: a missing dot, a trailing blank or one extra letter is enough to
    // refuse it.
    for (const char* no : {"", ".", "html", ".xhtml", ".html ", ".ht", ".htmlx", ".txt"})
        EXPECT_FALSE(IsHtmlExtension(no)) << no;
}

} // namespace
} // namespace bf::test

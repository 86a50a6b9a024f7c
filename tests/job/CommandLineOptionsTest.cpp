// SPDX-License-Identifier: MIT
#include "job/CommandLineOptions.h"

#include "job/CommandLineHelp.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bf::test {
namespace {

using Args = std::vector<std::string>;
using Kind = ParsedCommandLine::Kind;
using Refusals = std::vector<std::pair<std::string, std::string>>;

/// Runs in `folder` while alive.
class ScopedWorkingFolder
{
public:
    // The working folder belongs to the whole process, so relative names used anywhere resolve in
    // `folder` until the destructor changes back.
    explicit ScopedWorkingFolder(const std::string& folder)
    {
        char here[PATH_MAX];
        // Without a readable current folder the destructor goes to the root, which can be entered
        // in any case.
        m_old = ::getcwd(here, sizeof here) ? here : "/";
        EXPECT_EQ(::chdir(folder.c_str()), 0) << folder;
    }
    ~ScopedWorkingFolder() { EXPECT_EQ(::chdir(m_old.c_str()), 0); }
    // A copy would change the folder back a second time, at the end of its own life.
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::string m_old;
};

/// Saved settings of level 1 in capitals, a site with pages at several depths, files of other
/// kinds, a result file and a link back into the tree, and list files to name.
class CommandLineOptionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteBytes(m_home / "Brackenfold.ini", "LEVEL=1\r\nUPPER=TRUE\r\nNOTAB=FALSE\r\n");
        WriteTagListFiles(m_home.Path(), 1, CompactTagLists());
        WriteTagListFiles(m_home.Path(), 2, ReadableTagLists());
        // Parents come before their children, since mkdir makes one level only. The folder f.html
        // checks that a folder is known by its kind and not by its name.
        for (const char* folder : {"sub", "sub/deeper", "f.html"})
            ASSERT_EQ(::mkdir(P(folder).c_str(), 0755), 0) << folder;
        // The names cover the choices of a folder walk: endings in other cases, a kind that isn't
        // a page, a result file that must be left out, and a name that looks like an option.
        for (const char* page : {"a.html", "b.htm", "Z.HTML", "notes.txt", "sub/c.html", "sub/~clean_c.html",
                                 "sub/deeper/D.Htm", "f.html/inner.html", "-dash.html"})
            WriteBytes(P(page), "<p>x</p>");
        // Makes a loop: a walk that followed this link from sub/deeper would come back to sub and
        // meet its pages again.
        ASSERT_EQ(::symlink(P("sub").c_str(), P("sub/deeper/up").c_str()), 0);
        WriteBytes(m_lists / "blocks.txt", "DIV\nP\n");
        WriteBytes(m_lists / "empty.txt", "");
        // Has to follow the last write to m_home, because TearDown compares the folder with this
        // state.
        m_homeBefore = SnapshotFolder(m_home.Path());
    }

    // Runs after each test here, so every parse is also checked for leaving the settings alone. A
    // test that writes to m_home itself must take the snapshot again.
    void TearDown() override { EXPECT_EQ(SnapshotFolder(m_home.Path()), m_homeBefore) << "settings written"; }

    std::string P(const char* name) const { return m_site / name; }

    /// Parses `args` after the program's name, with `input` on standard input.
    static ParsedCommandLine Parse(const Args& args, const std::string& input = {})
    {
        ProgramArguments argv(args);
        // Copies the pointers, not the strings, with the closing null pointer as the extra
        // element. A parser that moved options ahead of file names within argv would show as
        // another order.
        const std::vector<char*> before(argv.Argv(), argv.Argv() + argv.Argc() + 1);
        std::string bytes = input;
        // A size of zero may be refused by fmemopen, so an empty input is opened with one byte,
        // the string's own terminator.
        std::FILE* in = fmemopen(bytes.data(), std::max<std::size_t>(bytes.size(), 1), "r");
        // Without an `input` the parser gets the process's real standard input; a case that makes
        // it read from there has to supply bytes.
        std::FILE* standardInput = input.empty() ? stdin : in;
        // The buffering can be changed only before the first read from the stream.
        if (!input.empty())
            std::setvbuf(in, nullptr, _IONBF, 0);
        // The result outlives both argv and the input stream, so the tests rely on it holding its
        // own copies of names and messages.
        ParsedCommandLine parsed = ParseCommandLine(argv.Argc(), argv.Argv(), standardInput);
        std::fclose(in);
        EXPECT_EQ(std::vector<char*>(argv.Argv(), argv.Argv() + argv.Argc() + 1), before)
            << "the caller's argv is left in its order";
        return parsed;
    }

    ScopedTempDir m_home{true};
    ScopedTempDir m_site;
    ScopedTempDir m_lists;
    std::map<std::string, std::string> m_homeBefore;
};

TEST_F(CommandLineOptionsTest, OptionsSetTheRunOverTheSavedSettings)
{
    const TagListTexts saved = CompactTagLists();
    TagListTexts ownBlocks = saved;
    // The file has LF line ends and the expected list CR LF: a list file is brought to the form of
    // the saved lists. The other two lists stay as saved.
    ownBlocks.m_strBlockTags = "DIV\r\nP\r\n";
    // The empty FCr text is on purpose: an empty list file means an empty list, not a return to
    // the saved one.
    TagListTexts allOwn{"DIV\r\nP\r\n", "", "DIV\r\nP\r\n"};
    // A level and a list file together: the level supplies all three lists and the file then
    // replaces one, although its option comes first in the arguments.
    TagListTexts level2OwnFCr = ReadableTagLists();
    level2OwnFCr.m_strFCrTags = "";
    const std::string blocks = m_lists / "blocks.txt", empty = m_lists / "empty.txt";
    struct Case
    {
        // Short options may be bundled and long ones shortened. "-vj", "1", "--lo" reads as -v, as
        // -j with the next argument for its value, and as --lower, the one option that begins with
        // --lo.
        Args args;
        // In the order upper, no tabs, render-safe. Cases without options for them expect {true,
        // false}, which are the saved values.
        CleanOptions options;
        TagListTexts lists;
        PageAction action = PageAction::Replace;
        // Zero stands for no -j given; the number of jobs is then chosen when the run starts.
        unsigned jobs = 0;
        Verbosity verbosity = Verbosity::Normal;
    } cases[] = {
        {{P("a.html")}, {true, false}, saved},
        {{"-l2", "--lower", "--no-tabs", P("a.html")}, {false, true}, ReadableTagLists()},
        {{"--level", "0", P("a.html")}, {true, false}, ShippedTagLists(0)},
        {{P("a.html"), "--level=2", "--tabs", "--upper"}, {true, false}, ReadableTagLists()},
        {{"--block-tags", blocks, P("a.html")}, {true, false}, ownBlocks},
        {{"--block-tags=" + blocks, "--fcr-tags", empty, "--bcr-tags", blocks, P("a.html")}, {true, false}, allOwn},
        {{"--fcr-tags", empty, "-l", "2", P("a.html")}, {true, false}, level2OwnFCr},
        {{"--check", P("a.html")}, {true, false}, saved, PageAction::Check},
        {{"--diff", P("a.html")}, {true, false}, saved, PageAction::Diff},
        {{"--stdout", P("a.html")}, {true, false}, saved, PageAction::Stdout},
        {{"-j4", "-q", P("a.html")}, {true, false}, saved, PageAction::Replace, 4, Verbosity::Quiet},
        {{"--jobs", "1024", "--verbose", P("a.html")},
         {true, false},
         saved,
         PageAction::Replace,
         1024,
         Verbosity::Verbose},
        {{"-vj", "1", "--lo", P("a.html")}, {false, false}, saved, PageAction::Replace, 1, Verbosity::Verbose},
        {{"--render-safe", P("a.html")}, {true, false, true}, saved},
        {{P("a.html"), "--no-render-safe", "--lower"}, {false, false, false}, saved},
        {{"--ren", "--no-t", P("a.html")}, {true, true, true}, saved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ParsedCommandLine parsed = Parse(c.args);
        // An assertion, since the request checked below means something only for a run; the
        // parser's message tells why it wasn't one.
        ASSERT_EQ(parsed.m_kind, Kind::Run) << parsed.m_strError;
        const CommandLineRequest& r = parsed.m_request;
        EXPECT_EQ(r.m_options.m_bUpper, c.options.m_bUpper);
        EXPECT_EQ(r.m_options.m_bNoTab, c.options.m_bNoTab);
        EXPECT_EQ(r.m_options.m_bRenderSafe, c.options.m_bRenderSafe);
        EXPECT_EQ(r.m_lists.m_strBlockTags, c.lists.m_strBlockTags);
        EXPECT_EQ(r.m_lists.m_strFCrTags, c.lists.m_strFCrTags);
        EXPECT_EQ(r.m_lists.m_strBCrTags, c.lists.m_strBCrTags);
        EXPECT_EQ(r.m_action, c.action);
        EXPECT_EQ(r.m_nJobs, c.jobs);
        EXPECT_EQ(r.m_verbosity, c.verbosity);
        // The same single page in all cases, whether it stands before, between or after the
        // options.
        EXPECT_EQ(r.m_pages, Args{P("a.html")});
        EXPECT_TRUE(r.m_refused.empty());
    }
}

TEST_F(CommandLineOptionsTest, TheSavedModeHoldsUnlessAnOptionSetsIt)
{
    const struct Case
    {
        // An empty text leaves the setting out of the file, and the mode is then expected to be
        // off.
        const char* saved; // the settings file's line
        Args options;
        bool renderSafe;
    } cases[] = {
        {"RENDERSAFE=TRUE", {}, true},
        {"RENDERSAFE=TRUE", {"--no-render-safe"}, false},
        {"RENDERSAFE=TRUE", {"--render-safe"}, true},
        {"RENDERSAFE=FALSE", {}, false},
        {"RENDERSAFE=FALSE", {"--render-safe"}, true},
        {"", {}, false},
        // Every other saved setting given on the command line: the mode is still read.
        {"RENDERSAFE=TRUE", {"-l0", "--upper", "--tabs"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.saved) + " " + testing::PrintToString(c.options));
        WriteBytes(m_home / "Brackenfold.ini", std::string("LEVEL=1\r\n") + c.saved + "\r\n");
        // The settings were rewritten on purpose, so the state that TearDown compares with has to
        // move along; otherwise it would report this test's own write.
        m_homeBefore = SnapshotFolder(m_home.Path());
        Args args = c.options;
        args.push_back(P("a.html"));
        const ParsedCommandLine parsed = Parse(args);
        ASSERT_EQ(parsed.m_kind, Kind::Run) << parsed.m_strError;
        EXPECT_EQ(parsed.m_request.m_options.m_bRenderSafe, c.renderSafe);
    }
}

TEST_F(CommandLineOptionsTest, ArgumentsBecomePagesOrRefusals)
{
    const std::string list = m_lists / "list.txt";
    // One list for several rules: an empty line is passed over, a CR stays part of the name, so
    // that a.html with a CR is no such file, and the last line counts without a line end.
    WriteBytes(list, P("b.htm") + "\n\n" + P("sub") + "\n" + P("a.html") + "\r\n" + P("notes.txt"));
    // A line break within a name can't be told from the end of a line, so only the NUL-separated
    // case can list this page.
    const std::string withBreak = m_lists / "line\nbreak.html";
    WriteBytes(withBreak, "<p>x</p>");
    const std::string addR = "a folder; add -r to clean the pages in it";
    // Byte order of the whole path: '-' comes before capitals and capitals before small letters,
    // so Z.HTML precedes a.html, and sub/c.html precedes sub/deeper. Absent are notes.txt, the
    // result file and everything behind the link.
    const Args tree{P("-dash.html"),        P("Z.HTML"),     P("a.html"),          P("b.htm"),
                    P("f.html/inner.html"), P("sub/c.html"), P("sub/deeper/D.Htm")};
    struct Case
    {
        const char* what;
        Args args;
        // May hold NUL bytes, which is why the -0 case builds them with std::string(1, '\0'); a
        // literal would end at the first one. Two in a row make an empty name, which is passed
        // over like an empty line.
        std::string input; // standard input
        Args pages;
        // In the order met. A refused argument doesn't make a usage error: the kind stays Run and
        // the remaining pages are kept.
        Refusals refused;
    } cases[] = {
        {"files in order, the others refused with the reason",
         {P("b.htm"), P("notes.txt"), P("missing.html"), P("a.html")},
         "",
         {P("b.htm"), P("a.html")},
         {{P("notes.txt"), "not an .html or .htm file"}, {P("missing.html"), "no such file"}}},
        {"a folder without -r", {P("sub"), P("a.html")}, "", {P("a.html")}, {{P("sub"), addR}}},
        {"a folder with an HTML name is still a folder", {P("f.html")}, "", {}, {{P("f.html"), addR}}},
        {"-r: the pages below in byte order, no result file, no link followed", {"-r", m_site.Path()}, "", tree, {}},
        {"-r with a closing separator", {m_site.Path() + "/", "--recursive"}, "", tree, {}},
        {"-r: a file stays a file, a folder in place",
         {"-r", P("a.html"), P("sub"), P("b.htm")},
         "",
         {P("a.html"), P("sub/c.html"), P("sub/deeper/D.Htm"), P("b.htm")},
         {}},
        {"after -- a dash begins a name", {"--", "-dash.html"}, "", {}, {{"-dash.html", "no such file"}}},
        {"the list after the arguments, each line its bytes, empty lines passed over",
         {P("Z.HTML"), "--files-from", list},
         "",
         {P("Z.HTML"), P("b.htm")},
         {{P("sub"), addR}, {P("a.html") + "\r", "no such file"}, {P("notes.txt"), "not an .html or .htm file"}}},
        {"the list's folders walked with -r",
         {"-r", "--files-from=" + list},
         "",
         {P("b.htm"), P("sub/c.html"), P("sub/deeper/D.Htm")},
         {{P("a.html") + "\r", "no such file"}, {P("notes.txt"), "not an .html or .htm file"}}},
        {"a NUL-separated list on standard input",
         {"--files-from", "-", "-0"},
         withBreak + std::string(1, '\0') + P("a.html") + std::string(2, '\0') + P("b.htm"),
         {withBreak, P("a.html"), P("b.htm")},
         {}},
        {"a list of lines on standard input", {"--files-from", "-"}, P("a.html") + "\n", {P("a.html")}, {}},
        {"an empty list runs on nothing", {"--files-from", m_lists / "empty.txt"}, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedCommandLine parsed = Parse(c.args, c.input);
        ASSERT_EQ(parsed.m_kind, Kind::Run) << parsed.m_strError;
        EXPECT_EQ(parsed.m_request.m_pages, c.pages);
        Refusals refused;
        // Turned into plain pairs, which the test framework can compare and print.
        for (const RefusedArgument& r : parsed.m_request.m_refused)
            refused.emplace_back(r.m_strArgument, r.m_strReason);
        EXPECT_EQ(refused, c.refused);
    }
}

TEST_F(CommandLineOptionsTest, StandardInputAloneIsTheFilter)
{
    // A dash turns the run into a filter even beside --stdout, while --check and --diff with a
    // dash are usage errors in the table further down.
    for (const Args& args : {Args{"-"}, Args{"--stdout", "-"}, Args{"-", "-l2", "-j2"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ParsedCommandLine parsed = Parse(args);
        ASSERT_EQ(parsed.m_kind, Kind::Run) << parsed.m_strError;
        EXPECT_EQ(parsed.m_request.m_action, PageAction::Filter);
        EXPECT_TRUE(parsed.m_request.m_pages.empty());
        EXPECT_TRUE(parsed.m_request.m_refused.empty());
    }
}

TEST_F(CommandLineOptionsTest, AnswersTheWindowHelpAndVersion)
{
    // Lets the relative "sub/deeper" resolve within the site. The expected folder is absolute, so
    // the parser has to complete the name itself.
    const ScopedWorkingFolder here(m_site.Path());
    struct Case
    {
        // Arguments count from left to right: -h wins over the unknown option after it and -V over
        // the bad level after it, while the error table has "-x" before "--help" and expects the
        // error.
        Args args;
        Kind kind;
        // Stays empty where no folder is expected. Closing separators are dropped from a folder's
        // name, except that "/" alone has to remain "/".
        std::string folder = {};
    } cases[] = {
        {{}, Kind::Window},
        {{"--"}, Kind::Window},
        {{"--window", P("sub")}, Kind::Window, P("sub")},
        {{"--window=" + P("sub") + "//"}, Kind::Window, P("sub")},
        {{"--window", "sub/deeper"}, Kind::Window, P("sub/deeper")},
        {{"--window", "/"}, Kind::Window, "/"},
        {{"--window"}, Kind::Window},
        {{"--help"}, Kind::Help},
        {{"-h", "--bogus"}, Kind::Help},
        {{P("a.html"), "--he"}, Kind::Help},
        {{"-V"}, Kind::Version},
        {{"-qV", "-l9"}, Kind::Version},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ParsedCommandLine parsed = Parse(c.args);
        EXPECT_EQ(parsed.m_kind, c.kind) << parsed.m_strError;
        EXPECT_EQ(parsed.m_strWindowFolder, c.folder);
    }
}

TEST_F(CommandLineOptionsTest, AUsageErrorNamesWhatIsWrong)
{
    const std::string a = P("a.html"), list = m_lists / "blocks.txt", missing = m_lists / "missing.txt";
    struct Case
    {
        // The number cases stand at the edges: 0 and 1025 are refused, while 1024 passes in the
        // test of valid options. 99999999999 is beyond 32 bits and must be refused too, not
        // wrapped into the range.
        Args args;
        // Compared in full. The option is named in the form typed, '-l' or '--level', but a
        // shortened one by its full name: "--no-render" is reported as '--no-render-safe'.
        // Conflicting options come in a fixed order, so "--diff --check" names '--check' first.
        std::string error;
    } cases[] = {
        {{"-x", a}, "unknown option '-x'"},
        {{"-qx", a}, "unknown option '-x'"},
        {{"--bogus=1", a}, "unknown option '--bogus'"},
        {{"--ver"}, "ambiguous option '--ver' (--verbose, --version)"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--upper=1", a}, "option '--upper' takes no value"},
        {{a, "-l"}, "option '-l' needs a value"},
        {{a, "--jobs"}, "option '--jobs' needs a value"},
        {{"-l3", a}, "'-l' takes a level of 0, 1 or 2, not '3'"},
        {{"--level=", a}, "'--level' takes a level of 0, 1 or 2, not ''"},
        {{"--level", " 1", a}, "'--level' takes a level of 0, 1 or 2, not ' 1'"},
        {{"-l", "01x", a}, "'-l' takes a level of 0, 1 or 2, not '01x'"},
        {{"-j0", a}, "'-j' takes a number of pages from 1 to 1024, not '0'"},
        {{"-j", "-2", a}, "'-j' takes a number of pages from 1 to 1024, not '-2'"},
        {{"--jobs=1025", a}, "'--jobs' takes a number of pages from 1 to 1024, not '1025'"},
        {{"--jobs=99999999999", a}, "'--jobs' takes a number of pages from 1 to 1024, not '99999999999'"},
        {{"-j", "4x", a}, "'-j' takes a number of pages from 1 to 1024, not '4x'"},
        {{"-l1", "--level=1", a}, "option '--level' given twice"},
        {{"--upper", a, "--upper"}, "option '--upper' given twice"},
        {{"-vv", a}, "option '-v' given twice"},
        {{"--files-from", list, "--files-from", list}, "option '--files-from' given twice"},
        {{"--upper", "--lower", a}, "'--upper' and '--lower' cannot be given together"},
        {{"--no-tabs", "--tabs", a}, "'--tabs' and '--no-tabs' cannot be given together"},
        {{"--render-safe", a, "--no-render-safe"}, "'--render-safe' and '--no-render-safe' cannot be given together"},
        {{"--render-safe", "--render-safe", a}, "option '--render-safe' given twice"},
        {{"--no-render-safe", a, "--no-render"}, "option '--no-render-safe' given twice"},
        {{"--render-safe=TRUE", a}, "option '--render-safe' takes no value"},
        {{"--re", a}, "ambiguous option '--re' (--render-safe, --recursive)"},
        {{"--diff", "--check", a}, "'--check' and '--diff' cannot be given together"},
        {{"--check", "--stdout", a}, "'--check' and '--stdout' cannot be given together"},
        {{"--diff", "--stdout", a}, "'--diff' and '--stdout' cannot be given together"},
        {{"-q", "--verbose", a}, "'-q' and '--verbose' cannot be given together"},
        {{"--window", P("sub"), "-l1"}, "'--window' and '-l' cannot be given together"},
        {{"--window", P("sub"), a}, "'--window' takes no other argument, not '" + a + "'"},
        {{"-q", "--window"}, "'--window' and '-q' cannot be given together"},
        {{"--window=", P("sub")}, "'--window' takes a file name, not an empty one"},
        {{"--window", P("missing")}, "'--window': '" + P("missing") + "': No such file or directory"},
        {{"--window", a}, "'--window': '" + a + "' is not a folder"},
        {{"-0", a}, "'-0' goes only with --files-from"},
        {{"-", "-"}, "'-' (standard input) named twice"},
        {{"-", a}, "'-' (standard input) must be the only file"},
        {{"--files-from", list, "-"}, "'-' (standard input) must be the only file"},
        {{"--check", "-"}, "'-' (standard input) and '--check' cannot be given together"},
        {{"-", "--diff"}, "'-' (standard input) and '--diff' cannot be given together"},
        {{"-q"}, "no FILE, FOLDER or - to clean (the window opens only without options)"},
        {{"-r", "--"}, "no FILE, FOLDER or - to clean (the window opens only without options)"},
        {{"--block-tags", missing, a}, "'--block-tags': '" + missing + "' cannot be read: No such file or directory"},
        {{"--fcr-tags", m_site.Path(), a}, "'--fcr-tags': '" + m_site.Path() + "' cannot be read: a folder"},
        {{"--bcr-tags", "/dev/null", a}, "'--bcr-tags': '/dev/null' cannot be read: not a regular file"},
        {{"--block-tags=", a}, "'--block-tags' takes a file name, not an empty one"},
        {{"--files-from", missing}, "'--files-from': '" + missing + "' cannot be read: No such file or directory"},
        {{"--files-from", m_site.Path()}, "'--files-from': '" + m_site.Path() + "' cannot be read: Is a directory"},
        {{"-x", "--help"}, "unknown option '-x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Parsed after SetUp has made the site, so messages about missing files and folders come
        // from real lookups and carry the system's own wording.
        const ParsedCommandLine parsed = Parse(c.args);
        EXPECT_EQ(parsed.m_kind, Kind::UsageError);
        EXPECT_EQ(parsed.m_strError, c.error);
    }
}

TEST(CommandLineHelpTest, NamesEveryOptionOnALineOfItsOwn)
{
    const std::string help = kCommandLineHelp;
    // The line break and indentation in front and the two spaces behind pin an option to a line of
    // its own. Without them "--tabs" could be found inside "--no-tabs", and "--" in front of any
    // long option.
    for (const char* line : {"\n  -l, --level N  ",
                             "\n  --upper  ",
                             "\n  --lower  ",
                             "\n  --tabs  ",
                             "\n  --no-tabs  ",
                             "\n  --render-safe  ",
                             "\n  --no-render-safe  ",
                             "\n  --block-tags FILE  ",
                             "\n  --fcr-tags FILE  ",
                             "\n  --bcr-tags FILE  ",
                             "\n  --check  ",
                             "\n  --diff  ",
                             "\n  --stdout  ",
                             "\n  -j, --jobs N  ",
                             "\n  -r, --recursive  ",
                             "\n  --files-from FILE  ",
                             "\n  -0, --null  ",
                             "\n  -q, --quiet  ",
                             "\n  -v, --verbose  ",
                             "\n  --window FOLDER  ",
                             "\n  -h, --help  ",
                             "\n  -V, --version  ",
                             "\n  --  "})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}

} // namespace
} // namespace bf::test

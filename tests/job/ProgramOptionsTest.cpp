// SPDX-License-Identifier: MIT
// The real program's options and arguments: what they change in the pages and when they are
// refused. What a run then does with its pages is the runner's to test.
#include "tests/common/ScopedEnv.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bf::test {
namespace {

// Runs the real program on pages in m_site and compares its exit status, its output and the bytes
// of the pages with what is expected. SetUp writes settings and tag lists to m_home and takes a
// snapshot of them, and TearDown fails a test whose run changed any. Run and RunWithInput both go
// through RunProgram, which waits for the child and leaves its output in m_output until the next
// run. The expected pages come from CleanedForm, which calls the engine directly, so these tests
// judge the options and arguments and not the cleaning.
class ProgramOptionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteBytes(m_home / "Brackenfold.ini", "LEVEL=2\r\nUPPER=TRUE\r\n");
        // Levels 2 and 1 get different lists, so the result shows which level a run used. None are
        // written for level 0, where the shipped lists are expected.
        WriteTagListFiles(m_home.Path(), 2, ReadableTagLists());
        WriteTagListFiles(m_home.Path(), 1, CompactTagLists());
        m_homeBefore = SnapshotFolder(m_home.Path());
    }

    void TearDown() override { EXPECT_EQ(SnapshotFolder(m_home.Path()), m_homeBefore) << "settings written"; }

    /// Runs `program` with `args`, as `user` when one is given; its exit status, with what it
    /// printed in `m_output`.
    int RunProgram(const std::string& program, const std::vector<std::string>& args,
                   std::optional<OrdinaryUser> user = std::nullopt)
    {
        // These last until the function returns, so the child started below inherits an
        // environment without the tester's own display.
        const ScopedEnv display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt);
        const pid_t pid = user ? StartProgramAsUser(*user, program, args, m_log) : StartProgram(program, args, m_log);
        EXPECT_GT(pid, 0) << "cannot start " << program;
        // A failed start must not reach WaitForProgram, as an id of -1 would make it wait for any
        // child. The log is read only after the wait, when the output is complete.
        const int status = pid > 0 ? WaitForProgram(pid) : -1;
        m_output = ReadBytes(m_log);
        return status;
    }

    int Run(const std::vector<std::string>& args, std::optional<OrdinaryUser> user = std::nullopt)
    {
        return RunProgram(ProgramPath(), args, user);
    }

    /// Runs the program with `args` and the file `input` on its standard input.
    int RunWithInput(const std::vector<std::string>& args, const std::string& input)
    {
        // After -c and its script, the shell takes the next argument as $0 and the rest as $@, so
        // the input file is $0 and the program with its arguments is "$@". The quotes keep names
        // with blanks whole, and exec puts the program in the shell's place, so the status is its
        // own.
        std::vector<std::string> shellArgs{"-c", "exec \"$@\" <\"$0\"", input, ProgramPath()};
        shellArgs.insert(shellArgs.end(), args.begin(), args.end());
        return RunProgram("/bin/sh", shellArgs);
    }

    ScopedTempDir m_home{true};
    ScopedTempDir m_site;
    ScopedTempDir m_scratch;
    // Members are set up in the order they are declared, so m_scratch has to stand above this one.
    // The log is kept out of m_site, where a recursive run would come across it.
    const std::string m_log = m_scratch / "output.txt";
    const std::string m_page = MakeTestPage(11, 5000);
    std::map<std::string, std::string> m_homeBefore;
    std::string m_output;
};

TEST_F(ProgramOptionsTest, OptionsOverTheSavedSettingsChangeTheResult)
{
    const std::string blocks = m_scratch / "blocks.txt";
    // The file has LF lines and the expected list below has CR LF, so this case also shows that
    // both give the same result.
    WriteBytes(blocks, "section\nul\n");
    TagListTexts ownBlocks = ReadableTagLists();
    // Only the block list is replaced; the other two stay those of the saved level, as the option
    // is expected to leave them.
    ownBlocks.m_strBlockTags = "section\r\nul\r\n";
    const struct Case
    {
        std::vector<std::string> options;
        TagListTexts lists;
        // The first flag stands for upper-case tag names and the second is set by --no-tabs, so
        // "--lower --no-tabs" expects {false, true}. With no options the saved UPPER=TRUE gives
        // {true, false}.
        CleanOptions clean;
    } cases[] = {
        {{}, ReadableTagLists(), {true, false}},
        {{"-l1"}, CompactTagLists(), {true, false}},
        {{"--level", "0"}, ShippedTagLists(0), {true, false}},
        {{"--lower", "--no-tabs"}, ReadableTagLists(), {false, true}},
        {{"--level=1", "--tabs", "--lower"}, CompactTagLists(), {false, false}},
        {{"--block-tags", blocks}, ownBlocks, {true, false}},
    };
    const std::string page = m_site / "page.html";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        const std::string expected = CleanedForm(c.lists, m_page, c.clean);
        // An empty form would mean that the engine could not clean the page, and there would be
        // nothing to compare with.
        ASSERT_NE(expected, "");
        // Written anew for each case, since the run before has already cleaned it.
        WriteBytes(page, m_page);
        std::vector<std::string> args = c.options;
        args.push_back(page);
        EXPECT_EQ(Run(args), 0) << m_output;
        EXPECT_EQ(ReadBytes(page), expected);
    }
    // The cases differ from each other, or the table would show nothing.
    EXPECT_NE(CleanedForm(ReadableTagLists(), m_page, {true, false}),
              CleanedForm(CompactTagLists(), m_page, {true, false}));
    EXPECT_NE(CleanedForm(ReadableTagLists(), m_page, {true, false}), CleanedForm(ownBlocks, m_page, {true, false}));
}

TEST_F(ProgramOptionsTest, ABadValueOrAContradictionIsAUsageErrorThatChangesNothing)
{
    const std::string page = m_site / "page.html";
    WriteBytes(page, m_page);
    const struct Case
    {
        std::vector<std::string> args;
        // In the texts below "/" binds tighter than "+", so a path such as m_scratch / "none.txt"
        // is complete before it is joined to the words around it.
        std::string says;
    } cases[] = {
        {{"-l", "3", page}, "'-l' takes a level of 0, 1 or 2, not '3'"},
        {{"--jobs=0", page}, "'--jobs' takes a number of pages from 1 to 1024, not '0'"},
        {{"--upper", "--lower", page}, "'--upper' and '--lower' cannot be given together"},
        {{"-r", "-r", page}, "option '-r' given twice"},
        {{"--block-tags", m_scratch / "none.txt", page},
         "'--block-tags': '" + m_scratch / "none.txt" + "' cannot be read: No such file or directory"},
        {{"--files-from", m_scratch / "none.txt"},
         "'--files-from': '" + m_scratch / "none.txt" + "' cannot be read: No such file or directory"},
        {{"-", page}, "'-' (standard input) must be the only file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Most cases also name a good page, so the refusal has to come before any page is cleaned.
        // The output is compared whole, which rules out a summary or a second message.
        EXPECT_EQ(Run(c.args), 2);
        EXPECT_EQ(m_output, "brackenfold: " + c.says + "\nTry 'brackenfold --help'.\n");
        EXPECT_EQ(ReadBytes(page), m_page);
    }
}

TEST_F(ProgramOptionsTest, AFolderIsCleanedWithRecursiveAndRefusedWithoutIt)
{
    const ScopedTempDir outside;
    for (const char* folder : {"sub", "sub/deeper"})
        ASSERT_EQ(::mkdir((m_site / folder).c_str(), 0755), 0);
    // The names cover an upper-case ending, the short .htm, a name that begins like a result file
    // and a file that is no page; the last two must stay as they are.
    for (const char* name : {"a.html", "sub/B.HTM", "sub/deeper/c.htm", "~clean_x.html", "notes.txt"})
        WriteBytes(m_site / name, m_page);
    WriteBytes(outside / "o.html", m_page);
    ASSERT_EQ(::symlink(outside.Path().c_str(), (m_site / "sub/linked").c_str()), 0);
    const std::string cleaned = CleanedForm(ReadableTagLists(), m_page, {true, false});

    // The refused run goes first, while the pages are still as written. A skipped folder gives
    // status 1, and the recursive run that skips nothing worth telling gives 0.
    EXPECT_EQ(Run({m_site.Path()}), 1);
    EXPECT_EQ(WithoutSummary(m_output),
              "brackenfold: " + m_site.Path() + ": a folder; add -r to clean the pages in it, skipped\n");
    EXPECT_EQ(ReadBytes(m_site / "a.html"), m_page);

    EXPECT_EQ(Run({"-r", m_site.Path()}), 0) << m_output;
    for (const char* name : {"a.html", "sub/B.HTM", "sub/deeper/c.htm"})
        EXPECT_EQ(ReadBytes(m_site / name), cleaned) << name;
    for (const char* name : {"~clean_x.html", "notes.txt"})
        EXPECT_EQ(ReadBytes(m_site / name), m_page) << name;
    EXPECT_EQ(ReadBytes(outside / "o.html"), m_page) << "a link to a folder is not followed";
}

TEST_F(ProgramOptionsTest, AFolderThatCannotBeListedIsNamedAndTheRestIsCleaned)
{
    // Only the superuser can give the pages away and start a child as somebody else, and the
    // superuser could list the closed folder whatever its mode.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser, to run the program as an ordinary user";
    const OrdinaryUser user = Nobody();
    // The ordinary user must be able to read the settings and to create files in the site folder.
    // The closed folder stays with the superuser at mode 0700, so that user cannot list it.
    ASSERT_EQ(::chmod(m_home.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(m_site.Path().c_str(), 0777), 0);
    ASSERT_EQ(::mkdir((m_site / "closed").c_str(), 0700), 0);
    WriteBytes(m_site / "closed/hidden.html", m_page);
    for (const char* name : {"a.html", "z.html"}) {
        WriteBytes(m_site / name, m_page);
        ASSERT_EQ(::chown((m_site / name).c_str(), user.uid, user.gid), 0);
    }

    // The log needs no such opening up, because StartProgramAsUser opens it before the child gives
    // up its rights.
    EXPECT_EQ(Run({"-r", m_site.Path()}, user), 1);
    EXPECT_EQ(WithoutSummary(m_output), "brackenfold: " + m_site / "closed" + ": a folder that cannot be listed: " +
                                            std::strerror(EACCES) + ", skipped\n");
    const std::string cleaned = CleanedForm(ReadableTagLists(), m_page, {true, false});
    EXPECT_EQ(ReadBytes(m_site / "a.html"), cleaned);
    EXPECT_EQ(ReadBytes(m_site / "z.html"), cleaned) << "the walk goes on past the folder";
    EXPECT_EQ(ReadBytes(m_site / "closed/hidden.html"), m_page);
}

TEST_F(ProgramOptionsTest, ReadsItsArgumentsFromAListOfLinesOrOfNulEndedNames)
{
    // A line break inside a name can only be passed on in a null-ended list, and a leading blank
    // shows that names are not trimmed.
    const std::string plain = m_site / "plain.html", withBreak = m_site / "line\nbreak.html",
                      blank = m_site / " blank.htm";
    for (const std::string& page : {plain, withBreak, blank})
        WriteBytes(page, m_page);
    const std::string cleaned = CleanedForm(ReadableTagLists(), m_page, {true, false});
    const std::string list = m_scratch / "list";

    // The null is built as a string of length 1, because the literal "\0" would be taken as an
    // empty string and add nothing.
    WriteBytes(list, withBreak + std::string(1, '\0') + blank + std::string(1, '\0'));
    EXPECT_EQ(RunWithInput({"--files-from", "-", "-0"}, list), 0) << m_output;
    EXPECT_EQ(ReadBytes(withBreak), cleaned);
    EXPECT_EQ(ReadBytes(blank), cleaned);
    // This page is not in the list, so it must still be as written; the second list then names it.
    EXPECT_EQ(ReadBytes(plain), m_page);

    WriteBytes(list, plain + "\n" + m_site / "missing.html" + "\n");
    // The missing file makes the status 1 but does not keep the page listed before it from being
    // cleaned.
    EXPECT_EQ(Run({"--files-from", list}), 1);
    EXPECT_EQ(WithoutSummary(m_output), "brackenfold: " + m_site / "missing.html" + ": no such file, skipped\n");
    EXPECT_EQ(ReadBytes(plain), cleaned);
}

TEST_F(ProgramOptionsTest, WindowOpensOnTheFolderAndPutsItInTheHistory)
{
    // With this platform Qt needs no display to open a window.
    const ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const std::string history = m_home / "Folder.txt";
    // Started directly, since RunProgram would wait for a program that stays open. The folder is
    // given with a slash at its end, and the history is expected to hold it without one.
    const pid_t pid = StartProgram(ProgramPath(), {"--window", m_site.Path() + "/"}, m_log);
    ASSERT_GT(pid, 0);
    // The window writes the history as it opens; it is closed from outside once it has.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Stays -1 as long as the child has not been collected, because no real wait status has that
    // value.
    int status = -1;
    while (ReadBytes(history).empty() && std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A child already collected in the loop must not be signalled, as its id may by now belong to
    // another process. Waiting after the signal makes sure that nothing is still being written
    // when the files are read below.
    if (status == -1) {
        ::kill(pid, SIGTERM);
        WaitForProgram(pid);
    }
    if (ReadBytes(m_log).find("built without the window") != std::string::npos)
        GTEST_SKIP() << "a copy without the window";
    EXPECT_EQ(ReadBytes(history), m_site.Path() + "\r\n") << ReadBytes(m_log);
    m_homeBefore = SnapshotFolder(m_home.Path()); // the window writes what it writes
}

} // namespace
} // namespace bf::test

// SPDX-License-Identifier: MIT
#include "job/CMainApp.h"

#include "tests/common/ScopedEnv.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bf::test {
namespace {

// Runs CMainApp inside the test process with made-up command lines and checks the exit status, the
// two output streams and the files left behind. RunApp does the run and the capture, and the
// fixture supplies a home folder with tag lists and a site of pages. FakeWindow takes the place of
// the real window and notes its call in globals, which a test has to reset before it counts. In
// these tests status 0 means success, 1 that some file was skipped or not cleaned, and 2 that the
// command line could not be carried out.
struct AppRun
{
    int status = -1;
    std::string out, err;
};

/// Runs the program in this process with `args` after its name, catching what it prints.
AppRun RunApp(const std::vector<std::string>& args, CMainApp::WindowRunner window = nullptr)
{
    ProgramArguments argv(args);
    AppRun run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.status = CMainApp(window).Run(argv.Argc(), argv.Argv());
    // Fetching the text also ends the capture. Both must end before the next run, as the test
    // library allows only one capture of a stream at a time.
    run.err = testing::internal::GetCapturedStderr();
    run.out = testing::internal::GetCapturedStdout();
    return run;
}

class CMainAppTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // These must be the lists m_cleaned is made with, or no page would ever count as cleaned.
        WriteTagListFiles(m_home.Path(), 0, ReadableTagLists());
        // Taken after the lists are written, so that any later difference comes from a run.
        m_homeBefore = SnapshotFolder(m_home.Path());
        WriteSite();
    }

    /// The site as it was before any run.
    void WriteSite()
    {
        for (const char* name : {"a.html", "b.htm", "-dash.html"})
            WriteBytes(m_site / name, m_page);
        WriteBytes(m_site / "bad.html", kTruncatedPage);
        // Holds the same text as the good pages, so it can only be its name that gets it skipped.
        WriteBytes(m_site / "notes.txt", m_page);
    }

    std::string P(const char* name) const { return m_site / name; }
    bool IsCleaned(const char* name) const { return ReadBytes(P(name)) == m_cleaned; }

    ScopedTempDir m_home{true};
    ScopedTempDir m_site;
    const std::string m_page = MakeTestPage(3, 3000);
    const std::string m_cleaned = CleanedForm(ReadableTagLists(), m_page, CleanOptions{});
    std::map<std::string, std::string> m_homeBefore;
};

TEST_F(CMainAppTest, AnswersOptionsWithoutTouchingFiles)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char* out; // expected in stdout
        const char* err; // expected in stderr
    } cases[] = {
        {{"--help"}, 0, "Usage: brackenfold", ""},
        {{"-h"}, 0, "Usage: brackenfold", ""},
        {{"--version"}, 0, "brackenfold " BRACKENFOLD_VERSION "\n", ""},
        {{"-V"}, 0, "brackenfold " BRACKENFOLD_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "unknown option '--bogus'"},
        {{"-x", P("a.html")}, 2, "", "unknown option '-x'"},
        {{P("a.html"), "--help"}, 0, "Usage: brackenfold", ""},
        {{}, 2, "", "Usage: brackenfold"},
        {{"--"}, 2, "", "Usage: brackenfold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const AppRun run = RunApp(c.args);
        EXPECT_EQ(run.status, c.status);
        // An empty expected text is found in any output, so this check says nothing for such rows;
        // the two conditions below demand empty output for them.
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        if (!*c.out) {
            EXPECT_EQ(run.out, "");
        }
        if (!*c.err) {
            EXPECT_EQ(WithoutSummary(run.err), "");
        }
        // Holds even for the rows that name a.html: an unknown option or --help stops the run
        // before any file is cleaned.
        EXPECT_EQ(ReadBytes(P("a.html")), m_page);
    }
}

// Globals outlive a single test, so each test that counts calls starts by setting this to 0.
int g_windowCalls = 0;
std::optional<std::string> g_windowFolder;
std::vector<std::string> g_windowArguments;

int FakeWindow(int argc, char** argv, const char* folder)
{
    ++g_windowCalls;
    // Keeps "no folder given" (null) apart from a folder name.
    g_windowFolder = folder ? std::optional<std::string>(folder) : std::nullopt;
    // Copies the strings, because the argument array belongs to RunApp and is gone once the run
    // returns.
    g_windowArguments.assign(argv, argv + argc);
    // A status the program does not give in the other tests, so seeing it proves that the answer
    // of the window is passed on.
    return 42;
}

TEST_F(CMainAppTest, OpensTheWindowOnlyWithoutFiles)
{
    // Makes the run believe in a display, whatever the machine has. Nothing connects to it, since
    // FakeWindow opens no window.
    const ScopedEnv display("DISPLAY", ":0");
    g_windowCalls = 0;
    EXPECT_EQ(RunApp({}, FakeWindow).status, 42);
    EXPECT_EQ(g_windowCalls, 1);
    EXPECT_EQ(RunApp({P("a.html")}, FakeWindow).status, 0);
    EXPECT_EQ(RunApp({P("notes.txt")}, FakeWindow).status, 1) << "a skipped argument is no reason for a window";
    // Still the one call from the first run: naming a file rules the window out, even if that file
    // is then skipped.
    EXPECT_EQ(g_windowCalls, 1);
    EXPECT_TRUE(IsCleaned("a.html"));
}

TEST_F(CMainAppTest, OpensTheWindowOnTheFolderOfWindow)
{
    g_windowCalls = 0;
    {
        const ScopedEnv display("DISPLAY", ":0");
        EXPECT_EQ(RunApp({"--window", m_site.Path() + "/"}, FakeWindow).status, 42);
        // The slash at the end of the argument is gone by the time the folder reaches the window.
        EXPECT_EQ(g_windowFolder, m_site.Path());
        EXPECT_EQ(g_windowArguments, std::vector<std::string>{"brackenfold"}) << "the window takes no argument";
        EXPECT_EQ(RunApp({"--"}, FakeWindow).status, 42);
        EXPECT_EQ(g_windowFolder, std::nullopt);
        // No runner is passed here, so the null default stands for a program without a window.
        const AppRun withoutWindow = RunApp({"--window", m_site.Path()});
        EXPECT_EQ(withoutWindow.status, 2);
        EXPECT_NE(withoutWindow.err.find("--window: this copy is built without the window"), std::string::npos)
            << withoutWindow.err;
    }
    // Both display variables have to be absent. The platform is set as well, because a Qt platform
    // such as offscreen needs no display and would change the outcome.
    const ScopedEnv display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt),
        platform("QT_QPA_PLATFORM", "xcb");
    const AppRun noDisplay = RunApp({"--window", m_site.Path()}, FakeWindow);
    EXPECT_EQ(noDisplay.status, 2);
    EXPECT_EQ(noDisplay.err, "brackenfold: --window: no display to show the window on\nTry 'brackenfold --help'.\n");
    // The two calls come from the block above, for "--window" with a folder and for "--" alone;
    // the two refused runs add none.
    EXPECT_EQ(g_windowCalls, 2);
}

TEST_F(CMainAppTest, WithoutADisplayPrintsItsUsageInsteadOfOpeningTheWindow)
{
    const ScopedEnv display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt),
        platform("QT_QPA_PLATFORM", "xcb");
    g_windowCalls = 0;
    // A lone "--" names no file, so it must behave like an empty command line.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"--"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const AppRun run = RunApp(args, FakeWindow);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("Usage: brackenfold")) << run.err;
    }
    EXPECT_EQ(g_windowCalls, 0);
}

TEST_F(CMainAppTest, CleansEveryFileAndSaysWhichCouldNotBe)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        int status;
        // Files in `untouched` are compared with the good page, so bad.html, which has other
        // content, is listed only under `named` and has its own check below.
        std::vector<const char*> cleaned, untouched, named; // named: on stderr
    } cases[] = {
        {"all cleaned", {P("a.html"), P("b.htm")}, 0, {"a.html", "b.htm"}, {}, {}},
        {"one cannot be cleaned", {P("a.html"), P("bad.html"), P("b.htm")}, 1, {"a.html", "b.htm"}, {}, {"bad.html"}},
        {"missing argument skipped", {P("gone.html"), P("a.html")}, 1, {"a.html"}, {}, {"gone.html"}},
        {"text file skipped", {P("notes.txt"), P("b.htm")}, 1, {"b.htm"}, {"notes.txt"}, {"notes.txt"}},
        {"only skipped arguments", {P("notes.txt")}, 1, {}, {"notes.txt"}, {"notes.txt"}},
        {"after -- a dash starts a file", {"--", P("-dash.html")}, 0, {"-dash.html"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases cleaned some of these pages, so each case starts from fresh ones.
        WriteSite();
        const AppRun run = RunApp(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        for (const char* name : c.cleaned)
            EXPECT_TRUE(IsCleaned(name)) << name;
        for (const char* name : c.untouched)
            EXPECT_EQ(ReadBytes(P(name)), m_page) << name;
        // The message must give the full path as it was passed, not just the file name.
        for (const char* name : c.named)
            EXPECT_NE(run.err.find(P(name)), std::string::npos) << run.err;
        // A case that names no file must leave nothing on stderr beyond the summary.
        if (c.named.empty()) {
            EXPECT_EQ(WithoutSummary(run.err), "");
        }
        EXPECT_EQ(ReadBytes(P("bad.html")), kTruncatedPage);
        // Also covers the case with bad.html: a failed file leaves no result file in the folder
        // either.
        EXPECT_EQ(ResultFilesIn(m_site.Path()), std::vector<std::string>{});
        EXPECT_EQ(SnapshotFolder(m_home.Path()), m_homeBefore) << "a batch writes no settings";
    }
}

} // namespace
} // namespace bf::test

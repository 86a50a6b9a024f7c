// SPDX-License-Identifier: MIT
#include "job/CommandLineRun.h"

#include "engine/EncodingSniffer.h"
#include "job/CommandLineRunDetail.h"
#include "job/ResultFiles.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/support/SupportTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bf::test {
namespace {

/// What a run wrote and returned.
struct RunOutput
{
    // Not a status a run is expected to give, so a result that was never filled in can't pass for
    // success.
    int status = -1;
    std::string out;
    std::string err;
};

// Takes the file over: it is closed here, and the caller must not use it again.
std::string Drain(std::FILE* file)
{
    // A stream just written to must be flushed or repositioned before it may be read. The rewind
    // also goes back to the first byte, so all that was written is returned.
    std::fflush(file);
    std::rewind(file);
    std::string bytes;
    char block[65536];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
        bytes.append(block, n);
    std::fclose(file);
    return bytes;
}

/// Runs `request` with its output and messages caught in files, standard input read from `in`.
RunOutput RunRequest(const CommandLineRequest& request, int in = -1, const ProgressTiming& progress = {})
{
    // A temporary file disappears when Drain closes it. As it is no terminal, the caught messages
    // hold no progress display.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    RunOutput run;
    // With the default `in` of -1 there is no standard input to read, which suits all actions but
    // the filter.
    run.status = RunCommandLineOn(request, in, out, err, progress);
    run.out = Drain(out);
    run.err = Drain(err);
    return run;
}

struct FileFacts
{
    // Replacing a page with a new file under the same name would change this number, even if the
    // bytes were equal.
    ino_t inode;
    nlink_t links;
    timespec modified;
};

FileFacts FactsOf(const std::string& path)
{
    struct stat st
    {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The time keeps its full resolution, though the tests compare whole seconds, which is all
    // that MakeOld sets.
    return {st.st_ino, st.st_nlink, st.st_mtim};
}

/// Sets the page's modification time well in the past, so that a rewrite would show.
void MakeOld(const std::string& path)
{
    // Access time first, then modification time. The check test looks for this same number of
    // seconds afterwards.
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The tests build their requests directly, without parsing a command line, and take each expected
// page from Cleaned(). Request() leaves the options at their defaults and Cleaned() uses
// CleanOptions{}, so a test that sets options has to compute its expected pages with them too.
class CommandLineRunTest : public testing::Test
{
protected:
    // One job unless a test asks for more, so that pages are handled one after the other where
    // order isn't the subject.
    CommandLineRequest Request(PageAction action, std::vector<std::string> pages, unsigned jobs = 1) const
    {
        CommandLineRequest request;
        request.m_action = action;
        request.m_pages = std::move(pages);
        request.m_lists = m_texts;
        request.m_nJobs = jobs;
        return request;
    }
    std::string Cleaned(std::string_view page) const { return CleanedForm(m_texts, page, CleanOptions{}); }

    /// A page that cleaning leaves as it is.
    std::string CleanPage() const
    {
        // A preformatted block gains indentation each time: a page without one settles at once.
        std::string page = "<html><head><title>a page</title></head><body><div><p>one <b>two</b><p>three\n"
                           "<table><tr><td>cell<td>cell</table></div></body></html>\n";
        // The first cleaning gives the page its final form and the second, below, proves that it
        // is final. Tests that count unchanged pages depend on this.
        page = Cleaned(page);
        EXPECT_EQ(Cleaned(page), page) << "cleaning a cleaned page changes it again";
        return page;
    }

    ScopedTempDir m_dir;
    const TagListTexts m_texts = ReadableTagLists();
    const std::string m_dirty = MakeTestPage(7, 4000);
};

TEST_F(CommandLineRunTest, ReplaceCleansChangedPagesAndLeavesUnchangedOnesAsTheyAre)
{
    const std::string dirty = m_dir / "dirty.html", clean = m_dir / "clean.html", link = m_dir / "link.html";
    WriteBytes(dirty, m_dirty);
    WriteBytes(clean, CleanPage());
    // A second name would make replacing the page fail; an unchanged page needs no replacing.
    ASSERT_EQ(::link(clean.c_str(), link.c_str()), 0);
    // After the last write and before the facts are taken: any later write would set a present-day
    // time and show in the comparison.
    MakeOld(clean);
    const FileFacts before = FactsOf(clean);

    const RunOutput run = RunRequest(Request(PageAction::Replace, {dirty, clean}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(dirty), Cleaned(m_dirty));
    EXPECT_EQ(ReadBytes(clean), CleanPage());
    const FileFacts after = FactsOf(clean);
    // The same inode, two links and the old time together rule out both a replacement and a
    // rewrite in place with equal bytes.
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.links, 2u);
    EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
    EXPECT_TRUE(ResultFilesIn(m_dir.Path()).empty());
    // An unchanged page counts with its size on both sides, so it doesn't alter the difference
    // between the two sums.
    const std::size_t bytesBefore = m_dirty.size() + CleanPage().size();
    const std::size_t bytesAfter = Cleaned(m_dirty).size() + CleanPage().size();
    EXPECT_EQ(run.err, "brackenfold: 1 page cleaned, 1 unchanged, 0 left alone; " + std::to_string(bytesBefore) +
                           " bytes before, " + std::to_string(bytesAfter) + " after\n");
}

TEST_F(CommandLineRunTest, NamesEachPageLeftAloneAndCountsItInTheSummary)
{
    const std::string good = m_dir / "good.html", bad = m_dir / "bad.html";
    WriteBytes(good, m_dirty);
    WriteBytes(bad, kTruncatedPage);
    // The broken page comes first, so the cleaned second one shows that a failure doesn't end the
    // run.
    CommandLineRequest request = Request(PageAction::Replace, {bad, good});
    request.m_refused = {{"folder", "a folder; add -r to clean the pages in it"}};

    const RunOutput run = RunRequest(request);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadBytes(bad), kTruncatedPage);
    EXPECT_EQ(ReadBytes(good), Cleaned(m_dirty));
    // The refused argument is reported ahead of the pages. "2 left alone" is the 1 refused plus
    // the 1 failed, and the byte sums leave the failed page out: both are the good page's alone.
    EXPECT_EQ(run.err, "brackenfold: folder: a folder; add -r to clean the pages in it, skipped\n"
                       "brackenfold: " +
                           bad +
                           ": the file ends inside a two-byte character\n"
                           "brackenfold: 1 page cleaned, 0 unchanged, 2 left alone (1 refused, 1 failed); " +
                           std::to_string(m_dirty.size()) + " bytes before, " +
                           std::to_string(Cleaned(m_dirty).size()) + " after\n");
}

TEST_F(CommandLineRunTest, QuietSaysOnlyFailuresAndVerboseALinePerPage)
{
    const std::string dirty = m_dir / "dirty.html", clean = m_dir / "clean.html";
    WriteBytes(clean, CleanPage());
    struct Case
    {
        Verbosity verbosity;
        PageAction action;
        std::string err;
    };
    const std::string sizes = std::to_string(m_dirty.size()) + " -> " + std::to_string(Cleaned(m_dirty).size());
    const std::string cleanSize = std::to_string(CleanPage().size());
    const std::vector<Case> cases = {
        {Verbosity::Quiet, PageAction::Replace, ""},
        {Verbosity::Verbose, PageAction::Replace,
         "brackenfold: " + dirty + ": cleaned, " + sizes + " bytes\nbrackenfold: " + clean + ": unchanged, " +
             cleanSize + " bytes\n"},
        {Verbosity::Verbose, PageAction::Check,
         "brackenfold: " + dirty + ": would change, " + sizes + " bytes\nbrackenfold: " + clean + ": unchanged, " +
             cleanSize + " bytes\n"},
    };
    for (const Case& c : cases) {
        // Written again for each case, because the replacing cases leave it clean and the next
        // would report it unchanged.
        WriteBytes(dirty, m_dirty);
        CommandLineRequest request = Request(c.action, {dirty, clean});
        request.m_verbosity = c.verbosity;
        const RunOutput run = RunRequest(request);
        // The last "brackenfold: " begins the summary, so cutting there leaves the lines per page.
        // A quiet run is compared whole, so that a summary printed by mistake would show.
        const std::string lines =
            run.err.substr(0, c.verbosity == Verbosity::Quiet ? std::string::npos : run.err.rfind("brackenfold: "));
        EXPECT_EQ(lines, c.err);
    }
}

TEST_F(CommandLineRunTest, CheckNamesThePagesThatWouldChangeAndWritesNothing)
{
    const std::string dirty = m_dir / "dirty.html", clean = m_dir / "clean.html", bad = m_dir / "bad.html";
    WriteBytes(dirty, m_dirty);
    WriteBytes(clean, CleanPage());
    WriteBytes(bad, kTruncatedPage);
    // After all three are written; from here on a present-day time means that the run wrote to a
    // page.
    for (const std::string& page : {dirty, clean, bad})
        MakeOld(page);
    struct Case
    {
        std::vector<std::string> pages;
        bool refused;
        // 0 if no page would change, 1 if at least one would, 2 if a page failed or was refused.
        // The highest applies: a dirty and a broken page together give 2.
        int status;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{clean}, false, 0, ""},
        {{clean, dirty}, false, 1, dirty + "\n"},
        {{dirty, bad, clean}, false, 2, dirty + "\n"},
        {{clean}, true, 2, ""},
        {{}, false, 0, ""},
    };
    for (const PageAction action : {PageAction::Check, PageAction::Diff}) {
        for (const Case& c : cases) {
            CommandLineRequest request = Request(action, c.pages);
            if (c.refused)
                request.m_refused = {{"missing.html", "no such file"}};
            const auto snapshot = SnapshotFolder(m_dir.Path());
            const RunOutput run = RunRequest(request);
            EXPECT_EQ(run.status, c.status) << run.err;
            // The exact names are a matter for Check. A diff prints hunks instead, so only whether
            // there is output is compared here; its content has a test of its own.
            if (action == PageAction::Check)
                EXPECT_EQ(run.out, c.out);
            else
                EXPECT_EQ(run.out.empty(), c.out.empty()) << run.out;
            EXPECT_EQ(SnapshotFolder(m_dir.Path()), snapshot);
            // The snapshot can't see a page rewritten with the same bytes, but its time can.
            for (const std::string& page : {dirty, clean, bad})
                EXPECT_EQ(FactsOf(page).modified.tv_sec, 1000000000);
        }
    }
}

/// `patch` applied to a copy of `page` with `diff`: what the copy then holds, or "patch failed".
std::string Patched(const ScopedTempDir& dir, const std::string& page, const std::string& diff)
{
    const std::string copy = dir / "patched.html", patchFile = dir / "diff.patch";
    WriteBytes(copy, page);
    WriteBytes(patchFile, diff);
    // The --binary option keeps patch from altering CR LF line ends. Its messages are dropped;
    // only its status counts.
    const std::string command = "patch --quiet --binary " + copy + " " + patchFile + " >/dev/null 2>&1";
    // Also the outcome where the patch program can't be run: the marker text then differs from the
    // expected page and the test fails.
    if (std::system(command.c_str()) != 0)
        return "patch failed";
    return ReadBytes(copy);
}

TEST_F(CommandLineRunTest, DiffTurnsEachPageIntoItsResultWhenPatched)
{
    const std::string big = MakeTestPage(11, 5 * 1024 * 1024);
    struct Case
    {
        const char* what;
        std::string page;
    };
    std::string noLastLineEnd = MakeTestPage(5, 3000);
    // Without a line end the diff has to mark the last line as such, or the patched copy would
    // gain one.
    noLastLineEnd += "<p>last line without an end";
    const std::vector<Case> cases = {
        {"LF lines", m_dirty},
        {"CR LF lines", MakeTestPage(9, 6000, true)},
        {"no line end at the end", noLastLineEnd},
        {"one line", "<html><body><p>one<p>two</body></html>"},
        {"a page held whole no longer", big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_dir / "page.html";
        WriteBytes(path, c.page);
        // An unchanged page would give an empty diff and prove nothing, so each page has to be one
        // that cleaning alters.
        ASSERT_NE(Cleaned(c.page), c.page);
        const RunOutput run = RunRequest(Request(PageAction::Diff, {path}));
        EXPECT_EQ(run.status, 1) << run.err;
        ASSERT_EQ(run.out.rfind("--- a/" + path + "\n+++ b/" + path + "\n@@ -1", 0), 0u) << run.out.substr(0, 200);
        // Compared within EXPECT_TRUE, so that a failure doesn't print two pages of several
        // megabytes.
        EXPECT_TRUE(Patched(m_dir, c.page, run.out) == Cleaned(c.page));
        EXPECT_EQ(ReadBytes(path), c.page);
    }
}

TEST_F(CommandLineRunTest, StdoutWritesTheResultsInOrderAndReplacesNothing)
{
    const std::string a = m_dir / "a.html", b = m_dir / "b.html", large = m_dir / "large.html";
    const std::string pageB = MakeTestPage(8, 5000, true), pageLarge = MakeTestPage(12, 3 * 1024 * 1024);
    WriteBytes(a, m_dirty);
    WriteBytes(b, pageB);
    WriteBytes(large, pageLarge);
    // With three jobs the small page `a` can be finished while the large one before it is still
    // being cleaned; its bytes must wait for their turn.
    for (const unsigned jobs : {1u, 3u}) {
        const RunOutput run = RunRequest(Request(PageAction::Stdout, {b, large, a}, jobs));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out == Cleaned(pageB) + Cleaned(pageLarge) + Cleaned(m_dirty)) << jobs;
        EXPECT_EQ(ReadBytes(a), m_dirty);
    }
}

/// Feeds `bytes` to a pipe on a thread of its own; the reading end is `Fd()`.
class PipeFeed
{
public:
    // The thread reads m_bytes and starts in the body, when all members are initialised.
    explicit PipeFeed(std::string bytes) : m_bytes(std::move(bytes))
    {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        m_read = ends[0];
        // The writing end belongs to the thread, which closes it after the last byte. That close
        // is what gives the reader its end of input.
        m_thread = std::thread([this, write = ends[1]] {
            for (std::size_t done = 0; done < m_bytes.size();) {
                // Small, uneven writes: the reader gets the page in pieces.
                const ssize_t n =
                    ::write(write, m_bytes.data() + done, std::min<std::size_t>(7919, m_bytes.size() - done));
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
            ::close(write);
        });
    }
    // Joins before closing the reading end, because writing to a pipe without a reader raises
    // SIGPIPE. The run under test has to read to the end of its input: a writer stuck on a full
    // pipe would keep the join waiting.
    ~PipeFeed()
    {
        m_thread.join();
        ::close(m_read);
    }
    int Fd() const { return m_read; }

private:
    std::string m_bytes;
    int m_read = -1;
    std::thread m_thread;
};

/// A page in a two-byte encoding of `bytes` bytes at least, whose characters' trail bytes include
/// the ASCII range.
std::string TwoBytePage(const char* charset, std::string_view character, std::size_t bytes)
{
    std::string page = std::string("<html><head><meta charset=") + charset + "><title>t</title></head><body>\n";
    // Whole lines are added until the size is reached, so no character is cut, and the page ends
    // somewhat above `bytes`.
    while (page.size() < bytes) {
        page += "<div>  <p>";
        for (int i = 0; i < 37; ++i)
            page += character;
        page += "</p></div>\n";
    }
    return page + "</body></html>\n";
}

TEST_F(CommandLineRunTest, FilterCleansStandardInputToStandardOutputInItsEncoding)
{
    // The filter examines this many bytes at the start of its input. The last four cases cut a
    // page to exactly this length and to one, two and three bytes more, where input that ends with
    // the examined part meets input that goes on.
    const std::size_t prefix = kSniffPrefixBytes;
    struct Case
    {
        const char* what;
        std::string page;
    };
    const std::vector<Case> cases = {
        {"UTF-8", MakeTestPage(4, 700000)},
        {"Shift_JIS", TwoBytePage("Shift_JIS", "\x83\x5c\x82\xa0", 900000)},
        {"EUC-JP", TwoBytePage("EUC-JP", "\xa4\xa2", 600000)},
        {"empty", ""},
        {"small", "<html><body><p>a</body></html>"},
        {"the examined start exactly", MakeTestPage(2, prefix + 1000).substr(0, prefix)},
        {"one past the examined start", MakeTestPage(2, prefix + 1000).substr(0, prefix + 1)},
        {"two past the examined start", MakeTestPage(2, prefix + 1000).substr(0, prefix + 2)},
        {"three past the examined start", MakeTestPage(2, prefix + 1000).substr(0, prefix + 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = CleanedForm(m_texts, c.page, CleanOptions{});
        {
            // In a scope of its own, so that the pipe is closed and its thread joined before the
            // same page is tried as a file.
            PipeFeed feed(c.page);
            const RunOutput run = RunRequest(Request(PageAction::Filter, {}), feed.Fd());
            EXPECT_EQ(run.status, 0) << run.err;
            // A filter of normal verbosity prints no summary, so its messages are empty on
            // success.
            EXPECT_EQ(run.err, "");
            EXPECT_TRUE(run.out == expected) << run.out.size() << " bytes, not " << expected.size();
        }
        // Standard input redirected from a file is read as one.
        const std::string path = m_dir / "input.html";
        WriteBytes(path, c.page);
        // The same page through a regular file's descriptor must give the same bytes as through
        // the pipe, where it arrives in pieces.
        const int fd = ::open(path.c_str(), O_RDONLY);
        const RunOutput run = RunRequest(Request(PageAction::Filter, {}), fd);
        ::close(fd);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out == expected);
    }
}

TEST_F(CommandLineRunTest, FilterFailsOnAPageThatEndsInsideACharacter)
{
    // Held whole, and read on as a stream past its examined start.
    for (const std::string& page :
         {std::string(kTruncatedPage), TwoBytePage("Shift_JIS", "\x83\x5c\x82\xa0", 900000) + "\x82"}) {
        PipeFeed feed{page};
        CommandLineRequest request = Request(PageAction::Filter, {});
        request.m_verbosity = Verbosity::Verbose;
        const RunOutput run = RunRequest(request, feed.Fd());
        EXPECT_EQ(run.status, 1);
        // Only the first line is compared, since a verbose run may go on with further messages.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
                  "brackenfold: standard input: the file ends inside a two-byte character");
    }
}

TEST_F(CommandLineRunTest, FilterNamesAnOutputThatCannotBeWritten)
{
    const std::string page = MakeTestPage(6, 900000);
    // The 100 bytes can stay in the stream's buffer, so their error may appear only when it is
    // flushed, while the whole page meets it during writing. Both have to end in the same message.
    for (const std::size_t size : {std::size_t{100}, page.size()}) {
        PipeFeed feed{page.substr(0, size)};
        // Writes to this device fail with "No space left on device", while opening it succeeds.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(RunCommandLineOn(Request(PageAction::Filter, {}), feed.Fd(), full, err), 1);
        std::fclose(full);
        // Exactly one line: the failure is reported once, however many writes were refused.
        EXPECT_EQ(Drain(err), "brackenfold: write error: No space left on device\n");
    }
}

TEST_F(CommandLineRunTest, ManyJobsGiveTheFilesOutputAndStatusOfOne)
{
    // Mixed pages, some large enough to be held for their turn no longer.
    std::vector<std::string> pages;
    std::vector<std::string> contents;
    for (int i = 0; i < 40; ++i) {
        // The first match decides. Pages 3, 10, 17, 24, 31 and 38 are broken, though 31 also fits
        // the second test; 1, 6, 11, 16, 21, 26 and 36 are already clean; 18 and 23 are the large
        // ones. The rest grow by 300 bytes with each number, and the even ones have CR LF line
        // ends.
        std::string content = i % 7 == 3   ? std::string(kTruncatedPage)
                              : i % 5 == 1 ? CleanPage()
                              : i == 18    ? MakeTestPage(i, 5 * 1024 * 1024)
                              : i == 23    ? MakeTestPage(i, 2 * 1024 * 1024)
                                           : MakeTestPage(static_cast<std::uint32_t>(i), 2000 + 300 * i, i % 2 == 0);
        contents.push_back(content);
        pages.push_back(m_dir / ("page" + std::to_string(i) + ".html"));
    }
    // Needed before both runs, since Replace leaves cleaned pages that would be unchanged the next
    // time.
    const auto writePages = [&] {
        for (std::size_t i = 0; i < pages.size(); ++i)
            WriteBytes(pages[i], contents[i]);
    };
    for (const PageAction action : {PageAction::Replace, PageAction::Check, PageAction::Diff, PageAction::Stdout}) {
        for (const Verbosity verbosity : {Verbosity::Normal, Verbosity::Verbose}) {
            writePages();
            CommandLineRequest request = Request(action, pages, 1);
            request.m_verbosity = verbosity;
            // The run with one job sets the standard: the run with six has to match its status,
            // output, messages and files, and so also the order of the lines.
            const RunOutput one = RunRequest(request);
            const auto filesOfOne = SnapshotFolder(m_dir.Path());
            writePages();
            request.m_nJobs = 6;
            const RunOutput many = RunRequest(request);
            EXPECT_EQ(many.status, one.status) << static_cast<int>(action);
            EXPECT_TRUE(many.out == one.out) << static_cast<int>(action);
            EXPECT_EQ(many.err, one.err);
            EXPECT_TRUE(SnapshotFolder(m_dir.Path()) == filesOfOne);
        }
    }
}

TEST_F(CommandLineRunTest, ReplacesEveryPageWithinAFewOpenFiles)
{
    // Replaced pages wait to be let go as open files: never so many that a page could not be
    // opened under a small limit of open files.
    std::vector<std::string> pages;
    for (int i = 0; i < 400; ++i) {
        pages.push_back(m_dir / ("page" + std::to_string(i) + ".html"));
        WriteBytes(pages.back(), MakeTestPage(static_cast<std::uint32_t>(i), 3000));
    }
    // On disk: where freeing a page's blocks waits for the device, the pages to let go pile up.
    {
        const int folder = ::open(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        ::syncfs(folder);
        ::close(folder);
    }
    const CommandLineRequest request = Request(PageAction::Replace, pages, 4);
    // In a child process, so that the lowered limit ends with it and doesn't touch the other
    // tests. The returned text carries the outcome: empty for success, otherwise the messages.
    EXPECT_EQ(InChildProcess([&]() -> std::string {
                  int open = 0;
                  for (int fd = 0; fd < 1024; ++fd)
                      open += ::fcntl(fd, F_GETFD) != -1;
                  // Room for 48 more files than are open already: with 10 open the limit is 58.
                  // That is far below the 400 pages, so a run that kept every replaced file open
                  // would fail. The second value is the hard limit, which keeps an ordinary
                  // process from raising the first again.
                  const rlimit few{static_cast<rlim_t>(open + 48), static_cast<rlim_t>(open + 48)};
                  if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
                      return "no lower limit";
                  const RunOutput run = RunRequest(request);
                  return run.status == 0 ? "" : run.err;
              }),
              "");
    // The original is generated again rather than kept, which relies on the same number and size
    // giving the same page.
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(ReadBytes(pages[i]), Cleaned(MakeTestPage(static_cast<std::uint32_t>(i), 3000))) << pages[i];
}

TEST_F(CommandLineRunTest, APageNamedTwiceIsCleanedAsOneJobWouldCleanIt)
{
    const std::string page = m_dir / "page.html", link = m_dir / "link.html", other = m_dir / "other.html";
    ASSERT_EQ(::symlink("page.html", link.c_str()), 0);
    // The file page.html is named three times, once through its link, and other.html twice. Each
    // cleaning starts from the result of the one before, so several jobs must not work on one file
    // at the same time.
    const std::vector<std::string> pages{page, other, link, page, other};
    RunOutput runs[2];
    std::map<std::string, std::string> files[2];
    for (const unsigned jobs : {1u, 4u}) {
        // Repeated because jobs that got in each other's way might do so only now and then. All
        // rounds of a job count are held against its first.
        for (int round = 0; round < 20; ++round) {
            WriteBytes(page, m_dirty);
            WriteBytes(other, MakeTestPage(2, 30000));
            const RunOutput run = RunRequest(Request(PageAction::Replace, pages, jobs));
            const int i = jobs == 1 ? 0 : 1;
            if (round == 0) {
                runs[i] = run;
                files[i] = SnapshotFolder(m_dir.Path());
            }
            EXPECT_EQ(run.err, runs[i].err);
            EXPECT_TRUE(SnapshotFolder(m_dir.Path()) == files[i]);
        }
    }
    EXPECT_EQ(runs[1].status, runs[0].status);
    EXPECT_EQ(runs[1].err, runs[0].err);
    EXPECT_TRUE(files[1] == files[0]);
}

TEST_F(CommandLineRunTest, JobsDefaultToTheProcessorsAndNeverExceedThePages)
{
    // Zero leaves the choice to JobsFor, and a single page caps it at 1 on any machine.
    CommandLineRequest request = Request(PageAction::Check, {"a.html"}, 0);
    EXPECT_EQ(JobsFor(request), 1u);
    request.m_pages.assign(1000, "a.html");
    EXPECT_GE(JobsFor(request), 1u);
    // The number of processors may be reported as 0 when it isn't known, so the bound is at least
    // 1.
    EXPECT_LE(JobsFor(request), std::max(1u, std::thread::hardware_concurrency()));
    request.m_nJobs = 3;
    EXPECT_EQ(JobsFor(request), 3u);
}

TEST_F(CommandLineRunTest, ProgressShowsOnATerminalOnlyAndIsClearedAtTheEnd)
{
    // Shown from the start, after each page.
    const ProgressTiming kAtOnce{std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    std::vector<std::string> pages;
    for (int i = 0; i < 30; ++i) {
        pages.push_back(m_dir / ("p" + std::to_string(i) + ".html"));
        WriteBytes(pages.back(), MakeTestPage(static_cast<std::uint32_t>(i), 200000));
    }
    // Not on a file, however long the run.
    const RunOutput onFile = RunRequest(Request(PageAction::Check, pages), -1, kAtOnce);
    EXPECT_EQ(onFile.err.find('\r'), std::string::npos);

    // A pseudo-terminal: the run writes to its terminal side while the test reads what would be
    // shown from this side. O_NOCTTY keeps it from becoming the test's controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    // The terminal side can be opened only after it has been granted and unlocked.
    ASSERT_EQ(::unlockpt(master), 0);
    std::FILE* terminal = std::fopen(::ptsname(master), "w");
    ASSERT_NE(terminal, nullptr);
    std::string shown;
    // Reads while the run is writing; otherwise the terminal's small buffer could fill up and stop
    // the run.
    std::thread reader([&] {
        char block[4096];
        for (ssize_t n; (n = ::read(master, block, sizeof block)) > 0;)
            shown.append(block, static_cast<std::size_t>(n));
    });
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(RunCommandLineOn(Request(PageAction::Check, pages, 2), -1, out, terminal, kAtOnce), 1);
    std::fclose(out);
    // Closing the terminal side makes the reader's next read fail once all is read, which ends its
    // loop. The join must follow, and only then may `shown` be read without a lock.
    std::fclose(terminal);
    reader.join();
    ::close(master);
    EXPECT_NE(shown.find(" of 30 pages"), std::string::npos) << shown;
    // It stays on show until the end: the output goes elsewhere.
    std::size_t clearings = 0;
    // Clearing overwrites the line with spaces and returns to its start, so it leaves two spaces
    // before a CR. Going on 3 characters further counts each one once.
    for (std::size_t at = shown.find("  \r"); at != std::string::npos; at = shown.find("  \r", at + 3))
        ++clearings;
    EXPECT_EQ(clearings, 1u) << shown;
    // The summary starts on a line the progress was cleared from.
    const std::size_t summary = shown.rfind("brackenfold: 30 pages would change");
    ASSERT_NE(summary, std::string::npos) << shown;
    // A CR directly before the summary means that it took over the cleared line; after an ordinary
    // line end there would be a line feed instead.
    EXPECT_EQ(shown[summary - 1], '\r');
}

} // namespace
} // namespace bf::test

// SPDX-License-Identifier: MIT
#include "engine/CHtmlFormatter.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/engine/FormatCheck.h"
#include "tests/engine/ReferenceFormatter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bf::test {
namespace {

using namespace std::string_view_literals;

// No file size is negative, so a size variable still at this value shows that the call left it
// alone, which 0 could not show for an empty page.
constexpr std::int64_t kUnset = -7;

// A page longer than what the sniffing examines, whose last examined piece ends inside a UTF-8
// character: read as UTF-8, so the tags after the character are seen.
const std::string kLongUtf8Page = "\xc3\xa9" + std::string(100 * 1022 - 4, 'a') + "\xe3\x81\x82<B>\xe8\xaa\x9e</B>";
// The 2 bytes of the first character, 102196 letters and the first 2 bytes of the next character
// make 102200, or 100 * 1022, so that character's third byte falls just past the mark. Both tags
// stand after it and are lower-cased here.
const std::string kLongUtf8Result = "\xc3\xa9" + std::string(100 * 1022 - 4, 'a') + "\xe3\x81\x82<b>\xe8\xaa\x9e</b>";

class ReformatFilesTest : public testing::Test
{
protected:
    /// Cleans `source` into `result` with lower-case names and indentation.
    bool Reformat(const std::string& source, const std::string& result)
    {
        // The sizes go to members, so a test can check after a failed call which of them was
        // written.
        return m_formatter.Reformat(source.c_str(), result.c_str(), &m_sourceSize, &m_resultSize, CleanOptions{});
    }

    // Declared before the two paths, which are built from it: members are initialised in the order
    // of their declaration.
    ScopedTempDir m_dir;
    const std::string m_source = m_dir / "page.html";
    const std::string m_result = m_dir / "~clean_page.html";
    const CHtmlFormatter m_formatter = ExampleFormatter();
    std::int64_t m_sourceSize = kUnset;
    std::int64_t m_resultSize = kUnset;
};

TEST_F(ReformatFilesTest, WritesTheResultAndBothSizes)
{
    struct Case
    {
        const char* name;
        // The views carry their length, so the case with NUL bytes is compared over all of its 6
        // bytes; a plain C string would end after the "a".
        std::string_view page, want;
    } cases[] = {
        {"LF page", "<div>\n  a   b\n</div>\n", "<div>\n\ta b\n</div>\n"},
        {"CR LF page", "<div>\r\n  a   b\r\n</div>\r\n", "<div>\r\n\ta b\r\n</div>\r\n"},
        {"Shift_JIS page", "<meta charset=Shift_JIS><p>\xb1\x82\xa0</p>",
         "<meta charset=Shift_JIS><p>\xb1\x82\xa0</p>"},
        {"UTF-8 page with a mark", "\xef\xbb\xbf\n<b>\xe8\xaa\x9e</b>", "\xef\xbb\xbf<b>\xe8\xaa\x9e</b>"},
        {"NUL bytes", "a\0<B>\0"sv, "a\0<b>\0"sv},
        {"UTF-8 cut off where the examined part ends", kLongUtf8Page, kLongUtf8Result},
        {"empty page", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_source, c.page);
        // Reset for each case, or a size left by the case before could pass for one written by
        // this call.
        m_sourceSize = m_resultSize = kUnset;
        ASSERT_TRUE(Reformat(m_source, m_result));
        EXPECT_EQ(m_sourceSize, static_cast<std::int64_t>(c.page.size()));
        EXPECT_EQ(ReadBytes(m_result), c.want);
        EXPECT_EQ(m_resultSize, static_cast<std::int64_t>(c.want.size()));
        EXPECT_EQ(ReadBytes(m_source), c.page) << "the source is never changed";
    }
}

TEST_F(ReformatFilesTest, TheTwoFlagsMeanTheOptionsTheyName)
{
    struct Case
    {
        bool upperCaseTags, indent;
        // The second option is the reverse of the second flag: indent true goes with m_bNoTab
        // false.
        CleanOptions options;
        std::string_view want;
    } cases[] = {
        {false, true, {.m_bUpper = false, .m_bNoTab = false}, "<div>\n\t<b>x</b>\n</div>\n"},
        {true, true, {.m_bUpper = true, .m_bNoTab = false}, "<DIV>\n\t<B>x</B>\n</DIV>\n"},
        {false, false, {.m_bUpper = false, .m_bNoTab = true}, "<div>\n<b>x</b>\n</div>\n"},
        {true, false, {.m_bUpper = true, .m_bNoTab = true}, "<DIV>\n<B>x</B>\n</DIV>\n"},
    };
    WriteBytes(m_source, "<div>\n  <b>x</b>\n</div>\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "upper " << c.upperCaseTags << " indent " << c.indent);
        ASSERT_TRUE(m_formatter.Reformat(m_source.c_str(), m_result.c_str(), &m_sourceSize, &m_resultSize,
                                         c.upperCaseTags, c.indent));
        EXPECT_EQ(ReadBytes(m_result), c.want) << "the flags";
        EXPECT_EQ(m_resultSize, static_cast<std::int64_t>(c.want.size()));
        ASSERT_TRUE(m_formatter.Reformat(m_source.c_str(), m_result.c_str(), &m_sourceSize, &m_resultSize, c.options));
        EXPECT_EQ(ReadBytes(m_result), c.want) << "the options";
        EXPECT_EQ(m_resultSize, static_cast<std::int64_t>(c.want.size()));
    }
}

TEST_F(ReformatFilesTest, EmptiesAnExistingResult)
{
    WriteBytes(m_source, "<b>x</b>");
    // The result is 8 bytes long, so if the old length survived, 9992 bytes of "z" would follow
    // it.
    WriteBytes(m_result, std::string(10000, 'z'));
    ASSERT_TRUE(Reformat(m_source, m_result));
    EXPECT_EQ(ReadBytes(m_result), "<b>x</b>");
    EXPECT_EQ(m_resultSize, 8);
}

// The result file is written over, not emptied first: whatever it held, it ends as the result.
TEST_F(ReformatFilesTest, TheResultFileHoldsTheResultWhateverItHeldBefore)
{
    const std::string page = "<div>\n  a   b\n</div>\n", want = "<div>\n\ta b\n</div>\n";
    const struct Case
    {
        const char* name;
        // Without a value no file is made, which differs from the empty string, for which a file
        // of no bytes is made. The wanted result has 18 bytes, so the held lengths of 18 and 19
        // test both sides of the point where a tail has to be cut off.
        std::optional<std::string> held;
    } cases[] = {
        {"no file", std::nullopt},
        {"an empty file", ""},
        {"a shorter file", "zz"},
        {"a file as long as the result", std::string(want.size(), 'z')},
        {"a file one byte longer", std::string(want.size() + 1, 'z')},
        {"a far longer file", std::string(300000, 'z')},
    };
    WriteBytes(m_source, page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(m_result.c_str());
        // The unlink before this gives each case a new file, so what it holds comes from this case
        // and not from the last result.
        if (c.held)
            WriteBytes(m_result, *c.held);
        ASSERT_TRUE(Reformat(m_source, m_result));
        EXPECT_EQ(ReadBytes(m_result), want);
        EXPECT_EQ(m_resultSize, static_cast<std::int64_t>(want.size()));
    }
}

// Pages far larger than any read buffer, with characters cut at every kind of offset.
TEST_F(ReformatFilesTest, LongPagesAsTheModelSaysThem)
{
    std::string table;
    for (int i = 0; i < 20000; ++i)
        table += "<TR><td>\x82\xa0 " + std::to_string(i) + "\r\n</td></tr>\n";
    // The single "a" puts each two-byte character at an odd offset, so a buffer of any even size
    // ends between its two bytes. The other pages mix characters of one, two and three bytes with
    // tags, which shifts the cuts.
    const std::string pages[] = {
        table,
        "a" + Repeat("\x82\xa0", 300000),
        "<meta charset=shift_jis>" + Repeat("\xb1\x82\xa0<b>", 100000),
        "\xef\xbb\xbf" + Repeat("\xe3\x81\x82<p>\xc3\xa9", 70000),
    };
    for (const std::string& page : pages) {
        SCOPED_TRACE(testing::PrintToString(page.substr(0, 40)));
        WriteBytes(m_source, page);
        ASSERT_TRUE(Reformat(m_source, m_result));
        // False and true stand for lower-case names and indentation, the same choice as in the
        // fixture's Reformat.
        const auto want = ReferenceFormat(page, m_formatter, false, true);
        // The model gives no value for a page that ends inside a two-byte character. None of these
        // pages does, so a missing value means that the model read the page otherwise than
        // intended.
        ASSERT_TRUE(want.has_value());
        const std::string got = ReadBytes(m_result);
        EXPECT_TRUE(Mismatch(got, want).empty()) << Mismatch(got, want);
        EXPECT_EQ(m_sourceSize, static_cast<std::int64_t>(page.size()));
        EXPECT_EQ(m_resultSize, static_cast<std::int64_t>(got.size()));
    }
}

// The source has to be opened before the result is created or changed, or a mistyped source name
// would cost the user an existing result.
TEST_F(ReformatFilesTest, MissingSourceCreatesNoResult)
{
    EXPECT_FALSE(Reformat(m_dir / "none.html", m_result));
    EXPECT_FALSE(Exists(m_result));
    EXPECT_EQ(m_resultSize, kUnset);

    // Nor does it touch one that is already there.
    WriteBytes(m_result, "old");
    EXPECT_FALSE(Reformat(m_dir / "none.html", m_result));
    EXPECT_EQ(ReadBytes(m_result), "old");
}

// On POSIX a folder can be opened for reading and fails when it is read, so a successful open is
// not yet proof of a usable source.
TEST_F(ReformatFilesTest, SourceThatIsAFolderFails)
{
    const std::string folder = m_dir / "folder.html";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_FALSE(Reformat(folder, m_result));
    EXPECT_FALSE(Exists(m_result));
    EXPECT_EQ(m_resultSize, kUnset);
}

TEST_F(ReformatFilesTest, ResultInAMissingFolderFails)
{
    WriteBytes(m_source, "<b>x</b>");
    EXPECT_FALSE(Reformat(m_source, m_dir / "no/such/result.html"));
    EXPECT_EQ(m_resultSize, kUnset);
    EXPECT_EQ(ReadBytes(m_source), "<b>x</b>");
}

TEST_F(ReformatFilesTest, ResultInAnUnwritableFolderFails)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    const std::string folder = m_dir / "locked";
    // Mode 0500 lets the owner list and enter the folder but not create files in it. The check for
    // the result below can therefore still look inside.
    ASSERT_EQ(mkdir(folder.c_str(), 0500), 0);
    WriteBytes(m_source, "<b>x</b>");
    EXPECT_FALSE(Reformat(m_source, folder + "/result.html"));
    EXPECT_FALSE(Exists(folder + "/result.html"));
    EXPECT_EQ(m_resultSize, kUnset);
}

TEST_F(ReformatFilesTest, ResultThatIsAFolderIsLeftAlone)
{
    ASSERT_EQ(mkdir(m_result.c_str(), 0700), 0);
    WriteBytes(m_result + "/inside", "keep");
    // The first page can be formatted, so the folder itself makes the call fail. The second also
    // ends in a lead byte without its trail byte, the case in which a result file is deleted; that
    // clean-up must not reach a folder or what is in it.
    for (const std::string_view page : {"<b>x</b>"sv, "ab\x82"sv}) {
        SCOPED_TRACE(testing::PrintToString(std::string(page)));
        WriteBytes(m_source, page);
        EXPECT_FALSE(Reformat(m_source, m_result));
        EXPECT_EQ(ReadBytes(m_result + "/inside"), "keep");
        EXPECT_EQ(m_resultSize, kUnset);
    }
}

TEST_F(ReformatFilesTest, MissingTrailByteDeletesTheResult)
{
    // In the second page 0xB1 is a complete one-byte katakana in Shift_JIS and 0x82 is the lead
    // byte left alone, so the bytes have to be told apart by their ranges and not just counted in
    // pairs.
    for (const std::string_view page : {"ab\x82"sv, "<meta charset=shift_jis>\xb1\x82"sv}) {
        SCOPED_TRACE(testing::PrintToString(std::string(page)));
        WriteBytes(m_source, page);
        // An old result makes the deletion visible: without it, a call that had created nothing
        // would pass too.
        WriteBytes(m_result, "old");
        m_sourceSize = kUnset;
        EXPECT_FALSE(Reformat(m_source, m_result));
        EXPECT_FALSE(Exists(m_result));
        // The source size is reported even though the call fails, 3 for the first page, while the
        // result size stays unset.
        EXPECT_EQ(m_sourceSize, static_cast<std::int64_t>(page.size()));
        EXPECT_EQ(m_resultSize, kUnset);
    }
}

// A page whose result is written on a thread of the engine's own (from a few megabytes up).
std::string LargePage()
{
    std::string page = "<meta charset=utf-8>\n";
    // The rounds add up to nearly 5 million bytes, with both kinds of line end and a three-byte
    // character in each round.
    for (int i = 0; i < 100000; ++i)
        page += "<tr><td>x \xe3\x81\x82 " + std::to_string(i) + "</td></tr>\n  <div>  a  </div>\r\n";
    return page;
}

TEST_F(ReformatFilesTest, LargePageAsTheModelSaysIt)
{
    const std::string page = LargePage();
    WriteBytes(m_source, page);
    // Twice the page's length, so that a result written over the old bytes has a long tail to cut
    // off.
    WriteBytes(m_result, std::string(page.size() * 2, 'z'));
    ASSERT_TRUE(Reformat(m_source, m_result));
    const auto want = ReferenceFormat(page, m_formatter, false, true);
    ASSERT_TRUE(want.has_value());
    const std::string got = ReadBytes(m_result);
    EXPECT_TRUE(Mismatch(got, want).empty()) << Mismatch(got, want);
    EXPECT_EQ(m_resultSize, static_cast<std::int64_t>(got.size()));
}

// The write fails part way through: a child process may write no more than a few kilobytes.
void ExpectFailedWriteDeletesTheResult(const std::function<bool()>& reformat, const std::string& result,
                                       const std::int64_t& resultSize)
{
    // The file size limit binds the whole process, and a lowered hard limit cannot be raised again
    // without privilege. A child takes it on, so the parent can still write files afterwards.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error, which the call then has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16384, 16384};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(10);
        const bool ok = reformat();
        // The first condition that holds picks the code, and 0 means that all is as expected. The
        // size is read here because the child writes to its own copy of the memory, which the
        // parent does not see. Leaving by _exit runs no destructors or exit handlers, so the child
        // does not clean up the fixture that the parent still uses.
        _exit(ok ? 11 : Exists(result) ? 12 : resultSize != kUnset ? 13 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit code has a meaning only after a normal exit, so this comes before the switch.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
    switch (WEXITSTATUS(status)) {
    case 0:
        break;
    case 11:
        ADD_FAILURE() << "the call reported success";
        break;
    case 12:
        ADD_FAILURE() << "the partial result was left behind";
        break;
    case 13:
        ADD_FAILURE() << "the result size was written";
        break;
    // Code 10 arrives here, when the limit could not be set.
    default:
        ADD_FAILURE() << "the child could not set up, status " << WEXITSTATUS(status);
    }
}

TEST_F(ReformatFilesTest, FailedWriteDeletesTheResult)
{
    std::string page;
    // 50000 times 15 bytes make 750000, far above the limit of 16384, so the write cannot finish.
    for (int i = 0; i < 50000; ++i)
        page += "<div>text</div>";
    WriteBytes(m_source, page);
    ExpectFailedWriteDeletesTheResult([this] { return Reformat(m_source, m_result); }, m_result, m_resultSize);
    EXPECT_EQ(ReadBytes(m_source), page);
    // The same call succeeds in the parent, which shows that the limit caused the failure and not
    // the page or the paths.
    EXPECT_TRUE(Reformat(m_source, m_result)) << "without the limit the page is cleaned";
}

TEST_F(ReformatFilesTest, FailedWriteOfALargePageDeletesTheResult)
{
    const std::string page = LargePage();
    WriteBytes(m_source, page);
    // With a page of this size the error arises on the writing thread and has to reach the caller
    // as a false return, with the partial file deleted as for a small page.
    ExpectFailedWriteDeletesTheResult([this] { return Reformat(m_source, m_result); }, m_result, m_resultSize);
    EXPECT_EQ(ReadBytes(m_source), page);
    EXPECT_TRUE(Reformat(m_source, m_result)) << "without the limit the page is cleaned";
}

} // namespace
} // namespace bf::test

// SPDX-License-Identifier: MIT
#include "engine/EncodingSniffer.h"

#include "engine/CHtmlFormatter.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/engine/FormatCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bf {
namespace {

using namespace std::string_view_literals;
using test::Repeat;
using test::ScopedTempDir;

// A letter right after a high byte is written after an octal escape ("\202a"): a hex escape would take it in.

constexpr auto kTwoByte = PageEncoding::TwoByte;
constexpr auto kShiftJis = PageEncoding::ShiftJis;
constexpr auto kUtf8 = PageEncoding::Utf8;

// With the default letter the run holds no LF, so it is cut into pieces by length alone, every
// 1022 bytes. The cases choose `n` to put a word, a CR LF or a character just before, across or
// after such a cut.
std::string Bytes(std::size_t n, char c = 'a')
{
    return std::string(n, c);
}

// Cases fill the fields by position, and the defaults are the answer for a page that gives no sign
// at all: `{}` expects the two-byte fallback, `{true}` the same with CR LF, and `{true, true,
// false, kShiftJis}` a CR LF page declared as Shift_JIS.
struct Want
{
    bool crlf = false;
    bool shiftJis = false;
    bool bom = false;
    PageEncoding encoding = kTwoByte;
};

struct Case
{
    const char* name;
    // Owns its bytes and their count, so a page can hold a NUL. Such a page must be built from an
    // `sv` literal: a plain one would end at the first NUL.
    std::string page;
    Want want;
};

const std::string kBom = "\xef\xbb\xbf";

// Pages whose first piece holds a multibyte UTF-8 character, then this many LF lines.
std::string Utf8ThenLines(std::size_t lines)
{
    // The character's own line counts as a piece too. With 99 lines the 100 pieces are used up and
    // whatever is appended goes unexamined; with 98, one last piece is left for the case to fill.
    return "\xc3\xa9\n" + Repeat("x\n", lines);
}

std::vector<Case> LineEndAndShiftJisCases()
{
    // A piece ends after an LF or at 1022 bytes, and reading stops after 100 pieces or after the
    // first that holds CHARSET. SHIFT counts only in that deciding piece, a CR LF in any piece
    // read. After 1018 bytes CHARSET is split into CHAR and SET; after 1014, `charset=` fills the
    // piece and SHIFT falls into the next; after 1021 the CR is byte 1022 and its LF stands apart,
    // where 1020 keeps the two together.
    return {
        {"empty page", "", {}},
        {"CR LF page declaring Shift_JIS on line 3",
         "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n<p>\r\n",
         {true, true, false, kShiftJis}},
        {"LF page with a CR LF on line 200", Repeat("<p>x</p>\n", 199) + "y\r\n", {}},
        {"CR LF on line 100", Repeat("x\n", 99) + "y\r\n", {true}},
        {"CR LF on line 101", Repeat("x\n", 100) + "y\r\n", {}},
        {"a single CR LF gives CR LF", "a\nb\r\nc\nd\n", {true}},
        {"a lone CR is no CR LF", "a\rb\n\r", {}},
        {"EUC-JP decides, later lines unread", "<meta charset=EUC-JP>\nSHIFT\r\n", {}},
        {"CR LF in the deciding piece", "<meta charset=EUC-JP>\r\n", {true}},
        {"SHIFT in an earlier piece", "Shift_JIS\n<meta charset=x>\n", {}},
        {"SHIFT anywhere in the piece", "shift; charset\n", {false, true, false, kShiftJis}},
        {"any case", "cHaRsEt=sHiFt_jIs", {false, true, false, kShiftJis}},
        {"near misses of both cases before the word",
         "chars Charse cHARSEx CHARSE; Charset=Shift_JIS",
         {false, true, false, kShiftJis}},
        // A UTF-8 character that the bytes would decide by where no declaration does.
        {"the word at the very end of the piece", "\xc3\xa9\nx; chArseT", {}},
        {"the word cut off by the end of the page", "\xc3\xa9\n<meta charse", {false, false, false, kUtf8}},
        {"x-sjis alias names no SHIFT", "<meta charset=x-sjis>", {}},
        {"charset on line 100 decides", Repeat("x\n", 99) + "charset=shift_jis\n", {false, true, false, kShiftJis}},
        {"charset on line 101 is not read", Repeat("x\n", 100) + "charset=shift_jis\n", {}},
        {"a long line counts as several pieces",
         Bytes(99 * 1022) + "charset=shift_jis",
         {false, true, false, kShiftJis}},
        {"so 100 pieces of a long line end the search", Bytes(100 * 1022) + "charset=shift_jis", {}},
        {"1021 bytes and LF are one piece",
         Bytes(1021) + "\n" + Repeat("x\n", 98) + "charset=shift_jis\n",
         {false, true, false, kShiftJis}},
        {"1022 bytes and LF are two pieces", Bytes(1022) + "\n" + Repeat("x\n", 98) + "charset=shift_jis\n", {}},
        {"CHARSET cut by a piece boundary", Bytes(1018) + "CHARSET=SHIFT_JIS\n", {}},
        {"SHIFT in the piece after the deciding one", Bytes(1014) + "charset=shift_jis\n", {}},
        {"CR LF cut by a piece boundary", Bytes(1021) + "\r\n", {}},
        {"CR LF at the end of a full piece", Bytes(1020) + "\r\n", {true}},
        {"NUL inside CHARSET", std::string("char\0set=shift_jis\n"sv), {}},
        {"NUL elsewhere in the piece",
         std::string("\0<meta charset=\0shift_jis>\r\n"sv),
         {true, true, false, kShiftJis}},
        // The encoding is not known yet: every byte that is a small letter is capitalised.
        {"letters after a high byte are capitalised",
         "<meta \202charset=\202shift_jis>",
         {false, true, false, kShiftJis}},
    };
}

std::vector<Case> Utf8Cases()
{
    // The signs have ranks: a mark at the very start, then the deciding piece, where SHIFT goes
    // before UTF-8, and the bytes themselves only if nothing is declared. They must then hold a
    // multibyte character and no invalid one, so plain ASCII stays two-byte. A character cut by
    // the 100-piece limit is accepted if the page goes on: 99 short pieces and 1020 bytes leave
    // room for two of its three bytes.
    return {
        {"byte-order mark", kBom + "x", {false, false, true, kUtf8}},
        {"byte-order mark only", kBom, {false, false, true, kUtf8}},
        {"mark decides before a declaration", kBom + "<meta charset=Shift_JIS>\r\n", {true, false, true, kUtf8}},
        {"mark later in the page is a character", "x" + kBom, {false, false, false, kUtf8}},
        {"declared UTF-8", "<meta charset=utf-8>", {false, false, false, kUtf8}},
        {"declared UTF8", "<META CHARSET=UTF8>", {false, false, false, kUtf8}},
        {"declaration beats invalid bytes", "\x82\xa0\n<meta charset=UTF-8>", {false, false, false, kUtf8}},
        {"SHIFT beats UTF-8", "<meta charset=shift_jis; utf-8>", {false, true, false, kShiftJis}},
        {"UTF-16 is no UTF-8", "<meta charset=utf-16>\xc3\xa9", {}},
        {"UTF-8 after the deciding piece", "<meta charset=x>\nutf-8 \xc3\xa9", {}},
        {"another declaration beats UTF-8 bytes", "\xe3\x81\x82\n<meta charset=euc-jp>", {}},
        {"undeclared UTF-8", "\xe6\x97\xa5\xe6\x9c\xac<b>\xe8\xaa\x9e</b>", {false, false, false, kUtf8}},
        {"undeclared ASCII", "<p>x</p>\n", {}},
        {"undeclared Shift_JIS", "<p>\x82\xa0</p>", {}},
        {"valid, then invalid", "\xc3\xa9 \x82\xa0", {}},
        {"invalid only after the examined part", Utf8ThenLines(99) + "\x82\xa0", {false, false, false, kUtf8}},
        {"character across a piece boundary", Bytes(1021) + "\xe3\x81\x82\n", {false, false, false, kUtf8}},
        {"cut off where the page ends", "a\xe3\x81", {}},
        {"cut off where the examined part ends",
         Utf8ThenLines(98) + Bytes(1020) + "\xe3\x81\x82 more",
         {false, false, false, kUtf8}},
        {"cut off where the examined part and the page end", Utf8ThenLines(98) + Bytes(1020) + "\xe3\x81", {}},
        {"long page cut off where the examined part ends",
         "\xc3\xa9" + Bytes(100 * 1022 - 4) + "\xe3\x81\x82" + Bytes(5000),
         {false, false, false, kUtf8}},
    };
}

// The edges of well-formed UTF-8: each alone on a page that declares nothing.
TEST(EncodingSnifferTest, WellFormedUtf8)
{
    // First and last characters of the ranges that differ in their permitted second byte:
    // \xed\x9f\xbf is U+D7FF, the last before the surrogates, and \xf4\x8f\xbf\xbf is U+10FFFF,
    // the last of all.
    for (const std::string_view s :
         {"\xc2\x80"sv, "\xdf\xbf"sv, "\xe0\xa0\x80"sv, "\xe1\x80\x80"sv, "\xec\xbf\xbf"sv, "\xed\x9f\xbf"sv,
          "\xee\x80\x80"sv, "\xef\xbf\xbf"sv, "\xf0\x90\x80\x80"sv, "\xf3\xbf\xbf\xbf"sv, "\xf4\x8f\xbf\xbf"sv}) {
        SCOPED_TRACE(testing::PrintToString(std::string(s)));
        EXPECT_EQ(SniffPrefix(s, true).encoding, kUtf8);
    }
    // One step outside those ranges: lone trail bytes, overlong forms such as \xe0\x9f\xbf, a
    // letter where a trail byte is due, the surrogate \xed\xa0\x80, and values or lead bytes past
    // U+10FFFF. One bad sequence is enough for the two-byte fallback.
    for (const std::string_view s :
         {"\x80"sv, "\xbf"sv, "\xc0\x80"sv, "\xc1\xbf"sv, "\xc2\x41"sv, "\xe0\x9f\xbf"sv, "\xe3\x81\x41"sv,
          "\xed\xa0\x80"sv, "\xf0\x8f\xbf\xbf"sv, "\xf4\x90\x80\x80"sv, "\xf5\x80\x80\x80"sv, "\xfe"sv, "\xff"sv}) {
        SCOPED_TRACE(testing::PrintToString(std::string(s)));
        EXPECT_EQ(SniffPrefix(s, true).encoding, kTwoByte);
    }
}

// Sniffs each page from memory and again from a file, and a long one also from its prefix alone,
// so that the three ways cannot drift apart. Every answer is held against the same `Want`.
void ExpectSniffs(const std::vector<Case>& cases)
{
    ScopedTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SniffResult got = SniffPrefix(c.page, true);
        EXPECT_EQ(got.crlf, c.want.crlf);
        EXPECT_EQ(got.shiftJis, c.want.shiftJis);
        EXPECT_EQ(got.bom, c.want.bom);
        EXPECT_EQ(got.encoding, c.want.encoding);

        if (c.page.size() >= kSniffPrefixBytes) {
            // Passing false says that the page goes on, so a character cut by the end of the
            // prefix must not count as invalid. The long cases all run past the prefix, which
            // keeps that true.
            const SniffResult prefix = SniffPrefix(std::string_view(c.page).substr(0, kSniffPrefixBytes), false);
            EXPECT_EQ(prefix.crlf, c.want.crlf) << "prefix";
            EXPECT_EQ(prefix.shiftJis, c.want.shiftJis) << "prefix";
            EXPECT_EQ(prefix.encoding, c.want.encoding) << "prefix";
        }

        const std::string path = dir / "page.html";
        test::WriteBytes(path, c.page);
        std::int64_t size = -1;
        // Each output starts at a value other than the wanted one, so one that the call leaves
        // unwritten fails its check instead of passing by luck.
        bool crlf = !c.want.crlf;
        bool shiftJis = !c.want.shiftJis;
        PageEncoding enc = c.want.encoding == kUtf8 ? kTwoByte : kUtf8;
        // A fatal failure returns from this helper only: the remaining cases of the list are not
        // run, but the outputs are not compared after a failed call either.
        ASSERT_TRUE(CHtmlFormatter::SniffEncoding(path.c_str(), &size, &crlf, &shiftJis, &enc));
        EXPECT_EQ(size, static_cast<std::int64_t>(c.page.size()));
        EXPECT_EQ(crlf, c.want.crlf) << "file";
        EXPECT_EQ(shiftJis, c.want.shiftJis) << "file";
        EXPECT_EQ(enc, c.want.encoding) << "file";
    }
}

TEST(EncodingSnifferTest, LineEndsAndShiftJis)
{
    ExpectSniffs(LineEndAndShiftJisCases());
}

TEST(EncodingSnifferTest, Utf8Pages)
{
    ExpectSniffs(Utf8Cases());
}

TEST(EncodingSnifferTest, PrefixOfALongerPage)
{
    // 100 full pieces; the last character is cut off by the end of what is examined.
    const std::string examined = "\xc3\xa9" + Bytes(100 * 1022 - 4) + "\xe3\x81";
    // 2 + (102200 - 4) + 2 bytes come to 102200, which is 100 pieces of 1022. If the limit
    // changes, this stops the test before its expectations lose their meaning.
    ASSERT_EQ(examined.size(), kSniffPrefixBytes);
    EXPECT_EQ(SniffPrefix(examined, false).encoding, kUtf8) << "the page goes on";
    EXPECT_EQ(SniffPrefix(examined, true).encoding, kTwoByte) << "the page ends there";
    // Here the page does end with the bytes given, but the third byte of the character lies past
    // the limit. The cut is made by the limit and not by the page's end, so it is accepted.
    EXPECT_EQ(SniffPrefix(examined + "\x82" + Bytes(10), true).encoding, kUtf8);
}

TEST(EncodingSnifferTest, EncodingOutputIsOptional)
{
    ScopedTempDir dir;
    const std::string path = dir / "page.html";
    test::WriteBytes(path, "<meta charset=shift_jis>\r\n");
    std::int64_t size = 0;
    bool crlf = false;
    bool shiftJis = false;
    // Leaves out the last argument: callers that want only the line ends and Shift_JIS need not
    // supply an encoding.
    ASSERT_TRUE(CHtmlFormatter::SniffEncoding(path.c_str(), &size, &crlf, &shiftJis));
    EXPECT_EQ(size, 26);
    EXPECT_TRUE(crlf);
    EXPECT_TRUE(shiftJis);
}

TEST(EncodingSnifferTest, MissingFileWritesNothing)
{
    ScopedTempDir dir;
    // No file has this size, and the flags start true, so even writing plain defaults before the
    // failure would show.
    std::int64_t size = -7;
    bool crlf = true;
    bool shiftJis = true;
    PageEncoding enc = kUtf8;
    EXPECT_FALSE(CHtmlFormatter::SniffEncoding((dir / "none.html").c_str(), &size, &crlf, &shiftJis, &enc));
    EXPECT_EQ(size, -7);
    EXPECT_TRUE(crlf);
    EXPECT_TRUE(shiftJis);
    EXPECT_EQ(enc, kUtf8);
}

TEST(EncodingSnifferTest, UnreadableFileWritesOnlyTheSize)
{
    // The super-user can read a file whatever its mode, so the call below would succeed and the
    // test would fail for no reason in the engine.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    ScopedTempDir dir;
    const std::string path = dir / "locked.html";
    test::WriteBytes(path, "a\r\nb");
    // Takes away every permission on the file. Its size can still be had, since asking for it
    // needs no right to read the contents.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    std::int64_t size = -7;
    bool crlf = false;
    bool shiftJis = true;
    EXPECT_FALSE(CHtmlFormatter::SniffEncoding(path.c_str(), &size, &crlf, &shiftJis));
    EXPECT_EQ(size, 4);
    // The page does hold a CR LF, so true here would mean that the contents had been read.
    EXPECT_FALSE(crlf);
    EXPECT_TRUE(shiftJis);
}

} // namespace
} // namespace bf

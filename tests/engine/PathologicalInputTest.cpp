// SPDX-License-Identifier: MIT
#include "engine/CHtmlFormatter.h"
#include "engine/Indentation.h"
#include "tests/engine/FormatCheck.h"
#include "tests/engine/ReferenceFormatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace bf::test {
namespace {

// Large inputs are fed whole and in small pieces; every byte of them crosses many boundaries.
constexpr std::initializer_list<std::size_t> kChunks = {0, 3};

/// The indentation of a line at `depth`: one tab a level, up to the bound.
std::string Tabs(std::size_t depth)
{
    return std::string(std::min<std::size_t>(depth, kMaxIndentTabs), '\t');
}

TEST(PathologicalInputTest, DeepNestingIndentsUpToTheBound)
{
    constexpr std::size_t kDepth = 2000;
    std::string want;
    for (std::size_t i = 0; i < kDepth; ++i)
        want += Tabs(i) + "<div>\n";
    want += Tabs(kDepth) + "x\n";
    for (std::size_t i = kDepth; i-- > 0;)
        want += Tabs(i) + "</div>\n";
    const std::string in = Repeat("<div>", kDepth) + "x" + Repeat("</div>", kDepth);
    ExpectFormat(ExampleFormatter(), in, want, false, true, kChunks);
    std::erase(want, '\t');
    ExpectFormat(ExampleFormatter(), in, want, false, false, kChunks);
}

// Around the bound: every way of writing the indentation stops at it, and the depth still counts,
// so the closing tags come back to the indentation their opening tags had and the page ends at
// the depth it began at.
TEST(PathologicalInputTest, IndentationAroundTheBound)
{
    struct Case
    {
        const char* name;
        std::string_view in;
        /// The result of `in` with its lines led by `tabs`.
        std::string (*want)(const std::string& tabs);
    };
    const Case cases[] = {
        {"text", "x\ny", [](const std::string& t) { return t + "x\n" + t + "y\n"; }},
        {"a tag that starts a line", "a<td>b</td>",
         [](const std::string& t) { return t + "a\n" + t + "<td>b</td>\n"; }},
        {"a verbatim block", "<pre>\n a\n</pre>",
         [](const std::string& t) { return t + "<pre>\n a\n" + t + "</pre>\n"; }},
        {"a comment", "<!-- a\nb -->", [](const std::string& t) { return t + "<!-- a\n" + t + "b -->\n"; }},
    };
    const auto bound = static_cast<std::size_t>(kMaxIndentTabs);
    for (const Case& c : cases) {
        for (const std::size_t depth : {bound - 1, bound, bound + 1, bound + 2}) {
            SCOPED_TRACE(std::string(c.name) + " at depth " + std::to_string(depth));
            std::string want;
            for (std::size_t i = 0; i < depth; ++i)
                want += Tabs(i) + "<div>\n";
            want += c.want(Tabs(depth));
            for (std::size_t i = depth; i-- > 0;)
                want += Tabs(i) + "</div>\n";
            want += "<div>\n\tz\n</div>\n";
            const std::string in =
                Repeat("<div>", depth) + std::string(c.in) + Repeat("</div>", depth) + "<div>z</div>";
            ExpectFormat(ExampleFormatter(), in, want, false, true);
            // A leading line end is dropped, and makes every line end of the result CR LF.
            ExpectFormat(ExampleFormatter(), ToCrLf("\n" + in), ToCrLf(want), false, true);
            std::erase(want, '\t');
            ExpectFormat(ExampleFormatter(), in, want, false, false);
        }
    }
}

// Pages that leave their closing tags out, as legacy tables leave out </tr> and </td>, nest ever
// deeper. The most a page can grow by is a line of one character and its line feed, indented in
// full: about kMaxIndentTabs / 2 times its bytes, whatever its size.
TEST(PathologicalInputTest, ResultGrowsAtMostInProportionToThePage)
{
    constexpr std::size_t kFactor = 20;
    constexpr std::size_t kRows = 2000;
    const struct
    {
        const char* name;
        std::string in;
    } cases[] = {
        {"table rows without their closing tags", "<table>" + Repeat("<tr><td>r<td>v\n", kRows)},
        {"the same with CR LF line ends", "<table>\r\n" + Repeat("<tr><td>r<td>v\r\n", kRows)},
        {"nested blocks", Repeat("<div>", 4 * kRows) + "x"},
        {"nested blocks with a line of text each", Repeat("<div>x\n", kRows)},
        {"lines of one character deep inside", Repeat("<div>", 100) + Repeat("x\n", kRows)},
    };
    const CHtmlFormatter f = ExampleFormatter();
    for (const bool renderSafe : {false, true}) {
        CleanOptions options = CleanOptions::FromFlags(false, true);
        options.m_bRenderSafe = renderSafe;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (renderSafe ? ", render-safe" : ""));
            for (const std::size_t chunk : kChunks) {
                const std::optional<std::string> got = EngineFormat(f, c.in, options, chunk);
                ASSERT_TRUE(got.has_value());
                EXPECT_LE(got->size(), kFactor * c.in.size())
                    << "chunk " << chunk << ", page of " << c.in.size() << " bytes";
            }
            EXPECT_EQ(Mismatch(ReferenceFormat(c.in, f, options), EngineFormat(f, c.in, options)), "");
        }
    }
}

TEST(PathologicalInputTest, DepthFarBelowZeroWritesNoTabs)
{
    constexpr std::size_t kStray = 100000;
    ExpectFormat(ExampleFormatter(), Repeat("</DIV>", kStray) + "<div>x", Repeat("</div>\n", kStray) + "<div>\nx",
                 false, true, kChunks);
}

TEST(PathologicalInputTest, LongRunsOfBlanks)
{
    const std::string blanks = Repeat(" \t", 32 * 1024);
    const std::string breaks = Repeat("\n \r\n", 16 * 1024);
    struct Case
    {
        const char* name;
        std::string in, want;
    } cases[] = {
        {"in text", "a" + blanks + "b", "a b"},
        {"at the start", blanks + breaks + "x", "x"},
        {"between lines", "a" + breaks + "b", "a\r\nb"},
        {"in a tag", "<a" + blanks + "href=x" + breaks + ">", "<a href=x >"},
        {"after < at the end", "x<" + blanks, "x<"},
        {"in a block", "<pre>" + blanks + "</pre>", "<pre>" + blanks + "</pre>\n"},
        {"in a comment", "<!--" + blanks + ">", "<!--" + std::string(blanks.size(), ' ') + ">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFormat(ExampleFormatter(), c.in, c.want, false, true, kChunks);
    }
}

// The render-safe mode holds each gap until what follows it is known, and keeps what it needs of
// names and attribute values: runs of any length pass in bounded state, with the model's result.
TEST(PathologicalInputTest, LongRunsInTheRenderSafeMode)
{
    const std::string blanks = Repeat(" \t", 32 * 1024);
    const std::string breaks = Repeat("\n \r\n", 16 * 1024);
    const std::string name(1 << 20, 'Q');
    const std::string cases[] = {
        "<b>a</b>" + blanks + "<i>b</i>",
        "<div>" + breaks + "<span>x</span>" + breaks + "</div>",
        "<span style=white-space:pre>a" + blanks + breaks + "</span>" + blanks + "<div>c</div>",
        "<a/style='white-space:pre' x>y" + blanks + "<b>z</b>",
        "x" + blanks + "<a/style=white-space:pre " + blanks + ">y",
        "<textarea>" + blanks + breaks + "</textarea>",
        "<!--" + blanks + "-" + breaks + "-->",
        "<p title=\"" + blanks + breaks + "\">x</p>",
        "<div style=\"" + Repeat("display:", 4096) + "\">a</div> <div>b</div>",
        "<" + name + " a>x " + "<" + name,
        Repeat("<pre>", 4096) + "x" + Repeat("</pre> ", 4096),
    };
    const CHtmlFormatter f = ExampleFormatter();
    CleanOptions options = CleanOptions::FromFlags(false, true);
    options.m_bRenderSafe = true;
    for (const std::string& in : cases) {
        SCOPED_TRACE(in.substr(0, 40));
        const std::optional<std::string> want = ReferenceFormat(in, f, options);
        for (const std::size_t chunk : kChunks)
            EXPECT_EQ(Mismatch(EngineFormat(f, in, options, chunk), *want), "") << "chunk " << chunk;
    }
}

TEST(PathologicalInputTest, TagNameOfMegabytes)
{
    const std::string name(2 << 20, 'Q');
    const std::string small(name.size(), 'q');
    ExpectFormat(ExampleFormatter(), "<" + name + " a>x", "<" + small + " a>x", false, true, kChunks);
    // Still being collected when the page ends: written as it stood.
    ExpectFormat(ExampleFormatter(), "x<" + name, "x<" + name, false, true, kChunks);
}

TEST(PathologicalInputTest, ManyUnfinishedTags)
{
    const std::string in = Repeat("<<>< >", 20000);
    // The second "<" is the name of a tag "<<>".
    ExpectFormat(ExampleFormatter(), in, Repeat("<<><>", 20000), false, true, kChunks);
}

/// A page whose last byte lies just before memory that cannot be read: a pass that reads one byte
/// past the page's end fails there at once, in any build.
class PageAgainstUnreadableMemory
{
public:
    explicit PageAgainstUnreadableMemory(std::string_view page)
    {
        const auto pageBytes = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        m_size = 2 * pageBytes;
        m_map = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_map == MAP_FAILED || page.size() > pageBytes)
            throw std::runtime_error("cannot map a page with a guard");
        char* guard = static_cast<char*>(m_map) + pageBytes;
        if (::mprotect(guard, pageBytes, PROT_NONE) != 0)
            throw std::runtime_error("cannot protect the guard");
        std::memcpy(guard - page.size(), page.data(), page.size());
        m_page = {guard - page.size(), page.size()};
    }
    ~PageAgainstUnreadableMemory() { ::munmap(m_map, m_size); }
    PageAgainstUnreadableMemory(const PageAgainstUnreadableMemory&) = delete;
    PageAgainstUnreadableMemory& operator=(const PageAgainstUnreadableMemory&) = delete;

    std::string_view Page() const { return m_page; }

private:
    void* m_map = nullptr;
    std::size_t m_size = 0;
    std::string_view m_page;
};

// Every scanner looks ahead in blocks of up to 32 bytes; none of them may read past the page's
// end, whatever the page ends with: a tag's name of any length around the blocks' widths, a
// name after "</" or "<!", inside a tag, in a quoted value, in text.
TEST(PathologicalInputTest, NoPassReadsPastThePageEnd)
{
    const std::string_view leads[] = {"<", "x <", "</", "<!", "<a ", "<a b=\"", "x", "<!--"};
    const std::string_view fills[] = {"a", "\xE6\x97\xA5", "-"};
    const ScanLanes lanes[] = {ScanLanes::Scalar, ScanLanes::Sse2, ScanLanes::Avx2};
    const CHtmlFormatter f = ExampleFormatter();
    for (const bool renderSafe : {false, true}) {
        CleanOptions options;
        options.m_bRenderSafe = renderSafe;
        for (const std::string_view lead : leads)
            for (const std::string_view fill : fills)
                for (std::size_t n = 0; n <= 34; ++n) {
                    const std::string text = std::string(lead) + Repeat(fill, n);
                    const PageAgainstUnreadableMemory guarded(text);
                    const std::optional<std::string> want = ReferenceFormat(guarded.Page(), f, options);
                    for (const ScanLanes lane : lanes)
                        for (const std::size_t chunk : {0, 5})
                            EXPECT_EQ(Mismatch(EngineFormat(f, guarded.Page(), options, chunk, lane), want), "")
                                << "page \"" << text << "\", render-safe " << renderSafe << ", lanes "
                                << static_cast<int>(lane) << ", chunk " << chunk;
                }
    }
}

} // namespace
} // namespace bf::test

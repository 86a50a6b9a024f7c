// SPDX-License-Identifier: MIT
#include "engine/CHtmlFormatter.h"
#include "engine/Indentation.h"
#include "tests/engine/FormatCheck.h"
#include "tests/engine/ReferenceFormatter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace bf::test {
namespace {

using namespace std::string_view_literals;

// A letter right after a high byte is written after an octal escape ("\202a"): a hex escape would take it in.

struct Weighted
{
    std::string_view text;
    int weight;
};

// Biased toward the bytes that steer the rules, with the characters that must never be split.
const std::vector<Weighted> kTokens = {
    {"<", 10},
    {">", 8},
    {"/", 3},
    {"-", 3},
    {"!", 2},
    {" ", 6},
    {"\t", 2},
    {"\n", 6},
    {"\r", 2},
    {"\r\n", 3},
    {"a", 3},
    {"b", 3},
    {"Q", 2},
    {"=", 1},
    {"\"", 1},
    {"\0"sv, 1},
    {"<!--", 1},
    {"-->", 1},
    {"</", 3},
    {"< ", 2},
    {"\x82", 1},
    {"\xb1", 1},
    {"\xe3", 1},
    {"\x82\xa0", 1},
    {"\xe3\x81\x82", 2},
    {"\xc3\xa9", 1},
    {"\xf0\x9f\x98\x80", 1},
    {"\x80", 1},
    {"\xef\xbb\xbf", 1},
    {"\xe0\xa0\x80", 1},
    {"\xe0\x80\x80", 1},
    {"\xed\xa0\x80", 1},
    {"<div>", 2},
    {"<pre>", 1},
    {"< /pre>", 1},
    {"<script>", 1},
    {"</ script>", 1},
};

// Added for the render-safe mode: what a browser reads otherwise than the default rules do.
const std::vector<Weighted> kRenderSafeTokens = {
    {"'", 1},
    {"\f", 1},
    {"<![CDATA[", 1},
    {"]]>", 1},
    {"<?", 1},
    {"<textarea>", 1},
    {"</textarea>", 1},
    {"</pre>", 1},
    {"<title>", 1},
    {"<plaintext>", 1},
    {"<table>", 1},
    {"</table>", 1},
    {"<td>", 1},
    {"<b>", 2},
    {"</b>", 2},
    {"<a id=x/>", 1},
    {"<q>", 1},
    {"</q>", 1},
    {"<p>", 1},
    {"</div>", 1},
    {"<img src=\"a  b>c\">", 1},
    {" title='x  >y'", 1},
    {" style=\"display:inline\"", 1},
    {" style=white-space:pre", 1},
    {"<head>", 1},
    {"<span>", 1},
    {"\xe3\x81\x82", 2},
};

// Tag names of the lists below, in any case, and a few that only match in some encodings.
const std::vector<std::string_view> kNames = {
    "div", "td", "/td",   "br",     "tr",   "pre",   "script", "xmp",
    "!",   "p",  "title", "/title", "html", "\261a", "\202a",  "\343\201\202a"};

const std::vector<std::string_view> kPrologues = {
    "",
    "",
    "",
    "<meta charset=shift_jis>\n",
    "<meta charset=EUC-JP>\r\n",
    "<meta charset=utf-8>\n",
    "\xef\xbb\xbf",
    "\xef\xbb\xbf<meta charset=Shift_JIS>\r\n",
    "charset=shift_jis; utf-8\n",
};

class Generator
{
public:
    /// With `renderSafe`, the pages also hold what the render-safe mode reads otherwise.
    explicit Generator(unsigned seed, bool renderSafe = false) : m_rng(seed), m_tokens(kTokens)
    {
        if (renderSafe)
            m_tokens.insert(m_tokens.end(), kRenderSafeTokens.begin(), kRenderSafeTokens.end());
        for (const Weighted& t : m_tokens)
            m_weights.push_back(t.weight);
        m_weights.push_back(12); // a tag name
    }

    std::string Page()
    {
        std::string page(kPrologues[Below(kPrologues.size())]);
        // Mostly short pages; now and then one long enough to span many sniffing pieces.
        const std::size_t tokens = Below(25) == 0 ? Below(1500) : Below(80);
        std::discrete_distribution<std::size_t> pick(m_weights.begin(), m_weights.end());
        for (std::size_t i = 0; i < tokens; ++i) {
            const std::size_t k = pick(m_rng);
            page += k < m_tokens.size() ? std::string(m_tokens[k].text) : Name();
        }
        return page;
    }

    /// A list text of a few names, in random case, with random blanks and line ends.
    std::string ListText()
    {
        std::string text;
        for (std::size_t n = Below(5); n > 0; --n) {
            text += Below(3) == 0 ? " \t" : "";
            text += Name();
            text += Below(2) == 0 ? "\r\n" : "\n";
        }
        return text;
    }

    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_rng); }

private:
    std::string Name()
    {
        std::string name(kNames[Below(kNames.size())]);
        for (char& c : name) {
            if (c >= 'a' && c <= 'z' && Below(2) == 0)
                c = static_cast<char>(c - 'a' + 'A');
        }
        return name;
    }

    std::mt19937 m_rng;
    std::vector<Weighted> m_tokens;
    std::vector<int> m_weights;
};

std::string Describe(const std::string& source, const CHtmlFormatter& lists)
{
    return "source " + testing::PrintToString(source) + "\n  block " +
           testing::PrintToString(lists.BlockTags().Entries()) + "\n  fcr " +
           testing::PrintToString(lists.FCrTags().Entries()) + "\n  bcr " +
           testing::PrintToString(lists.BCrTags().Entries());
}

/// Compares the engine with the model on `pages` pages from `nextPage`, under every option, whole
/// and in pieces, with lists that `nextLists` sets anew every 25 pages, using the scanner of
/// `lanes`, in the render-safe mode when `renderSafe` says so. Stops after 5 failures.
template <typename Lists, typename Page>
void ExpectEngineMatchesModel(Generator& gen, int pages, Lists nextLists, Page nextPage,
                              ScanLanes lanes = ScanLanes::Best, bool renderSafe = false)
{
    constexpr std::size_t kSmallChunks[] = {1, 2, 3, 7};
    CHtmlFormatter lists;
    int failures = 0;
    for (int page = 0; page < pages && failures < 5; ++page) {
        if (page % 25 == 0)
            nextLists(lists);
        const std::string source = nextPage();
        for (int options = 0; options < 4 && failures < 5; ++options) {
            const bool upper = options & 1;
            const bool indent = options & 2;
            CleanOptions both = CleanOptions::FromFlags(upper, indent);
            both.m_bRenderSafe = renderSafe;
            const auto want = ReferenceFormat(source, lists, both);
            // Whole, and in pieces of a size that changes from run to run.
            const std::size_t pieces = gen.Below(3) == 0 ? 1 + gen.Below(64) : kSmallChunks[gen.Below(4)];
            for (const std::size_t chunk : {std::size_t{0}, pieces}) {
                const std::string why = Mismatch(EngineFormat(lists, source, both, chunk, lanes), want);
                if (why.empty())
                    continue;
                ADD_FAILURE() << "page " << page << ", upper " << upper << ", indent " << indent << ", chunk " << chunk
                              << "\n  " << Describe(source, lists) << "\n  " << why;
                ++failures;
                break;
            }
        }
    }
}

TEST(DifferentialTest, EngineMatchesTheReferenceModel)
{
    Generator gen(20240611);
    ExpectEngineMatchesModel(
        gen, 2000,
        [&](CHtmlFormatter& lists) {
            lists.SetTagLists({gen.ListText(), gen.ListText(), gen.ListText()});
        },
        [&] { return gen.Page(); });
}

/// The instruction sets the scanner is compiled for.
const struct
{
    const char* name;
    ScanLanes lanes;
} kScanners[] = {{"scalar", ScanLanes::Scalar}, {"SSE2", ScanLanes::Sse2}, {"AVX2", ScanLanes::Avx2}};

// The scanner is compiled for several instruction sets; each must give the model's results, at
// every cut of the input into pieces, in both modes. A set the processor lacks is skipped.
void ExpectEveryScannerMatchesTheModel(bool renderSafe)
{
    for (const auto& scanner : kScanners) {
        SCOPED_TRACE(scanner.name);
        if (!LanesAvailable(scanner.lanes))
            continue;
        Generator gen(20261222, renderSafe);
        ExpectEngineMatchesModel(
            gen, 600,
            [&](CHtmlFormatter& lists) {
                lists.SetTagLists({gen.ListText(), gen.ListText(), gen.ListText()});
            },
            [&] { return gen.Page(); }, scanner.lanes, renderSafe);
    }
}

TEST(DifferentialTest, EveryScannerMatchesTheReferenceModel)
{
    for (const bool renderSafe : {false, true}) {
        SCOPED_TRACE(renderSafe ? "render-safe" : "default");
        ExpectEveryScannerMatchesTheModel(renderSafe);
    }
}

// Names of 14 to 17 bytes, listed or not, are taken from the block of 16 bytes that a name is
// loaded in, or not: each must end where the model ends it, whatever byte follows it (a blank,
// ">", "-", a CR, a character of two bytes) and wherever the page's end or a piece's end falls.
TEST(DifferentialTest, EveryScannerMatchesTheModelForNamesAroundTheirBlock)
{
    const std::string_view kLong[] = {"ABCDEFGHIJKLMN", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOPQ"};
    const std::string_view kEnds[] = {">", " a=1>", "-x>", "\t>", "\n>", "\r>", "\x82\xa0>", "\xe3\x81\x82>", ""};
    for (const auto& scanner : kScanners) {
        SCOPED_TRACE(scanner.name);
        if (!LanesAvailable(scanner.lanes))
            continue;
        Generator gen(20261224);
        ExpectEngineMatchesModel(
            gen, 300,
            [&](CHtmlFormatter& lists) {
                lists.SetTagLists({std::string(kLong[gen.Below(4)]) + "\n" + std::string(kLong[gen.Below(4)]),
                                   "/" + std::string(kLong[gen.Below(4)]), std::string(kLong[gen.Below(4)])});
            },
            [&] {
                std::string page = gen.Below(2) == 0 ? "" : "<meta charset=utf-8>\n";
                for (std::size_t n = 1 + gen.Below(6); n > 0; --n) {
                    page += gen.Below(3) == 0 ? "</" : "<";
                    std::string name(kLong[gen.Below(4)].substr(0, 1 + gen.Below(17)));
                    for (char& c : name)
                        c = gen.Below(2) == 0 ? static_cast<char>(c - 'A' + 'a') : c;
                    page += name;
                    page += kEnds[gen.Below(std::size(kEnds))];
                    page += gen.Below(2) == 0 ? "text " : "";
                }
                return page;
            },
            scanner.lanes);
    }
}

// Pages that begin a few levels either side of the indentation's bound, and go on to nest
// deeper and close their blocks again, in both modes.
TEST(DifferentialTest, EngineMatchesTheReferenceModelAroundTheIndentationBound)
{
    for (const bool renderSafe : {false, true}) {
        SCOPED_TRACE(renderSafe ? "render-safe" : "default");
        Generator gen(20261222, renderSafe);
        const auto bound = static_cast<std::size_t>(kMaxIndentTabs);
        ExpectEngineMatchesModel(
            gen, 500,
            [&](CHtmlFormatter& lists) {
                lists.SetTagLists({"DIV\r\n" + gen.ListText(), gen.ListText(), gen.ListText()});
            },
            [&] { return Repeat("<div>", bound - 3 + gen.Below(6)) + gen.Page() + Repeat("</div>", gen.Below(8)); },
            ScanLanes::Best, renderSafe);
    }
}

// The engine against the model's statement of the render-safe mode, as above for the default rules.
TEST(DifferentialTest, EngineMatchesTheReferenceModelInTheRenderSafeMode)
{
    Generator gen(20261223, true);
    ExpectEngineMatchesModel(
        gen, 2000,
        [&](CHtmlFormatter& lists) {
            lists.SetTagLists({gen.ListText(), gen.ListText(), gen.ListText()});
        },
        [&] { return gen.Page(); }, ScanLanes::Best, true);
}

/// `s` without white space, its ASCII letters small.
std::string Skeleton(std::string_view s)
{
    std::string out;
    for (const char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// Whatever the page, the model's render-safe mode changes only white space and the case of
// names: every other byte stays, in its order; and it fails exactly where the default rules do.
TEST(DifferentialTest, TheRenderSafeModelChangesOnlyWhiteSpaceAndCase)
{
    Generator gen(20261224);
    CHtmlFormatter lists;
    int failures = 0;
    for (int page = 0; page < 3000 && failures < 5; ++page) {
        if (page % 25 == 0)
            lists.SetTagLists({gen.ListText(), gen.ListText(), gen.ListText()});
        const std::string source = gen.Page();
        CleanOptions safe = CleanOptions::FromFlags(gen.Below(2) == 0, gen.Below(2) == 0);
        const auto plain = ReferenceFormat(source, lists, safe);
        safe.m_bRenderSafe = true;
        const auto kept = ReferenceFormat(source, lists, safe);
        if (kept.has_value() == plain.has_value() && (!kept || Skeleton(*kept) == Skeleton(source)))
            continue;
        ADD_FAILURE() << "page " << page << "\n  " << Describe(source, lists) << "\n  result "
                      << testing::PrintToString(kept);
        ++failures;
    }
}

} // namespace
} // namespace bf::test

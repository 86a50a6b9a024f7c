// SPDX-License-Identifier: MIT
// The state machine under rules that hold gaps: what the default rules write between two things
// stays where the rules free it, and elsewhere becomes what the page had there (nothing, one
// blank, or a line break and the indentation), whole or in pieces, across the sink's blocks.
#include "engine/ByteLanes.h"
#include "engine/CResultSink.h"
#include "engine/CTagIndex.h"
#include "engine/CTagList.h"
#include "engine/FormatMachine.h"
#include "tests/engine/HeldGapRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace bf::test {
namespace {

/// The lists of the documented examples, as FormatCheck's formatter has them.
CTagIndex ExampleIndex()
{
    CTagList block, fcr, bcr, verbatim;
    ParseTagList(verbatim, "SCRIPT\nPRE\nPLAINTEXT\nXMP\nLISTING\n");
    ParseTagList(block, "HTML\nHEAD\nBODY\nTABLE\nTR\nDIV\nSCRIPT\nPRE\nPLAINTEXT\nXMP\nLISTING\n");
    ParseTagList(fcr, "TD\nBR\n");
    ParseTagList(bcr, "BR\n/TD\nTITLE\n/TITLE\n");
    CTagIndex index;
    index.Build(block, fcr, bcr, verbatim);
    return index;
}

/// The page through the machine of `Rules`, in pieces of `chunk` bytes (0: whole), into blocks
/// of `blockBytes`.
template <class Rules>
std::string Format(std::string_view page, std::size_t chunk, std::size_t blockBytes = 4096)
{
    static const CTagIndex index = ExampleIndex();
    std::string result;
    CStringSink sink(result, blockBytes);
    FormatState s(index, PageEncoding::Utf8, sink);
    s.block = sink.First();
    const auto* p = reinterpret_cast<const std::uint8_t*>(page.data());
    const auto* const end = p + page.size();
    do {
        const auto* const pieceEnd = chunk == 0 ? end : std::min(end, p + chunk);
        p = FormatMachine<lanes::ScalarLanes, PageEncoding::Utf8, Rules>::Run(s, p, pieceEnd, pieceEnd == end);
        if (p != pieceEnd)
            return "<stopped>";
    } while (p != end);
    sink.Last(s.block, s.used);
    return result;
}

constexpr std::initializer_list<std::size_t> kChunks = {0, 1, 2, 3, 7};

TEST(HeldGapTest, EveryGapFreedWritesWhatTheDefaultRulesWrite)
{
    const std::string_view pages[] = {
        "",
        "text",
        "  <b>bold</b> word, <a>link</a>\n  after",
        "<html><body>\n<div>a <i>b</i>\n\n c\t<br>d</div><table><tr><td>x</td></tr></table></body></html>",
        "a <!-- note  here --> b <> c <script>if (a < b)  x();</script> d",
        "<pre>\n  kept\n</pre>\n<div>\n  <p>one</p>  <p>two</p>\n</div>\n",
        "<title>T</title>\r\n<div>\r\n x \r\n</div>\r\n",
    };
    for (const std::string_view page : pages) {
        SCOPED_TRACE(std::string(page));
        const std::string want = Format<DefaultRules>(page, 0);
        for (const std::size_t chunk : kChunks)
            EXPECT_EQ(Format<EveryGapFree>(page, chunk), want) << "chunk " << chunk;
    }
}

TEST(HeldGapTest, AGapThatIsNotFreeBecomesWhatThePageHadThere)
{
    struct Case
    {
        const char* name;
        std::string_view in, want;
    };
    const Case cases[] = {
        {"blank after an end tag", "<b>bold</b> word", "<b>bold</b> word"},
        {"no blank after an end tag", "<b>bold</b>word", "<b>bold</b>word"},
        {"blanks squeeze to one", "x  \t <i>y</i>", "x <i>y</i>"},
        {"a blank at the end of text before a tag", "a <img> b", "a <img> b"},
        {"a line feed becomes a line break", "a\n  <i>b</i>", "a\n<i>b</i>"},
        {"the default's line break beside a block stays", "<div>a</div>b", "<div>\n\ta\n</div>\nb"},
        {"a line break before a tag that is no block goes", "a<br>b", "a<br>b"},
        {"a line break and the indentation inside a block", "<div>a\n  <i>b</i></div>",
         "<div>\n\ta\n\t<i>b</i>\n</div>\n"},
        {"the page's edges are free", "\n <i>a</i> \n", "<i>a</i>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t chunk : kChunks)
            EXPECT_EQ(Format<GapsFreeBesideBlocks>(c.in, chunk), c.want) << "chunk " << chunk;
    }
}

TEST(HeldGapTest, GapsGoOnAcrossTheSinksBlocks)
{
    // Gaps fall at every offset of small blocks, and some are taken back after the block they
    // began in was handed over.
    std::string page, want;
    for (int i = 0; i < 300; ++i) {
        page += "<b>w</b>  \n  <i>x</i>" + std::string(static_cast<std::size_t>(i % 7), 'y') + " ";
        want += "<b>w</b>\n<i>x</i>" + std::string(static_cast<std::size_t>(i % 7), 'y') + " ";
    }
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{5}})
        EXPECT_EQ(Format<GapsFreeBesideBlocks>(page, chunk, 512), want) << "chunk " << chunk;
    EXPECT_EQ(Format<EveryGapFree>(page, 0, 512), Format<DefaultRules>(page, 0, 512));
}

} // namespace
} // namespace bf::test

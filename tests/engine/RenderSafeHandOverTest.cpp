// SPDX-License-Identifier: MIT
// The render-safe mode takes text and plain tags through the state machine under its rules and
// the rest through its own rules, each handing the page to the other where it stops: with a gap
// open, inside a tag, in verbatim content, in a comment, at a lone CR. Where the input's pieces
// and the sink's blocks end must not change what is written.
#include "engine/CFormatPass.h"
#include "engine/CResultSink.h"
#include "engine/CTagIndex.h"
#include "engine/CTagList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bf::test {
namespace {

CTagIndex HandOverIndex()
{
    CTagList block, fcr, bcr, verbatim;
    ParseTagList(verbatim, "SCRIPT\nPRE\n");
    ParseTagList(block, "HTML\nBODY\nTABLE\nTR\nDIV\nP\nSCRIPT\n");
    ParseTagList(fcr, "TD\nBR\n!\nTITLE\n");
    ParseTagList(bcr, "BR\n/TD\n/TITLE\n!\n/P\n");
    CTagIndex index;
    index.Build(block, fcr, bcr, verbatim);
    return index;
}

/// The page in the render-safe mode, in pieces of `chunk` bytes (0: whole), into blocks of
/// `blockBytes`, with the scanner of `lanes`.
std::string SafeFormat(std::string_view page, std::size_t chunk, std::size_t blockBytes, ScanLanes lanes)
{
    static const CTagIndex index = HandOverIndex();
    std::string result;
    CStringSink sink(result, blockBytes);
    CFormatPass::Settings settings;
    settings.options.m_bRenderSafe = true;
    settings.encoding = PageEncoding::Utf8;
    settings.lanes = lanes;
    CFormatPass pass(index, settings, sink);
    const auto* p = reinterpret_cast<const std::uint8_t*>(page.data());
    const auto* const end = p + page.size();
    std::string held; // a cut-off character, led into the next piece
    do {
        const auto* const pieceEnd = chunk == 0 ? end : std::min(end, p + chunk);
        std::string piece = held;
        piece.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(pieceEnd - p));
        const auto* const q = reinterpret_cast<const std::uint8_t*>(piece.data());
        const std::uint8_t* const stop = pass.Process(q, q + piece.size(), pieceEnd == end);
        if (stop == nullptr)
            return "<failed>";
        held.assign(reinterpret_cast<const char*>(stop), static_cast<std::size_t>(q + piece.size() - stop));
        p = pieceEnd;
    } while (p != end);
    if (!held.empty() || !pass.Finish())
        return "<unfinished>";
    return result;
}

TEST(RenderSafeHandOverTest, ResultIsTheSameWhereverPiecesAndBlocksEnd)
{
    // Every kind of stretch each side hands over at, between text and plain tags, with the
    // gaps around them held, freed and kept; and the page again after a style that keeps every gap.
    const std::string stretch =
        "<div class=\"a\">one <b>two</b>  three\n\t<i>four</i></div>\n"
        "<!-- a comment > with --> <p title='x  >y'>five</p>\r\n"
        "<title>Six  &amp; seven</title>\n<script type=\"text/js\">if (a < b) { c(); }</script>\n"
        "<br/><img src=\"x\" /> eight\rnine <a href=x>ten</a>\n"
        "<table><tr><td> eleven </td></tr></table>\n"
        "<pre>  twelve <pre> thirteen </pre></pre>\n"
        "<span style=\"display:inline\">fourteen</span> < fifteen <?pi x?>\n"
        "<textarea>  sixteen\n</textarea><p>\xe3\x81\x82 seventeen</p>\n";
    const std::string page = "<meta charset=utf-8>\n" + stretch + stretch +
                             "<p style=\"white-space:pre\">  kept  </p>\n" + stretch + "<plaintext> < all of it";
    for (const ScanLanes lanes : {ScanLanes::Scalar, ScanLanes::Sse2, ScanLanes::Avx2}) {
        if (!LanesAvailable(lanes))
            continue;
        const std::string want = SafeFormat(page, 0, 4096, lanes);
        ASSERT_NE(want.find("</textarea>"), std::string::npos) << want;
        for (const std::size_t blockBytes : {std::size_t{192}, std::size_t{257}, std::size_t{4096}}) {
            for (const std::size_t chunk : {0, 1, 2, 3, 5, 16, 17, 31, 33, 64, 200}) {
                SCOPED_TRACE(testing::Message()
                             << "lanes " << static_cast<int>(lanes) << ", block " << blockBytes << ", chunk " << chunk);
                EXPECT_EQ(SafeFormat(page, chunk, blockBytes, lanes), want);
            }
        }
    }
}

} // namespace
} // namespace bf::test

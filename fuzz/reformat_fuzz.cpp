// SPDX-License-Identifier: MIT
// Feeds arbitrary pages and tag lists to the reformatter. Besides not crashing, the result may
// differ from the page only in blanks, line breaks, tabs and the case of letters: no other byte
// is ever lost, added or moved. The input is also split into pieces as file reads would split
// it, and every split must give the same result, which must be the simple reference model's.
// A page without tabs gets no run of tabs longer than the indentation's bound.
#include "fuzz/ResultChecks.h"

#include "engine/CHtmlFormatter.h"
#include "engine/Indentation.h"
#include "tests/engine/ReferenceFormatter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Tag names the lists draw from, so that blocks, line breaks and verbatim blocks all happen.
constexpr const char* kNames[] = {"DIV",    "P",   "TD", "/TD", "BR", "TABLE", "TR",   "!",
                                  "SCRIPT", "PRE", "/P", "A",   "B",  "/B",    "HTML", "BODY"};

std::string PickList(std::uint8_t bits)
{
    std::string text;
    for (unsigned i = 0; i < 8; ++i) {
        if (bits & (1u << i)) {
            text += kNames[(i * 2 + (bits >> 7)) % std::size(kNames)];
            text += "\r\n";
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    bf::CHtmlFormatter formatter;
    formatter.SetTagLists({PickList(data[0]), PickList(data[1]), PickList(data[2])});
    const bf::CleanOptions options = bf::CleanOptions::FromFlags(data[3] & 1, data[3] & 2);
    const std::size_t chunk = (data[3] >> 2) % 8; // 0: the whole page at once
    const std::string_view page(reinterpret_cast<const char*>(data) + 4, size - 4);

    std::string whole, pieces;
    const bool ok = formatter.FormatBytes(page, whole, options);
    if (formatter.FormatBytes(page, pieces, options, chunk) != ok || pieces != whole)
        std::abort();
    if (ok && !bf::fuzz::SameSkeleton(whole, page))
        std::abort();
    // Every tab then is indentation, which stops at the bound however deep the blocks nest.
    if (page.find('\t') == std::string_view::npos &&
        bf::fuzz::LongestTabRun(whole) > static_cast<std::size_t>(bf::kMaxIndentTabs))
        std::abort();
    const std::optional<std::string> model =
        bf::test::ReferenceFormat(page, formatter, options.m_bUpper, options.Indent());
    if (model.has_value() != ok || (ok && *model != whole))
        std::abort();
    return 0;
}

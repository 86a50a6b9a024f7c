// SPDX-License-Identifier: MIT
// Feeds arbitrary pages and arbitrary tag lists to the byte function of the engine, in memory,
// in the default mode or the render-safe mode. The result must be the reference model's in that
// mode; it may differ from the page only in blanks, line
// breaks, tabs and the case of letters; and it must not depend on how the page is cut into
// pieces nor on the scanner's instruction set. A page without tabs gets no run of tabs longer
// than the indentation's bound. Formatters are kept for the lists seen last, so that an input
// costs the passes and little else.
//
// Input: the three list texts, then the page; their sizes, a byte of options and one of the mode
// come from the end of the input (as FuzzedDataProvider takes them).
#include "fuzz/ResultChecks.h"

#include "engine/CHtmlFormatter.h"
#include "engine/Indentation.h"
#include "tests/engine/ReferenceFormatter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>

namespace {

/// A formatter with the lists of the last input: most inputs keep the lists of the one before.
const bf::CHtmlFormatter& FormatterFor(const std::string& block, const std::string& fcr, const std::string& bcr)
{
    static bf::CHtmlFormatter formatter;
    static std::string lists[3];
    if (lists[0] != block || lists[1] != fcr || lists[2] != bcr) {
        formatter.SetTagLists({block, fcr, bcr});
        lists[0] = block;
        lists[1] = fcr;
        lists[2] = bcr;
    }
    return formatter;
}

void Expect(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto options = input.ConsumeIntegral<std::uint8_t>();
    const bool renderSafe = input.ConsumeBool();
    const auto blockSize = input.ConsumeIntegralInRange<std::size_t>(0, 48);
    const auto fcrSize = input.ConsumeIntegralInRange<std::size_t>(0, 48);
    const auto bcrSize = input.ConsumeIntegralInRange<std::size_t>(0, 48);
    const std::string block = input.ConsumeBytesAsString(blockSize);
    const std::string fcr = input.ConsumeBytesAsString(fcrSize);
    const std::string bcr = input.ConsumeBytesAsString(bcrSize);
    const std::string page = input.ConsumeRemainingBytesAsString();
    const bf::CHtmlFormatter& formatter = FormatterFor(block, fcr, bcr);

    const bool upper = options & 1, indent = options & 2;
    const std::size_t chunk = 1 + (options >> 2) % 16;
    constexpr bf::ScanLanes kLanes[] = {bf::ScanLanes::Scalar, bf::ScanLanes::Sse2, bf::ScanLanes::Avx2};
    const bf::ScanLanes lanes = kLanes[(options >> 6) % 3];

    bf::CleanOptions clean = bf::CleanOptions::FromFlags(upper, indent);
    clean.m_bRenderSafe = renderSafe;

    std::string whole, pieces;
    const bool ok = formatter.FormatBytes(page, whole, clean);
    Expect(formatter.FormatBytes(page, pieces, clean, chunk, lanes) == ok && pieces == whole);
    Expect(!ok || bf::fuzz::Skeleton(whole) == bf::fuzz::Skeleton(page));
    // Every tab then is indentation, which stops at the bound however deep the blocks nest.
    Expect(page.find('\t') != std::string::npos ||
           bf::fuzz::LongestTabRun(whole) <= static_cast<std::size_t>(bf::kMaxIndentTabs));
    const std::optional<std::string> model = bf::test::ReferenceFormat(page, formatter, clean);
    Expect(model.has_value() == ok && (!ok || *model == whole));
    return 0;
}

// SPDX-License-Identifier: MIT
// Feeds arbitrary pages and arbitrary tag lists to the byte function of the engine, in memory,
// in the default mode or the render-safe mode. Each input runs the pass once, in the mode, in
// pieces of a size and with a scanner's instruction set that the input picks, and the reference
// model once in the same mode, which reads the page whole: the pass must give
// the model's result, so over the inputs it depends neither on the cuts nor on the scanner. The
// result may differ from the page only in blanks, line breaks, tabs and the case of letters, and
// a page without tabs gets no run of tabs longer than the indentation's bound. A page that ends
// inside a two-byte character has no model: there the pass, run a second time whole with the
// widest scanner, must refuse it too, the one result beginning the other. Formatters are kept
// for the lists seen last, so that an input costs the passes and little else.
//
// Input: the three list texts, then the page; a byte of options, their sizes and a byte whose
// lowest bit picks the mode come from the end of the input (as FuzzedDataProvider takes them).
#include "fuzz/ResultChecks.h"

#include "engine/CHtmlFormatter.h"
#include "engine/Indentation.h"
#include "tests/engine/ReferenceFormatter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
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

/// The sizes of the pieces the pass gets (0: the page at once): single bytes that split every
/// two-byte character, and sizes around the scanner's widths of 16 and 32 bytes, so that a
/// piece's end falls inside, at and just past a run the scanner takes at once.
constexpr std::size_t kPieceBytes[] = {0, 1, 2, 3, 4, 5, 7, 8, 13, 15, 16, 17, 31, 32, 33, 64};

/// A set the processor lacks runs as the widest it has.
constexpr bf::ScanLanes kLanes[] = {bf::ScanLanes::Best, bf::ScanLanes::Scalar, bf::ScanLanes::Sse2,
                                    bf::ScanLanes::Avx2};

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
    const auto blockSize = input.ConsumeIntegralInRange<std::size_t>(0, 48);
    const auto fcrSize = input.ConsumeIntegralInRange<std::size_t>(0, 48);
    const auto bcrSize = input.ConsumeIntegralInRange<std::size_t>(0, 48);
    // Taken after the sizes, so that an input kept from before the mode loses only its page's last byte.
    const bool renderSafe = input.ConsumeBool();
    const std::string block = input.ConsumeBytesAsString(blockSize);
    const std::string fcr = input.ConsumeBytesAsString(fcrSize);
    const std::string bcr = input.ConsumeBytesAsString(bcrSize);
    const std::string page = input.ConsumeRemainingBytesAsString();
    const bf::CHtmlFormatter& formatter = FormatterFor(block, fcr, bcr);

    const bool upper = options & 1, indent = options & 2;
    bf::CleanOptions clean = bf::CleanOptions::FromFlags(upper, indent);
    clean.m_bRenderSafe = renderSafe;
    const std::size_t chunk = kPieceBytes[(options >> 2) % std::size(kPieceBytes)];
    const bf::ScanLanes lanes = kLanes[options >> 6];

    std::string result;
    const bool ok = formatter.FormatBytes(page, result, clean, chunk, lanes);
    const std::optional<std::string> model = bf::test::ReferenceFormat(page, formatter, clean);
    Expect(model.has_value() == ok);
    if (!ok) {
        // What a refused page leaves is the blocks handed over before the refusal, and where the
        // pass hands a block over depends on its pieces: one result must begin the other.
        std::string whole;
        Expect(!formatter.FormatBytes(page, whole, clean));
        Expect(whole.starts_with(result) || result.starts_with(whole));
        return 0;
    }
    Expect(*model == result);
    Expect(bf::fuzz::SameSkeleton(result, page));
    // Every tab then is indentation, which stops at the bound however deep the blocks nest.
    Expect(page.find('\t') != std::string::npos ||
           bf::fuzz::LongestTabRun(result) <= static_cast<std::size_t>(bf::kMaxIndentTabs));
    return 0;
}

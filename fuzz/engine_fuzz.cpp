// SPDX-License-Identifier: MIT
// Feeds arbitrary pages and arbitrary tag lists to the byte function of the engine, in memory,
// in the default mode or the render-safe mode. Each input runs the pass once, in the mode, in
// pieces of a size, into blocks of a size and with a scanner's instruction set that the input
// picks, and the reference model once in the same mode, which reads the page whole: the pass
// must give the model's result, so over the inputs it depends neither on the cuts, nor on the
// blocks, nor on the scanner. The result may differ from the page only in blanks, line breaks,
// tabs and the case of letters, and a page without tabs gets no run of tabs longer than the
// indentation's bound. A page that ends inside a two-byte character has no model: there the
// pass, run a second time whole with the widest scanner, must refuse it too, the one result
// beginning the other.
//
// Input: the three list texts, then the page; a byte of options, their sizes and a byte whose
// lowest bit picks the mode, and the bits above it the result's block size, come from the end of
// the input (as FuzzedDataProvider takes them).
#include "fuzz/ResultChecks.h"

#include "engine/CHtmlFormatter.h"
#include "engine/Indentation.h"
#include "tests/engine/ReferenceFormatter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The address sanitizer's poisoning, where the process has it: this file is built without the
// sanitizers, and the engine it feeds with them.
extern "C" void __asan_poison_memory_region(void const volatile* addr, std::size_t size) __attribute__((weak));
extern "C" void __asan_unpoison_memory_region(void const volatile* addr, std::size_t size) __attribute__((weak));

namespace {

/// An input cut into its parts, as FuzzedDataProvider cuts it: single bytes from the end, the
/// texts from the front. Views into the input: nothing is copied.
struct Parts
{
    std::uint8_t options = 0;
    bool renderSafe = false;
    std::size_t blockBytes = 0; ///< the result's blocks (0: by the page's size)
    std::string_view lists[3];
    std::string_view page;
};

/// The sizes of the result's blocks (0: by the page's size, which holds a page of the target's
/// whole): blocks that end within a page of a few hundred bytes, a run or a held gap across
/// their end, just past the room a step needs.
constexpr std::size_t kBlockBytes[] = {0, 0, 0, 0, 192, 200, 256, 333};

/// The bytes that Cut takes from the end: the mode (its lowest bit; the block's size above it),
/// the three sizes, the options.
constexpr std::size_t kTailBytes = 5;

Parts Cut(const std::uint8_t* data, std::size_t size)
{
    Parts parts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const auto back = [&rest]() -> std::uint8_t {
        if (rest.empty())
            return 0;
        const auto b = static_cast<std::uint8_t>(rest.back());
        rest.remove_suffix(1);
        return b;
    };
    parts.options = back();
    std::size_t sizes[3];
    for (std::size_t& n : sizes)
        n = back() % 49; // a list text of 0 to 48 bytes
    // Taken after the sizes, so that an input kept from before the mode loses only its page's last byte.
    const std::uint8_t mode = back();
    parts.renderSafe = mode & 1;
    parts.blockBytes = kBlockBytes[(mode >> 1) % std::size(kBlockBytes)];
    for (std::size_t i = 0; i < 3; ++i) {
        parts.lists[i] = rest.substr(0, sizes[i]);
        rest.remove_prefix(parts.lists[i].size());
    }
    parts.page = rest;
    return parts;
}

/// Formatters for the lists seen lately, one per slot of a table addressed by the lists' hash:
/// building a formatter's index costs more than a pass over a small page, and the inputs that
/// libFuzzer makes from one kept input mostly keep its lists.
class FormatterCache
{
public:
    const bf::CHtmlFormatter& For(const std::string_view (&lists)[3])
    {
        Entry& e = m_entries[Hash(lists) % kSlots];
        if (!e.formatter || e.lists[0] != lists[0] || e.lists[1] != lists[1] || e.lists[2] != lists[2]) {
            for (std::size_t i = 0; i < 3; ++i)
                e.lists[i].assign(lists[i]);
            if (!e.formatter)
                e.formatter = std::make_unique<bf::CHtmlFormatter>();
            e.formatter->SetTagLists({e.lists[0], e.lists[1], e.lists[2]});
        }
        return *e.formatter;
    }

private:
    static constexpr std::size_t kSlots = 4096;

    struct Entry
    {
        std::string lists[3];
        std::unique_ptr<bf::CHtmlFormatter> formatter;
    };

    static std::size_t Hash(const std::string_view (&lists)[3])
    {
        std::uint64_t h = 0xCBF29CE484222325ull; // FNV-1a, the texts' sizes included
        for (const std::string_view text : lists) {
            for (const char c : text)
                h = (h ^ static_cast<std::uint8_t>(c)) * 0x100000001B3ull;
            h = (h ^ text.size()) * 0x100000001B3ull;
        }
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    std::array<Entry, kSlots> m_entries;
};

/// The page in a buffer of its own whose bytes past the page's end are poisoned for the address
/// sanitizer: the pass reads the page in place, and a read just past its end must fail there.
/// One buffer serves every input.
class PageBuffer
{
public:
    std::string_view Hold(std::string_view page)
    {
        if (page.size() > m_capacity) {
            Unpoison();
            m_capacity = std::max<std::size_t>(page.size(), 2 * m_capacity);
            m_bytes.reset(new char[m_capacity]);
        }
        Unpoison();
        std::memcpy(m_bytes.get(), page.data(), page.size());
        if (__asan_poison_memory_region)
            __asan_poison_memory_region(m_bytes.get() + page.size(), m_capacity - page.size());
        return {m_bytes.get(), page.size()};
    }

private:
    void Unpoison()
    {
        if (__asan_unpoison_memory_region)
            __asan_unpoison_memory_region(m_bytes.get(), m_capacity);
    }

    std::unique_ptr<char[]> m_bytes{new char[4096]};
    std::size_t m_capacity = 4096;
};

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

/// The address sanitizer's defaults, for the runs of this target (ASAN_OPTIONS still override
/// them). A freed block waits in a quarantine of 16 MB instead of 256 MB: a run frees a few
/// kilobytes, so a use after free within a run, or the next thousand, is still caught, while new
/// blocks come from memory in the cache instead of fresh pages. Blocks remember 8 frames of where
/// they were taken and freed instead of 30.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=8";
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

/// Most inputs that libFuzzer makes from a kept one change its page alone: its lists stay, and so
/// its formatter stays in the cache. One in eight changes the input as a whole, its lists, their
/// sizes and the options included; one in four of the others also takes new options, which cost
/// nothing to change.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    const Parts parts = Cut(data, size);
    const auto pageAt = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(parts.page.data()) - data);
    const std::size_t tailSize = size - pageAt - parts.page.size();
    if (seed % 8 == 0 || tailSize < kTailBytes || maxSize <= pageAt + tailSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::uint8_t tail[kTailBytes];
    std::memcpy(tail, data + pageAt + parts.page.size(), kTailBytes);
    if ((seed >> 3) % 4 == 0) {
        tail[0] = static_cast<std::uint8_t>(seed >> 5);               // the mode
        tail[kTailBytes - 1] = static_cast<std::uint8_t>(seed >> 13); // the options
    }
    const std::size_t pageSize = LLVMFuzzerMutate(data + pageAt, parts.page.size(), maxSize - pageAt - kTailBytes);
    std::memcpy(data + pageAt + pageSize, tail, kTailBytes);
    return pageAt + pageSize + kTailBytes;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FormatterCache formatters;
    static PageBuffer pageBuffer;
    static std::string result, whole;

    const Parts parts = Cut(data, size);
    const bf::CHtmlFormatter& formatter = formatters.For(parts.lists);
    const std::string_view page = pageBuffer.Hold(parts.page);

    const bool upper = parts.options & 1, indent = parts.options & 2;
    bf::CleanOptions clean = bf::CleanOptions::FromFlags(upper, indent);
    clean.m_bRenderSafe = parts.renderSafe;
    const std::size_t chunk = kPieceBytes[(parts.options >> 2) % std::size(kPieceBytes)];
    const bf::ScanLanes lanes = kLanes[parts.options >> 6];

    const bool ok = formatter.FormatBytes(page, result, clean, chunk, lanes, parts.blockBytes);
    const std::optional<std::string> model = bf::test::ReferenceFormat(page, formatter, clean);
    Expect(model.has_value() == ok);
    if (!ok) {
        // What a refused page leaves is the blocks handed over before the refusal, and where the
        // pass hands a block over depends on its pieces: one result must begin the other.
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

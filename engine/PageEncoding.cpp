// SPDX-License-Identifier: MIT
#include "engine/PageEncoding.h"

namespace bf {

std::size_t CharLengthAtEnd(const std::uint8_t* p, const std::uint8_t* end, PageEncoding enc)
{
    const std::size_t n = CharLengthAt(p, end, enc);
    if (n == 0 && enc == PageEncoding::Utf8)
        return 1;
    return n;
}

namespace {

/// Calls `single(byte&)` for every byte that is a character of its own; multi-byte characters
/// are stepped over whole. A character cut off by the end of the text is stepped over too.
template <typename F>
void ForEachSingleByte(std::uint8_t* p, std::uint8_t* end, PageEncoding enc, F single)
{
    while (p < end) {
        std::size_t n = CharLengthAt(p, end, enc);
        if (n == 0)
            n = static_cast<std::size_t>(end - p);
        if (n == 1)
            single(*p);
        p += n;
    }
}

} // namespace

void RecaseTagName(std::string& text, bool upper, PageEncoding enc)
{
    RecaseTagName(reinterpret_cast<std::uint8_t*>(text.data()), text.size(), upper, enc);
}

void RecaseTagName(std::uint8_t* p, std::size_t size, bool upper, PageEncoding enc)
{
    std::uint8_t* const end = p + size;
    const auto recase = [upper](std::uint8_t& b) {
        if (IsAsciiLetter(b))
            b = upper ? (b & ~0x20) : (b | 0x20);
    };
    // Nearly every tag name is plain ASCII, where every byte is a character of its own.
    bool ascii = true;
    for (const std::uint8_t* q = p; q < end; ++q)
        ascii &= *q < 0x80;
    if (ascii) {
        for (; p < end; ++p)
            recase(*p);
        return;
    }
    ForEachSingleByte(p, end, enc, recase);
}

std::string FoldTagName(std::string_view text, PageEncoding enc)
{
    std::string folded(text);
    RecaseTagName(folded, true, enc);
    return folded;
}

bool TagNamesEqual(std::string_view a, std::string_view b, PageEncoding enc)
{
    return a.size() == b.size() && FoldTagName(a, enc) == FoldTagName(b, enc);
}

} // namespace bf

// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ByteScanner.h"
#include "engine/PageEncoding.h"

#include <cstddef>
#include <cstdint>

namespace bf::safe {

/// Where an attribute of the form «name="value"» or «name='value'» stands: its "=" and the
/// byte after its closing quote mark. `equals` is null for any other form.
struct QuotedAttributeSpan
{
    const std::uint8_t* equals = nullptr;
    const std::uint8_t* end = nullptr;
};

/// The attribute at `p` when it has that form, with a name that holds no "/" and a value that
/// holds no line end: the browser's tokenizer reads such an attribute in one way only, and it is
/// copied as it stands. A quote mark of the other kind is a character of the value. On a page of
/// two-byte characters (`enc`) the name holds no byte from 0x80 up, and each character of the
/// value is stepped over whole, as the character rules read it, so that its trail byte, whatever
/// it is, never ends the value; `wide` is set when the value held one.
template <class V>
[[gnu::always_inline]] inline QuotedAttributeSpan QuotedAttributeAt(const std::uint8_t* p, const std::uint8_t* end,
                                                                    PageEncoding enc, bool& wide)
{
    using Scan = scan::Scanner<V>;
    using NameEnds = scan::ByteSet<' ', '\t', '\n', '\r', '\f', '>', '/', '='>;
    using DoubleQuotedEnds = scan::ByteSet<'"', '\n', '\r'>;
    using SingleQuotedEnds = scan::ByteSet<'\'', '\n', '\r'>;
    const bool twoByte = enc != PageEncoding::Utf8;
    if (NameEnds::kTable[*p] || (twoByte && *p >= 0x80))
        return {};
    const std::uint8_t* const equals = Scan::template Find<NameEnds>(p + 1, end, twoByte);
    if (end - equals < 3 || *equals != '=' || (equals[1] != '"' && equals[1] != '\''))
        return {};
    const std::uint8_t quote = equals[1];
    const std::uint8_t* close = equals + 2;
    for (;;) {
        close = quote == '"' ? Scan::template Find<DoubleQuotedEnds>(close, end, twoByte)
                             : Scan::template Find<SingleQuotedEnds>(close, end, twoByte);
        if (!twoByte || close == end || *close < 0x80)
            break; // under UTF-8 every stop is the value's end or a line end
        const std::size_t n = CharLengthAt(close, end, enc);
        if (n == 0)
            return {}; // cut off: the rest of the page decides
        close += n;
        wide = true;
    }
    if (close == end || *close != quote)
        return {};
    return {equals, close + 1};
}

/// The attribute name [p, q) is "style", in any case.
[[gnu::always_inline]] inline bool IsStyleName(const std::uint8_t* p, const std::uint8_t* q)
{
    return q - p == 5 && (p[0] | 0x20) == 's' && (p[1] | 0x20) == 't' && (p[2] | 0x20) == 'y' && (p[3] | 0x20) == 'l' &&
           (p[4] | 0x20) == 'e';
}

} // namespace bf::safe

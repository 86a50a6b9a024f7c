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

/// The "=" of the attribute at `p` when its name holds no "/" and (with `twoByte`) no byte from
/// 0x80 up, and a quote mark follows the "="; null for any other.
template <class V>
[[gnu::always_inline]] inline const std::uint8_t* AttributeEqualsAt(const std::uint8_t* p, const std::uint8_t* end,
                                                                    bool twoByte)
{
    using NameEnds = scan::ByteSet<' ', '\t', '\n', '\r', '\f', '>', '/', '='>;
    if (NameEnds::kTable[*p] || (twoByte && *p >= 0x80))
        return nullptr;
    const std::uint8_t* const equals = scan::Scanner<V>::template Find<NameEnds>(p + 1, end, twoByte);
    if (end - equals < 3 || *equals != '=' || (equals[1] != '"' && equals[1] != '\''))
        return nullptr;
    return equals;
}

/// The first byte from `p` that may end a value quoted by `quote`: the quote mark or a line end,
/// and with `stopHigh` a byte from 0x80 up.
template <class V>
[[gnu::always_inline]] inline const std::uint8_t* QuotedValueStop(const std::uint8_t* p, const std::uint8_t* end,
                                                                  std::uint8_t quote, bool stopHigh)
{
    using Scan = scan::Scanner<V>;
    using DoubleQuotedEnds = scan::ByteSet<'"', '\n', '\r'>;
    using SingleQuotedEnds = scan::ByteSet<'\'', '\n', '\r'>;
    return quote == '"' ? Scan::template Find<DoubleQuotedEnds>(p, end, stopHigh)
                        : Scan::template Find<SingleQuotedEnds>(p, end, stopHigh);
}

/// The attribute at `p` when it has that form, with a name that holds no "/" and a value that
/// holds no line end and (with `twoByte`, on a page of two-byte characters) no byte from 0x80
/// up: the browser's tokenizer reads such an attribute in one way only, and it is copied as it
/// stands. A quote mark of the other kind is a character of the value.
template <class V>
[[gnu::always_inline]] inline QuotedAttributeSpan QuotedAttributeAt(const std::uint8_t* p, const std::uint8_t* end,
                                                                    bool twoByte)
{
    const std::uint8_t* const equals = AttributeEqualsAt<V>(p, end, twoByte);
    if (equals == nullptr)
        return {};
    const std::uint8_t quote = equals[1];
    const std::uint8_t* const close = QuotedValueStop<V>(equals + 2, end, quote, twoByte);
    if (close == end || *close != quote)
        return {};
    return {equals, close + 1};
}

/// The same on a page of two-byte characters of `enc`, where the value may hold such characters:
/// each is stepped over whole, as the character rules read it, so that its trail byte, whatever
/// it is, never ends the value. `wide` is set when the value held one.
template <class V>
[[gnu::always_inline]] inline QuotedAttributeSpan
QuotedAttributeOfCharsAt(const std::uint8_t* p, const std::uint8_t* end, PageEncoding enc, bool& wide)
{
    const std::uint8_t* const equals = AttributeEqualsAt<V>(p, end, true);
    if (equals == nullptr)
        return {};
    const std::uint8_t quote = equals[1];
    const std::uint8_t* close = equals + 2;
    for (;;) {
        close = QuotedValueStop<V>(close, end, quote, true);
        if (close == end || *close < 0x80)
            break;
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

} // namespace bf::safe

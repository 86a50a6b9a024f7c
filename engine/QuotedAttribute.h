// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ByteScanner.h"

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
/// holds no line end and (with `twoByte`, on a page of two-byte characters) no byte from 0x80
/// up: the browser's tokenizer reads such an attribute in one way only, and it is copied as it
/// stands. A quote mark of the other kind is a character of the value.
template <class V>
[[gnu::always_inline]] inline QuotedAttributeSpan QuotedAttributeAt(const std::uint8_t* p, const std::uint8_t* end,
                                                                    bool twoByte)
{
    using Scan = scan::Scanner<V>;
    using NameEnds = scan::ByteSet<' ', '\t', '\n', '\r', '\f', '>', '/', '='>;
    using DoubleQuotedEnds = scan::ByteSet<'"', '\n', '\r'>;
    using SingleQuotedEnds = scan::ByteSet<'\'', '\n', '\r'>;
    if (NameEnds::kTable[*p] || (twoByte && *p >= 0x80))
        return {};
    const std::uint8_t* const equals = Scan::template Find<NameEnds>(p + 1, end, twoByte);
    if (end - equals < 3 || *equals != '=' || (equals[1] != '"' && equals[1] != '\''))
        return {};
    const std::uint8_t quote = equals[1];
    const std::uint8_t* const close = quote == '"' ? Scan::template Find<DoubleQuotedEnds>(equals + 2, end, twoByte)
                                                   : Scan::template Find<SingleQuotedEnds>(equals + 2, end, twoByte);
    if (close == end || *close != quote)
        return {};
    return {equals, close + 1};
}

} // namespace bf::safe

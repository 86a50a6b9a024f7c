// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ByteScanner.h"
#include "engine/PageEncoding.h"

#include <cstddef>
#include <cstdint>

namespace bf::scan {

/// Scanner::CopyRun over the characters of a page of `enc`: under UTF-8 no byte of a longer
/// character equals one of a set, so its bytes go as they are; under the two-byte rules a trail
/// byte may look like anything, so those characters are stepped over whole, a block at a time
/// where the scanner can, else one by one. A character that `end` cuts off ends the run, as does
/// `outEnd`; `blank` as for CopyRun, false after a character of two bytes.
template <class V, class Set, bool Squeeze>
[[gnu::always_inline]] inline const std::uint8_t* CopyCharRun(const std::uint8_t* p, const std::uint8_t* end,
                                                              char*& out, char* outEnd, PageEncoding enc, bool& blank)
{
    using Scan = Scanner<V>;
    if (enc == PageEncoding::Utf8)
        return Scan::template CopyRun<Set, Squeeze>(p, end, out, outEnd, false, blank);
    p = Scan::template CopyTwoByteRun<Set, Squeeze>(p, end, out, outEnd, enc == PageEncoding::ShiftJis, blank);
    for (;;) {
        p = Scan::template CopyRun<Set, Squeeze>(p, end, out, outEnd, true, blank);
        const std::uint8_t* const from = p;
        while (p < end && *p >= 0x80 && outEnd - out >= 2) {
            const std::size_t n = CharLengthAt(p, end, enc);
            if (n == 0)
                break;
            out[0] = static_cast<char>(p[0]); // n is 1 or 2
            out[1] = static_cast<char>(p[n - 1]);
            out += n;
            p += n;
        }
        if (p == from)
            return p;
        blank = false;
    }
}

} // namespace bf::scan

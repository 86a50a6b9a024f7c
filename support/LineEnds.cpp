// SPDX-License-Identifier: MIT
#include "support/LineEnds.h"

#include "support/NoThrow.h"

#include <algorithm>

namespace bf {

// Turns line ends into CR LF in one pass over the bytes; the value form wraps the throwing append.
std::string ToCrLf(std::string_view text)
{
    return detail::NoThrow([&] {
        std::string out;
        detail::AppendCrLf(out, text);
        return out;
    });
}

void detail::AppendCrLf(std::string& out, std::string_view text)
{
    // Each LF adds one byte, so "a\nb" reserves 3 + 1 = 4; dropped CRs only leave room over.
    out.reserve(out.size() + text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    for (const char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
}

} // namespace bf

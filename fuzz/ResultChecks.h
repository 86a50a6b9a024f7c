// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bf::fuzz {

/// The bytes that no rule may add, drop or move: all but blanks and line breaks, letters in capitals.
inline std::string Skeleton(std::string_view bytes)
{
    std::string s;
    s.reserve(bytes.size());
    for (char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        s += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return s;
}

/// The longest run of tabs in `s`.
inline std::size_t LongestTabRun(std::string_view s)
{
    std::size_t longest = 0, run = 0;
    for (char c : s) {
        run = c == '\t' ? run + 1 : 0;
        longest = run > longest ? run : longest;
    }
    return longest;
}

} // namespace bf::fuzz

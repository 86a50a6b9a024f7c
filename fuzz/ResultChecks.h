// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace bf::fuzz {

/// Whether `a` and `b` hold the same bytes in the same order once blanks and line breaks are left
/// out and letters are read as capitals: the bytes that no rule may add, drop or move.
inline bool SameSkeleton(std::string_view a, std::string_view b)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && blank(a[i]))
            ++i;
        while (j < b.size() && blank(b[j]))
            ++j;
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (upper(a[i++]) != upper(b[j++]))
            return false;
    }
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

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace bf::fuzz {

/// Whether `a` and `b` hold the same bytes in the same order once blanks and line breaks are left
/// out and letters are read as capitals: the bytes that no rule may add, drop or move.
/// Runs of bytes that stand alike in both are passed over eight at a time: the skeleton of a
/// concatenation is the concatenation of the skeletons, so equal runs leave the answer as it was.
/// They are compared as words, not with memcmp: the fuzz build makes every memcmp a call, which
/// libFuzzer's hook then traces.
inline bool SameSkeleton(std::string_view a, std::string_view b)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    const auto word = [](const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i + 8 <= a.size() && j + 8 <= b.size() && word(a.data() + i) == word(b.data() + j)) {
            i += 8;
            j += 8;
        }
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
    std::size_t longest = 0;
    for (std::size_t at = s.find('\t'); at != std::string_view::npos;) {
        const std::size_t end = s.find_first_not_of('\t', at);
        const std::size_t run = (end == std::string_view::npos ? s.size() : end) - at;
        longest = run > longest ? run : longest;
        at = end == std::string_view::npos ? end : s.find('\t', end);
    }
    return longest;
}

} // namespace bf::fuzz

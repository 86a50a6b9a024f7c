// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bf {

/// The most tabs written before a line, however deep the blocks nest. Content nested deeper is
/// written at this indentation while the depth itself still counts, so closing tags balance and
/// come back to the indentation they opened at once they are below it. Readable pages stay well
/// within it (real documentation pages nest their blocks up to 22 deep); pages that leave
/// closing tags out, as legacy tables leave out </tr>, nest ever deeper, and without a bound
/// their results grew with the square of their size. With it, a result is at most about
/// kMaxIndentTabs / 2 times its page.
inline constexpr std::int64_t kMaxIndentTabs = 32;

/// kMaxIndentTabs tabs, to copy the indentation from.
inline constexpr std::array<char, kMaxIndentTabs> kIndentTabs = [] {
    std::array<char, kMaxIndentTabs> tabs{};
    tabs.fill('\t');
    return tabs;
}();

/// The number of tabs written for `depth`: none at or below 0, at most kMaxIndentTabs.
[[gnu::always_inline]] constexpr std::size_t IndentTabsFor(std::int64_t depth)
{
    return static_cast<std::size_t>(depth <= 0 ? 0 : depth < kMaxIndentTabs ? depth : kMaxIndentTabs);
}

} // namespace bf

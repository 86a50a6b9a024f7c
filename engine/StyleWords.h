// SPDX-License-Identifier: MIT
// The words of a style attribute's value that the render-safe mode looks for. A template of the
// scanner's lanes: included, as the scanner is, where the code of each instruction set is compiled.
#pragma once

#include "engine/ByteScanner.h"
#include "engine/RenderSafeElements.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bf::safe {

/// What a style attribute's value names, of what tells how the browser lays out and shows white
/// space: "display", "float" or "position" (`layout`), "white-space" (`space`), in any case.
struct StyleWords
{
    bool layout = false;
    bool space = false;
};

/// The words the value [p, q) names. The scanner of lanes `V` finds the bytes that may begin
/// one: most bytes of a style begin none.
template <class V>
StyleWords StyleWordsOf(const std::uint8_t* p, const std::uint8_t* q)
{
    using Starts = scan::ByteSet<'d', 'D', 'f', 'F', 'p', 'P', 'w', 'W'>;
    const auto at = [q](const std::uint8_t* from, std::string_view word) {
        if (q - from < static_cast<std::ptrdiff_t>(word.size()))
            return false;
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (AsciiLower(from[k]) != word[k])
                return false;
        }
        return true;
    };
    StyleWords words;
    for (p = scan::Scanner<V>::template Find<Starts>(p, q, false); p < q;
         p = scan::Scanner<V>::template Find<Starts>(p + 1, q, false)) {
        switch (AsciiLower(*p)) {
        case 'd':
            words.layout = words.layout || at(p, "display");
            break;
        case 'f':
            words.layout = words.layout || at(p, "float");
            break;
        case 'p':
            words.layout = words.layout || at(p, "position");
            break;
        default: // 'w'
            words.space = words.space || at(p, "white-space");
            break;
        }
    }
    return words;
}

} // namespace bf::safe

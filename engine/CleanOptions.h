// SPDX-License-Identifier: MIT
#pragma once

namespace bf {

/// The user options that change the engine's output, handed to every cleaning call as one value.
struct CleanOptions
{
    /// Tag names in capitals (true) or in small letters (false).
    bool m_bUpper = false;
    /// No indentation tabs; line breaks are inserted all the same.
    bool m_bNoTab = false;
    /// Only changes that no browser shows: blanks that render are kept, quoted values and the
    /// content of text areas copied as they are, line breaks inserted only beside blocks.
    bool m_bRenderSafe = false;

    /// Whether indentation tabs are written: what the pass itself asks.
    constexpr bool Indent() const { return !m_bNoTab; }

    /// The options a call with the two flags means: tag names in capitals, indentation written.
    static constexpr CleanOptions FromFlags(bool upperCaseTags, bool indent) { return {upperCaseTags, !indent}; }
};

} // namespace bf

// SPDX-License-Identifier: MIT
#pragma once

namespace bf {

/// The two user options that change the engine's output.
struct CleanOptions
{
    /// Tag names in capitals (true) or in small letters (false).
    bool m_bUpper = false;
    /// No indentation tabs; line breaks are inserted all the same.
    bool m_bNoTab = false;
};

} // namespace bf

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace bf {

/// What became of one page of a command-line run.
enum class PageFate
{
    Changed,   ///< cleaned in place, written out, or (looking only) it would change
    Unchanged, ///< its result equals it: nothing was written
    Failed,    ///< left as it is, for `m_strReason`
};

/// One page's outcome as a worker hands it over, with what it prints to the output.
struct PageOutcome
{
    PageFate m_fate = PageFate::Failed;
    std::string m_strReason;
    std::int64_t m_nBefore = 0;
    std::int64_t m_nAfter = 0;
    std::string m_strOutput;     ///< its lines of --check, its diff, its result
    bool m_bOutputLater = false; ///< too large to hold: made while it is printed
};

} // namespace bf

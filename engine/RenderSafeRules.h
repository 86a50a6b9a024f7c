// SPDX-License-Identifier: MIT
#pragma once

#include "engine/FormatState.h"

#include <cstddef>
#include <cstdint>

namespace bf {

/// The bytes after a "<" that the render-safe mode reads before it takes the "<": enough to tell
/// a comment or CDATA section from a tag, and every element name it knows from a longer one.
inline constexpr std::ptrdiff_t kRenderSafeLookahead = 16;

/// Runs the render-safe mode's rules over [p, end) as CFormatPass::Process does, in place of
/// the default rules' state machine. Returns where it stopped: `end`, a character that `end`
/// cuts off, or a "<" or CR whose following bytes `end` cuts off; with `last` the page ends at
/// `end`. Null when the page ends inside a two-byte character or the sink failed.
const std::uint8_t* RunRenderSafe(FormatState& s, const std::uint8_t* p, const std::uint8_t* end, bool last);

/// Writes what the page left open in the render-safe mode (its last gap, a name being
/// collected); returns the write position.
char* FinishRenderSafe(FormatState& s, char* o);

} // namespace bf

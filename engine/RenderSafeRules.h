// SPDX-License-Identifier: MIT
#pragma once

#include "engine/FormatMachines.h"
#include "engine/FormatState.h"

#include <cstddef>
#include <cstdint>

namespace bf {

/// The bytes after a "<" that the render-safe mode reads before it takes the "<": enough to tell
/// a comment or CDATA section from a tag, and every element name it knows from a longer one.
inline constexpr std::ptrdiff_t kRenderSafeLookahead = 16;

/// The render-safe mode's rules compiled for `lanes` (Best, or a set the processor lacks, gives
/// the widest it has, as MachineFor). Each runs them over [p, end) as CFormatPass::Process does:
/// the state machine under the mode's rules (RenderSafeTextRules) where it takes the page, the
/// mode's own rules (RenderSafeMachine.h) elsewhere. Returns where it stopped: `end`, a
/// character that `end` cuts off, or a "<" or CR whose following bytes `end` cuts off; with
/// `last` the page ends at `end`. Null when the page ends inside a two-byte character or the
/// sink failed.
FormatMachineRun RenderSafeFor(ScanLanes lanes);

// Each is defined in a translation unit compiled for its instruction set; null where this build
// has none.
FormatMachineRun ScalarRenderSafe();
FormatMachineRun Sse2RenderSafe();
FormatMachineRun Avx2RenderSafe();

/// Writes what the page left open in the render-safe mode (its last gap, a name being
/// collected); returns the write position.
char* FinishRenderSafe(FormatState& s, char* o);

} // namespace bf

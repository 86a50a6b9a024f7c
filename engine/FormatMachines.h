// SPDX-License-Identifier: MIT
#pragma once

#include "engine/FormatState.h"

#include <cstdint>

namespace bf {

/// The instruction sets the state machine is compiled for.
enum class ScanLanes : std::uint8_t
{
    Best, ///< the widest that the processor has
    Scalar,
    Sse2,
    Avx2,
};

/// One compiled state machine: runs the rules over [p, end) as CFormatPass::Process does.
using FormatMachineRun = const std::uint8_t* (*)(FormatState& state, const std::uint8_t* p, const std::uint8_t* end,
                                                 bool last);

/// Whether this build and this processor can run `lanes`.
bool LanesAvailable(ScanLanes lanes);

/// The machine for `lanes` and the page's encoding; Best, or a set the processor lacks, gives the
/// widest it has.
FormatMachineRun MachineFor(ScanLanes lanes, PageEncoding encoding);

// Each is defined in its own translation unit, compiled for its instruction set; null where this
// build has no such machine.
FormatMachineRun ScalarFormatMachine(PageEncoding encoding);
FormatMachineRun Sse2FormatMachine(PageEncoding encoding);
FormatMachineRun Avx2FormatMachine(PageEncoding encoding);

} // namespace bf

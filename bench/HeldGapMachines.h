// SPDX-License-Identifier: MIT
// The state machine of gap_bench's rules for one instruction set, compiled where the engine's own
// machines are compiled for it (HeldGapMachinesAvx2.cpp for AVX2).
#pragma once

#include "engine/FormatMachines.h"

namespace bf::bench {

/// Each the machine for pages read as UTF-8; null where the build has no machine of the lanes.
struct HeldGapMachines
{
    FormatMachineRun defaultRules = nullptr;
    FormatMachineRun everyGapFree = nullptr;
    FormatMachineRun sidesFromLists = nullptr;
    FormatMachineRun sidesFromElements = nullptr;
};

/// The machines of AVX2 on x86-64 (null members on a processor without it), else of the scalar
/// lanes: the engine's choice on the processors it mostly runs on.
HeldGapMachines BestHeldGapMachines();
HeldGapMachines Avx2HeldGapMachines();
HeldGapMachines ScalarHeldGapMachines();

} // namespace bf::bench

// SPDX-License-Identifier: MIT
// gap_bench's machines, compiled for AVX2 as FormatMachineAvx2.cpp compiles the engine's. The
// rules and the render-safe mode's lookups are compiled here too, and nowhere else in the bench:
// a copy for the baseline would be as likely to be the one the machines call.
#include "bench/HeldGapMachines.h"

#include "engine/ByteLanes.h"
#include "engine/FormatRules.h"
#include "engine/FormatState.h"
#include "engine/Indentation.h"

#if defined(__x86_64__)

BF_BEGIN_AVX2

#include "bench/HeldGapMachinesOf.h"

#include "engine/ByteScanner.h"

namespace bf::bench {

HeldGapMachines Avx2HeldGapMachines()
{
    return HeldGapMachinesOf<lanes::Avx2Lanes>();
}

HeldGapMachines ScalarHeldGapMachines()
{
    return {};
}

} // namespace bf::bench

BF_END_AVX2

#else

#include "bench/HeldGapMachinesOf.h"

namespace bf::bench {

HeldGapMachines Avx2HeldGapMachines()
{
    return {};
}

HeldGapMachines ScalarHeldGapMachines()
{
    return HeldGapMachinesOf<lanes::ScalarLanes>();
}

} // namespace bf::bench

#endif

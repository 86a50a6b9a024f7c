// SPDX-License-Identifier: MIT
// The state machine compiled for AVX2. Everything it includes from elsewhere is included first,
// for the baseline: only the machine's own code, below the pragma, may use AVX2, and it runs
// only where the processor has it (MachineFor).
#include "engine/ByteLanes.h"
#include "engine/FormatMachines.h"
#include "engine/FormatRules.h"
#include "engine/FormatState.h"
#include "engine/Indentation.h"
#include "engine/PageEncoding.h"
#include "engine/RenderSafeElements.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__x86_64__)

BF_BEGIN_AVX2

// The scanner and the machine are templates: compiled here for AVX2.
#include "engine/ByteScanner.h"
#include "engine/FormatMachine.h"

namespace bf {

FormatMachineRun Avx2FormatMachine(PageEncoding encoding)
{
    return MachineOfLanes<lanes::Avx2Lanes>(encoding);
}

} // namespace bf

BF_END_AVX2

#else

namespace bf {

FormatMachineRun Avx2FormatMachine(PageEncoding)
{
    return nullptr;
}

} // namespace bf

#endif

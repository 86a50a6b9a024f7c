// SPDX-License-Identifier: MIT
#include "engine/FormatMachines.h"

#if defined(__x86_64__)
#include "engine/FormatMachine.h"

namespace bf {

FormatMachineRun Sse2FormatMachine()
{
    return &FormatMachine<lanes::Sse2Lanes>::Run;
}

} // namespace bf
#else
namespace bf {

FormatMachineRun Sse2FormatMachine()
{
    return nullptr;
}

} // namespace bf
#endif

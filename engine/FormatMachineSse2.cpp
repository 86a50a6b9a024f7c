// SPDX-License-Identifier: MIT
#include "engine/FormatMachines.h"

#if defined(__x86_64__)
#include "engine/FormatMachine.h"

namespace bf {

FormatMachineRun Sse2FormatMachine(PageEncoding encoding)
{
    return MachineOfLanes<lanes::Sse2Lanes>(encoding);
}

} // namespace bf
#else
namespace bf {

FormatMachineRun Sse2FormatMachine(PageEncoding)
{
    return nullptr;
}

} // namespace bf
#endif

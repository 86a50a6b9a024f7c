// SPDX-License-Identifier: MIT
#include "engine/FormatMachines.h"

#if defined(__x86_64__)
#include "engine/FormatMachine.h"

namespace bf {

FormatMachineRun Sse2FormatMachine(bool twoByte)
{
    return twoByte ? &FormatMachine<lanes::Sse2Lanes, true>::Run : &FormatMachine<lanes::Sse2Lanes, false>::Run;
}

} // namespace bf
#else
namespace bf {

FormatMachineRun Sse2FormatMachine(bool)
{
    return nullptr;
}

} // namespace bf
#endif

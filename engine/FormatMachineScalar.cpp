// SPDX-License-Identifier: MIT
#include "engine/FormatMachine.h"
#include "engine/FormatMachines.h"

namespace bf {

// Stands outside any platform guard, so builds for every processor have this machine.
FormatMachineRun ScalarFormatMachine(PageEncoding encoding)
{
    return MachineOfLanes<lanes::ScalarLanes>(encoding);
}

} // namespace bf

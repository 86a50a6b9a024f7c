// SPDX-License-Identifier: MIT
#include "engine/FormatMachine.h"
#include "engine/FormatMachines.h"

namespace bf {

FormatMachineRun ScalarFormatMachine()
{
    return &FormatMachine<lanes::ScalarLanes>::Run;
}

} // namespace bf

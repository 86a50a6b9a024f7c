// SPDX-License-Identifier: MIT
#include "engine/FormatMachine.h"
#include "engine/FormatMachines.h"

namespace bf {

FormatMachineRun ScalarFormatMachine(bool twoByte)
{
    return twoByte ? &FormatMachine<lanes::ScalarLanes, true>::Run : &FormatMachine<lanes::ScalarLanes, false>::Run;
}

} // namespace bf

// SPDX-License-Identifier: MIT
// gap_bench's machines of lanes `V`: included where they are compiled for `V`'s instruction set.
#pragma once

#include "bench/HeldGapMachines.h"

#include "engine/FormatMachine.h"
#include "tests/engine/HeldGapRules.h"

namespace bf::bench {

template <class V>
HeldGapMachines HeldGapMachinesOf()
{
    return {&FormatMachine<V, PageEncoding::Utf8, DefaultRules>::Run,
            &FormatMachine<V, PageEncoding::Utf8, test::EveryGapFree>::Run,
            &FormatMachine<V, PageEncoding::Utf8, test::GapsFreeBesideBlocks>::Run,
            &FormatMachine<V, PageEncoding::Utf8, test::GapsFreeBesideElementBlocks>::Run};
}

} // namespace bf::bench

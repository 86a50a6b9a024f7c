// SPDX-License-Identifier: MIT
// The byte sets' check compiled for AVX2, as the state machine is (FormatMachineAvx2.cpp).
#include "engine/ByteLanes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#if defined(BF_HAVE_X86_LANES)

BF_BEGIN_AVX2

#include "tests/engine/ByteSetCheck.h"

std::vector<std::string> bf::scan::check::Avx2MismatchesOfEverySet()
{
    return MismatchesOfEverySet<lanes::Avx2Lanes>();
}

std::string bf::scan::check::Avx2TwoByteRunMismatch()
{
    return TwoByteRunMismatch<lanes::Avx2Lanes>();
}

BF_END_AVX2

#endif

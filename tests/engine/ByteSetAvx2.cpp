// SPDX-License-Identifier: MIT
// The byte sets' check compiled for AVX2, as the state machine is (FormatMachineAvx2.cpp).
#include "engine/ByteLanes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#if defined(BF_HAVE_X86_LANES)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "tests/engine/ByteSetCheck.h"

std::vector<std::string> bf::scan::check::Avx2MismatchesOfEverySet()
{
    return MismatchesOfEverySet<lanes::Avx2Lanes>();
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif

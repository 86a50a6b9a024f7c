// SPDX-License-Identifier: MIT
// The render-safe mode's rules compiled for AVX2. Everything they include from elsewhere is
// included first, for the baseline: only the rules' own code and the scanner's templates, below
// the pragma, may use AVX2, and they run only where the processor has it (RenderSafeFor).
#include "engine/ByteLanes.h"
#include "engine/FormatMachines.h"
#include "engine/FormatRules.h"
#include "engine/FormatState.h"
#include "engine/Indentation.h"
#include "engine/PageEncoding.h"
#include "engine/RenderSafeElements.h"
#include "engine/RenderSafeRules.h"
#include "engine/ShortName.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#if defined(__x86_64__)
BF_BEGIN_AVX2
// The scanner and the rules are templates: compiled here for AVX2.
#include "engine/ByteScanner.h"
#include "engine/CharRunCopy.h"
#include "engine/FormatMachine.h"
#include "engine/QuotedAttribute.h"
#include "engine/RenderSafeMachine.h"
#include "engine/StyleWords.h"

namespace bf {

FormatMachineRun Avx2RenderSafe()
{
    return &safe::RunSafeRules<lanes::Avx2Lanes>;
}

} // namespace bf
BF_END_AVX2
#else
namespace bf {

FormatMachineRun Avx2RenderSafe()
{
    return nullptr;
}

} // namespace bf
#endif

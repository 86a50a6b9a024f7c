// SPDX-License-Identifier: MIT
#include "engine/RenderSafeRules.h"

#include "engine/RenderSafeMachine.h"

namespace bf {

char* FinishRenderSafe(FormatState& s, char* o)
{
    // What is left open takes no scanner.
    safe::SafeRules<lanes::ScalarLanes> rules(s, o);
    rules.End();
    rules.Save();
    return rules.Out();
}

FormatMachineRun ScalarRenderSafe()
{
    return &safe::RunSafeRules<lanes::ScalarLanes>;
}

FormatMachineRun Sse2RenderSafe()
{
#if defined(BF_HAVE_X86_LANES)
    return &safe::RunSafeRules<lanes::Sse2Lanes>;
#else
    return nullptr;
#endif
}

FormatMachineRun RenderSafeFor(ScanLanes lanes)
{
    if (lanes == ScanLanes::Best || !LanesAvailable(lanes)) {
        // The widest the processor has, as for the default rules.
        for (const ScanLanes widest : {ScanLanes::Avx2, ScanLanes::Sse2}) {
            if (LanesAvailable(widest))
                return RenderSafeFor(widest);
        }
        return ScalarRenderSafe();
    }
    switch (lanes) {
    case ScanLanes::Sse2:
        return Sse2RenderSafe();
    case ScanLanes::Avx2:
        return Avx2RenderSafe();
    default:
        return ScalarRenderSafe();
    }
}

} // namespace bf

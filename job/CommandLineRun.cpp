// SPDX-License-Identifier: MIT
// A plain run of the command line: each page cleaned and replaced in turn, as the batch always
// did. Looking before writing, the filter, standard output, jobs and the summary come on top.
#include "job/CommandLineRun.h"

#include "job/CBatchRun.h"
#include "job/CMainApp.h"

namespace bf {

int RunCommandLine(const CommandLineRequest& request, std::FILE*, std::FILE* err)
{
    if (request.m_action != PageAction::Replace) {
        std::fputs("brackenfold: --check, --diff, --stdout and '-' are not available in this build\n", err);
        return kExitUsage;
    }
    int status = kExitCleaned;
    for (const RefusedArgument& refused : request.m_refused) {
        std::fprintf(err, "brackenfold: %s: %s, skipped\n", refused.m_strArgument.c_str(), refused.m_strReason.c_str());
        status = kExitSomeFailed;
    }
    if (request.m_pages.empty())
        return status;
    const CBatchRun batch(request.m_lists, request.m_options);
    for (const std::string& page : request.m_pages) {
        const BatchFileOutcome outcome = batch.CleanInPlace(page);
        if (!outcome.m_bCleaned) {
            std::fprintf(err, "brackenfold: %s: %s\n", page.c_str(), outcome.m_strReason.c_str());
            status = kExitSomeFailed;
        }
    }
    return status;
}

} // namespace bf

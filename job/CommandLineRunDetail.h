// SPDX-License-Identifier: MIT
#pragma once

#include "job/CommandLineRun.h"
#include "job/RunReport.h"

#include <chrono>
#include <cstdio>

namespace bf {

/// RunCommandLine with the filter reading `in` and progress shown as `progress` says.
int RunCommandLineOn(const CommandLineRequest& request, int in, std::FILE* out, std::FILE* err,
                     const ProgressTiming& progress = {});

/// How many pages a run of `request` cleans at once: its m_nJobs, else the processors this
/// process may run on; never more than it has pages.
unsigned JobsFor(const CommandLineRequest& request);

} // namespace bf

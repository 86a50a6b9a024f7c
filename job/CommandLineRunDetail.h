// SPDX-License-Identifier: MIT
#pragma once

#include "job/CommandLineRun.h"

#include <chrono>
#include <cstdio>

namespace bf {

/// After how long a run on a terminal shows its progress.
inline constexpr std::chrono::milliseconds kProgressAfter{1000};

/// RunCommandLine with the filter reading `in` and progress shown after `progressAfter`.
int RunCommandLineOn(const CommandLineRequest& request, int in, std::FILE* out, std::FILE* err,
                     std::chrono::milliseconds progressAfter = kProgressAfter);

/// How many pages a run of `request` cleans at once: its m_nJobs, else the processors this
/// process may run on; never more than it has pages.
unsigned JobsFor(const CommandLineRequest& request);

} // namespace bf

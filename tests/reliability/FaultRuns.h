// SPDX-License-Identifier: MIT
// Runs under injected faults: the real program with the fault shim preloaded, and the window's
// cleaning job in this process, plus what the window's "apply all" does with its results.
#pragma once

#include "engine/CleanOptions.h"
#include "job/PageState.h"
#include "job/TagListFiles.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bf::test {

using EnvList = std::vector<std::pair<std::string, std::string>>;

struct ProgramRun
{
    int status = -1;      ///< exit status, or 128 + signal
    std::string output;   ///< standard output and error
    long long faults = 0; ///< faults the shim injected
};

/// Runs `program` with `args` and the fault shim preloaded, `env` added to this process's
/// environment for the child only.
ProgramRun RunWithFaults(const std::string& program, const std::vector<std::string>& args, const EnvList& env);

/// What the window's job reported of each row: for a row cleaned, the state its page was in when
/// it was read, which the window keeps with the row; none for a row not cleaned.
using JobRows = std::vector<std::optional<PageState>>;

/// The window's job over `paths` (every item checked) in this process, to its end.
JobRows RunCleaningJob(const std::vector<std::string>& paths, const TagListTexts& texts, const CleanOptions& options);

/// Puts each result reported cleaned in its source's place, as "apply all" does. How many.
int ApplyResults(const std::vector<std::string>& paths, const JobRows& cleaned);

/// The path of the fault shim library.
const char* FaultShimPath();

} // namespace bf::test

// SPDX-License-Identifier: MIT
// Runs under injected faults: the real program with the fault shim preloaded, and the window's
// cleaning job in this process, plus what the window's "apply all" does with its results.
#pragma once

#include "job/TagListFiles.h"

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

/// The window's job over `paths` (every item checked) in this process, to its end. The rows the
/// job reported cleaned.
std::vector<bool> RunCleaningJob(const std::vector<std::string>& paths, const TagListTexts& texts, bool upper,
                                 bool indent);

/// Puts each result reported cleaned in its source's place, as "apply all" does. How many.
int ApplyResults(const std::vector<std::string>& paths, const std::vector<bool>& cleaned);

/// The path of the fault shim library.
const char* FaultShimPath();

} // namespace bf::test

// SPDX-License-Identifier: MIT
// What the reliability suite did and found, summed over all its cases and printed at the end:
// runs, faults injected, files checked, files lost or left partial.
#pragma once

#include <string>

namespace bf::test {

struct ReliabilityTally
{
    long long runs = 0;
    long long faults = 0;
    long long checked = 0;
    long long lost = 0;
    long long partial = 0;
};

/// The one tally of this test program.
ReliabilityTally& Tally();

/// The summary line, as printed and written to the report file.
std::string TallyLine(const ReliabilityTally& tally);

} // namespace bf::test

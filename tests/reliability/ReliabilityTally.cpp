// SPDX-License-Identifier: MIT
#include "tests/reliability/ReliabilityTally.h"

#include "tests/reliability/FaultShim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace bf::test {

// Holds one set of running totals for the whole process, which tests add to directly through the
// returned reference, and formats it as a single line. A global test environment, registered
// during static initialisation, prints that line after the last test.
ReliabilityTally& Tally()
{
    static ReliabilityTally tally;
    return tally;
}

std::string TallyLine(const ReliabilityTally& t)
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "reliability: %lld runs, %lld faults injected, %lld files checked, %lld lost, %lld left partial",
                  t.runs, t.faults, t.checked, t.lost, t.partial);
    return line;
}

namespace {

/// Prints the tally when every case has run, and leaves it in BF_RELIABILITY_REPORT.
class TallyPrinter : public testing::Environment
{
public:
    void SetUp() override { bf_faults_clear(); }

    void TearDown() override
    {
        const std::string line = TallyLine(Tally());
        std::printf("%s\n", line.c_str());
        if (const char* path = std::getenv("BF_RELIABILITY_REPORT")) {
            if (FILE* f = std::fopen(path, "w")) {
                std::fprintf(f, "%s\n", line.c_str());
                std::fclose(f);
            }
        }
    }
};

// Registration happens in this initialiser, so it is done before main runs the tests. googletest
// owns the environment and deletes it, so nothing here may free it.
[[maybe_unused]] testing::Environment* const g_printer = testing::AddGlobalTestEnvironment(new TallyPrinter);

} // namespace
} // namespace bf::test

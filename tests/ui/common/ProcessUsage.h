// SPDX-License-Identifier: MIT
// What this process holds right now, as the kernel counts it: for telling whether repeated work
// leaves memory, descriptors or threads behind.
#pragma once

namespace bf::test {

struct ProcessUsage
{
    long m_residentKb = -1;     ///< VmRSS
    long m_peakResidentKb = -1; ///< VmHWM
    int m_threads = -1;
    int m_openFiles = -1; ///< entries of /proc/self/fd, not counting the one that reads them
};

/// The figures of this process; a figure that cannot be read stays -1.
ProcessUsage ReadProcessUsage();

} // namespace bf::test

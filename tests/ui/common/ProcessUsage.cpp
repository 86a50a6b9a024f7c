// SPDX-License-Identifier: MIT
#include "tests/ui/common/ProcessUsage.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>

namespace bf::test {

namespace {

// Takes the process's figures from /proc: memory and threads from the lines of /proc/self/status,
// open files by counting the entries of /proc/self/fd.
int CountOpenFiles()
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ++count;
    }
    ::closedir(dir);
    return count - 1; // the listing's own descriptor
}

} // namespace

ProcessUsage ReadProcessUsage()
{
    ProcessUsage usage;
    std::ifstream status("/proc/self/status");
    // strtol skips the blanks after the key and stops at the unit, so "VmRSS:   1234 kB" gives
    // 1234.
    const auto valueOf = [](const std::string& line, const char* key) {
        return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    };
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            usage.m_residentKb = valueOf(line, "VmRSS:");
        else if (line.rfind("VmHWM:", 0) == 0)
            usage.m_peakResidentKb = valueOf(line, "VmHWM:");
        else if (line.rfind("Threads:", 0) == 0)
            usage.m_threads = static_cast<int>(valueOf(line, "Threads:"));
    }
    // Closed before the count, or this stream's own descriptor would be counted as one the process
    // holds.
    status.close();
    usage.m_openFiles = CountOpenFiles();
    return usage;
}

} // namespace bf::test

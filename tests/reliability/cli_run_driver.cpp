// SPDX-License-Identifier: MIT
// The command-line run over the pages named, with the saved settings, as the program runs it:
//   cli_run_driver [-j N] PAGE...
// for the reliability suite to kill and starve while several pages are cleaned at once.
#include "job/CBatchRun.h"
#include "job/CommandLineRun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    bf::CommandLineRequest request;
    int i = 1;
    if (i + 1 < argc && std::strcmp(argv[i], "-j") == 0) {
        request.m_nJobs = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        i += 2;
    }
    for (; i < argc; ++i)
        request.m_pages.emplace_back(argv[i]);
    bf::ReadSavedRunSettings(request.m_lists, request.m_options);
    return bf::RunCommandLine(request, stdout, stderr);
}

// SPDX-License-Identifier: MIT
// The command-line run over the pages named, with the saved settings, as the program runs it:
//   cli_run_driver [-j N] [--check] [-q] PAGE...     cli_run_driver -
// for the reliability suite to kill and starve while several pages are cleaned at once.
#include "job/CBatchRun.h"
#include "job/CommandLineRun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    bf::CommandLineRequest request;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-j") == 0 && i + 1 < argc)
            request.m_nJobs = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--check") == 0)
            request.m_action = bf::PageAction::Check;
        else if (std::strcmp(argv[i], "-q") == 0)
            request.m_verbosity = bf::Verbosity::Quiet;
        else if (std::strcmp(argv[i], "-") == 0)
            request.m_action = bf::PageAction::Filter;
        else
            request.m_pages.emplace_back(argv[i]);
    }
    bf::ReadSavedRunSettings(request.m_lists, request.m_options);
    return bf::RunCommandLine(request, stdout, stderr);
}

// SPDX-License-Identifier: MIT
#include "job/CMainApp.h"

#include "job/CommandLineHelp.h"
#include "job/CommandLineOptions.h"
#include "job/CommandLineRun.h"
#include "job/DisplayCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace bf {

namespace {

/// Writes `text` to standard output and makes sure it got there: an answer lost to a full disk or
/// a closed pipe is an error, not a success.
int Answer(const char* text)
{
    errno = 0;
    const bool written = std::fputs(text, stdout) >= 0;
    if (std::fflush(stdout) == 0 && written && !std::ferror(stdout))
        return kExitCleaned;
    const int error = errno;
    std::fprintf(stderr, "brackenfold: write error%s%s\n", error ? ": " : "", error ? std::strerror(error) : "");
    return kExitUsage;
}

} // namespace

int CMainApp::Run(int argc, char** argv) const
{
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv, stdin);
    switch (parsed.m_kind) {
    case ParsedCommandLine::Kind::Help:
        return Answer(kCommandLineHelp);
    case ParsedCommandLine::Kind::Version:
        return Answer("brackenfold " BRACKENFOLD_VERSION "\n");
    case ParsedCommandLine::Kind::UsageError:
        std::fprintf(stderr, "brackenfold: %s\nTry 'brackenfold --help'.\n", parsed.m_strError.c_str());
        return kExitUsage;
    case ParsedCommandLine::Kind::Run:
        return RunCommandLine(parsed.m_request, stdout, stderr);
    case ParsedCommandLine::Kind::Window:
        break;
    }
    const bool onFolder = !parsed.m_strWindowFolder.empty();
    // Without a display the window could not open: Qt would abort the program.
    if (m_window && CanShowWindowHere()) {
        char* name[] = {argc > 0 ? argv[0] : nullptr, nullptr};
        return m_window(name[0] ? 1 : 0, name, onFolder ? parsed.m_strWindowFolder.c_str() : nullptr);
    }
    if (onFolder) {
        std::fprintf(stderr, "brackenfold: --window: %s\nTry 'brackenfold --help'.\n",
                     m_window ? "no display to show the window on" : "this copy is built without the window");
        return kExitUsage;
    }
    std::fputs(kCommandLineHelp, stderr);
    return kExitUsage;
}

} // namespace bf

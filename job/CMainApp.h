// SPDX-License-Identifier: MIT
#pragma once

namespace bf {

/// Exit statuses of the command line.
enum ExitStatus : int
{
    kExitCleaned = 0,
    kExitSomeFailed = 1,
    kExitUsage = 2
};

/// The program as a whole: it parses the command line (ParseCommandLine); with files named it
/// cleans them (RunCommandLine: no window, no display needed), it answers --help and --version,
/// and with no argument, or --window, it runs the window when there is a display to show it on
/// (else it prints its usage, or for --window why not, and exits with kExitUsage).
class CMainApp
{
public:
    /// Runs the desktop window, on `folder` as if chosen in the folder box when it is not null;
    /// returns the exit status. Set by the program when it has one. `argv` holds the program's
    /// name only: the window takes no argument of the command line.
    using WindowRunner = int (*)(int argc, char** argv, const char* folder);

    explicit CMainApp(WindowRunner window = nullptr) : m_window(window) {}

    int Run(int argc, char** argv) const;

private:
    WindowRunner m_window;
};

} // namespace bf

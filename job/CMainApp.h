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

/// The program as a whole: with files named it runs the batch (no window, no display needed),
/// it answers --help and --version, and with no file it runs the window when there is a display
/// to show it on (else it prints its usage and exits with kExitUsage).
class CMainApp
{
public:
    /// Runs the desktop window; returns the exit status. Set by the program when it has one.
    using WindowRunner = int (*)(int argc, char** argv);

    explicit CMainApp(WindowRunner window = nullptr) : m_window(window) {}

    int Run(int argc, char** argv) const;

private:
    WindowRunner m_window;
};

} // namespace bf

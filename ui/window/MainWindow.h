// SPDX-License-Identifier: MIT
#pragma once

namespace bf::ui {

/// Starts the desktop application and runs the main window until it closes; the exit status.
int RunMainWindow(int argc, char** argv);

} // namespace bf::ui

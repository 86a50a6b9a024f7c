// SPDX-License-Identifier: MIT
#pragma once

namespace bf::ui {

/// Starts the desktop application and runs the main window until it closes, on `folder` as if it
/// were chosen in the folder box when it is not null; the exit status.
int RunMainWindow(int argc, char** argv, const char* folder = nullptr);

} // namespace bf::ui

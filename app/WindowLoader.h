// SPDX-License-Identifier: MIT
#pragma once

namespace bf {

/// Loads the window module (beside the executable, or in the module folder of an installed copy)
/// and runs the window, on `folder` when it is not null (see CMainApp::WindowRunner); 1 with a
/// message on standard error when the module cannot be loaded.
int LoadAndRunWindow(int argc, char** argv, const char* folder);

} // namespace bf

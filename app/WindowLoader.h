// SPDX-License-Identifier: MIT
#pragma once

namespace bf {

/// Loads the window module that sits beside the executable and runs the window; 1 with a
/// message on standard error when the module cannot be loaded.
int LoadAndRunWindow(int argc, char** argv);

} // namespace bf

// SPDX-License-Identifier: MIT
#pragma once

namespace bf {

/// Loads the window module (beside the executable, or in the module folder of an installed copy)
/// and runs the window; 1 with a message on standard error when the module cannot be loaded.
int LoadAndRunWindow(int argc, char** argv);

} // namespace bf

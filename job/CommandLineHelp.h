// SPDX-License-Identifier: MIT
#pragma once

namespace bf {

/// What `brackenfold --help` prints: the usage, every option, the exit statuses and where the
/// settings are read.
extern const char kCommandLineHelp[];

} // namespace bf

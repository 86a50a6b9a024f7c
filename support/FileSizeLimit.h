// SPDX-License-Identifier: MIT
#pragma once

namespace bf {

/// Makes a write past the process's file-size limit (RLIMIT_FSIZE, as `ulimit -f` sets it) fail
/// with EFBIG, so that only the file being written fails, with that reason, where the signal
/// SIGXFSZ would otherwise end the whole process without a word. The signal is caught and does
/// nothing, rather than ignored, so that programs started from this one get it as usual. Call
/// once, before anything is written.
void FailWritesPastTheFileSizeLimit();

} // namespace bf

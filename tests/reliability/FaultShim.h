// SPDX-License-Identifier: MIT
// Faults injected into the file calls of a process: the shim library defines the libc calls
// below and forwards them to the real ones unless a fault is set. A test program linked with it
// sets faults through these functions; another program gets them through the environment when
// the library is preloaded (LD_PRELOAD):
//
//   BF_FAULT_SPACE=N        N more bytes fit on the disk; writes to files beyond them fail ENOSPC
//   BF_FAULT_DENY=TEXT      every call naming a path that contains TEXT fails EACCES
//   BF_FAULT_DENY_WRITE=TEXT  only writing, creating, renaming, linking and removing such paths fail
//   BF_FAULT_NO_TMPFILE=1   the file system holds no nameless files (O_TMPFILE fails EOPNOTSUPP)
//   BF_FAULT_WRITE_NOTHING=1  writes to files take no byte and report no error (they return 0)
//   BF_FAULT_LOG=PATH       the number of faults injected is written there at exit
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/// Sets the faults of this process (a negative space: no limit; null or empty texts: none) and
/// sets the count of injected faults back to 0.
void bf_faults_set(long long space, const char* deny, const char* denyWrite, int noTmpfile);
/// From now until the next bf_faults_set or bf_faults_clear, every write to a regular file takes
/// no byte and reports no error, as a device with no room left may answer: it returns 0, and
/// counts as a fault. A writer that tries again gets 0 up to BF_FAULTS_MAX_WRITES_OF_NOTHING times
/// in a row on one descriptor, then ENOSPC, so that one which never gives up still ends.
void bf_faults_write_nothing(void);
#define BF_FAULTS_MAX_WRITES_OF_NOTHING 64
/// No faults any more.
void bf_faults_clear(void);
/// How many calls failed because of a fault since the last bf_faults_set.
long long bf_faults_injected(void);
/// A function called with the new name just before a file is linked or renamed under a name that
/// contains the result prefix, kResultPrefix (null: none): lets a test change a source while it is being cleaned.
void bf_faults_on_result_link(void (*hook)(const char* name));
/// A function called with the path just after a file has been opened for reading only (null:
/// none): lets a test save a page while it is being read.
void bf_faults_on_open_for_reading(void (*hook)(const char* path));
/// A function called with the path just before a file is opened to be created (O_CREAT; null:
/// none): lets a test plant something under the name a moment before it is taken.
void bf_faults_before_create(void (*hook)(const char* path));

#ifdef __cplusplus
}
#endif

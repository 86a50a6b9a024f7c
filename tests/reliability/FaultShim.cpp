// SPDX-License-Identifier: MIT
#include "tests/reliability/FaultShim.h"

#include "job/ResultFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Stands in front of the C library's file calls and makes chosen ones fail, so that callers meet a
// full disk or a refused path on demand. The wrappers consult one shared Faults object, then
// either fail with errno set and the fault counted, or pass the call on to the real function found
// with dlsym. The settings are read from environment variables on first use and can be replaced at
// run time through the bf_faults functions. Threads may read them meanwhile, so they are atomics,
// apart from two texts kept under a mutex.
struct Faults
{
    // Bytes that regular files may still take in total. 0 is a full disk, a negative value no
    // limit.
    std::atomic<long long> space{-1};
    // Looked for anywhere in a path, and refuses reading as well as writing. Empty refuses
    // nothing.
    std::string deny;
    std::string denyWrite;
    std::atomic<bool> noTmpfile{false};
    std::atomic<bool> writeNothing{false};
    std::atomic<long long> injected{0};
    // The hooks run on the thread that made the file call, from inside that call. Null means no
    // hook.
    std::atomic<void (*)(const char*)> onResultLink{nullptr};
    std::atomic<void (*)(const char*)> onOpenForReading{nullptr};
    std::atomic<void (*)(const char*)> beforeCreate{nullptr};
};

std::mutex g_mutex; // guards the two texts
Faults& TheFaults()
{
    // Initialising a function's static is thread-safe and happens once, so the texts can be filled
    // here without the mutex.
    static Faults* faults = [] {
        auto* f = new Faults; // never destroyed: calls may come during exit
        if (const char* v = std::getenv("BF_FAULT_SPACE"))
            f->space = std::atoll(v);
        if (const char* v = std::getenv("BF_FAULT_DENY"))
            f->deny = v;
        if (const char* v = std::getenv("BF_FAULT_DENY_WRITE"))
            f->denyWrite = v;
        f->noTmpfile = std::getenv("BF_FAULT_NO_TMPFILE") != nullptr;
        f->writeNothing = std::getenv("BF_FAULT_WRITE_NOTHING") != nullptr;
        return f;
    }();
    return *faults;
}

template <typename F>
F Real(const char* name)
{
    // RTLD_NEXT looks behind this library; a plain call by name would come back to the wrapper
    // itself. The cast is unchecked, so F has to match the real signature exactly.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

int Fail(int error)
{
    ++TheFaults().injected;
    errno = error;
    return -1;
}

bool Contains(const std::string& text, const char* path)
{
    return !text.empty() && path && std::strstr(path, text.c_str());
}

/// True when a call on `path` must fail; `writing` for calls that change the file system.
bool Denied(const char* path, bool writing)
{
    Faults& f = TheFaults();
    // The texts may be replaced by bf_faults_set on another thread while they are searched.
    std::lock_guard lock(g_mutex);
    return Contains(f.deny, path) || (writing && Contains(f.denyWrite, path));
}

bool OpensForWriting(int flags)
{
    // O_TMPFILE includes the bit of O_DIRECTORY, so all its bits are compared; testing for any of
    // them would take opening a folder for a write.
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

/// Pipes, terminals and event descriptors never fill up: only writes to regular files fail.
bool IsRegularFile(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

/// How many of `size` bytes a write to `fd` may still put on the disk; -1 for no limit.
long long Room(int fd, std::size_t size)
{
    Faults& f = TheFaults();
    if (f.space.load() < 0)
        return -1;
    if (!IsRegularFile(fd))
        return -1;
    long long left = f.space.load();
    long long take;
    // Claims the bytes in one atomic step, so two threads cannot both get the last ones. If
    // another thread was faster, left is reloaded and the share worked out again: with 10 left, a
    // write of 16 takes 10 and leaves 0.
    do {
        take = std::min<long long>(left, static_cast<long long>(size));
    } while (!f.space.compare_exchange_weak(left, left - take));
    return take;
}

/// A write of nothing: 0, as long as the writer has not asked that often in a row on `fd`.
ssize_t WriteOfNothing(int fd)
{
    // The streak is shared by all threads, hence the mutex. A write to another descriptor starts
    // it again at 1.
    static std::mutex mutex;
    static int lastFd = -1;
    static int inARow = 0;
    std::lock_guard lock(mutex);
    inARow = fd == lastFd ? inARow + 1 : 1;
    lastFd = fd;
    // Ends the streak with an error, so a writer that simply retries after 0 does not loop for
    // ever.
    if (inARow > BF_FAULTS_MAX_WRITES_OF_NOTHING) {
        inARow = 0;
        return Fail(ENOSPC);
    }
    ++TheFaults().injected;
    return 0;
}

template <typename Call>
ssize_t LimitedWrite(int fd, std::size_t size, Call call)
{
    // Comes before the space limit, so while it is on, no space is used up by regular files.
    if (TheFaults().writeNothing.load() && size > 0 && IsRegularFile(fd))
        return WriteOfNothing(fd);
    const long long room = Room(fd, size);
    if (room < 0)
        return call(size);
    // With 10 bytes left, a write of 16 returns at most 10 and is not counted as a fault; the next
    // one finds no room and fails here. A write of size 0 is passed on even when the disk is full.
    if (room == 0 && size > 0)
        return Fail(ENOSPC);
    return call(static_cast<std::size_t>(room)); // a short write, as a disk that fills up gives
}

void BeforeResultLink(const char* name)
{
    // The callers reach this after their denial checks and before the real call, so the hook can
    // still change what that call will find.
    if (auto hook = TheFaults().onResultLink.load();
        hook && name && std::string_view(name).find(bf::kResultPrefix) != std::string_view::npos)
        hook(name);
}

mode_t ModeArgument(int flags, va_list args)
{
    // The mode argument exists only with these flags, and reading an argument the caller did not
    // pass is undefined.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int OpenAt(int dirfd, const char* path, int flags, mode_t mode)
{
    // Refusals come first, so a refused open neither reaches a hook nor touches the disk.
    if (Denied(path, OpensForWriting(flags)))
        return Fail(EACCES);
    // The error a file system without O_TMPFILE support gives, which lets a caller try another
    // way.
    if ((flags & O_TMPFILE) == O_TMPFILE && TheFaults().noTmpfile)
        return Fail(EOPNOTSUPP);
    if (auto hook = TheFaults().beforeCreate.load(); hook && (flags & O_CREAT) != 0)
        hook(path);
    static const auto realOpenAt = Real<int (*)(int, const char*, int, ...)>("openat");
    const int fd = realOpenAt(dirfd, path, flags, mode);
    if (auto hook = TheFaults().onOpenForReading.load(); hook && fd >= 0 && !OpensForWriting(flags)) {
        // The hook may make calls that change errno, and the opener should not see that. A hook
        // that opens a file for reading passes through here again.
        const int error = errno;
        hook(path);
        errno = error;
    }
    return fd;
}

} // namespace

extern "C" {

void bf_faults_set(long long space, const char* deny, const char* denyWrite, int noTmpfile)
{
    // Replaces all the settings and zeroes the count, but leaves the three hooks installed.
    Faults& f = TheFaults();
    {
        std::lock_guard lock(g_mutex);
        f.deny = deny ? deny : "";
        f.denyWrite = denyWrite ? denyWrite : "";
    }
    f.space = space;
    f.noTmpfile = noTmpfile != 0;
    f.writeNothing = false;
    f.injected = 0;
}

void bf_faults_write_nothing(void)
{
    // Has to be called after bf_faults_set, which switches this off.
    TheFaults().writeNothing = true;
}

void bf_faults_clear(void)
{
    // bf_faults_set zeroes the count, so it is carried over and can still be read once the faults
    // are off.
    const long long injected = TheFaults().injected;
    bf_faults_set(-1, nullptr, nullptr, 0);
    TheFaults().injected = injected;
}

long long bf_faults_injected(void)
{
    return TheFaults().injected;
}

void bf_faults_on_result_link(void (*hook)(const char* name))
{
    TheFaults().onResultLink = hook;
}

void bf_faults_on_open_for_reading(void (*hook)(const char* path))
{
    TheFaults().onOpenForReading = hook;
}

void bf_faults_before_create(void (*hook)(const char* path))
{
    TheFaults().beforeCreate = hook;
}

ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    // The size is passed in by LimitedWrite and may be smaller than the caller's, which makes the
    // short write.
    return LimitedWrite(fd, size, [&](std::size_t n) { return real(fd, data, n); });
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return LimitedWrite(fd, size, [&](std::size_t n) { return real(fd, data, n, offset); });
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    // Goes through the wrapper above, so the limit is charged once.
    return pwrite64(fd, data, size, offset);
}

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    // AT_FDCWD resolves a relative path against the working directory, as open itself does.
    return OpenAt(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return OpenAt(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return OpenAt(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return OpenAt(dirfd, path, flags, mode);
}

FILE* fopen(const char* path, const char* how)
{
    static const auto real = Real<FILE* (*)(const char*, const char*)>("fopen");
    if (Denied(path, how && how[0] != 'r')) {
        // Called for errno and the count; fopen reports failure by a null pointer, so the -1 is
        // not used.
        Fail(EACCES);
        return nullptr;
    }
    return real(path, how);
}

FILE* fopen64(const char* path, const char* how)
{
    return fopen(path, how);
}

int rename(const char* from, const char* to)
{
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    // A rename changes both names, so a match on either one refuses it.
    if (Denied(from, true) || Denied(to, true))
        return Fail(EACCES);
    BeforeResultLink(to);
    return real(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if (Denied(from, true) || Denied(to, true))
        return Fail(EACCES);
    BeforeResultLink(to);
    return real(fromDir, from, toDir, to, flags);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    // Only the new name is checked, since linking leaves the source's own name in place.
    if (Denied(to, true))
        return Fail(EACCES);
    BeforeResultLink(to);
    return real(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    static const auto real = Real<int (*)(const char*)>("unlink");
    if (Denied(path, true))
        return Fail(EACCES);
    return real(path);
}

int mkdir(const char* path, mode_t mode)
{
    static const auto real = Real<int (*)(const char*, mode_t)>("mkdir");
    if (Denied(path, true))
        return Fail(EACCES);
    return real(path, mode);
}

} // extern "C"

namespace {

/// Leaves the count where BF_FAULT_LOG says, for the program that preloaded the shim.
struct CountAtExit
{
    // Runs during normal process exit, so a process ended by a signal or by _exit leaves no count.
    ~CountAtExit()
    {
        if (const char* path = std::getenv("BF_FAULT_LOG")) {
            // This open passes through the fopen wrapper too, so a denial text that matches the
            // log's path also stops the log.
            if (FILE* f = std::fopen(path, "we")) {
                std::fprintf(f, "%lld\n", TheFaults().injected.load());
                std::fclose(f);
            }
        }
    }
} g_countAtExit;

} // namespace

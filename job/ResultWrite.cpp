// SPDX-License-Identifier: MIT
#include "job/ResultWrite.h"

#include "job/PagePass.h"
#include "job/ResultFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bf {

namespace {

enum class Outcome
{
    Written,
    Failed,
    NoNamelessFiles
};

enum class Holder
{
    Nothing,
    OlderResult,
    SomethingElse ///< errno says what: EISDIR for a folder, EINVAL for anything else
};

/// What holds the name `result` of the result of `source`.
Holder HolderOf(const std::string& result, const std::string& source)
{
    struct stat old;
    if (::lstat(result.c_str(), &old) != 0)
        return Holder::Nothing;
    if (!IsResultFileOf(old, source)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return Holder::SomethingElse;
    }
    return Holder::OlderResult;
}

/// Links the file open at `fd` in as `result`, in the place of an older result of `source`; a
/// name held by anything else fails with HolderOf's errno. The name is looked at only when the
/// link finds it taken: looking up a name that is not there takes its folder's lock, which the
/// pages cleaned at once in one folder would all queue for.
bool LinkResult(int fd, const std::string& source, const std::string& result)
{
    // Linking through /proc needs no privilege, unlike AT_EMPTY_PATH.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0;; ++attempt) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, result.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST || attempt == 1)
            return false;
        // A link never replaces a name: the older result goes first.
        const Holder holder = HolderOf(result, source);
        if (holder == Holder::SomethingElse)
            return false;
        if (holder == Holder::OlderResult && ::unlink(result.c_str()) != 0 && errno != ENOENT)
            return false;
    }
}

/// With `unchanged` asked for: whether the result written on `fd` holds the bytes of `source`.
bool SetUnchanged(bool* unchanged, int fd, const std::string& source, std::int64_t sourceSize, std::int64_t resultSize)
{
    if (!unchanged || sourceSize != resultSize)
        return false;
    std::int64_t size = 0;
    const detail::UniqueFd page = OpenPage(source, size);
    bool same = false;
    *unchanged = page.IsOpen() && SameFileBytes(page.Get(), fd, same) && same;
    return *unchanged;
}

/// Writes the result into a nameless file of the result's folder and links it in when whole;
/// one equal to its source is dropped instead, when `unchanged` asks.
Outcome WriteNameless(const CHtmlFormatter& formatter, const std::string& source, const std::string& result,
                      const CleanOptions& options, std::int64_t* sourceSize, std::int64_t* resultSize, bool* unchanged,
                      detail::UniqueFd* written)
{
    const int fd = ::open(FolderToOpen(result).c_str(), O_TMPFILE | (unchanged ? O_RDWR : O_WRONLY) | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? Outcome::NoNamelessFiles : Outcome::Failed;
    if (!formatter.ReformatInto(source.c_str(), fd, sourceSize, resultSize, options)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return Outcome::Failed;
    }
    if (SetUnchanged(unchanged, fd, source, *sourceSize, *resultSize)) {
        ::close(fd); // and the file with no name is gone
        return Outcome::Written;
    }
    if (!LinkResult(fd, source, result)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return error == ENOENT || error == EPERM || error == EXDEV ? Outcome::NoNamelessFiles : Outcome::Failed;
    }
    if (written) {
        *written = detail::UniqueFd(fd);
        return Outcome::Written;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(result.c_str());
        errno = error;
        return Outcome::Failed;
    }
    return Outcome::Written;
}

/// Creates a file of its own beside `result` for the result to be written into: "~clean_NAME."
/// followed by six random letters and ".part". Never an HTML name, and with the result prefix, so
/// no folder search lists it as a page. Created exclusively, under a name no one else holds: a
/// name planted there (a link, a second name of another file, the leftover of a killed run) is
/// never written through or reused. Its descriptor, or -1 with errno set.
int CreatePartialFile(const std::string& result, std::string& partial)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> s_count{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = 0;
        if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            bits = (static_cast<std::uint64_t>(now.tv_sec) << 30) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
                   (static_cast<std::uint64_t>(::getpid()) << 40);
        }
        bits = (bits + ++s_count) * 0x9E3779B97F4A7C15ull;
        std::string name = result + ".";
        for (int i = 0; i < 6; ++i, bits /= sizeof kLetters - 1)
            name += kLetters[bits % (sizeof kLetters - 1)];
        name += ".part";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            partial = std::move(name);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

/// Writes the result into a partial file of its own and renames it into place when whole.
bool WriteThroughPartialFile(const CHtmlFormatter& formatter, const std::string& source, const std::string& result,
                             const CleanOptions& options, std::int64_t* sourceSize, std::int64_t* resultSize,
                             bool* unchanged)
{
    // The rename below would replace whatever holds the name.
    if (HolderOf(result, source) == Holder::SomethingElse)
        return false;
    std::string partial;
    const int fd = CreatePartialFile(result, partial);
    if (fd < 0)
        return false;
    bool ok = formatter.ReformatInto(source.c_str(), fd, sourceSize, resultSize, options);
    int error = errno;
    // A result that did not reach the disk whole (a failed close included) must not look complete.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && unchanged) {
        std::int64_t size = 0;
        const detail::UniqueFd written = OpenPage(partial, size);
        if (written.IsOpen() && SetUnchanged(unchanged, written.Get(), source, *sourceSize, *resultSize)) {
            ::unlink(partial.c_str());
            return true;
        }
    }
    if (ok && std::rename(partial.c_str(), result.c_str()) == 0)
        return true;
    if (ok)
        error = errno;
    ::unlink(partial.c_str());
    errno = error;
    return false;
}

} // namespace

bool WriteResultFile(const CHtmlFormatter& formatter, const std::string& source, const std::string& result,
                     const CleanOptions& options, std::int64_t* sourceSize, std::int64_t* resultSize, bool* unchanged,
                     detail::UniqueFd* written)
{
    if (unchanged)
        *unchanged = false;
    const Outcome outcome =
        WriteNameless(formatter, source, result, options, sourceSize, resultSize, unchanged, written);
    if (outcome == Outcome::Written ||
        (outcome == Outcome::NoNamelessFiles &&
         WriteThroughPartialFile(formatter, source, result, options, sourceSize, resultSize, unchanged))) {
        // An older result does not stay beside a page that needs none.
        if (unchanged && *unchanged && HolderOf(result, source) == Holder::OlderResult)
            ::unlink(result.c_str());
        return true;
    }
    const int error = errno;
    if (HolderOf(result, source) == Holder::OlderResult)
        ::unlink(result.c_str()); // an older result must not pass for this one
    errno = error;
    return false;
}

} // namespace bf

// SPDX-License-Identifier: MIT
// RenameFile: a move that never replaces its target.
#include "support/Files.h"
#include "support/NoThrow.h"
#include "support/Paths.h"
#include "support/PosixIo.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bf {

using detail::OpenFile;
using detail::UniqueFd;

namespace {

bool CopyContent(int from, int to)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return false;
    }
}

// rename(2) cannot cross file systems: copy a regular file into a target that must not exist yet
// (O_EXCL), then delete the source. Whatever fails undoes the copy, so that either the move is
// complete or both names are as before.
bool MoveAcrossFileSystems(const std::string& from, const std::string& to)
{
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    UniqueFd source = OpenFile(from, O_RDONLY);
    if (!source.IsOpen())
        return false;
    UniqueFd target = OpenFile(to, O_WRONLY | O_CREAT | O_EXCL, st.st_mode & 07777);
    if (!target.IsOpen())
        return false;
    bool ok = CopyContent(source.Get(), target.Get()) && ::fsync(target.Get()) == 0;
    // A move keeps the file's times where it can; failing that is no reason to undo it.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(target.Get(), times);
    ok = target.Close() && ok;
    if (ok && ::unlink(from.c_str()) == 0)
        return true;
    ::unlink(to.c_str());
    return false;
}

// For file systems without RENAME_NOREPLACE. A hard link fails when the target exists, so
// link + unlink never replaces anything.
bool MoveByLink(const std::string& from, const std::string& to)
{
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0)
            return true;
        ::unlink(to.c_str());
        return false;
    }
    if (errno == EEXIST)
        return false;
    if (errno == EXDEV)
        return MoveAcrossFileSystems(from, to);
    // No hard links here (a folder, or a file system without them): test for the target, then
    // rename. This leaves a short race: a target created by someone else between the test and
    // the rename would be replaced.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0 || errno != ENOENT)
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

bool RenameFile(std::string_view source, std::string_view target)
{
    return detail::NoThrow([&] {
        const std::string from = NormalizedPath(source);
        const std::string to = NormalizedPath(target);
        if (!detail::IsSystemPath(from) || !detail::IsSystemPath(to))
            return false;
#ifdef RENAME_NOREPLACE
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EXDEV)
            return MoveAcrossFileSystems(from, to);
        // Only a file system (or kernel) that does not know the flag gets the fallback.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
#endif
        return MoveByLink(from, to);
    });
}

} // namespace bf

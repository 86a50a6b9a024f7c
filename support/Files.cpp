// SPDX-License-Identifier: MIT
#include "support/Files.h"

#include "support/CodePage.h"
#include "support/NoThrow.h"
#include "support/Paths.h"
#include "support/PosixIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bf {

using detail::IsSystemPath;
using detail::NoThrow;
using detail::OpenFile;
using detail::UniqueFd;

namespace {

void FillStatus(FileStatus& status, mode_t mode, std::uint64_t size)
{
    status.m_size = S_ISREG(mode) ? size : 0;
    status.m_attribute = 0;
    if (S_ISDIR(mode))
        status.m_attribute |= kAttributeFolder;
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        status.m_attribute |= kAttributeReadOnly;
}

// Everything of FileStatus but the name; false (errno set) when the status cannot be read.
bool QueryStatus(const std::string& path, FileStatus& status)
{
    if (!IsSystemPath(path))
        return false;
#ifdef STATX_BTIME
    // statx can tell the creation time on the file systems that keep one.
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        FillStatus(status, sx.stx_mode, sx.stx_size);
        status.m_ctime = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec;
        status.m_mtime = sx.stx_mtime.tv_sec;
        status.m_atime = sx.stx_atime.tv_sec;
        return true;
    }
    if (errno != ENOSYS)
        return false;
#endif
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    FillStatus(status, st.st_mode, static_cast<std::uint64_t>(st.st_size));
    status.m_ctime = st.st_ctime;
    status.m_mtime = st.st_mtime;
    status.m_atime = st.st_atime;
    return true;
}

/// Reads `fd` to its end into `data`, in a buffer of `first` bytes at the start that doubles as
/// it fills, up to `limit` bytes. False when reading fails; `data` then holds what was read.
bool ReadToEnd(int fd, std::size_t first, std::size_t limit, std::string& data)
{
    data.assign(std::min(std::max<std::size_t>(first, 1), limit), '\0');
    std::size_t used = 0;
    bool ok = true;
    while (used < limit) {
        if (used == data.size())
            data.resize(data.size() <= limit / 2 ? data.size() * 2 : limit);
        const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    data.resize(used);
    return ok;
}

} // namespace

bool FileExists(std::string_view path)
{
    return NoThrow([&] {
        const std::string copy(path);
        struct stat st;
        return IsSystemPath(copy) && ::stat(copy.c_str(), &st) == 0;
    });
}

std::uint64_t GetFileLength(std::string_view path)
{
    return NoThrow([&]() -> std::uint64_t {
        // Opened rather than merely looked up: a file that cannot be read has no length to show.
        UniqueFd file = OpenFile(NormalizedPath(path), O_RDONLY);
        struct stat st;
        if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode))
            return 0;
        return static_cast<std::uint64_t>(st.st_size);
    });
}

bool GetFileTimes(std::string_view path, std::time_t& created, std::time_t& modified, std::time_t& accessed)
{
    FileStatus status;
    if (!QueryStatus(NormalizedPath(path), status))
        return false;
    created = status.m_ctime;
    modified = status.m_mtime;
    accessed = status.m_atime;
    return true;
}

bool GetFileStatusEx(std::string_view path, FileStatus& status)
{
    return NoThrow([&] {
        FileStatus found;
        found.m_strFullName.assign(path);
        if (!QueryStatus(found.m_strFullName, found))
            return false;
        status = std::move(found);
        return true;
    });
}

bool RemoveFile(std::string_view path)
{
    const std::string file = NormalizedPath(path);
    return IsSystemPath(file) && ::unlink(file.c_str()) == 0;
}

std::optional<std::string> ReadFileBytes(std::string_view path)
{
    return NoThrow([&]() -> std::optional<std::string> {
        UniqueFd file = OpenFile(NormalizedPath(path), O_RDONLY);
        struct stat st;
        if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0)
            return std::nullopt;
        // The size is only a first guess: the file is read to its end, however long it is then.
        // Files of /proc and the like report 0 and still have content.
        std::string data;
        if (!ReadToEnd(file.Get(), S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 4096, SIZE_MAX,
                       data))
            return std::nullopt;
        return data;
    });
}

RegularFileRead ReadRegularFile(std::string_view path, std::uint64_t maxBytes, std::string& bytes)
{
    bytes.clear();
    return NoThrow([&] {
        // O_NONBLOCK: opening a FIFO waits for a writer otherwise. It changes nothing for a
        // regular file, the only kind that is read.
        UniqueFd file = OpenFile(NormalizedPath(path), O_RDONLY | O_NONBLOCK | O_NOCTTY);
        if (!file.IsOpen())
            return RegularFileRead::kCannotOpen;
        struct stat st;
        if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxBytes)
            return RegularFileRead::kRefused;
        // Read to the end, one byte past the bound at most: the file may have grown since fstat.
        const std::size_t limit = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, SIZE_MAX - 1)) + 1;
        std::string data;
        if (!ReadToEnd(file.Get(), static_cast<std::size_t>(st.st_size) + 1, limit, data) || data.size() == limit)
            return RegularFileRead::kRefused;
        bytes = std::move(data);
        return RegularFileRead::kRead;
    });
}

bool WriteFileBytes(std::string_view path, std::string_view bytes)
{
    return detail::WriteWholeFile(NormalizedPath(path), bytes, O_TRUNC, false);
}

bool AppendFileBytes(std::string_view path, std::string_view bytes)
{
    return detail::WriteWholeFile(NormalizedPath(path), bytes, O_APPEND, false);
}

bool MakeFolderTree(std::string_view path)
{
    return NoThrow([&] {
        const std::string folder = NormalizedPath(path);
        if (!IsSystemPath(folder))
            return false;
        const auto make = [](const std::string& part) { return ::mkdir(part.c_str(), 0700) == 0 || errno == EEXIST; };
        // Every folder that ends before a separator, walking whole characters, then the path itself.
        const char sep = PathSeparator();
        for (std::size_t pos = CharLength(folder, 0); pos < folder.size(); pos += CharLength(folder, pos)) {
            if (folder[pos] == sep && !make(folder.substr(0, pos)))
                return false;
        }
        struct stat st;
        return make(folder) && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    });
}

} // namespace bf

// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace bf {

/// Writes all of `bytes` to `fd`, going on after short writes and EINTR; false with errno on any
/// error. A write that takes no byte of a nonempty rest fails with ENOSPC: POSIX lets a write stop
/// short where there is no more room (the end of a medium), and a device with no room left may
/// take nothing and report no error; trying again would spin for ever, and "no space" is what the
/// user needs to hear to mend it.
bool WriteAll(int fd, std::string_view bytes);

} // namespace bf

namespace bf::detail {

/// Owns one file descriptor and closes it on destruction (ignoring errors there; call Close() to
/// see them).
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;

    bool IsOpen() const { return m_fd >= 0; }
    int Get() const { return m_fd; }
    /// Closes the descriptor; false if it was not open or close() reported an error.
    bool Close();
    /// Gives the descriptor up to the caller, who closes it; -1 when none was open.
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

/// True if `path` can be handed to a system call unchanged: not empty and without a NUL byte
/// (which would silently cut it and name another file).
bool IsSystemPath(std::string_view path);

/// open(2) of `path`, retried after EINTR, always close-on-exec. Not open on failure (errno set).
UniqueFd OpenFile(const std::string& path, int flags, mode_t mode = 0);

/// Writes `bytes` to `file`, fsyncs it when `sync` is set and closes it; false if any step fails,
/// the close included. The file is closed in every case.
bool WriteAndClose(UniqueFd& file, std::string_view bytes, bool sync);

/// Opens `path` for writing with `flags` added (O_TRUNC or O_APPEND), creating it with mode 0666
/// less the umask, writes `bytes`, fsyncs when `sync` is set and closes it. False if any step
/// fails, the close included.
bool WriteWholeFile(const std::string& path, std::string_view bytes, int flags, bool sync);

} // namespace bf::detail

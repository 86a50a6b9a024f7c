// SPDX-License-Identifier: MIT
#include "support/PosixIo.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace bf {

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC; // no room taken and no error said: going on would spin
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace bf

namespace bf::detail {

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.Release();
    }
    return *this;
}

bool UniqueFd::Close()
{
    if (m_fd < 0)
        return false;
    const int fd = m_fd;
    m_fd = -1;
    // Linux releases the descriptor even when close() fails (EINTR included), so it is never
    // retried; any error still means the data may not have arrived.
    return ::close(fd) == 0;
}

bool IsSystemPath(std::string_view path)
{
    return !path.empty() && path.find('\0') == std::string_view::npos;
}

UniqueFd OpenFile(const std::string& path, int flags, mode_t mode)
{
    if (!IsSystemPath(path))
        return UniqueFd();
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return UniqueFd(fd);
}

bool WriteAndClose(UniqueFd& file, std::string_view bytes, bool sync)
{
    bool ok = WriteAll(file.Get(), bytes);
    if (ok && sync)
        ok = ::fsync(file.Get()) == 0;
    // Close even after a failed write, and count a failed close: it can be the first report of a
    // write that did not reach the disk.
    return file.Close() && ok;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, int flags, bool sync)
{
    UniqueFd file = OpenFile(path, O_WRONLY | O_CREAT | flags, 0666);
    return file.IsOpen() && WriteAndClose(file, bytes, sync);
}

} // namespace bf::detail

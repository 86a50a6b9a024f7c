// SPDX-License-Identifier: MIT
#include "engine/CResultSink.h"

#include <cerrno>
#include <unistd.h>

namespace bf {

char* CStringSink::Next(char* block, std::size_t size)
{
    m_result.append(block, size);
    return block;
}

bool CStringSink::Last(char* block, std::size_t size)
{
    m_result.append(block, size);
    return true;
}

char* CFileSink::Next(char* block, std::size_t size)
{
    if (m_error == 0 && !WriteAll(m_fd, block, size))
        m_error = errno;
    return block;
}

bool CFileSink::Last(char* block, std::size_t size)
{
    Next(block, size);
    if (m_error != 0)
        errno = m_error;
    return m_error == 0;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace bf

// SPDX-License-Identifier: MIT
#include "engine/CResultSink.h"

#include "support/PosixIo.h"

#include <cerrno>
#include <string_view>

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
    if (m_error == 0 && !WriteAll(m_fd, std::string_view(block, size)))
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

} // namespace bf

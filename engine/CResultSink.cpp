// SPDX-License-Identifier: MIT
#include "engine/CResultSink.h"

#include "support/PosixIo.h"

#include <cerrno>
#include <string_view>
#include <utility>

namespace bf {

// Consumes a pass's result block by block: appended to a string, handed to a function, or counted
// and forwarded to another sink. The string and callback sinks return the same block, so its bytes
// are overwritten once Next returns.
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

CCallbackSink::CCallbackSink(Take take, std::size_t blockBytes)
    : CResultSink(blockBytes), m_take(std::move(take)), m_block(blockBytes + kSlackBytes)
{}

char* CCallbackSink::Next(char* block, std::size_t size)
{
    // After one failure the function is never called again, so the first error stays; EIO replaces
    // a zero errno, which would read as success.
    if (m_error == 0 && !m_take(std::string_view(block, size)))
        m_error = errno ? errno : EIO;
    return block;
}

bool CCallbackSink::Last(char* block, std::size_t size)
{
    Next(block, size);
    // The failure may date from an earlier block, with errno changed since.
    if (m_error != 0)
        errno = m_error;
    return m_error == 0;
}

char* CCountingSink::Next(char* block, std::size_t size)
{
    // Counted before the inner sink answers, so bytes it fails to take are included.
    m_nBytes += static_cast<std::int64_t>(size);
    return m_sink.Next(block, size);
}

bool CCountingSink::Last(char* block, std::size_t size)
{
    m_nBytes += static_cast<std::int64_t>(size);
    return m_sink.Last(block, size);
}

// Nothing here closes fd; it must stay open through Last.
CFileSink::CFileSink(int fd) : CCallbackSink([fd](std::string_view block) { return WriteAll(fd, block); }) {}

} // namespace bf

// SPDX-License-Identifier: MIT
#include "engine/CPageSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace bf {

std::uint8_t* CReadSource::Refill(std::uint8_t* buffer, std::size_t keep, std::size_t& filled, std::int64_t& remaining,
                                  std::size_t upTo)
{
    const std::size_t kept = filled - keep;
    std::memmove(buffer, buffer + keep, kept);
    filled = kept;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(remaining, static_cast<std::int64_t>(upTo - kept)));
    const long n = Read(buffer + kept, want);
    if (n == 0)
        errno = ENODATA; // the page is shorter than its size said
    if (n <= 0)
        return nullptr;
    filled += static_cast<std::size_t>(n);
    remaining -= n;
    return buffer;
}

long CFileSource::ReadFile(int fd, std::uint8_t* to, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, to, size);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

std::uint8_t* CMemorySource::First()
{
    // The pass only reads its buffers.
    return const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(m_bytes.data()));
}

std::uint8_t* CMemorySource::Refill(std::uint8_t* buffer, std::size_t keep, std::size_t& filled,
                                    std::int64_t& remaining, std::size_t upTo)
{
    // The kept bytes are in place already: the window moves on to them and grows after them.
    std::uint8_t* const window = buffer + keep;
    const std::size_t kept = filled - keep;
    const auto taken = static_cast<std::size_t>(window + kept - First());
    const std::size_t n = std::min<std::size_t>(
        {static_cast<std::size_t>(std::min<std::int64_t>(remaining, static_cast<std::int64_t>(upTo - kept))),
         m_bytes.size() - taken});
    if (n == 0) {
        errno = ENODATA; // the page is shorter than its size said
        return nullptr;
    }
    filled = kept + n;
    remaining -= static_cast<std::int64_t>(n);
    return window;
}

} // namespace bf

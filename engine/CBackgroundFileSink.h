// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CPassBuffer.h"
#include "engine/CResultSink.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bf {

/// Writes the result to a file on a thread of its own: the pass fills one block while the blocks
/// before it go to the file, and no byte is copied on the way. Worth its thread for large
/// results only.
class CBackgroundFileSink final : public CResultSink
{
public:
    /// Null when no thread can be started; the caller then writes on its own thread.
    static std::unique_ptr<CBackgroundFileSink> Start(int fd);

    /// Without a call of Last, the blocks not yet written are dropped.
    ~CBackgroundFileSink() override;

    char* First() override;
    char* Next(char* block, std::size_t size) override;
    bool Last(char* block, std::size_t size) override;
    bool Failed() const override { return m_failed.load(std::memory_order_relaxed); }
    int Error() const override;

private:
    /// Enough for the pass to go on while the thread writes two blocks.
    static constexpr std::size_t kBlocks = 4;
    /// Twice a plain sink's block: the pass hands a block over, and wakes the thread, half as often.
    static constexpr std::size_t kBackgroundBlockBytes = 2 * kBlockBytes;

    struct Job
    {
        char* block;
        std::size_t size;
    };

    explicit CBackgroundFileSink(int fd);
    void Run();
    void Queue(char* block, std::size_t size);
    void Stop(bool drop);

    const int m_fd;
    /// Kept by the pass's thread for its next page.
    std::array<CPassBuffer, kBlocks> m_blocks;
    mutable std::mutex m_mutex;
    std::condition_variable m_queued; ///< a block to write, or the end
    std::condition_variable m_freed;  ///< a block to fill again
    std::vector<Job> m_queue;         ///< oldest first
    std::vector<char*> m_free;
    bool m_stopping = false;
    bool m_dropping = false;
    int m_error = 0;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

} // namespace bf

// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CPassBuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bf {

/// Takes the result of a pass in blocks. The pass writes into the block it was given last, up to
/// kBlockBytes bytes (and, for a moment, up to kSlackBytes past them), then hands it over whole
/// and goes on in the block it gets back: no byte is copied on the way.
class CResultSink
{
public:
    static constexpr std::size_t kBlockBytes = 256 * 1024;
    static constexpr std::size_t kSlackBytes = 64;

    virtual ~CResultSink() = default;

    /// How many bytes the pass writes into a block before it hands it over.
    std::size_t BlockBytes() const { return m_blockBytes; }

    /// The block to write into first.
    virtual char* First() = 0;
    /// Takes the first `size` bytes of `block`; returns the block to write into next.
    virtual char* Next(char* block, std::size_t size) = 0;
    /// Takes the last `size` bytes of the result. True when every byte was taken; on false,
    /// errno tells why.
    virtual bool Last(char* block, std::size_t size) = 0;
    /// Some bytes could not be taken: the rest of the pass is wasted work.
    virtual bool Failed() const = 0;
    /// Why, as an errno value.
    virtual int Error() const = 0;

protected:
    explicit CResultSink(std::size_t blockBytes = kBlockBytes) : m_blockBytes(blockBytes) {}

private:
    std::size_t m_blockBytes;
};

/// Appends the result to a string, through blocks of `blockBytes` (a small page needs no large one).
class CStringSink final : public CResultSink
{
public:
    explicit CStringSink(std::string& result, std::size_t blockBytes = kBlockBytes)
        : CResultSink(blockBytes), m_result(result), m_block(blockBytes + kSlackBytes)
    {}

    char* First() override { return m_block.Chars(); }
    char* Next(char* block, std::size_t size) override;
    bool Last(char* block, std::size_t size) override;
    bool Failed() const override { return false; }
    int Error() const override { return 0; }

private:
    std::string& m_result;
    CPassBuffer m_block;
};

/// Hands every block of a result to a function; a false answer (errno set) fails the sink.
class CCallbackSink : public CResultSink
{
public:
    using Take = std::function<bool(std::string_view)>;

    explicit CCallbackSink(Take take, std::size_t blockBytes = kBlockBytes);

    char* First() override { return m_block.Chars(); }
    char* Next(char* block, std::size_t size) override;
    bool Last(char* block, std::size_t size) override;
    bool Failed() const override { return m_error != 0; }
    int Error() const override { return m_error; }

private:
    Take m_take;
    CPassBuffer m_block;
    int m_error = 0;
};

/// Hands each block on to another sink as it is, counting the bytes.
class CCountingSink final : public CResultSink
{
public:
    explicit CCountingSink(CResultSink& sink) : CResultSink(sink.BlockBytes()), m_sink(sink) {}

    char* First() override { return m_sink.First(); }
    char* Next(char* block, std::size_t size) override;
    bool Last(char* block, std::size_t size) override;
    bool Failed() const override { return m_sink.Failed(); }
    int Error() const override { return m_sink.Error(); }
    std::int64_t Bytes() const { return m_nBytes; }

private:
    CResultSink& m_sink;
    std::int64_t m_nBytes = 0;
};

/// Writes the result to a file, block by block, on the calling thread.
class CFileSink final : public CCallbackSink
{
public:
    explicit CFileSink(int fd);
};

} // namespace bf

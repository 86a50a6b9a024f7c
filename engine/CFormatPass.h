// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CResultSink.h"
#include "engine/CTagIndex.h"
#include "engine/PageEncoding.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace bf {

/// One run of the reformatter over one page: the state machine that reads characters and
/// writes the result into the blocks of a sink. The input arrives in pieces of any size;
/// a character cut off at the end of a piece is handed back and must lead the next piece.
/// Memory stays bounded by the buffer plus the longest tag name, whatever the page's size.
class CFormatPass
{
public:
    struct Settings
    {
        bool upperCaseTags = false;
        bool indent = true;
        bool crlf = false;
        PageEncoding encoding = PageEncoding::TwoByte;
    };

    CFormatPass(const CTagIndex& index, const Settings& settings, CResultSink& sink);
    ~CFormatPass();
    CFormatPass(const CFormatPass&) = delete;
    CFormatPass& operator=(const CFormatPass&) = delete;

    /// Copies bytes to the result as they stand, outside the rules (a leading byte-order mark).
    void WriteVerbatim(const char* data, std::size_t size);

    /// Runs the rules over [p, end). With `last` false, returns the first byte of a character
    /// that `end` cuts off (or `end`); with `last` true the page ends at `end`. Returns null when
    /// the page ends inside a two-byte character or the sink failed.
    const std::uint8_t* Process(const std::uint8_t* p, const std::uint8_t* end, bool last);

    /// Writes what the page left unfinished (a "<" and a name being collected) and hands the
    /// last bytes to the sink. False, with errno, when the sink failed at any time.
    bool Finish();

    /// The sink refused bytes at some time.
    bool SinkFailed() const { return m_sink.Failed(); }

private:
    /// The result is gathered in the sink's blocks; the fast loop may write up to kOutSlackBytes
    /// past one before it moves its write position back.
    static constexpr std::size_t kOutBufferBytes = CResultSink::kBlockBytes;
    static constexpr std::size_t kOutSlackBytes = CResultSink::kSlackBytes;

    /// The flags and counters of the rules, with their initial values. One plain struct, so that
    /// the fast loop can hold a copy in registers and write it back when it hands over.
    struct Rules
    {
        std::int64_t depth = 0;
        std::uint8_t traits = 0; ///< TagBit set of the current tag, once its name is complete
        bool inTag = false;
        bool inName = false;
        bool inVerbatim = false;
        bool keepBlanks = false;
        bool textSeen = false;
        bool suppressBlank = true;
        bool atLineStart = true;
        bool needIndent = true;
    };

    // The character-by-character rules: every state, every split of the input.
    void HandleChar(const std::uint8_t* c, std::size_t n);
    void HandleLineFeed();
    void HandleBlank(char c);
    void HandleOther(const std::uint8_t* c, std::size_t n);
    void HandleRun(const std::uint8_t* p, const std::uint8_t* q, bool endsWithBlank);
    void StartTag();
    void EndTag();
    void CompleteName();
    void AwaitEndTag(std::string_view name);
    /// The end of the run from `p` of characters that share one rule in the current state.
    /// `Specials` are the ASCII bytes (besides CR and LF) that end it; with `squeeze`, single
    /// spaces stay in it.
    template <char... Specials>
    const std::uint8_t* ScanRun(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* table, bool squeeze,
                                bool& endsWithBlank) const;
    const std::uint8_t* SkipDroppedBlanks(const std::uint8_t* p, const std::uint8_t* end) const;

    /// The common states in one loop over whole runs and tags (CFormatPassLoop.cpp). Returns
    /// where the character-by-character rules must take over, or `end`.
    const std::uint8_t* RunFast(const std::uint8_t* p, const std::uint8_t* end);
    // The loop's ways out to the buffer: each takes the loop's write position and returns the new one.
    char* FlushFrom(char* o);
    char* PutFrom(char* o, const char* data, std::size_t size);

    void Put(const char* data, std::size_t size);
    void Put(std::string_view s) { Put(s.data(), s.size()); }
    void PutByte(char c);
    void WriteLineBreak();
    void WriteIndent(std::int64_t depth);
    void Flush();

    const CTagIndex& m_index;
    const Settings m_settings;
    CResultSink& m_sink;
    char* m_out; ///< the sink's block being filled
    std::size_t m_outLen = 0;

    Rules m_rules;
    std::string m_tagName;
    std::string m_awaitedEndTag;
    TagKey m_awaitedKey;   ///< m_awaitedEndTag folded, when it is short enough
    std::string m_pending; ///< blanks between "<" and the name inside a verbatim block
    std::string m_folded;  ///< scratch for lookups
};

} // namespace bf

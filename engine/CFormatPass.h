// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CResultSink.h"
#include "engine/CTagIndex.h"
#include "engine/CleanOptions.h"
#include "engine/FormatMachines.h"
#include "engine/FormatState.h"
#include "engine/PageEncoding.h"

#include <cstddef>
#include <cstdint>

namespace bf {

/// One run of the reformatter over one page: feeds the state machine (FormatMachine.h) and
/// writes the result into the blocks of a sink. The input arrives in pieces of any size;
/// a character cut off at the end of a piece is handed back and must lead the next piece.
/// Memory stays bounded by the buffer plus the longest tag name, whatever the page's size.
class CFormatPass
{
public:
    struct Settings
    {
        CleanOptions options;
        bool crlf = false;
        PageEncoding encoding = PageEncoding::TwoByte;
        ScanLanes lanes = ScanLanes::Best;
    };

    CFormatPass(const CTagIndex& index, const Settings& settings, CResultSink& sink);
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
    bool SinkFailed() const { return m_state.sink.Failed(); }

private:
    FormatState m_state;
    const FormatMachineRun m_machine; ///< the default rules' state machine, or the render-safe mode's rules
};

} // namespace bf

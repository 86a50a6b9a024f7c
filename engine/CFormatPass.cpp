// SPDX-License-Identifier: MIT
#include "engine/CFormatPass.h"

#include "engine/RenderSafeRules.h"

#include <cstring>
#include <string>

namespace bf {

// Drives one page through a state machine that is picked once, at construction, and passes the
// result to the sink block by block. Process runs the machine over each piece of input, and Finish
// writes what is left and ends the output. The block pointer and used count in FormatState carry
// the write position from call to call. The functions at the end pick the machine: the one asked
// for if it can run here, else the widest that can.
CFormatPass::CFormatPass(const CTagIndex& index, const Settings& settings, CResultSink& sink)
    : m_state(index, settings.encoding, sink),
      m_machine(settings.options.m_bRenderSafe ? RenderSafeFor(settings.lanes)
                                               : MachineFor(settings.lanes, settings.encoding))
{
    m_state.upperCaseTags = settings.options.m_bUpper;
    m_state.indent = settings.options.Indent();
    m_state.renderSafe = settings.options.m_bRenderSafe;
    m_state.crlf = settings.crlf;
    m_state.block = sink.First();
}

void CFormatPass::WriteVerbatim(const char* data, std::size_t size)
{
    m_state.used = static_cast<std::size_t>(m_state.Put(m_state.block + m_state.used, data, size) - m_state.block);
}

const std::uint8_t* CFormatPass::Process(const std::uint8_t* p, const std::uint8_t* end, bool last)
{
    return m_machine(m_state, p, end, last);
}

bool CFormatPass::Finish()
{
    FormatState& s = m_state;
    char* o = s.block + s.used;
    if (s.renderSafe) {
        o = FinishRenderSafe(s, o);
    } else if (s.mode == FormatMode::Name) {
        // The page ended inside a tag's name: keep what was there, as it was.
        o = s.PutTagOpen(o, s.tagName, false);
    }
    // Measured from s.block as it is now, since the writes above may have moved on to another
    // block.
    const std::size_t size = static_cast<std::size_t>(o - s.block);
    s.used = 0;
    return s.sink.Last(s.block, size);
}

char* FormatState::Flush(char* o)
{
    // An empty block is not handed over. The caller must go on from the returned pointer, as its
    // old one may lie in a block the sink now owns.
    const std::size_t size = static_cast<std::size_t>(o - block);
    if (size != 0)
        block = sink.Next(block, size);
    return block;
}

char* FormatState::Put(char* o, const char* data, std::size_t size)
{
    if (size == 0)
        return o; // `data` may be null then
    for (;;) {
        const std::size_t filled = static_cast<std::size_t>(o - block);
        // `o` may already stand past blockBytes, where the unsigned subtraction would wrap. With
        // blockBytes 100 and 104 bytes filled, room is 0 and the flush passes on all 104.
        const std::size_t room = filled < blockBytes ? blockBytes - filled : 0;
        if (size <= room) {
            std::memcpy(o, data, size);
            return o + size;
        }
        std::memcpy(o, data, room);
        data += room;
        size -= room;
        o = Flush(o + room);
    }
}

char* FormatState::PutTagOpen(char* o, std::string_view name, bool recase)
{
    o = Put(o, "<", 1);
    o = Put(o, pending.data(), pending.size());
    pending.clear();
    if (!recase)
        return Put(o, name.data(), name.size());
    // The name is only a view, so the recasing works on a copy.
    std::string recased(name);
    RecaseTagName(recased, upperCaseTags, encoding);
    return Put(o, recased.data(), recased.size());
}

bool LanesAvailable(ScanLanes lanes)
{
    switch (lanes) {
    case ScanLanes::Best:
    case ScanLanes::Scalar:
        return true;
    case ScanLanes::Sse2:
        return Sse2FormatMachine(PageEncoding::Utf8) != nullptr;
    case ScanLanes::Avx2:
#if defined(__x86_64__)
        // The null test tells whether the machine was built in, the others whether this processor
        // has the instructions.
        return Avx2FormatMachine(PageEncoding::Utf8) != nullptr && __builtin_cpu_supports("avx2") &&
               __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
        return false;
#endif
    }
    return false;
}

FormatMachineRun MachineFor(ScanLanes lanes, PageEncoding encoding)
{
    if (lanes != ScanLanes::Best && LanesAvailable(lanes)) {
        switch (lanes) {
        case ScanLanes::Scalar:
            return ScalarFormatMachine(encoding);
        case ScanLanes::Sse2:
            return Sse2FormatMachine(encoding);
        default:
            return Avx2FormatMachine(encoding);
        }
    }
    // Also reached when the lanes asked for cannot run: Avx2 on a processor without it falls to
    // Sse2, then to scalar. The nested call passes lanes just found available, so it goes no
    // deeper.
    for (ScanLanes widest : {ScanLanes::Avx2, ScanLanes::Sse2}) {
        if (LanesAvailable(widest))
            return MachineFor(widest, encoding);
    }
    return ScalarFormatMachine(encoding);
}

} // namespace bf

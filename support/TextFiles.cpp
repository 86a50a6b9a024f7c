// SPDX-License-Identifier: MIT
#include "support/TextFiles.h"

#include "support/Files.h"
#include "support/LineEnds.h"
#include "support/NoThrow.h"
#include "support/Paths.h"
#include "support/PosixIo.h"

#include <algorithm>

namespace bf {

using detail::NoThrow;

// Reads small text files whole into memory and splits them there, either into one string or line
// by line, and writes text back with CR LF. A line loop keeps its bytes, position and state in the
// reader: the first call loads the file, later ones move the position on, and the end closes the
// reader, so one more call would load the file again.
void CTextFileReader::Close()
{
    m_state = State::kClosed;
    m_strBytes = std::string();
    m_nNext = 0;
}

namespace {

/// Where the line end at `pos` (a CR or an LF) ends: CR LF counts as one.
std::size_t PastLineEnd(std::string_view text, std::size_t pos)
{
    // In "a\r\nb" the CR at 1 gives 3, a lone CR there gives 2; the size test guards a CR that is
    // the last byte.
    return text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? pos + 2 : pos + 1;
}

} // namespace

std::optional<std::string> ReadWholeTextFile(std::string_view path, std::uint64_t maxBytes)
{
    return NoThrow([&]() -> std::optional<std::string> {
        std::string bytes;
        if (ReadRegularFile(path, maxBytes, bytes) != RegularFileRead::kRead)
            return std::nullopt;
        // The text is a C string to its users: a NUL byte in the file ends it there.
        bytes.erase(std::find(bytes.begin(), bytes.end(), '\0'), bytes.end());
        std::string text;
        text.reserve(bytes.size());
        for (std::size_t pos = 0; pos < bytes.size();) {
            const std::size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
            text.append(bytes, pos, end - pos);
            if (end == bytes.size())
                break;
            text += '\n';
            pos = PastLineEnd(bytes, end);
        }
        return text;
    });
}

std::string ReadTextFile(std::string_view path, std::uint64_t maxBytes)
{
    return ReadWholeTextFile(path, maxBytes).value_or(std::string());
}

bool ReadTextLine(CTextFileReader& reader, std::string_view path, std::string& line)
{
    using State = CTextFileReader::State;
    line.clear();
    if (reader.m_state == State::kClosed) {
        switch (ReadRegularFile(path, reader.m_nMaxBytes, reader.m_strBytes)) {
        // The reader stays closed here, so the next call tries the file again, while a refused
        // file stays failed until Close().
        case RegularFileRead::kCannotOpen:
            return false;
        case RegularFileRead::kRefused:
            reader.m_state = State::kFailed;
            return false;
        case RegularFileRead::kRead:
            reader.m_state = State::kReading;
            reader.m_nNext = 0;
            break;
        }
    }
    if (reader.m_state == State::kFailed)
        return false;
    const std::string& bytes = reader.m_strBytes;
    // After the second line of "a\nb\n" the position is 4, the size, so no empty third line
    // follows.
    if (reader.m_nNext >= bytes.size()) {
        reader.Close();
        return false;
    }
    const std::size_t end = std::min(bytes.find_first_of("\r\n", reader.m_nNext), bytes.size());
    return NoThrow([&] {
        // The copy comes before the position moves: if it throws, the result is false, the reader
        // stays open and the same line is still next.
        line.assign(bytes, reader.m_nNext, end - reader.m_nNext);
        reader.m_nNext = end == bytes.size() ? end : PastLineEnd(bytes, end);
        return true;
    });
}

void CloseTextFile(CTextFileReader& reader)
{
    reader.Close();
}

bool FitsOnOneLine(std::string_view text)
{
    return text.find_first_of("\r\n") == std::string_view::npos;
}

bool WriteTextFile(std::string_view path, std::string_view text)
{
    return NoThrow([&] {
        std::string bytes;
        // Converting before the file is touched means that running out of memory here leaves its
        // old content alone.
        detail::AppendCrLf(bytes, text);
        return WriteFileBytes(path, bytes);
    });
}

bool AppendTextFile(std::string_view path, std::string_view text)
{
    return NoThrow([&] {
        std::string bytes;
        detail::AppendCrLf(bytes, text);
        return AppendFileBytes(path, bytes);
    });
}

} // namespace bf

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bf {

// Small text files (settings, folder history, tag lists): bytes in the system code page, written
// with CR LF line ends, read with any line end: CR LF, LF or a lone CR. They are read only from
// regular files of a bounded size (see ReadRegularFile), so a FIFO, a device or a runaway file
// put in their place reads as a file that cannot be read. Paths are normalised first. Failure is
// reported by the result alone: nothing is thrown or printed.

/// The largest settings file read: far above any the program writes (the folder history, the
/// largest, holds 101 lines).
inline constexpr std::uint64_t kMaxSettingsFileBytes = std::uint64_t{1} << 20;

/// The file of one ReadTextLine loop; the caller keeps it for the whole loop. The file is read
/// whole on the first call, if it holds at most `maxBytes` bytes.
class CTextFileReader
{
public:
    explicit CTextFileReader(std::uint64_t maxBytes = kMaxSettingsFileBytes) : m_nMaxBytes(maxBytes) {}
    CTextFileReader(const CTextFileReader&) = delete;
    CTextFileReader& operator=(const CTextFileReader&) = delete;

    /// True from the first call of a loop until its end, and after a file that could be opened
    /// but not read, until Close().
    bool IsOpen() const { return m_state != State::kClosed; }
    /// Ends the loop and lets the file's bytes go; nothing if no loop runs.
    void Close();

private:
    friend bool ReadTextLine(CTextFileReader& reader, std::string_view path, std::string& line);

    enum class State
    {
        kClosed,
        kReading,
        kFailed,
    };

    std::uint64_t m_nMaxBytes;
    State m_state = State::kClosed;
    std::string m_strBytes;
    std::size_t m_nNext = 0; // where the next line starts
};

/// The whole file with each line end (CR LF, LF or a lone CR) as one LF, cut at its first NUL
/// byte; empty on failure, also when the file holds more than `maxBytes` bytes.
std::string ReadTextFile(std::string_view path, std::uint64_t maxBytes = kMaxSettingsFileBytes);

/// ReadTextFile that tells a file that cannot be read from an empty one: nullopt for the first.
std::optional<std::string> ReadWholeTextFile(std::string_view path, std::uint64_t maxBytes = kMaxSettingsFileBytes);

/// Reads the next line of `path` into `line`, without its line end (CR LF, LF or a lone CR); reads
/// the file through `reader` on the first call (later calls ignore `path`). A last line without a
/// line end is still a line; an empty line is an empty string and true. At the end of the file it
/// closes `reader` and returns false. False also when the file cannot be opened, and when it
/// cannot be read (not a regular file, or larger than the reader's bound), which leaves `reader`
/// open for CloseTextFile.
bool ReadTextLine(CTextFileReader& reader, std::string_view path, std::string& line);

/// Closes `reader` if it is open; nothing otherwise.
void CloseTextFile(CTextFileReader& reader);

/// True when `text` can be written as one line and read back the same: it holds no CR and no LF.
bool FitsOnOneLine(std::string_view text);

/// Writes `text` with CR LF line ends (ToCrLf) into the file at `path`, created or emptied first.
/// An empty text leaves an empty file. False if converting or writing fails.
bool WriteTextFile(std::string_view path, std::string_view text);

/// Adds `text` with CR LF line ends (ToCrLf) at the end of the file at `path`, creating it if it
/// is missing. False if converting or writing fails.
bool AppendTextFile(std::string_view path, std::string_view text);

} // namespace bf

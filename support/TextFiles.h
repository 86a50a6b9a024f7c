// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace bf {

// Small text files (settings, folder history, tag lists): bytes in the system code page, written
// with CR LF line ends, read with either line end. Paths are normalised first. Failure is
// reported by the result alone: nothing is thrown or printed.

/// The open file of one ReadTextLine loop; the caller keeps it for the whole loop. Closes the file
/// when destroyed.
class CTextFileReader
{
public:
    CTextFileReader() = default;
    ~CTextFileReader();
    CTextFileReader(const CTextFileReader&) = delete;
    CTextFileReader& operator=(const CTextFileReader&) = delete;

    bool IsOpen() const { return m_pFile != nullptr; }
    /// Closes the file if it is open; nothing otherwise.
    void Close();

private:
    friend bool ReadTextLine(CTextFileReader& reader, std::string_view path, std::string& line);

    std::FILE* m_pFile = nullptr;
    char* m_pBuffer = nullptr; // getline's buffer, kept from line to line
    std::size_t m_nCapacity = 0;
};

/// The whole file with every CR byte removed, cut at its first NUL byte; empty on failure.
std::string ReadTextFile(std::string_view path);

/// Reads the next line of `path` into `line`, without its LF or CR LF; opens the file through
/// `reader` on the first call (later calls ignore `path`). A last line without a line end is still
/// a line; an empty line is an empty string and true. At the end of the file it closes `reader`
/// and returns false. False also when the file cannot be opened, or when reading fails, which
/// leaves `reader` open for CloseTextFile.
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

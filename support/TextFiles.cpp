// SPDX-License-Identifier: MIT
#include "support/TextFiles.h"

#include "support/Files.h"
#include "support/LineEnds.h"
#include "support/NoThrow.h"
#include "support/Paths.h"
#include "support/PosixIo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace bf {

using detail::NoThrow;

CTextFileReader::~CTextFileReader()
{
    Close();
    std::free(m_pBuffer);
}

void CTextFileReader::Close()
{
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}

std::string ReadTextFile(std::string_view path)
{
    return NoThrow([&] {
        std::optional<std::string> bytes = ReadFileBytes(path);
        if (!bytes)
            return std::string();
        std::string& text = *bytes;
        // The text is a C string to its users: a NUL byte in the file ends it there.
        text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return std::move(text);
    });
}

bool ReadTextLine(CTextFileReader& reader, std::string_view path, std::string& line)
{
    line.clear();
    if (!reader.IsOpen()) {
        const std::string file = NormalizedPath(path);
        if (!detail::IsSystemPath(file))
            return false;
        reader.m_pFile = std::fopen(file.c_str(), "rbe");
        if (!reader.m_pFile)
            return false;
    }
    const ssize_t n = ::getline(&reader.m_pBuffer, &reader.m_nCapacity, reader.m_pFile);
    if (n < 0) {
        if (std::ferror(reader.m_pFile))
            return false;
        reader.Close();
        return false;
    }
    std::size_t len = static_cast<std::size_t>(n);
    if (len > 0 && reader.m_pBuffer[len - 1] == '\n') {
        --len;
        if (len > 0 && reader.m_pBuffer[len - 1] == '\r')
            --len;
    }
    return NoThrow([&] {
        line.assign(reader.m_pBuffer, len);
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

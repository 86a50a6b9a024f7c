// SPDX-License-Identifier: MIT
#include "job/SettingsFile.h"

#include "support/CodePage.h"
#include "support/SmallFileReplace.h"
#include "support/TextFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace bf {

namespace {

bool IsTrue(std::string_view value)
{
    return value == "TRUE";
}

std::string FlagLine(std::string_view key, bool flag)
{
    return std::string(key) + (flag ? "=TRUE" : "=FALSE");
}

std::string NumberLine(std::string_view key, int number)
{
    return std::string(key) + "=" + std::to_string(number);
}

} // namespace

bool SplitSettingsLine(std::string_view line, std::string& key, std::string& value)
{
    const std::size_t eq = line.find('=');
    if (line.empty() || eq == std::string_view::npos || eq == 0)
        return false;
    key = AsciiUpper(TrimmedWhiteSpace(line.substr(0, eq)));
    value.assign(TrimmedWhiteSpace(line.substr(eq + 1)));
    return true;
}

int ParseSettingsNumber(std::string_view text)
{
    std::string s(text); // strtol needs the terminating NUL
    errno = 0;
    const long n = std::strtol(s.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
}

void ReadSettingsFile(std::string_view path, AppSettings& settings)
{
    settings.m_nWidth = 0;
    settings.m_nHeight = 0;
    CTextFileReader reader;
    std::string line, key, value;
    while (ReadTextLine(reader, path, line)) {
        if (!SplitSettingsLine(line, key, value))
            continue;
        if (key == "FOLDER")
            settings.m_strFolderText = value;
        else if (key == "UPPER")
            settings.m_bUpper = IsTrue(value);
        else if (key == "NOTAB")
            settings.m_bNoTab = IsTrue(value);
        else if (key == "SUBFOLDER")
            settings.m_bSubFolder = IsTrue(value);
        else if (key == "LEVEL")
            settings.m_nLevel = ParseSettingsNumber(value);
        else if (key == "WIDTH")
            settings.m_nWidth = ParseSettingsNumber(value);
        else if (key == "HEIGHT")
            settings.m_nHeight = ParseSettingsNumber(value);
        else if (key == "VIEWSCRIPTS")
            settings.m_bViewScripts = IsTrue(value);
    }
    CloseTextFile(reader);
    settings.m_nWidth = std::max(settings.m_nWidth, kMinSettingsWidth);
    settings.m_nHeight = std::max(settings.m_nHeight, kMinSettingsHeight);
}

std::vector<std::string> SettingsFileLines(const AppSettings& s)
{
    return {"FOLDER=" + s.m_strFolderText,     FlagLine("SUBFOLDER", s.m_bSubFolder),
            NumberLine("LEVEL", s.m_nLevel),   FlagLine("UPPER", s.m_bUpper),
            FlagLine("NOTAB", s.m_bNoTab),     NumberLine("WIDTH", s.m_nWidth),
            NumberLine("HEIGHT", s.m_nHeight), FlagLine("VIEWSCRIPTS", s.m_bViewScripts)};
}

bool WriteSettingsFile(std::string_view path, const AppSettings& s)
{
    return ReplaceFileLines(path, SettingsFileLines(s));
}

bool RewriteWindowSize(std::string_view path, int width, int height)
{
    std::vector<std::string> lines;
    bool wroteWidth = false;
    bool wroteHeight = false;
    CTextFileReader reader;
    std::string line, key, value;
    while (ReadTextLine(reader, path, line)) {
        if (!SplitSettingsLine(line, key, value))
            continue;
        if (key == "WIDTH") {
            lines.push_back(NumberLine("WIDTH", width));
            wroteWidth = true;
        } else if (key == "HEIGHT") {
            lines.push_back(NumberLine("HEIGHT", height));
            wroteHeight = true;
        } else {
            lines.push_back(line);
        }
    }
    // A reader left open means the file stopped answering part way (or is a folder): rewriting
    // now would throw away the lines not yet read.
    if (reader.IsOpen())
        return false;
    if (!wroteWidth)
        lines.push_back(NumberLine("WIDTH", width));
    if (!wroteHeight)
        lines.push_back(NumberLine("HEIGHT", height));
    return ReplaceFileLines(path, lines);
}

} // namespace bf

// SPDX-License-Identifier: MIT
#include "job/SettingsFile.h"

#include "support/CodePage.h"
#include "support/Paths.h"
#include "support/SmallFileReplace.h"
#include "support/TextFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unordered_map>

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

/// The key of a settings line, as SplitSettingsLine gives it; empty for a line without one.
std::string KeyOf(std::string_view line)
{
    std::string key, value;
    return SplitSettingsLine(line, key, value) ? key : std::string();
}

/// Lines of keys the program does not read: one for each key, the last in the place of the first.
class CExtraLines
{
public:
    void Keep(const std::string& key, const std::string& line)
    {
        const auto [at, isNew] = m_placeOf.try_emplace(key, m_lines.size());
        if (isNew)
            m_lines.push_back(line);
        else
            m_lines[at->second] = line;
    }
    std::vector<std::string> Take() { return std::move(m_lines); }

private:
    std::vector<std::string> m_lines;
    std::unordered_map<std::string, std::size_t> m_placeOf;
};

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

bool ReadSettingsLines(std::string_view path, const std::function<void(const SettingsLine&)>& onLine)
{
    CTextFileReader reader;
    std::string line, key, value;
    while (ReadTextLine(reader, path, line)) {
        if (SplitSettingsLine(line, key, value))
            onLine({key, value, line});
    }
    // A reader left open means the file stopped answering part way, or is no regular file.
    const bool whole = !reader.IsOpen();
    CloseTextFile(reader);
    return whole;
}

int ParseSettingsNumber(std::string_view text)
{
    std::string s(text); // strtol needs the terminating NUL
    errno = 0;
    const long n = std::strtol(s.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
}

void ReadSettingsFile(std::string_view path, AppSettings& settings, std::vector<std::string>* extraLines)
{
    settings.m_nWidth = 0;
    settings.m_nHeight = 0;
    CExtraLines extras;
    ReadSettingsLines(path, [&](const SettingsLine& setting) {
        const std::string_view key = setting.key, value = setting.value;
        if (key == "FOLDER") // a POSIX folder may begin or end with blanks
            settings.m_strFolderText = PathTextOf(setting.line.substr(setting.line.find('=') + 1));
        else if (key == "UPPER")
            settings.m_bUpper = IsTrue(value);
        else if (key == "NOTAB")
            settings.m_bNoTab = IsTrue(value);
        else if (key == "SUBFOLDER")
            settings.m_bSubFolder = IsTrue(value);
        else if (key == "LEVEL") {
            // A level without tag lists would show empty editors and save lists nobody can reach.
            const int level = ParseSettingsNumber(value);
            settings.m_nLevel = level >= kMinLevel && level <= kMaxLevel ? level : kMinLevel;
        } else if (key == "WIDTH")
            settings.m_nWidth = ParseSettingsNumber(value);
        else if (key == "HEIGHT")
            settings.m_nHeight = ParseSettingsNumber(value);
        else if (key == "VIEWSCRIPTS")
            settings.m_bViewScripts = IsTrue(value);
        else if (key == "RENDERSAFE")
            settings.m_bRenderSafe = IsTrue(value);
        else if (!key.empty()) // " = x" names no key
            extras.Keep(std::string(key), std::string(setting.line));
    });
    if (extraLines)
        *extraLines = extras.Take();
    settings.m_nWidth = std::max(settings.m_nWidth, kMinSettingsWidth);
    settings.m_nHeight = std::max(settings.m_nHeight, kMinSettingsHeight);
}

AppSettings ReadSavedSettings()
{
    AppSettings settings;
    const std::string path = SettingsFilePath(kSettingsFileName);
    if (!path.empty())
        ReadSettingsFile(path, settings);
    return settings;
}

std::vector<std::string> SettingsFileLines(const AppSettings& s)
{
    // A folder with a line break cannot be one line: it is not remembered.
    const std::string folder = FitsOnOneLine(s.m_strFolderText) ? s.m_strFolderText : std::string();
    return {"FOLDER=" + folder,
            FlagLine("SUBFOLDER", s.m_bSubFolder),
            NumberLine("LEVEL", s.m_nLevel),
            FlagLine("UPPER", s.m_bUpper),
            FlagLine("NOTAB", s.m_bNoTab),
            NumberLine("WIDTH", s.m_nWidth),
            NumberLine("HEIGHT", s.m_nHeight),
            FlagLine("VIEWSCRIPTS", s.m_bViewScripts),
            FlagLine("RENDERSAFE", s.m_bRenderSafe)};
}

bool WriteSettingsFile(std::string_view path, const AppSettings& s, const std::vector<std::string>& extraLines)
{
    std::vector<std::string> lines = SettingsFileLines(s);
    std::vector<std::string> ownKeys;
    for (const std::string& line : lines)
        ownKeys.push_back(KeyOf(line));
    // A key the program writes itself is written once, with its present value, however the
    // extra lines came to hold it.
    for (const std::string& extra : extraLines) {
        const std::string key = KeyOf(extra);
        if (!key.empty() && std::find(ownKeys.begin(), ownKeys.end(), key) == ownKeys.end())
            lines.push_back(extra);
    }
    return ReplaceFileLines(path, lines);
}

bool RewriteWindowSize(std::string_view path, int width, int height)
{
    std::vector<std::string> lines;
    bool wroteWidth = false;
    bool wroteHeight = false;
    const bool whole = ReadSettingsLines(path, [&](const SettingsLine& setting) {
        if (setting.key == "WIDTH") {
            lines.push_back(NumberLine("WIDTH", width));
            wroteWidth = true;
        } else if (setting.key == "HEIGHT") {
            lines.push_back(NumberLine("HEIGHT", height));
            wroteHeight = true;
        } else {
            lines.emplace_back(setting.line);
        }
    });
    // Rewriting a file read only in part would throw away the lines not yet read.
    if (!whole)
        return false;
    if (!wroteWidth)
        lines.push_back(NumberLine("WIDTH", width));
    if (!wroteHeight)
        lines.push_back(NumberLine("HEIGHT", height));
    return ReplaceFileLines(path, lines);
}

} // namespace bf

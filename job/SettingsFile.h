// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace bf {

inline constexpr std::string_view kSettingsFileName = "Brackenfold.ini";

/// The smallest window size the settings file can give.
inline constexpr int kMinSettingsWidth = 565;
inline constexpr int kMinSettingsHeight = 468;

/// What "Brackenfold.ini" keeps, with the values that a missing key leaves.
struct AppSettings
{
    std::string m_strFolderText;
    bool m_bSubFolder = true;
    int m_nLevel = 0;
    bool m_bUpper = false;
    bool m_bNoTab = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

/// The folder of the settings and tag-list files: the program's folder, or BRACKENFOLD_HOME.
std::string SettingsFolder();

/// `name` in the settings folder; empty when that folder cannot be found.
std::string SettingsFilePath(std::string_view name);

/// Splits a "KEY=value" line: the key before the first "=" trimmed and in capitals, the value
/// after it trimmed (it may hold "=" itself). False for an empty line, one without "=", or one
/// that begins with "=": such lines carry no setting.
bool SplitSettingsLine(std::string_view line, std::string& key, std::string& value);

/// A decimal number read as the C library's atoi reads it (leading blanks and a sign, then
/// digits up to the first other character; none give 0), clamped to the range of int.
int ParseSettingsNumber(std::string_view text);

/// Reads the settings file at `path` into `settings`: keys it names take their last value,
/// others keep theirs; a missing or unreadable file changes nothing but the size, which is
/// raised to at least 565 x 468 (after being cleared, so only the file can make it larger).
void ReadSettingsFile(std::string_view path, AppSettings& settings);

} // namespace bf

// SPDX-License-Identifier: MIT
#pragma once

#include "job/SettingsFolder.h" // where the settings files are

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
    bool m_bViewScripts = false; ///< the viewer runs the scripts of the pages it renders
    bool m_bRenderSafe = false;  ///< pages are cleaned so that what a browser shows stays the same
};

/// Splits a "KEY=value" line: the key before the first "=" trimmed and in capitals, the value
/// after it trimmed (it may hold "=" itself). False for an empty line, one without "=", or one
/// that begins with "=": such lines carry no setting.
bool SplitSettingsLine(std::string_view line, std::string& key, std::string& value);

/// One "KEY=value" line of a settings-like file: its key and value as SplitSettingsLine gives
/// them, and the line as read.
struct SettingsLine
{
    std::string_view key;
    std::string_view value;
    std::string_view line;
};

/// The one reader of every settings-like file ("Brackenfold.ini", "HtmlViewer.ini"): hands each
/// line of the file at `path` that carries a setting (see SplitSettingsLine) to `onLine`, in file
/// order, and passes over the others. The file is read as ReadTextLine reads it, from a bounded
/// regular file only. True when it was read to its end or could not be opened at all (a missing
/// file holds no settings); false when it is there but could not be read whole (not a regular
/// file, too large, or it stopped answering part way).
bool ReadSettingsLines(std::string_view path, const std::function<void(const SettingsLine&)>& onLine);

/// A decimal number read as the C library's atoi reads it (leading blanks and a sign, then
/// digits up to the first other character; none give 0), clamped to the range of int.
int ParseSettingsNumber(std::string_view text);

/// The levels there are tag lists for; a LEVEL outside them reads as the first.
inline constexpr int kMinLevel = 0;
inline constexpr int kMaxLevel = 2;

/// Reads the settings file at `path` into `settings`: keys it names take their last value,
/// others keep theirs; a LEVEL outside 0 to 2 reads as 0. A missing or unreadable file changes
/// nothing but the size, which is raised to at least 565 x 468 (after being cleared, so only the
/// file can make it larger). FOLDER's value is all the text after the first "=" as PathTextOf
/// gives it, so a POSIX folder keeps blanks at either end. When `extraLines` is given it receives
/// the file's "KEY=value" lines of other keys (HOMEPAGE, say), as read and in file order, one for
/// each key: the last line of a key given twice, in the place of its first.
void ReadSettingsFile(std::string_view path, AppSettings& settings, std::vector<std::string>* extraLines = nullptr);

/// The settings that "Brackenfold.ini" in the settings folder keeps (ReadSettingsFile), the values
/// of a missing key where it lacks one or is missing itself.
AppSettings ReadSavedSettings();

/// The lines of a whole settings file, without line ends, in the order FOLDER, SUBFOLDER, LEVEL,
/// UPPER, NOTAB, WIDTH, HEIGHT, VIEWSCRIPTS, RENDERSAFE; flags as "TRUE" or "FALSE", numbers in decimal. A
/// folder that holds a line break cannot be one line: FOLDER is then written empty.
std::vector<std::string> SettingsFileLines(const AppSettings& s);

/// Replaces the settings file at `path` by SettingsFileLines followed by those of `extraLines`
/// (see ReadSettingsFile) whose key is none of theirs, with CR LF line ends, in one step: the file
/// holds the old settings or the new ones, never a part. False (old file kept) on failure.
bool WriteSettingsFile(std::string_view path, const AppSettings& s, const std::vector<std::string>& extraLines = {});

/// Rewrites the size lines of the settings file at `path`, keeping the others: every WIDTH or
/// HEIGHT line (key compared as ReadSettingsFile does) becomes "WIDTH=<width>" or
/// "HEIGHT=<height>"; lines that carry no setting (see SplitSettingsLine) are dropped; every other
/// line is copied as read. A size the file lacks is appended, WIDTH before HEIGHT, so a missing
/// file gives one with only the two. Lines end in CR LF; the file is replaced in one step. False
/// (old file kept) when the file cannot be read to its end or the replacement fails.
bool RewriteWindowSize(std::string_view path, int width, int height);

} // namespace bf

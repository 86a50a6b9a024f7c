// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the readers of the files that a user or another program can leave in
// the settings folder. The first byte, modulo 3, picks the file the rest becomes: 0 the settings
// file, 1 the folder history, 2 the three tag lists of a level. Beyond not crashing: what is read
// is in range, survives the program's own write and a second read, and a write leaves no file in
// the folder but the one it replaces.
//
// The writers drop every CR that does not end a line, so a file holding such a CR may read back
// different once; the files they write hold none, and from then on a round trip changes nothing.
#include "engine/CTagList.h"
#include "job/FolderHistory.h"
#include "job/SettingsFile.h"
#include "job/SettingsFolder.h"
#include "job/TagListFiles.h"
#include "support/CodePage.h"
#include "support/Files.h"
#include "support/Paths.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace bf;

std::string g_home; // the private settings folder, made once at start-up

void RemoveHome()
{
    std::error_code error;
    std::filesystem::remove_all(g_home, error);
}

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "settings_fuzz: %s\n", what);
        RemoveHome(); // the fuzzer keeps the input; the files made from it are of no further use
        std::abort();
    }
}

std::string Erased(std::string text, char c)
{
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
    return text;
}

/// `text` with each line end (CR LF, LF or a lone CR) as one LF.
std::string LfLineEnds(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r')
            out += text[i];
        else if (i + 1 == text.size() || text[i + 1] != '\n')
            out += '\n';
    }
    return out;
}

/// True when every CR is followed by an LF and every LF follows a CR: the form the writers give.
bool OnlyCrLfLineEnds(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
    }
    return true;
}

/// True when some CR is not directly followed by an LF.
bool HasLoneCr(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return true;
    }
    return false;
}

std::string HomePath(std::string_view name)
{
    const std::string path = SettingsFilePath(name);
    Require(path == g_home + "/" + std::string(name), "a settings file lies outside its folder");
    return path;
}

void PutFile(std::string_view name, std::string_view bytes)
{
    Require(WriteFileBytes(HomePath(name), bytes), "cannot write the input file");
}

std::string FileBytes(std::string_view name)
{
    return ReadFileBytes(HomePath(name)).value_or(std::string());
}

/// Every entry of the folder must be one of `names`; then the folder is emptied for the next input.
void CheckAndEmptyFolder(const std::vector<std::string>& names)
{
    std::error_code error;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(g_home, error))
        found.push_back(entry.path());
    Require(!error, "cannot list the settings folder");
    for (const auto& path : found) {
        Require(std::find(names.begin(), names.end(), path.filename().string()) != names.end(),
                "a write left a file behind");
        std::filesystem::remove(path, error);
    }
}

// --- the settings file

bool operator==(const AppSettings& a, const AppSettings& b)
{
    return a.m_strFolderText == b.m_strFolderText && a.m_bSubFolder == b.m_bSubFolder && a.m_nLevel == b.m_nLevel &&
           a.m_bUpper == b.m_bUpper && a.m_bNoTab == b.m_bNoTab && a.m_nWidth == b.m_nWidth &&
           a.m_nHeight == b.m_nHeight && a.m_bViewScripts == b.m_bViewScripts && a.m_bRenderSafe == b.m_bRenderSafe;
}

AppSettings ReadSettings(const AppSettings& start = {})
{
    AppSettings s = start;
    ReadSettingsFile(HomePath(kSettingsFileName), s);
    return s;
}

/// Each value was taken from the file (the same whatever the start) or kept from the start.
template <typename T>
bool FromFileOrKept(const T& a, const T& b, const T& startA, const T& startB)
{
    return a == b || (a == startA && b == startB);
}

/// Reads the file from two starts that differ in every value, checks the values, and returns
/// the settings read from the constructed values.
AppSettings CheckSettingsRead()
{
    const AppSettings startA{"/a", false, 7, true, true, 1000, 1000, true, true};
    const AppSettings startB{"/b", true, -3, false, false, 0, 0, false, false};
    const AppSettings a = ReadSettings(startA);
    const AppSettings b = ReadSettings(startB);
    Require(a.m_nWidth >= kMinSettingsWidth && a.m_nHeight >= kMinSettingsHeight, "size below the minimum");
    Require(a.m_nWidth == b.m_nWidth && a.m_nHeight == b.m_nHeight, "a size kept from before the read");
    Require(FromFileOrKept(a.m_strFolderText, b.m_strFolderText, startA.m_strFolderText, startB.m_strFolderText) &&
                FromFileOrKept(a.m_bSubFolder, b.m_bSubFolder, startA.m_bSubFolder, startB.m_bSubFolder) &&
                FromFileOrKept(a.m_nLevel, b.m_nLevel, startA.m_nLevel, startB.m_nLevel) &&
                FromFileOrKept(a.m_bUpper, b.m_bUpper, startA.m_bUpper, startB.m_bUpper) &&
                FromFileOrKept(a.m_bNoTab, b.m_bNoTab, startA.m_bNoTab, startB.m_bNoTab) &&
                FromFileOrKept(a.m_bViewScripts, b.m_bViewScripts, startA.m_bViewScripts, startB.m_bViewScripts) &&
                FromFileOrKept(a.m_bRenderSafe, b.m_bRenderSafe, startA.m_bRenderSafe, startB.m_bRenderSafe),
            "a value neither from the file nor the one before");
    // A POSIX folder keeps the blanks at its ends; it is what followed "FOLDER=" on one line.
    Require(a.m_strFolderText.find('\n') == std::string::npos, "folder not one line");
    return ReadSettings();
}

/// The whole write gives the nine lines, and reading them gives back what was written.
void CheckSettingsWrite(const AppSettings& read)
{
    Require(WriteSettingsFile(HomePath(kSettingsFileName), read), "whole write failed");
    const std::string file = FileBytes(kSettingsFileName);
    Require(OnlyCrLfLineEnds(file) && std::count(file.begin(), file.end(), '\n') == 9, "not nine CR LF lines");
    AppSettings want = read;
    if (want.m_strFolderText.find('\r') != std::string::npos)
        want.m_strFolderText.clear(); // a folder with a line break is not remembered
    Require(ReadSettings({"/other", false, 9, true, true, 1, 1, !want.m_bViewScripts, !want.m_bRenderSafe}) == want,
            "whole write changed a setting");
}

/// The lines of other keys in the input come back after a whole write that keeps them, after the
/// seven, unchanged and in their order.
void CheckExtraLinesKept(std::string_view input)
{
    PutFile(kSettingsFileName, input);
    AppSettings read;
    std::vector<std::string> extra;
    ReadSettingsFile(HomePath(kSettingsFileName), read, &extra);
    Require(WriteSettingsFile(HomePath(kSettingsFileName), read, extra), "whole write with other keys failed");
    const std::string file = FileBytes(kSettingsFileName);
    Require(OnlyCrLfLineEnds(file) && static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n')) ==
                                          SettingsFileLines(read).size() + extra.size(),
            "not the program's own lines and the other keys'");
    AppSettings again;
    std::vector<std::string> extraAgain;
    ReadSettingsFile(HomePath(kSettingsFileName), again, &extraAgain);
    Require(again == read && extraAgain == extra, "a whole write changed the lines of other keys");
}

/// Rewrites the sizes: the file then reads as before but for the new sizes, and holds CR LF only.
void CheckSizeRewrite(std::string_view input, int width, int height)
{
    PutFile(kSettingsFileName, input);
    for (int pass = 0; pass < 2; ++pass) {
        const std::string before = FileBytes(kSettingsFileName);
        AppSettings want = ReadSettings();
        want.m_nWidth = std::max(width, kMinSettingsWidth);
        want.m_nHeight = std::max(height, kMinSettingsHeight);
        Require(RewriteWindowSize(HomePath(kSettingsFileName), width, height), "size rewrite failed");
        Require(OnlyCrLfLineEnds(FileBytes(kSettingsFileName)), "size rewrite left a lone CR or LF");
        if (!HasLoneCr(before))
            Require(ReadSettings() == want, "size rewrite changed a setting or missed a size");
    }
}

void FuzzSettings(std::string_view input, std::uint8_t key)
{
    PutFile(kSettingsFileName, input);
    CheckSettingsWrite(CheckSettingsRead());
    CheckExtraLinesKept(input);
    CheckSizeRewrite(input, 400 + 3 * key, 300 + 2 * key);
    CheckAndEmptyFolder({std::string(kSettingsFileName)});
}

// --- the folder history

/// True for an entry the history can hold: a CR would make it no line of its own.
bool Storable(const std::string& entry)
{
    return entry.find('\r') == std::string::npos;
}

/// What the history reads as after choosing `history[chosen]` from a box of `history` and the
/// browse item: the chosen folder, then the other entries among the first 100, each exactly as it
/// was, leaving out those with a CR.
std::vector<std::string> AfterChoosing(const std::vector<std::string>& history, std::size_t chosen)
{
    if (history.empty())
        return {};
    std::vector<std::string> want;
    if (Storable(history[chosen]))
        want.push_back(history[chosen]);
    const std::size_t count = std::min(history.size(), kMaxFolderHistoryItems);
    for (std::size_t i = 0; i < count; ++i) {
        if (history[i] != history[chosen] && Storable(history[i]))
            want.push_back(history[i]);
    }
    return want;
}

std::vector<std::string> CheckHistoryRead(std::string_view file)
{
    const std::vector<std::string> history = ReadFolderHistory(HomePath(kFolderHistoryFileName));
    const std::string lines = LfLineEnds(file);
    Require(history.size() <= static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n')) + 1,
            "more entries than lines");
    for (const std::string& entry : history) {
        Require(!TrimmedWhiteSpace(entry).empty() && TrimmedWhiteSpace(entry) != kBrowseItemText,
                "a blank or browse entry");
        Require(entry.find_first_of("\r\n") == std::string::npos, "entry not one line");
    }
    return history;
}

/// Chooses an entry as the folder box does and writes the history; returns what reads back.
std::vector<std::string> ChooseAndReread(const std::vector<std::string>& history, std::size_t chosen)
{
    std::vector<std::string> box = history;
    box.emplace_back(kBrowseItemText);
    const std::string folder = history.empty() ? std::string() : history[chosen];
    Require(WriteFolderHistory(HomePath(kFolderHistoryFileName), folder, box), "history write failed");
    const std::string file = FileBytes(kFolderHistoryFileName);
    Require(OnlyCrLfLineEnds(file), "history written with a lone CR or LF");
    const std::vector<std::string> reread = CheckHistoryRead(file);
    Require(reread.size() <= kMaxFolderHistoryItems + 1, "history longer than 101 lines");
    return reread;
}

void FuzzFolderHistory(std::string_view input, std::uint8_t key)
{
    PutFile(kFolderHistoryFileName, input);
    const std::vector<std::string> first = CheckHistoryRead(input);
    const std::size_t chosen = first.empty() ? 0 : key % first.size();
    const std::vector<std::string> second = ChooseAndReread(first, chosen);
    Require(second == AfterChoosing(first, chosen), "history read back changed");
    const std::size_t again = second.empty() ? 0 : key % second.size();
    Require(ChooseAndReread(second, again) == AfterChoosing(second, again), "history read back changed");
    CheckAndEmptyFolder({std::string(kFolderHistoryFileName)});
}

// --- the tag lists

std::vector<std::string> Parsed(std::string_view text)
{
    CTagList list;
    list.Append("left over"); // parsing starts from an empty list
    ParseTagList(list, text);
    return list.Entries();
}

/// The parsed list has one trimmed line an entry, finds each entry whatever its letter case, and
/// parses again to itself when its entries are written one a line.
void CheckTagList(std::string_view text)
{
    CTagList list;
    ParseTagList(list, text);
    std::string joined;
    for (const std::string& entry : list.Entries()) {
        Require(!entry.empty() && entry.find('\n') == std::string::npos, "an empty or multi-line entry");
        Require(!IsWhiteSpace(entry.front()) && !IsWhiteSpace(entry.back()), "entry not trimmed");
        for (PageEncoding enc : {PageEncoding::TwoByte, PageEncoding::ShiftJis, PageEncoding::Utf8}) {
            std::string lower = entry;
            RecaseTagName(lower, false, enc);
            Require(list.Contains(entry, enc) && list.Contains(FoldTagName(entry, enc), enc) &&
                        list.Contains(lower, enc),
                    "an entry is not found");
        }
        joined += entry + "\n";
    }
    Require(Parsed(joined) == list.Entries(), "entries written one a line parse differently");
}

std::array<std::string, 3> TagListNames(int level)
{
    return {BlockTagsFileName(level), FCrTagsFileName(level), BCrTagsFileName(level)};
}

void FuzzTagLists(std::string_view input, std::uint8_t key)
{
    const int level = (key / 3) % 5 - 1; // the settings file may name a level outside 0 to 2
    const std::array<std::string, 3> names = TagListNames(level);
    const std::array<std::string_view, 3> raw = {input, input.substr(0, input.size() / 2),
                                                 input.substr(input.size() / 2)};
    for (std::size_t i = 0; i < 3; ++i) {
        PutFile(names[i], raw[i]);
        Require(SettingsFileToRead(names[i]) == HomePath(names[i]), "a tag list read from outside its folder");
    }
    const TagListTexts texts = LoadTagLists(level);
    const std::array<const std::string*, 3> loaded = {&texts.m_strBlockTags, &texts.m_strFCrTags, &texts.m_strBCrTags};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& text = *loaded[i];
        const std::string_view upToNul = raw[i].substr(0, raw[i].find('\0'));
        Require(OnlyCrLfLineEnds(text) && text.find('\0') == std::string::npos, "loaded text not in CR LF lines");
        Require(Erased(text, '\r') == LfLineEnds(upToNul), "loaded text lost or gained a byte");
        CheckTagList(text);
    }
    Require(SaveTagLists(level, texts), "tag-list save failed");
    const TagListTexts reloaded = LoadTagLists(level);
    Require(reloaded.m_strBlockTags == texts.m_strBlockTags && reloaded.m_strFCrTags == texts.m_strFCrTags &&
                reloaded.m_strBCrTags == texts.m_strBCrTags,
            "tag lists read back changed");
    CheckAndEmptyFolder({names.begin(), names.end()});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A folder in memory where there is one: every write is flushed to disk before it is renamed.
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/settings_fuzz.XXXXXX";
    Require(::mkdtemp(pattern.data()) != nullptr, "cannot make the settings folder");
    g_home = pattern;
    ::setenv("BRACKENFOLD_HOME", g_home.c_str(), 1);
    std::atexit(RemoveHome);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        FuzzSettings(input, data[0]);
        break;
    case 1:
        FuzzFolderHistory(input, data[0]);
        break;
    default:
        FuzzTagLists(input, data[0]);
        break;
    }
    return 0;
}

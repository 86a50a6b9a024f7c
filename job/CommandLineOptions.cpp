// SPDX-License-Identifier: MIT
#include "job/CommandLineOptions.h"

#include "job/CommandLinePages.h"
#include "job/SettingsFile.h"
#include "job/TagListFiles.h"
#include "support/Paths.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <getopt.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bf {

namespace {

// Turns the program's arguments into either an immediate answer (help, version, usage error), a
// window to open, or a complete cleaning request. ReadOptions first records what was given in
// GivenOptions, indexed by Opt, and checks each value by itself; WhyOptionsConflict then checks
// the combination. Only after that are files touched: WindowFolderOf resolves a folder for the
// window, or SetUpCleaning merges saved settings with the options and CollectPages gathers the
// pages. The values of Opt double as indexes into the name table and as offsets in getopt_long's
// codes, so a new option needs its table row at the same position.
enum Opt
{
    kLevel,
    kUpper,
    kLower,
    kTabs,
    kNoTabs,
    kRenderSafe,
    kNoRenderSafe,
    kBlockTags,
    kFCrTags,
    kBCrTags,
    kCheck,
    kDiff,
    kStdout,
    kJobs,
    kQuiet,
    kVerbose,
    kRecursive,
    kFilesFrom,
    kNull,
    kWindow,
    kHelp,
    kVersion,
    kOptCount
};

// One row serves the long option array, the short option string and the messages, so the three
// agree.
struct OptionName
{
    char shortName; ///< '\0' for none
    const char* longName;
    bool takesValue;
};

// In the order of Opt.
constexpr OptionName kOptionNames[kOptCount] = {
    {'l', "level", true},
    {'\0', "upper", false},
    {'\0', "lower", false},
    {'\0', "tabs", false},
    {'\0', "no-tabs", false},
    {'\0', "render-safe", false},
    {'\0', "no-render-safe", false},
    {'\0', "block-tags", true},
    {'\0', "fcr-tags", true},
    {'\0', "bcr-tags", true},
    {'\0', "check", false},
    {'\0', "diff", false},
    {'\0', "stdout", false},
    {'j', "jobs", true},
    {'q', "quiet", false},
    {'v', "verbose", false},
    {'r', "recursive", false},
    {'\0', "files-from", true},
    {'0', "null", false},
    {'\0', "window", true},
    {'h', "help", false},
    {'V', "version", false},
};

/// getopt_long's code of an option's long form: above every byte, so that it tells which form was
/// used and never stands for a short option.
constexpr int kLongCode = 256;

/// Pairs of options that ask for opposite things.
constexpr std::pair<Opt, Opt> kConflicts[] = {
    {kUpper, kLower},  {kTabs, kNoTabs}, {kRenderSafe, kNoRenderSafe}, {kCheck, kDiff},
    {kCheck, kStdout}, {kDiff, kStdout}, {kQuiet, kVerbose},
};

/// The options as they were given, before anything is read.
struct GivenOptions
{
    // Tells an option that was given from one that was not, which an empty `value` cannot do.
    std::array<bool, kOptCount> given{};
    std::array<std::string, kOptCount> spelled{}; ///< as given: "-l" or "--level"
    std::array<std::string, kOptCount> value{};
    std::vector<std::string> arguments;
};

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

// The row's index is the Opt. Rows without a short form are skipped explicitly, so a code of 0
// cannot match one of them.
std::optional<Opt> OptionOfShort(int c)
{
    for (int i = 0; i < kOptCount; ++i)
        if (kOptionNames[i].shortName != '\0' && kOptionNames[i].shortName == c)
            return static_cast<Opt>(i);
    return std::nullopt;
}

// Gives the full name even when the user typed an abbreviation: code 256 yields "--level", the
// code of 'l' yields "-l".
std::string Spelling(int code)
{
    if (code >= kLongCode)
        return std::string("--") + kOptionNames[code - kLongCode].longName;
    return std::string("-") + static_cast<char>(code);
}

/// The message for an unknown long option: `text` as given, "--name" or "--name=value".
std::string UnknownLongOption(std::string_view text)
{
    // Without '=' find returns npos and substr keeps the whole text.
    const std::string_view name = text.substr(0, text.find('='));
    std::string matches;
    int count = 0;
    for (const OptionName& entry : kOptionNames) {
        const std::string full = std::string("--") + entry.longName;
        // A name of just "--", as in "--=x", is the start of every option and would list them all,
        // so it must be longer. "--no=1" gives "--no", which matches "--no-tabs" and
        // "--no-render-safe" and is reported as ambiguous.
        if (name.size() > 2 && full.starts_with(name)) {
            matches += (count++ ? ", " : "") + full;
        }
    }
    // One match still counts as unknown here, because getopt_long itself accepts an unambiguous
    // abbreviation.
    if (count > 1)
        return "ambiguous option " + Quoted(name) + " (" + matches + ")";
    return "unknown option " + Quoted(name);
}

/// A value made of decimal digits only, from `low` to `high`.
std::optional<unsigned> NumberIn(std::string_view text, unsigned low, unsigned high)
{
    // Nine digits reach at most 999999999, which fits a 32-bit unsigned, so the loop below cannot
    // overflow. A sign or a blank is refused as a non-digit.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    unsigned n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n < low || n > high)
        return std::nullopt;
    return n;
}

/// Why the value of `opt` is bad, as given in `spelled`; empty when it is good.
std::string WhyBadValue(Opt opt, const std::string& spelled, const std::string& value)
{
    // Options without a value come here too, with an empty string, and fall through to the default
    // as good.
    switch (opt) {
    case kLevel:
        if (!NumberIn(value, kMinLevel, kMaxLevel))
            return Quoted(spelled) + " takes a level of 0, 1 or 2, not " + Quoted(value);
        break;
    case kJobs:
        if (!NumberIn(value, 1, kMaxCommandLineJobs))
            return Quoted(spelled) + " takes a number of pages from 1 to " + std::to_string(kMaxCommandLineJobs) +
                   ", not " + Quoted(value);
        break;
    case kBlockTags:
    case kFCrTags:
    case kBCrTags:
    case kFilesFrom:
    case kWindow:
        // Refuses "--window=" with nothing after it, so an empty window value later on can only
        // come from a trailing "--window".
        if (value.empty())
            return Quoted(spelled) + " takes a file name, not an empty one";
        break;
    default:
        break;
    }
    return {};
}

/// The getopt_long loop. Returns the kind to answer at once (Help, Version, UsageError) or Run
/// when the options were read to their end; `error` holds the message of a usage error.
ParsedCommandLine::Kind ReadOptions(int argc, char* const* argv, GivenOptions& given, std::string& error)
{
    std::vector<option> longOptions;
    // The code of a long option is kLongCode plus its Opt, which ReadOptions and Spelling subtract
    // again.
    for (int i = 0; i < kOptCount; ++i)
        longOptions.push_back({kOptionNames[i].longName, kOptionNames[i].takesValue ? required_argument : no_argument,
                               nullptr, kLongCode + i});
    longOptions.push_back({nullptr, 0, nullptr, 0});
    std::string shortOptions = ":"; // ':' for a missing value, told apart from an unknown option
    for (const OptionName& entry : kOptionNames) {
        if (entry.shortName != '\0') {
            shortOptions += entry.shortName;
            if (entry.takesValue)
                shortOptions += ':';
        }
    }
    // getopt_long reorders the array it is given: a copy keeps the caller's as it was.
    std::vector<char*> args(argv, argv + argc);
    // An argument vector ends with a null pointer, which the copy of `argc` entries does not
    // include.
    args.push_back(nullptr);
    optind = 0; // starts afresh, however an earlier parse ended
    opterr = 0; // the messages are ours
    for (;;) {
        const int c = ::getopt_long(argc, args.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (c == -1)
            break;
        // The `given` test limits this to a first "--window"; a second one at the end of the line
        // falls to the missing-value message below.
        if (c == ':' && optopt == kLongCode + kWindow && !given.given[kWindow]) {
            // Last on the line without its folder: what a desktop entry's "--window %f" gives when
            // it is started with no folder. The window opens as it would without arguments.
            given.given[kWindow] = true;
            given.spelled[kWindow] = Spelling(optopt);
            continue;
        }
        if (c == ':') {
            error = "option " + Quoted(Spelling(optopt)) + " needs a value";
            return ParsedCommandLine::Kind::UsageError;
        }
        if (c == '?') {
            // optopt tells three cases apart: a long option's code when a value was attached to
            // one that takes none, a character for an unknown short option, and 0 for an unknown
            // or ambiguous long one, whose text is then the argument just before optind.
            if (optopt >= kLongCode)
                error = "option " + Quoted(Spelling(optopt)) + " takes no value";
            else if (optopt != 0)
                error = "unknown option " + Quoted(std::string("-") + static_cast<char>(optopt));
            else
                error = UnknownLongOption(args[optind - 1]);
            return ParsedCommandLine::Kind::UsageError;
        }
        const std::optional<Opt> opt =
            c >= kLongCode ? std::optional<Opt>(static_cast<Opt>(c - kLongCode)) : OptionOfShort(c);
        if (!opt) {
            error = "unknown option " + Quoted(std::string("-") + static_cast<char>(c));
            return ParsedCommandLine::Kind::UsageError;
        }
        // Help and version answer as soon as they are met: a mistake before them on the line is
        // still reported, one after them is not looked at.
        if (*opt == kHelp)
            return ParsedCommandLine::Kind::Help;
        if (*opt == kVersion)
            return ParsedCommandLine::Kind::Version;
        const std::string spelled = Spelling(c);
        // The check is by Opt, so "-l 1 --level 2" counts as the same option given twice.
        if (given.given[*opt]) {
            error = "option " + Quoted(spelled) + " given twice";
            return ParsedCommandLine::Kind::UsageError;
        }
        given.given[*opt] = true;
        given.spelled[*opt] = spelled;
        // optarg is null for an option without a value, and assigning a null pointer to a string
        // is undefined.
        if (optarg)
            given.value[*opt] = optarg;
        error = WhyBadValue(*opt, spelled, given.value[*opt]);
        if (!error.empty())
            return ParsedCommandLine::Kind::UsageError;
    }
    // getopt_long has by now moved the options to the front of the copied array, so what remains
    // from optind on are the file arguments in their given order, "-" included.
    for (int i = optind; i < argc; ++i)
        given.arguments.emplace_back(args[i]);
    return ParsedCommandLine::Kind::Run;
}

/// Options that contradict each other, and those that need another: the message, or empty.
std::string WhyOptionsConflict(const GivenOptions& given)
{
    for (const auto& [a, b] : kConflicts)
        if (given.given[a] && given.given[b])
            return Quoted(given.spelled[a]) + " and " + Quoted(given.spelled[b]) + " cannot be given together";
    // The window goes with nothing else: "-r --window pages" is refused with both spellings named.
    if (given.given[kWindow]) {
        for (int i = 0; i < kOptCount; ++i)
            if (i != kWindow && given.given[i])
                return Quoted(given.spelled[kWindow]) + " and " + Quoted(given.spelled[i]) +
                       " cannot be given together";
        if (!given.arguments.empty())
            return Quoted(given.spelled[kWindow]) + " takes no other argument, not " + Quoted(given.arguments.front());
    }
    if (given.given[kNull] && !given.given[kFilesFrom])
        return Quoted(given.spelled[kNull]) + " goes only with --files-from";
    std::size_t dashes = 0;
    for (const std::string& argument : given.arguments)
        dashes += argument == "-";
    if (dashes > 1)
        return "'-' (standard input) named twice";
    // Standard input can be read only once, so "-" excludes other files and also a --files-from
    // list, which may itself be standard input.
    if (dashes == 1) {
        if (given.arguments.size() > 1 || given.given[kFilesFrom])
            return "'-' (standard input) must be the only file";
        // Of the output modes only --stdout may stand beside "-"; ActionOf then still picks
        // Filter.
        for (Opt opt : {kCheck, kDiff})
            if (given.given[opt])
                return "'-' (standard input) and " + Quoted(given.spelled[opt]) + " cannot be given together";
    }
    return {};
}

/// The system's reason why `path` could not be read as a list: errno, or what it is instead of a
/// regular file.
std::string WhyUnreadable(const std::string& path, int error)
{
    struct stat st;
    // What the path is explains more than errno does, so it is looked at first; errno serves when
    // the path cannot be looked up or is a regular file within the size limit.
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return "a folder";
        if (!S_ISREG(st.st_mode))
            return "not a regular file";
        if (static_cast<std::uint64_t>(st.st_size) > kMaxTagListFileBytes)
            return "larger than " + std::to_string(kMaxTagListFileBytes >> 20) + " MiB";
    }
    // With no error recorded, strerror(0) would describe a success, so a general input/output
    // error stands in.
    return std::strerror(error ? error : EIO);
}

/// The absolute form of `folder`, as the folder box holds a chosen folder; the message when it
/// names no folder.
std::string WindowFolderOf(const std::string& folder, std::string& error)
{
    // `folder` must not be empty, since its first character is read below; ParseCommandLine
    // returns before the call when it is.
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) {
        error = Quoted("--window") + ": " + Quoted(folder) + ": " + std::strerror(errno);
        return {};
    }
    if (!S_ISDIR(st.st_mode)) {
        error = Quoted("--window") + ": " + Quoted(folder) + " is not a folder";
        return {};
    }
    std::string absolute = folder;
    if (folder.front() != '/') {
        std::vector<char> here(4096);
        // ERANGE means that the buffer is too small for the name: it grows from 4096 to 8192 bytes
        // and so on. Other errors end the attempt.
        while (!::getcwd(here.data(), here.size())) {
            if (errno != ERANGE) {
                error = Quoted("--window") + ": the current folder cannot be named: " + std::strerror(errno);
                return {};
            }
            here.resize(here.size() * 2);
        }
        absolute = JoinPath(here.data(), folder);
    }
    absolute = NormalizedFolderPath(absolute);
    // Normalizing can leave nothing of the file-system root, and an empty string would mean that
    // no folder was given.
    return absolute.empty() ? std::string("/") : absolute;
}

/// The lists and options of the run: the saved ones, the command line's over them.
bool SetUpCleaning(const GivenOptions& given, CommandLineRequest& request, std::string& error)
{
    // The level only chooses which list files are loaded, so it does not matter once all three
    // lists come from the command line.
    const bool allListsGiven = given.given[kBlockTags] && given.given[kFCrTags] && given.given[kBCrTags];
    const bool needLevel = !given.given[kLevel] && !allListsGiven;
    const bool needCase = !given.given[kUpper] && !given.given[kLower];
    const bool needTabs = !given.given[kTabs] && !given.given[kNoTabs];
    const bool needMode = !given.given[kRenderSafe] && !given.given[kNoRenderSafe];
    AppSettings saved;
    // The saved settings are read only if something is left open. With a level, a case, a tab and
    // a render option given, the result does not depend on them.
    if (needLevel || needCase || needTabs || needMode)
        saved = ReadSavedSettings();
    // Once either option of a pair is given, the flag for its first one decides: --lower leaves
    // given[kUpper] false, which is the wanted value. That both were given has been ruled out
    // before.
    request.m_options.m_bUpper = needCase ? saved.m_bUpper : given.given[kUpper];
    request.m_options.m_bNoTab = needTabs ? saved.m_bNoTab : given.given[kNoTabs];
    request.m_options.m_bRenderSafe = needMode ? saved.m_bRenderSafe : given.given[kRenderSafe];

    const int level = given.given[kLevel] ? given.value[kLevel][0] - '0' : saved.m_nLevel;
    // Each row ties an option to the member it fills and to the function naming the level's file
    // for it, so one loop serves the three lists.
    const struct
    {
        Opt opt;
        std::string TagListTexts::*text;
        std::string (*levelFile)(int);
    } lists[] = {
        {kBlockTags, &TagListTexts::m_strBlockTags, BlockTagsFileName},
        {kFCrTags, &TagListTexts::m_strFCrTags, FCrTagsFileName},
        {kBCrTags, &TagListTexts::m_strBCrTags, BCrTagsFileName},
    };
    for (const auto& list : lists) {
        if (!given.given[list.opt]) {
            request.m_lists.*list.text = LoadTagListFile(list.levelFile(level));
            continue;
        }
        const std::string& path = given.value[list.opt];
        // Cleared so that a failure that sets no errno is not explained by an older error.
        errno = 0;
        std::optional<std::string> text = ReadTagListFile(path);
        if (!text) {
            error = Quoted(given.spelled[list.opt]) + ": " + Quoted(path) +
                    " cannot be read: " + WhyUnreadable(path, errno);
            return false;
        }
        request.m_lists.*list.text = std::move(*text);
    }
    return true;
}

PageAction ActionOf(const GivenOptions& given)
{
    // Comes first because "-" may be combined with --stdout and must still filter. The other modes
    // exclude each other, so their order does not matter.
    if (given.arguments.size() == 1 && given.arguments.front() == "-")
        return PageAction::Filter;
    if (given.given[kCheck])
        return PageAction::Check;
    if (given.given[kDiff])
        return PageAction::Diff;
    if (given.given[kStdout])
        return PageAction::Stdout;
    return PageAction::Replace;
}

/// The pages of the arguments and the --files-from list.
bool CollectPages(const GivenOptions& given, std::FILE* standardInput, CommandLineRequest& request, std::string& error)
{
    // A copy, so that the names from the list join those of the command line while `given` stays
    // as it was read.
    std::vector<std::string> arguments = given.arguments;
    if (given.given[kFilesFrom]) {
        const std::string& path = given.value[kFilesFrom];
        const bool fromInput = path == "-";
        errno = 0;
        // A failed open leaves `list` null, and the && below then skips the reading and keeps
        // fopen's errno.
        std::FILE* list = fromInput ? standardInput : std::fopen(path.c_str(), "rbe");
        const bool read = list && ReadArgumentList(list, given.given[kNull], arguments);
        // Taken before fclose, which may change errno. Standard input is the caller's and stays
        // open.
        const int why = errno;
        if (list && !fromInput)
            std::fclose(list);
        if (!read) {
            error = Quoted(given.spelled[kFilesFrom]) + ": " +
                    (fromInput ? std::string("standard input") : Quoted(path)) +
                    " cannot be read: " + std::strerror(why ? why : EIO);
            return false;
        }
    }
    // The one argument is then "-", which is no path to look up, so the request keeps no pages.
    if (request.m_action == PageAction::Filter)
        return true;
    // An argument that yields no page is not a usage error here: `m_refused` is handed along for
    // it and the function still returns true.
    for (const std::string& argument : arguments)
        AddArgumentPages(argument, given.given[kRecursive], request.m_pages, request.m_refused);
    return true;
}

// Starts from an empty result, so nothing of a half-filled request reaches the caller beside the
// message.
ParsedCommandLine UsageError(std::string error)
{
    ParsedCommandLine parsed;
    parsed.m_kind = ParsedCommandLine::Kind::UsageError;
    parsed.m_strError = std::move(error);
    return parsed;
}

} // namespace

ParsedCommandLine ParseCommandLine(int argc, char* const* argv, std::FILE* standardInput)
{
    GivenOptions given;
    std::string error;
    ParsedCommandLine parsed;
    parsed.m_kind = ReadOptions(argc, argv, given, error);
    if (parsed.m_kind != ParsedCommandLine::Kind::Run)
        return parsed.m_kind == ParsedCommandLine::Kind::UsageError ? UsageError(std::move(error)) : parsed;
    // Must run before the code below, which relies on opposite options not being given together
    // and on "-" standing alone.
    error = WhyOptionsConflict(given);
    if (!error.empty())
        return UsageError(std::move(error));

    if (given.given[kWindow]) {
        parsed.m_kind = ParsedCommandLine::Kind::Window;
        // An empty value means "--window" stood last without a folder; the window then opens
        // without one.
        if (given.value[kWindow].empty())
            return parsed;
        parsed.m_strWindowFolder = WindowFolderOf(given.value[kWindow], error);
        return error.empty() ? parsed : UsageError(std::move(error));
    }
    bool anyOption = false;
    for (bool option : given.given)
        anyOption = anyOption || option;
    // No arguments at all opens the window, but "-q" alone is an error: an option without a page
    // to apply it to is more likely a slip.
    if (given.arguments.empty() && !given.given[kFilesFrom]) {
        if (anyOption)
            return UsageError("no FILE, FOLDER or - to clean (the window opens only without options)");
        parsed.m_kind = ParsedCommandLine::Kind::Window;
        return parsed;
    }

    CommandLineRequest& request = parsed.m_request;
    request.m_action = ActionOf(given);
    // The dereference needs no test, because WhyBadValue has already accepted the same text with
    // the same range.
    if (given.given[kJobs])
        request.m_nJobs = *NumberIn(given.value[kJobs], 1, kMaxCommandLineJobs);
    request.m_verbosity = given.given[kQuiet]     ? Verbosity::Quiet
                          : given.given[kVerbose] ? Verbosity::Verbose
                                                  : Verbosity::Normal;
    // CollectPages reads `m_action`, so it is set above. If SetUpCleaning fails, the page list is
    // not read, and `error` holds the message of the step that failed.
    if (!SetUpCleaning(given, request, error) || !CollectPages(given, standardInput, request, error))
        return UsageError(std::move(error));
    parsed.m_kind = ParsedCommandLine::Kind::Run;
    return parsed;
}

} // namespace bf

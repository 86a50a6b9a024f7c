// SPDX-License-Identifier: MIT
#include "job/CBatchRun.h"

#include "job/BatchReasons.h"
#include "job/PageState.h"
#include "job/ResultApply.h"
#include "job/ResultFiles.h"
#include "job/ResultWrite.h"
#include "job/SettingsFile.h"
#include "job/TagListFiles.h"
#include "support/DeferredClose.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace bf {

namespace {

/// `why`, or the error's own text where `why` leaves it to that.
std::string ReasonOr(std::string why, int error)
{
    return why.empty() ? ReasonOfError(error) : why;
}

/// Whether `path` is non-empty and none of its components is empty, "." or "..".
bool HasOnlyPlainComponents(std::string_view path)
{
    if (path.empty())
        return false;
    std::size_t at = path.front() == '/' ? 1 : 0;
    for (;;) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, end - at);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == path.size())
            return true;
        at = end + 1;
    }
}

/// The real path of the file that `path` names, so that a link is cleaned through and kept. Where
/// finding it took the file's status (a name that is no link), `state` is set from it.
std::string ResolvedPath(const std::string& path, std::optional<PageState>& state)
{
    // A name of plain components whose last is no link needs nothing resolved: a link among the
    // folders above leads to the same folder either way. realpath would look up every leading part
    // of it again, which a batch of deep pages pays page after page.
    struct stat st;
    if (HasOnlyPlainComponents(path) && ::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        state = PageState::From(st); // no link: what stat would say
        if (path.front() == '/')
            return path;
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            return std::strcmp(cwd, "/") == 0 ? "/" + path : std::string(cwd) + "/" + path;
    }
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

} // namespace

CBatchRun::CBatchRun(const TagListTexts& texts, const CleanOptions& options) : m_formatter(texts), m_options(options) {}

void ReadSavedRunSettings(TagListTexts& lists, CleanOptions& options)
{
    const AppSettings settings = ReadSavedSettings();
    options.m_bUpper = settings.m_bUpper;
    options.m_bNoTab = settings.m_bNoTab;
    options.m_bRenderSafe = settings.m_bRenderSafe;
    lists = LoadTagLists(settings.m_nLevel);
}

CBatchRun CBatchRun::FromSavedSettings()
{
    TagListTexts lists;
    CleanOptions options;
    ReadSavedRunSettings(lists, options);
    return CBatchRun(lists, options);
}

BatchFileOutcome CBatchRun::CleanInPlace(const std::string& path, CDeferredCloser* closer) const
{
    BatchFileOutcome outcome;
    std::optional<PageState> before;
    const std::string source = ResolvedPath(path, before);
    if (source.empty()) {
        outcome.m_strReason = ReasonOfError(errno);
        return outcome;
    }
    const std::string result = ResultPathOf(source);
    if (result.empty()) {
        outcome.m_strReason = "no place for its result";
        return outcome;
    }
    // Taken before the file is read: someone who saves it while it is being cleaned would lose
    // that save to the rename, which therefore does not happen then (ESTALE).
    if (!before)
        before = PageStateOf(source);
    if (!before) {
        outcome.m_strReason = ReasonOfError(errno);
        return outcome;
    }
    bool unchanged = false;
    detail::UniqueFd written;
    if (!WriteResultFile(m_formatter, source, result, m_options, &outcome.m_nBefore, &outcome.m_nAfter, &unchanged,
                         &written)) {
        const int error = errno;
        outcome.m_strReason = ReasonOr(WhyNotWritten(error, source, result), error);
        return outcome;
    }
    if (unchanged) {
        outcome.m_bCleaned = outcome.m_bUnchanged = true;
        return outcome;
    }
    detail::UniqueFd replaced;
    if (!PutResultInPlace(source, result, before, &replaced, &written)) {
        const int error = errno;
        outcome.m_strReason = ReasonOr(WhyNotReplaced(error, source, result), error);
        ::unlink(result.c_str());
        return outcome;
    }
    if (closer)
        closer->Close(std::move(replaced));
    outcome.m_bCleaned = true;
    return outcome;
}

} // namespace bf

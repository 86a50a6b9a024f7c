// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CHtmlFormatter.h"
#include "engine/CleanOptions.h"
#include "engine/TagListTexts.h"

#include <cstdint>
#include <string>

namespace bf {

class CDeferredCloser;

/// What became of one file of a batch.
struct BatchFileOutcome
{
    bool m_bCleaned = false;
    bool m_bUnchanged = false; ///< cleaned, and the result equals the page: the page was left alone
    std::string m_strReason;   ///< why not, when not
    std::int64_t m_nBefore = 0;
    std::int64_t m_nAfter = 0;
};

/// The lists and options of the saved settings: the options and level of "Brackenfold.ini" and
/// the tag lists of that level.
void ReadSavedRunSettings(TagListTexts& lists, CleanOptions& options);

/// Cleans files in place, one after another, with one engine set up once: each file is cleaned
/// into its result, and only a complete result replaces it, in one atomic rename. A file that
/// cannot be cleaned keeps its content and leaves no result behind. Writes no settings file.
class CBatchRun
{
public:
    CBatchRun(const TagListTexts& texts, const CleanOptions& options);

    /// Set up from the saved settings: the options and level of "Brackenfold.ini" and the tag
    /// lists of that level.
    static CBatchRun FromSavedSettings();

    /// Cleans `path` in place. A symbolic link is followed: the file it points to is cleaned and
    /// the link stays a link. A page whose result equals it byte for byte is not rewritten: its
    /// inode, times and links stay, and its result goes. With `closer`, the last descriptor of a
    /// replaced page is closed there, so that freeing its blocks does not hold this thread up.
    BatchFileOutcome CleanInPlace(const std::string& path, CDeferredCloser* closer = nullptr) const;

    /// The engine it cleans with: serves one thread at a time.
    const CHtmlFormatter& Formatter() const { return m_formatter; }
    const CleanOptions& Options() const { return m_options; }

private:
    CHtmlFormatter m_formatter;
    CleanOptions m_options;
};

} // namespace bf

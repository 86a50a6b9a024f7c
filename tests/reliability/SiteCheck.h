// SPDX-License-Identifier: MIT
// A folder of pages whose every file is known in advance, and the check that nothing in it was
// lost or left partial: each page is its original or its complete cleaned form, each result is
// complete, and nothing else has appeared.
#pragma once

#include "engine/CleanOptions.h"
#include "job/TagListFiles.h"

#include <map>
#include <string>
#include <vector>

namespace bf::test {

/// What one page may be after any run: as it was, or cleaned (empty when it cannot be cleaned).
struct PageForms
{
    std::string original;
    std::string cleaned;
};

class Site
{
public:
    /// `count` pages of varied sizes (a few large ones, some Japanese names, one in 41 from the
    /// 18th on that cannot be cleaned), cleaned with `texts` and the given options.
    Site(const std::string& folder, int count, const TagListTexts& texts, const CleanOptions& options);

    const std::string& Folder() const { return m_folder; }
    const std::vector<std::string>& Names() const { return m_names; }
    std::vector<std::string> Paths() const;
    std::string PathOf(std::size_t i) const { return m_folder + "/" + m_names[i]; }
    const PageForms& FormsOf(std::size_t i) const { return m_forms.at(m_names[i]); }

    /// How many of the pages (not removed) can be cleaned.
    int Cleanable() const;
    /// The bytes of all their cleaned forms: what writing every result takes.
    long long CleanedBytes() const;
    /// Empties the folder and writes every page in its original form.
    void Populate() const;
    /// From now on page `i` may hold `forms` instead (it was changed on purpose).
    void Expect(std::size_t i, PageForms forms) { m_forms[m_names[i]] = std::move(forms); }
    /// Page `i` was removed on purpose: neither it nor its result may exist.
    void ExpectGone(std::size_t i) { m_gone.push_back(m_names[i]); }

    struct Count
    {
        int cleaned = 0; ///< pages in their cleaned form
        int results = 0; ///< complete results beside them
    };
    /// Checks the folder, reports every fault found through the test and the tally, and counts.
    Count Check() const;

private:
    std::string m_folder;
    std::vector<std::string> m_names;
    std::map<std::string, PageForms> m_forms;
    std::vector<std::string> m_gone;
};

} // namespace bf::test

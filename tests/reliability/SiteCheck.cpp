// SPDX-License-Identifier: MIT
#include "tests/reliability/SiteCheck.h"

#include "job/ResultFiles.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/reliability/ReliabilityTally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace bf::test {

// Builds a repeatable folder of test pages and judges what a run left in it. The constructor fixes
// each page's original and expected cleaned bytes in memory; Populate writes the originals to
// disk, and after a run Check compares the folder with both forms. An empty cleaned form marks a
// page the engine refuses, and the counting and checking methods rely on that. Check also adds to
// the shared tally, so each call counts its pages again.
Site::Site(const std::string& folder, int count, const TagListTexts& texts, const CleanOptions& options)
    : m_folder(folder)
{
    for (int i = 0; i < count; ++i) {
        char name[64];
        // Every fifth name has a space and non-ASCII letters: 5 gives "ページ 005.htm", 6 gives
        // "page_006.html".
        std::snprintf(name, sizeof name, i % 5 == 0 ? "ページ %03d.htm" : "page_%03d.html", i);
        m_names.push_back(name);
        PageForms forms;
        if (i % 41 == 17) {
            forms.original = std::string(kTruncatedPage); // the engine refuses it
        } else {
            const auto seed = static_cast<std::uint32_t>(i + 1);
            // Sizes depend on the index alone, so runs are comparable: index 0 asks for 1500 +
            // 7919 = 9419 bytes, while indexes 7, 44 and so on ask for 600000.
            const std::size_t bytes = i % 37 == 7 ? 600000 : 1500 + (seed * 7919) % 40000;
            forms.original = MakeTestPage(seed, bytes, i % 2 == 0);
            forms.cleaned = CleanedForm(texts, forms.original, options);
        }
        m_forms[name] = std::move(forms);
    }
}

std::vector<std::string> Site::Paths() const
{
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < m_names.size(); ++i)
        paths.push_back(PathOf(i));
    return paths;
}

int Site::Cleanable() const
{
    int cleanable = 0;
    for (const auto& [name, forms] : m_forms)
        cleanable += !forms.cleaned.empty() && std::find(m_gone.begin(), m_gone.end(), name) == m_gone.end();
    return cleanable;
}

long long Site::CleanedBytes() const
{
    long long bytes = 0;
    for (const auto& [name, forms] : m_forms)
        bytes += static_cast<long long>(forms.cleaned.size());
    return bytes;
}

void Site::Populate() const
{
    // Results and strays of an earlier run must go first, or the next Check would count them.
    for (const auto& [name, content] : SnapshotFolder(m_folder))
        std::remove((m_folder + "/" + name).c_str());
    for (std::size_t i = 0; i < m_names.size(); ++i)
        WriteBytes(PathOf(i), FormsOf(i).original);
}

Site::Count Site::Check() const
{
    auto entries = SnapshotFolder(m_folder);
    Count count;
    ReliabilityTally& tally = Tally();
    for (const std::string& name : m_names) {
        const bool gone = std::find(m_gone.begin(), m_gone.end(), name) != m_gone.end();
        const PageForms& forms = m_forms.at(name);
        const std::string resultName = ResultNameOf(name);
        ++tally.checked;
        const auto it = entries.find(name);
        if (gone) {
            if (it != entries.end()) {
                ADD_FAILURE() << name << " was removed but exists again";
                ++tally.lost;
            }
        } else if (it == entries.end()) {
            ADD_FAILURE() << name << " is missing" << (entries.count(resultName) ? ", only its result is left" : "");
            ++tally.lost;
        } else if (!forms.cleaned.empty() && it->second == forms.cleaned) {
            // The emptiness test above keeps a refused page that was emptied on disk from counting
            // as cleaned. A page that cleaning does not change counts here even if untouched.
            ++count.cleaned;
        } else if (it->second != forms.original) {
            ADD_FAILURE() << name << " is neither its original nor its cleaned form (" << it->second.size()
                          << " bytes; original " << forms.original.size() << ", cleaned " << forms.cleaned.size()
                          << ")";
            ++tally.lost;
        }
        // Entries accounted for are erased, so that the loop at the end sees only unexpected
        // files.
        if (it != entries.end())
            entries.erase(it);
        if (const auto result = entries.find(resultName); result != entries.end()) {
            // A result beside a removed or refused page is a failure whatever it holds.
            if (gone || forms.cleaned.empty() || result->second != forms.cleaned) {
                ADD_FAILURE() << resultName << " is no complete result (" << result->second.size() << " bytes)";
                ++tally.partial;
            } else {
                ++count.results;
            }
            entries.erase(result);
        }
    }
    // What remains belongs to no page, such as a partial file that was never renamed.
    for (const auto& [name, content] : entries) {
        ADD_FAILURE() << "left behind: " << name << " (" << content.size() << " bytes)";
        ++tally.partial;
    }
    return count;
}

} // namespace bf::test

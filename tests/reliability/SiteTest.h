// SPDX-License-Identifier: MIT
// A site and a settings folder of its own, made for the command line and the window alike (tag
// names in capitals, FOLDER and the history naming the site, lists for every level), and the
// check that each settings file is still its old or its new self after a run went wrong.
#pragma once

#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/reliability/SiteCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace bf::test {

class SiteTest : public testing::Test
{
protected:
    explicit SiteTest(int pages) : m_site(m_folder.Path(), pages, ReadableTagLists(), {.m_bUpper = true}) {}

    void SetUp() override;
    void TearDown() override;

    /// The settings folder as the test made it, without what a run added.
    void RestoreHome() const;

    /// Each settings file as it was or as `after` (the folder after a whole run) has it. A copy
    /// of one that a write in progress left ("~" + its name) is counted apart: the next write
    /// removes it.
    void CheckHome(const std::map<std::string, std::string>& after);

    /// The window run unattended over the site, applying all: its command line.
    std::vector<std::string> DriverArguments() const;

#ifdef WINDOW_RUN_DRIVER
    /// The window run over the freshly written site to its end, with no fault: every page must
    /// be cleaned. The settings folder as it leaves it.
    std::map<std::string, std::string> RunWholeWindow();
#endif

    ScopedTempDir m_home{true};
    ScopedTempDir m_folder;
    ScopedTempDir m_scratch;
    const std::string m_log = m_scratch / "output.txt";
    Site m_site;
    std::map<std::string, std::string> m_homeBefore;
    int m_strayCopies = 0;
    bool m_checkedHome = false;
};

/// SiteTest with `pages` pages, for fixtures that need nothing more.
template <int pages>
class SiteTestOf : public SiteTest
{
protected:
    static constexpr int kPages = pages;
    SiteTestOf() : SiteTest(pages) {}
};

} // namespace bf::test

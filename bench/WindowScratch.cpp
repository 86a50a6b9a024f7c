// SPDX-License-Identifier: MIT
#include "bench/WindowScratch.h"

#include "bench/BenchUtil.h"

#include "tests/ui/common/SiteSettings.h"
#include "ui/platform/Text.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace bf::bench {

// Makes the scratch folders of a window bench and ties their lifetime to one object. The root path
// is stored only once "site" exists, so a non-empty root is the mark of success that IsReady and
// the destructor go by.
CWindowScratch::CWindowScratch()
{
    UseOffscreenUnlessSet();
    const std::string root = MakeTempDir();
    std::error_code ec;
    if (root.empty())
        return;
    // create_directories returns true only if it made a folder; the root is new, so false means
    // failure.
    if (!std::filesystem::create_directories(root + "/site", ec)) {
        std::filesystem::remove_all(root, ec);
        return;
    }
    m_strRoot = root;
    m_strSite = root + "/site";
    // "home" is only named here, not created.
    m_strHome = root + "/home";
    setenv("BRACKENFOLD_HOME", m_strHome.c_str(), 1);
}

CWindowScratch::~CWindowScratch()
{
    // With an error code, a failed removal does not throw out of the destructor, which would end
    // the process.
    std::error_code ec;
    if (IsReady())
        std::filesystem::remove_all(m_strRoot, ec);
}

std::string CWindowScratch::PrepareSettings() const
{
    return bf::test::PrepareSettingsFolder(m_strHome, m_strSite,
                                           ui::ToLocal8Bit(QCoreApplication::applicationDirPath()));
}

} // namespace bf::bench

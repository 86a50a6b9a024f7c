// SPDX-License-Identifier: MIT
// The scratch folders of a bench that drives the main window.
#pragma once

#include <string>

namespace bf::bench {

/// A fresh temporary folder holding "site", for the pages, and "home", the settings folder that
/// BRACKENFOLD_HOME is pointed at; removed with everything in it on destruction. The window is
/// made offscreen unless QT_QPA_PLATFORM says otherwise. Made before the application object.
class CWindowScratch
{
public:
    CWindowScratch();
    ~CWindowScratch();
    CWindowScratch(const CWindowScratch&) = delete;
    CWindowScratch& operator=(const CWindowScratch&) = delete;

    /// False when the folders could not be made.
    bool IsReady() const { return !m_strRoot.empty(); }
    const std::string& Site() const { return m_strSite; }

    /// Makes "home" list the site, with the shipped tag lists from beside this program (needs
    /// the application object); what went wrong, or empty.
    std::string PrepareSettings() const;

private:
    std::string m_strRoot;
    std::string m_strSite;
    std::string m_strHome;
};

} // namespace bf::bench

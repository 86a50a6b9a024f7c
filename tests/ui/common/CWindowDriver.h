// SPDX-License-Identifier: MIT
// The main window run unattended: opened on the settings folder BRACKENFOLD_HOME names, its site
// listed, run from START back to Idle, its results applied and cleared, and closed through its
// closing sequence. Each question is answered Yes as it comes; a box nobody expected is answered
// No (or OK) and fails the step; no wait lasts longer than the timeout.
#pragma once

#include "ui/main/CMainDlg.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace bf::test {

class CWindowDriver
{
public:
    static constexpr int kDefaultTimeoutMs = 300000;

    /// For the window whose settings list `site`. Needs the application object.
    explicit CWindowDriver(std::string site, int timeoutMs = kDefaultTimeoutMs);
    /// The window goes without its closing sequence if Close did not run; a run is stopped first.
    ~CWindowDriver();
    CWindowDriver(const CWindowDriver&) = delete;
    CWindowDriver& operator=(const CWindowDriver&) = delete;

    /// Creates and shows the window and waits until its first search has listed the site.
    bool Open();
    /// Searches the site again, as choosing its folder anew does.
    bool Relist();
    /// START, answered Yes; waits until the run has ended by itself.
    bool Run();
    /// Apply all, answered Yes.
    bool ApplyAll();
    /// Clear all.
    bool ClearAll();
    /// Closes the window as its close button does: the settings are written, the results removed.
    /// The window object stays until the driver goes.
    bool Close();

    /// Rows of the file list.
    int Listed() const;
    /// Rows that show the size of a result.
    int Cleaned() const;
    /// Rows the last ApplyAll replaced by their results.
    int Applied() const { return m_nApplied; }
    /// What made the last step fail.
    const std::string& Error() const { return m_strError; }
    ui::CMainDlg* Dialog() const { return m_pDialog.get(); }

private:
    bool Click(int id);
    bool WaitFor(const std::function<bool()>& done, const char* what);
    bool CheckListed();
    /// The step showed `count` boxes, each answered as queued, and no other.
    bool ExpectBoxes(int count, const char* step);
    bool Fail(std::string message);
    void AnswerUnexpectedBoxes();

    std::string m_strSite;
    int m_nTimeoutMs;
    std::unique_ptr<ui::CMainDlg> m_pDialog;
    QTimer m_watch; ///< wakes the waits and answers boxes nobody expected
    int m_nApplied = 0;
    std::string m_strError;
};

} // namespace bf::test

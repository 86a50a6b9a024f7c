// SPDX-License-Identifier: MIT
#include "ui/main/CFileListFiller.h"

#include "job/PageFiles.h"
#include "ui/main/CFileListCtrl.h"

#include <chrono>
#include <utility>

namespace bf::ui {

// Turns the files a folder walk reports into list rows, and returns false to end the walk. Either
// callback may be empty and is then skipped. m_nCount and m_bAborted outlive the walk, and the
// dialog picks its closing title from them.
CFileListFiller::CFileListFiller(CFileListCtrl* list, std::function<bool()> escapePressed,
                                 std::function<void()> repaint)
    : m_pList(list), m_dwLastRedraw(TickCount()), m_escapePressed(std::move(escapePressed)),
      m_repaint(std::move(repaint))
{}

std::uint64_t CFileListFiller::TickCount()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool CFileListFiller::OnFile(const std::string& full, const std::string& name, const std::string&,
                             const FileStatus& status, int)
{
    // Every file met, whatever its name, gives the user a chance to stop and the list a repaint.
    if (m_escapePressed && m_escapePressed()) {
        m_bAborted = true;
        return false;
    }
    const std::uint64_t now = TickCount();
    if (now - m_dwLastRedraw > kRedrawIntervalMs) {
        if (m_repaint)
            m_repaint();
        // Read again, so the time the repaint took does not count towards the next interval.
        m_dwLastRedraw = TickCount();
    }
    if (!IsListedPageName(name))
        return true;
    // The file past the limit is counted but gets no row, so kMaxFiles + 1 tells the caller the
    // limit ended the walk.
    if (++m_nCount > kMaxFiles)
        return false;
    m_pList->AddFileRow(full, name, status.m_size);
    return true;
}

} // namespace bf::ui

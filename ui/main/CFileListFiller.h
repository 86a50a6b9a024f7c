// SPDX-License-Identifier: MIT
#pragma once

#include "job/PageFiles.h"
#include "ui/main/CFolderWalker.h"

#include <cstdint>
#include <functional>

namespace bf::ui {

class CFileListCtrl;

/// The folder walk of a search: adds a row for every ".htm" or ".html" file (any letter case) that
/// is not itself a result file, up to kMaxFiles. Between files it polls for Escape and has the
/// list repainted about once a second, since the search holds the user-interface thread.
class CFileListFiller : public CFolderWalker
{
public:
    static constexpr int kMaxFiles = kMaxListedPages;
    static constexpr std::uint64_t kRedrawIntervalMs = 1000;

    /// `escapePressed` answers whether Escape was pressed since it was last asked; `repaint`
    /// repaints the list at once. The walk's clock starts now.
    CFileListFiller(CFileListCtrl* list, std::function<bool()> escapePressed, std::function<void()> repaint);

    using CFolderWalker::OnFile;
    bool OnFile(const std::string& full, const std::string& name, const std::string& rel, const FileStatus& status,
                int user) override;

    /// Milliseconds of a steady clock, the time base of m_dwLastRedraw.
    static std::uint64_t TickCount();

    CFileListCtrl* m_pList;
    int m_nCount = 0;             ///< files accepted, including one past the limit
    std::uint64_t m_dwLastRedraw; ///< TickCount() at the last forced repaint
    bool m_bAborted = false;      ///< Escape stopped the walk

private:
    std::function<bool()> m_escapePressed;
    std::function<void()> m_repaint;
};

} // namespace bf::ui

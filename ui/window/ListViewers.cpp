// SPDX-License-Identifier: MIT
#include "ui/window/ListViewers.h"

#include "support/Paths.h"
#include "ui/main/CFileListCtrl.h"
#include "ui/main/CMainDlg.h"
#include "ui/viewer/CViewDlg.h"

#include <QPointer>

namespace bf::ui {

namespace {

/// The viewer's way to the list: it holds no pointer that outlives the list, and finds the row of
/// its page afresh each time, since rows come and go and move while the viewer is open.
ViewerLink LinkToList(CFileListCtrl* fileList)
{
    const QPointer<CFileListCtrl> list(fileList);
    ViewerLink link;
    link.isRunning = [list] { return list && list->IsLocked(); };
    link.findRow = [list](const std::string& sourcePath) -> std::optional<ViewedRow> {
        if (!list)
            return std::nullopt;
        const int row = list->FindRow(FolderOf(sourcePath), FileNameOf(sourcePath));
        if (row < 0)
            return std::nullopt;
        if (list->AfterText(row).isEmpty())
            return std::nullopt;
        const auto applied = [list, row] {
            if (list)
                list->ShowResultApplied(row);
        };
        return ViewedRow{list->SourcePath(row), list->ResultPath(row), list->ReadState(row), applied};
    };
    return link;
}

} // namespace

void OpenViewersFromList(CMainDlg& dialog)
{
    QObject::connect(&dialog, &CMainDlg::viewerRequested, &dialog, [&dialog](int row) {
        CFileListCtrl* list = dialog.FileList();
        auto* viewer = new CViewDlg(&dialog, LinkToList(list), list->SourcePath(row), list->ResultPath(row),
                                    dialog.ViewsPageScripts() ? PageScripts::On : PageScripts::Off);
        viewer->show();
    });
}

} // namespace bf::ui

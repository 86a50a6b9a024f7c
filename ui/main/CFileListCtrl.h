// SPDX-License-Identifier: MIT
#pragma once

#include "job/PageState.h"

#include <QString>
#include <QTimer>
#include <QTreeWidget>

#include <cstdint>
#include <optional>
#include <string>

namespace bf::ui {

class CFileListDelegate;
class CFileListItem;

/// The main window's list of files: one checkable row per file, always in ascending order of
/// the name column (rows are placed as they are added; check marks and the size cells never move
/// a row, and nothing edits a row's name). The list is the only store of its rows: the search adds them, the job and
/// the result commands read the check marks and texts and write the size cells back.
///
/// A click on a row's text toggles its check mark 300 ms later, so that a double click (which
/// asks for the viewer) can cancel it; a click on the check box toggles it at once. While locked,
/// clicks and double clicks do nothing; scrolling goes on.
class CFileListCtrl : public QTreeWidget
{
    Q_OBJECT

public:
    enum Column
    {
        kNameColumn = 0,
        kBeforeColumn = 1,
        kAfterColumn = 2,
        kFolderColumn = 3
    };

    /// How long a click on a row's text waits before it toggles the check mark.
    static constexpr int kClickDelayMs = 300;

    explicit CFileListCtrl(QWidget* parent = nullptr);

    /// Headings, widths and look of the four columns; called once by the dialog's set-up.
    void SetUpColumns();

    /// Adds a checked row for the file at `fullPath` named `name` of `size` bytes, showing the
    /// size of a result file left beside it from before. Returns the row's index in sorted order.
    int AddFileRow(const std::string& fullPath, const std::string& name, std::uint64_t size);

    int RowCount() const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    void SetAllChecked(bool checked);
    int CheckedCount() const;

    std::string Name(int row) const;
    std::string Folder(int row) const;
    QString BeforeText(int row) const;
    QString AfterText(int row) const;
    void SetBeforeText(int row, const QString& text);
    /// Shows `text` as the size of the row's result, made from the page in `readState` (none: a
    /// result of unknown making, or no result for an empty text).
    void SetAfterText(int row, const QString& text, const std::optional<PageState>& readState = std::nullopt);
    /// The state of the page when the result shown was made from it, as SetAfterText was told.
    std::optional<PageState> ReadState(int row) const;
    /// The row's result has taken its page's place: the page has the result's size, and no result
    /// is left beside it.
    void ShowResultApplied(int row);

    /// The row's file: its folder joined with its name.
    std::string SourcePath(int row) const;
    /// The row's result file: "~clean_" + its name in its folder.
    std::string ResultPath(int row) const;
    /// The row showing `name` in `folder`, or -1.
    int FindRow(const std::string& folder, const std::string& name) const;

    /// Empties the list and forgets a pending click.
    void RemoveAllRows();

    void Lock() { m_bLocked = true; }
    void Unlock() { m_bLocked = false; }
    bool IsLocked() const { return m_bLocked; }

    /// Where the check box of `row` is drawn, in viewport coordinates (empty for no such row).
    QRect CheckBoxRect(int row) const;

    /// The folder text of a file's row: its folder, or the separator alone for a file in the
    /// file-system root.
    static std::string FolderTextOf(const std::string& fullPath);

signals:
    /// A double click on a row's text: the dialog opens the viewer for `row`. Delivered queued,
    /// after the double click has been handled.
    void OpenViewerRequested(int row);
    /// A row's check mark or texts changed, or rows were added or removed.
    void RowsChanged();
    /// Ctrl+A in the list; the list itself selects nothing.
    void SelectAllKeyPressed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* Row(int row) const;
    CFileListItem* FileRow(int row) const;
    int RowAt(const QPoint& pos) const;
    bool IsOnRowText(int row, const QPoint& pos) const;
    void OnClick(int row);
    void OnClickTimer();
    void Toggle(int row);

    CFileListDelegate* m_pDelegate;
    bool m_bLocked = false;
    int m_nPendingItem = -1;
    int m_nPressedItem = -1;
    bool m_bReleaseFromDoubleClick = false;
    QTimer m_clickTimer; // timer 900
};

} // namespace bf::ui

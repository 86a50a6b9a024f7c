// SPDX-License-Identifier: MIT
#include "ui/main/CFileListCtrl.h"

#include "job/ResultFiles.h"
#include "support/CodePage.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "ui/main/CFileListDelegate.h"
#include "ui/main/CFileListItem.h"
#include "ui/platform/Text.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cstdint>

namespace bf::ui {

namespace {

bool IsSelectAllKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier) != 0;
}

} // namespace

CFileListCtrl::CFileListCtrl(QWidget* parent) : QTreeWidget(parent), m_pDelegate(new CFileListDelegate(this))
{
    setItemDelegate(m_pDelegate);
    m_clickTimer.setSingleShot(true);
    m_clickTimer.setInterval(kClickDelayMs);
    connect(&m_clickTimer, &QTimer::timeout, this, &CFileListCtrl::OnClickTimer);
    connect(this, &QTreeWidget::itemChanged, this, &CFileListCtrl::RowsChanged);
}

void CFileListCtrl::SetUpColumns()
{
    setColumnCount(4);
    setHeaderLabels({tr("ファイル名"), tr("処理前"), tr("処理後"), tr("フォルダ")});
    const int widths[] = {150, 60, 60, 500};
    for (int column = 0; column < 4; ++column)
        setColumnWidth(column, widths[column]);
    for (const int column : {kBeforeColumn, kAfterColumn})
        headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    header()->setStretchLastSection(false);

    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Rows are kept in ascending order of their names by AddFileRow itself. The tree's own
    // sorting stays off: it re-sorts every row after each insertion the next time a row is asked
    // for by index, which made listing thousands of files take seconds. The heading cannot be
    // clicked to turn the order round.
    setSortingEnabled(false);
    header()->setSectionsClickable(false);
    header()->setSortIndicatorShown(false);
}

std::string CFileListCtrl::FolderTextOf(const std::string& fullPath)
{
    std::string folder = FolderOf(fullPath);
    const std::string path = NormalizedPath(fullPath);
    if (folder.empty() && !path.empty() && path.front() == PathSeparator())
        folder.assign(1, PathSeparator());
    return folder;
}

int CFileListCtrl::AddFileRow(const std::string& fullPath, const std::string& name, std::uint64_t size)
{
    const std::string folder = FolderTextOf(fullPath);
    auto* item = new CFileListItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
    item->setCheckState(kNameColumn, Qt::Checked);
    item->setText(kNameColumn, FromLocal8Bit(name));
    // Both size columns count the whole size, so that a large page reads the same in each.
    const auto bytes = static_cast<std::int64_t>(std::min<std::uint64_t>(size, INT64_MAX));
    item->setText(kBeforeColumn, FromLocal8Bit(FormatSizeText(bytes)));
    item->setText(kAfterColumn, QString());
    item->setText(kFolderColumn, FromLocal8Bit(folder));
    for (const int column : {kBeforeColumn, kAfterColumn})
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    const std::string result = ResultPathOf(JoinPath(folder, name));
    if (!result.empty() && FileExists(result))
        item->setText(kAfterColumn, FromLocal8Bit(FormatSizeText(static_cast<std::int64_t>(GetFileLength(result)))));

    // The row goes straight to its place in name order, after the rows of equal name.
    int low = 0;
    int high = topLevelItemCount();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (*item < *topLevelItem(mid))
            high = mid;
        else
            low = mid + 1;
    }
    insertTopLevelItem(low, item);
    emit RowsChanged();
    return low;
}

QTreeWidgetItem* CFileListCtrl::Row(int row) const
{
    return row >= 0 && row < topLevelItemCount() ? topLevelItem(row) : nullptr;
}

CFileListItem* CFileListCtrl::FileRow(int row) const
{
    // Every row is added by AddFileRow.
    return static_cast<CFileListItem*>(Row(row));
}

int CFileListCtrl::RowCount() const
{
    return topLevelItemCount();
}

bool CFileListCtrl::IsChecked(int row) const
{
    const QTreeWidgetItem* item = Row(row);
    return item != nullptr && item->checkState(kNameColumn) == Qt::Checked;
}

void CFileListCtrl::SetChecked(int row, bool checked)
{
    // The check mark is not part of the sort key, so this never moves a row.
    if (QTreeWidgetItem* item = Row(row))
        item->setCheckState(kNameColumn, checked ? Qt::Checked : Qt::Unchecked);
}

void CFileListCtrl::SetAllChecked(bool checked)
{
    for (int row = 0; row < RowCount(); ++row)
        SetChecked(row, checked);
}

int CFileListCtrl::CheckedCount() const
{
    int count = 0;
    for (int row = 0; row < RowCount(); ++row)
        count += IsChecked(row) ? 1 : 0;
    return count;
}

std::string CFileListCtrl::Name(int row) const
{
    const QTreeWidgetItem* item = Row(row);
    return item != nullptr ? ToLocal8Bit(item->text(kNameColumn)) : std::string();
}

std::string CFileListCtrl::Folder(int row) const
{
    const QTreeWidgetItem* item = Row(row);
    return item != nullptr ? ToLocal8Bit(item->text(kFolderColumn)) : std::string();
}

QString CFileListCtrl::BeforeText(int row) const
{
    const QTreeWidgetItem* item = Row(row);
    return item != nullptr ? item->text(kBeforeColumn) : QString();
}

QString CFileListCtrl::AfterText(int row) const
{
    const QTreeWidgetItem* item = Row(row);
    return item != nullptr ? item->text(kAfterColumn) : QString();
}

void CFileListCtrl::SetBeforeText(int row, const QString& text)
{
    if (QTreeWidgetItem* item = Row(row))
        item->setText(kBeforeColumn, text);
}

void CFileListCtrl::SetAfterText(int row, const QString& text, const std::optional<PageState>& readState)
{
    if (CFileListItem* item = FileRow(row)) {
        // The state first: a slot told of the change sees the two together.
        item->m_readState = readState;
        item->setText(kAfterColumn, text);
    }
}

std::optional<PageState> CFileListCtrl::ReadState(int row) const
{
    const CFileListItem* item = FileRow(row);
    return item != nullptr ? item->m_readState : std::nullopt;
}

void CFileListCtrl::ShowResultApplied(int row)
{
    SetBeforeText(row, AfterText(row));
    SetAfterText(row, QString());
}

std::string CFileListCtrl::SourcePath(int row) const
{
    return Row(row) != nullptr ? JoinPath(Folder(row), Name(row)) : std::string();
}

std::string CFileListCtrl::ResultPath(int row) const
{
    return Row(row) != nullptr ? ResultPathOf(SourcePath(row)) : std::string();
}

int CFileListCtrl::FindRow(const std::string& folder, const std::string& name) const
{
    // A file in the file-system root shows the separator as its folder, where FolderOf gives "".
    const std::string shown = folder.empty() ? std::string(1, PathSeparator()) : folder;
    for (int row = 0; row < RowCount(); ++row) {
        if (Name(row) == name && Folder(row) == shown)
            return row;
    }
    return -1;
}

void CFileListCtrl::RemoveAllRows()
{
    m_clickTimer.stop();
    m_nPendingItem = -1;
    m_nPressedItem = -1;
    clear();
    emit RowsChanged();
}

QRect CFileListCtrl::CheckBoxRect(int row) const
{
    QTreeWidgetItem* item = Row(row);
    if (item == nullptr)
        return {};
    const QModelIndex index = indexFromItem(item, kNameColumn);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // The same option the delegate hit-tests a click against when it toggles the check box.
    m_pDelegate->InitOption(&option, index);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

int CFileListCtrl::RowAt(const QPoint& pos) const
{
    const QTreeWidgetItem* item = itemAt(pos);
    return item != nullptr ? indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

bool CFileListCtrl::IsOnRowText(int row, const QPoint& pos) const
{
    return row >= 0 && !CheckBoxRect(row).contains(pos);
}

bool CFileListCtrl::event(QEvent* event)
{
    // Ctrl+A belongs to the list even where a window-wide shortcut would claim it.
    if (event->type() == QEvent::ShortcutOverride && IsSelectAllKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QTreeWidget::event(event);
}

void CFileListCtrl::keyPressEvent(QKeyEvent* event)
{
    if (IsSelectAllKey(event)) {
        event->accept();
        emit SelectAllKeyPressed();
        return;
    }
    // The space bar toggles the current row's check box; a running job must keep its marks.
    if (m_bLocked && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select)) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CFileListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (m_bLocked) {
        event->accept();
        return;
    }
    m_bReleaseFromDoubleClick = false;
    m_nPressedItem = RowAt(event->position().toPoint());
    QTreeWidget::mousePressEvent(event);
}

void CFileListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bLocked) {
        event->accept();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int row = RowAt(pos);
    // The release that ends a double click is no click of its own; a click on the check box is
    // toggled by the tree itself, at once.
    const bool click = event->button() == Qt::LeftButton && row == m_nPressedItem && !m_bReleaseFromDoubleClick &&
                       IsOnRowText(row, pos);
    m_bReleaseFromDoubleClick = false;
    m_nPressedItem = -1;
    QTreeWidget::mouseReleaseEvent(event);
    if (click)
        OnClick(row);
}

void CFileListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The click that began the double click toggles nothing.
    m_clickTimer.stop();
    m_nPendingItem = -1;
    if (m_bLocked) {
        event->accept();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int row = RowAt(pos);
    QTreeWidget::mouseDoubleClickEvent(event);
    m_bReleaseFromDoubleClick = true;
    if (event->button() == Qt::LeftButton && IsOnRowText(row, pos)) {
        // Posted, so that the viewer opens after the double click has been handled.
        QMetaObject::invokeMethod(
            this, [this, row] { emit OpenViewerRequested(row); }, Qt::QueuedConnection);
    }
}

void CFileListCtrl::OnClick(int row)
{
    // A click on another row while one is pending settles the pending one at once.
    if (m_nPendingItem != -1 && m_nPendingItem != row) {
        m_clickTimer.stop();
        Toggle(m_nPendingItem);
    }
    m_nPendingItem = row;
    m_clickTimer.start();
}

void CFileListCtrl::OnClickTimer()
{
    m_clickTimer.stop();
    Toggle(m_nPendingItem);
    m_nPendingItem = -1;
}

void CFileListCtrl::Toggle(int row)
{
    if (Row(row) != nullptr)
        SetChecked(row, !IsChecked(row));
}

} // namespace bf::ui

// SPDX-License-Identifier: MIT
#include "ui/main/CMainDlg.h"

#include "engine/CleanOptions.h"
#include "engine/TagListTexts.h"
#include "job/CWorkThread.h"
#include "job/FolderHistory.h"
#include "job/PageFiles.h"
#include "job/ResultApply.h"
#include "job/ResultFiles.h"
#include "job/SettingsFile.h"
#include "job/TagListFiles.h"
#include "support/Files.h"
#include "ui/main/CBusyInputGuard.h"
#include "ui/main/CFileListCtrl.h"
#include "ui/main/CFileListFiller.h"
#include "ui/main/CFolderComboBox.h"
#include "ui/main/ControlIds.h"
#include "ui/platform/CFolderPicker.h"
#include "ui/platform/CMessageBoxes.h"
#include "ui/platform/CTagEdit.h"
#include "ui/platform/CWaitCursor.h"
#include "ui/platform/CWindowFrame.h"
#include "ui/platform/DialogFont.h"
#include "ui/platform/DialogUnits.h"
#include "ui/platform/Text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTextCursor>
#include <QTimer>

#include <optional>

namespace bf::ui {

namespace {

const char kIdlePrompt[] =
    QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "クリーニングするファイルをチェックし、STARTボタンを押してください。　"
                                          "リストをダブルクリックするとソースが表示されます。");
const char kRunningPrompt[] =
    QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "クリーニングをしています。。。    （STOPボタンを押すと中止します）");
const char kAboutEntry[] = QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "バージョン情報 Brackenfold(&A)...");
constexpr char kBrowseItem[] = QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "参照...");
static_assert(std::string_view(kBrowseItem) == kBrowseItemText, "the browse item the history skips");

/// The folder box's last item, which opens the folder picker, in the window's language.
QString BrowseItemText()
{
    return CMainDlg::tr(kBrowseItem);
}

} // namespace

CMainDlg::CMainDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Brackenfold"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(DialogFont({QStringLiteral("MS UI Gothic")}, 9));
    setSizeGripEnabled(true);
    m_pFrame = new CWindowFrame(this, QSize(kMinOuterWidth, kMinOuterHeight));
    CreateControls();
    const DialogUnits units(font());
    resize(units.X(415), units.Y(289));

    m_pStartTimer = new QTimer(this);
    m_pStartTimer->setSingleShot(true);
    m_pCountTimer = new QTimer(this);
    m_pCountTimer->setSingleShot(true);
    connect(m_pStartTimer, &QTimer::timeout, this, &CMainDlg::OnStartTimer);
    connect(m_pCountTimer, &QTimer::timeout, this, &CMainDlg::OnCountTimer);
    // The first layout goes by the outer size the window really has once it is framed.
    connect(m_pFrame, &CWindowFrame::framed, this, [this] {
        const QSize outer = m_pFrame->Outer();
        LayoutControls(outer.width(), outer.height());
    });

    connect(m_pFolderBox, &QComboBox::activated, this, &CMainDlg::OnFolderSelChange);
    for (CTagEdit* edit : {m_pBlockEdit, m_pFCrEdit, m_pBCrEdit})
        connect(edit, &CTagEdit::userEdited, this, &CMainDlg::OnTagEditChange);
    connect(m_pSelectAll, &QPushButton::clicked, this, &CMainDlg::OnSelectAll);
    connect(m_pDeselectAll, &QPushButton::clicked, this, &CMainDlg::OnDeselectAll);
    connect(m_pSubFolder, &QCheckBox::clicked, this, &CMainDlg::SearchFolder);
    connect(m_pStart, &QPushButton::clicked, this, &CMainDlg::OnStartStop);
    connect(m_pApplyAll, &QPushButton::clicked, this, [this] { OnceRunStopped(&CMainDlg::ApplyAllResults); });
    connect(m_pClearAll, &QPushButton::clicked, this, [this] { OnceRunStopped(&CMainDlg::ClearAllResults); });
    connect(m_pFileList, &CFileListCtrl::RowsChanged, this, &CMainDlg::OnFileListItemChanged);
    connect(m_pFileList, &CFileListCtrl::SelectAllKeyPressed, this, [this] { OnceRunStopped(&CMainDlg::OnSelectAll); });
    connect(m_pFileList, &CFileListCtrl::OpenViewerRequested, this, &CMainDlg::OnOpenViewer);
    // A release of the mouse anywhere on the slider switches the level, moved or not.
    m_pLevel->installEventFilter(this);
}

// The job is stopped and its thread joined before the controls go.
CMainDlg::~CMainDlg() = default;

void CMainDlg::OnInitDialog()
{
    DoDataExchange(false);
    m_pFileList->SetUpColumns();
    m_pLevel->setRange(0, 2);
    LoadFolderHistory();
    LoadSettings();
    LoadTagLists(m_nLevel);
    m_strPrompt = tr(kIdlePrompt);
    DoDataExchange(false);
    for (CTagEdit* edit : {m_pBlockEdit, m_pFCrEdit}) {
        edit->moveCursor(QTextCursor::Start);
        edit->ensureCursorVisible();
        edit->document()->clearUndoRedoStacks();
    }
    m_bInitialised = true;
    if (!m_strFolder.empty())
        m_pStartTimer->start(100);
}

void CMainDlg::DoDataExchange(bool save)
{
    // The bindings in their fixed order; each reads its control when saving, else writes it.
    const auto check = [save](QCheckBox* box, bool& member) {
        if (save)
            member = box->isChecked();
        else
            box->setChecked(member);
    };
    const auto text = [save](CTagEdit* edit, std::string& member) {
        if (save)
            member = ToLocal8Bit(edit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        else
            edit->SetTextQuietly(FromLocal8Bit(member).remove(QLatin1Char('\r')));
    };
    const auto label = [save](QLabel* l, QString& member) {
        if (save)
            member = l->text();
        else
            l->setText(member);
    };
    check(m_pUpper, m_bUpper);
    text(m_pBlockEdit, m_strBlockTags);
    text(m_pFCrEdit, m_strFCrTags);
    if (save) {
        m_strFolderText = m_pFolderBox->currentIndex() < 0 ? std::string() : ToLocal8Bit(m_pFolderBox->currentText());
    } else {
        // Select the first item that begins with the text, whatever its case; none if none does.
        m_pFolderBox->setCurrentIndex(
            m_strFolderText.empty() ? -1 : m_pFolderBox->findText(FromLocal8Bit(m_strFolderText), Qt::MatchStartsWith));
    }
    text(m_pBCrEdit, m_strBCrTags);
    check(m_pNoTab, m_bNoTab);
    check(m_pRenderSafe, m_bRenderSafe);
    label(m_pCountLabel, m_strCountText);
    check(m_pSubFolder, m_bSubFolder);
    label(m_pPromptLabel, m_strPrompt);
    if (save)
        m_nLevel = m_pLevel->value();
    else
        m_pLevel->setValue(m_nLevel);
}

// --- layout, size and closing

void CMainDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QSize outer = m_pFrame->Outer();
    LayoutControls(outer.width(), outer.height());
    if (m_bInitialised && m_pFrame->IsSizeToKeep())
        SaveWindowSize();
}

void CMainDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(tr(kAboutEntry), this, &CMainDlg::aboutRequested);
    menu.exec(event->globalPos());
}

void CMainDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        emit aboutRequested();
        return;
    }
    // Enter and Escape would end the dialog; the closing sequence is the only way out.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void CMainDlg::closeEvent(QCloseEvent* event)
{
    CWaitCursor wait;
    event->ignore();
    if (StopRun(true))
        return;
    if (m_bTagsEdited && !ConfirmSaveTagLists())
        return;
    SaveSettings();
    ClearAllResults();
    event->accept();
    QDialog::done(QDialog::Rejected);
}

bool CMainDlg::ConfirmSaveTagLists()
{
    const auto answer = CMessageBoxes::Question(this, tr("編集したタグリストを保存しますか？　　"), true);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        SaveTagLists();
    return true;
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pLevel && event->type() == QEvent::MouseButtonRelease) {
        // After the slider has taken the release and settled on its new position.
        QTimer::singleShot(0, this, &CMainDlg::OnLevelReleasedCapture);
    }
    return QDialog::eventFilter(watched, event);
}

// --- settings

AppSettings CMainDlg::Settings() const
{
    AppSettings s;
    s.m_strFolderText = m_strFolderText;
    s.m_bSubFolder = m_bSubFolder;
    s.m_nLevel = m_nLevel;
    s.m_bUpper = m_bUpper;
    s.m_bNoTab = m_bNoTab;
    s.m_nWidth = m_nWidth;
    s.m_nHeight = m_nHeight;
    s.m_bViewScripts = m_bViewScripts;
    s.m_bRenderSafe = m_bRenderSafe;
    return s;
}

void CMainDlg::LoadSettings()
{
    // What the file does not say stays as the members have it.
    AppSettings s = Settings();
    ReadSettingsFile(SettingsFileToRead(kSettingsFileName), s, &m_extraSettingsLines);
    // A FOLDER line overrides the history's first folder; without one both stay as they are.
    m_strFolderText = s.m_strFolderText;
    m_strFolder = m_strFolderText;
    m_bSubFolder = s.m_bSubFolder;
    m_nLevel = s.m_nLevel;
    m_bUpper = s.m_bUpper;
    m_bNoTab = s.m_bNoTab;
    m_bViewScripts = s.m_bViewScripts;
    m_bRenderSafe = s.m_bRenderSafe;
    m_nWidth = s.m_nWidth;
    m_nHeight = s.m_nHeight;
    // The sizes are those of the outer window, raised to its minimum.
    m_pFrame->ResizeOuter(QSize(m_nWidth, m_nHeight));
}

void CMainDlg::SaveSettings()
{
    DoDataExchange(true);
    WriteSettingsFile(SettingsFileToWrite(kSettingsFileName), Settings(), m_extraSettingsLines);
}

void CMainDlg::SaveWindowSize()
{
    const QSize outer = m_pFrame->Outer();
    m_nWidth = outer.width();
    m_nHeight = outer.height();
    RewriteWindowSize(SettingsFileToWrite(kSettingsFileName), m_nWidth, m_nHeight);
}

// --- tag lists

void CMainDlg::LoadTagLists(int level)
{
    m_nTagLevel = level;
    const TagListTexts texts = bf::LoadTagLists(level);
    m_strBlockTags = texts.m_strBlockTags;
    m_strFCrTags = texts.m_strFCrTags;
    m_strBCrTags = texts.m_strBCrTags;
}

void CMainDlg::SaveTagLists()
{
    DoDataExchange(true);
    bf::SaveTagLists(m_nTagLevel, TagTexts());
}

TagListTexts CMainDlg::TagTexts() const
{
    return {m_strBlockTags, m_strFCrTags, m_strBCrTags};
}

CleanOptions CMainDlg::Options() const
{
    return {m_bUpper, m_bNoTab, m_bRenderSafe};
}

std::optional<CleanOptions> CMainDlg::RunOptions() const
{
    if (!m_pWorkThread)
        return std::nullopt;
    return m_pWorkThread->Options();
}

void CMainDlg::OnTagEditChange()
{
    m_bTagsEdited = true;
}

void CMainDlg::OnLevelReleasedCapture()
{
    DoDataExchange(true);
    SaveTagLists();
    LoadTagLists(m_nLevel);
    DoDataExchange(false);
}

// --- folder box and history

void CMainDlg::LoadFolderHistory()
{
    m_pFolderBox->clear();
    const std::vector<std::string> folders = ReadFolderHistory(SettingsFileToRead(kFolderHistoryFileName));
    for (const std::string& folder : folders)
        m_pFolderBox->addItem(FromLocal8Bit(folder));
    if (!folders.empty()) {
        m_strFolderText = folders.front();
        m_strFolder = m_strFolderText;
    }
    m_pFolderBox->addItem(BrowseItemText());
}

void CMainDlg::SaveFolderHistory(const std::string& folder)
{
    // The browse item is no folder, in whichever language the box shows it.
    std::vector<std::string> items;
    for (int i = 0; i < m_pFolderBox->count(); ++i) {
        if (m_pFolderBox->itemText(i) != BrowseItemText())
            items.push_back(ToLocal8Bit(m_pFolderBox->itemText(i)));
    }
    WriteFolderHistory(SettingsFileToWrite(kFolderHistoryFileName), folder, items);
}

void CMainDlg::OnFolderSelChange()
{
    CWaitCursor wait;
    DoDataExchange(true);
    const std::string browse = ToLocal8Bit(BrowseItemText());
    if (m_strFolderText == browse) {
        if (const auto chosen = CFolderPicker::Choose(this, tr("フォルダーを選択してください。"))) {
            m_strFolderText = ToLocal8Bit(*chosen);
            // A chosen root stays "/", the one folder whose name is its separator.
            while (m_strFolderText.size() > 1 && m_strFolderText.back() == '/')
                m_strFolderText.pop_back();
        }
    }
    if (m_strFolderText == browse) {
        m_strFolderText = m_strFolder;
        DoDataExchange(false);
    }
    if (!m_strFolderText.empty() && m_strFolderText != browse) {
        TakeChosenFolder(m_strFolderText);
        SearchFolder();
    }
}

void CMainDlg::TakeChosenFolder(std::string chosen)
{
    SaveFolderHistory(chosen);
    LoadFolderHistory();
    if (m_strFolderText != chosen) {
        // The history could not take it (a name with a line break is no line, or the file
        // could not be written): the chosen folder is still the one listed, not an older one.
        m_pFolderBox->insertItem(0, FromLocal8Bit(chosen));
        m_strFolderText = chosen;
    }
    m_strFolder = chosen;
    DoDataExchange(false);
}

void CMainDlg::OpenOnFolder(const std::string& folder)
{
    TakeChosenFolder(folder);
    // The first search, as for the folder the window opens on by itself.
    m_pStartTimer->start(100);
}

// --- file list

void CMainDlg::OnSelectAll()
{
    m_pFileList->SetAllChecked(true);
}

void CMainDlg::OnDeselectAll()
{
    m_pFileList->SetAllChecked(false);
}

void CMainDlg::OnFileListItemChanged()
{
    m_pCountTimer->start(100);
}

void CMainDlg::OnCountTimer()
{
    DoDataExchange(true);
    m_strCountText = CountText(m_pFileList->CheckedCount());
    DoDataExchange(false);
}

QString CMainDlg::CountText(int count)
{
    return tr("(選択ファイル　%1)").arg(count);
}

int CMainDlg::WidestCountTextWidth(const QFontMetrics& metrics)
{
    // No count has more digits than the limit of the list, and none is wider than its digits
    // all made the widest one (the first not a zero). Measuring a few texts, not every count.
    int widest = 0;
    int widestLead = 1;
    for (int digit = 0; digit <= 9; ++digit) {
        const int advance = metrics.horizontalAdvance(QChar(u'0' + digit));
        if (digit > 0 && advance > metrics.horizontalAdvance(QChar(u'0' + widestLead)))
            widestLead = digit;
        if (advance > metrics.horizontalAdvance(QChar(u'0' + widest)))
            widest = digit;
    }
    int count = widestLead;
    for (int rest = kMaxListedPages / 10; rest > 0; rest /= 10)
        count = count * 10 + widest;
    return metrics.horizontalAdvance(CountText(count));
}

void CMainDlg::OnStartTimer()
{
    SearchFolder();
}

void CMainDlg::OnOpenViewer(int row)
{
    if (row < 0 || row >= m_pFileList->RowCount())
        return;
    emit viewerRequested(row);
}

// --- run control and results

void CMainDlg::OnStartStop()
{
    CWaitCursor wait;
    if (IsRunning()) {
        StopRun(true);
        return;
    }
    if (CMessageBoxes::Question(this, tr("クリーニングを開始しますか？　　")) != QMessageBox::Yes)
        return;
    DoDataExchange(true);
    // The run works on the rows as they stand now; the list stays locked until it ends.
    std::vector<WorkItem> items;
    std::vector<int> checkedRows;
    const int count = m_pFileList->RowCount();
    for (int row = 0; row < count; ++row) {
        const bool isChecked = m_pFileList->IsChecked(row);
        items.push_back({row, isChecked, m_pFileList->SourcePath(row), m_pFileList->ResultPath(row)});
        if (isChecked)
            checkedRows.push_back(row);
    }
    const int run = m_nRun + 1; // counted once the run has begun
    // The worker reports from its own thread; each report is carried to this one as a queued
    // call, which Qt drops if the window is gone by then.
    auto rowDone = [this, run](int row, bool cleaned, std::int64_t size, const PageState& readState) {
        QMetaObject::invokeMethod(
            this, [this, run, row, cleaned, size, readState] { OnRowCleaned(run, row, cleaned, size, readState); },
            Qt::QueuedConnection);
    };
    auto jobDone = [this, run] {
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (run == m_nRun)
                    StopRun(false);
            },
            Qt::QueuedConnection);
    };
    m_pWorkThread = std::make_unique<CWorkThread>(std::move(items), TagTexts(), Options(), rowDone, jobDone);
    if (!m_pWorkThread->Start()) {
        m_pWorkThread.reset();
        CMessageBoxes::Warning(this, tr("クリーニングを開始できませんでした。　　"));
        return;
    }
    // A run that has begun makes the old sizes of its rows stale. Its reports come queued to
    // this thread, so none of them is shown before the cells are emptied here.
    m_nRun = run;
    for (const int row : checkedRows)
        m_pFileList->SetAfterText(row, QString());
    m_nRunFiles = static_cast<int>(checkedRows.size());
    m_nRunFilesDone = 0;
    m_strTitleBeforeRun = windowTitle();
    SetRunning(true);
    ShowRunProgress();
}

bool CMainDlg::StopRun(bool ask)
{
    if (!IsRunning())
        return false;
    if (ask && CMessageBoxes::Question(this, tr("処理を中断しますか？　　")) != QMessageBox::Yes)
        return true;
    // The run may have ended by itself while the question was open.
    if (!IsRunning())
        return false;
    CWaitCursor wait;
    {
        // Input given while the window waits for the worker is dropped, not carried out once
        // the wait is over: a click on START then would ask to start a new run.
        CBusyInputGuard guard(this);
        m_pWorkThread->Stop();
        m_pWorkThread.reset();
        guard.DropPendingInput();
    }
    // The worker's last reports are queued behind this call: show them now, so that what comes
    // next (clearing, applying, closing) sees every result the run wrote.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    setWindowTitle(m_strTitleBeforeRun);
    SetRunning(false);
    return false;
}

void CMainDlg::SetRunning(bool running)
{
    m_pStart->setText(running ? tr("STOP") : tr("START"));
    for (CTagEdit* edit : {m_pBlockEdit, m_pFCrEdit, m_pBCrEdit})
        running ? edit->Lock() : edit->Unlock();
    running ? m_pFileList->Lock() : m_pFileList->Unlock();
    running ? m_pFolderBox->Lock() : m_pFolderBox->Unlock();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_pSubFolder, m_pUpper, m_pNoTab, m_pRenderSafe, m_pDeselectAll, m_pSelectAll})
        w->setEnabled(!running);
    DoDataExchange(true);
    m_strPrompt = tr(running ? kRunningPrompt : kIdlePrompt);
    DoDataExchange(false);
}

void CMainDlg::OnRowCleaned(int run, int row, bool cleaned, std::int64_t resultSize, const PageState& readState)
{
    // A report of an earlier run that arrives after a new one began belongs to rows that no
    // longer mean the same; a report of the current or the last run is shown.
    if (run != m_nRun || row >= m_pFileList->RowCount())
        return;
    if (cleaned)
        m_pFileList->SetAfterText(row, FromLocal8Bit(FormatSizeText(resultSize)), readState);
    ++m_nRunFilesDone;
    if (IsRunning())
        ShowRunProgress();
}

void CMainDlg::ShowRunProgress()
{
    // How far the run is, after the title the search left, which stays as it was.
    setWindowTitle(m_strTitleBeforeRun + tr("　(%1/%2)").arg(m_nRunFilesDone).arg(m_nRunFiles));
}

void CMainDlg::OnceRunStopped(void (CMainDlg::*command)())
{
    // A run writes the results that applying would move and clearing would remove, and keeps its
    // list locked: it ends first, if the user agrees.
    if (StopRun(true))
        return;
    (this->*command)();
}

void CMainDlg::ApplyAllResults()
{
    CWaitCursor wait;
    if (CMessageBoxes::Question(this, tr("全ての処理結果をHTMLファイルに適用しても良いですか？　　")) !=
        QMessageBox::Yes)
        return;
    const int count = m_pFileList->RowCount();
    for (int row = 0; row < count; ++row) {
        const QString after = m_pFileList->AfterText(row);
        if (!m_pFileList->IsChecked(row) || after.isEmpty())
            continue;
        const std::string result = m_pFileList->ResultPath(row);
        if (!FileExists(result))
            continue;
        // One atomic rename: the source never exists under neither name. A row whose source
        // cannot be replaced, or was saved again since the run read it, keeps both files.
        if (!PutResultInPlace(m_pFileList->SourcePath(row), result, m_pFileList->ReadState(row)))
            continue;
        m_pFileList->ShowResultApplied(row);
    }
}

void CMainDlg::ClearAllResults()
{
    CWaitCursor wait;
    const int count = m_pFileList->RowCount();
    for (int row = 0; row < count; ++row) {
        RemoveFile(m_pFileList->ResultPath(row));
        m_pFileList->SetAfterText(row, QString());
    }
}

// --- folder search

void CMainDlg::SearchFolder()
{
    CWaitCursor wait;
    setWindowTitle(tr("Brackenfold  (ファイルを検索しています・・・)　ESCで中止できます。"));
    DoDataExchange(true);
    ClearAllResults();
    m_pFileList->RemoveAllRows();
    m_pFileList->repaint();

    std::optional<CBusyInputGuard> guard(std::in_place, this);
    CFileListFiller filler(
        m_pFileList, [&guard] { return guard->TakeEscape(); },
        [this, &guard] {
            m_pFileList->viewport()->update();
            guard->DropPendingInput();
        });
    const bool ok = filler.Walk(m_strFolderText, "*.*", m_bSubFolder, 0);
    // The walk is over: the limit box and the window take the user's input again, but none
    // that was given during the walk.
    guard->DropPendingInput();
    guard.reset();
    const QString found = tr("Brackenfold　－対象ファイル %1件").arg(filler.m_nCount);
    if (ok || filler.m_nCount > kMaxListedPages) {
        setWindowTitle(found);
        if (!ok)
            CMessageBoxes::Information(this, tr("対象ファイルが上限を超えました。　　"));
    } else if (filler.m_bAborted) {
        setWindowTitle(found + tr(" (ファイル検索を中断しました。)"));
    } else {
        setWindowTitle(found + tr(" (ファイル検索でエラーが発生しました。)"));
    }
}

} // namespace bf::ui

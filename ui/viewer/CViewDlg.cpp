// SPDX-License-Identifier: MIT
#include "ui/viewer/CViewDlg.h"

#include "engine/EncodingSniffer.h"
#include "job/ResultApply.h"
#include "job/SettingsFile.h"
#include "support/Files.h"
#include "ui/platform/CMessageBoxes.h"
#include "ui/platform/CTagEdit.h"
#include "ui/platform/CWaitCursor.h"
#include "ui/platform/CWindowFrame.h"
#include "ui/platform/DialogFont.h"
#include "ui/platform/DialogUnits.h"
#include "ui/platform/Text.h"
#include "ui/viewer/CHtml_ie.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStringDecoder>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>

namespace bf::ui {

namespace {

constexpr std::string_view kViewerSizeFileName = "HtmlViewer.ini";
const char kViewerTitle[] = QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "Brackenfold  HTMLビュアー");
const char kApplyQuestion[] =
    QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "処理結果をHTMLファイルに適用しても良いですか？　　");
const char kRunningMessage[] = QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "クリーニング中は処理結果を適用できません。　　");
const char kBrowserViewText[] = QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "ブラウザで見る");
const char kSourceViewText[] = QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "ソースで見る");

/// The text of the file at `path` for a text box; empty when it cannot be read.
QString FileTextOf(const std::string& path)
{
    const std::optional<std::string> bytes = ReadFileBytes(path);
    return bytes ? PageTextOf(*bytes) : QString();
}

} // namespace

QString PageTextOf(std::string_view bytes)
{
    // One byte more than the engine examines tells it whether the page goes on.
    const std::string_view prefix = bytes.substr(0, kSniffPrefixBytes + 1);
    const SniffResult sniff = SniffPrefix(prefix, prefix.size() == bytes.size());
    const char* name = "EUC-JP"; // what an undeclared Japanese page most likely is
    if (sniff.encoding == PageEncoding::Utf8)
        name = "UTF-8";
    else if (sniff.shiftJis)
        name = "Shift_JIS";
    // The decoder's default substitutes U+FFFD for a byte it cannot read and goes on.
    QStringDecoder decoder(name);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    text.remove(QLatin1Char('\r'));
    // The Japanese decoders stand SUB (U+001A) for a byte they cannot read, which no page means
    // as text and no text box shows; it is shown as the replacement character instead.
    if (sniff.encoding != PageEncoding::Utf8)
        text.replace(QChar(0x1A), QChar::ReplacementCharacter);
    return text;
}

CViewDlg::CViewDlg(QWidget* parent, ViewerLink link, std::string sourcePath, std::string resultPath,
                   PageScripts scripts)
    : QDialog(parent), m_link(std::move(link)), m_strSourcePath(std::move(sourcePath)),
      m_strResultPath(std::move(resultPath)), m_scripts(scripts)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(tr(kViewerTitle));
    setFont(DialogFont({QStringLiteral("MS Shell Dlg 2"), QStringLiteral("MS Shell Dlg")}, 8));
    setSizeGripEnabled(true);
    m_pFrame = new CWindowFrame(this, QSize(kMinOuterWidth, kMinOuterHeight));
    CreateControls();
    const DialogUnits units(font());
    resize(units.X(452), units.Y(266));
    connect(m_btnApply, &QPushButton::clicked, this, &CViewDlg::OnApply);
    connect(m_btnToggle, &QPushButton::clicked, this, &CViewDlg::OnToggleView);
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);
    // The first layout goes by the outer size the window really has once it is framed.
    connect(m_pFrame, &CWindowFrame::framed, this, [this] {
        const QSize outer = m_pFrame->Outer();
        LayoutControls(outer.width(), outer.height());
    });
    OnInitDialog();
}

CViewDlg::~CViewDlg() = default;

void CViewDlg::OnInitDialog()
{
    const DialogUnits units(font());
    for (CTagEdit* edit : {m_editSource, m_editResult}) {
        edit->SetTextMargins(10, 10);
        edit->setTabStopDistance(units.X(12));
        edit->Lock();
    }
    LoadTexts();
    if (!FileExists(m_strSourcePath))
        m_editSource->setEnabled(false);
    if (!FileExists(m_strResultPath)) {
        m_editResult->setEnabled(false);
        m_btnApply->setEnabled(false);
    }
    setWindowTitle(FromLocal8Bit(m_strSourcePath));
    m_bBrowserView = false;
    m_browserSource->setGeometry(0, 0, 0, 0);
    m_browserResult->setGeometry(0, 0, 0, 0);
    NavigateBrowsers();
    LoadViewerSize();
    if (QWidget* owner = parentWidget()) {
        QRect frame(QPoint(), m_pFrame->Outer());
        // The owner's frame as the platform reports it now, not as the widget first heard of it.
        const QWindow* handle = owner->windowHandle();
        frame.moveCenter((handle != nullptr ? handle->frameGeometry() : owner->frameGeometry()).center());
        move(frame.topLeft());
    }
    m_bInitialised = true;
}

void CViewDlg::DoDataExchange(bool save)
{
    const auto text = [save](CTagEdit* edit, QString& member) {
        if (save)
            member = edit->toPlainText();
        else
            edit->SetTextQuietly(member);
    };
    text(m_editSource, m_strSourceText);
    text(m_editResult, m_strResultText);
}

void CViewDlg::LoadTexts()
{
    m_strSourceText = FileExists(m_strSourcePath) ? FileTextOf(m_strSourcePath) : QString();
    m_strResultText = FileExists(m_strResultPath) ? FileTextOf(m_strResultPath) : QString();
    DoDataExchange(false);
}

void CViewDlg::NavigateBrowsers()
{
    // Each is asked to show its file whether or not it exists.
    m_browserSource->Navigate(m_strSourcePath);
    m_browserResult->Navigate(m_strResultPath);
}

// --- the two views

void CViewDlg::OnToggleView()
{
    const std::pair<CTagEdit*, CHtml_ie*> pairs[] = {{m_editSource, m_browserSource}, {m_editResult, m_browserResult}};
    m_bBrowserView = !m_bBrowserView;
    for (const auto& [edit, browser] : pairs) {
        if (m_bBrowserView) {
            const QRect place = edit->geometry();
            edit->hide();
            browser->setGeometry(place);
        } else {
            browser->setGeometry(0, 0, 0, 0);
            edit->show();
        }
    }
    m_btnToggle->setText(tr(m_bBrowserView ? kSourceViewText : kBrowserViewText));
}

// --- applying the result

void CViewDlg::OnApply()
{
    CWaitCursor wait;
    // A run writes result files while the list is locked; a result taken now could be half
    // written, so it stays where it is until the run has ended.
    if (m_link.isRunning && m_link.isRunning()) {
        CMessageBoxes::Information(this, tr(kRunningMessage));
        return;
    }
    if (CMessageBoxes::Question(this, tr(kApplyQuestion)) != QMessageBox::Yes)
        return;
    DoDataExchange(true);
    if (!m_link.findRow)
        return;
    // The row is looked up now: the list may have changed since the viewer opened. None: no
    // known result, applied or cleared from the main window, or never made.
    const std::optional<ViewedRow> row = m_link.findRow(m_strSourcePath);
    if (!row || !FileExists(row->resultPath))
        return;
    // One atomic rename: the page never exists under neither name. A page saved again since the
    // run read it keeps its save, and the result stays beside it.
    if (!PutResultInPlace(row->sourcePath, row->resultPath, row->readState))
        return;
    if (row->applied)
        row->applied();
    LoadTexts();
    NavigateBrowsers();
}

void CViewDlg::closeEvent(QCloseEvent* event)
{
    // Not the dialog's own handling, which would reject() and so keep the window.
    event->accept();
}

// --- size

void CViewDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QSize outer = m_pFrame->Outer();
    LayoutControls(outer.width(), outer.height());
    if (m_bInitialised && m_pFrame->IsSizeToKeep())
        SaveViewerSize();
}

void CViewDlg::LoadViewerSize()
{
    m_nWidth = 0;
    m_nHeight = 0;
    const std::string path = SettingsFileToRead(kViewerSizeFileName);
    if (!path.empty()) {
        ReadSettingsLines(path, [this](const SettingsLine& setting) {
            if (setting.key == "WIDTH")
                m_nWidth = ParseSettingsNumber(setting.value);
            else if (setting.key == "HEIGHT")
                m_nHeight = ParseSettingsNumber(setting.value);
        });
    }
    m_nWidth = std::max(m_nWidth, kMinOuterWidth);
    m_nHeight = std::max(m_nHeight, kMinOuterHeight);
    // The sizes are those of the outer window. Not yet shown, the window saves nothing now.
    m_pFrame->ResizeOuter(QSize(m_nWidth, m_nHeight));
    const QSize outer = m_pFrame->Outer();
    LayoutControls(outer.width(), outer.height());
}

void CViewDlg::SaveViewerSize()
{
    const std::string path = SettingsFileToWrite(kViewerSizeFileName);
    if (path.empty())
        return;
    const QSize outer = m_pFrame->Outer();
    m_nWidth = outer.width();
    m_nHeight = outer.height();
    // Every WIDTH and HEIGHT line takes the new size in its place, other settings stay, lines
    // that carry none go; the file is replaced in one step, so a failed save keeps the old one.
    RewriteWindowSize(path, m_nWidth, m_nHeight);
}

} // namespace bf::ui

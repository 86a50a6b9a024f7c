// SPDX-License-Identifier: MIT
#include "tests/ui/common/CWindowDriver.h"

#include "tests/ui/common/WindowTitles.h"
#include "ui/main/CFileListCtrl.h"
#include "ui/main/ControlIds.h"
#include "ui/platform/CMessageBoxes.h"
#include "ui/platform/Text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>

namespace bf::test {

using ui::CMessageBoxes;

namespace {

// Works the main dialog through its own widgets, one step at a time, as a user would. Open has to
// come first, since the other steps use the dialog it creates. A step sets off a handler, waits if
// the work goes on afterwards, and has ExpectBoxes compare the message boxes shown with the number
// it should cause. A step that fails leaves its reason in m_strError through Fail and returns
// false. Meanwhile m_watch keeps ticking, which wakes WaitFor and answers stray boxes.
std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

CWindowDriver::CWindowDriver(std::string site, int timeoutMs) : m_strSite(std::move(site)), m_nTimeoutMs(timeoutMs)
{
    m_watch.setInterval(100);
    QObject::connect(&m_watch, &QTimer::timeout, [this] { AnswerUnexpectedBoxes(); });
    m_watch.start();
}

CWindowDriver::~CWindowDriver()
{
    // The window goes first, so that the reset also clears whatever its end leaves in the shared
    // message box state.
    m_pDialog.reset();
    CMessageBoxes::Reset();
}

bool CWindowDriver::Open()
{
    // Boxes left from before would otherwise count against the listing, which must show none.
    CMessageBoxes::Reset();
    m_pDialog = std::make_unique<ui::CMainDlg>();
    m_pDialog->OnInitDialog();
    m_pDialog->show();
    // The start timer's search runs in one go; its title replaces the plain caption.
    if (!WaitFor([this] { return m_pDialog->windowTitle().startsWith(kFoundPrefix); }, "the first folder search"))
        return false;
    return CheckListed();
}

bool CWindowDriver::Relist()
{
    m_pDialog->SearchFolder();
    return CheckListed();
}

bool CWindowDriver::CheckListed()
{
    if (!ExpectBoxes(0, "listing"))
        return false;
    // The title must carry the same count as the list has rows, so a search that updated only one
    // of them fails here.
    const QString title = m_pDialog->windowTitle();
    if (title != FoundTitle(Listed()))
        return Fail("the folder search ended with the title \"" + Utf8(title) + "\"");
    // Controls are found by object name, "ctl" followed by their id.
    const auto* box = m_pDialog->findChild<QComboBox*>(QStringLiteral("ctl%1").arg(ui::kIdFolderBox));
    if (box == nullptr || ui::ToLocal8Bit(box->currentText()) != m_strSite)
        return Fail("the window listed \"" + (box ? Utf8(box->currentText()) : std::string()) + "\", not " + m_strSite);
    return true;
}

bool CWindowDriver::Run()
{
    // The answer must be queued before the click, because the question is asked before the click
    // returns.
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    if (!Click(ui::kIdStart) || !ExpectBoxes(1, "START"))
        return false;
    // Without this check a START that began nothing would pass, as the wait below is over at once
    // when no run is on.
    if (!m_pDialog->IsRunning())
        return Fail("START began no run");
    return WaitFor([this] { return !m_pDialog->IsRunning(); }, "the run to end");
}

bool CWindowDriver::ApplyAll()
{
    const int before = Cleaned();
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    if (!Click(ui::kIdApplyAll) || !ExpectBoxes(1, "apply all"))
        return false;
    // Applied rows lose their result text: with 10 such rows before and 3 after, 7 were applied.
    m_nApplied = before - Cleaned();
    return true;
}

bool CWindowDriver::ClearAll()
{
    return Click(ui::kIdClearAll) && ExpectBoxes(0, "clear all");
}

bool CWindowDriver::Close()
{
    m_pDialog->close();
    if (!ExpectBoxes(0, "closing"))
        return false;
    return m_pDialog->isVisible() ? Fail("the window did not close") : true;
}

int CWindowDriver::Listed() const
{
    return m_pDialog->findChild<ui::CFileListCtrl*>(QStringLiteral("ctl%1").arg(ui::kIdFileList))->RowCount();
}

int CWindowDriver::Cleaned() const
{
    const auto* list = m_pDialog->findChild<ui::CFileListCtrl*>(QStringLiteral("ctl%1").arg(ui::kIdFileList));
    int rows = 0;
    for (int row = 0; row < list->RowCount(); ++row)
        rows += !list->AfterText(row).isEmpty();
    return rows;
}

bool CWindowDriver::Click(int id)
{
    auto* button = m_pDialog->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id));
    if (button == nullptr)
        return Fail("no button ctl" + std::to_string(id));
    // Runs the handler at once, its questions included.
    button->click();
    return true;
}

bool CWindowDriver::WaitFor(const std::function<bool()>& done, const char* what)
{
    QElapsedTimer waited;
    waited.start();
    // The condition is tested before the time, so one that already holds succeeds without handling
    // events. The time is looked at only between rounds of events, so a long handler can overrun
    // it.
    while (!done()) {
        if (waited.hasExpired(m_nTimeoutMs))
            return Fail("timed out after " + std::to_string(m_nTimeoutMs / 1000) + " s waiting for " + what);
        // The watch timer wakes this at least every 100 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool CWindowDriver::ExpectBoxes(int count, const char* step)
{
    const QStringList shown = CMessageBoxes::TakeShownTexts();
    // An answer the step did not take would go to a later box.
    CMessageBoxes::Reset();
    if (shown.size() == count)
        return true;
    return Fail(std::string(step) + " showed " + std::to_string(shown.size()) + " message boxes, not " +
                std::to_string(count) + ": " + Utf8(shown.join(QStringLiteral(" | "))));
}

// A box with its own event loop holds up the step that opened it, but the timer still fires inside
// that loop, so the box is closed and the step can return and fail.
void CWindowDriver::AnswerUnexpectedBoxes()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box == nullptr || !box->isVisible())
            continue;
        // The answer that changes nothing; the box's text is among those the step showed.
        QAbstractButton* answer = box->button(QMessageBox::No);
        if (answer == nullptr)
            answer = box->button(QMessageBox::Ok);
        if (answer != nullptr)
            answer->click();
        else
            box->reject();
    }
}

bool CWindowDriver::Fail(std::string message)
{
    // A later success does not clear the text, so it means something only after a step returned
    // false.
    m_strError = std::move(message);
    return false;
}

} // namespace bf::test

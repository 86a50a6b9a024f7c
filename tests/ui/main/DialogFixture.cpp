// SPDX-License-Identifier: MIT
#include "tests/ui/main/DialogFixture.h"

#include "support/Files.h"
#include "ui/platform/CFolderPicker.h"
#include "ui/platform/CMessageBoxes.h"
#include "ui/platform/Text.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <cerrno>
#include <sys/stat.h>

namespace bf::test {

using ui::CFolderPicker;
using ui::CMessageBoxes;

QByteArray FileBytes(const std::string& path)
{
    const std::optional<std::string> bytes = ReadFileBytes(path);
    // The optional keeps an empty file, which gives an empty array, apart from one whose bytes
    // could not be read.
    return bytes ? QByteArray::fromStdString(*bytes) : QByteArrayLiteral("<missing>");
}

// Paths are taken in order and mkdir makes one level, so a folder must stand before what it holds:
// "a/" and then "a/b.html". A failed check leaves this function but not its caller.
void MakeTree(const std::string& root, const QStringList& paths)
{
    // The root may exist already, which lets a test add to a tree; a folder named in `paths` may
    // not.
    QVERIFY(::mkdir(root.c_str(), 0755) == 0 || errno == EEXIST);
    for (const QString& rel : paths) {
        const std::string path = root + "/" + ui::ToLocal8Bit(rel);
        if (rel.endsWith(QLatin1Char('/')))
            QVERIFY2(::mkdir(path.c_str(), 0755) == 0, path.c_str());
        else
            QVERIFY2(WriteFileBytes(path, "<p>x</p>\n"), path.c_str());
    }
}

// Create it before the call that opens the box: a modal box blocks that call, and the timer still
// fires inside the box's own event loop.
CBoxCloser::CBoxCloser(BoxClose how) : m_how(how)
{
    m_poll.setInterval(10);
    connect(&m_poll, &QTimer::timeout, this, &CBoxCloser::Poll);
    m_poll.start();
}

void CBoxCloser::Poll()
{
    if (!m_box) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        // Text and icon are copied now, because the box may be destroyed before the test asks for
        // them.
        m_box = box;
        m_text = box->text();
        m_icon = box->icon();
        connect(box, &QDialog::finished, this, [this] {
            m_bClosed = !m_bForced;
            m_poll.stop();
        });
    }
    // A try every 200 ms, which leaves a button's animated click the time to end; a box that
    // ignores five tries is stuck.
    if (m_nTicks++ % 20 != 0)
        return;
    // Tries fall on ticks 0, 20, 40, 60 and 80 after the box is met; tick 100, about a second in,
    // makes the count 6 and ends the box by force.
    if (++m_nTries > 5) {
        // Hiding ends the box's loop where even its own close would be held back.
        m_bForced = true;
        // Set before hide(), so that a finished signal coming from it does not count as the user's
        // act.
        m_poll.stop();
        m_box->hide();
        return;
    }
    switch (m_how) {
    case BoxClose::ReturnKey:
        QTest::keyClick(m_box, Qt::Key_Return);
        break;
    case BoxClose::SpaceKey: {
        // A dialog acts on Return itself, but Space presses just the button that receives it,
        // hence the search for a target.
        QWidget* focus = m_box->focusWidget();
        QTest::keyClick(focus != nullptr ? focus : m_box->defaultButton(), Qt::Key_Space);
        break;
    }
    case BoxClose::NoKey:
        QTest::keyClick(m_box, Qt::Key_N);
        break;
    case BoxClose::WindowClose:
        if (QWindow* window = m_box->windowHandle())
            window->close();
        break;
    }
}

void DialogFixture::SetUpDialog()
{
    m_home = std::make_unique<ScopedTempDir>(true);
    CMessageBoxes::Reset();
    CFolderPicker::Reset();
}

void DialogFixture::TearDownDialog()
{
    // The window goes first so that it does not outlive its settings folder.
    m_dlg.reset();
    CMessageBoxes::Reset();
    CFolderPicker::Reset();
    m_home.reset();
}

void DialogFixture::WriteSettings(const std::string& lines)
{
    QVERIFY(WriteFileBytes(Home("Brackenfold.ini"), lines));
}

// `moreSettings` follows the FOLDER line unchanged, so its lines must bring their own line ends.
void DialogFixture::RememberFolder(const std::string& folder, const std::string& moreSettings)
{
    QVERIFY(WriteFileBytes(Home("Folder.txt"), folder + "\r\n"));
    WriteSettings("FOLDER=" + folder + "\r\n" + moreSettings);
}

void DialogFixture::WriteTagLists(int level, const std::string& block, const std::string& fcr, const std::string& bcr)
{
    const std::string n = std::to_string(level);
    QVERIFY(WriteFileBytes(Home("BlockTags_" + n + ".txt"), block));
    QVERIFY(WriteFileBytes(Home("FCrTags_" + n + ".txt"), fcr));
    QVERIFY(WriteFileBytes(Home("BCrTags_" + n + ".txt"), bcr));
}

// The pointer returned stays owned by m_dlg and is dead after TearDownDialog().
ui::CMainDlg* DialogFixture::StartDialog(const std::string& folder)
{
    m_dlg = std::make_unique<ui::CMainDlg>();
    m_dlg->OnInitDialog();
    if (!folder.empty())
        m_dlg->OpenOnFolder(folder);
    m_dlg->show();
    m_dlg->activateWindow();
    if (!QTest::qWaitForWindowExposed(m_dlg.get()))
        qWarning("the main window was not exposed");
    return m_dlg.get();
}

void DialogFixture::WaitForSearch()
{
    // The macro keeps the event loop running while it waits, which the start timer needs to fire.
    // Any file count will do.
    QTRY_VERIFY(m_dlg->windowTitle().startsWith(kFoundPrefix));
}

void DialogFixture::CloseExpectingNoQuestion()
{
    CMessageBoxes::SetNextAnswer(QMessageBox::Cancel);
    m_dlg->close();
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList());
    QVERIFY(!m_dlg->isVisible());
    // Drops the Cancel that no question used up, or a later box in the same test would receive it.
    CMessageBoxes::Reset();
}

QStringList DialogFixture::RowNames() const
{
    QStringList names;
    for (int row = 0; row < List()->RowCount(); ++row)
        names << ui::FromLocal8Bit(List()->Name(row));
    return names;
}

} // namespace bf::test

// SPDX-License-Identifier: MIT
// The main window started offscreen with its settings folder pointed at a fresh temporary
// folder, shared by the window's tests.
#pragma once

#include "tests/common/ScopedTempDir.h"
#include "tests/ui/common/WindowTitles.h"
#include "ui/main/CFileListCtrl.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/ControlIds.h"
#include "ui/platform/CTagEdit.h"

#include <QByteArray>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <string>

namespace bf::test {

/// The bytes of a file, or "<missing>" when there is none.
QByteArray FileBytes(const std::string& path);

/// Folders and files from paths relative to `root`; a path ending in "/" is a folder.
void MakeTree(const std::string& root, const QStringList& paths);

/// How a user ends a message box shown for real.
enum class BoxClose
{
    ReturnKey,   ///< Return pressed on the box: its default button
    SpaceKey,    ///< Space pressed on the button that has the focus
    NoKey,       ///< N pressed on the box: the access key of its No button
    WindowClose, ///< the window's close, as the window manager asks for it
};

/// Ends the next message box that shows, for real, as a user does; should it stay open all the
/// same, it is ended by force after a while so that the test goes on to fail.
class CBoxCloser : public QObject
{
public:
    explicit CBoxCloser(BoxClose how);
    /// The text of the box it met, empty while none came.
    QString Text() const { return m_text; }
    QMessageBox::Icon Icon() const { return m_icon; }
    /// The box went by the user's act, not by force.
    bool Closed() const { return m_bClosed; }

private:
    void Poll();

    BoxClose m_how;
    QTimer m_poll;
    QPointer<QMessageBox> m_box;
    int m_nTicks = 0;
    int m_nTries = 0;
    QString m_text;
    QMessageBox::Icon m_icon = QMessageBox::NoIcon;
    bool m_bClosed = false;
    bool m_bForced = false;
};

/// Owns the settings folder and the window of one test function.
class DialogFixture
{
protected:
    /// A fresh settings folder and no queued answers; call from init().
    void SetUpDialog();
    /// The window, the queued answers and the settings folder go; call from cleanup().
    void TearDownDialog();

    std::string Home(const std::string& name) const { return *m_home / name; }
    std::string Tree() const { return Home("tree"); }
    void WriteSettings(const std::string& lines);
    /// As the program leaves them: the folder first in the history and in the settings.
    void RememberFolder(const std::string& folder, const std::string& moreSettings = {});
    void WriteTagLists(int level, const std::string& block, const std::string& fcr, const std::string& bcr);

    /// Starts the window as the program does; on `folder`, when one is given, as --window does.
    ui::CMainDlg* StartDialog(const std::string& folder = {});
    /// The search runs in one go from the start timer; its title replaces the plain caption.
    void WaitForSearch();
    /// Closes the window; should a question come after all, it is answered Cancel.
    void CloseExpectingNoQuestion();

    template <class T>
    T* Ctl(int id) const
    {
        T* widget = m_dlg->findChild<T*>(QStringLiteral("ctl%1").arg(id));
        if (widget == nullptr)
            qFatal("no control %d", id);
        return widget;
    }
    ui::CFileListCtrl* List() const { return Ctl<ui::CFileListCtrl>(ui::kIdFileList); }
    ui::CTagEdit* Editor(int id) const { return Ctl<ui::CTagEdit>(id); }
    QStringList RowNames() const;

    std::unique_ptr<ScopedTempDir> m_home;
    std::unique_ptr<ui::CMainDlg> m_dlg;
};

} // namespace bf::test

// SPDX-License-Identifier: MIT
#include "ui/window/MainWindow.h"

#include "ui/main/CAboutDlg.h"
#include "ui/main/CEscapeFilter.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/MainIcon.h"
#include "ui/main/QtTranslations.h"
#include "ui/viewer/CHtml_ie.h"
#include "ui/window/ListViewers.h"

#include <QApplication>

namespace bf::ui {

int RunMainWindow(int argc, char** argv, const char* folder)
{
    // The viewers' browsers need their settings before the application exists.
    CHtml_ie::PrepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brackenfold"));
    // Lets the desktop match the window to its entry (brackenfold.desktop) and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("brackenfold"));
    QApplication::setWindowIcon(MainIcon());
    InstallWindowTranslations(app);
    CEscapeFilter escape;
    app.installEventFilter(&escape);

    CMainDlg dialog;
    OpenViewersFromList(dialog);
    QObject::connect(&dialog, &CMainDlg::aboutRequested, [] {
        CAboutDlg about;
        about.exec();
    });
    dialog.OnInitDialog();
    if (folder)
        dialog.OpenOnFolder(folder);
    dialog.show();
    dialog.activateWindow();
    dialog.exec();
    return 0;
}

} // namespace bf::ui

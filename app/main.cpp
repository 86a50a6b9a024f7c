// SPDX-License-Identifier: MIT
#include "job/CMainApp.h"

#if BRACKENFOLD_HAS_UI
#include "ui/main/MainWindow.h"
#endif

int main(int argc, char** argv)
{
#if BRACKENFOLD_HAS_UI
    // The window's libraries are linked, but nothing of Qt starts unless the window opens:
    // a batch over named files needs no display.
    return bf::CMainApp(&bf::ui::RunMainWindow).Run(argc, argv);
#else
    return bf::CMainApp().Run(argc, argv);
#endif
}

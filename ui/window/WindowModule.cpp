// SPDX-License-Identifier: MIT
// The window as a module of its own, loaded only when the window opens: a batch over named
// files then never loads Qt, and runs where no Qt libraries or display exist at all.
#include "ui/window/MainWindow.h"

extern "C" __attribute__((visibility("default"))) int bf_run_main_window(int argc, char** argv, const char* folder)
{
    return bf::ui::RunMainWindow(argc, argv, folder);
}

// SPDX-License-Identifier: MIT
#include "job/CMainApp.h"

#if BRACKENFOLD_HAS_UI
#include "app/WindowLoader.h"
#endif

int main(int argc, char** argv)
{
#if BRACKENFOLD_HAS_UI
    return bf::CMainApp(&bf::LoadAndRunWindow).Run(argc, argv);
#else
    return bf::CMainApp().Run(argc, argv);
#endif
}

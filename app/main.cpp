// SPDX-License-Identifier: MIT
#include "job/CMainApp.h"
#include "support/FileSizeLimit.h"

#if BRACKENFOLD_HAS_UI
#include "app/WindowLoader.h"
#endif

int main(int argc, char** argv)
{
    // Past a file-size limit a result fails with its reason and the run goes on, in the batch and
    // in the window alike.
    bf::FailWritesPastTheFileSizeLimit();
#if BRACKENFOLD_HAS_UI
    return bf::CMainApp(&bf::LoadAndRunWindow).Run(argc, argv);
#else
    return bf::CMainApp().Run(argc, argv);
#endif
}

// SPDX-License-Identifier: MIT
#include "job/CMainApp.h"

int main(int argc, char** argv)
{
    return bf::CMainApp().Run(argc, argv);
}

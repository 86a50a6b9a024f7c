// SPDX-License-Identifier: MIT
// Writes the program's icon as a PNG picture for the desktop's icon theme: IconPicture SIZE FILE.
#include "ui/main/MainIcon.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size <= 0 || size > 1024) {
        std::fputs("usage: brackenfold-icon SIZE FILE.png\n", stderr);
        return 2;
    }
    if (!bf::ui::MainIconImage(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "brackenfold-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

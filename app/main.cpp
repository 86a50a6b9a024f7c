// SPDX-License-Identifier: MIT
#include "engine/CHtmlFormatter.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: brackenfold FILE...\n");
        return 2;
    }
    bf::CHtmlFormatter formatter;
    formatter.SetTagLists("HTML\nHEAD\nBODY\nTABLE\nTR\nDIV\nP\nUL\nLI\n", "TD\nBR\n", "BR\n/TD\nTITLE\n/TITLE\n");
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::int64_t before = 0, after = 0;
        const std::string result = std::string(argv[i]) + ".clean";
        if (!formatter.Reformat(argv[i], result.c_str(), &before, &after, false, true))
            status = 1;
    }
    return status;
}

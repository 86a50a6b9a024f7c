// SPDX-License-Identifier: MIT
// Prints one digest line per page and option set, so that the results of two builds of the
// engine can be compared byte for byte without keeping the results themselves:
//
//   engine_digest [--render-safe] DATA_FOLDER LIST_FILE    LIST_FILE names one page per line
//
// For every page it cleans the page into a scratch file with the tag lists of every level in
// DATA_FOLDER (BlockTags_N.txt, FCrTags_N.txt, BCrTags_N.txt for N = 0, 1, 2), capitals on and
// off, indentation on and off, and prints "page level upper indent size digest" (or "failed");
// with --render-safe, in the render-safe mode.
#include "engine/CHtmlFormatter.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// FNV-1a over 64 bits: enough to tell two results apart.
std::uint64_t Digest(const std::string& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

} // namespace

int main(int argc, char** argv)
{
    const bool renderSafe = argc == 4 && std::string_view(argv[1]) == "--render-safe";
    if (argc != 3 + (renderSafe ? 1 : 0)) {
        std::fputs("usage: engine_digest [--render-safe] DATA_FOLDER LIST_FILE\n", stderr);
        return 2;
    }
    argv += renderSafe ? 1 : 0;
    const std::string data = argv[1];
    std::vector<bf::CHtmlFormatter> levels(3);
    for (int n = 0; n < 3; ++n) {
        const std::string suffix = "_" + std::to_string(n) + ".txt";
        levels[n].SetTagLists({ReadWhole(data + "/BlockTags" + suffix), ReadWhole(data + "/FCrTags" + suffix),
                               ReadWhole(data + "/BCrTags" + suffix)});
    }
    char scratch[] = "/tmp/engine-digest-XXXXXX";
    const int fd = ::mkstemp(scratch);
    if (fd < 0)
        return 1;
    ::close(fd);
    std::ifstream list(argv[2]);
    for (std::string page; std::getline(list, page);) {
        for (int n = 0; n < 3; ++n) {
            for (const bool upper : {false, true}) {
                for (const bool indent : {false, true}) {
                    std::int64_t before = 0, after = 0;
                    bf::CleanOptions options = bf::CleanOptions::FromFlags(upper, indent);
                    options.m_bRenderSafe = renderSafe;
                    const bool ok = levels[n].Reformat(page.c_str(), scratch, &before, &after, options);
                    std::printf("%s %d %d %d ", page.c_str(), n, upper, indent);
                    if (ok)
                        std::printf("%lld %016llx\n", static_cast<long long>(after),
                                    static_cast<unsigned long long>(Digest(ReadWhole(scratch))));
                    else
                        std::printf("failed\n");
                }
            }
        }
    }
    ::unlink(scratch);
    return 0;
}

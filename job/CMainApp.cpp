// SPDX-License-Identifier: MIT
#include "job/CMainApp.h"

#include "job/CBatchRun.h"
#include "job/CommandLine.h"
#include "job/DisplayCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace bf {

namespace {

constexpr char kUsage[] = "Usage: brackenfold [FILE...]\n"
                          "Reformat HTML files in place: block tags on lines of their own, content indented by tabs,\n"
                          "runs of blanks squeezed, tag names re-cased, with the tag lists and options last saved\n"
                          "in the window (Brackenfold.ini and the tag-list files of its level).\n"
                          "\n"
                          "Each FILE must exist and end in .html or .htm; other arguments are reported and skipped.\n"
                          "A FILE is the name exactly as given: blanks and quotes in it are part of it.\n"
                          "Without FILE the window opens; with no display to show it on (neither DISPLAY nor\n"
                          "WAYLAND_DISPLAY set, nor QT_QPA_PLATFORM=offscreen or another platform that needs none)\n"
                          "this help goes to standard error and the exit status is 2.\n"
                          "\n"
                          "  -h, --help     show this help and exit\n"
                          "  -V, --version  show the version and exit\n"
                          "  --             treat every later argument as a file\n"
                          "\n"
                          "Exit status: 0 when every file was cleaned, 1 when some could not be, 2 for a usage error\n"
                          "or when this help or the version cannot be written.\n"
                          "Settings are read and saved in the folder BRACKENFOLD_HOME names, when it is set; else in\n"
                          "the program's folder when the shipped tag lists are there and it can be written (a build\n"
                          "folder or an unpacked copy); else in $XDG_CONFIG_HOME/brackenfold (~/.config/brackenfold\n"
                          "when XDG_CONFIG_HOME is unset). A tag list missing there is read from the shipped copy.\n";

/// Writes `text` to standard output and makes sure it got there: an answer lost to a full disk or
/// a closed pipe is an error, not a success.
int Answer(const char* text)
{
    errno = 0;
    const bool written = std::fputs(text, stdout) >= 0;
    if (std::fflush(stdout) == 0 && written && !std::ferror(stdout))
        return kExitCleaned;
    const int error = errno;
    std::fprintf(stderr, "brackenfold: write error%s%s\n", error ? ": " : "", error ? std::strerror(error) : "");
    return kExitUsage;
}

} // namespace

int CMainApp::Run(int argc, char** argv) const
{
    std::vector<std::string> args;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!optionsEnded && a[0] == '-' && a[1] != '\0') {
            if (std::strcmp(a, "--") == 0) {
                optionsEnded = true;
            } else if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) {
                return Answer(kUsage);
            } else if (std::strcmp(a, "-V") == 0 || std::strcmp(a, "--version") == 0) {
                return Answer("brackenfold " BRACKENFOLD_VERSION "\n");
            } else {
                std::fprintf(stderr, "brackenfold: unknown option '%s'\nTry 'brackenfold --help'.\n", a);
                return kExitUsage;
            }
            continue;
        }
        args.emplace_back(a);
    }
    if (args.empty()) {
        // Without a display the window could not open: Qt would abort the program.
        if (m_window && CanShowWindowHere())
            return m_window(argc, argv);
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }

    std::vector<std::string> files, rejected;
    CollectCommandLineFiles(args, files, &rejected);
    int status = kExitCleaned;
    for (const std::string& r : rejected) {
        std::fprintf(stderr, "brackenfold: %s: %s, skipped\n", r.c_str(), WhyNotCleanable(r).c_str());
        status = kExitSomeFailed;
    }
    if (files.empty())
        return status;

    const CBatchRun batch = CBatchRun::FromSavedSettings();
    for (const std::string& file : files) {
        const BatchFileOutcome outcome = batch.CleanInPlace(file);
        if (!outcome.m_bCleaned) {
            std::fprintf(stderr, "brackenfold: %s: %s\n", file.c_str(), outcome.m_strReason.c_str());
            status = kExitSomeFailed;
        }
    }
    return status;
}

} // namespace bf

// SPDX-License-Identifier: MIT
// Runs the main window unattended over one site folder, for tests that watch or kill it from
// outside.
//
//   window_run_driver SITE_FOLDER SETTINGS_FOLDER [--apply] [--clear] [--rounds N] [--timeout S]
//
// BRACKENFOLD_HOME is set to SETTINGS_FOLDER. The caller may prepare that folder; whatever it
// lacks is written first, each file in one step: the shipped tag lists from beside this
// executable, and a history and settings file that list SITE_FOLDER without its subfolders at
// level 0. Files already there are kept (so a run killed earlier is resumed as the program
// would resume it), but they must list SITE_FOLDER.
//
// Each round lists SITE_FOLDER (the first when the window opens, later ones by searching it
// again), runs START to Idle, then applies all results with --apply and clears all with --clear;
// questions are answered Yes. After N rounds (1 by default) the window is closed through its
// closing sequence, which writes the settings and removes the results left, and the exit status
// is 0. One line per round goes to standard output, flushed at once:
//
//   round K: listed N, cleaned N, applied N
//
// A step that fails or waits longer than S seconds (300 by default) ends the program with a
// message on standard error and status 1; bad arguments give status 2. Needs no display: the
// offscreen platform is used unless QT_QPA_PLATFORM says otherwise.
#include "support/FileSizeLimit.h"
#include "tests/ui/common/CWindowDriver.h"
#include "tests/ui/common/SiteSettings.h"
#include "ui/platform/Text.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options
{
    std::string site;
    std::string home;
    bool apply = false;
    bool clear = false;
    int rounds = 1;
    int timeoutSeconds = 300;
};

bool ParsePositive(const char* text, int& value)
{
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < 1 || n > 1000000)
        return false;
    value = static_cast<int>(n);
    return true;
}

bool ParseArguments(int argc, char** argv, Options& options)
{
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--apply") == 0) {
            options.apply = true;
        } else if (std::strcmp(arg, "--clear") == 0) {
            options.clear = true;
        } else if (std::strcmp(arg, "--rounds") == 0) {
            if (++i == argc || !ParsePositive(argv[i], options.rounds))
                return false;
        } else if (std::strcmp(arg, "--timeout") == 0) {
            if (++i == argc || !ParsePositive(argv[i], options.timeoutSeconds))
                return false;
        } else if (arg[0] == '-' || positional == 2) {
            return false;
        } else {
            (positional++ == 0 ? options.site : options.home) = arg;
        }
    }
    // The window names a folder without a closing separator.
    while (options.site.size() > 1 && options.site.back() == '/')
        options.site.pop_back();
    return positional == 2;
}

int Failed(const bf::test::CWindowDriver& driver, int round)
{
    std::fprintf(stderr, "window_run_driver: round %d: %s\n", round, driver.Error().c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fprintf(stderr, "usage: window_run_driver SITE_FOLDER SETTINGS_FOLDER [--apply] [--clear] "
                             "[--rounds N] [--timeout SECONDS]\n");
        return 2;
    }
    // As the program does before its window opens.
    bf::FailWritesPastTheFileSizeLimit();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("BRACKENFOLD_HOME", options.home.c_str(), 1);
    QApplication app(argc, argv);

    const std::string shipped = bf::ui::ToLocal8Bit(QCoreApplication::applicationDirPath());
    if (const std::string error = bf::test::PrepareSettingsFolder(options.home, options.site, shipped);
        !error.empty()) {
        std::fprintf(stderr, "window_run_driver: %s\n", error.c_str());
        return 1;
    }

    bf::test::CWindowDriver driver(options.site, options.timeoutSeconds * 1000);
    for (int round = 1; round <= options.rounds; ++round) {
        if (!(round == 1 ? driver.Open() : driver.Relist()))
            return Failed(driver, round);
        const int listed = driver.Listed();
        if (!driver.Run())
            return Failed(driver, round);
        const int cleaned = driver.Cleaned();
        if (options.apply && !driver.ApplyAll())
            return Failed(driver, round);
        if (options.clear && !driver.ClearAll())
            return Failed(driver, round);
        std::printf("round %d: listed %d, cleaned %d, applied %d\n", round, listed, cleaned,
                    options.apply ? driver.Applied() : 0);
        std::fflush(stdout);
    }
    if (!driver.Close())
        return Failed(driver, options.rounds);
    return 0;
}

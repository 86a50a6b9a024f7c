// SPDX-License-Identifier: MIT
// The command-line batch over a folder of pages, beside a plain copy of the same files:
//   (a) every file copied one by one to a new name,
//   (b) CBatchRun::CleanInPlace over all of them in this process,
//   (c) the real program run over all of them ("brackenfold FILE..."),
//   (d) the command-line run (RunCommandLine) in this process, one page at a time (-j 1),
//   (e) the same with as many pages at once as the machine has processors (the default -j),
//   (f) "cp -r" of the folder of the pages, the yardstick for (e).
// The batch uses the level-0 tag lists shipped beside the program and the default options.
//
//   batch_bench                generates 5000 pages of 1 kB to 1 MB
//   batch_bench FOLDER         takes every .html and .htm file below FOLDER (a corpus of real pages)
//   batch_bench --exe PROGRAM  runs PROGRAM for (c) instead of the program built with this one
#include "bench/BenchUtil.h"

#include "job/CBatchRun.h"
#include "job/CommandLineRun.h"
#include "job/CommandLineRunDetail.h"
#include "job/TagListFiles.h"
#include "support/Paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kGeneratedPages = 5000;
constexpr int kRounds = 3;
/// Arguments of one run of the program stay below this many bytes; larger lists take several runs.
constexpr std::size_t kMaxArgBytes = 1 << 20;

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

/// 5000 pages: most of a few kB, some of a few hundred, a few of a MB, as a site has them.
std::vector<std::string> GeneratePages(const std::string& folder)
{
    std::mt19937 rng(5000);
    std::vector<std::string> pages;
    for (int i = 0; i < kGeneratedPages; ++i) {
        const int kind = static_cast<int>(rng() % 100);
        const std::size_t bytes = kind < 80 ? 1000 + rng() % 40000 : kind < 99 ? 40000 + rng() % 400000 : 1000000;
        const std::string path = folder + "/page" + std::to_string(i) + ".html";
        if (!WriteFile(path, bf::bench::MakePage(static_cast<std::uint32_t>(i), bytes)))
            return {};
        pages.push_back(path);
    }
    return pages;
}

/// The settings folder of the batch: the shipped level-0 lists, default options.
bool MakeHome(const std::string& home, const std::string& program)
{
    const std::string shipped = bf::FolderOf(program);
    for (const std::string& name : {bf::BlockTagsFileName(0), bf::FCrTagsFileName(0), bf::BCrTagsFileName(0)}) {
        std::error_code ec;
        if (!fs::copy_file(shipped + "/" + name, home + "/" + name, ec)) {
            std::fprintf(stderr, "no shipped tag list %s beside %s\n", name.c_str(), program.c_str());
            return false;
        }
    }
    return WriteFile(home + "/Brackenfold.ini", "LEVEL=0\r\nUPPER=FALSE\r\nNOTAB=FALSE\r\n") &&
           ::setenv("BRACKENFOLD_HOME", home.c_str(), 1) == 0;
}

/// Runs `program` over `files`, as few times as the argument limit allows; false if a run fails
/// to start or ends otherwise than with status 0 or 1.
bool RunProgram(const std::string& program, const std::vector<std::string>& files, int& runs)
{
    for (std::size_t first = 0; first < files.size();) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        std::size_t bytes = 0, last = first;
        for (; last < files.size() && bytes + files[last].size() + 1 <= kMaxArgBytes; ++last) {
            argv.push_back(const_cast<char*>(files[last].c_str()));
            bytes += files[last].size() + 1;
        }
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (last == first || posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return false;
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
            return false;
        ++runs;
        first = last;
    }
    return true;
}

struct Timing
{
    const char* what;
    double seconds = 1e300;
};

void Report(const Timing& t, double files, double mb, double copySeconds)
{
    std::printf("%-32s %8.3f s %9.0f files/s %8.1f MB/s", t.what, t.seconds, files / t.seconds, mb / t.seconds);
    if (copySeconds > 0)
        std::printf("   %5.2f x the copy", t.seconds / copySeconds);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    std::string program = BRACKENFOLD_EXE;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exe") == 0 && i + 1 < argc)
            program = argv[++i];
        else
            folder = argv[i];
    }

    const std::string scratch = bf::bench::MakeTempDir();
    if (scratch.empty())
        return 1;
    const std::string home = scratch + "/home", originals = scratch + "/originals", work = scratch + "/site";
    for (const std::string& f : {home, originals, work})
        fs::create_directories(f);
    if (!MakeHome(home, program)) {
        fs::remove_all(scratch);
        return 1;
    }

    const std::vector<std::string> sources = folder.empty() ? GeneratePages(originals) : bf::bench::PagesBelow(folder);
    if (sources.empty()) {
        std::fprintf(stderr, "no pages to clean\n");
        return 1;
    }
    // Flat working names that keep each extension, so that every run cleans the same bytes.
    std::vector<std::string> copies;
    double bytes = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        copies.push_back(work + "/" + std::to_string(i) + fs::path(sources[i]).extension().string());
        bytes += static_cast<double>(bf::bench::FileSize(sources[i]));
    }
    const auto copyAll = [&] {
        for (std::size_t i = 0; i < sources.size(); ++i)
            bf::bench::CopyFile(sources[i], copies[i]);
    };

    const bf::CBatchRun batch = bf::CBatchRun::FromSavedSettings();
    bf::CommandLineRequest request;
    request.m_pages = copies;
    request.m_verbosity = bf::Verbosity::Quiet;
    bf::ReadSavedRunSettings(request.m_lists, request.m_options);
    const std::string pageFolder = folder.empty() ? originals : folder, copiedFolder = scratch + "/cp-r";
    const std::string cpCommand = "cp -r '" + pageFolder + "' '" + copiedFolder + "'";
    Timing copy{"(a) copy one by one"}, inProcess{"(b) CleanInPlace in process"}, real{"(c) brackenfold FILE..."};
    Timing oneJob{"(d) RunCommandLine -j 1"}, allJobs{"(e) RunCommandLine default -j"}, cpR{"(f) cp -r of the folder"};
    int failed = 0, runs = 0;
    const auto runCommandLine = [&](unsigned jobs, Timing& timing) {
        copyAll();
        request.m_nJobs = jobs;
        timing.seconds =
            std::min(timing.seconds,
                     bf::bench::BestSeconds(1, [&] { failed += bf::RunCommandLine(request, stdout, stderr) > 1; }));
    };
    bool programOk = true;
    copyAll(); // warms the page cache
    for (int round = 0; round < kRounds; ++round) {
        copy.seconds = std::min(copy.seconds, bf::bench::BestSeconds(1, copyAll));
        failed = 0;
        inProcess.seconds = std::min(inProcess.seconds, bf::bench::BestSeconds(1, [&] {
                                         for (const std::string& c : copies)
                                             failed += !batch.CleanInPlace(c).m_bCleaned;
                                     }));
        copyAll();
        runs = 0;
        real.seconds =
            std::min(real.seconds,
                     bf::bench::BestSeconds(1, [&] { programOk = RunProgram(program, copies, runs) && programOk; }));
        runCommandLine(1, oneJob);
        runCommandLine(0, allJobs);
        fs::remove_all(copiedFolder);
        cpR.seconds =
            std::min(cpR.seconds, bf::bench::BestSeconds(1, [&] { failed += std::system(cpCommand.c_str()) != 0; }));
        fs::remove_all(copiedFolder);
    }

    const double files = static_cast<double>(sources.size()), mb = bytes / 1e6;
    std::printf("%s: %zu files, %.1f MB, best of %d rounds\n", folder.empty() ? "generated pages" : folder.c_str(),
                sources.size(), mb, kRounds);
    Report(copy, files, mb, 0);
    Report(inProcess, files, mb, copy.seconds);
    Report(real, files, mb, copy.seconds);
    Report(oneJob, files, mb, copy.seconds);
    Report(allJobs, files, mb, copy.seconds);
    Report(cpR, files, mb, copy.seconds);
    std::printf("default -j: %u pages at once; %.2f x cp -r, %.2f x -j 1\n", bf::JobsFor(request),
                allJobs.seconds / cpR.seconds, allJobs.seconds / oneJob.seconds);
    std::printf("files the batch could not clean: %d; program runs per batch: %d%s\n", failed, runs,
                programOk ? "" : "; the program failed");
    fs::remove_all(scratch);
    return 0;
}

// SPDX-License-Identifier: MIT
#include "tests/reliability/FaultRuns.h"

#include "job/CWorkThread.h"
#include "job/ResultApply.h"
#include "job/ResultFiles.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace bf::test {

// Runs cleaning work in two ways: as a child program with the fault shim preloaded, and as a
// CWorkThread job inside this process. The child gets its faults through environment variables and
// hands back its fault count through a log file, while the job reports through callbacks.
// ApplyResults needs the same path list as RunCleaningJob, since rows and paths are matched by
// index.
const char* FaultShimPath()
{
    return BF_FAULTSHIM;
}

ProgramRun RunWithFaults(const std::string& program, const std::vector<std::string>& args, const EnvList& env)
{
    const ScopedTempDir scratch;
    const std::string output = scratch / "output.txt", log = scratch / "faults.txt";
    ProgramRun run;
    pid_t pid = -1;
    {
        // For the child only: it inherits them, this process goes back to its own.
        std::vector<std::unique_ptr<ScopedEnv>> set;
        for (const auto& [name, value] : env)
            set.push_back(std::make_unique<ScopedEnv>(name.c_str(), value));
        set.push_back(std::make_unique<ScopedEnv>("LD_PRELOAD", FaultShimPath()));
        set.push_back(std::make_unique<ScopedEnv>("BF_FAULT_LOG", log));
        pid = StartProgram(program, args, output);
    }
    if (pid > 0)
        run.status = WaitForProgram(pid);
    run.output = ReadBytes(output);
    // The shim writes this count when the child exits normally. Text without a number counts as 0.
    run.faults = std::atoll(ReadBytes(log).c_str());
    return run;
}

JobRows RunCleaningJob(const std::vector<std::string>& paths, const TagListTexts& texts, const CleanOptions& options)
{
    std::vector<WorkItem> items;
    for (std::size_t i = 0; i < paths.size(); ++i)
        items.push_back({static_cast<int>(i), true, paths[i], ResultPathOf(paths[i])});
    JobRows cleaned(paths.size());
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // Declared after everything its callbacks capture, so it is destroyed before them.
    CWorkThread job(
        items, texts, options,
        [&](int row, bool ok, std::int64_t, const PageState& readState) {
            std::lock_guard lock(mutex);
            if (ok)
                cleaned[static_cast<std::size_t>(row)] = readState;
        },
        [&] {
            std::lock_guard lock(mutex);
            done = true;
            ended.notify_all();
        });
    if (!job.Start())
        return cleaned;
    std::unique_lock lock(mutex);
    // The flag covers a job that ended before this wait began, as well as a wake-up without cause.
    ended.wait(lock, [&] { return done; });
    // Released before Stop, so that a callback still needing the mutex is not held up.
    lock.unlock();
    job.Stop();
    return cleaned;
}

int ApplyResults(const std::vector<std::string>& paths, const JobRows& cleaned)
{
    int applied = 0;
    for (std::size_t i = 0; i < paths.size(); ++i)
        applied += cleaned[i] && PutResultInPlace(paths[i], ResultPathOf(paths[i]), cleaned[i]);
    return applied;
}

} // namespace bf::test

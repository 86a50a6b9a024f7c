// SPDX-License-Identifier: MIT
#include "tests/reliability/FaultRuns.h"

#include "job/CWorkThread.h"
#include "job/ResultApply.h"
#include "job/ResultFiles.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace bf::test {

const char* FaultShimPath()
{
    return BF_FAULTSHIM;
}

ProgramRun RunWithFaults(const std::string& program, const std::vector<std::string>& args, const EnvList& env)
{
    const ScopedTempDir scratch;
    const std::string output = scratch / "output.txt", log = scratch / "faults.txt";
    EnvList all = env;
    all.emplace_back("LD_PRELOAD", FaultShimPath());
    all.emplace_back("BF_FAULT_LOG", log);
    std::vector<std::optional<std::string>> saved;
    for (const auto& [name, value] : all) {
        const char* old = std::getenv(name.c_str());
        saved.push_back(old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ProgramRun run;
    const pid_t pid = StartProgram(program, args, output);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (saved[i])
            ::setenv(all[i].first.c_str(), saved[i]->c_str(), 1);
        else
            ::unsetenv(all[i].first.c_str());
    }
    if (pid > 0)
        run.status = WaitForProgram(pid);
    run.output = ReadBytes(output);
    run.faults = std::atoll(ReadBytes(log).c_str());
    return run;
}

std::vector<bool> RunCleaningJob(const std::vector<std::string>& paths, const TagListTexts& texts, bool upper,
                                 bool indent)
{
    std::vector<WorkItem> items;
    for (std::size_t i = 0; i < paths.size(); ++i)
        items.push_back({static_cast<int>(i), true, paths[i], ResultPathOf(paths[i])});
    std::vector<bool> cleaned(paths.size(), false);
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    CWorkThread job(
        items, texts.m_strBlockTags, texts.m_strFCrTags, texts.m_strBCrTags, upper, indent,
        [&](int row, bool ok, std::int64_t) {
            std::lock_guard lock(mutex);
            cleaned[static_cast<std::size_t>(row)] = ok;
        },
        [&] {
            std::lock_guard lock(mutex);
            done = true;
            ended.notify_all();
        });
    if (!job.Start())
        return cleaned;
    std::unique_lock lock(mutex);
    ended.wait(lock, [&] { return done; });
    lock.unlock();
    job.Stop();
    return cleaned;
}

int ApplyResults(const std::vector<std::string>& paths, const std::vector<bool>& cleaned)
{
    int applied = 0;
    for (std::size_t i = 0; i < paths.size(); ++i)
        applied += cleaned[i] && PutResultInPlace(paths[i], ResultPathOf(paths[i]));
    return applied;
}

} // namespace bf::test

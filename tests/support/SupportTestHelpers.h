// SPDX-License-Identifier: MIT
#pragma once

#include "tests/common/ScopedEnv.h"
#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bf::test {

/// True when permission bits can stop this process; they do not stop root, as in CI.
inline bool PermissionsApply()
{
    return ::geteuid() != 0;
}

/// Creates the folder `path` (its parent must exist); fails the test if it cannot.
inline void MakeFolder(const std::string& path, mode_t mode = 0755)
{
    ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << "cannot create " << path;
}

/// Creates a symbolic link at `link` pointing to `target`; fails the test if it cannot.
inline void MakeSymlink(const std::string& target, const std::string& link)
{
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << "cannot create " << link;
}

/// Runs `body` in a child process and gives what it returns: empty when all was well, else what
/// went wrong. A body that hangs (a read that waits for ever) is ended by an alarm after
/// `seconds`, and outside the sanitizers one that takes a gigabyte more memory ends in
/// bad_alloc: either way the answer names the fault instead of hanging the suite.
inline std::string InChildProcess(const std::function<std::string()>& body, unsigned seconds = 20)
{
    int report[2];
    if (::pipe(report) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == -1)
        return "no child";
    if (child == 0) {
        ::close(report[0]);
        ::alarm(seconds);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        rlimit space{};
        if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur == RLIM_INFINITY) {
            FILE* statm = std::fopen("/proc/self/statm", "r");
            unsigned long pages = 0;
            if (statm && std::fscanf(statm, "%lu", &pages) == 1) {
                space.rlim_cur = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (rlim_t{1} << 30);
                ::setrlimit(RLIMIT_AS, &space);
            }
            if (statm)
                std::fclose(statm);
        }
#endif
        std::string answer;
        try {
            answer = body();
        } catch (const std::bad_alloc&) {
            answer = "ran out of memory";
        }
        (void)!::write(report[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return "lost the child";
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "still reading after " + std::to_string(seconds) + " s"
                                           : "ended by signal " + std::to_string(WTERMSIG(status));
    return answer;
}

/// The kinds of thing that can stand where a small file is read, each made at a path by `make`.
struct FileKind
{
    const char* name;
    std::function<void(const std::string& path)> make;
};

/// A FIFO, a link to /dev/zero, a folder and a regular file of `oversize` bytes: none may be read.
inline std::vector<FileKind> UnreadableFileKinds(std::size_t oversize)
{
    return {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"link to the zero device", [](const std::string& path) { MakeSymlink("/dev/zero", path); }},
        {"folder", [](const std::string& path) { MakeFolder(path); }},
        {"file above the bound",
         [oversize](const std::string& path) { WriteBytes(path, std::string(oversize, 'A') + "\n"); }},
    };
}

} // namespace bf::test

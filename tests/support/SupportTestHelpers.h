// SPDX-License-Identifier: MIT
#pragma once

#include "tests/common/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace bf::test

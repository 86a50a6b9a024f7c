// SPDX-License-Identifier: MIT
#pragma once

#include "tests/common/ScopedEnv.h"

#include <memory>
#include <string>
#include <string_view>

namespace bf::test {

/// A fresh folder under $TMPDIR (or /tmp), removed with everything in it on destruction.
/// With setHome it also points BRACKENFOLD_HOME at the folder for the test's lifetime.
class ScopedTempDir
{
public:
    explicit ScopedTempDir(bool setHome = false);
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& Path() const { return m_path; }
    /// Path of `name` inside the folder.
    std::string operator/(std::string_view name) const;

private:
    std::string m_path;
    std::unique_ptr<ScopedEnv> m_home;
};

/// Writes `bytes` to `path` exactly (creating or emptying it); aborts the test on failure.
void WriteBytes(const std::string& path, std::string_view bytes);
/// The whole content of `path`; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
/// True when something exists at `path` (lstat).
bool Exists(const std::string& path);

} // namespace bf::test

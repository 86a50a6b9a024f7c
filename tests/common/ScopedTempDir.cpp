// SPDX-License-Identifier: MIT
#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace bf::test {

// Gives a test a folder of its own, plus helpers that write, read and look for files in it. The
// constructor makes the folder and may point BRACKENFOLD_HOME at it; the destructor puts the
// variable back first and then deletes the tree. The helpers take complete paths, such as
// operator/ builds.
ScopedTempDir::ScopedTempDir(bool setHome)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bf-test-XXXXXX";
    // mkdtemp replaces the six X in place, so the string must be writable and holds the real name
    // afterwards.
    if (!mkdtemp(pattern.data()))
        std::abort();
    m_path = pattern;
    if (setHome)
        m_home = std::make_unique<ScopedEnv>("BRACKENFOLD_HOME", m_path);
}

ScopedTempDir::~ScopedTempDir()
{
    m_home.reset();
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable so the tree can go.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    // The walk covers only what lies below m_path, so the folder itself gets its rights here.
    chmod(m_path.c_str(), 0700);
    std::filesystem::remove_all(m_path, ec);
}

std::string ScopedTempDir::operator/(std::string_view name) const
{
    return m_path + "/" + std::string(name);
}

void WriteBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in good().
    out.close();
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a link to nowhere counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

} // namespace bf::test

// SPDX-License-Identifier: MIT
#include "tests/job/PageAttributes.h"

#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace bf::test {

// Reads back what a page carries besides its content and sets it up for a test, so that states
// taken before and after a replacement can be compared whole and printed when they differ.
KeptAttributes StateOf(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return {-1, 0, 0, {}};
    return {static_cast<int>(st.st_mode & 07777), st.st_uid, st.st_gid, AttributesOf(path)};
}

std::ostream& operator<<(std::ostream& out, const KeptAttributes& state)
{
    out << "mode " << std::oct << state.mode << std::dec << ", owner " << state.uid << ":" << state.gid;
    for (const auto& [name, value] : state.attributes)
        out << ", " << name << " (" << value.size() << " bytes)";
    return out;
}

void SetUpPage(const std::string& path, std::string_view content, const PageSetup& setup)
{
    WriteBytes(path, content);
    // The order matters: chown may clear the setuid and setgid bits, and chmod on a file with an
    // access control list changes its mask, so the mode comes second and the attributes last.
    ASSERT_EQ(::chown(path.c_str(), setup.uid, setup.gid), 0) << std::strerror(errno);
    ASSERT_EQ(::chmod(path.c_str(), setup.mode), 0) << std::strerror(errno);
    for (const auto& [name, value] : setup.attributes) {
        const int error = SetAttribute(path, name, value);
        ASSERT_EQ(error, 0) << name << ": " << std::strerror(error);
    }
}

} // namespace bf::test

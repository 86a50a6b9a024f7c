// SPDX-License-Identifier: MIT
#include "support/FileAttributes.h"

#include "tests/common/ExtendedAttributes.h"
#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bf {
namespace {

using Attributes = std::map<std::string, std::string>;
using namespace test;

// Checks that copying extended attributes between two open files leaves the target with exactly
// the source's set, access control list included, and with its own content. The fixture holds the
// two paths in one temporary folder; Copy opens both, sets the mode and then copies the
// attributes, and the tests read the result back by path. Where the folder cannot hold attributes,
// SetUp skips the test and gives the reason.
class FileAttributesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string why = WhyNoAttributesIn(m_dir.Path());
        if (!why.empty())
            GTEST_SKIP() << why;
    }

    /// Copies the attributes of m_from onto m_to, the target given m_from's mode first.
    bool Copy()
    {
        struct stat from;
        EXPECT_EQ(::stat(m_from.c_str(), &from), 0);
        const int in = ::open(m_from.c_str(), O_RDONLY | O_CLOEXEC);
        // Read-only is enough for the target too: changing the mode or the attributes depends on
        // the file's owner and permissions, not on how the descriptor was opened.
        const int out = ::open(m_to.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(in, 0);
        EXPECT_GE(out, 0);
        // The mask drops the file type and keeps the permission, set-id and sticky bits. If the
        // target has a list with a mask, this changes that mask; the attribute copy then replaces
        // or removes the list.
        EXPECT_EQ(::fchmod(out, from.st_mode & 07777), 0);
        const bool copied = CopyExtendedAttributes(in, out);
        ::close(in);
        ::close(out);
        return copied;
    }

    // Gives -1 when the file cannot be examined, which no real mode equals.
    static int ModeOf(const std::string& path)
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }

    // Must stay above the two paths: members are initialised in the order of declaration, and both
    // are built from it.
    ScopedTempDir m_dir;
    const std::string m_from = m_dir / "page.html";
    const std::string m_to = m_dir / "copy.html";
};

// A named entry whose list has a mask: the group bits of the mode are the mask's, not the group's.
const std::string kNamedUserAcl =
    AclBytes({{kAclUserObj, 6}, {kAclUser, 6, 1}, {kAclGroupObj, 4}, {kAclGroup, 4, 4}, {kAclMask, 6}, {kAclOther, 0}});

TEST_F(FileAttributesTest, TheCopyHasExactlyTheOriginalsAttributes)
{
    struct Case
    {
        const char* what;
        Attributes from; // set on the original
        Attributes to;   // the copy's own before copying
    } cases[] = {
        {"none", {}, {}},
        {"user attributes, with NUL bytes and empty",
         {{"user.origin", "site"}, {"user.checksum", std::string("\0\x01\xFF", 3)}, {"user.empty", ""}},
         {}},
        {"a long value", {{"user.notes", std::string(1000, 'n')}}, {}},
        {"access control list with named entries", {{kAclAttribute, kNamedUserAcl}}, {}},
        {"list and user attributes together", {{kAclAttribute, kNamedUserAcl}, {"user.origin", "site"}}, {}},
        {"the copy's own list, inherited from its folder, goes",
         {},
         {{kAclAttribute,
           AclBytes({{kAclUserObj, 6}, {kAclUser, 7, 2}, {kAclGroupObj, 4}, {kAclMask, 7}, {kAclOther, 4}})}}},
        {"the copy's own attributes go, same names take the original's values",
         {{"user.kept", "original"}},
         {{"user.kept", "copy"}, {"user.stale", "copy"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(m_from.c_str());
        ::unlink(m_to.c_str());
        // Both files are made anew, because writing to an existing one would keep the attributes
        // of the row before.
        WriteBytes(m_from, "page");
        WriteBytes(m_to, "copy");
        // Rows that set the named-user list change this: its mask of 6 becomes the group bits, so
        // 0640 turns into 0660, and the copy must show 0660 as well.
        ASSERT_EQ(::chmod(m_from.c_str(), 0640), 0);
        for (const auto& [name, value] : c.from)
            ASSERT_EQ(SetAttribute(m_from, name, value), 0) << name;
        for (const auto& [name, value] : c.to)
            ASSERT_EQ(SetAttribute(m_to, name, value), 0) << name;
        // Confirms the starting point, so that an attribute the file system dropped or added is
        // not blamed on the copy.
        ASSERT_EQ(AttributesOf(m_from), c.from);

        errno = 0;
        EXPECT_TRUE(Copy()) << std::strerror(errno);
        // Compared with the original's set alone, so anything left of the copy's own attributes
        // fails the row.
        EXPECT_EQ(AttributesOf(m_to), c.from);
        EXPECT_EQ(ModeOf(m_to), ModeOf(m_from));
        EXPECT_EQ(ReadBytes(m_to), "copy");
    }
}

TEST_F(FileAttributesTest, ReportsWhatItCannotDo)
{
    WriteBytes(m_from, "page");
    // Gives the first call below something to write, so that it has to use the bad target
    // descriptor.
    ASSERT_EQ(SetAttribute(m_from, "user.origin", "site"), 0);
    const int in = ::open(m_from.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    errno = 0;
    EXPECT_FALSE(CopyExtendedAttributes(in, -1));
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(CopyExtendedAttributes(-1, in));
    EXPECT_EQ(errno, EBADF);
    ::close(in);
}

} // namespace
} // namespace bf

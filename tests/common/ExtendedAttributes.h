// SPDX-License-Identifier: MIT
// Extended attributes and access control lists of test files, set and read as the kernel stores
// them, so no tool or library beyond the C library is needed.
#pragma once

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <initializer_list>
#include <map>
#include <string>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace bf::test {

/// The name under which the kernel keeps a file's access control list.
inline constexpr char kAclAttribute[] = "system.posix_acl_access";
/// The name under which a folder keeps the list its new files inherit.
inline constexpr char kDefaultAclAttribute[] = "system.posix_acl_default";

/// One entry of an access control list; `id` only for kAclUser and kAclGroup.
struct AclEntry
{
    std::uint16_t tag;
    std::uint16_t perm; ///< 4 read, 2 write, 1 execute
    std::uint32_t id = 0xFFFFFFFF;
};
inline constexpr std::uint16_t kAclUserObj = 0x01, kAclUser = 0x02, kAclGroupObj = 0x04, kAclGroup = 0x08,
                               kAclMask = 0x10, kAclOther = 0x20;

/// The bytes of an access control list as the kernel reads and writes them: a version word, then
/// each entry (given in the kernel's order: by tag, then by id) as tag, permissions and id, little
/// endian.
inline std::string AclBytes(std::initializer_list<AclEntry> entries)
{
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return bytes;
}

/// Sets the attribute `name` of `path` to `value`; 0, or the errno of the failure.
inline int SetAttribute(const std::string& path, const std::string& name, const std::string& value)
{
    return ::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : errno;
}

/// Every extended attribute of `path` by name, but the security labels the system gives each
/// new file; empty when it has none or they cannot be read.
inline std::map<std::string, std::string> AttributesOf(const std::string& path)
{
    std::map<std::string, std::string> attributes;
    char names[65536];
    const ssize_t size = ::llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size;) {
        const std::string name(names + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        if (name.rfind("security.", 0) == 0)
            continue;
        std::string value(65536, '\0');
        const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (got >= 0)
            attributes[name] = value.substr(0, static_cast<std::size_t>(got));
    }
    return attributes;
}

/// Why files in `folder` cannot hold user attributes and access control lists, or empty when they
/// can.
inline std::string WhyNoAttributesIn(const std::string& folder)
{
    const std::string probe = folder + "/.attribute-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return "cannot create a file in " + folder;
    ::close(fd);
    std::string why;
    if (SetAttribute(probe, "user.probe", "1") != 0)
        why = "the file system of " + folder + " holds no user attributes";
    else if (SetAttribute(probe, kAclAttribute, AclBytes({{kAclUserObj, 6}, {kAclGroupObj, 4}, {kAclOther, 4}})) != 0)
        why = "the file system of " + folder + " holds no access control lists";
    ::unlink(probe.c_str());
    return why;
}

} // namespace bf::test

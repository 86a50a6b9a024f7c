// SPDX-License-Identifier: MIT
// What a page's owner may have set on it besides its content, set up and compared by the tests
// of replacing pages.
#pragma once

#include "tests/common/ExtendedAttributes.h"

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace bf::test {

using Attributes = std::map<std::string, std::string>;

/// A page's mode, owner, group and extended attributes (its access control list among them).
struct KeptAttributes
{
    int mode;
    uid_t uid;
    gid_t gid;
    Attributes attributes;

    bool operator==(const KeptAttributes&) const = default;
};

/// The state of `path` itself (not of a link's target); mode -1 when there is nothing.
KeptAttributes StateOf(const std::string& path);
std::ostream& operator<<(std::ostream& out, const KeptAttributes& state);

inline constexpr uid_t kOwnOwner = static_cast<uid_t>(-1);
inline constexpr gid_t kOwnGroup = static_cast<gid_t>(-1);

/// How a test page is set up: its owner and group where given (else this process's), its mode,
/// then its attributes.
struct PageSetup
{
    PageSetup(mode_t m, uid_t u = kOwnOwner, gid_t g = kOwnGroup, Attributes a = {})
        : mode(m), uid(u), gid(g), attributes(std::move(a))
    {}

    mode_t mode;
    uid_t uid;
    gid_t gid;
    Attributes attributes;
};

/// Writes `content` to `path` and gives it what `setup` says; fails the test if it cannot.
void SetUpPage(const std::string& path, std::string_view content, const PageSetup& setup);

/// Read and write for a named user (daemon, 1) and a named group (adm, 4) beside the owner's and
/// the group's, and the mask that lets them.
inline const std::string kNamedAcl =
    AclBytes({{kAclUserObj, 6}, {kAclUser, 6, 1}, {kAclGroupObj, 4}, {kAclGroup, 6, 4}, {kAclMask, 6}, {kAclOther, 4}});

} // namespace bf::test

// SPDX-License-Identifier: MIT
#pragma once

namespace bf {

/// Gives the file open at `toFd` the extended attributes of the file open at `fromFd`, and no
/// others: its access control list (system.posix_acl_access, copied byte for byte, so the list and
/// the permission bits it implies come out exactly as the original's), its user.* attributes and
/// whatever else this process may set. An attribute of a kind the system keeps for itself
/// (security.* labels, trusted.*) that this process may not set or remove is passed over. False,
/// with errno set, when any other attribute cannot be read, set or removed; the target may then
/// hold some of them. A file system without extended attributes has none to copy: true.
///
/// Setting an access control list rewrites the group permission bits, and changing the mode
/// rewrites the list's mask: call this after the target has its mode.
bool CopyExtendedAttributes(int fromFd, int toFd);

} // namespace bf

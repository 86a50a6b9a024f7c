// SPDX-License-Identifier: MIT
// The main window's titles after a folder search, as the window's drivers and tests expect them.
#pragma once

#include <QString>

namespace bf::test {

inline const QString kFoundPrefix = QStringLiteral("Brackenfold　－対象ファイル ");

/// The title a folder search leaves when it has found `count` files.
inline QString FoundTitle(int count)
{
    return kFoundPrefix + QStringLiteral("%1件").arg(count);
}

} // namespace bf::test

// SPDX-License-Identifier: MIT
// Result names as text, for the tests that compare them with what the window shows.
#pragma once

#include "job/ResultFiles.h"

#include <QString>

namespace bf::test {

/// The result name of the page named `name` (UTF-8), as text.
inline QString ResultNameText(const char* name)
{
    return QString::fromStdString(ResultNameOf(name));
}

} // namespace bf::test

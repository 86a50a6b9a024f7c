// SPDX-License-Identifier: MIT
#pragma once

namespace bf::ui {

/// Shows the wait cursor for its lifetime; nests.
class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace bf::ui

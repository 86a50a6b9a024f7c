// SPDX-License-Identifier: MIT
// A settings folder of its own (tag names in capitals, the readable lists at level 0) and a site
// of `pages` pages cleaned with those settings.
#pragma once

#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/reliability/SiteCheck.h"

#include <gtest/gtest.h>

namespace bf::test {

template <int pages>
class SiteTest : public testing::Test
{
protected:
    static constexpr int kPages = pages;

    void SetUp() override
    {
        WriteBytes(m_home / "Brackenfold.ini", "LEVEL=0\r\nUPPER=TRUE\r\n");
        WriteTagListFiles(m_home.Path(), 0, ReadableTagLists());
    }

    ScopedTempDir m_home{true};
    ScopedTempDir m_folder;
    Site m_site{m_folder.Path(), kPages, ReadableTagLists(), true, true};
};

} // namespace bf::test

// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace bf {

/// The three editable tag-list texts of one level, lines ended by CR LF: the engine's lists are
/// set up from them, and the tag-list files of a level hold them.
struct TagListTexts
{
    std::string m_strBlockTags;
    std::string m_strFCrTags;
    std::string m_strBCrTags;
};

} // namespace bf

// SPDX-License-Identifier: MIT
#pragma once

namespace bf::ui {

/// The main window's controls; each widget's objectName is "ctl" followed by its id.
enum ControlId : int
{
    kIdBlockTags = 1002,
    kIdFCrTags = 1003,
    kIdBCrTags = 1004,
    kIdFileList = 1005,
    kIdFolderBox = 1006,
    kIdStart = 1009,
    kIdUpper = 1011,
    kIdFolderLabel = 1012,
    kIdNoTab = 1013,
    kIdSelectAll = 1014,
    kIdDeselectAll = 1015,
    kIdCountLabel = 1016,
    kIdSubFolder = 1017,
    kIdPrompt = 1018,
    kIdApplyAll = 1019,
    kIdClearAll = 1020,
    kIdRenderSafe = 1021,
    kIdLevel = 1029,
};

} // namespace bf::ui

// SPDX-License-Identifier: MIT
#pragma once

namespace bf::ui {

class CMainDlg;

/// Opens a viewer for every row of `dialog`'s list that asks for one: modeless, one more for each
/// request, each deleting itself when closed. A result applied in a viewer updates its row.
void OpenViewersFromList(CMainDlg& dialog);

} // namespace bf::ui

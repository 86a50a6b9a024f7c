// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>

#include <string>
#include <string_view>

namespace bf::ui {

/// The value of the last HOMEPAGE line of the settings file at `path` (key compared as the
/// other settings are); empty when the file or the key is missing.
std::string ReadHomePageSetting(std::string_view path);

/// The program's README as a file URL (beside the executable, or in the documentation folder of
/// an installed copy): the home page when none is set.
QUrl DefaultHomePage();

/// The page the About box's link opens: the HOMEPAGE setting of "Brackenfold.ini" when it is a
/// valid http, https or file address (a bare path counts as a file), else DefaultHomePage().
QUrl HomePageUrl();

} // namespace bf::ui

// SPDX-License-Identifier: MIT
#pragma once

class QCoreApplication;

namespace bf::ui {

/// Makes Qt's own texts (the standard buttons of message boxes, the folder chooser) speak the
/// window's language, Japanese, whatever the locale, from the translations installed with Qt.
/// False, and Qt's texts stay English, when those are not installed.
bool InstallQtTranslations(QCoreApplication& app);

} // namespace bf::ui

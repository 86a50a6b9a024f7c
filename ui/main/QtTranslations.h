// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QCoreApplication;

namespace bf::ui {

/// The languages the window speaks. Its texts are written in Japanese; English comes from a
/// translation shipped with the program.
enum class WindowLanguage
{
    Japanese,
    English,
};

/// The language of the window under the locale that the environment's LC_ALL, LC_MESSAGES and
/// LANG name, the first of them set and not empty winning (as POSIX has it for messages): English
/// for "en" and its regional forms ("en_GB.UTF-8", "en@quot"); Japanese for every other locale,
/// "C" and "POSIX" among them, and when none is set.
WindowLanguage LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);

/// LanguageOfLocale of this process's environment.
WindowLanguage LanguageOfEnvironment();

/// Where the English translation of the window's texts is: beside the program in a build, with
/// its shipped data once installed.
QString EnglishTranslationPath();

/// Makes Qt's own texts (the standard buttons of message boxes, the folder chooser) speak the
/// window's Japanese, from the translations installed with Qt. False, and Qt's texts stay
/// English, when those are not installed.
bool InstallQtTranslations(QCoreApplication& app);

/// Makes the window speak the environment's language: under English the program's English
/// translation and nothing of Qt's own, whose texts are English already; else Qt's Japanese
/// translations, the window's own texts being Japanese. A missing English translation leaves the
/// window wholly Japanese. The language the window speaks.
WindowLanguage InstallWindowTranslations(QCoreApplication& app);

} // namespace bf::ui

// SPDX-License-Identifier: MIT
#include "ui/main/QtTranslations.h"

#include "support/ProgramParts.h"
#include "ui/platform/Text.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdlib>
#include <string_view>

namespace bf::ui {

namespace {

// The language every text of the window is written in.
const char kWindowLanguage[] = "ja";

// The English translation, as the build and the install place it among the shipped data.
constexpr std::string_view kEnglishTranslation = "translations/brackenfold_en.qm";

// getenv gives null for a variable that is not set and "" for one set to nothing; both let the
// next variable decide.
bool IsSet(const char* value)
{
    return value != nullptr && *value != '\0';
}

// The application is the translator's parent because installTranslator does not take ownership,
// and the translator has to live as long as its texts are looked up.
bool InstallTranslator(QCoreApplication& app, const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(name, folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace

WindowLanguage LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang)
{
    // `lang` is taken unchecked as the last resort, hence the second IsSet below.
    const char* locale = IsSet(lcAll) ? lcAll : IsSet(lcMessages) ? lcMessages : lang;
    if (!IsSet(locale))
        return WindowLanguage::Japanese;
    // language[_territory][.codeset][@modifier]
    const std::string_view name(locale);
    // "en_GB.UTF-8" is cut to "en" and "C.UTF-8" to "C"; without a separator the whole name is
    // taken. The comparison is exact, so "eng" gives Japanese.
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    return language == "en" ? WindowLanguage::English : WindowLanguage::Japanese;
}

WindowLanguage LanguageOfEnvironment()
{
    return LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

QString EnglishTranslationPath()
{
    return FromLocal8Bit(ProgramPartPath(ProgramPart::kShippedData, kEnglishTranslation));
}

bool InstallQtTranslations(QCoreApplication& app)
{
    return InstallTranslator(app, QStringLiteral("qtbase_") + QLatin1String(kWindowLanguage),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

WindowLanguage InstallWindowTranslations(QCoreApplication& app)
{
    if (LanguageOfEnvironment() == WindowLanguage::English && InstallTranslator(app, EnglishTranslationPath(), {}))
        return WindowLanguage::English;
    // The result is not needed: if this fails, only Qt's own texts stay English.
    InstallQtTranslations(app);
    return WindowLanguage::Japanese;
}

} // namespace bf::ui

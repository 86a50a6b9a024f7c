// SPDX-License-Identifier: MIT
#include "ui/main/HomePage.h"

#include "job/SettingsFile.h"
#include "support/ProgramParts.h"
#include "ui/platform/Text.h"

#include <QCoreApplication>
#include <QDir>

namespace bf::ui {

std::string ReadHomePageSetting(std::string_view path)
{
    std::string page;
    // Reading goes on after a match, and each later match overwrites `page`.
    ReadSettingsLines(path, [&page](const SettingsLine& setting) {
        if (setting.key == "HOMEPAGE")
            page = setting.value;
    });
    return page;
}

QUrl DefaultHomePage()
{
    // The program's own README, wherever the settings are kept: beside the executable, or in the
    // documentation folder of an installed copy.
    const std::string path = ProgramPartPath(ProgramPart::kDocumentation, "README.md");
    // An empty path still gives a URL, to README.md beside the executable, without a check that it
    // exists.
    if (path.empty())
        return QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("README.md")));
    return QUrl::fromLocalFile(QDir::cleanPath(FromLocal8Bit(path)));
}

QUrl HomePageUrl()
{
    const std::string path = SettingsFileToRead(kSettingsFileName);
    const std::string value = path.empty() ? std::string() : ReadHomePageSetting(path);
    if (!value.empty()) {
        // AssumeLocalFile keeps Qt from guessing a web address for a relative path:
        // docs/index.html becomes a file URL, not an http one.
        const QUrl url = QUrl::fromUserInput(FromLocal8Bit(value), QString(), QUrl::AssumeLocalFile);
        const QString scheme = url.scheme();
        // QUrl gives the scheme in lower case, so HTTP passes too; a valid mailto address does not
        // and falls through to the README.
        if (url.isValid() &&
            (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file")))
            return url;
    }
    return DefaultHomePage();
}

} // namespace bf::ui

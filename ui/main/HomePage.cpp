// SPDX-License-Identifier: MIT
#include "ui/main/HomePage.h"

#include "job/SettingsFile.h"
#include "support/Paths.h"
#include "support/TextFiles.h"
#include "ui/platform/Text.h"

#include <QCoreApplication>
#include <QDir>

namespace bf::ui {

std::string ReadHomePageSetting(std::string_view path)
{
    CTextFileReader reader;
    std::string line, key, value, page;
    while (ReadTextLine(reader, path, line)) {
        if (SplitSettingsLine(line, key, value) && key == "HOMEPAGE")
            page = value;
    }
    return page;
}

QUrl DefaultHomePage()
{
    // Beside the program itself, wherever the settings are kept.
    std::string folder;
    const QString dir =
        !GetModuleFolder(std::string_view(), folder) ? QCoreApplication::applicationDirPath() : FromLocal8Bit(folder);
    return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("README.md")));
}

QUrl HomePageUrl()
{
    const std::string path = SettingsFilePath(kSettingsFileName);
    const std::string value = path.empty() ? std::string() : ReadHomePageSetting(path);
    if (!value.empty()) {
        const QUrl url = QUrl::fromUserInput(FromLocal8Bit(value), QString(), QUrl::AssumeLocalFile);
        const QString scheme = url.scheme();
        if (url.isValid() &&
            (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file")))
            return url;
    }
    return DefaultHomePage();
}

} // namespace bf::ui

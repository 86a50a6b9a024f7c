// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CHtmlFormatter.h"

#include <QFile>
#include <QString>

namespace bf::test {

/// An engine set up with the tag lists of `level` as shipped in `folder`.
inline CHtmlFormatter ShippedLevel(const QString& folder, int level)
{
    const auto read = [&](const char* stem) {
        QFile file(folder + '/' + QLatin1String(stem) + '_' + QString::number(level) + ".txt");
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    CHtmlFormatter f;
    f.SetTagLists({read("BlockTags"), read("FCrTags"), read("BCrTags")});
    return f;
}

} // namespace bf::test

// SPDX-License-Identifier: MIT
// render_bench FOLDER [LEVEL]: every page of FOLDER (and below) rendered in Qt WebEngine beside
// its result in the default mode and in the render-safe mode, with the shipped lists of LEVEL
// (0 unless given); prints how many pages each mode changes, as a browser shows them.
#include "tests/render/RenderCheck.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace bf::test;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_bench FOLDER [LEVEL]\n");
        return 2;
    }
    CRenderChecker::PrepareBrowser();
    QApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    const int level = argc > 2 ? std::atoi(argv[2]) : 0;
    std::vector<QString> files;
    QDirIterator it(root, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(it.next());
    std::sort(files.begin(), files.end());

    const bf::CHtmlFormatter lists = ShippedLists(level);
    CRenderChecker checker(root, 8);
    ModeFigures all;
    QElapsedTimer clock;
    clock.start();
    constexpr std::size_t kBatch = 48;
    for (std::size_t from = 0; from < files.size(); from += kBatch) {
        std::vector<PageToRender> pages;
        std::vector<QString> names;
        for (std::size_t i = from; i < std::min(files.size(), from + kBatch); ++i) {
            QFile file(files[i]);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            pages.push_back({file.readAll(), QUrl::fromLocalFile(files[i])});
            names.push_back(files[i]);
        }
        all += CheckModes(checker, pages, names, lists);
        std::fprintf(stderr, "\r%zu of %zu pages", std::min(files.size(), from + kBatch), files.size());
    }
    std::fprintf(stderr, "\n");
    for (const QString& page : all.leftOut)
        std::printf("left out: %s\n", qPrintable(page));
    for (const QString& change : all.safeChanges)
        std::printf("render-safe change: %s\n", qPrintable(change));
    std::printf("%s, level %d: %d pages checked (%d left out: above 1.5 MB or not finished in a minute) in %.0f s\n",
                qPrintable(root), level, all.pages, all.notRendered, clock.elapsed() / 1000.0);
    std::printf("  default mode changes the rendering of %d pages (%.1f %%)\n", all.defaultChanged,
                all.pages ? 100.0 * all.defaultChanged / all.pages : 0.0);
    std::printf("  render-safe mode changes %d pages\n", all.safeChanged);
    return 0;
}

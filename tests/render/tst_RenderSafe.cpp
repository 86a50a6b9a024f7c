// SPDX-License-Identifier: MIT
// The browser check: generated pages (and a sample of real ones, when BRACKENFOLD_RENDER_CORPUS
// names a folder of them) rendered beside their results. The render-safe mode must change
// nothing a browser shows; the default mode, which drops blanks that show, changes some.
#include "tests/render/PageSamples.h"
#include "tests/render/RenderCheck.h"

#include <QApplication>
#include <QDirIterator>
#include <QTest>

#include <memory>

using namespace bf::test;

namespace {

/// Real pages of the folder named by the variable: every so many, at most `most`.
std::vector<QString> CorpusSample(int most)
{
    const QString root = qEnvironmentVariable("BRACKENFOLD_RENDER_CORPUS");
    std::vector<QString> all;
    if (root.isEmpty())
        return all;
    QDirIterator it(root, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all.push_back(it.next());
    std::sort(all.begin(), all.end());
    std::vector<QString> sample;
    const std::size_t step = std::max<std::size_t>(1, all.size() / static_cast<std::size_t>(most));
    for (std::size_t i = 0; i < all.size() && sample.size() < static_cast<std::size_t>(most); i += step)
        sample.push_back(all[i]);
    return sample;
}

} // namespace

class tst_RenderSafe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_checker = std::make_unique<CRenderChecker>(qEnvironmentVariable("BRACKENFOLD_RENDER_CORPUS"));
    }
    void cleanupTestCase() { m_checker.reset(); }

    void theCheckSeesAChangedBlank();
    void generatedPagesRenderTheSameInTheMode_data();
    void generatedPagesRenderTheSameInTheMode();
    void realPagesRenderTheSameInTheMode();

private:
    void ExpectNoChange(const std::vector<PageToRender>& pages, const std::vector<QString>& names, int level,
                        bool generated);

    std::unique_ptr<CRenderChecker> m_checker;
};

// The check itself: a dropped blank and a squeezed value are seen, the same page is not.
void tst_RenderSafe::theCheckSeesAChangedBlank()
{
    const QUrl base(QStringLiteral("about:blank"));
    const std::vector<Rendering> r = m_checker->RenderAll({
        {"<p>a <b>b</b> c</p>", base},
        {"<p>a <b>b</b>c</p>", base},
        {"<p>a\n<b>b</b>\n\tc</p>", base},
        {"<p title='x  y'>a</p>", base},
        {"<p title='x y'>a</p>", base},
    });
    QVERIFY(r[0].loaded);
    QCOMPARE(r[0].text, QStringLiteral("a b c"));
    QVERIFY(!RenderingDifference(r[0], r[1]).isEmpty());
    QCOMPARE(RenderingDifference(r[0], r[2]), QString());
    QVERIFY(!RenderingDifference(r[3], r[4]).isEmpty());
}

void tst_RenderSafe::ExpectNoChange(const std::vector<PageToRender>& pages, const std::vector<QString>& names,
                                    int level, bool generated)
{
    const ModeFigures figures = CheckModes(*m_checker, pages, names, ShippedLists(level));
    qInfo("level %d: %d pages rendered, %d left out; the default mode changes %d, the render-safe mode %d", level,
          figures.pages, figures.notRendered, figures.defaultChanged, figures.safeChanged);
    for (const QString& change : figures.safeChanges)
        qWarning("%s", qPrintable(change));
    for (const QString& page : figures.leftOut)
        qInfo("left out: %s", qPrintable(page));
    // A real page may be too large to render inline; every generated one renders, and the
    // default mode changes some of them, or the check would see nothing.
    if (generated)
        QCOMPARE(figures.notRendered, 0);
    QCOMPARE(figures.safeChanged, 0);
    if (generated)
        QVERIFY(figures.defaultChanged > 0);
}

void tst_RenderSafe::generatedPagesRenderTheSameInTheMode_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("level 0") << 0;
    QTest::newRow("level 1") << 1;
    QTest::newRow("level 2") << 2;
}

void tst_RenderSafe::generatedPagesRenderTheSameInTheMode()
{
    QFETCH(int, level);
    std::vector<PageToRender> pages;
    std::vector<QString> names;
    for (const SamplePage& page : GeneratedPages(20261222u + static_cast<unsigned>(level), 24)) {
        pages.push_back({QByteArray::fromStdString(page.bytes), QUrl(QStringLiteral("about:blank"))});
        names.push_back(QString::fromStdString(page.name));
    }
    ExpectNoChange(pages, names, level, true);
}

void tst_RenderSafe::realPagesRenderTheSameInTheMode()
{
    const std::vector<QString> files = CorpusSample(60);
    if (files.empty())
        QSKIP("BRACKENFOLD_RENDER_CORPUS names no folder of pages");
    std::vector<PageToRender> pages;
    for (const QString& path : files) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        pages.push_back({file.readAll(), QUrl::fromLocalFile(path)});
    }
    ExpectNoChange(pages, files, 0, false);
}

int main(int argc, char** argv)
{
    CRenderChecker::PrepareBrowser();
    QApplication app(argc, argv);
    tst_RenderSafe test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_RenderSafe.moc"

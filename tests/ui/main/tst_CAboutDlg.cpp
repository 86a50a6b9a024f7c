// SPDX-License-Identifier: MIT
// The About box offscreen: its controls, the link that opens the home page and closes the box,
// the hand cursor over the link, the link's font from a style text and the cursor's masks.
#include "tests/common/ScopedTempDir.h"
#include "ui/main/CAboutDlg.h"
#include "ui/main/CEscapeFilter.h"
#include "ui/main/CLinkLabel.h"
#include "ui/main/FontSpec.h"
#include "ui/main/HandCursor.h"
#include "ui/main/HomePage.h"
#include "ui/platform/DialogUnits.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using bf::test::ScopedTempDir;
using bf::test::WriteBytes;
using bf::ui::CAboutDlg;
using bf::ui::CEscapeFilter;
using bf::ui::CLinkLabel;
using bf::ui::DialogUnits;

namespace {

// The hand as the cursor must show it, kept apart from the program's own copy.
const char* const kPicture[] = {
    "..XXX...........", "..XooX..........", "..XooX..........", "..XooX..........", "..XooXX.........",
    "..XooooXX.......", "..XooooooX......", "XXXooooooooX....", "XoXooooooooX....", "XoXooooooooX....",
    "XooooooooooX....", "XooooooooooX....", ".XoooooooooX....", "..XXooooooXX....", "...XXooooXX.....",
    "..XooooooooX....", "..XXXXXXXXXX....",
};

bool IsSet(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128; // a set bit of a QBitmap reads as black
}

// A cursor pixel as the picture writes it.
char PixelOf(const QImage& bitmap, const QImage& mask, int x, int y)
{
    // Where the mask is clear the pixel is transparent, provided the bitmap is clear too. A bitmap
    // bit set there gives '?', which does not occur in the expected picture, so such a pixel fails
    // the comparison.
    if (!IsSet(mask, x, y))
        return IsSet(bitmap, x, y) ? '?' : '.';
    // Inside the mask a set bitmap bit is the black outline and a clear one the white filling.
    return IsSet(bitmap, x, y) ? 'X' : 'o';
}

// Reads the row back from a finished cursor, so it also covers the step from masks to cursor that
// the mask tests leave out.
QString CursorRow(const QCursor& cursor, int y, int width)
{
    const QImage bitmap = cursor.bitmap().toImage();
    const QImage mask = cursor.mask().toImage();
    QString row;
    for (int x = 0; x < width; ++x)
        row += QLatin1Char(PixelOf(bitmap, mask, x, y));
    return row;
}

// Where a control of the template stands in the box.
enum Place
{
    Exact,              // at the template's pixels
    OnItsLine,          // a text that may grow around its line's centre
    FromItsLineDown,    // a text that may wrap onto more lines below its first
    BelowTheMakersLine, // a text that keeps below the maker's line, however many lines that takes
};

} // namespace

// Every test function runs between init() and cleanup(), which give it a settings folder of its
// own and a recorder in place of the real URL opener. Show() then builds the box, Ctl() finds its
// controls by object name, and the checks read geometry, result and recorded URLs. The functions
// ending in _data supply the rows for the test of the same name. The font and mask tests call the
// program's functions directly and open no box.
class tst_CAboutDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void captionAndSize();
    void makerLineClearsIconAndOk();
    void linkLook();
    void linkClickOpensHomePage_data();
    void linkClickOpensHomePage();
    void defaultHomePageIsShippedReadme();
    void okAndEnterCloseWithoutOpening_data();
    void okAndEnterCloseWithoutOpening();
    void escapeDoesNotClose();
    void cursorIsHandOverLinkOnly();

    void fontFromSpec_data();
    void fontFromSpec();
    void fontFromSpecRefuses_data();
    void fontFromSpecRefuses();
    void handMaskRows_data();
    void handMaskRows();
    void handMaskOutsidePicture_data();
    void handMaskOutsidePicture();

private:
    CAboutDlg* Show();
    template <class T>
    T* Ctl(const QString& name) const
    {
        // A missing control ends the whole run through qFatal, so callers use the result without
        // testing for null.
        T* widget = m_dlg->findChild<T*>(name);
        if (widget == nullptr)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    void ClickLink();

    std::unique_ptr<ScopedTempDir> m_home;
    std::unique_ptr<CAboutDlg> m_dlg;
    // The URLs the box asked to have opened, in order. Its size shows that a click opened one
    // page, or that closing opened none.
    std::vector<QUrl> m_opened;
};

void tst_CAboutDlg::init()
{
    m_home = std::make_unique<ScopedTempDir>(true);
    m_opened.clear();
    // The opener is static and the lambda holds `this`, so cleanup() has to replace it before this
    // object goes. With it in place no browser starts during the tests.
    CAboutDlg::SetUrlOpener([this](const QUrl& url) { m_opened.push_back(url); });
}

void tst_CAboutDlg::cleanup()
{
    // The box goes before the opener and the folder, so that it does not outlive what it was set
    // up with.
    m_dlg.reset();
    CAboutDlg::SetUrlOpener({});
    m_home.reset();
}

// Shows the box without exec(), so control returns to the test while the box is open. A second
// call replaces the box of the first, and the pointer returned stays owned by m_dlg.
CAboutDlg* tst_CAboutDlg::Show()
{
    m_dlg = std::make_unique<CAboutDlg>();
    // -1 is neither Accepted (1) nor Rejected (0), so finding it later proves that nothing has
    // ended the box.
    m_dlg->setResult(-1);
    m_dlg->show();
    m_dlg->activateWindow();
    if (!QTest::qWaitForWindowExposed(m_dlg.get()))
        qFatal("the About box was not shown");
    return m_dlg.get();
}

void tst_CAboutDlg::ClickLink()
{
    CLinkLabel* link = Ctl<CLinkLabel>(QStringLiteral("ctl1027"));
    // The position is in the label's own coordinates, hence rect() and not geometry().
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
}

// Positions are in dialog units, which controls() turns into pixels. An empty text marks the
// control that shows a picture instead, and `place` says how far the real position may differ from
// the template.
void tst_CAboutDlg::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<int>("place");
    QTest::newRow("icon") << "aboutIcon" << QString() << QRect(7, 5, 20, 20) << int(Exact);
    QTest::newRow("version") << "aboutVersion" << QStringLiteral("Brackenfold Version " BRACKENFOLD_VERSION)
                             << QRect(43, 9, 96, 8) << int(OnItsLine);
    QTest::newRow("maker") << "aboutMaker" << QStringLiteral("Copyright (C) 2026 The Brackenfold developers")
                           << QRect(41, 21, 100, 8) << int(FromItsLineDown);
    QTest::newRow("ok") << "ctl1" << QStringLiteral("OK") << QRect(149, 7, 27, 16) << int(Exact);
    QTest::newRow("link") << "ctl1027" << QStringLiteral("Brackenfoldホームページ") << QRect(55, 31, 72, 8)
                          << int(BelowTheMakersLine);
}

void tst_CAboutDlg::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, units);
    QFETCH(int, place);
    Show();
    // The conversion uses the box's own font, so the expected pixels follow whatever font the
    // platform supplies.
    const QRect expected = DialogUnits(m_dlg->font()).ToPixels(units.x(), units.y(), units.width(), units.height());
    QWidget* w = Ctl<QWidget>(name);
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        // The OK button must also be the default one, since Enter reaches it through the dialog.
        QCOMPARE(button->text(), text);
        QVERIFY(button->isDefault());
    } else {
        auto* label = qobject_cast<QLabel*>(w);
        QVERIFY(label != nullptr);
        if (text.isEmpty()) {
            QVERIFY(!label->pixmap().isNull());
        } else {
            QCOMPARE(label->text(), text);
            // Plain text format keeps the label from guessing that its text is markup, and the
            // comparison above then covers what is really shown.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->alignment(), Qt::AlignCenter);
            // All of the text shows, on one line or, where it wraps, on as many as it needs.
            if (label->wordWrap())
                QVERIFY(label->height() >= label->heightForWidth(label->width()));
            else
                QVERIFY(label->width() >= label->sizeHint().width());
        }
    }
    const QRect g = w->geometry();
    switch (place) {
    case Exact:
        QCOMPARE(g, expected);
        break;
    case OnItsLine:
        // Comparing centres and minimum sizes lets a wider font enlarge the label evenly on both
        // sides without failing.
        QCOMPARE(g.center(), expected.center());
        QVERIFY(w->width() >= expected.width());
        QVERIFY(w->height() >= expected.height());
        break;
    case FromItsLineDown: {
        // Centred across as the template has it; its first line on the template's line.
        QCOMPARE(g.center().x(), expected.center().x());
        const int line = w->fontMetrics().height();
        // Compares the middle of the first line alone, since further lines grow downwards. With an
        // expected top of 42 and height of 16 the centre is 49; a font line of 20 then allows a
        // top from 38 to 40. The pixel either way absorbs the rounding of the halves.
        QVERIFY(std::abs(g.top() + std::max(line, expected.height()) / 2 - expected.center().y()) <= 1);
        break;
    }
    case BelowTheMakersLine:
        // Centred across as the template has it; on its line, or lower where the maker's line
        // took more lines than one.
        QCOMPARE(g.center().x(), expected.center().x());
        // The least top is the one that centres the label on its line: a centre of 70 and a height
        // of 20 give 60. Anything lower on the box passes here, and the next check ties it to the
        // maker's line.
        QVERIFY(g.top() >= expected.center().y() - g.height() / 2);
        // QRect::bottom() is the last row inside, so the link may start directly below: a maker's
        // line with top 40 and height 20 has bottom 59, and 60 is accepted.
        QVERIFY(g.top() > Ctl<QWidget>(QStringLiteral("aboutMaker"))->geometry().bottom());
        break;
    }
    // Whatever a control was allowed to grow by, none of it may be cut off by the edge of the box.
    QVERIFY(m_dlg->rect().contains(g));
}

void tst_CAboutDlg::captionAndSize()
{
    Show();
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("バージョン情報 Brackenfold"));
    const DialogUnits units(m_dlg->font());
    // The template's size, taller only where the texts need more lines than it has, so that the
    // link keeps the template's margin below it.
    const int linkBottom = Ctl<QWidget>(QStringLiteral("ctl1027"))->geometry().bottom() + 1;
    // In the template the link ends at 31 + 8 = 39 units, and 3 units of margin make the 42 of the
    // plain height. So both arguments describe the same layout until the texts push the link down,
    // and then the second one wins.
    QCOMPARE(m_dlg->size(), QSize(units.X(183), std::max(units.Y(42), linkBottom + units.Y(3))));
    // Equal limits mean that the user cannot resize the box.
    QCOMPARE(m_dlg->minimumSize(), m_dlg->maximumSize());
    QVERIFY(m_dlg->parentWidget() == nullptr);
}

// In the template the maker's line spans units 41 to 141, between the icon ending at 27 and the OK
// button starting at 149. A wide font has just 14 units to spare on one side and 8 on the other
// before it would run into them, which is what this test watches.
void tst_CAboutDlg::makerLineClearsIconAndOk()
{
    Show();
    const auto place = [this](const char* name) { return Ctl<QWidget>(QString::fromLatin1(name))->geometry(); };
    const QRect maker = place("aboutMaker");
    for (const char* other : {"aboutIcon", "ctl1", "aboutVersion", "ctl1027"})
        QVERIFY2(!maker.intersects(place(other)), other);
    QVERIFY(m_dlg->rect().contains(maker));
    QVERIFY(m_dlg->rect().contains(place("ctl1027")));
}

void tst_CAboutDlg::linkLook()
{
    Show();
    CLinkLabel* link = m_dlg->Link();
    QCOMPARE(link, Ctl<CLinkLabel>(QStringLiteral("ctl1027")));
    QCOMPARE(link->TextColor(), QColor(0, 0, 255));
    // The colour is checked in the palette as well as through the label's own accessor, because
    // the palette is what a QLabel paints with.
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // With no fill of its own the label lets the background of the box show through.
    QVERIFY(!link->autoFillBackground());
    // family() returns the name that was asked for, not the font found for it, so this holds on a
    // machine without that font.
    QCOMPARE(link->font().family(), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(link->font().pointSizeF(), 9.0);
    QVERIFY(link->font().underline());
    QCOMPARE(link->font().weight(), QFont::Normal);
    QVERIFY(!link->font().italic());
    QVERIFY(!link->font().strikeOut());
    QVERIFY(link->HasLinkCursor());
}

// The rows fix how the setting is read: the key in any case, blanks around key and value dropped,
// the value cut at the first equals sign so that "a?b=c" stays whole, and the last of several
// lines taken. A missing, empty or refused value leads to the README.
void tst_CAboutDlg::linkClickOpensHomePage_data()
{
    QTest::addColumn<QByteArray>("settings"); // "-": no settings file
    QTest::addColumn<QString>("url");         // empty: the README beside the program
    QTest::newRow("no settings file") << QByteArray("-") << QString();
    QTest::newRow("no HOMEPAGE key") << QByteArray("FOLDER=/tmp\r\nLEVEL=1\r\n") << QString();
    QTest::newRow("empty HOMEPAGE") << QByteArray("HOMEPAGE=\r\n") << QString();
    QTest::newRow("https page") << QByteArray("FOLDER=/tmp\r\nHOMEPAGE=https://example.org/bf/\r\n")
                                << QStringLiteral("https://example.org/bf/");
    QTest::newRow("key in small letters, blanks around")
        << QByteArray("  homepage =  http://example.org/a?b=c  \n") << QStringLiteral("http://example.org/a?b=c");
    QTest::newRow("last line wins") << QByteArray("HOMEPAGE=https://one.example/\nHOMEPAGE=https://two.example/\n")
                                    << QStringLiteral("https://two.example/");
    QTest::newRow("bare path is a file") << QByteArray("HOMEPAGE=/opt/bf/manual.html\n")
                                         << QStringLiteral("file:///opt/bf/manual.html");
    QTest::newRow("other scheme refused") << QByteArray("HOMEPAGE=javascript:alert(1)\n") << QString();
    QTest::newRow("line without equals ignored") << QByteArray("HOMEPAGE https://x.example/\n") << QString();
}

void tst_CAboutDlg::linkClickOpensHomePage()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, url);
    // The settings have to be in place before the box is built. Without this write the fresh
    // folder holds no settings file from the test.
    if (settings != "-")
        WriteBytes(*m_home / "Brackenfold.ini", settings.toStdString());
    const QUrl expected = url.isEmpty() ? bf::ui::DefaultHomePage() : QUrl(url);
    Show();
    ClickLink();
    // Exactly one URL: a press and a release that both opened the page would show up here.
    QCOMPARE(m_opened.size(), std::size_t(1));
    QCOMPARE(m_opened.front(), expected);
    // Following the link also ends the box, with the same result as OK.
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    QVERIFY(!m_dlg->isVisible());
}

// The README is really opened and its first line read, because a correct URL alone would not show
// that the file is there.
void tst_CAboutDlg::defaultHomePageIsShippedReadme()
{
    const QUrl url = bf::ui::DefaultHomePage();
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), QCoreApplication::applicationDirPath() + QStringLiteral("/README.md"));
    QFile readme(url.toLocalFile());
    QVERIFY2(readme.open(QIODevice::ReadOnly), "the build copies README.md beside the program");
    QVERIFY(readme.readLine().startsWith("# Brackenfold"));
}

void tst_CAboutDlg::okAndEnterCloseWithoutOpening_data()
{
    QTest::addColumn<bool>("enter");
    QTest::newRow("OK clicked") << false;
    QTest::newRow("Enter") << true;
}

// Both ways must give the same result and leave the recorder empty, which sets them apart from a
// click on the link.
void tst_CAboutDlg::okAndEnterCloseWithoutOpening()
{
    QFETCH(bool, enter);
    Show();
    // Return is sent to the dialog and not to the button, so it works through the default button
    // that controls() checks.
    if (enter)
        QTest::keyClick(m_dlg.get(), Qt::Key_Return);
    else
        QTest::mouseClick(Ctl<QPushButton>(QStringLiteral("ctl1")), Qt::LeftButton);
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    QVERIFY(!m_dlg->isVisible());
    QVERIFY(m_opened.empty());
}

void tst_CAboutDlg::escapeDoesNotClose()
{
    // Without the program's filter the key would close the box: the filter is what keeps it.
    Show();
    QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
    QVERIFY(!m_dlg->isVisible());

    CEscapeFilter filter;
    // Installed on the application, the filter sees key events for whichever widget they are sent
    // to. The box is built anew because the first Escape closed the earlier one.
    qApp->installEventFilter(&filter);
    Show();
    QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
    // The same key is sent to a child as well, since a real key press arrives at the widget with
    // the focus and not at the dialog.
    QTest::keyClick(Ctl<QPushButton>(QStringLiteral("ctl1")), Qt::Key_Escape);
    // Removed before the checks, since a failing one returns at once and would leave the filter
    // installed.
    qApp->removeEventFilter(&filter);
    QVERIFY(m_dlg->isVisible());
    // Still the value set by Show(), so the box was neither accepted nor rejected on the way.
    QCOMPARE(m_dlg->result(), -1);
    QVERIFY(m_opened.empty());
}

void tst_CAboutDlg::cursorIsHandOverLinkOnly()
{
    Show();
    CLinkLabel* link = m_dlg->Link();
    const QCursor cursor = link->cursor();
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), QPoint(0, 0));
    // The label must carry the same pixels as HandCursor(). That alone would pass if both were
    // wrong, so the rows are compared with the test's own picture further down.
    QCOMPARE(cursor.bitmap().toImage(), bf::ui::HandCursor().bitmap().toImage());
    QCOMPARE(cursor.mask().toImage(), bf::ui::HandCursor().mask().toImage());
    for (int y = 0; y < bf::ui::kHandHeight; ++y)
        QCOMPARE(CursorRow(cursor, y, bf::ui::kHandWidth), QLatin1String(kPicture[y]));

    // The rest of the box keeps the arrow.
    for (QWidget* w : {static_cast<QWidget*>(m_dlg.get()), Ctl<QWidget>(QStringLiteral("ctl1")),
                       Ctl<QWidget>(QStringLiteral("aboutVersion")), Ctl<QWidget>(QStringLiteral("aboutIcon"))})
        QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);

    // Switching off must bring back the arrow and switching on the hand, so the switch works both
    // ways on a label already shown.
    link->SetLinkCursor(false);
    QVERIFY(!link->HasLinkCursor());
    QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);
    link->SetLinkCursor(true);
    QCOMPARE(link->cursor().shape(), Qt::BitmapCursor);
}

void tst_CAboutDlg::fontFromSpec_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("weight"); // 0: the default weight
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikeOut");
    // Sizes are in tenths of a point, so 120 is 12 point and 75 is 7.5. Keywords count wherever
    // they occur in the text, Latin ones in any case, and they add up: "xxBOLDyy|notITALICzz" is
    // bold and italic. Unknown words, separators and half a keyword change nothing.
    const struct
    {
        const char* name;
        const char* style;
        int size;
        int weight;
        bool italic, underline, strikeOut;
    } rows[] = {
        {"empty", "", 90, 0, false, false, false},
        {"standard alone", "標準", 90, 0, false, false, false},
        {"standard and underline", "標準|下線", 90, 0, false, true, false},
        {"太字", "太字", 90, 700, false, false, false},
        {"ボールド", "ボールド", 90, 700, false, false, false},
        {"BOLD", "BOLD", 90, 700, false, false, false},
        {"bold in small letters", "bold", 90, 700, false, false, false},
        {"イタリック", "イタリック", 90, 0, true, false, false},
        {"斜体", "斜体", 90, 0, true, false, false},
        {"ITALIC", "Italic", 90, 0, true, false, false},
        {"下線", "下線", 90, 0, false, true, false},
        {"アンダーライン", "アンダーライン", 90, 0, false, true, false},
        {"UNDERLINE", "UnderLine", 90, 0, false, true, false},
        {"取り消し線", "取り消し線", 90, 0, false, false, true},
        {"取消線", "取消線", 90, 0, false, false, true},
        {"取消し線", "取消し線", 90, 0, false, false, true},
        {"STRIKEOUT", "strikeout", 90, 0, false, false, true},
        {"bold italic in small letters", "bold italic", 90, 700, true, false, false},
        {"all four, no separators", "太字斜体下線取消線", 90, 700, true, true, true},
        {"inside other words", "xxBOLDyy|notITALICzz", 90, 700, true, false, false},
        {"unknown words", "標準 regular normal heavy 太い", 90, 0, false, false, false},
        {"separators mean nothing", "|||", 90, 0, false, false, false},
        {"half a keyword", "ボール|取消", 90, 0, false, false, false},
        {"12 point", "下線", 120, 0, false, true, false},
        {"7.5 point", "", 75, 0, false, false, false},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << QString::fromUtf8(r.style) << r.size << r.weight << r.italic << r.underline
                              << r.strikeOut;
}

void tst_CAboutDlg::fontFromSpec()
{
    QFETCH(QString, style);
    QFETCH(int, size);
    QFETCH(int, weight);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strikeOut);
    // The parsed style is checked before a font is made from it, so a failure tells a misread
    // keyword from a font built wrongly.
    const bf::ui::FontStyle parsed = bf::ui::ParseFontStyle(style);
    QCOMPARE(parsed.weight, weight);
    QCOMPARE(parsed.italic, italic);
    QCOMPARE(parsed.underline, underline);
    QCOMPARE(parsed.strikeOut, strikeOut);

    const QString face = QStringLiteral("ＭＳ ゴシック");
    const std::optional<QFont> font = bf::ui::CreateFontFromSpec(face, size, style);
    QVERIFY(font.has_value());
    QCOMPARE(font->family(), face);
    QCOMPARE(font->pointSizeF(), size / 10.0);
    // Weight 0 leaves the choice open and comes out as normal; 700 is the value of QFont::Bold.
    QCOMPARE(font->weight(), weight == 0 ? QFont::Normal : QFont::Bold);
    QCOMPARE(font->italic(), italic);
    QCOMPARE(font->underline(), underline);
    QCOMPARE(font->strikeOut(), strikeOut);

    // The label takes the same font.
    CLinkLabel label;
    // A new label starts with the default font, so the underline and weight below come from this
    // call.
    QVERIFY(label.SetFontSpec(face, size, style));
    QCOMPARE(label.font().underline(), underline);
    QCOMPARE(label.font().bold(), weight == 700);
}

// The limit is on the bytes of the name: 31 pass and 32 do not. The Japanese letters take three
// bytes each in UTF-8, so ten make 30 and pass while eleven make 33 and fail, although eleven
// characters would be well under the limit. The size must be above zero.
void tst_CAboutDlg::fontFromSpecRefuses_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("made");
    QTest::newRow("empty face") << QString() << 90 << false;
    QTest::newRow("31 bytes") << QString(31, QLatin1Char('a')) << 90 << true;
    QTest::newRow("32 bytes") << QString(32, QLatin1Char('a')) << 90 << false;
    QTest::newRow("ten Japanese letters, 30 bytes") << QStringLiteral("あいうえおかきくけこ") << 90 << true;
    QTest::newRow("eleven Japanese letters, 33 bytes") << QStringLiteral("あいうえおかきくけこさ") << 90 << false;
    QTest::newRow("zero size") << QStringLiteral("Sans") << 0 << false;
    QTest::newRow("negative size") << QStringLiteral("Sans") << -90 << false;
}

void tst_CAboutDlg::fontFromSpecRefuses()
{
    QFETCH(QString, face);
    QFETCH(int, size);
    QFETCH(bool, made);
    QCOMPARE(bf::ui::CreateFontFromSpec(face, size, QStringLiteral("BOLD")).has_value(), made);

    // A label keeps the font it has when no new one can be made.
    CLinkLabel label;
    // The first font is italic and not bold, the second bold and not italic. Either property
    // therefore tells which of the two the label ends up with.
    QVERIFY(label.SetFontSpec(QStringLiteral("Sans"), 110, QStringLiteral("ITALIC")));
    QCOMPARE(label.SetFontSpec(face, size, QStringLiteral("BOLD")), made);
    QCOMPARE(label.font().italic(), !made);
    QCOMPARE(label.font().bold(), made);
}

// One data row for each of the picture's 17 lines, so a failure names the line that differs. The
// count must follow kPicture, which is indexed without a check.
void tst_CAboutDlg::handMaskRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("pixels");
    for (int y = 0; y < 17; ++y)
        QTest::addRow("row %d", y) << y << QString::fromLatin1(kPicture[y]);
}

void tst_CAboutDlg::handMaskRows()
{
    QFETCH(int, row);
    QFETCH(QString, pixels);
    const bf::ui::CursorMasks masks = bf::ui::HandCursorMasks();
    QCOMPARE(masks.bitmap.size(), QSize(bf::ui::kCursorSize, bf::ui::kCursorSize));
    // Bitmap and mask must be equal in size to form a cursor, and PixelOf() reads both at the same
    // position.
    QCOMPARE(masks.mask.size(), masks.bitmap.size());
    const QImage bitmap = masks.bitmap.toImage();
    const QImage mask = masks.mask.toImage();
    QString read;
    for (int x = 0; x < bf::ui::kCursorSize; ++x)
        read += QLatin1Char(PixelOf(bitmap, mask, x, row));
    // The picture is 16 pixels wide and the rest of the row must be transparent: a cursor of 32
    // adds 16 dots. Pixels that stray to the right of the hand are caught this way.
    QCOMPARE(read, pixels + QString(bf::ui::kCursorSize - 16, QLatin1Char('.')));
}

// The larger size needs padding to the right and below; the smallest cuts the picture on both
// sides, to its first 12 columns and 10 rows.
void tst_CAboutDlg::handMaskOutsidePicture_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("standard 32 x 32") << 32 << 32;
    QTest::newRow("larger 48 x 48") << 48 << 48;
    QTest::newRow("smaller than the picture 12 x 10") << 12 << 10;
}

void tst_CAboutDlg::handMaskOutsidePicture()
{
    // Inside the cursor the picture where it reaches, transparent everywhere else.
    QFETCH(int, width);
    QFETCH(int, height);
    const bf::ui::CursorMasks masks = bf::ui::HandCursorMasks(width, height);
    QCOMPARE(masks.bitmap.size(), QSize(width, height));
    const QImage bitmap = masks.bitmap.toImage();
    const QImage mask = masks.mask.toImage();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The bounds are tested first and so guard the array. At 48 x 48 pixel 20,5 lies
            // outside and must be '.'; at 12 x 10 every pixel comes from the picture, such as the
            // 'X' at 0,7.
            const char expected = (y < 17 && x < 16) ? kPicture[y][x] : '.';
            // Compared by hand so that the message can give the position. The test ends at the
            // first pixel that differs.
            if (PixelOf(bitmap, mask, x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(tst_CAboutDlg)
#include "tst_CAboutDlg.moc"

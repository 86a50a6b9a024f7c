// SPDX-License-Identifier: MIT
// The window in the language of the locale: its Japanese texts as they always were under a
// Japanese or C locale, English under an English one with no Japanese left anywhere, a tool tip
// on every control, and in either language every text whole and no control over another.
// BF_EXPECT_LANGUAGE (ja or en) says which language the run's locale must give.
#include "job/PageFiles.h"
#include "support/Files.h"
#include "tests/ui/main/DialogFixture.h"
#include "ui/main/CAboutDlg.h"
#include "ui/main/CFileListCtrl.h"
#include "ui/main/CFolderComboBox.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/ControlIds.h"
#include "ui/main/QtTranslations.h"
#include "ui/platform/CFolderPicker.h"
#include "ui/platform/CMessageBoxes.h"
#include "ui/platform/DialogTemplate.h"
#include "ui/viewer/CHtml_ie.h"
#include "ui/viewer/CViewDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSizeGrip>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>

#include <memory>

using bf::test::BoxClose;
using bf::test::CBoxCloser;
using bf::test::MakeTree;
using bf::ui::CAboutDlg;
using bf::ui::CMainDlg;
using bf::ui::CMessageBoxes;
using bf::ui::CViewDlg;
using bf::ui::WindowLanguage;

namespace {

/// A character only Japanese text has: kana, CJK ideographs and punctuation, full-width forms.
bool HasJapanese(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF) || u == 0x25A0)
            return true;
    }
    return false;
}

/// Every text `window` shows or holds for the user, each with where it is: titles, labels,
/// buttons, list items and headings, tool tips.
QList<QPair<QString, QString>> TextsOf(const QWidget& window)
{
    QList<QPair<QString, QString>> texts{{QStringLiteral("title"), window.windowTitle()}};
    // The search goes down through all levels, so parts inside a compound control are read too.
    // The window is not among its own children and is put in front by hand; the cast only fits the
    // list's type, as nothing is changed through it.
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(&window));
    for (QWidget* w : widgets) {
        // A widget without an object name is reported by its class, so that a failure message
        // still points somewhere.
        const QString where =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        // CheckTexts tells tool tips from other texts by this ending, so the two must be changed
        // together.
        texts.append({where + QStringLiteral(" tool tip"), w->toolTip()});
        if (auto* label = qobject_cast<QLabel*>(w))
            texts.append({where, label->text()});
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts.append({where, button->text()});
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Every item is read, not only the current one, since the others show as soon as the
            // list drops down.
            for (int i = 0; i < combo->count(); ++i)
                texts.append({where, combo->itemText(i)});
        }
        if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            // Only the headings are taken from a tree, not its rows.
            for (int column = 0; column < tree->columnCount(); ++column)
                texts.append({where + QStringLiteral(" heading"), tree->headerItem()->text(column)});
        }
    }
    return texts;
}

/// The controls of a window's template: its own children, less the size grip.
QList<QWidget*> ControlsOf(const QWidget& window)
{
    QList<QWidget*> controls;
    // Direct children only: the inner parts of a compound control would otherwise be measured
    // against the control that holds them, and would overlap it.
    for (QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QSizeGrip*>(w) == nullptr && !w->inherits("QMenu"))
            controls.append(w);
    }
    return controls;
}

// Names a control in a failure message by object name, label text, position and size, ending for
// example in "at 10,20 75x23".
QString NameOf(const QWidget* w)
{
    const QLabel* label = qobject_cast<const QLabel*>(w);
    const QRect g = w->geometry();
    return QStringLiteral("%1 %2 at %3,%4 %5x%6")
        .arg(w->objectName(), label ? label->text() : QString())
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height());
}

/// Where `w` draws: a line of text (with a check box's box) is as high as its font's line,
/// centred in the widget, whose frame leaves room above and below it.
QRect DrawnRect(const QWidget* w)
{
    const QRect g = w->geometry();
    const auto* label = qobject_cast<const QLabel*>(w);
    // A wrapped label or one with a picture may fill its whole widget, so it does not count as a
    // line and keeps its full rectangle.
    const bool line = (label != nullptr && !label->wordWrap() && label->pixmap().isNull()) ||
                      qobject_cast<const QCheckBox*>(w) != nullptr;
    if (!line)
        return g;
    const int height = std::max(w->fontMetrics().height(), w->style()->pixelMetric(QStyle::PM_IndicatorHeight));
    return QRect(g.left(), g.center().y() - height / 2, g.width(), height);
}

/// Whether `w` shows its whole text at its size.
bool HoldsItsText(const QWidget* w)
{
    // Labels are measured here, in one of two ways: a wrapped one by the height it needs at its
    // present width, any other by the length of its text set on one line. An empty label passes
    // before any measuring.
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty())
            return true;
        if (label->wordWrap())
            return label->heightForWidth(label->contentsRect().width()) <= label->contentsRect().height();
        return label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text());
    }
    // For everything but labels, an answer equal to the present width is taken to mean that the
    // text fits.
    return bf::ui::WidthToHoldText(*w, w->width()) == w->width();
}

} // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each one and around each
// data row. The helpers further down are plain private methods so that they are not run as tests.
// What the checks expect hangs on the language that initTestCase finds, so that has to come first.
class tst_WindowLanguage : public QObject, protected bf::test::DialogFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { SetUpDialog(); }
    void cleanup();

    void languageOfTheLocale_data();
    void languageOfTheLocale();

    void mainWindowTexts();
    void mainWindowMessages();
    void folderChooserTitle();
    void historyNeverHoldsTheBrowseItem();
    void viewerTexts();
    void aboutBoxTexts();
    void everyControlHasAToolTip();
    void nothingCutNothingOverlapping();

private:
    bool English() const { return m_language == WindowLanguage::English; }
    /// Under Japanese, the texts are exactly `japanese`; under English, none is Japanese.
    void CheckTexts(const QList<QPair<QString, QString>>& texts, const QStringList& japanese);
    void StartListing(int files);
    // The viewer returned stays owned by m_viewer: another call replaces it and cleanup destroys
    // it, so the pointer must not be kept beyond the test.
    CViewDlg* OpenViewer(bf::ui::ViewerLink link = {});
    void CheckLayout(const QWidget& window);

    // Only a starting value; initTestCase sets the real one before any test reads it.
    WindowLanguage m_language = WindowLanguage::Japanese;
    std::unique_ptr<CViewDlg> m_viewer;
};

void tst_WindowLanguage::initTestCase()
{
    // As the window's start-up does, from this run's locale.
    m_language = bf::ui::InstallWindowTranslations(*qApp);
    // An unset variable gives an empty array and fails the next check, so a run cannot pass
    // without saying what it expects. When initTestCase fails, Qt Test runs none of the tests.
    const QByteArray expected = qgetenv("BF_EXPECT_LANGUAGE");
    QVERIFY2(expected == "ja" || expected == "en", "BF_EXPECT_LANGUAGE names no language");
    QCOMPARE(English(), expected == "en");
    // Qt's own texts, such as the message boxes' buttons: Japanese from Qt's translations, or
    // Qt's English, with nothing of Qt's loaded.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"),
             English() ? QStringLiteral("&Yes") : QStringLiteral("はい(&Y)"));
    // Exactly one translator must belong to the application: the program's own English one under
    // English, and under Japanese a different file. This finds translators by their parent, so one
    // installed without the application as parent would not be counted.
    const QList<QTranslator*> translators = qApp->findChildren<QTranslator*>();
    QCOMPARE(translators.size(), 1);
    QCOMPARE(translators.front()->filePath().endsWith(QStringLiteral("/translations/brackenfold_en.qm")), English());
}

void tst_WindowLanguage::cleanup()
{
    // The viewer goes first, while the tree its pages lie in is still set up. In a test that
    // opened no viewer this does nothing.
    m_viewer.reset();
    TearDownDialog();
}

void tst_WindowLanguage::CheckTexts(const QList<QPair<QString, QString>>& texts, const QStringList& japanese)
{
    // Under English the list of Japanese texts is not used, and tool tips are checked along with
    // the rest. A failed check returns from this method only; the calling test carries on and must
    // ask currentTestFailed if it wants to stop.
    if (English()) {
        for (const auto& [where, text] : texts)
            QVERIFY2(!HasJapanese(text), qPrintable(where + QStringLiteral(": ") + text));
        return;
    }
    // Tool tips are left out here, so an expected text cannot be met by a tool tip that happens to
    // have the same words.
    QStringList shown;
    for (const auto& [where, text] : texts) {
        if (!where.endsWith(QStringLiteral("tool tip")))
            shown << text;
    }
    // The match is on the whole text, not on a part of it. Texts shown beyond the expected ones do
    // not fail the check.
    for (const QString& text : japanese)
        QVERIFY2(shown.contains(text), qPrintable(text));
}

void tst_WindowLanguage::StartListing(int files)
{
    // The names run from p0.htm upwards, so two files give p0.htm and p1.htm.
    QStringList names;
    for (int i = 0; i < files; ++i)
        names << QStringLiteral("p%1.htm").arg(i);
    MakeTree(Tree(), names);
    // The folder is remembered before the window starts, so that the window opens on it and lists
    // these files without anyone choosing a folder.
    RememberFolder(Tree());
    StartDialog();
    // The list fills while events are handled, so this waits for the count. The title is waited
    // for as well, until it has lost its dots in either language's form, because tests read the
    // title next.
    QTRY_COMPARE(List()->RowCount(), files);
    QTRY_VERIFY(!m_dlg->windowTitle().contains(QStringLiteral("...")) &&
                !m_dlg->windowTitle().contains(QStringLiteral("・・・")));
}

CViewDlg* tst_WindowLanguage::OpenViewer(bf::ui::ViewerLink link)
{
    MakeTree(Tree(), {QStringLiteral("a.htm")});
    // The result file carries the page's name behind "~clean_". The failure is fatal because
    // QVERIFY ends in a plain return, which does not compile in a method that returns a pointer.
    if (!bf::WriteFileBytes(Tree() + "/~clean_a.htm", "<p>\r\n</p>\r\n"))
        qFatal("no result file");
    m_viewer = std::make_unique<CViewDlg>(nullptr, std::move(link), Tree() + "/a.htm", Tree() + "/~clean_a.htm");
    // The unique_ptr owns the viewer. If closing the window deleted it as well, it would be
    // destroyed twice.
    m_viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    m_viewer->show();
    if (!QTest::qWaitForWindowExposed(m_viewer.get()))
        qWarning("the viewer was not exposed");
    return m_viewer.get();
}

// --- the locale

void tst_WindowLanguage::languageOfTheLocale_data()
{
    // A null array stands for a variable that is not set, an empty one for a variable set to
    // nothing. The last row depends on that difference.
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcMessages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<bool>("english");

    // Japanese is what remains when nothing asks for English, as this row and the German one show.
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << false;
    QTest::newRow("LANG=C") << QByteArray() << QByteArray() << QByteArray("C") << false;
    QTest::newRow("LANG=POSIX") << QByteArray() << QByteArray() << QByteArray("POSIX") << false;
    QTest::newRow("LANG=C.UTF-8") << QByteArray() << QByteArray() << QByteArray("C.UTF-8") << false;
    QTest::newRow("LANG=ja_JP.UTF-8") << QByteArray() << QByteArray() << QByteArray("ja_JP.UTF-8") << false;
    QTest::newRow("LANG=de_DE.UTF-8") << QByteArray() << QByteArray() << QByteArray("de_DE.UTF-8") << false;
    QTest::newRow("LANG=en_US.UTF-8") << QByteArray() << QByteArray() << QByteArray("en_US.UTF-8") << true;
    QTest::newRow("LANG=en_GB") << QByteArray() << QByteArray() << QByteArray("en_GB") << true;
    // The language part must be exactly "en": alone, or followed by a country, a code set or a
    // modifier, as in these rows. The rows for "eo" and "english" would catch a test of the first
    // letter or of the first two.
    QTest::newRow("LANG=en") << QByteArray() << QByteArray() << QByteArray("en") << true;
    QTest::newRow("LANG=en@quot") << QByteArray() << QByteArray() << QByteArray("en@quot") << true;
    QTest::newRow("LANG=eo (not en)") << QByteArray() << QByteArray() << QByteArray("eo.UTF-8") << false;
    QTest::newRow("LANG=english (not en)") << QByteArray() << QByteArray() << QByteArray("english") << false;
    // From here on the order of the variables is tested: LC_ALL before LC_MESSAGES before LANG.
    QTest::newRow("LC_MESSAGES over LANG")
        << QByteArray() << QByteArray("en_US.UTF-8") << QByteArray("ja_JP.UTF-8") << true;
    // C is a value like any other: it settles the matter and LANG is not asked, though it names
    // English.
    QTest::newRow("LC_MESSAGES=C over LANG=en")
        << QByteArray() << QByteArray("C") << QByteArray("en_US.UTF-8") << false;
    QTest::newRow("LC_ALL over both") << QByteArray("ja_JP.UTF-8") << QByteArray("en_US.UTF-8")
                                      << QByteArray("en_US.UTF-8") << false;
    QTest::newRow("LC_ALL=en over C") << QByteArray("en_CA.UTF-8") << QByteArray("C") << QByteArray("C") << true;
    // Empty values are passed over as if unset, so LANG decides.
    QTest::newRow("empty LC_ALL is unset") << QByteArray("") << QByteArray("") << QByteArray("en_US.UTF-8") << true;
}

void tst_WindowLanguage::languageOfTheLocale()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcMessages);
    QFETCH(QByteArray, lang);
    QFETCH(bool, english);
    // Gives a null pointer for an unset variable, as getenv does. It asks isNull and not isEmpty,
    // which would turn the empty values of the last row into unset ones. The pointers stay valid
    // because the fetched arrays live to the end of the test.
    const auto arg = [](const QByteArray& value) { return value.isNull() ? nullptr : value.constData(); };
    QCOMPARE(bf::ui::LanguageOfLocale(arg(lcAll), arg(lcMessages), arg(lang)) == WindowLanguage::English, english);
}

// --- the texts

void tst_WindowLanguage::mainWindowTexts()
{
    StartListing(2);
    // The count label may follow the list later, so it has its own wait before the texts are
    // taken.
    QTRY_VERIFY(Ctl<QLabel>(bf::ui::kIdCountLabel)->text().contains(QLatin1Char('2')));
    auto texts = TextsOf(*m_dlg);
    // The running texts, and the About entry of the context menu.
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    Ctl<QPushButton>(bf::ui::kIdStart)->click();
    // Read straight after the click, before the event loop runs again, so that the texts of the
    // running state are still up. They are added to the idle ones, and CheckTexts sees both.
    texts += TextsOf(*m_dlg);
    QTRY_VERIFY(!m_dlg->IsRunning());
    // Queued before the menu is asked for: sendEvent comes back only when the menu has closed, so
    // the menu has to be read and closed from inside its own event loop.
    QTimer::singleShot(0, this, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                texts.append({QStringLiteral("menu"), action->text()});
            menu->close();
        }
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5), m_dlg->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(m_dlg.get(), &menuEvent);
    CheckTexts(texts, {
                          QStringLiteral("Brackenfold　－対象ファイル 2件"),
                          QStringLiteral("START"),
                          QStringLiteral("STOP"),
                          QStringLiteral("全て選択"),
                          QStringLiteral("選択解除"),
                          QStringLiteral("字下げしない"),
                          QStringLiteral("タグ大文字"),
                          QStringLiteral("■字下げブロック"),
                          QStringLiteral("■前方改行タグ"),
                          QStringLiteral("■後方改行タグ"),
                          QStringLiteral("■ファイル一覧"),
                          QStringLiteral("(選択ファイル　2)"),
                          QStringLiteral("フォルダー"),
                          QStringLiteral("クリーニングするファイルをチェックし、STARTボタンを押してください。　"
                                         "リストをダブルクリックするとソースが表示されます。"),
                          QStringLiteral("クリーニングをしています。。。    （STOPボタンを押すと中止します）"),
                          QStringLiteral("サブフォルダも検索"),
                          QStringLiteral("全ての結果を適用"),
                          QStringLiteral("全ての結果を消去"),
                          QStringLiteral("サイズ優先"),
                          QStringLiteral("見易さ優先"),
                          QStringLiteral("ファイル名"),
                          QStringLiteral("処理前"),
                          QStringLiteral("処理後"),
                          QStringLiteral("フォルダ"),
                          QStringLiteral("参照..."),
                          QStringLiteral("バージョン情報 Brackenfold(&A)..."),
                      });
    // Pins the menu entry in both languages. CheckTexts alone would pass under English if no menu
    // had opened, since it only looks for Japanese.
    QVERIFY(texts.contains({QStringLiteral("menu"), English() ? QStringLiteral("&About Brackenfold...")
                                                              : QStringLiteral("バージョン情報 Brackenfold(&A)...")}));
}

void tst_WindowLanguage::mainWindowMessages()
{
    // The boxes the main window asks or tells, answered through the seam, the first shown for
    // real.
    StartListing(1);
    // No answer is set for the first click, so a real box opens. The closer shuts it without a
    // key, which must count as a refusal: no run may start.
    CBoxCloser closer(BoxClose::NoKey);
    Ctl<QPushButton>(bf::ui::kIdStart)->click();
    QTRY_VERIFY(closer.Closed());
    QVERIFY(!m_dlg->IsRunning());
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes); // start
    Ctl<QPushButton>(bf::ui::kIdStart)->click();
    QTRY_VERIFY(!m_dlg->IsRunning());
    // Refusing is enough, as only the question's text is wanted here.
    CMessageBoxes::SetNextAnswer(QMessageBox::No);
    Ctl<QPushButton>(bf::ui::kIdApplyAll)->click();
    // Typing into the tag list makes it differ from the saved one, so closing asks whether to
    // save. Cancel keeps the window open.
    Editor(bf::ui::kIdBlockTags)->setFocus();
    QTest::keyClicks(Editor(bf::ui::kIdBlockTags), "p");
    CMessageBoxes::SetNextAnswer(QMessageBox::Cancel);
    m_dlg->close();
    QList<QPair<QString, QString>> shown;
    for (const QString& text : CMessageBoxes::TakeShownTexts())
        shown.append({QStringLiteral("message"), text});

    // The search limit's box.
    m_dlg.reset();
    MakeTree(Tree(), {});
    // One page more than the limit, the smallest number that brings up the box.
    for (int i = 0; i < bf::kMaxListedPages + 1; ++i)
        QVERIFY(bf::WriteFileBytes(Tree() + "/f" + std::to_string(i) + ".htm", ""));
    // Set before the window starts, because the search begins with it and the box may come at any
    // time after.
    CMessageBoxes::SetNextAnswer(QMessageBox::Ok);
    StartDialog();
    QStringList limit;
    // Taking the texts removes them from the store and the condition is evaluated again and again,
    // so each take is added to the list instead of replacing it.
    QTRY_VERIFY(!(limit += CMessageBoxes::TakeShownTexts()).isEmpty());
    shown.append({QStringLiteral("limit"), limit.value(0)});
    CheckTexts(shown, {
                          QStringLiteral("クリーニングを開始しますか？　　"),
                          QStringLiteral("全ての処理結果をHTMLファイルに適用しても良いですか？　　"),
                          QStringLiteral("編集したタグリストを保存しますか？　　"),
                          QStringLiteral("対象ファイルが上限を超えました。　　"),
                      });
    // The box shown for real must have carried the same text that was recorded for it, which is
    // the first of the list.
    QCOMPARE(closer.Text(), shown.value(0).second);
    // The start question twice (closed, then answered with Yes), the apply question, the save
    // question and the limit: five. Any further box would show up here.
    QCOMPARE(shown.size(), 5);
    CMessageBoxes::Reset();
}

void tst_WindowLanguage::folderChooserTitle()
{
    // The chooser shown for real, read and cancelled.
    StartDialog();
    QString title;
    QTimer poll;
    // The emit below does not return while the chooser is open, so the timer, running in the
    // chooser's own event loop, reads the title and cancels.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            title = chooser->windowTitle();
            chooser->reject();
        }
    });
    poll.start(50);
    auto* box = Ctl<bf::ui::CFolderComboBox>(bf::ui::kIdFolderBox);
    // The browse item is the last one. Setting the index from code does not emit activated, which
    // Qt sends only for a user's choice, so the test emits it itself.
    box->setCurrentIndex(box->count() - 1);
    emit box->activated(box->count() - 1);
    poll.stop();
    // An empty title means that the timer never met a chooser.
    QVERIFY(!title.isEmpty());
    CheckTexts({{QStringLiteral("chooser"), title}}, {QStringLiteral("フォルダーを選択してください。")});
    CloseExpectingNoQuestion();
}

void tst_WindowLanguage::historyNeverHoldsTheBrowseItem()
{
    // The browse item in the window's language is no folder of the history.
    MakeTree(Tree(), {QStringLiteral("a/"), QStringLiteral("b/")});
    RememberFolder(Tree() + "/a");
    StartDialog();
    // Stands in for the chooser: the next request for a folder gets this one and no dialog opens.
    bf::ui::CFolderPicker::SetNextFolder(QString::fromStdString(Tree() + "/b"));
    auto* box = Ctl<bf::ui::CFolderComboBox>(bf::ui::kIdFolderBox);
    box->setCurrentIndex(box->count() - 1);
    emit box->activated(box->count() - 1);
    // The newest folder comes first and each line ends in CR LF. Comparing the whole file shows
    // that the browse item's text was not written between or after the two folders.
    QCOMPARE(bf::test::FileBytes(Home("Folder.txt")), QByteArray::fromStdString(Tree() + "/b\r\n" + Tree() + "/a\r\n"));
    // After a pick the browse item must still be the last one, where the box is expected to have
    // it.
    QCOMPARE(box->itemText(box->count() - 1), English() ? QStringLiteral("Browse...") : QStringLiteral("参照..."));
    CloseExpectingNoQuestion();
}

void tst_WindowLanguage::viewerTexts()
{
    bool running = true;
    bf::ui::ViewerLink link;
    // Reads the local by reference, so changing running below changes what the viewer is told.
    link.isRunning = [&running] { return running; };
    CViewDlg* viewer = OpenViewer(link);
    auto texts = TextsOf(*viewer);
    // The view button's caption names the other view, so the texts are read once before and once
    // after switching to get both captions.
    viewer->OnToggleView();
    texts += TextsOf(*viewer);
    CMessageBoxes::SetNextAnswer(QMessageBox::Ok);
    viewer->OnApply(); // while a run goes on
    running = false;
    // With no run going on, the viewer now asks before applying. The answer No leaves the page as
    // it is.
    CMessageBoxes::SetNextAnswer(QMessageBox::No);
    viewer->OnApply();
    for (const QString& text : CMessageBoxes::TakeShownTexts())
        texts.append({QStringLiteral("message"), text});
    CheckTexts(texts, {
                          QStringLiteral("閉じる"),
                          QStringLiteral("処理結果を\nHTMLに適用"),
                          QStringLiteral("■HTMLファイル"),
                          QStringLiteral("■処理結果"),
                          QStringLiteral("ブラウザで見る"),
                          QStringLiteral("ソースで見る"),
                          QStringLiteral("クリーニング中は処理結果を適用できません。　　"),
                          QStringLiteral("処理結果をHTMLファイルに適用しても良いですか？　　"),
                      });
    // Its first title, before the page's path takes its place.
    CViewDlg bare(nullptr, {}, Tree() + "/missing.htm", Tree() + "/~clean_missing.htm");
    // Neither of the two files was written, yet the title is the page's path.
    QCOMPARE(bare.windowTitle(), QString::fromStdString(Tree() + "/missing.htm"));
}

void tst_WindowLanguage::aboutBoxTexts()
{
    CAboutDlg about;
    CheckTexts(TextsOf(about), {
                                   QStringLiteral("バージョン情報 Brackenfold"),
                                   QStringLiteral("Brackenfold Version " BRACKENFOLD_VERSION),
                                   QStringLiteral("Copyright (C) 2026 The Brackenfold developers"),
                                   QStringLiteral("Brackenfoldホームページ"),
                                   QStringLiteral("OK"),
                               });
    // The title is pinned in both languages, since under English CheckTexts would accept any text
    // without Japanese.
    QCOMPARE(about.windowTitle(),
             English() ? QStringLiteral("About Brackenfold") : QStringLiteral("バージョン情報 Brackenfold"));
}

// --- tool tips and layout

void tst_WindowLanguage::everyControlHasAToolTip()
{
    StartDialog();
    CViewDlg* viewer = OpenViewer();
    CAboutDlg about;
    const QList<QWidget*> windows{m_dlg.get(), viewer};
    // Every control of these two windows is checked. The about box is left out of the loop, and
    // only its button and its link are looked up below.
    for (const QWidget* window : windows) {
        for (const QWidget* control : ControlsOf(*window))
            QVERIFY2(!control->toolTip().isEmpty(), qPrintable(NameOf(control)));
    }
    for (const int id : {bf::ui::kIdAboutOk, bf::ui::kIdHomePageLink})
        QVERIFY(!bf::ui::FindControl<QWidget>(about, id)->toolTip().isEmpty());
    // A label and the box it names say the same.
    QCOMPARE(Ctl<QLabel>(bf::ui::kIdFolderLabel)->toolTip(), Ctl<QWidget>(bf::ui::kIdFolderBox)->toolTip());
    // Guards against one and the same tip being set on everything, which the checks above would
    // let through.
    QVERIFY(Ctl<QWidget>(bf::ui::kIdStart)->toolTip() != Ctl<QWidget>(bf::ui::kIdFolderBox)->toolTip());
    CloseExpectingNoQuestion();
}

void tst_WindowLanguage::CheckLayout(const QWidget& window)
{
    const QList<QWidget*> controls = ControlsOf(window);
    for (const QWidget* control : controls) {
        // Hidden controls and those of no width are passed over. A child counts as visible only
        // when its window is shown, so a window must be shown before it is handed in or nothing is
        // checked.
        if (!control->isVisible() || control->width() == 0)
            continue;
        QVERIFY2(HoldsItsText(control), qPrintable(NameOf(control)));
        QVERIFY2(window.rect().contains(control->geometry()), qPrintable(NameOf(control)));
        for (const QWidget* other : controls) {
            // The viewer's text and rendered views of a page share one place, the one on top
            // showing.
            const bool twoViews = (control->inherits("bf::ui::CHtml_ie") && other->inherits("bf::ui::CTagEdit")) ||
                                  (other->inherits("bf::ui::CHtml_ie") && control->inherits("bf::ui::CTagEdit"));
            if (other == control || !other->isVisible() || other->width() == 0 || twoViews)
                continue;
            // A label or a check box may reach into the box below it by a descender.
            const QRect overlap = DrawnRect(control) & DrawnRect(other);
            QVERIFY2(overlap.isEmpty() || overlap.height() <= 2,
                     qPrintable(NameOf(control) + QStringLiteral(" / ") + NameOf(other)));
        }
    }
}

void tst_WindowLanguage::nothingCutNothingOverlapping()
{
    StartListing(1);
    // The layout is judged at the smallest size the window may have, frame included, where room is
    // scarcest. Should the window open larger, the checks would prove less, so the size is checked
    // first.
    QCOMPARE(m_dlg->frameGeometry().size(), QSize(CMainDlg::kMinOuterWidth, CMainDlg::kMinOuterHeight));
    CheckLayout(*m_dlg);
    // A failure inside CheckLayout ends only that method, so the test has to stop itself here.
    if (QTest::currentTestFailed())
        return;
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    Ctl<QPushButton>(bf::ui::kIdStart)->click();
    CheckLayout(*m_dlg); // the running texts
    QTRY_VERIFY(!m_dlg->IsRunning());
    CViewDlg* viewer = OpenViewer();
    QCOMPARE(viewer->frameGeometry().size(), QSize(CViewDlg::kMinOuterWidth, CViewDlg::kMinOuterHeight));
    CheckLayout(*viewer);
    // The same checks again with the other view on top and the button's other caption.
    viewer->OnToggleView();
    CheckLayout(*viewer);
    CAboutDlg about;
    // Shown first because CheckLayout passes over controls that are not visible.
    about.show();
    CheckLayout(about);
    CMessageBoxes::Reset();
    CloseExpectingNoQuestion();
}

int main(int argc, char** argv)
{
    // Written by hand instead of QTEST_MAIN, which would create the application itself and leave
    // no place for this call before it.
    bf::ui::CHtml_ie::PrepareApplication();
    QApplication app(argc, argv);
    tst_WindowLanguage test;
    // The result is the number of failed tests, so the process ends with 0 only if none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowLanguage.moc"

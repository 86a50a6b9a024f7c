// SPDX-License-Identifier: MIT
// The viewer as a user meets it: opened from the main window's list, read, typed at, switched
// between its views, resized and applied, with the settings folder in a fresh temporary folder.
#include "job/PageState.h"
#include "job/ResultFiles.h"
#include "support/Files.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/ui/main/DialogFixture.h"
#include "ui/main/CFileListCtrl.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/CTagEdit.h"
#include "ui/platform/CMessageBoxes.h"
#include "ui/platform/Text.h"
#include "ui/viewer/CHtml_ie.h"
#include "ui/viewer/CViewDlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>

using bf::test::FileBytes;
using bf::test::MakeTree;
using bf::ui::CFileListCtrl;
using bf::ui::CHtml_ie;
using bf::ui::CMessageBoxes;
using bf::ui::CTagEdit;
using bf::ui::CViewDlg;
using bf::ui::FromLocal8Bit;

namespace {

// The two wide spaces at the end belong to the text. The tests compare whole strings, so they have
// to match what the message box shows to the last character.
const QString kApplyQuestion = QStringLiteral("処理結果をHTMLファイルに適用しても良いですか？　　");
const QString kApplyAllQuestion = QStringLiteral("全ての処理結果をHTMLファイルに適用しても良いですか？　　");
// The button names the view a click leads to, not the one on screen: this text shows while the
// source is visible, and the next one while the browsers are.
const QString kBrowserViewText = QStringLiteral("ブラウザで見る");
const QString kSourceViewText = QStringLiteral("ソースで見る");

/// The page's title once it has loaded; empty if it never does.
QString TitleWhenLoaded(QWebEngineView* view)
{
    // Scripts of the page run while it loads, and a title they set arrives before the load ends.
    if (!QTest::qWaitFor([view] { return !view->page()->isLoading() && !view->title().isEmpty(); }, 60000))
        qWarning("the page did not finish loading");
    return view->title();
}

} // namespace

// QObject has to be the first base, as moc requires. The fixture supplies the main window, its
// list and the temporary folders that the tests reach through m_dlg, List(), Tree() and Home().
// QTest calls init() and cleanup() around each test and around each data row, so every row starts
// with fresh ones.
class tst_CViewDlg : public QObject, protected bf::test::DialogFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // What the viewer shows.
    void textsDecodedAsTheEngineReadsThePage_data();
    void textsDecodedAsTheEngineReadsThePage();
    void missingFilesDisableTheirBox_data();
    void missingFilesDisableTheirBox();
    void keysNeverChangeTheBoxes();
    void toggleSwitchesViewAndButtonText();
    void textKeepsOffTheSidesOnly();

    // Size and layout.
    void handEditedSizeFileRoundTrip();
    void sizeNeverBelowTheMinimum();
    void layoutFollowsTheOuterWidth_data();
    void layoutFollowsTheOuterWidth();

    // Opening from the list and applying.
    void doubleClickedRowsOpenOneViewerEach();
    void applyReplacesAnUncheckedRow();
    void applyAfterApplyAllChangesNothing();
    void applyKeepsAPageSavedSinceItWasRead_data();
    void applyKeepsAPageSavedSinceItWasRead();
    void applyWaitsForTheRunToEnd();
    void applyLeavesAPageWithASecondName();
    void closingDeletesTheViewer();
    void pageScriptsRunOnlyWhenTurnedOn_data();
    void pageScriptsRunOnlyWhenTurnedOn();

private:
    /// A viewer of two files in the temporary folder, without a main window.
    CViewDlg* OpenLoose(const std::string& source, const std::string& result);
    // Hands back the viewer it was given, so that calls can be nested as Show(OpenLoose(...)).
    CViewDlg* Show(CViewDlg* viewer);
    /// The main window listing a tree of a.htm with its result, and b.htm.
    void StartWithResults();
    /// Opens the viewer of `row` as a double click on the list does.
    CViewDlg* OpenFromList(int row);
    // The size with the window's frame. The saved size and the layout rules are stated in these
    // outer numbers, while QWidget::resize sets the size without the frame.
    static QSize Outer(const QWidget* w) { return w->frameGeometry().size(); }
    // Takes the frame's share off before resizing. If the frame adds 2 by 30 pixels, an outer size
    // of 900 x 650 becomes resize(898, 620). The viewer has to be shown first, because the frame
    // is not known before that.
    static void ResizeOuter(QWidget* w, const QSize& outer) { w->resize(outer - (Outer(w) - w->size())); }

    template <class T>
    static T* Part(const CViewDlg* viewer, int id)
    {
        // The viewer's controls are named "ctl" and their number, so they are found by id without
        // access to its members. The type has to match too. A miss stops the whole program,
        // because every caller uses the pointer at once.
        T* widget = viewer->findChild<T*>(QStringLiteral("ctl%1").arg(id));
        if (widget == nullptr)
            qFatal("no viewer control %d", id);
        return widget;
    }
    static CTagEdit* SourceBox(const CViewDlg* v) { return Part<CTagEdit>(v, bf::ui::kIdViewSource); }
    static CTagEdit* ResultBox(const CViewDlg* v) { return Part<CTagEdit>(v, bf::ui::kIdViewResult); }

    // Viewers without a parent, which this class has to delete itself. A QPointer turns null when
    // its viewer is deleted some other way, so cleanup() cannot delete one twice.
    QList<QPointer<CViewDlg>> m_loose;
};

void tst_CViewDlg::init()
{
    SetUpDialog();
}

// Also runs after a failed test, so viewers left open by an early return are removed too. They go
// before the fixture is taken down.
void tst_CViewDlg::cleanup()
{
    for (const QPointer<CViewDlg>& viewer : m_loose)
        delete viewer.data();
    m_loose.clear();
    TearDownDialog();
}

// Neither a parent nor a main window is passed. The viewer is not shown here: some tests look at
// what the constructor alone has set up, and the others pass it to Show().
CViewDlg* tst_CViewDlg::OpenLoose(const std::string& source, const std::string& result)
{
    auto* viewer = new CViewDlg(nullptr, nullptr, source, result);
    m_loose.append(viewer);
    return viewer;
}

CViewDlg* tst_CViewDlg::Show(CViewDlg* viewer)
{
    viewer->show();
    viewer->activateWindow();
    // Mouse clicks, the frame size and visibility all depend on the window really being on screen.
    // A timeout only warns, and the checks that follow then tell what is wrong.
    if (!QTest::qWaitForWindowExposed(viewer))
        qWarning("the viewer was not exposed");
    return viewer;
}

void tst_CViewDlg::StartWithResults()
{
    MakeTree(Tree(), {QStringLiteral("a.htm"), QStringLiteral("b.htm")});
    QVERIFY(bf::WriteFileBytes(Tree() + "/a.htm", "<P>old</P>\r\n"));
    // This text is 17 bytes long with its line ends and tab, and the page's old text is 12. The
    // list shows these sizes, so a 17 in a column tells that the result is meant.
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Tree() + "/a.htm"), "<p>\r\n\tnew\r\n</p>\r\n"));
    RememberFolder(Tree(), "SUBFOLDER=FALSE\r\n");
    StartDialog();
    WaitForSearch();
    // The tests address rows by number, so the order is checked here once for all of them.
    QCOMPARE(RowNames(), (QStringList{QStringLiteral("a.htm"), QStringLiteral("b.htm")}));
    QCOMPARE(List()->AfterText(0), QStringLiteral("17")); // the result left from before
}

// Sends the signal the list emits for a double click and returns the viewer that was not there
// before. Comparing with the earlier set is needed because a row may already have a viewer open.
// The new one is looked for right after the signal, so it has to be created before emit returns.
CViewDlg* tst_CViewDlg::OpenFromList(int row)
{
    const QList<CViewDlg*> before = m_dlg->findChildren<CViewDlg*>();
    emit List()->OpenViewerRequested(row);
    for (CViewDlg* viewer : m_dlg->findChildren<CViewDlg*>()) {
        if (!before.contains(viewer)) {
            if (!QTest::qWaitForWindowExposed(viewer))
                qWarning("the viewer was not exposed");
            return viewer;
        }
    }
    // No new viewer appeared. Callers check for this before they use the pointer.
    return nullptr;
}

// --- what the viewer shows

void tst_CViewDlg::textsDecodedAsTheEngineReadsThePage_data()
{
    // Raw bytes on one side, the text expected in the box on the other. The expected text has a
    // plain \n where the file has \r\n, as the box joins its lines that way.
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("shown");

    // Mixes both lengths of character in this encoding: eight bytes give five characters, three of
    // two bytes and two half-width kana of one byte.
    QTest::newRow("Shift_JIS declared") << QByteArrayLiteral("<meta charset=\"Shift_JIS\">\r\n"
                                                             "<p>\x93\xFA\x96\x7B\x8C\xEA\xB6\xC5</p>\r\n")
                                        << QStringLiteral("<meta charset=\"Shift_JIS\">\n<p>日本語ｶﾅ</p>\n");
    QTest::newRow("EUC-JP declared") << QByteArrayLiteral("<meta charset=euc-jp>\n<p>\xC6\xFC\xCB\xDC\xB8\xEC</p>\n")
                                     << QStringLiteral("<meta charset=euc-jp>\n<p>日本語</p>\n");
    // Without a declaration the bytes alone have to tell the encoding. Here a half-width kana
    // takes two bytes, so the same five characters need ten.
    QTest::newRow("EUC-JP undeclared") << QByteArrayLiteral("<p>\xC6\xFC\xCB\xDC\xB8\xEC\x8E\xB6\x8E\xC5</p>\r\n")
                                       << QStringLiteral("<p>日本語ｶﾅ</p>\n");
    // Has no line end after the last tag, and none may be added.
    QTest::newRow("UTF-8 declared") << QByteArrayLiteral("<meta charset=utf-8>\r\n<p>\xE6\x97\xA5\xE6\x9C\xAC</p>")
                                    << QStringLiteral("<meta charset=utf-8>\n<p>日本</p>");
    QTest::newRow("UTF-8 undeclared") << QByteArrayLiteral("<p>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E</p>\r\n")
                                      << QStringLiteral("<p>日本語</p>\n");
    // The three bytes of the mark tell the encoding and must not show up as a character in front
    // of the text.
    QTest::newRow("UTF-8 byte-order mark")
        << QByteArrayLiteral("\xEF\xBB\xBF<p>\xE6\x97\xA5</p>\r\n") << QStringLiteral("<p>日</p>\n");
    // A byte that belongs to no character stands for itself; the text after it is all there.
    QTest::newRow("bad byte in UTF-8") << QByteArrayLiteral("<meta charset=utf-8>\n<p>a\xFFz \xE6\x97\xA5</p>\n")
                                       << QStringLiteral("<meta charset=utf-8>\n<p>a\uFFFDz 日</p>\n");
    // The line end right after the bad byte has to survive. A decoder that took the byte for the
    // first half of a pair could swallow it, and the two lines would run together.
    QTest::newRow("bad byte in Shift_JIS") << QByteArrayLiteral("<meta charset=shift_jis>\n<p>\xFF\n\x93\xFA</p>\n")
                                           << QStringLiteral("<meta charset=shift_jis>\n<p>\uFFFD\n日</p>\n");
    // The same for a page without a declaration: one bad byte must not stop the rest from being
    // recognised, and the character on the next line has to come out whole.
    QTest::newRow("bad byte in EUC-JP") << QByteArrayLiteral("<p>\xC6\xFC\xFF\n\xCB\xDC</p>\n")
                                        << QStringLiteral("<p>日\uFFFD\n本</p>\n");
    // An empty file is still a file: its text is empty, but its box stays enabled, unlike the box
    // of a missing one.
    QTest::newRow("empty") << QByteArray() << QString();
}

// Sends the same bytes through the viewer and through PageTextOf() and expects the same text from
// both.
void tst_CViewDlg::textsDecodedAsTheEngineReadsThePage()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, shown);

    const std::string source = Home("page.htm");
    const std::string result = bf::ResultPathOf(Home("page.htm"));
    QVERIFY(bf::WriteFileBytes(source, page.toStdString()));
    // The result gets a comment added, so the test notices if the two boxes were swapped or filled
    // from one file. It is plain ASCII, which reads the same in all the encodings used here.
    QVERIFY(bf::WriteFileBytes(result, page.toStdString() + "<!-- -->"));
    CViewDlg* viewer = OpenLoose(source, result);
    // The viewer has not been shown, so the texts have to be in the boxes when the constructor
    // returns.
    QCOMPARE(SourceBox(viewer)->toPlainText(), shown);
    QCOMPARE(ResultBox(viewer)->toPlainText(), shown + QStringLiteral("<!-- -->"));
    QCOMPARE(bf::ui::PageTextOf(page.toStdString()), shown);
    QVERIFY(SourceBox(viewer)->isEnabled());
    QVERIFY(ResultBox(viewer)->isEnabled());
    QVERIFY(Part<QPushButton>(viewer, bf::ui::kIdViewApply)->isEnabled());
    QCOMPARE(viewer->windowTitle(), FromLocal8Bit(source));
}

// The fourth combination, with both files there, is covered by the test above.
void tst_CViewDlg::missingFilesDisableTheirBox_data()
{
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<bool>("withResult");

    QTest::newRow("no result") << true << false;
    QTest::newRow("no source") << false << true;
    QTest::newRow("neither") << false << false;
}

void tst_CViewDlg::missingFilesDisableTheirBox()
{
    QFETCH(bool, withSource);
    QFETCH(bool, withResult);

    // The name is not plain ASCII, so the caption check below also covers the conversion of the
    // path from the local encoding.
    const std::string source = Home("日本.htm");
    const std::string result = bf::ResultPathOf(Home("日本.htm"));
    if (withSource)
        QVERIFY(bf::WriteFileBytes(source, "<p>s</p>\n"));
    if (withResult)
        QVERIFY(bf::WriteFileBytes(result, "<p>r</p>\n"));
    CViewDlg* viewer = Show(OpenLoose(source, result));
    QCOMPARE(SourceBox(viewer)->isEnabled(), withSource);
    QCOMPARE(SourceBox(viewer)->toPlainText(), withSource ? QStringLiteral("<p>s</p>\n") : QString());
    QCOMPARE(ResultBox(viewer)->isEnabled(), withResult);
    QCOMPARE(ResultBox(viewer)->toPlainText(), withResult ? QStringLiteral("<p>r</p>\n") : QString());
    // Apply depends on the result alone. In the row "no source" it is enabled although there is no
    // page to show.
    QCOMPARE(Part<QPushButton>(viewer, bf::ui::kIdViewApply)->isEnabled(), withResult);
    // The caption is the page's full path, even for a page that is not there.
    QCOMPARE(viewer->windowTitle(), FromLocal8Bit(source));
}

// Sends each box typed keys, editing shortcuts and input-method text and expects the text, the
// caret and the clipboard to stay as they were. Selecting with the mouse and copying through the
// menu then has to work, so the boxes are readable but deaf to keys.
void tst_CViewDlg::keysNeverChangeTheBoxes()
{
    const std::string source = Home("a.htm");
    const std::string result = bf::ResultPathOf(Home("a.htm"));
    QVERIFY(bf::WriteFileBytes(source, "<p>one</p>\n<p>two</p>\n"));
    QVERIFY(bf::WriteFileBytes(result, "<p>\n\tone\n</p>\n"));
    CViewDlg* viewer = Show(OpenLoose(source, result));
    // A known text on the clipboard: if Ctrl+C worked it would be replaced, and if Ctrl+V worked
    // it would turn up in the box.
    QApplication::clipboard()->setText(QStringLiteral("before"));

    for (CTagEdit* box : {SourceBox(viewer), ResultBox(viewer)}) {
        const QString text = box->toPlainText();
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("xyz"));
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_Right);
        // Select all comes before copy on purpose. With nothing selected, copy would leave the
        // clipboard alone even if the shortcut got through.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        // Japanese input arrives as a committed string in an event of its own and not as key
        // presses, so refusing keys would not be enough to stop it.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("日本"));
        QCoreApplication::sendEvent(box, &commit);
        QCOMPARE(box->toPlainText(), text);
        QCOMPARE(box->textCursor().position(), 0); // the arrow key did not move it
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        // Sent to the viewer itself, because that is where a dialog's own handling of Escape would
        // close it.
        QTest::keyClick(viewer, Qt::Key_Escape);
        QVERIFY(viewer->isVisible()); // neither Enter nor Escape closed it

        // A mouse selection is copied through the box's own menu.
        const QPoint start = box->cursorRect(box->textCursor()).center();
        // Starts the drag at the caret, which still stands at position 0, so the selection has to
        // be a beginning of the text.
        QTest::mousePress(box->viewport(), Qt::LeftButton, {}, start);
        QTextCursor end = box->textCursor();
        // Four characters in. In the source box that is "<p>o"; in the result box it is "<p>" and
        // the line end after it, so there the selection crosses into the second line.
        end.setPosition(4);
        QTest::mouseMove(box->viewport(), box->cursorRect(end).center());
        QTest::mouseRelease(box->viewport(), Qt::LeftButton, {}, box->cursorRect(end).center());
        // QTextCursor gives line breaks in a selection as paragraph separators. They are turned
        // into \n so that the text can be compared with toPlainText() and with the clipboard.
        const QString selected = box->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        QVERIFY2(!selected.isEmpty(), "the mouse selected nothing");
        QVERIFY2(text.startsWith(selected), qPrintable(selected));
        // The box hands the menu over to the caller, and the unique_ptr deletes it at the end of
        // the round.
        std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        // Found by the object name Qt gives the action, because the visible text depends on the
        // language.
        QAction* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"));
        QVERIFY(copy != nullptr);
        QVERIFY(copy->isEnabled());
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), selected);
        // Puts the known text back, so that the second box is tested from the same start as the
        // first.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        box->moveCursor(QTextCursor::Start);
    }
}

void tst_CViewDlg::textKeepsOffTheSidesOnly()
{
    // One line far wider than either box, so that it scrolls to its end.
    const std::string line(400, 'x');
    // The source ends with a line end and the result does not, so the margins are checked for both
    // kinds of ending.
    QVERIFY(bf::WriteFileBytes(Home("a.htm"), line + "\n"));
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Home("a.htm")), line));
    CViewDlg* viewer = Show(OpenLoose(Home("a.htm"), bf::ResultPathOf(Home("a.htm"))));
    for (CTagEdit* box : {SourceBox(viewer), ResultBox(viewer)}) {
        // A vertical scroll bar would take its width from the right side, and the distance
        // measured there would no longer be the margin.
        QVERIFY(!box->verticalScrollBar()->isVisible());
        const QRect inside = box->contentsRect(); // within the border
        // Where the text is drawn, in the box: the caret at the start and at the end.
        const auto caretAt = [box](QTextCursor::MoveOperation where) {
            // Moves the caret, scrolls it into view and reads its place. cursorRect() counts from
            // the viewport, which the margins push inwards, so the point is mapped to the box
            // before it is compared with the inside of the border.
            box->moveCursor(where);
            box->ensureCursorVisible();
            const QRect caret = box->cursorRect();
            return QRect(box->viewport()->mapTo(box, caret.topLeft()), caret.size());
        };
        const QRect start = caretAt(QTextCursor::Start);
        // With a border of 2 pixels the inside begins at x = 2, and the caret's centre has to be
        // at x = 12. Above the text there is no gap at all.
        QCOMPARE(start.center().x() - inside.left(), 10);
        QCOMPARE(start.top() - inside.top(), 0);
        // The end of the line is used and not the end of the text: in the source box the latter
        // would be the empty line after the line end, where nothing needs to scroll.
        const QRect end = caretAt(QTextCursor::EndOfLine); // of the first line
        QVERIFY2(box->horizontalScrollBar()->value() > 0, "the line did not scroll");
        // Scrolled to the end of the line, the caret stands just past the text area's last pixel.
        QCOMPARE(inside.right() + 1 - end.center().x(), 10);
    }
}

// Only the source file exists here, so switching has to work without a result as well.
void tst_CViewDlg::toggleSwitchesViewAndButtonText()
{
    const std::string source = Home("a.htm");
    QVERIFY(bf::WriteFileBytes(source, "<p>a</p>\n"));
    CViewDlg* viewer = Show(OpenLoose(source, bf::ResultPathOf(Home("a.htm"))));
    auto* toggle = Part<QPushButton>(viewer, bf::ui::kIdViewToggle);
    auto* sourceBrowser = Part<CHtml_ie>(viewer, bf::ui::kIdViewSourceBrowser);
    auto* resultBrowser = Part<CHtml_ie>(viewer, bf::ui::kIdViewResultBrowser);
    // The places are taken while the text is shown. The browsers later have to fill exactly the
    // same ones, and the boxes have to return to them.
    const QRect sourcePlace = SourceBox(viewer)->geometry();
    const QRect resultPlace = ResultBox(viewer)->geometry();
    QCOMPARE(toggle->text(), kBrowserViewText);
    QVERIFY(!viewer->IsBrowserView());

    // The second round starts from a viewer that has been switched there and back, and shows that
    // nothing of the first one stays behind.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(viewer->IsBrowserView());
        QCOMPARE(toggle->text(), kSourceViewText);
        // isHidden() asks whether the box itself was hidden, whatever its parents do.
        QVERIFY(SourceBox(viewer)->isHidden());
        QVERIFY(ResultBox(viewer)->isHidden());
        QCOMPARE(sourceBrowser->geometry(), sourcePlace);
        QCOMPARE(resultBrowser->geometry(), resultPlace);

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!viewer->IsBrowserView());
        QCOMPARE(toggle->text(), kBrowserViewText);
        QVERIFY(SourceBox(viewer)->isVisible());
        QVERIFY(ResultBox(viewer)->isVisible());
        QCOMPARE(SourceBox(viewer)->geometry(), sourcePlace);
        // The browsers are put away by a size of 0 x 0 and not by moving them off the window;
        // CHtml_ie hides its view at that size.
        QCOMPARE(sourceBrowser->geometry().size(), QSize(0, 0));
        QCOMPARE(resultBrowser->geometry().size(), QSize(0, 0));
        QCOMPARE(SourceBox(viewer)->toPlainText(), QStringLiteral("<p>a</p>\n"));
    }
}

// --- size and layout

void tst_CViewDlg::handEditedSizeFileRoundTrip()
{
    const std::string file = Home("HtmlViewer.ini");
    // A file as someone might leave it after editing: foreign keys, blanks around a key and its
    // value, mixed case, a line without an equals sign, one without a key, and an empty one. Both
    // sizes still have to be found.
    QVERIFY(bf::WriteFileBytes(file, "OTHER=keep me\r\n"
                                     " width = 800 \r\n"
                                     "a line without equals\r\n"
                                     "HeIgHt=600\r\n"
                                     "=no key\r\n"
                                     "\r\n"
                                     "LAST=1\r\n"));
    // The two page files do not exist. This test is about the window's size, which does not depend
    // on them.
    CViewDlg* viewer = Show(OpenLoose(Home("a.htm"), bf::ResultPathOf(Home("a.htm"))));
    QCOMPARE(Outer(viewer), QSize(800, 600));
    QVERIFY(FileBytes(file).startsWith("OTHER=keep me\r\n width = 800")); // opening writes nothing

    // Moving alone writes nothing either.
    viewer->move(viewer->pos() + QPoint(15, 10));
    // Gives the move event time to arrive. Without the wait, the check would pass even if moving
    // did write the file.
    QTest::qWait(20);
    QVERIFY(FileBytes(file).startsWith("OTHER=keep me\r\n width = 800"));

    ResizeOuter(viewer, QSize(900, 650));
    QCOMPARE(Outer(viewer), QSize(900, 650));
    // What a rewrite makes of the file: the two sizes get their plain form where they stood, OTHER
    // and LAST keep their text and place, and the lines that are no key with a value are gone.
    QCOMPARE(FileBytes(file), QByteArrayLiteral("OTHER=keep me\r\nWIDTH=900\r\nHEIGHT=650\r\nLAST=1\r\n"));
    // No second file whose name begins with "~" may be left beside the real one.
    QVERIFY(!bf::test::Exists(Home("~HtmlViewer.ini")));
    QCOMPARE(viewer->SavedWidth(), 900);

    // A second viewer opened later takes that size.
    CViewDlg* second = Show(OpenLoose(Home("b.htm"), bf::ResultPathOf(Home("b.htm"))));
    QCOMPARE(Outer(second), QSize(900, 650));
}

// The minimum of 665 x 468 holds for sizes read from the file, for resizing by hand and for a
// start without a file.
void tst_CViewDlg::sizeNeverBelowTheMinimum()
{
    const std::string file = Home("HtmlViewer.ini");
    QVERIFY(bf::WriteFileBytes(file, "WIDTH=300\r\nHEIGHT=-5\r\n"));
    CViewDlg* viewer = Show(OpenLoose(Home("a.htm"), bf::ResultPathOf(Home("a.htm"))));
    // 300 is too small and -5 is no size at all, and each is raised to its own minimum.
    QCOMPARE(Outer(viewer), QSize(665, 468));
    // Made larger first on purpose. The window stands at its minimum, so shrinking it straight
    // away would change nothing and nothing would be saved.
    ResizeOuter(viewer, QSize(700, 500));
    ResizeOuter(viewer, QSize(400, 300));
    QCOMPARE(Outer(viewer), QSize(665, 468));
    // The file holds the size the window really got, not the 400 x 300 that was asked for.
    QCOMPARE(FileBytes(file), QByteArrayLiteral("WIDTH=665\r\nHEIGHT=468\r\n"));

    // Without a file: the minimum, and a new file holds just the two lines.
    QVERIFY(bf::RemoveFile(file));
    CViewDlg* second = Show(OpenLoose(Home("a.htm"), bf::ResultPathOf(Home("a.htm"))));
    QCOMPARE(Outer(second), QSize(665, 468));
    // Opening a viewer does not create the file; a change of size does, in the next step.
    QVERIFY(!bf::test::Exists(file));
    ResizeOuter(second, QSize(700, 480));
    QCOMPARE(FileBytes(file), QByteArrayLiteral("WIDTH=700\r\nHEIGHT=480\r\n"));
}

// 665 and 801 are odd, so halving the width minus 120 leaves a remainder. That shows which way the
// layout rounds.
void tst_CViewDlg::layoutFollowsTheOuterWidth_data()
{
    QTest::addColumn<QSize>("outer");
    QTest::newRow("minimum") << QSize(665, 468);
    QTest::newRow("odd width") << QSize(801, 555);
    QTest::newRow("large") << QSize(1200, 900);
}

// Recomputes the place of each control from the outer size and compares. The edges are given as
// distances from the right and bottom of the outer size, so the controls keep them at every width.
void tst_CViewDlg::layoutFollowsTheOuterWidth()
{
    QFETCH(QSize, outer);
    CViewDlg* viewer = Show(OpenLoose(Home("a.htm"), bf::ResultPathOf(Home("a.htm"))));
    QTest::mouseClick(Part<QPushButton>(viewer, bf::ui::kIdViewToggle), Qt::LeftButton); // browsers too
    ResizeOuter(viewer, outer);
    QCOMPARE(Outer(viewer), outer);
    const int W = outer.width();
    const int H = outer.height();
    // The left edge of the result column. Whole-number division drops the half: 665 gives 272, 801
    // gives 340 (from 681), and 1200 gives 540.
    const int M = (W - 120) / 2;
    for (int id : {bf::ui::kIdViewClose, bf::ui::kIdViewApply, bf::ui::kIdViewToggle}) {
        const QRect g = Part<QPushButton>(viewer, id)->geometry();
        // At the minimum width the three buttons start at 561 and end at 647.
        QCOMPARE(g.left(), W - 104);
        QCOMPARE(g.width(), 86);
    }
    const QRect icon = Part<QLabel>(viewer, bf::ui::kIdViewIcon)->geometry();
    QCOMPARE(icon.left(), W - 80);
    QCOMPARE(icon.width(), 32);
    const QRect label = Part<QLabel>(viewer, bf::ui::kIdViewResultLabel)->geometry();
    QCOMPARE(label.left(), M);
    // Left plus width is the first pixel after the control. QRect::right() would give one less,
    // for historical reasons in Qt.
    QCOMPARE(label.left() + label.width(), W - 112);
    const QRect result = ResultBox(viewer)->geometry();
    // At 665 x 468 the result box runs from 272 to 553 and ends at 424 from the top. The source
    // box ends at 264, which leaves a gap of 8 between them.
    QCOMPARE(result.left(), M);
    QCOMPARE(result.left() + result.width(), W - 112);
    QCOMPARE(result.top() + result.height(), H - 44);
    const QRect source = SourceBox(viewer)->geometry();
    QCOMPARE(source.left() + source.width(), M - 8);
    QCOMPARE(source.top() + source.height(), H - 44);
    // Compared with the boxes' places and not with numbers, so box and browser cannot drift apart.
    // This needs the browser view that was switched on above, as the browsers are 0 x 0 otherwise.
    QCOMPARE(Part<CHtml_ie>(viewer, bf::ui::kIdViewResultBrowser)->geometry(), result);
    QCOMPARE(Part<CHtml_ie>(viewer, bf::ui::kIdViewSourceBrowser)->geometry(), source);
}

// --- opening from the list and applying

void tst_CViewDlg::doubleClickedRowsOpenOneViewerEach()
{
    StartWithResults();
    CViewDlg* first = OpenFromList(0);
    CViewDlg* second = OpenFromList(1);
    CViewDlg* third = OpenFromList(0);
    QVERIFY(first && second && third);
    // The viewers are children of the main window, so this count covers all that are open.
    QCOMPARE(m_dlg->findChildren<CViewDlg*>().size(), 3);
    for (CViewDlg* viewer : {first, second, third})
        QVERIFY(viewer->isVisible());
    QCOMPARE(first->windowTitle(), FromLocal8Bit(Tree() + "/a.htm"));
    QCOMPARE(second->windowTitle(), FromLocal8Bit(Tree() + "/b.htm"));
    QCOMPARE(ResultBox(first)->toPlainText(), QStringLiteral("<p>\n\tnew\n</p>\n"));
    // b.htm has no result, so there is nothing to apply.
    QVERIFY(!Part<QPushButton>(second, bf::ui::kIdViewApply)->isEnabled());
    QVERIFY(m_dlg->isEnabled()); // modeless: the main window stays usable
}

// Goes through refusing, applying and applying once more in one viewer, and checks the files, the
// row and the boxes as it goes.
void tst_CViewDlg::applyReplacesAnUncheckedRow()
{
    StartWithResults();
    // The row's check mark must not matter to the viewer's button, and it has to be still off
    // afterwards.
    List()->SetChecked(0, false);
    CViewDlg* viewer = OpenFromList(0);
    QVERIFY(viewer);

    // No answers Yes: nothing changes.
    CMessageBoxes::SetNextAnswer(QMessageBox::No);
    QTest::mouseClick(Part<QPushButton>(viewer, bf::ui::kIdViewApply), Qt::LeftButton);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kApplyQuestion});
    QCOMPARE(FileBytes(Tree() + "/a.htm"), QByteArrayLiteral("<P>old</P>\r\n"));

    // The answer has to be set before the click, because the question is asked and answered while
    // the click is handled. TakeShownTexts() also empties its list, so each comparison sees just
    // the questions since the last one.
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(Part<QPushButton>(viewer, bf::ui::kIdViewApply), Qt::LeftButton);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kApplyQuestion});
    // The page now holds the result byte for byte, with its \r\n line ends and its tab. The box
    // below shows the same text with plain \n.
    QCOMPARE(FileBytes(Tree() + "/a.htm"), QByteArrayLiteral("<p>\r\n\tnew\r\n</p>\r\n"));
    QVERIFY(!bf::test::Exists(bf::ResultPathOf(Tree() + "/a.htm")));
    // The sizes move with the text: the old size becomes the 17 bytes of the former result, and
    // the new size is blank as no result is left.
    QCOMPARE(List()->BeforeText(0), QStringLiteral("17"));
    QCOMPARE(List()->AfterText(0), QString());
    QVERIFY(!List()->IsChecked(0));
    // The viewer that applied the result shows the new state at once: the source box has the new
    // text and the result box is empty.
    QCOMPARE(SourceBox(viewer)->toPlainText(), QStringLiteral("<p>\n\tnew\n</p>\n"));
    QCOMPARE(ResultBox(viewer)->toPlainText(), QString());
    // The button stays enabled with no result left, which is what makes the second click below
    // possible.
    QVERIFY(Part<QPushButton>(viewer, bf::ui::kIdViewApply)->isEnabled());

    // Again: it asks, finds no result and changes nothing.
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(Part<QPushButton>(viewer, bf::ui::kIdViewApply), Qt::LeftButton);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kApplyQuestion});
    QCOMPARE(FileBytes(Tree() + "/a.htm"), QByteArrayLiteral("<p>\r\n\tnew\r\n</p>\r\n"));
    QCOMPARE(List()->BeforeText(0), QStringLiteral("17"));
}

// The main window applies everything while a viewer is open. That viewer still shows its old
// texts, and its button must not act on a result the row no longer has.
void tst_CViewDlg::applyAfterApplyAllChangesNothing()
{
    StartWithResults();
    CViewDlg* viewer = OpenFromList(0);
    QVERIFY(viewer);
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    m_dlg->ApplyAllResults();
    // One question for all rows together, with a text different from the viewer's own.
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kApplyAllQuestion});
    QCOMPARE(FileBytes(Tree() + "/a.htm"), QByteArrayLiteral("<p>\r\n\tnew\r\n</p>\r\n"));

    // A result made again by hand is not known to the row: applying leaves it alone.
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Tree() + "/a.htm"), "<p>stray</p>\r\n"));
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(Part<QPushButton>(viewer, bf::ui::kIdViewApply), Qt::LeftButton);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kApplyQuestion});
    QCOMPARE(FileBytes(Tree() + "/a.htm"), QByteArrayLiteral("<p>\r\n\tnew\r\n</p>\r\n"));
    // The stray file is neither applied nor deleted.
    QCOMPARE(FileBytes(bf::ResultPathOf(Tree() + "/a.htm")), QByteArrayLiteral("<p>stray</p>\r\n"));
    QCOMPARE(List()->BeforeText(0), QStringLiteral("17"));
    QCOMPARE(List()->AfterText(0), QString());
    // The boxes keep what they loaded.
    QCOMPARE(SourceBox(viewer)->toPlainText(), QStringLiteral("<P>old</P>\n"));
    QCOMPARE(ResultBox(viewer)->toPlainText(), QStringLiteral("<p>\n\tnew\n</p>\n"));
}

// The two rows differ in one step only, the save, so a different outcome can have no other cause.
void tst_CViewDlg::applyKeepsAPageSavedSinceItWasRead_data()
{
    QTest::addColumn<bool>("savedSince");
    QTest::newRow("saved while it was cleaned") << true;
    QTest::newRow("unchanged since it was read") << false;
}

// Plays the part of a cleaning run by hand. The page's state is taken when it is read, the result
// is written later, and both are handed to the row. Applying has to notice that the page was saved
// in between, or that save would be lost.
void tst_CViewDlg::applyKeepsAPageSavedSinceItWasRead()
{
    QFETCH(bool, savedSince);
    const auto tick = [] { QTest::qWait(20); }; // the file system's clock moves on
    StartWithResults();
    const std::string page = Tree() + "/a.htm", result = bf::ResultPathOf(Tree() + "/a.htm");
    // As a run reports the row: the page's state when it was read, then its result written.
    const std::optional<bf::PageState> read = bf::PageStateOf(page);
    QVERIFY(read.has_value());
    if (savedSince) {
        tick();
        // Saved the way many programs do it: a new file is written and then renamed over the old
        // one, so the page is replaced and not written in place.
        QVERIFY(bf::WriteFileBytes(page + ".new", "<P>saved</P>\r\n"));
        QVERIFY(std::rename((page + ".new").c_str(), page.c_str()) == 0);
    }
    tick();
    // Written after the save, so the result is the newest file in both rows. Comparing the two
    // files' times would not reveal the save; the state remembered from the reading does.
    QVERIFY(bf::WriteFileBytes(result, "<p>\r\n\tnew\r\n</p>\r\n"));
    // Gives the row its result size together with the state of the page the result was made from.
    List()->SetAfterText(0, QStringLiteral("17"), read);
    CViewDlg* viewer = OpenFromList(0);
    QVERIFY(viewer);

    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(Part<QPushButton>(viewer, bf::ui::kIdViewApply), Qt::LeftButton);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kApplyQuestion});
    if (savedSince) {
        // Nothing is lost: the saved page stays, the result stays beside it, and the row still
        // shows it as not applied.
        QCOMPARE(FileBytes(page), QByteArrayLiteral("<P>saved</P>\r\n"));
        QCOMPARE(FileBytes(result), QByteArrayLiteral("<p>\r\n\tnew\r\n</p>\r\n"));
        QCOMPARE(List()->AfterText(0), QStringLiteral("17"));
    } else {
        QCOMPARE(FileBytes(page), QByteArrayLiteral("<p>\r\n\tnew\r\n</p>\r\n"));
        QVERIFY(!bf::test::Exists(result));
        QCOMPARE(List()->AfterText(0), QString());
    }
}

// The click comes while the list is locked, as it is during a run, and again after it is unlocked.
// The same button has to be refused first and then work, without the viewer being opened again.
void tst_CViewDlg::applyWaitsForTheRunToEnd()
{
    StartWithResults();
    CViewDlg* viewer = OpenFromList(0);
    QVERIFY(viewer);
    // A run locks the list while it writes results: none is taken then, and the viewer says so.
    List()->Lock();
    // The answer is Ok because this box is a notice and not a question. The question about
    // applying must not appear at all.
    CMessageBoxes::SetNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(Part<QPushButton>(viewer, bf::ui::kIdViewApply), Qt::LeftButton);
    QCOMPARE(CMessageBoxes::TakeShownTexts(),
             QStringList{QStringLiteral("クリーニング中は処理結果を適用できません。　　")});
    QCOMPARE(FileBytes(Tree() + "/a.htm"), QByteArrayLiteral("<P>old</P>\r\n"));
    QCOMPARE(List()->AfterText(0), QStringLiteral("17"));
    List()->Unlock();
    // The refused click must not have used up the result: it is still there and is applied now.
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(Part<QPushButton>(viewer, bf::ui::kIdViewApply), Qt::LeftButton);
    QCOMPARE(FileBytes(Tree() + "/a.htm"), QByteArrayLiteral("<p>\r\n\tnew\r\n</p>\r\n"));
}

// A hard link gives the page a second name for the same file. The test applies with the link in
// place, then once more without it, and the link alone makes the difference.
void tst_CViewDlg::applyLeavesAPageWithASecondName()
{
    StartWithResults();
    const std::string page = Tree() + "/a.htm", result = bf::ResultPathOf(Tree() + "/a.htm");
    const std::string secondName = Tree() + "/a second name.txt";
    // Both names now lead to one file, so the bytes read through either are the same until one
    // name is given a new file.
    QVERIFY(::link(page.c_str(), secondName.c_str()) == 0);
    // Made again, so the result is newer than the page's new name and only the name counts.
    QVERIFY(bf::WriteFileBytes(result, "<p>\r\n\tnew\r\n</p>\r\n"));
    CViewDlg* viewer = OpenFromList(0);
    QVERIFY(viewer);

    // Its second name would keep the old text: the page stays, and the row shows it unapplied.
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(Part<QPushButton>(viewer, bf::ui::kIdViewApply), Qt::LeftButton);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kApplyQuestion});
    QCOMPARE(FileBytes(page), QByteArrayLiteral("<P>old</P>\r\n"));
    QCOMPARE(FileBytes(secondName), QByteArrayLiteral("<P>old</P>\r\n"));
    QCOMPARE(FileBytes(result), QByteArrayLiteral("<p>\r\n\tnew\r\n</p>\r\n"));
    QCOMPARE(List()->AfterText(0), QStringLiteral("17"));
    QCOMPARE(SourceBox(viewer)->toPlainText(), QStringLiteral("<P>old</P>\n"));

    // Without it the page is replaced.
    QVERIFY(::unlink(secondName.c_str()) == 0);
    // Removing a name changes the file's status time just as adding one does, so the result is
    // written again to be newer than that too.
    QVERIFY(bf::WriteFileBytes(result, "<p>\r\n\tnew\r\n</p>\r\n"));
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(Part<QPushButton>(viewer, bf::ui::kIdViewApply), Qt::LeftButton);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kApplyQuestion});
    QCOMPARE(FileBytes(page), QByteArrayLiteral("<p>\r\n\tnew\r\n</p>\r\n"));
    QCOMPARE(List()->AfterText(0), QString());
}

// One viewer is closed by its button and the other as its window would be. Both ways have to
// delete the object and not just hide it, or each opened viewer would stay in memory until the
// main window goes.
void tst_CViewDlg::closingDeletesTheViewer()
{
    StartWithResults();
    QPointer<CViewDlg> byButton = OpenFromList(0);
    QPointer<CViewDlg> byWindow = OpenFromList(1);
    QVERIFY(byButton && byWindow);
    QTest::mouseClick(Part<QPushButton>(byButton, bf::ui::kIdViewClose), Qt::LeftButton);
    byWindow->close();
    // The QPointers turn null once the objects are really gone. It is waited for, so a deletion
    // that is left to the event loop is fine as well.
    QTRY_VERIFY(byButton.isNull() && byWindow.isNull());
    // Closing asks nothing, although the first viewer had a result that was not applied.
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList());
    QVERIFY(m_dlg->isVisible());
}

// The first row leaves the setting out, which has to mean that scripts stay off.
void tst_CViewDlg::pageScriptsRunOnlyWhenTurnedOn_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("run");
    QTest::newRow("no setting") << QString() << false;
    QTest::newRow("TRUE") << QStringLiteral("VIEWSCRIPTS=TRUE\r\n") << true;
}

// Follows the setting from the folder's remembered options through the main window to both
// browsers of a viewer.
void tst_CViewDlg::pageScriptsRunOnlyWhenTurnedOn()
{
    QFETCH(QString, setting);
    QFETCH(bool, run);
    // The title tells whether the script ran: the markup sets "page" and the script changes it to
    // "ran". Source and result get the same content, so both browsers are judged by the same rule.
    const std::string page = "<title>page</title><script>document.title='ran'</script><p>page</p>\r\n";
    MakeTree(Tree(), {QStringLiteral("a.htm")});
    QVERIFY(bf::WriteFileBytes(Tree() + "/a.htm", page));
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Tree() + "/a.htm"), page));
    // The row's line goes after the folder option, so the second row remembers SUBFOLDER=FALSE and
    // VIEWSCRIPTS=TRUE, and the first just the folder option.
    RememberFolder(Tree(), "SUBFOLDER=FALSE\r\n" + setting.toStdString());
    StartDialog();
    WaitForSearch();

    CViewDlg* viewer = OpenFromList(0);
    QVERIFY(viewer);
    // As the user looks at them: rendered.
    Part<QPushButton>(viewer, bf::ui::kIdViewToggle)->click();
    const QString expected = run ? QStringLiteral("ran") : QStringLiteral("page");
    // Waiting for the load to end matters most when scripts are off: "page" is also the title for
    // a moment before a script would change it, so reading it too early would prove nothing.
    QCOMPARE(TitleWhenLoaded(Part<CHtml_ie>(viewer, bf::ui::kIdViewSourceBrowser)->View()), expected);
    QCOMPARE(TitleWhenLoaded(Part<CHtml_ie>(viewer, bf::ui::kIdViewResultBrowser)->View()), expected);
}

// The viewer holds web views, so the browser has to be prepared before the QApplication exists,
// even though most tests here look at plain text.
int main(int argc, char** argv)
{
    CHtml_ie::PrepareApplication();
    QApplication app(argc, argv);
    tst_CViewDlg test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CViewDlg.moc"

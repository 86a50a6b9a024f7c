// SPDX-License-Identifier: MIT
// The main window as a user meets it: started, clicked, typed into, resized and closed, with the
// settings folder pointed at a fresh temporary folder.
#include "job/ResultFiles.h"
#include "support/Files.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/ui/common/ResultNames.h"
#include "tests/ui/main/DialogFixture.h"
#include "ui/main/CEscapeFilter.h"
#include "ui/main/CFileListCtrl.h"
#include "ui/main/CFolderComboBox.h"
#include "ui/main/CMainDlg.h"
#include "ui/main/ControlIds.h"
#include "ui/main/QtTranslations.h"
#include "ui/platform/CFolderPicker.h"
#include "ui/platform/CMessageBoxes.h"
#include "ui/platform/CTagEdit.h"
#include "ui/platform/Text.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using bf::test::FileBytes;
using bf::test::FoundTitle;
using bf::test::MakeTree;
using bf::ui::CEscapeFilter;
using bf::ui::CFileListCtrl;
using bf::ui::CFolderComboBox;
using bf::ui::CFolderPicker;
using bf::ui::CMainDlg;
using bf::ui::CMessageBoxes;
using bf::ui::CTagEdit;
using bf::ui::FromLocal8Bit;
using bf::ui::ToLocal8Bit;

namespace {

// The last entry of the folder box. It is a command and not a folder: choosing it asks for a
// folder through CFolderPicker.
const QString kBrowseItem = QStringLiteral("参照...");
// The two wide blanks at the end belong to the text of the box, here and in the limit message, and
// the comparisons are exact.
const QString kSaveQuestion = QStringLiteral("編集したタグリストを保存しますか？　　");
const QString kLimitMessage = QStringLiteral("対象ファイルが上限を超えました。　　");

// The error note is added to the usual title, so the number of files found stays readable:
// ErrorTitle(0) is FoundTitle(0) followed by the note.
QString ErrorTitle(int count)
{
    return FoundTitle(count) + QStringLiteral(" (ファイル検索でエラーが発生しました。)");
}

// The gap before the number is a wide blank, as in the label itself; an ordinary blank would make
// each comparison fail.
QString CountText(int count)
{
    return QStringLiteral("(選択ファイル　%1)").arg(count);
}

/// Types a committed input-method text, the way Japanese reaches a widget.
void CommitText(QWidget* widget, const QString& text)
{
    // The event carries only a commit string. The text reaches the widget in one piece and without
    // key events, unlike letters sent by QTest::keyClicks.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// Lets addColumn and QFETCH carry the enum as a column type in limitBoxClosesAsUsual.
Q_DECLARE_METATYPE(bf::test::BoxClose)

class tst_CMainDlg : public QObject, protected bf::test::DialogFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Start-up and closing.
    void settingsAndHistorySurviveARestart();
    void opensOnAFolderAsIfItWereChosen();
    void storedSizeOpensAtLeastTheMinimum_data();
    void storedSizeOpensAtLeastTheMinimum();
    void closingDeletesListedResultsOnly();
    void closingKeepsSettingsOfOtherKeys();
    void renderSafeBoxShowsAndSwitchesTheSavedMode_data();
    void renderSafeBoxShowsAndSwitchesTheSavedMode();
    void chosenFolderKeepsItsQuotesAndBlanks_data();
    void chosenFolderKeepsItsQuotesAndBlanks();

    // Layout.
    void growingMovesTheRightControls_data();
    void growingMovesTheRightControls();
    void neverSmallerThanTheMinimum_data();
    void neverSmallerThanTheMinimum();

    // Folder search.
    void listsHtmlFilesButNoResults();
    void subfolderSwitchSearchesAgain_data();
    void subfolderSwitchSearchesAgain();
    void fileLimit_data();
    void fileLimit();
    void limitBoxClosesAsUsual_data();
    void limitBoxClosesAsUsual();
    void unlistableFolderGivesErrorTitle_data();
    void unlistableFolderGivesErrorTitle();
    void linkLoopEnds();
    void inputWaitingAtTheSearchIsDropped();
    void countLabelFollowsCheckMarks();
    void labelsShowTheirWholeText();

    // Tag lists.
    void levelSwitchSavesShownSetAndLoadsNew();
    void closingAsksAboutEditedLists_data();
    void closingAsksAboutEditedLists();
    void closingWithoutEditAsksNothing();
    void saveQuestionIsARealBoxInJapanese();
    void editorsScrollSidewaysWithTheCaret_data();
    void editorsScrollSidewaysWithTheCaret();

    // Keys that must not end the window.
    void escapeAndEnterLeaveWindowOpen_data();
    void escapeAndEnterLeaveWindowOpen();
    void escapeClosesAnOpenMenu_data();
    void escapeClosesAnOpenMenu();

private:
    // Measured with the window frame, because the minimum and the stored WIDTH and HEIGHT are
    // outer sizes.
    QSize Outer() const { return m_dlg->frameGeometry().size(); }
    void ResizeOuter(const QSize& outer);
    void ChooseBrowseItem();
    void ReleaseSliderAt(int value);
    void ClickCheckBox(int id);

    // Set only by the key tests, which install it on the application; it is empty in the others.
    std::unique_ptr<CEscapeFilter> m_escape;
};

void tst_CMainDlg::init()
{
    SetUpDialog();
}

void tst_CMainDlg::cleanup()
{
    // Taken down in the reverse order of the start: the window first, then the application's event
    // filter if a test installed one, then the rest of the fixture.
    m_dlg.reset();
    if (m_escape)
        qApp->removeEventFilter(m_escape.get());
    m_escape.reset();
    TearDownDialog();
}

void tst_CMainDlg::ResizeOuter(const QSize& outer)
{
    // resize takes the size without the frame, so the frame's share is subtracted. With a frame of
    // 10 x 30, an outer size of 840 x 568 becomes resize(830, 538).
    m_dlg->resize(outer - (Outer() - m_dlg->size()));
}

void tst_CMainDlg::ChooseBrowseItem()
{
    // "参照..." is always the last item; End picks it as a user would.
    auto* box = Ctl<CFolderComboBox>(bf::ui::kIdFolderBox);
    QCOMPARE(box->itemText(box->count() - 1), kBrowseItem);
    // The key goes to the box as it would from a user. The folder that is then "picked" has to be
    // set beforehand with CFolderPicker::SetNextFolder.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
}

void tst_CMainDlg::ReleaseSliderAt(int value)
{
    auto* slider = Ctl<QSlider>(bf::ui::kIdLevel);
    // setValue only moves the slider. The tag lists change over when the mouse button is released
    // on it, which is why a press and a release follow below; a move by keyboard leaves the
    // editors as they are.
    slider->setValue(value);
    // QSlider's own method for filling this option is protected, so its values are copied by hand.
    // The style needs range, position and orientation to tell where the handle is drawn.
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.orientation = slider->orientation();
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = slider->sliderPosition();
    opt.sliderValue = slider->value();
    opt.tickPosition = slider->tickPosition();
    opt.tickInterval = slider->tickInterval();
    opt.pageStep = slider->pageStep();
    opt.singleStep = slider->singleStep();
    opt.subControls = QStyle::SC_All;
    const QPoint handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider).center();
    // Pressed on the handle because a press on the groove would move the slider. The check below
    // makes sure the value is still the one asked for.
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, handle);
    QCOMPARE(slider->value(), value);
}

void tst_CMainDlg::ClickCheckBox(int id)
{
    auto* box = Ctl<QCheckBox>(id);
    // On the indicator: the box may be wider than its text.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// --- start-up and closing

void tst_CMainDlg::settingsAndHistorySurviveARestart()
{
    // Levels 0 and 2 hold different texts, so the editors' contents tell which set was loaded.
    WriteTagLists(0, "B0\r\n", "F0\r\n", "A0\r\n");
    WriteTagLists(2, "B2\r\n", "F2\r\n", "A2\r\n");
    MakeTree(Tree(), {QStringLiteral("資料/"), QStringLiteral("資料/a.htm"), QStringLiteral("資料/sub/"),
                      QStringLiteral("資料/sub/b.htm")});
    const std::string folder = Tree() + "/資料";

    // First start: nothing remembered.
    StartDialog();
    QVERIFY(Ctl<QCheckBox>(bf::ui::kIdSubFolder)->isChecked());
    QVERIFY(!Ctl<QCheckBox>(bf::ui::kIdUpper)->isChecked());
    QVERIFY(!Ctl<QCheckBox>(bf::ui::kIdNoTab)->isChecked());
    QCOMPARE(Ctl<QSlider>(bf::ui::kIdLevel)->value(), 0);
    QCOMPARE(Outer(), QSize(CMainDlg::kMinOuterWidth, CMainDlg::kMinOuterHeight));
    auto* box = Ctl<CFolderComboBox>(bf::ui::kIdFolderBox);
    // With an empty history the box holds the browse entry alone, and nothing is selected.
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(Editor(bf::ui::kIdBlockTags)->toPlainText(), QStringLiteral("B0\n"));
    // There is no event to wait for when no search is expected, so the test gives an unwanted one
    // time to appear.
    QTest::qWait(200);
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Brackenfold")); // no folder, no search
    QCOMPARE(List()->RowCount(), 0);

    // The slash at the end is deliberate: the box, the history and the settings file must all hold
    // the folder without it.
    CFolderPicker::SetNextFolder(FromLocal8Bit(folder + "/"));
    ChooseBrowseItem();
    // Two files, as subfolders are included by default: a.htm and sub/b.htm.
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(2));
    QCOMPARE(box->itemText(0), FromLocal8Bit(folder));
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(FileBytes(Home("Folder.txt")), QByteArray::fromStdString(folder + "\r\n"));

    ClickCheckBox(bf::ui::kIdUpper);
    ClickCheckBox(bf::ui::kIdNoTab);
    ClickCheckBox(bf::ui::kIdSubFolder); // searches again, without subfolders
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(1));
    // By keyboard: the position changes, the editors keep the set they show.
    auto* slider = Ctl<QSlider>(bf::ui::kIdLevel);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(slider->value(), 2);
    QCOMPARE(Editor(bf::ui::kIdBlockTags)->toPlainText(), QStringLiteral("B0\n"));
    CloseExpectingNoQuestion();

    // WIDTH is 565 although the window is 740 wide. The settings have lower bounds of their own,
    // 565 x 468, and the window's real size is stored only once the user has resized it.
    QCOMPARE(FileBytes(Home("Brackenfold.ini")), QByteArray::fromStdString("FOLDER=" + folder +
                                                                           "\r\n"
                                                                           "SUBFOLDER=FALSE\r\n"
                                                                           "LEVEL=2\r\n"
                                                                           "UPPER=TRUE\r\n"
                                                                           "NOTAB=TRUE\r\n"
                                                                           "WIDTH=565\r\n"
                                                                           "HEIGHT=468\r\n"
                                                                           "VIEWSCRIPTS=FALSE\r\n"
                                                                           "RENDERSAFE=FALSE\r\n"));
    QVERIFY(!bf::test::Exists(Home("~Brackenfold.ini")));
    QCOMPARE(FileBytes(Home("Folder.txt")), QByteArray::fromStdString(folder + "\r\n"));
    QCOMPARE(FileBytes(Home("BlockTags_0.txt")), QByteArrayLiteral("B0\r\n")); // not edited, not saved

    // Second start in the same settings folder.
    m_dlg.reset();
    // The first window has been destroyed, so what this one shows can only come from the files in
    // the settings folder.
    StartDialog();
    box = Ctl<CFolderComboBox>(bf::ui::kIdFolderBox);
    // The remembered folder and the browse entry.
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), FromLocal8Bit(folder));
    QCOMPARE(box->currentText(), FromLocal8Bit(folder));
    QVERIFY(!Ctl<QCheckBox>(bf::ui::kIdSubFolder)->isChecked());
    QVERIFY(Ctl<QCheckBox>(bf::ui::kIdUpper)->isChecked());
    QVERIFY(Ctl<QCheckBox>(bf::ui::kIdNoTab)->isChecked());
    QCOMPARE(Ctl<QSlider>(bf::ui::kIdLevel)->value(), 2);
    // A start loads the set of the stored level, here 2, although the first window still showed
    // level 0 when it closed.
    QCOMPARE(Editor(bf::ui::kIdBlockTags)->toPlainText(), QStringLiteral("B2\n"));
    QCOMPARE(Editor(bf::ui::kIdFCrTags)->toPlainText(), QStringLiteral("F2\n"));
    QCOMPARE(Editor(bf::ui::kIdBCrTags)->toPlainText(), QStringLiteral("A2\n"));
    WaitForSearch();
    // Only a.htm: the stored SUBFOLDER=FALSE already applies to the search at the start, so
    // sub/b.htm is not found.
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(1));
    QCOMPARE(RowNames(), QStringList{QStringLiteral("a.htm")});
    QCOMPARE(List()->Folder(0), folder);
    CloseExpectingNoQuestion();
    QVERIFY(FileBytes(Home("Brackenfold.ini")).endsWith("HEIGHT=468\r\nVIEWSCRIPTS=FALSE\r\nRENDERSAFE=FALSE\r\n"));

    // Scripts in the viewer and the render-safe mode are turned on by hand in the file; the
    // window keeps both.
    QByteArray edited = FileBytes(Home("Brackenfold.ini"));
    edited.replace("VIEWSCRIPTS=FALSE", "VIEWSCRIPTS=TRUE");
    edited.replace("RENDERSAFE=FALSE", "RENDERSAFE=TRUE");
    // Written after the close, which has just saved the file itself; an earlier edit would have
    // been overwritten.
    QVERIFY(bf::WriteFileBytes(Home("Brackenfold.ini"), edited.toStdString()));
    m_dlg.reset();
    StartDialog();
    WaitForSearch();
    CloseExpectingNoQuestion();
    // The whole file is compared, so the next session must change neither the two edited lines nor
    // another one.
    QCOMPARE(FileBytes(Home("Brackenfold.ini")), edited);
}

void tst_CMainDlg::opensOnAFolderAsIfItWereChosen()
{
    MakeTree(Tree(), {QStringLiteral("old/"), QStringLiteral("old/x.htm"), QStringLiteral("new/"),
                      QStringLiteral("new/a.htm"), QStringLiteral("new/sub/"), QStringLiteral("new/sub/b.html")});
    const std::string old = Tree() + "/old", chosen = Tree() + "/new";
    RememberFolder(old);

    // The folder handed over at the start wins over the remembered one. It goes to the top of the
    // history and the old one moves down a place.
    StartDialog(chosen);
    auto* box = Ctl<CFolderComboBox>(bf::ui::kIdFolderBox);
    QCOMPARE(box->itemText(0), FromLocal8Bit(chosen));
    QCOMPARE(box->itemText(1), FromLocal8Bit(old));
    QCOMPARE(box->currentIndex(), 0);
    // Checked before the search has finished: the history is written when the folder is taken
    // over, not when the window closes.
    QCOMPARE(FileBytes(Home("Folder.txt")), QByteArray::fromStdString(chosen + "\r\n" + old + "\r\n"));
    WaitForSearch();
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(2));
    QStringList names = RowNames();
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("a.htm"), QStringLiteral("b.html")}));
    CloseExpectingNoQuestion();
    QVERIFY(FileBytes(Home("Brackenfold.ini")).startsWith(QByteArray::fromStdString("FOLDER=" + chosen + "\r\n")));
}

void tst_CMainDlg::storedSizeOpensAtLeastTheMinimum_data()
{
    QTest::addColumn<int>("storedWidth");
    QTest::addColumn<int>("storedHeight");
    QTest::addColumn<QSize>("opened");
    QTest::addColumn<QByteArray>("keptLines");

    // Two lower bounds meet here. The settings raise 300 x 100 to 565 x 468 and write that back,
    // while the window itself never opens below 740 x 468.
    QTest::newRow("both too small") << 300 << 100 << QSize(740, 468)
                                    << QByteArrayLiteral("WIDTH=565\r\nHEIGHT=468\r\n");
    // 700 lies between the two width bounds: the window opens at 740, but the file keeps 700
    // because the user has not resized anything.
    QTest::newRow("narrow") << 700 << 600 << QSize(740, 600) << QByteArrayLiteral("WIDTH=700\r\nHEIGHT=600\r\n");
    QTest::newRow("low") << 900 << 300 << QSize(900, 468) << QByteArrayLiteral("WIDTH=900\r\nHEIGHT=468\r\n");
    QTest::newRow("large") << 900 << 600 << QSize(900, 600) << QByteArrayLiteral("WIDTH=900\r\nHEIGHT=600\r\n");
}

void tst_CMainDlg::storedSizeOpensAtLeastTheMinimum()
{
    QFETCH(int, storedWidth);
    QFETCH(int, storedHeight);
    QFETCH(QSize, opened);
    QFETCH(QByteArray, keptLines);

    WriteSettings("WIDTH=" + std::to_string(storedWidth) + "\r\nHEIGHT=" + std::to_string(storedHeight) + "\r\n");
    StartDialog();
    QCOMPARE(Outer(), opened);
    // Opening is no resize by the user: the file keeps what was read, raised to its own bounds.
    QCOMPARE(FileBytes(Home("Brackenfold.ini")), QByteArrayLiteral("WIDTH=") + QByteArray::number(storedWidth) +
                                                     "\r\nHEIGHT=" + QByteArray::number(storedHeight) + "\r\n");
    CloseExpectingNoQuestion();
    QVERIFY(FileBytes(Home("Brackenfold.ini")).endsWith(keptLines + "VIEWSCRIPTS=FALSE\r\nRENDERSAFE=FALSE\r\n"));
}

void tst_CMainDlg::renderSafeBoxShowsAndSwitchesTheSavedMode_data()
{
    QTest::addColumn<QByteArray>("saved"); // the settings file's line, if any
    QTest::addColumn<bool>("shown");

    QTest::newRow("no line: the default mode") << QByteArray() << false;
    QTest::newRow("FALSE") << QByteArrayLiteral("RENDERSAFE=FALSE\r\n") << false;
    QTest::newRow("TRUE") << QByteArrayLiteral("RENDERSAFE=TRUE\r\n") << true;
    // The key is matched without regard to case or to the blanks around "=". The value is read
    // more strictly, as "yes" in the next row shows.
    QTest::newRow("TRUE in other letters") << QByteArrayLiteral("renderSafe = TRUE\r\n") << true;
    QTest::newRow("only TRUE is true") << QByteArrayLiteral("RENDERSAFE=yes\r\n") << false;
}

// The box shows the saved mode, a click switches it, and the next start shows what was saved.
void tst_CMainDlg::renderSafeBoxShowsAndSwitchesTheSavedMode()
{
    QFETCH(QByteArray, saved);
    QFETCH(bool, shown);

    WriteSettings(saved.toStdString());
    StartDialog();
    auto* box = Ctl<QCheckBox>(bf::ui::kIdRenderSafe);
    QCOMPARE(box->isChecked(), shown);
    QVERIFY(box->isEnabled());
    CloseExpectingNoQuestion();
    // The line break in front makes endsWith match a whole line and not the tail of a longer key.
    const QByteArray line = QByteArrayLiteral("\r\nRENDERSAFE=") + (shown ? "TRUE" : "FALSE") + "\r\n";
    QVERIFY2(FileBytes(Home("Brackenfold.ini")).endsWith("VIEWSCRIPTS=FALSE" + line),
             FileBytes(Home("Brackenfold.ini")));

    m_dlg.reset();
    StartDialog();
    QCOMPARE(Ctl<QCheckBox>(bf::ui::kIdRenderSafe)->isChecked(), shown);
    // Starts from the mode that was saved above, so the click writes the opposite: a TRUE row ends
    // with FALSE, a FALSE row with TRUE.
    ClickCheckBox(bf::ui::kIdRenderSafe);
    QCOMPARE(Ctl<QCheckBox>(bf::ui::kIdRenderSafe)->isChecked(), !shown);
    CloseExpectingNoQuestion();
    const QByteArray switched = QByteArrayLiteral("\r\nRENDERSAFE=") + (shown ? "FALSE" : "TRUE") + "\r\n";
    QVERIFY2(FileBytes(Home("Brackenfold.ini")).endsWith(switched), FileBytes(Home("Brackenfold.ini")));

    m_dlg.reset();
    StartDialog();
    QCOMPARE(Ctl<QCheckBox>(bf::ui::kIdRenderSafe)->isChecked(), !shown);
    // The other options are untouched by the mode's box.
    QVERIFY(!Ctl<QCheckBox>(bf::ui::kIdUpper)->isChecked());
    QVERIFY(!Ctl<QCheckBox>(bf::ui::kIdNoTab)->isChecked());
    CloseExpectingNoQuestion();
}

// HOMEPAGE (the About box's link) and keys of later versions outlive a session; a stored level
// that has no tag lists opens level 0.
void tst_CMainDlg::closingKeepsSettingsOfOtherKeys()
{
    WriteTagLists(0, "B0\r\n", "F0\r\n", "A0\r\n");
    // Several odd cases in one file: HOMEPAGE comes twice, a lone CR ends the UPPER line, level 7
    // has no tag lists, and the unknown key has blanks around its "=" and a second "=" in its
    // value.
    WriteSettings("HOMEPAGE=https://example.org/help\r\nUPPER=TRUE\rLEVEL=7\r\nfuture key = x=y\r\n"
                  "HOMEPAGE=https://example.org/\r\n");
    StartDialog();
    QVERIFY(Ctl<QCheckBox>(bf::ui::kIdUpper)->isChecked());
    QCOMPARE(Ctl<QSlider>(bf::ui::kIdLevel)->value(), 0);
    QCOMPARE(Editor(bf::ui::kIdBlockTags)->toPlainText(), QStringLiteral("B0\n"));
    CloseExpectingNoQuestion();
    // HOMEPAGE is written once, with the later of its two values. The unknown line comes back
    // exactly as it was read, while the known keys are written in one form with CR LF, and LEVEL
    // has become 0.
    QCOMPARE(FileBytes(Home("Brackenfold.ini")),
             QByteArrayLiteral("FOLDER=\r\nSUBFOLDER=TRUE\r\nLEVEL=0\r\n"
                               "UPPER=TRUE\r\nNOTAB=FALSE\r\nWIDTH=565\r\n"
                               "HEIGHT=468\r\nVIEWSCRIPTS=FALSE\r\nRENDERSAFE=FALSE\r\n"
                               "HOMEPAGE=https://example.org/\r\n"
                               "future key = x=y\r\n"));
}

void tst_CMainDlg::closingDeletesListedResultsOnly()
{
    MakeTree(Tree(), {QStringLiteral("x.html"), QStringLiteral("sub/"), QStringLiteral("sub/y.htm")});
    // Subfolders are off, so sub/y.htm exists but gets no row.
    RememberFolder(Tree(), "SUBFOLDER=FALSE\r\n");
    StartDialog();
    WaitForSearch();
    QCOMPARE(RowNames(), QStringList{QStringLiteral("x.html")});
    // Results made after the listing; one beside a listed file, one beside a file not listed.
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Tree() + "/x.html"), "r"));
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Tree() + "/sub/y.htm"), "r"));
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Tree() + "/gone.htm"), "r"));
    CloseExpectingNoQuestion();
    // Results are deleted by going through the listed rows, not by looking for result names. So
    // the result in the subfolder stays, and so does the one of gone.htm, which has no source file
    // at all.
    QVERIFY(!bf::test::Exists(bf::ResultPathOf(Tree() + "/x.html")));
    QVERIFY(bf::test::Exists(Tree() + "/x.html"));
    QVERIFY(bf::test::Exists(bf::ResultPathOf(Tree() + "/sub/y.htm")));
    QVERIFY(bf::test::Exists(bf::ResultPathOf(Tree() + "/gone.htm")));
}

void tst_CMainDlg::chosenFolderKeepsItsQuotesAndBlanks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("remembered"); // a line break cannot be one line of the history
    QTest::newRow("blanks at either end") << QStringLiteral(" site ") << true;
    QTest::newRow("a quote") << QStringLiteral("q\"site") << true;
    QTest::newRow("a tab at the end") << QStringLiteral("site\t") << true;
    QTest::newRow("a line break") << QStringLiteral("site\n") << false;
}

void tst_CMainDlg::chosenFolderKeepsItsQuotesAndBlanks()
{
    QFETCH(QString, name);
    QFETCH(bool, remembered);
    // The neighbour "site" has two pages, the chosen folder one.
    MakeTree(Tree(), {QStringLiteral("site/"), QStringLiteral("site/b.htm"), QStringLiteral("site/c.htm")});
    const std::string chosen = Tree() + "/" + ToLocal8Bit(name);
    QVERIFY(::mkdir(chosen.c_str(), 0755) == 0);
    QVERIFY(bf::WriteFileBytes(chosen + "/a.htm", "<p>a"));
    const std::string site = Tree() + "/site";
    // The session starts on the neighbour. If the chosen name lost its blanks or its tab, the
    // search would land in "site" again and find two pages, not one.
    RememberFolder(site);
    StartDialog();
    WaitForSearch();
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(2));

    // Only the slash at the end is dropped: " site /" becomes " site " with both blanks kept.
    CFolderPicker::SetNextFolder(FromLocal8Bit(chosen + "/"));
    ChooseBrowseItem();
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(1));
    QCOMPARE(RowNames(), QStringList{QStringLiteral("a.htm")});
    QCOMPARE(List()->Folder(0), chosen);
    auto* box = Ctl<CFolderComboBox>(bf::ui::kIdFolderBox);
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(ToLocal8Bit(box->currentText()), chosen);
    CloseExpectingNoQuestion();

    // The chosen folder goes on top of the history. One with a line break would be read back as
    // two lines, so it is left out and the history stays as it was.
    const std::string history = remembered ? chosen + "\r\n" + site + "\r\n" : site + "\r\n";
    QCOMPARE(FileBytes(Home("Folder.txt")), QByteArray::fromStdString(history));
    // A folder that cannot be remembered leaves FOLDER empty. The former folder is not put in its
    // place, so the next start lists nothing.
    QVERIFY(FileBytes(Home("Brackenfold.ini"))
                .startsWith(
                    QByteArray::fromStdString("FOLDER=" + (remembered ? chosen : std::string()) + "\r\nSUBFOLDER=")));

    // The next start lists the folder again, or none when it could not be remembered.
    m_dlg.reset();
    StartDialog();
    if (remembered) {
        WaitForSearch();
        QCOMPARE(m_dlg->windowTitle(), FoundTitle(1));
        QCOMPARE(List()->Folder(0), chosen);
    } else {
        QTest::qWait(200);
        QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Brackenfold"));
        QCOMPARE(List()->RowCount(), 0);
    }
    CloseExpectingNoQuestion();
}

// --- layout

void tst_CMainDlg::growingMovesTheRightControls_data()
{
    // Growing by 100 x 100 from the minimum: how each control moves (dx, dy) and grows (dw, dh),
    // and the edges the rule puts it at afterwards (0: not fixed by the rule).
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("dw");
    QTest::addColumn<int>("dh");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rightFromW");
    QTest::addColumn<int>("bottomFromH");

    using namespace bf::ui;
    // Keeps its width of 88 and its distance of 20 from the right: the left edge is at 740 - 20 -
    // 88 = 632, and at 732 in a window of 840.
    QTest::newRow("START") << int(kIdStart) << 100 << 0 << 0 << 0 << 88 << 0 << 20 << 0;
    QTest::newRow("capitals 1011") << int(kIdUpper) << 100 << 0 << 0 << 0 << 81 << 0 << 20 << 0;
    QTest::newRow("render-safe 1021") << int(kIdRenderSafe) << 100 << 0 << 0 << 0 << 0 << 0 << 111 << 0;
    QTest::newRow("folder label 1012") << int(kIdFolderLabel) << 0 << 100 << 0 << 0 << 0 << 12 << 0 << 61;
    // The left edge stays where it is and the right edge keeps 20 from the window's, so the box
    // gets wider by the full 100. Its height is fixed and it moves down with the lower edge.
    QTest::newRow("folder box 1006") << int(kIdFolderBox) << 0 << 100 << 100 << 0 << 0 << 20 << 20 << 56;
    // This editor and the next one grow downwards only: the lower edge stays 86 above the
    // window's, so 100 more height goes into the editor.
    QTest::newRow("editor 1003") << int(kIdFCrTags) << 0 << 0 << 0 << 100 << 0 << 0 << 0 << 86;
    QTest::newRow("editor 1004") << int(kIdBCrTags) << 0 << 0 << 0 << 100 << 0 << 0 << 0 << 86;
    QTest::newRow("subfolders 1017") << int(kIdSubFolder) << 0 << 100 << 0 << 0 << 0 << 20 << 0 << 84;
    // The four buttons form one row, 4 apart. This one ends 272 from the right; the next begins at
    // 168 + 100 = 268 and ends at 168; select all begins at 94 + 70 = 164; deselect all begins at
    // 20 + 70 = 90, after select all has ended at 94.
    QTest::newRow("apply all 1019") << int(kIdApplyAll) << 100 << 100 << 0 << 0 << 100 << 20 << 272 << 84;
    QTest::newRow("clear all 1020") << int(kIdClearAll) << 100 << 100 << 0 << 0 << 100 << 20 << 168 << 84;
    QTest::newRow("select all 1014") << int(kIdSelectAll) << 100 << 100 << 0 << 0 << 70 << 20 << 94 << 84;
    QTest::newRow("deselect all 1015") << int(kIdDeselectAll) << 100 << 100 << 0 << 0 << 70 << 20 << 20 << 84;
    // Grows in both directions: the right edge stays 20 from the window's, and the lower edge
    // stays 108 above, at 468 - 108 = 360 and then at 568 - 108 = 460.
    QTest::newRow("file list 1005") << int(kIdFileList) << 0 << 0 << 100 << 100 << 0 << 0 << 20 << 108;
    // This row and the two below stay put. No edge rule is given for them, so checkEdges compares
    // nothing and the four zero differences are the whole test.
    QTest::newRow("editor 1002") << int(kIdBlockTags) << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("slider 1029") << int(kIdLevel) << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("no indent 1013") << int(kIdNoTab) << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
}

void tst_CMainDlg::growingMovesTheRightControls()
{
    QFETCH(int, id);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, dw);
    QFETCH(int, dh);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, rightFromW);
    QFETCH(int, bottomFromH);

    StartDialog();
    const QSize start = Outer();
    QCOMPARE(start, QSize(CMainDlg::kMinOuterWidth, CMainDlg::kMinOuterHeight));
    auto* control = Ctl<QWidget>(id);
    // Edges are computed as x + width and y + height, because QRect::right() and bottom() give one
    // less. A rule of 0 is skipped.
    const auto checkEdges = [&](const QSize& outer) {
        const QRect g = control->geometry();
        if (width != 0)
            QCOMPARE(g.width(), width);
        if (height != 0)
            QCOMPARE(g.height(), height);
        if (rightFromW != 0)
            QCOMPARE(g.x() + g.width(), outer.width() - rightFromW);
        if (bottomFromH != 0)
            QCOMPARE(g.y() + g.height(), outer.height() - bottomFromH);
    };
    checkEdges(start);
    // A QCOMPARE that fails inside the lambda returns from the lambda only, so the test has to
    // stop itself here.
    if (QTest::currentTestFailed())
        return;
    const QRect before = control->geometry();

    const QSize grown = start + QSize(100, 100);
    ResizeOuter(grown);
    // The window system may carry out the resize later. The controls are measured only once the
    // outer size has arrived.
    QTRY_COMPARE(Outer(), grown);
    const QRect after = control->geometry();
    QCOMPARE(after.x() - before.x(), dx);
    QCOMPARE(after.y() - before.y(), dy);
    QCOMPARE(after.width() - before.width(), dw);
    QCOMPARE(after.height() - before.height(), dh);
    checkEdges(grown);
    // A size the user gives is kept for the next start.
    QCOMPARE(FileBytes(Home("Brackenfold.ini")), QByteArrayLiteral("WIDTH=840\r\nHEIGHT=568\r\n"));
}

void tst_CMainDlg::neverSmallerThanTheMinimum_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("got");

    QTest::newRow("both below") << QSize(600, 400) << QSize(740, 468);
    // Width and height are limited separately: only the width is raised here, and the 700 asked
    // for is granted.
    QTest::newRow("narrower") << QSize(500, 700) << QSize(740, 700);
    QTest::newRow("lower") << QSize(1000, 200) << QSize(1000, 468);
    QTest::newRow("at the minimum") << QSize(740, 468) << QSize(740, 468);
}

void tst_CMainDlg::neverSmallerThanTheMinimum()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, got);

    // The window starts at a size that differs from each size asked for below, so each row is a
    // real resize and has to be saved.
    WriteSettings("WIDTH=900\r\nHEIGHT=700\r\n");
    StartDialog();
    QCOMPARE(Outer(), QSize(900, 700));
    ResizeOuter(asked);
    QTRY_COMPARE(Outer(), got);
    // The controls follow the size the window really has.
    const QRect start = Ctl<QWidget>(bf::ui::kIdStart)->geometry();
    // The same edge rules as in the table for growing: 20 from the right for START, 108 from the
    // bottom for the list. They hold for the size granted, not for the one asked for.
    QCOMPARE(start.x() + start.width(), got.width() - 20);
    const QRect list = List()->geometry();
    QCOMPARE(list.y() + list.height(), got.height() - 108);
    // Stored is what the window got: asking for 600 x 400 writes WIDTH=740 and HEIGHT=468.
    QCOMPARE(FileBytes(Home("Brackenfold.ini")), QByteArrayLiteral("WIDTH=") + QByteArray::number(got.width()) +
                                                     "\r\nHEIGHT=" + QByteArray::number(got.height()) + "\r\n");
}

// --- folder search

void tst_CMainDlg::listsHtmlFilesButNoResults()
{
    MakeTree(Tree(),
             {QStringLiteral("A.HTM"), QStringLiteral("b.Html"), QStringLiteral("c.htm"), QStringLiteral("d.shtml"),
              QStringLiteral("e.htmx"), QStringLiteral("noext"), bf::test::ResultNameText("a.htm"),
              QStringLiteral("~Clean_a.htm"), QStringLiteral(".hidden.htm")});
    RememberFolder(Tree());
    StartDialog();
    WaitForSearch();
    // Five of the nine files: other extensions and the name made by ResultNameText are left out,
    // the hidden file and "~Clean_a.htm" are not.
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(5));
    QStringList names = RowNames();
    names.sort();
    QStringList expected{QStringLiteral(".hidden.htm"), QStringLiteral("A.HTM"), QStringLiteral("b.Html"),
                         QStringLiteral("c.htm"), QStringLiteral("~Clean_a.htm")};
    expected.sort();
    QCOMPARE(names, expected);
    // A search that ends normally shows no message box.
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList());
    CloseExpectingNoQuestion();
}

void tst_CMainDlg::subfolderSwitchSearchesAgain_data()
{
    QTest::addColumn<bool>("subfoldersFirst");
    QTest::addColumn<QStringList>("firstRows");
    QTest::addColumn<QStringList>("secondRows");

    const QStringList all{QStringLiteral("a.htm"), QStringLiteral("b.htm"), QStringLiteral("c.html")};
    const QStringList top{QStringLiteral("a.htm")};
    QTest::newRow("on, then off") << true << all << top;
    QTest::newRow("off, then on") << false << top << all;
}

void tst_CMainDlg::subfolderSwitchSearchesAgain()
{
    QFETCH(bool, subfoldersFirst);
    QFETCH(QStringList, firstRows);
    QFETCH(QStringList, secondRows);

    MakeTree(Tree(), {QStringLiteral("a.htm"), QStringLiteral("sub/"), QStringLiteral("sub/b.htm"),
                      QStringLiteral("sub/deep/"), QStringLiteral("sub/deep/c.html")});
    RememberFolder(Tree(), std::string("SUBFOLDER=") + (subfoldersFirst ? "TRUE" : "FALSE") + "\r\n");
    StartDialog();
    QCOMPARE(Ctl<QCheckBox>(bf::ui::kIdSubFolder)->isChecked(), subfoldersFirst);
    WaitForSearch();
    QCOMPARE(RowNames(), firstRows);
    // Each row shows its own folder.
    for (int row = 0; row < List()->RowCount(); ++row) {
        const std::string name = List()->Name(row);
        const std::string folder = name == "a.htm" ? Tree() : name == "b.htm" ? Tree() + "/sub" : Tree() + "/sub/deep";
        QCOMPARE(FromLocal8Bit(List()->Folder(row)), FromLocal8Bit(folder));
    }
    // Results of the rows listed now; the next search discards them.
    std::vector<std::string> results;
    // The results are made at the paths the list names, and only after the first search, so the
    // rows do not show them yet.
    for (int row = 0; row < List()->RowCount(); ++row) {
        results.push_back(List()->ResultPath(row));
        QVERIFY(bf::WriteFileBytes(results.back(), "r"));
    }

    ClickCheckBox(bf::ui::kIdSubFolder);
    QCOMPARE(Ctl<QCheckBox>(bf::ui::kIdSubFolder)->isChecked(), !subfoldersFirst);
    // Checked without waiting: the new search has to be finished by the time the click returns,
    // unlike the one at the start.
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(int(secondRows.size())));
    QCOMPARE(RowNames(), secondRows);
    for (const std::string& result : results)
        QVERIFY2(!bf::test::Exists(result), result.c_str());
    // Empty cells show the order of steps. A result still present during the search would put its
    // size here, so the old results have to be deleted before the new search lists files.
    for (int row = 0; row < List()->RowCount(); ++row)
        QCOMPARE(List()->AfterText(row), QString());
    CloseExpectingNoQuestion();
}

void tst_CMainDlg::fileLimit_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("5000") << 5000 << 5000 << QStringList();
    // The title counts the file that broke the limit, the list does not: 5001 in the title, 5000
    // rows and one message.
    QTest::newRow("5001") << 5001 << 5000 << QStringList{kLimitMessage};
}

void tst_CMainDlg::fileLimit()
{
    QFETCH(int, files);
    QFETCH(int, rows);
    QFETCH(QStringList, boxes);

    MakeTree(Tree(), {});
    for (int i = 0; i < files; ++i)
        QVERIFY(bf::WriteFileBytes(Tree() + "/f" + std::to_string(i) + ".htm", ""));
    QVERIFY(bf::WriteFileBytes(Tree() + "/other.txt", ""));
    RememberFolder(Tree());
    CMessageBoxes::SetNextAnswer(QMessageBox::Ok); // taken by the limit message, if one comes
    StartDialog();
    WaitForSearch();
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(files));
    QCOMPARE(List()->RowCount(), rows);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), boxes);
    // With 5000 files no box comes and the prepared answer is left over. It is cleared here so
    // that it cannot answer a later box.
    CMessageBoxes::Reset();
    CloseExpectingNoQuestion();
}

void tst_CMainDlg::limitBoxClosesAsUsual_data()
{
    QTest::addColumn<bf::test::BoxClose>("how");
    QTest::newRow("Return") << bf::test::BoxClose::ReturnKey;
    QTest::newRow("Space") << bf::test::BoxClose::SpaceKey;
    QTest::newRow("window close") << bf::test::BoxClose::WindowClose;
}

void tst_CMainDlg::limitBoxClosesAsUsual()
{
    QFETCH(bf::test::BoxClose, how);

    // The remembered folder is the large one: the box comes at every start, shown for real.
    MakeTree(Tree(), {});
    // Runs from 0 to 5000 inclusive, which makes 5001 files, one over the limit.
    for (int i = 0; i <= 5000; ++i)
        QVERIFY(bf::WriteFileBytes(Tree() + "/f" + std::to_string(i) + ".htm", ""));
    RememberFolder(Tree());
    // The box comes out of the search at the start, so the closer has to be ready before the
    // window is. No answer is prepared this time, which is why a real box appears.
    bf::test::CBoxCloser closer(how);
    StartDialog();
    WaitForSearch();
    QVERIFY(closer.Closed());
    QCOMPARE(closer.Text(), kLimitMessage);
    QCOMPARE(closer.Icon(), QMessageBox::Information);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kLimitMessage});
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(5001));
    QCOMPARE(List()->RowCount(), 5000);

    // The window takes input again.
    auto* label = Ctl<QLabel>(bf::ui::kIdCountLabel);
    // The label catches up with the rows a little later, hence the retry; the list's own count
    // below can be read at once.
    QTRY_COMPARE(label->text(), CountText(5000));
    QTest::mouseClick(Ctl<QPushButton>(bf::ui::kIdDeselectAll), Qt::LeftButton);
    QCOMPARE(List()->CheckedCount(), 0);
    QTRY_COMPARE(label->text(), CountText(0));
    CloseExpectingNoQuestion();
}

void tst_CMainDlg::unlistableFolderGivesErrorTitle_data()
{
    QTest::addColumn<QString>("folder"); // below the tree
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<bool>("inHistory");

    QTest::newRow("missing folder") << QStringLiteral("missing") << false << true;
    QTest::newRow("unreadable folder") << QStringLiteral("locked") << true << true;
    // The root itself can be read. The count is still 0, because the only page, in.htm, lies in
    // the locked subfolder; the failure below the root is enough for the error title.
    QTest::newRow("unreadable subfolder") << QString() << true << true;
    // The box shows only what the history holds; a folder it lacks reads as no folder at all.
    QTest::newRow("folder only in the settings") << QString() << false << false;
}

void tst_CMainDlg::unlistableFolderGivesErrorTitle()
{
    QFETCH(QString, folder);
    QFETCH(bool, unreadable);
    QFETCH(bool, inHistory);

    if (unreadable && ::geteuid() == 0)
        QSKIP("every folder can be read as root");
    MakeTree(Tree(), {QStringLiteral("locked/"), QStringLiteral("locked/in.htm")});
    // With all permission bits off, the owner cannot list the folder either. This has no effect on
    // root, hence the skip above.
    if (unreadable)
        QVERIFY(::chmod((Tree() + "/locked").c_str(), 0) == 0);
    const std::string root = folder.isEmpty() ? Tree() : Tree() + "/" + ToLocal8Bit(folder);
    if (inHistory)
        RememberFolder(root);
    else
        WriteSettings("FOLDER=" + root + "\r\n");
    StartDialog();
    WaitForSearch();
    // Failure is told in the title only. The check below makes sure no message box came with it.
    QCOMPARE(m_dlg->windowTitle(), ErrorTitle(0));
    QCOMPARE(List()->RowCount(), 0);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList());
    CloseExpectingNoQuestion();
}

void tst_CMainDlg::linkLoopEnds()
{
    MakeTree(Tree(), {QStringLiteral("a.htm"), QStringLiteral("sub/"), QStringLiteral("sub/b.htm")});
    // "up" leads back to the tree and "self" to its own folder, so a walk that went round them
    // would pass sub/up/sub/up and so on without an end.
    QVERIFY(::symlink("..", (Tree() + "/sub/up").c_str()) == 0);
    QVERIFY(::symlink((Tree() + "/sub").c_str(), (Tree() + "/sub/self").c_str()) == 0);
    RememberFolder(Tree());
    StartDialog();
    WaitForSearch();
    // Each page is found once, and not again through one of the links.
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(2));
    QCOMPARE(RowNames(), (QStringList{QStringLiteral("a.htm"), QStringLiteral("b.htm")}));
    CloseExpectingNoQuestion();
}

void tst_CMainDlg::inputWaitingAtTheSearchIsDropped()
{
    MakeTree(Tree(), {QStringLiteral("a.htm"), QStringLiteral("sub/"), QStringLiteral("sub/b.htm")});
    RememberFolder(Tree());
    StartDialog();
    WaitForSearch();
    QCOMPARE(List()->CheckedCount(), 2);
    // A click on "選択解除" waits in the queue while the search holds the window; carried out
    // afterwards it would clear the new rows' check marks.
    auto* deselect = Ctl<QPushButton>(bf::ui::kIdDeselectAll);
    const QPoint at = deselect->rect().center();
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Posted and not sent, so that press and release are still in the queue when the search
        // begins; QTest::mouseClick would deliver them at once. The queue owns the posted events
        // and deletes them.
        QCoreApplication::postEvent(deselect,
                                    new QMouseEvent(type, at, deselect->mapToGlobal(at), Qt::LeftButton,
                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                    Qt::NoModifier));
    }
    // The search runs within this click and has to discard what is waiting in the queue.
    ClickCheckBox(bf::ui::kIdSubFolder);
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(1));
    // Gives a click that survived the time to act before the check marks are counted.
    QTest::qWait(50);
    // Without subfolders only a.htm is listed, and it is still checked. The waiting click would
    // have made this 0.
    QCOMPARE(List()->CheckedCount(), 1);
    // Afterwards the button works.
    QTest::mouseClick(deselect, Qt::LeftButton);
    QCOMPARE(List()->CheckedCount(), 0);
    CloseExpectingNoQuestion();
}

void tst_CMainDlg::countLabelFollowsCheckMarks()
{
    MakeTree(Tree(), {QStringLiteral("a.htm"), QStringLiteral("b.htm"), QStringLiteral("c.htm")});
    RememberFolder(Tree());
    StartDialog();
    auto* label = Ctl<QLabel>(bf::ui::kIdCountLabel);
    WaitForSearch();
    QTRY_COMPARE(label->text(), CountText(3));

    QTest::mouseClick(Ctl<QPushButton>(bf::ui::kIdDeselectAll), Qt::LeftButton);
    QTRY_COMPARE(label->text(), CountText(0));
    // Changed through the list and not through a button: the label has to follow the rows whatever
    // changed them.
    List()->SetChecked(1, true);
    QTRY_COMPARE(label->text(), CountText(1));
    QTest::mouseClick(Ctl<QPushButton>(bf::ui::kIdSelectAll), Qt::LeftButton);
    QTRY_COMPARE(label->text(), CountText(3));
    CloseExpectingNoQuestion();
}

void tst_CMainDlg::labelsShowTheirWholeText()
{
    MakeTree(Tree(), {});
    // As many files as the list can hold, so that each count up to the largest can be shown for
    // real.
    for (int i = 0; i < 5000; ++i)
        QVERIFY(bf::WriteFileBytes(Tree() + "/f" + std::to_string(i) + ".htm", ""));
    RememberFolder(Tree());
    StartDialog();
    WaitForSearch();
    QCOMPARE(List()->RowCount(), 5000);
    auto* count = Ctl<QLabel>(bf::ui::kIdCountLabel);
    // The place before a count is tried. The label must neither grow nor move to make room for a
    // longer text.
    const QRect placed = count->geometry();
    // A label that wraps is judged by the height its text needs at the given width, any other by
    // the width of the text on one line.
    const auto holdsItsText = [](const QLabel* label) {
        const QString text = label->text();
        if (label->wordWrap())
            return label->heightForWidth(label->contentsRect().width()) <= label->contentsRect().height();
        return label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(text);
    };

    // The counts whose texts are the longest in the face the label really has, with the first
    // count of three digits and the largest there can be.
    QList<int> counts{120, 5000};
    int widest = 0;
    // In a face whose digits differ in width the largest number need not have the longest text, so
    // each count from 0 to 5000 is measured.
    for (int n = 0; n <= 5000; ++n)
        widest = std::max(widest, count->fontMetrics().horizontalAdvance(CountText(n)));
    // Takes the first three counts that reach the widest text. With digits of equal width a great
    // many four-digit counts would tie, and trying them all would take too long.
    for (int n = 0, found = 0; n <= 5000 && found < 3; ++n) {
        if (count->fontMetrics().horizontalAdvance(CountText(n)) == widest) {
            counts << n;
            ++found;
        }
    }
    for (const int n : counts) {
        // Clears all the marks and then checks the first n rows, so that exactly n are counted.
        List()->SetAllChecked(false);
        for (int row = 0; row < n; ++row)
            List()->SetChecked(row, true);
        QTRY_COMPARE(count->text(), CountText(n));
        QVERIFY2(holdsItsText(count), qPrintable(count->text()));
        // The label stays where the template puts it.
        QCOMPARE(count->geometry(), placed);
    }
    // It keeps clear of its neighbours on the line and of the list below it.
    for (QWidget* other : {static_cast<QWidget*>(Ctl<QCheckBox>(bf::ui::kIdUpper)),
                           static_cast<QWidget*>(Ctl<QCheckBox>(bf::ui::kIdRenderSafe)), static_cast<QWidget*>(List()),
                           static_cast<QWidget*>(Ctl<QPushButton>(bf::ui::kIdStart))})
        QVERIFY2(!count->geometry().intersects(other->geometry()), qPrintable(other->objectName()));

    // Every other label, with the prompt in both its texts.
    for (QLabel* label : m_dlg->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            QVERIFY2(holdsItsText(label), qPrintable(label->text()));
    }
    // The same button starts and stops the run, and the prompt is measured in both states. Each
    // click has its answer prepared beforehand, so no box holds up the test.
    List()->SetAllChecked(false);
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    Ctl<QPushButton>(bf::ui::kIdStart)->click();
    QVERIFY(m_dlg->IsRunning());
    auto* prompt = Ctl<QLabel>(bf::ui::kIdPrompt);
    QVERIFY2(holdsItsText(prompt), qPrintable(prompt->text()));
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes); // STOP
    Ctl<QPushButton>(bf::ui::kIdStart)->click();
    QVERIFY(!m_dlg->IsRunning());
    QVERIFY2(holdsItsText(prompt), qPrintable(prompt->text()));
    CMessageBoxes::Reset();
    CloseExpectingNoQuestion();
}

// --- tag lists

void tst_CMainDlg::levelSwitchSavesShownSetAndLoadsNew()
{
    // The line ends are mixed on purpose: CR LF, a bare LF and an empty file. In the editors each
    // line end appears as a single line feed, and the way a file was last written can be told from
    // its bytes.
    WriteTagLists(0, "HTML\r\nBODY\r\n", "P\n", "");
    WriteTagLists(2, "TABLE\n", "TR\r\n", "TD\n");
    StartDialog();
    CTagEdit* block = Editor(bf::ui::kIdBlockTags);
    QCOMPARE(block->toPlainText(), QStringLiteral("HTML\nBODY\n"));

    block->setFocus();
    // Ctrl+End puts the caret behind the last line, so the typed text is added and the loaded tags
    // stay.
    QTest::keyClick(block, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(block, "div");
    CommitText(block, QStringLiteral("見出し"));
    QTest::keyClick(block, Qt::Key_Return);
    QTest::keyClicks(block, "ul");
    // Typed letters turn into capitals, "div" into "DIV", while the committed Japanese text goes
    // in unchanged.
    QCOMPARE(block->toPlainText(), QStringLiteral("HTML\nBODY\nDIV見出し\nUL"));

    // The release does two things in order: it saves the three shown lists as level 0 and then
    // loads those of level 2. The other way round, the texts of level 2 would land in the files of
    // level 0.
    ReleaseSliderAt(2);
    QTRY_COMPARE(block->toPlainText(), QStringLiteral("TABLE\n"));
    QCOMPARE(Editor(bf::ui::kIdFCrTags)->toPlainText(), QStringLiteral("TR\n"));
    QCOMPARE(Editor(bf::ui::kIdBCrTags)->toPlainText(), QStringLiteral("TD\n"));
    // The set that was shown went to its files without a question, with CR LF line ends.
    QCOMPARE(FileBytes(Home("BlockTags_0.txt")), QByteArrayLiteral("HTML\r\nBODY\r\nDIV見出し\r\nUL"));
    // This list was not edited, yet its LF has become CR LF: a switch writes the whole shown set.
    QCOMPARE(FileBytes(Home("FCrTags_0.txt")), QByteArrayLiteral("P\r\n"));
    QCOMPARE(FileBytes(Home("BCrTags_0.txt")), QByteArrayLiteral(""));
    // Level 2 has only been read so far, so its file still has the bare LF. That makes the rewrite
    // by the next release visible.
    QCOMPARE(FileBytes(Home("BlockTags_2.txt")), QByteArrayLiteral("TABLE\n"));
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList());

    // Releasing without a move saves the shown set too, and reads it back.
    ReleaseSliderAt(2);
    QTRY_COMPARE(FileBytes(Home("BlockTags_2.txt")), QByteArrayLiteral("TABLE\r\n"));
    QCOMPARE(block->toPlainText(), QStringLiteral("TABLE\n"));

    // The edit flag stays: closing still asks, and Yes writes the set shown now.
    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    Editor(bf::ui::kIdBCrTags)->setPlainText(QStringLiteral("TD\nTH"));
    m_dlg->close();
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kSaveQuestion});
    QVERIFY(!m_dlg->isVisible());
    // Written to the level 2 file, as that is the set on show. The level 0 file below keeps what
    // the first switch saved.
    QCOMPARE(FileBytes(Home("BCrTags_2.txt")), QByteArrayLiteral("TD\r\nTH"));
    QCOMPARE(FileBytes(Home("BlockTags_0.txt")), QByteArrayLiteral("HTML\r\nBODY\r\nDIV見出し\r\nUL"));
    QVERIFY(FileBytes(Home("Brackenfold.ini")).contains("LEVEL=2\r\n"));
}

void tst_CMainDlg::closingAsksAboutEditedLists_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stillOpen");
    QTest::addColumn<QByteArray>("level2File");

    // Only Yes rewrites the file, seen by the added LI and by the CR LF. After No and Cancel the
    // old bytes with their bare LF are still there.
    QTest::newRow("Yes") << int(QMessageBox::Yes) << false << QByteArrayLiteral("TR\r\nLI");
    QTest::newRow("No") << int(QMessageBox::No) << false << QByteArrayLiteral("TR\n");
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << true << QByteArrayLiteral("TR\n");
}

void tst_CMainDlg::closingAsksAboutEditedLists()
{
    QFETCH(int, answer);
    QFETCH(bool, stillOpen);
    QFETCH(QByteArray, level2File);

    WriteTagLists(2, "TABLE\n", "TR\n", "TD\n");
    MakeTree(Tree(), {QStringLiteral("x.htm")});
    RememberFolder(Tree(), "LEVEL=2\r\n");
    StartDialog();
    WaitForSearch();
    // A result beside the listed page serves as a marker: it disappears only if the closing
    // sequence goes on after the question.
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Tree() + "/x.htm"), "r"));
    CTagEdit* fcr = Editor(bf::ui::kIdFCrTags);
    QCOMPARE(fcr->toPlainText(), QStringLiteral("TR\n"));
    fcr->setFocus();
    QTest::keyClick(fcr, Qt::Key_End, Qt::ControlModifier);
    // Typed in small letters; the editor turns them into "LI".
    QTest::keyClicks(fcr, "li");

    CMessageBoxes::SetNextAnswer(static_cast<QMessageBox::StandardButton>(answer));
    m_dlg->close();
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kSaveQuestion});
    QCOMPARE(m_dlg->isVisible(), stillOpen);
    QCOMPARE(FileBytes(Home("FCrTags_2.txt")), level2File);
    if (stillOpen) {
        // Nothing else of the closing sequence ran; the edit is still there.
        QCOMPARE(fcr->toPlainText(), QStringLiteral("TR\nLI"));
        QVERIFY(bf::test::Exists(bf::ResultPathOf(Tree() + "/x.htm")));
        // Still the two short lines the test wrote. A close that goes through writes the full set
        // of keys instead.
        QCOMPARE(FileBytes(Home("Brackenfold.ini")), QByteArray::fromStdString("FOLDER=" + Tree() + "\r\nLEVEL=2\r\n"));
        // The next close asks again.
        CMessageBoxes::SetNextAnswer(QMessageBox::No);
        m_dlg->close();
        QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kSaveQuestion});
        QVERIFY(!m_dlg->isVisible());
    } else {
        QVERIFY(!bf::test::Exists(bf::ResultPathOf(Tree() + "/x.htm")));
        // SUBFOLDER was not in the file before, so its line shows that the settings were saved on
        // closing, after No just as after Yes.
        QVERIFY(FileBytes(Home("Brackenfold.ini")).contains("SUBFOLDER=TRUE\r\nLEVEL=2\r\n"));
    }
}

void tst_CMainDlg::closingWithoutEditAsksNothing()
{
    WriteTagLists(0, "HTML\n", "P\n", "BR\n");
    StartDialog();
    // Loading texts into the editors and moving the caret are no edits.
    CTagEdit* block = Editor(bf::ui::kIdBlockTags);
    QCOMPARE(block->toPlainText(), QStringLiteral("HTML\n"));
    QTest::keyClick(block, Qt::Key_End, Qt::ControlModifier);
    CloseExpectingNoQuestion();
    // The bare LF shows that the file was not written again, since saving would have turned it
    // into CR LF.
    QCOMPARE(FileBytes(Home("BlockTags_0.txt")), QByteArrayLiteral("HTML\n"));
    QVERIFY(FileBytes(Home("Brackenfold.ini")).startsWith("FOLDER=\r\nSUBFOLDER=TRUE\r\nLEVEL=0\r\n"));
}

void tst_CMainDlg::saveQuestionIsARealBoxInJapanese()
{
    // As the window's start-up does; taken out again at the end.
    QVERIFY(bf::ui::InstallQtTranslations(*qApp));
    WriteTagLists(0, "TABLE\n", "TR\n", "TD\n");
    StartDialog();
    CTagEdit* block = Editor(bf::ui::kIdBlockTags);
    block->setFocus();
    QTest::keyClicks(block, "p");

    // The box runs its own loop: it is read and answered from inside it, with the key of No.
    QStringList buttons;
    QString text;
    // Set up before close, because close does not return until the box is answered. The timer
    // fires inside the box's own event loop.
    QTimer::singleShot(0, this, [&] {
        // If no message box is up, the step ends here; text and buttons stay empty and the
        // comparisons below fail.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        text = box->text();
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            buttons << (box->button(b) ? box->button(b)->text() : QString());
        // N is the mnemonic of the button "いいえ(&N)", so this also shows that the translated text
        // still carries its key.
        QTest::keyClick(box, Qt::Key_N);
    });
    QTimer rescue; // a box the key left open is closed after a while, so that the test goes on
    rescue.setSingleShot(true);
    connect(&rescue, &QTimer::timeout, this, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Cancel);
    });
    // Also started before close, for the same reason: once the box is open, only timers and events
    // can act on it.
    rescue.start(5000);
    m_dlg->close();

    // Done before the comparisons, because one that fails leaves the function at once and the
    // translators would stay in place for the tests that follow.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QCOMPARE(text, kSaveQuestion);
    QCOMPARE(buttons,
             (QStringList{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)"), QStringLiteral("キャンセル")}));
    // No: the window closed without writing the lists.
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(FileBytes(Home("BlockTags_0.txt")), QByteArrayLiteral("TABLE\n"));
}

void tst_CMainDlg::editorsScrollSidewaysWithTheCaret_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("block tags 1002") << int(bf::ui::kIdBlockTags);
    QTest::newRow("line break before 1003") << int(bf::ui::kIdFCrTags);
    QTest::newRow("line break after 1004") << int(bf::ui::kIdBCrTags);
}

void tst_CMainDlg::editorsScrollSidewaysWithTheCaret()
{
    QFETCH(int, id);

    WriteTagLists(0, "P\r\n", "P\r\n", "P\r\n");
    StartDialog();
    CTagEdit* edit = Editor(id);
    // A list that fits: the vertical bar is there all the same, and no bar below.
    QVERIFY(edit->verticalScrollBar()->isVisible());
    QVERIFY(!edit->horizontalScrollBar()->isVisible());

    // A line far wider than the editor still shows no bar below; the caret carries the text along.
    edit->setFocus();
    // 120 of the widest letters, typed one by one so that the view has to follow the caret at each
    // step.
    QTest::keyClicks(edit, QString(120, QLatin1Char('W')));
    QVERIFY(edit->verticalScrollBar()->isVisible());
    QVERIFY(!edit->horizontalScrollBar()->isVisible());
    // A hidden scroll bar still holds the view's position, so a value above 0 means that the text
    // has been scrolled sideways.
    QVERIFY(edit->horizontalScrollBar()->value() > 0);
    QVERIFY(edit->viewport()->rect().contains(edit->cursorRect().center()));
    QTest::keyClick(edit, Qt::Key_Home);
    QCOMPARE(edit->horizontalScrollBar()->value(), 0);
    QTest::keyClick(edit, Qt::Key_End);
    QVERIFY(edit->horizontalScrollBar()->value() > 0);
    QVERIFY(edit->viewport()->rect().contains(edit->cursorRect().center()));
    // The typing was an edit, so closing asks. No ends the test without writing the long line.
    CMessageBoxes::SetNextAnswer(QMessageBox::No);
    m_dlg->close();
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kSaveQuestion});
}

// --- keys

void tst_CMainDlg::escapeAndEnterLeaveWindowOpen_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("focus"); // control id, 0 for the window itself

    using namespace bf::ui;
    // QDialog closes on Escape and presses its default button on Enter. The rows try the window
    // itself and controls that could pass such a key on to it.
    QTest::newRow("Escape on the window") << int(Qt::Key_Escape) << 0;
    QTest::newRow("Escape in an editor") << int(Qt::Key_Escape) << int(kIdBlockTags);
    QTest::newRow("Escape in the list") << int(Qt::Key_Escape) << int(kIdFileList);
    QTest::newRow("Enter on a check box") << int(Qt::Key_Return) << int(kIdUpper);
    QTest::newRow("Enter on the slider") << int(Qt::Key_Return) << int(kIdLevel);
    QTest::newRow("Enter in the list") << int(Qt::Key_Return) << int(kIdFileList);
    // Qt reports the keypad's Enter as a key of its own, Key_Enter, and the main one as
    // Key_Return. Both have to be held back.
    QTest::newRow("keypad Enter on a check box") << int(Qt::Key_Enter) << int(kIdNoTab);
}

void tst_CMainDlg::escapeAndEnterLeaveWindowOpen()
{
    QFETCH(int, key);
    QFETCH(int, focus);

    m_escape = std::make_unique<CEscapeFilter>();
    // Installed on the application, so the filter sees the key before whichever widget has the
    // focus.
    qApp->installEventFilter(m_escape.get());
    MakeTree(Tree(), {QStringLiteral("x.htm")});
    RememberFolder(Tree());
    StartDialog();
    WaitForSearch();
    // A marker like the settings file below: the closing sequence would delete this result, as
    // x.htm is listed.
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Tree() + "/x.htm"), "r"));
    QWidget* target = focus == 0 ? static_cast<QWidget*>(m_dlg.get()) : Ctl<QWidget>(focus);
    target->setFocus();
    const bool upper = Ctl<QCheckBox>(bf::ui::kIdUpper)->isChecked();

    QTest::keyClick(target, static_cast<Qt::Key>(key));
    QTest::qWait(50);
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), 0);
    // With the focus on a check box, Enter must not toggle it either.
    QCOMPARE(Ctl<QCheckBox>(bf::ui::kIdUpper)->isChecked(), upper);
    // Neither the closing sequence nor a part of it ran.
    QVERIFY(bf::test::Exists(bf::ResultPathOf(Tree() + "/x.htm")));
    QCOMPARE(FileBytes(Home("Brackenfold.ini")), QByteArray::fromStdString("FOLDER=" + Tree() + "\r\n"));
    CloseExpectingNoQuestion();
}

void tst_CMainDlg::escapeClosesAnOpenMenu_data()
{
    QTest::addColumn<int>("owner"); // control id, 0 for the window itself

    QTest::newRow("the window's menu") << 0;
    QTest::newRow("an editor's menu") << int(bf::ui::kIdBlockTags);
}

void tst_CMainDlg::escapeClosesAnOpenMenu()
{
    QFETCH(int, owner);

    m_escape = std::make_unique<CEscapeFilter>();
    qApp->installEventFilter(m_escape.get());
    StartDialog();
    QWidget* target = owner == 0 ? static_cast<QWidget*>(m_dlg.get()) : Ctl<QWidget>(owner);

    // The key is sent once the menu is up, from inside its own loop where it runs one; a menu
    // that Escape left open is closed after a while, so that the test goes on to fail.
    QPointer<QMenu> menu;
    bool shown = false;
    QTimer::singleShot(0, this, [&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // If no menu came up, shown stays false and the check further down reports it.
        if (menu) {
            shown = menu->isVisible();
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    bool leftOpen = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    connect(&rescue, &QTimer::timeout, this, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            leftOpen = true;
            popup->close();
        }
    });
    rescue.start(3000);
    const QPoint at = target->rect().center();
    // Keyboard as the reason stands for the menu key, so no mouse button is involved. The middle
    // of the widget is given in its own and in screen coordinates, as the event needs both.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
    // Where the menu runs its own loop this returns only after the menu has closed; otherwise it
    // returns at once. The retries below cover both.
    QCoreApplication::sendEvent(target, &event);
    QTRY_VERIFY(shown);
    // Waits 6 seconds, longer than the 3 seconds of the rescue timer. A menu that ignored Escape
    // is thus closed first, and leftOpen then reports the failure.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == nullptr, 6000);
    QVERIFY(!leftOpen);
    // The key went to the menu alone: the window is open, and nothing of its closing ran.
    QVERIFY(m_dlg->isVisible());
    // FileBytes gives this text for a file that does not exist. The test wrote no settings, so a
    // file here could only come from the closing sequence.
    QCOMPARE(FileBytes(Home("Brackenfold.ini")), QByteArrayLiteral("<missing>"));
    CloseExpectingNoQuestion();
}

QTEST_MAIN(tst_CMainDlg)
#include "tst_CMainDlg.moc"

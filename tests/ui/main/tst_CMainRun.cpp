// SPDX-License-Identifier: MIT
// Runs of the cleaning job from the main window, offscreen: START and STOP with their questions,
// the controls of a run, closing and the other actions that stop a run first, and applying and
// clearing the results a run leaves.
#include "engine/CHtmlFormatter.h"
#include "job/CWorkThread.h"
#include "job/ResultFiles.h"
#include "support/Files.h"
#include "tests/job/JobTestUtil.h"
#include "tests/ui/main/DialogFixture.h"
#include "ui/main/CFolderComboBox.h"
#include "ui/platform/CMessageBoxes.h"
#include "ui/platform/Text.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using bf::test::FileBytes;
using bf::test::FoundTitle;
using bf::ui::CFolderComboBox;
using bf::ui::CMessageBoxes;
using bf::ui::CTagEdit;
using bf::ui::FromLocal8Bit;

namespace {

// The tests compare these texts whole with what CMessageBoxes recorded, so the trailing wide
// spaces count as much as the words. A changed message in the window needs the same change here.
const QString kStartQuestion = QStringLiteral("クリーニングを開始しますか？　　");
const QString kStopQuestion = QStringLiteral("処理を中断しますか？　　");
const QString kStartFailed = QStringLiteral("クリーニングを開始できませんでした。　　");
const QString kApplyQuestion = QStringLiteral("全ての処理結果をHTMLファイルに適用しても良いですか？　　");
// VerifyControls expects one of these two prompts, chosen by whether a run is on, so a prompt left
// over from the other state fails the test.
const QString kIdlePrompt = QStringLiteral("クリーニングするファイルをチェックし、STARTボタンを押してください。　"
                                           "リストをダブルクリックするとソースが表示されます。");
const QString kRunningPrompt = QStringLiteral("クリーニングをしています。。。    （STOPボタンを押すと中止します）");

/// Long enough for a run to be caught in the middle: a pause of 1 ms before each file alone
/// takes two seconds.
constexpr int kManyPages = 2000;
// An upper limit of three minutes for the waits on a run. QTRY_VERIFY_WITH_TIMEOUT returns as soon
// as its condition holds, so the length costs time only when a test is about to fail.
constexpr int kRunTimeoutMs = 180000;

/// What a user does that stops a run first.
enum class Action
{
    Stop,
    SelectAllKey,
    Close,
    ApplyAll,
    ClearAll
};

// The total is the number of checked rows, not of listed ones: with 6 pages listed and 2 of them
// unchecked, the title after the first file is FoundTitle(6) followed by "(1/4)".
QString ProgressTitle(int found, int done, int total)
{
    return FoundTitle(found) + QStringLiteral("　(%1/%2)").arg(done).arg(total);
}

// The text the list must show for a file with these bytes. A three-byte file shows "3", which the
// tests with leftover results rely on.
QString SizeText(const std::string& bytes)
{
    return FromLocal8Bit(bf::FormatSizeText(static_cast<std::int64_t>(bytes.size())));
}

/// Saves a page as many editors do, by moving a new file onto its name, the moment someone else
/// opens it: while the window's worker reads it.
class SaveWhenOpened
{
public:
    // The watch is in place before the constructor returns, so an open that follows it is noticed.
    // Create the object after the test's own writes to the page, since those open it as well. The
    // temporary file must lie on the same file system as the page, or rename() fails. If the watch
    // cannot be set up, no thread starts and Saved() returns false.
    SaveWhenOpened(const std::string& folder, const std::string& name, const std::string& temporary,
                   std::string content)
        : m_fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        if (m_fd < 0 || ::inotify_add_watch(m_fd, folder.c_str(), IN_OPEN) < 0)
            return;
        // The strings are captured by value because the thread outlives the constructor's
        // arguments. It also uses members through `this`, which is why the object cannot be copied
        // and joins the thread before it goes.
        m_thread = std::thread([this, page = folder + "/" + name, name, temporary, content = std::move(content)] {
            alignas(inotify_event) char events[4096];
            while (!m_stop) {
                // The wait ends after 50 ms even without an event, so that a stop request is
                // noticed soon. A timeout and an error both lead back to the check of m_stop.
                pollfd wait{m_fd, POLLIN, 0};
                if (::poll(&wait, 1, 50) <= 0)
                    continue;
                // One read can bring several events of different lengths, each a header followed
                // by `len` bytes of name. When the read fails, n is -1 and the loop below does not
                // run.
                const ssize_t n = ::read(m_fd, events, sizeof events);
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    // An event for the folder itself carries no name and has length 0. The name in
                    // the others is padded with zero bytes, so it is compared as a C string and
                    // not by its length.
                    if (event->len == 0 || name != event->name)
                        continue;
                    // The content is complete before it gets the page's name, so nobody can open a
                    // half-written page. A reader that has the old file open goes on reading the
                    // old text after the rename.
                    m_saved =
                        bf::WriteFileBytes(temporary, content) && std::rename(temporary.c_str(), page.c_str()) == 0;
                    // One save is enough. Ending here also keeps later opens of the page from
                    // setting off another one.
                    return;
                }
            }
        });
    }
    ~SaveWhenOpened()
    {
        // The order matters: the thread must be told to stop and joined before its descriptor is
        // closed, and a std::thread destroyed while joinable ends the program.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SaveWhenOpened(const SaveWhenOpened&) = delete;
    SaveWhenOpened& operator=(const SaveWhenOpened&) = delete;

    /// Waits until the page was saved, or the saver gave up.
    bool Saved()
    {
        // This also tells a saver still waiting for an open to give up, so call it once the run
        // has ended. Joining first makes the plain bool m_saved readable without a lock.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_saved;
    }

private:
    int m_fd;
    // Shared with the running thread, hence atomic; m_saved needs no such care because it is read
    // after the join.
    std::atomic<bool> m_stop{false};
    bool m_saved = false;
    std::thread m_thread;
};

} // namespace

// Needed for the values to pass through QTest::addColumn and QFETCH, which store them in QVariant.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(bf::test::BoxClose)

class tst_CMainRun : public QObject, protected bf::test::DialogFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every test function, and once per row where
    // a matching _data slot supplies rows, so each row gets a new window.
    void init();
    void cleanup();

    // Starting and ending.
    void startAnsweredNoChangesNothing();
    void runWithoutWorkEndsByItself_data();
    void runWithoutWorkEndsByItself();
    void runCleansCheckedRows_data();
    void runCleansCheckedRows();
    void runSkipsVanishedSourceAndReplacesOldResults();
    void runLocksInputsUntilItEnds();
    void failedStartChangesNothing();
    void runCleansWithTheOptionsTheBoxesShow();

    // Stopping.
    void questionsDuringARun_data();
    void questionsDuringARun();
    void stopQuestionAnsweredByKeys_data();
    void stopQuestionAnsweredByKeys();
    void runEndingBehindTheQuestion_data();
    void runEndingBehindTheQuestion();
    void inputWaitingAtTheStopIsDropped();
    void newRunAfterAStop_data();
    void newRunAfterAStop();

    // Results.
    void applyAllReplacesCleanedCheckedRowsOnly();
    void applyAllAnsweredNoChangesNothing();
    void applyAllKeepsAPageSavedWhileItWasCleaned();
    void applyAllKeepsBothFilesWhenSourceCannotBeReplaced_data();
    void applyAllKeepsBothFilesWhenSourceCannotBeReplaced();
    void clearAllRemovesEveryListedResult();

private:
    /// Pages p0000.html ... of about `bytes` bytes each (some a little larger), with the lists of a
    /// readable level and the options given, listed by a started window; every row checked.
    void ListPages(int count, std::size_t bytes, bool upper = false, bool noTab = false);
    std::string Source(int row) const { return List()->SourcePath(row); }
    std::string Result(int row) const { return List()->ResultPath(row); }
    /// What the run must make of row's page.
    std::string Cleaned(int row) const;
    // Looks at the disk and not at the list, so that a test can compare the two.
    bool HasResult(int row) const { return bf::test::Exists(Result(row)); }
    QStringList AfterTexts() const;
    QStringList BeforeTexts() const;
    int RowsWithAfterText() const;

    QPushButton* Button(int id) const { return Ctl<QPushButton>(id); }
    /// START (or STOP) with the answer to its question queued.
    void PressStart(QMessageBox::StandardButton answer);
    void StartRun();
    void WaitForIdle();
    /// Waits until at least `rows` rows show a result of the current run.
    void WaitForCleanedRows(int rows);
    void VerifyControls(bool running);
    /// Every result on disk is the whole cleaned page, and a checked row shows a size exactly
    /// when it has a result: nothing partial, nothing stale.
    void VerifyResultsComplete();
    void Act(Action action);

    // The text of each row's page, indexed by row. A test that rewrites a page must change its
    // entry too, because Cleaned() and VerifyResultsComplete() work from here and not from the
    // file.
    std::vector<std::string> m_pages;
    // The options Cleaned() expects the run to have used; ListPages sets them together with the
    // window's saved settings.
    bf::CleanOptions m_options;
};

// Qt Test uses one object for all test functions, so the pages of the test before would otherwise
// still be in front of the new ones.
void tst_CMainRun::init()
{
    SetUpDialog();
    m_pages.clear();
}

// The switch is static and would outlast a test that ended early at a failed check, making the
// runs of later tests fail to start. cleanup() runs after a failed test too.
void tst_CMainRun::cleanup()
{
    bf::CWorkThread::SetStartFailsForTesting(false);
    TearDownDialog();
}

// Everything the window reads has to be on disk before StartDialog: the tag lists, the pages and
// the settings. The checks at the end make sure that a test begins from the state it assumes, with
// every page listed and checked.
void tst_CMainRun::ListPages(int count, std::size_t bytes, bool upper, bool noTab)
{
    m_options = {upper, noTab};
    bf::test::WriteTagListFiles(m_home->Path(), 0, bf::test::ReadableTagLists());
    // Tests that need old results write them before they call ListPages. Making the tree again
    // with nothing in it leaves those files where they are.
    bf::test::MakeTree(Tree(), {});
    for (int i = 0; i < count; ++i) {
        char name[32];
        // Four digits with leading zeros make the order by name the order by number up to 9999, so
        // row i of the list is m_pages[i]. Much of this class depends on that.
        std::snprintf(name, sizeof name, "/p%04d.html", i);
        // The size asked for grows by 97 bytes per page and starts over after seven: with 3000
        // bytes, page 5 asks for 3485 and page 7 for 3000 again. Neighbouring rows thus ask for
        // different sizes, which helps to show a size that landed in the wrong row.
        m_pages.push_back(bf::test::MakeTestPage(static_cast<std::uint32_t>(i), bytes + (i % 7) * 97));
        QVERIFY(bf::WriteFileBytes(Tree() + name, m_pages.back()));
    }
    // UPPER and NOTAB must say the same as m_options, or the window would clean with other options
    // than Cleaned() expects.
    RememberFolder(Tree(), std::string("SUBFOLDER=FALSE\r\nLEVEL=0\r\nUPPER=") + (upper ? "TRUE" : "FALSE") +
                               "\r\nNOTAB=" + (noTab ? "TRUE" : "FALSE") + "\r\n");
    StartDialog();
    WaitForSearch();
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(count));
    QCOMPARE(List()->RowCount(), count);
    QCOMPARE(List()->CheckedCount(), count);
    QCOMPARE(Ctl<QCheckBox>(bf::ui::kIdUpper)->isChecked(), upper);
    QCOMPARE(Ctl<QCheckBox>(bf::ui::kIdNoTab)->isChecked(), noTab);
}

// Works from the remembered page and not from the file, so it still gives the right answer after
// the source was replaced or removed.
std::string tst_CMainRun::Cleaned(int row) const
{
    return bf::test::CleanedForm(bf::test::ReadableTagLists(), m_pages.at(row), m_options);
}

// The whole column at once, so that comparing it also notices a change in a row the test did not
// touch.
QStringList tst_CMainRun::AfterTexts() const
{
    QStringList texts;
    for (int row = 0; row < List()->RowCount(); ++row)
        texts << List()->AfterText(row);
    return texts;
}

QStringList tst_CMainRun::BeforeTexts() const
{
    QStringList texts;
    for (int row = 0; row < List()->RowCount(); ++row)
        texts << List()->BeforeText(row);
    return texts;
}

// Counts unchecked rows too. A row that keeps an old size through a run is therefore counted from
// the start.
int tst_CMainRun::RowsWithAfterText() const
{
    int rows = 0;
    for (int row = 0; row < List()->RowCount(); ++row)
        rows += !List()->AfterText(row).isEmpty();
    return rows;
}

// The answer is queued before the click because the question is asked, and answered, inside it.
// The shown text stays recorded until the test takes it.
void tst_CMainRun::PressStart(QMessageBox::StandardButton answer)
{
    CMessageBoxes::SetNextAnswer(answer);
    // click() runs the handler at once and lets no event through: what a test sees right after
    // it is the state START (or STOP) left, before any report of the worker.
    Button(bf::ui::kIdStart)->click();
}

// Texts not yet taken from an earlier action make the comparison fail, so take or reset them
// before starting a run.
void tst_CMainRun::StartRun()
{
    PressStart(QMessageBox::Yes);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kStartQuestion});
    QVERIFY(m_dlg->IsRunning());
}

// The wait runs the event loop, through which the worker's reports reach the window. Blocking the
// thread instead would keep the window in its running state.
void tst_CMainRun::WaitForIdle()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_dlg->IsRunning(), kRunTimeoutMs);
}

// Start a run first: that clears the sizes of the checked rows, so the rows counted here have been
// cleaned by this run, apart from unchecked rows with an old size.
void tst_CMainRun::WaitForCleanedRows(int rows)
{
    QTRY_VERIFY_WITH_TIMEOUT(RowsWithAfterText() >= rows, kRunTimeoutMs);
}

// Checks the complete set of controls for one of the two states, so that a test calling it after
// each change finds a single control left behind.
void tst_CMainRun::VerifyControls(bool running)
{
    using namespace bf::ui;
    QCOMPARE(m_dlg->IsRunning(), running);
    QCOMPARE(Button(kIdStart)->text(), running ? QStringLiteral("STOP") : QStringLiteral("START"));
    // Enabled in both states, since the same button is STOP during a run.
    QVERIFY(Button(kIdStart)->isEnabled());
    QCOMPARE(Ctl<QLabel>(kIdPrompt)->text(), running ? kRunningPrompt : kIdlePrompt);
    // The list, the tag editors and the folder box are locked and not disabled during a run, while
    // the check boxes below are disabled.
    QCOMPARE(List()->IsLocked(), running);
    for (int id : {kIdBlockTags, kIdFCrTags, kIdBCrTags})
        QCOMPARE(Editor(id)->IsLocked(), running);
    QCOMPARE(Ctl<CFolderComboBox>(kIdFolderBox)->IsLocked(), running);
    for (int id : {kIdSubFolder, kIdUpper, kIdNoTab, kIdRenderSafe})
        QCOMPARE(Ctl<QCheckBox>(id)->isEnabled(), !running);
    for (int id : {kIdSelectAll, kIdDeselectAll})
        QCOMPARE(Button(id)->isEnabled(), !running);
    // These two stay usable during a run: pressing one asks to stop the run first, as
    // questionsDuringARun shows.
    for (int id : {kIdApplyAll, kIdClearAll})
        QVERIFY(Button(id)->isEnabled());
    QVERIFY(Ctl<QSlider>(kIdLevel)->isEnabled());
}

// Holds for a run that ended by itself and for one stopped midway. It expects that no source was
// replaced, so it does not fit after applying, and that a checked row the run did not reach had no
// result from before.
void tst_CMainRun::VerifyResultsComplete()
{
    for (int row = 0; row < List()->RowCount(); ++row) {
        const QByteArray name = QByteArray::fromStdString(List()->Name(row));
        // An unchecked row may keep a result and a size from earlier, which the run must not
        // touch, so it has nothing to match here.
        if (!List()->IsChecked(row))
            continue;
        if (HasResult(row)) {
            const std::string cleaned = Cleaned(row);
            // Comparing with == inside QVERIFY2 lets the failure message name the page, which a
            // plain comparison of two long texts would not.
            QVERIFY2(FileBytes(Result(row)) == QByteArray::fromStdString(cleaned), name);
            QVERIFY2(List()->AfterText(row) == SizeText(cleaned), name);
        } else {
            QVERIFY2(List()->AfterText(row).isEmpty(), name);
        }
        QVERIFY2(FileBytes(Source(row)) == QByteArray::fromStdString(m_pages[row]), name);
    }
}

// An action that asks a question returns only after the answer. Queue the answer, or set up
// something that closes the box, before the call, or the test stands still.
void tst_CMainRun::Act(Action action)
{
    switch (action) {
    case Action::Stop:
        Button(bf::ui::kIdStart)->click();
        break;
    case Action::SelectAllKey:
        // The key goes straight to the list, so the action does not depend on which control has
        // the focus.
        QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
        break;
    case Action::Close:
        m_dlg->close();
        break;
    case Action::ApplyAll:
        Button(bf::ui::kIdApplyAll)->click();
        break;
    case Action::ClearAll:
        Button(bf::ui::kIdClearAll)->click();
        break;
    }
}

// --- starting and ending

void tst_CMainRun::startAnsweredNoChangesNothing()
{
    ListPages(3, 2000);
    // Written after the listing, so the window does not know of it and the matching size, "3" for
    // three bytes, is set by hand on the next line.
    QVERIFY(bf::WriteFileBytes(Result(1), "old"));
    List()->SetAfterText(1, QStringLiteral("3"));
    const auto files = bf::test::SnapshotFolder(Tree());
    const QString title = m_dlg->windowTitle();

    PressStart(QMessageBox::No);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kStartQuestion});
    VerifyControls(false);
    // Gives a worker that was started in spite of the No time to change a title, a size or a file
    // before these are compared.
    QTest::qWait(100);
    QCOMPARE(m_dlg->windowTitle(), title);
    QCOMPARE(AfterTexts(), (QStringList{QString(), QStringLiteral("3"), QString()}));
    QVERIFY(bf::test::SnapshotFolder(Tree()) == files);
}

void tst_CMainRun::runWithoutWorkEndsByItself_data()
{
    QTest::addColumn<int>("pages");
    QTest::newRow("no checked row") << 5;
    QTest::newRow("empty list") << 0;
}

void tst_CMainRun::runWithoutWorkEndsByItself()
{
    QFETCH(int, pages);

    ListPages(pages, 1500);
    // Does nothing for the empty list; for the other row it leaves five pages listed and none to
    // clean.
    Button(bf::ui::kIdDeselectAll)->click();
    QCOMPARE(List()->CheckedCount(), 0);
    const auto files = bf::test::SnapshotFolder(Tree());

    StartRun();
    VerifyControls(true);
    // Even a run with nothing to do passes through the running state, with (0/0) in the title. It
    // is seen here because the worker's end report needs the event loop, which has not run since
    // the click.
    QCOMPARE(m_dlg->windowTitle(), ProgressTitle(pages, 0, 0));
    WaitForIdle();
    VerifyControls(false);
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(pages));
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList());
    QVERIFY(bf::test::SnapshotFolder(Tree()) == files);
    QCOMPARE(AfterTexts(), QStringList(pages, QString()));
}

void tst_CMainRun::runCleansCheckedRows_data()
{
    QTest::addColumn<bool>("upper");
    QTest::addColumn<bool>("noTab");
    QTest::addColumn<QList<int>>("unchecked");

    QTest::newRow("all checked") << false << false << QList<int>{};
    QTest::newRow("some unchecked, upper-case tags") << true << false << QList<int>{1, 3};
    QTest::newRow("first and last unchecked, no indentation") << false << true << QList<int>{0, 5};
    QTest::newRow("upper case without indentation") << true << true << QList<int>{2};
}

void tst_CMainRun::runCleansCheckedRows()
{
    QFETCH(bool, upper);
    QFETCH(bool, noTab);
    QFETCH(QList<int>, unchecked);

    ListPages(6, 3000, upper, noTab);
    for (int row : unchecked)
        List()->SetChecked(row, false);
    const int checked = 6 - int(unchecked.size());
    const QStringList before = BeforeTexts();
    // Made after the listing, so it records the titles of the run and none of the search.
    QSignalSpy titles(m_dlg.get(), &QWidget::windowTitleChanged);

    StartRun();
    VerifyControls(true);
    WaitForIdle();
    VerifyControls(false);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList());

    // The title counted every file and went back to the search's.
    QStringList expectedTitles;
    // Both ends are included: with rows 1 and 3 unchecked, four files remain and the titles go
    // from (0/4) to (4/4), five in all, before the found title comes back. A skipped or repeated
    // count breaks the comparison.
    for (int done = 0; done <= checked; ++done)
        expectedTitles << ProgressTitle(6, done, checked);
    expectedTitles << FoundTitle(6);
    QStringList shownTitles;
    for (const QList<QVariant>& args : titles)
        shownTitles << args.at(0).toString();
    QCOMPARE(shownTitles, expectedTitles);

    for (int row = 0; row < 6; ++row) {
        const QByteArray name = QByteArray::fromStdString(List()->Name(row));
        QVERIFY2(FileBytes(Source(row)) == QByteArray::fromStdString(m_pages[row]), name);
        if (unchecked.contains(row)) {
            QVERIFY2(!HasResult(row), name);
            QCOMPARE(List()->AfterText(row), QString());
        } else {
            const std::string cleaned = Cleaned(row);
            // Guards the expectation itself: if the cleaned form were empty, an empty result file
            // would pass the comparison below.
            QVERIFY2(!cleaned.empty(), name);
            QVERIFY2(FileBytes(Result(row)) == QByteArray::fromStdString(cleaned), name);
            QCOMPARE(List()->AfterText(row), SizeText(cleaned));
        }
    }
    QCOMPARE(BeforeTexts(), before);
    // Counting all results in the folder also finds one written for a file that no row stands for.
    QCOMPARE(int(bf::test::ResultFilesIn(Tree()).size()), checked);
}

void tst_CMainRun::runSkipsVanishedSourceAndReplacesOldResults()
{
    // Results left from before on a checked row (1) and an unchecked one (3); row 2's page goes
    // after the listing.
    bf::test::MakeTree(Tree(), {});
    // Written before the listing, so that the search finds them and shows their sizes: 3 for "old"
    // and 5 for "older".
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Tree() + "/p0001.html"), "old"));
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Tree() + "/p0003.html"), "older"));
    ListPages(5, 2500);
    QCOMPARE(AfterTexts(), (QStringList{QString(), QStringLiteral("3"), QString(), QStringLiteral("5"), QString()}));
    List()->SetChecked(3, false);
    QVERIFY(bf::RemoveFile(Source(2)));

    StartRun();
    // The checked rows' old sizes go at once; the unchecked row keeps its own.
    QCOMPARE(AfterTexts(), (QStringList{QString(), QString(), QString(), QStringLiteral("5"), QString()}));
    // The total is 4: five rows less the unchecked one. The vanished page still counts, because
    // the worker learns of its absence only when it gets there.
    QCOMPARE(m_dlg->windowTitle(), ProgressTitle(5, 0, 4));
    WaitForIdle();

    for (int row : {0, 1, 4}) {
        QCOMPARE(FileBytes(Result(row)), QByteArray::fromStdString(Cleaned(row)));
        QCOMPARE(List()->AfterText(row), SizeText(Cleaned(row)));
    }
    // A page that cannot be read leaves its row without a size and without a result, and the run
    // goes on to row 4 without a message.
    QCOMPARE(List()->AfterText(2), QString());
    QVERIFY(!HasResult(2));
    QVERIFY(!bf::test::Exists(Source(2)));
    QCOMPARE(FileBytes(Result(3)), QByteArrayLiteral("older"));
    QCOMPARE(List()->AfterText(3), QStringLiteral("5"));
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList());
}

void tst_CMainRun::runLocksInputsUntilItEnds()
{
    ListPages(kManyPages, 1200);
    // Unchecked on purpose: a click or Space that got through would check it, and the test would
    // see it.
    List()->SetChecked(1, false);
    const QRect box = List()->CheckBoxRect(1);
    QVERIFY(!box.isEmpty());
    CTagEdit* block = Editor(bf::ui::kIdBlockTags);
    const QString lists = block->toPlainText();

    StartRun();
    WaitForCleanedRows(1);
    VerifyControls(true);
    // How far the run has come is not known here, so only the fixed parts of the title are
    // compared: the found title in front and "/1999)" at the end.
    QVERIFY(m_dlg->windowTitle().startsWith(FoundTitle(kManyPages) + QStringLiteral("　(")));
    QVERIFY(m_dlg->windowTitle().endsWith(QStringLiteral("/%1)").arg(kManyPages - 1)));
    // Clicks and keys reach neither the list's check marks nor the tag lists.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, box.center());
    QVERIFY(!List()->IsChecked(1));
    List()->setFocus();
    // Space acts on the current row, so without this the key could miss row 1 and the check after
    // it would prove nothing.
    List()->setCurrentItem(List()->topLevelItem(1));
    QTest::keyClick(List(), Qt::Key_Space);
    QVERIFY(!List()->IsChecked(1));
    block->setFocus();
    QTest::keyClicks(block, "xy");
    QCOMPARE(block->toPlainText(), lists);
    // Shows that the clicks and keys above fell into the run. Had it ended earlier, they would
    // have met a window that accepts input.
    QVERIFY(m_dlg->IsRunning());

    // Once it has ended, both work again.
    PressStart(QMessageBox::Yes);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kStopQuestion});
    VerifyControls(false);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, box.center());
    QVERIFY(List()->IsChecked(1));
    // Moves the cursor to the end, so the typed letters are appended and the expected text is easy
    // to form. The editor turns "xy" into "XY".
    QTest::keyClick(block, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(block, "xy");
    QCOMPARE(block->toPlainText(), lists + QStringLiteral("XY"));
}

void tst_CMainRun::failedStartChangesNothing()
{
    // Sizes of results left from before, on a checked row and an unchecked one.
    bf::test::MakeTree(Tree(), {});
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Tree() + "/p0000.html"), "old"));
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Tree() + "/p0002.html"), "older"));
    ListPages(3, 2000);
    List()->SetChecked(2, false);
    const QStringList after{QStringLiteral("3"), QString(), QStringLiteral("5")};
    QCOMPARE(AfterTexts(), after);
    const auto files = bf::test::SnapshotFolder(Tree());
    const QString title = m_dlg->windowTitle();

    // Only the question gets a queued answer below; the warning that follows has none, so it opens
    // as a real box. The closer has to exist before the click, which does not return until that
    // box is closed.
    bf::CWorkThread::SetStartFailsForTesting(true);
    // The warning shows for real and is closed with Return.
    bf::test::CBoxCloser closer(bf::test::BoxClose::ReturnKey);
    PressStart(QMessageBox::Yes);
    bf::CWorkThread::SetStartFailsForTesting(false);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), (QStringList{kStartQuestion, kStartFailed}));
    QVERIFY(closer.Closed());
    QCOMPARE(closer.Text(), kStartFailed);
    QCOMPARE(closer.Icon(), QMessageBox::Warning);

    VerifyControls(false);
    // The old size on the checked row is still there. A run that does start clears such sizes at
    // once, so the window may clear them only after the thread has started.
    QCOMPARE(AfterTexts(), after);
    QCOMPARE(List()->CheckedCount(), 2);
    QCOMPARE(m_dlg->windowTitle(), title);
    QTest::qWait(50);
    QVERIFY(bf::test::SnapshotFolder(Tree()) == files);

    // The next start works.
    StartRun();
    WaitForIdle();
    VerifyResultsComplete();
    QCOMPARE(List()->AfterText(2), QStringLiteral("5"));
}

// The worker gets the options as the boxes show them when START is pressed: the saved ones at
// first, then those the user switched.
void tst_CMainRun::runCleansWithTheOptionsTheBoxesShow()
{
    bf::test::MakeTree(Tree(), {});
    QVERIFY(bf::WriteFileBytes(Tree() + "/p0000.html", "x"));
    // NOTAB is left out, so the check further down also covers the value the window takes for a
    // missing setting.
    RememberFolder(Tree(), "SUBFOLDER=FALSE\r\nUPPER=TRUE\r\nRENDERSAFE=TRUE\r\n");
    StartDialog();
    WaitForSearch();
    QCOMPARE(List()->RowCount(), 1);
    auto* renderSafe = Ctl<QCheckBox>(bf::ui::kIdRenderSafe);
    QVERIFY(renderSafe->isChecked());
    // Without a run there are no run options, so an empty optional is expected; the value must be
    // read between the start and the end of a run.
    QVERIFY(!m_dlg->RunOptions());

    StartRun();
    std::optional<bf::CleanOptions> options = m_dlg->RunOptions();
    QVERIFY(options);
    QVERIFY(options->m_bRenderSafe);
    QVERIFY(options->m_bUpper);
    QVERIFY(!options->m_bNoTab);
    WaitForIdle();

    // Switched by the user as they would, on the box, for the next run only.
    for (int id : {bf::ui::kIdRenderSafe, bf::ui::kIdUpper}) {
        auto* box = Ctl<QCheckBox>(id);
        // Clicks near the left edge, where the box itself is drawn. The middle of a wide check box
        // can lie beyond its label, where a click does not switch it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    QVERIFY(!renderSafe->isChecked());
    StartRun();
    options = m_dlg->RunOptions();
    QVERIFY(options);
    QVERIFY(!options->m_bRenderSafe);
    QVERIFY(!options->m_bUpper);
    WaitForIdle();
    // Closing writes the settings, so the file is read after it and must hold the switched value.
    CloseExpectingNoQuestion();
    QVERIFY(FileBytes(Home("Brackenfold.ini")).endsWith("RENDERSAFE=FALSE\r\n"));
}

// --- stopping

void tst_CMainRun::questionsDuringARun_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("yes");

    const std::pair<const char*, Action> actions[] = {{"STOP", Action::Stop},
                                                      {"Ctrl+A", Action::SelectAllKey},
                                                      {"closing", Action::Close},
                                                      {"apply all", Action::ApplyAll},
                                                      {"clear all", Action::ClearAll}};
    // Each action gets two rows, one for each answer to the stop question, which makes ten.
    for (const auto& [name, action] : actions) {
        QTest::addRow("%s, No", name) << action << false;
        QTest::addRow("%s, Yes", name) << action << true;
    }
}

void tst_CMainRun::questionsDuringARun()
{
    QFETCH(Action, action);
    QFETCH(bool, yes);

    ListPages(kManyPages, 1200);
    List()->SetChecked(kManyPages - 1, false); // for Ctrl+A to check
    const int checked = kManyPages - 1;
    StartRun();
    WaitForCleanedRows(2);

    // Answers are used in the order they were queued: the first goes to the stop question, the
    // second to the question about applying. After a No the second one is not used, and the Reset
    // further down removes it.
    CMessageBoxes::SetNextAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
    if (action == Action::ApplyAll)
        CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    Act(action);
    QStringList asked{kStopQuestion};
    if (yes && action == Action::ApplyAll)
        asked << kApplyQuestion;
    QCOMPARE(CMessageBoxes::TakeShownTexts(), asked);
    CMessageBoxes::Reset();

    if (!yes) {
        // The run goes on, and nothing else happened.
        QVERIFY(m_dlg->isVisible());
        VerifyControls(true);
        QVERIFY(!List()->IsChecked(kManyPages - 1));
        const int cleaned = RowsWithAfterText();
        // Five more rows have to show a size, which proves that the worker really goes on and not
        // merely that the window says so.
        WaitForCleanedRows(cleaned + 5);
        QVERIFY(m_dlg->IsRunning());
        // A size is shown after its file was written, so there are at least as many files as there
        // were sizes a moment ago.
        QVERIFY(int(bf::test::ResultFilesIn(Tree()).size()) >= cleaned);
        PressStart(QMessageBox::Yes);
        VerifyControls(false);
        QTest::qWait(50);
        VerifyResultsComplete();
        return;
    }

    if (action == Action::Close) {
        QVERIFY(!m_dlg->isVisible());
        QTest::qWait(50);
        // The closing sequence deleted the results of the listed rows, with the run ended first.
        QCOMPARE(bf::test::ResultFilesIn(Tree()), std::vector<std::string>());
        // Closing may delete results but not pages, so every source must still have its text.
        for (int row = 0; row < kManyPages; ++row)
            QCOMPARE(FileBytes(Source(row)), QByteArray::fromStdString(m_pages[row]));
        return;
    }
    QVERIFY(m_dlg->isVisible());
    VerifyControls(false);
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(kManyPages));
    // Reports the worker sent before it ended have come in by now.
    QTest::qWait(50);

    switch (action) {
    case Action::Stop:
    case Action::SelectAllKey: {
        // After a Yes, Ctrl+A also does its own work and checks the last row; STOP leaves that row
        // unchecked.
        QCOMPARE(List()->IsChecked(kManyPages - 1), action == Action::SelectAllKey);
        const int cleaned = int(bf::test::ResultFilesIn(Tree()).size());
        QVERIFY(cleaned >= 2);
        // Fewer results than checked rows means that the run was cut short. If all were there, the
        // stop would have come too late to test anything.
        QVERIFY2(cleaned < checked, QByteArray::number(cleaned));
        VerifyResultsComplete();
        // Also covers the files finished just before the stop: their sizes must have reached the
        // list, or there would be more files than sizes.
        QCOMPARE(RowsWithAfterText(), cleaned);
        break;
    }
    case Action::ApplyAll: {
        // Each checked row was either replaced by its whole result or keeps its page, and with
        // it its result when it has one.
        int applied = 0;
        for (int row = 0; row < checked; ++row) {
            const QByteArray name = QByteArray::fromStdString(List()->Name(row));
            const QByteArray source = FileBytes(Source(row));
            // Tells an applied row by its text alone, which works because these pages differ from
            // their cleaned form.
            if (source == QByteArray::fromStdString(Cleaned(row))) {
                ++applied;
                QVERIFY2(!HasResult(row), name);
                QVERIFY2(List()->AfterText(row).isEmpty(), name);
                // Once applied, the size of the result becomes the size before cleaning, and the
                // size after cleaning is empty.
                QVERIFY2(List()->BeforeText(row) == SizeText(Cleaned(row)), name);
            } else {
                QVERIFY2(source == QByteArray::fromStdString(m_pages[row]), name);
                if (HasResult(row))
                    QVERIFY2(FileBytes(Result(row)) == QByteArray::fromStdString(Cleaned(row)), name);
                QVERIFY2(List()->AfterText(row).isEmpty() == !HasResult(row), name);
            }
        }
        QVERIFY(applied >= 2);
        QVERIFY(applied < checked);
        break;
    }
    case Action::ClearAll:
        QCOMPARE(bf::test::ResultFilesIn(Tree()), std::vector<std::string>());
        QCOMPARE(AfterTexts(), QStringList(kManyPages, QString()));
        break;
    case Action::Close:
        break;
    }
}

void tst_CMainRun::stopQuestionAnsweredByKeys_data()
{
    QTest::addColumn<bf::test::BoxClose>("how");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("Return: Yes") << bf::test::BoxClose::ReturnKey << true;
    QTest::newRow("N: No") << bf::test::BoxClose::NoKey << false;
}

void tst_CMainRun::stopQuestionAnsweredByKeys()
{
    QFETCH(bf::test::BoxClose, how);
    QFETCH(bool, stopped);

    ListPages(kManyPages, 1000);
    StartRun();
    WaitForCleanedRows(1);
    // No answer is queued, so the question opens as a real box. The closer must be waiting
    // already, because the click returns only when the box is gone.
    bf::test::CBoxCloser closer(how);
    Button(bf::ui::kIdStart)->click();
    QVERIFY(closer.Closed());
    QCOMPARE(closer.Text(), kStopQuestion);
    QCOMPARE(closer.Icon(), QMessageBox::Question);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kStopQuestion});
    VerifyControls(!stopped);
    if (!stopped) {
        PressStart(QMessageBox::Yes);
        VerifyControls(false);
    }
    QTest::qWait(50);
    // Both rows end with a stop, the second by the extra STOP after its No, so a complete set of
    // sizes would mean the run was not interrupted.
    QVERIFY(RowsWithAfterText() < kManyPages);
    VerifyResultsComplete();
}

void tst_CMainRun::runEndingBehindTheQuestion_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("yes");

    QTest::newRow("STOP, Yes") << Action::Stop << true;
    QTest::newRow("STOP, No") << Action::Stop << false;
    QTest::newRow("closing, Yes") << Action::Close << true;
    QTest::newRow("clear all, Yes") << Action::ClearAll << true;
}

void tst_CMainRun::runEndingBehindTheQuestion()
{
    QFETCH(Action, action);
    QFETCH(bool, yes);

    // A real question box: while it waits for the user, the run reaches its end and the
    // window goes back to Idle behind it. Only then is the box answered.
    ListPages(200, 1200);
    StartRun();
    bool sawRunning = false, answered = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    // Fires inside the event loop that the open question box runs, while Act below is still
    // waiting for it. This is the way to act on the box from the same thread.
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QMessageBox* box : m_dlg->findChildren<QMessageBox*>()) {
            // A box that was answered may remain a child of the window for a while, so visibility
            // and the flag together keep it from being clicked twice.
            if (!box->isVisible() || answered)
                continue;
            // Records that the question opened during the run. Without it, a run that was over
            // before the box appeared would pass the test for the wrong reason.
            sawRunning = sawRunning || m_dlg->IsRunning();
            // After the time limit the box is answered even though the run is still on, so the
            // test fails at a later check instead of hanging.
            if (!m_dlg->IsRunning() || clock.hasExpired(kRunTimeoutMs)) {
                answered = true;
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            }
        }
    });
    poll.start();
    Act(action);
    poll.stop();
    QVERIFY(answered);
    QVERIFY(sawRunning);
    // One question and no other: a Yes to stopping a run that is already over must not turn into a
    // question about starting a new one.
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kStopQuestion});

    if (action == Action::Close) {
        QVERIFY(!m_dlg->isVisible());
        QCOMPARE(bf::test::ResultFilesIn(Tree()), std::vector<std::string>());
        return;
    }
    QVERIFY(m_dlg->isVisible());
    VerifyControls(false);
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(200));
    if (action == Action::ClearAll) {
        QCOMPARE(bf::test::ResultFilesIn(Tree()), std::vector<std::string>());
        QCOMPARE(AfterTexts(), QStringList(200, QString()));
    } else {
        // The run reached its end in both cases, so all 200 rows have a result whichever answer
        // was given.
        QCOMPARE(RowsWithAfterText(), 200);
        VerifyResultsComplete();
    }
}

void tst_CMainRun::inputWaitingAtTheStopIsDropped()
{
    // A click on START and Ctrl+A in the list wait in the queue while the window waits for the
    // worker to end. Carried out afterwards, the click would ask to start anew and Ctrl+A would
    // check the unchecked row.
    ListPages(kManyPages, 1200);
    const int last = kManyPages - 1;
    List()->SetChecked(last, false);
    StartRun();
    WaitForCleanedRows(1);
    QWidget* start = Button(bf::ui::kIdStart);
    const QPoint at = start->rect().center();
    const auto post = [](QWidget* target, QEvent* event) { QCoreApplication::postEvent(target, event); };
    // postEvent takes ownership of the events, which therefore have to come from new. For the
    // release the last button argument is NoButton, as it gives the buttons still held afterwards.
    post(start, new QMouseEvent(QEvent::MouseButtonPress, at, start->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                                Qt::NoModifier));
    post(start, new QMouseEvent(QEvent::MouseButtonRelease, at, start->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier));
    post(List(), new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier));
    post(List(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier));
    // The posted events are already in the queue here, and the click itself does not deliver them.
    // They are met when the window waits for the worker or, if it failed to drop them, during the
    // wait below.
    PressStart(QMessageBox::Yes);
    // Should a question come after all, it is answered No.
    CMessageBoxes::SetNextAnswer(QMessageBox::No);
    CMessageBoxes::SetNextAnswer(QMessageBox::No);
    // Lets through whatever is still queued, so that an event that was not dropped takes effect
    // before the checks.
    QTest::qWait(100);
    VerifyControls(false);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kStopQuestion});
    QVERIFY(!List()->IsChecked(last));
    VerifyResultsComplete();

    // Input that comes once the window is Idle works as ever.
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(List()->IsChecked(last));
    // Removes the two answers that were not needed, so that they cannot answer a later question in
    // place of the one queued next.
    CMessageBoxes::Reset();
    PressStart(QMessageBox::No);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kStartQuestion});
}

void tst_CMainRun::newRunAfterAStop_data()
{
    QTest::addColumn<bool>("eventsBetween");
    // The stopped run's end report comes in while the window is Idle...
    QTest::newRow("events between") << true;
    // ...or only once the next run has begun.
    QTest::newRow("next run at once") << false;
}

void tst_CMainRun::newRunAfterAStop()
{
    QFETCH(bool, eventsBetween);

    ListPages(kManyPages, 1000);
    StartRun();
    WaitForCleanedRows(1);
    PressStart(QMessageBox::Yes);
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kStopQuestion});
    VerifyControls(false);
    if (eventsBetween) {
        // Time for late reports of the stopped run to arrive. They must leave the idle window as
        // it is.
        QTest::qWait(300);
        VerifyControls(false);
        QCOMPARE(m_dlg->windowTitle(), FoundTitle(kManyPages));
        QVERIFY(RowsWithAfterText() < kManyPages);
    }

    StartRun();
    // In the row without events between, reports of the stopped run may still be queued here. The
    // new run must begin from no sizes and a count of 0 all the same.
    QCOMPARE(AfterTexts(), QStringList(kManyPages, QString()));
    QCOMPARE(m_dlg->windowTitle(), ProgressTitle(kManyPages, 0, kManyPages));
    // Lets the old end report in while the new run is still busy, as 2000 pages take far longer
    // than 100 ms. If the window took that report for the new run's, it would be idle at the next
    // check.
    QTest::qWait(100);
    VerifyControls(true);
    WaitForIdle();
    VerifyControls(false);
    QCOMPARE(m_dlg->windowTitle(), FoundTitle(kManyPages));
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList());
    // Every row has its size, so the second run did the whole work, including the pages the first
    // had already cleaned.
    QCOMPARE(RowsWithAfterText(), kManyPages);
    VerifyResultsComplete();
}

// --- results

void tst_CMainRun::applyAllReplacesCleanedCheckedRowsOnly()
{
    ListPages(6, 2500);
    // Row 2's page cannot be cleaned; row 5's has permission bits of its own.
    m_pages[2] = std::string(bf::test::kTruncatedPage);
    QVERIFY(bf::WriteFileBytes(Source(2), m_pages[2]));
    QVERIFY(::chmod(Source(5).c_str(), 0640) == 0);
    StartRun();
    WaitForIdle();
    QCOMPARE(List()->AfterText(2), QString());
    // Row 1 is not checked any more; row 3's result is gone though its size is shown.
    List()->SetChecked(1, false);
    // Removed behind the window's back, so the row still shows a size while there is nothing to
    // apply. The page must then be kept.
    QVERIFY(bf::RemoveFile(Result(3)));
    const auto files = bf::test::SnapshotFolder(Tree());
    const QStringList after = AfterTexts();
    QVERIFY(!after[3].isEmpty());

    // The second pass finds nothing more to apply and must leave everything as the first did, so
    // the same checks hold for both.
    for (int pass = 0; pass < 2; ++pass) {
        CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
        Button(bf::ui::kIdApplyAll)->click();
        QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kApplyQuestion});
        const auto now = bf::test::SnapshotFolder(Tree());
        for (int row : {0, 4, 5}) {
            const QByteArray name = QByteArray::fromStdString(List()->Name(row));
            QVERIFY2(FileBytes(Source(row)) == QByteArray::fromStdString(Cleaned(row)), name);
            QVERIFY2(!HasResult(row), name);
            // The size from before applying, taken from the other column, since the page now is
            // what the result was.
            QCOMPARE(List()->BeforeText(row), after[row]);
            QCOMPARE(List()->AfterText(row), QString());
        }
        // The page keeps its own permission bits through the replacement and does not take on
        // those of the result file.
        QCOMPARE(bf::test::ModeOf(Source(5)), 0640);
        // Untouched: the unchecked row, the row without a size and the row without a result.
        for (int row : {1, 2, 3}) {
            const std::string name = List()->Name(row), result = bf::ResultNameOf(name);
            QVERIFY2(now.at(name) == files.at(name), name.c_str());
            QVERIFY2(now.count(result) == files.count(result), result.c_str());
            if (files.count(result))
                QVERIFY2(now.at(result) == files.at(result), result.c_str());
            QCOMPARE(List()->AfterText(row), after[row]);
        }
        QCOMPARE(FileBytes(Result(1)), QByteArray::fromStdString(Cleaned(1)));
        // Ten files before, six pages and the results of rows 0, 1, 4 and 5; seven after, since
        // three results took the place of their pages. A temporary file left behind would change
        // the count.
        QCOMPARE(int(now.size()), int(files.size()) - 3);
    }
}

void tst_CMainRun::applyAllAnsweredNoChangesNothing()
{
    ListPages(3, 2000);
    StartRun();
    WaitForIdle();
    const auto files = bf::test::SnapshotFolder(Tree());
    // Both columns are kept, because applying would change both: the size after cleaning moves
    // over to the size before.
    const QStringList before = BeforeTexts(), after = AfterTexts();

    CMessageBoxes::SetNextAnswer(QMessageBox::No);
    Button(bf::ui::kIdApplyAll)->click();
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kApplyQuestion});
    QVERIFY(bf::test::SnapshotFolder(Tree()) == files);
    QCOMPARE(BeforeTexts(), before);
    QCOMPARE(AfterTexts(), after);
}

void tst_CMainRun::applyAllKeepsAPageSavedWhileItWasCleaned()
{
    ListPages(3, 2000);
    // Row 1's page is large: its result is still being written well after the save, so the save
    // is older than the result.
    m_pages[1] = bf::test::MakeTestPage(1, 16u << 20);
    QVERIFY(bf::WriteFileBytes(Source(1), m_pages[1]));
    const std::string saved = "<p>saved by the user while it was cleaned</p>\n";
    // Created after the page was written, since that write would itself count as the open the
    // saver waits for, and before the run, so that the worker's open is the first one it sees.
    SaveWhenOpened saver(List()->Folder(1), List()->Name(1), Home("saved.new"), saved);
    StartRun();
    WaitForIdle();
    // Without this check the test could pass or fail for an unrelated reason, for instance when no
    // watch could be set up.
    QVERIFY(saver.Saved());
    const QStringList after = AfterTexts();
    // The worker had the page open when the new file took its name, so the result belongs to the
    // old text. m_pages[1] is left at that text for this reason.
    QCOMPARE(after[1], SizeText(Cleaned(1)));

    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    Button(bf::ui::kIdApplyAll)->click();
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kApplyQuestion});
    // The saved page keeps its save and its result stays beside it; the other rows are applied.
    QCOMPARE(FileBytes(Source(1)), QByteArray::fromStdString(saved));
    QVERIFY(FileBytes(Result(1)) == QByteArray::fromStdString(Cleaned(1)));
    QCOMPARE(List()->AfterText(1), after[1]);
    for (int row : {0, 2}) {
        QVERIFY(FileBytes(Source(row)) == QByteArray::fromStdString(Cleaned(row)));
        QVERIFY(!HasResult(row));
        QCOMPARE(List()->AfterText(row), QString());
    }
}

void tst_CMainRun::applyAllKeepsBothFilesWhenSourceCannotBeReplaced_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("read-only folder") << "read-only folder";
    QTest::newRow("folder in the source's place") << "folder";
    // Its other name would keep the old text.
    QTest::newRow("source with a second name") << "second name";
}

void tst_CMainRun::applyAllKeepsBothFilesWhenSourceCannotBeReplaced()
{
    QFETCH(QString, obstacle);

    const bool readOnlyFolder = obstacle == "read-only folder";
    // Root may write to a folder regardless of its permission bits, so the obstacle would not
    // exist.
    if (readOnlyFolder && ::geteuid() == 0)
        QSKIP("every folder can be written as root");
    ListPages(3, 2000);
    StartRun();
    WaitForIdle();
    const QStringList before = BeforeTexts(), after = AfterTexts();
    const std::string secondName = Tree() + "/second name.txt";
    if (readOnlyFolder) {
        // Replacing or removing a file needs write permission on its folder, not on the file, so
        // this blocks all three rows at once.
        QVERIFY(::chmod(Tree().c_str(), 0555) == 0);
    } else if (obstacle == "folder") {
        QVERIFY(bf::RemoveFile(Source(1)));
        QVERIFY(::mkdir(Source(1).c_str(), 0755) == 0);
    } else {
        // A hard link: two names for one file. Moving the result onto the first name would
        // separate them and leave the second with the old text.
        QVERIFY(::link(Source(1).c_str(), secondName.c_str()) == 0);
        // Made again, so the result is newer than the source's new name and only the name counts.
        QVERIFY(bf::WriteFileBytes(Result(1), Cleaned(1)));
    }

    CMessageBoxes::SetNextAnswer(QMessageBox::Yes);
    Button(bf::ui::kIdApplyAll)->click();
    // No further message appears for a row that could not be applied. The user can tell by the
    // size that stays in the list.
    QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList{kApplyQuestion});
    for (int row = 0; row < 3; ++row) {
        const QByteArray name = QByteArray::fromStdString(List()->Name(row));
        // The read-only folder holds back every row; the other two obstacles concern row 1 alone,
        // so rows 0 and 2 must be applied in spite of it.
        if (readOnlyFolder || row == 1) {
            QVERIFY2(FileBytes(Result(row)) == QByteArray::fromStdString(Cleaned(row)), name);
            QCOMPARE(List()->BeforeText(row), before[row]);
            QCOMPARE(List()->AfterText(row), after[row]);
            if (obstacle == "folder")
                QVERIFY(bf::test::SnapshotFolder(Tree()).at(List()->Name(row)) == "<folder>");
            else
                QVERIFY2(FileBytes(Source(row)) == QByteArray::fromStdString(m_pages[row]), name);
        } else {
            QVERIFY2(FileBytes(Source(row)) == QByteArray::fromStdString(Cleaned(row)), name);
            QVERIFY2(!HasResult(row), name);
            QCOMPARE(List()->AfterText(row), QString());
        }
    }
    if (obstacle == "second name")
        QCOMPARE(FileBytes(secondName), QByteArray::fromStdString(m_pages[1]));
    // Gives the write permission back, without which the files in the folder could not be deleted
    // when the test is cleaned up.
    if (readOnlyFolder)
        QVERIFY(::chmod(Tree().c_str(), 0755) == 0);
}

void tst_CMainRun::clearAllRemovesEveryListedResult()
{
    ListPages(4, 2000);
    StartRun();
    WaitForIdle();
    QCOMPARE(int(bf::test::ResultFilesIn(Tree()).size()), 4);
    // Clearing goes by the listed rows and not by the check marks, so this row's result must
    // disappear as well.
    List()->SetChecked(1, false);
    // A result whose source is not listed is none of the window's business.
    QVERIFY(bf::WriteFileBytes(bf::ResultPathOf(Tree() + "/notes.txt"), "r"));

    for (int pass = 0; pass < 2; ++pass) {
        Button(bf::ui::kIdClearAll)->click();
        // Outside a run, clearing asks nothing, unlike applying. The second pass has no results
        // left to remove and must be just as quiet.
        QCOMPARE(CMessageBoxes::TakeShownTexts(), QStringList());
        QCOMPARE(bf::test::ResultFilesIn(Tree()), std::vector<std::string>{bf::ResultNameOf("notes.txt")});
        QCOMPARE(AfterTexts(), QStringList(4, QString()));
        for (int row = 0; row < 4; ++row)
            QCOMPARE(FileBytes(Source(row)), QByteArray::fromStdString(m_pages[row]));
        VerifyControls(false);
    }
}

// Provides main() with a QApplication, which the widgets need. The class is declared in this
// source file with Q_OBJECT, so the moc file has to be included after it.
QTEST_MAIN(tst_CMainRun)
#include "tst_CMainRun.moc"

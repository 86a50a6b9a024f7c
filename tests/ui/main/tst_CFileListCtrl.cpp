// SPDX-License-Identifier: MIT
#include "job/ResultFiles.h"
#include "support/Files.h"
#include "tests/ui/common/ResultNames.h"
#include "ui/main/CBusyInputGuard.h"
#include "ui/main/CFileListCtrl.h"
#include "ui/main/CFileListFiller.h"
#include "ui/platform/Text.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using bf::ui::CBusyInputGuard;
using bf::ui::CFileListCtrl;
using bf::ui::CFileListFiller;

namespace {

/// Waits long enough for the delayed toggle of a click on a row's text to have happened.
constexpr int kPastClickDelayMs = CFileListCtrl::kClickDelayMs + 100;

/// A fresh folder with files and subfolders made from relative paths.
class TreeDir
{
public:
    // Bytes in the local 8-bit encoding, because the file helpers, mkdir and truncate work with
    // those and not with QString.
    std::string Path() const { return bf::ui::ToLocal8Bit(m_dir.path()); }
    // Joins with one slash and changes nothing else, so quotes, blanks and line breaks in rel
    // reach the file system byte for byte.
    std::string operator/(const std::string& rel) const { return Path() + "/" + rel; }

    // Without bytes the file is empty, which is enough where only its name counts. Callers make
    // the parent with Folder first, "sub" before "sub/b.htm". A QVERIFY2 that fails here returns
    // from this helper only; the calling test runs on, already marked as failed.
    void File(const std::string& rel, const std::string& bytes = {}) const
    {
        QVERIFY2(bf::WriteFileBytes(*this / rel, bytes), rel.c_str());
    }
    // mkdir makes a single level, so nested folders are made from the outside in: "sub" before
    // "sub/deeper". A folder that exists already counts as a failure.
    void Folder(const std::string& rel) const { QVERIFY2(::mkdir((*this / rel).c_str(), 0755) == 0, rel.c_str()); }

private:
    // Removes the folder and its contents when the TreeDir goes out of scope, so a test that makes
    // its own TreeDir starts from an empty tree.
    QTemporaryDir m_dir;
};

// Reads the rows from top to bottom, so a comparison with the result checks the order of the list
// as well as its names.
std::vector<std::string> Names(const CFileListCtrl& list)
{
    std::vector<std::string> names;
    for (int row = 0; row < list.RowCount(); ++row)
        names.push_back(list.Name(row));
    return names;
}

// The same names decoded to QString, so that they can be compared with QStringList values and a
// mismatch is reported by index and text.
QStringList QNames(const CFileListCtrl& list)
{
    QStringList names;
    for (const std::string& name : Names(list))
        names << bf::ui::FromLocal8Bit(name);
    return names;
}

// Runs one walk that is never aborted and whose second callback does nothing, then hands back
// Walk's own result. The optional count receives m_nCount, which can be higher than the number of
// rows: 5001 files found give 5001 here but 5000 rows.
bool Fill(CFileListCtrl& list, const std::string& root, bool recurse, int* count = nullptr)
{
    CFileListFiller filler(
        &list, [] { return false; }, [] {});
    const bool ok = filler.Walk(root, "*.*", recurse, 0);
    if (count != nullptr)
        *count = filler.m_nCount;
    return ok;
}

} // namespace

class tst_CFileListCtrl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The list itself.
    void columns();
    void rowsStaySortedAsTheyAreAdded();
    void rowTexts_data();
    void rowTexts();
    void checkMarksAndTextsReportChanges();

    // Filling it from a folder.
    void listsHtmlFilesOnly();
    void subfolders_data();
    void subfolders();
    void leftOverResultShowsItsSize();
    void namesKeepTheirQuotesAndBlanks();
    void largeFilesShowTheSameInBothColumns_data();
    void largeFilesShowTheSameInBothColumns();
    void limitOfFiveThousand();

    // Mouse and keys.
    void clickTogglesAfterDelay();
    void clickOnAnotherRowSettlesThePendingOne();
    void clickOnCheckBoxTogglesAtOnce();
    void doubleClickRequestsViewerAndKeepsCheckMark();
    void lockedListIgnoresClicks();
    void ctrlAAsksInsteadOfSelecting();

    // The search's input guard.
    void escapeHeldByGuardAbortsTheSearch();
    void guardHoldsBackInput();
    void guardHoldsBackTheClosingOfItsWindowOnly();

private:
    void ShowList();
    QPoint RowTextPoint(int row) const;
    void ClickRow(int row);
    void DoubleClickRow(int row);
    void AddRows(const QStringList& names);

    CFileListCtrl* m_list = nullptr;
};

// Qt Test calls this before each test function and again for each data row, so no rows, check
// marks or lock carry over from one case to the next.
void tst_CFileListCtrl::init()
{
    m_list = new CFileListCtrl;
    m_list->SetUpColumns();
}

void tst_CFileListCtrl::cleanup()
{
    // cleanup also runs after a failed check has left the test early, which is why the list is
    // freed here and not at the end of the tests.
    delete m_list;
    m_list = nullptr;
}

void tst_CFileListCtrl::ShowList()
{
    // Mouse tests need real row rectangles, so the list has to be laid out and exposed before
    // anything is clicked. The size leaves room for the two or three rows those tests use, so
    // their click points lie inside the viewport.
    m_list->resize(800, 300);
    m_list->show();
    m_list->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_list));
}

QPoint tst_CFileListCtrl::RowTextPoint(int row) const
{
    // The middle of the row's name cell in viewport coordinates. It lies to the right of the check
    // box, so a click there counts as a click on the text and takes the delayed path.
    return m_list->visualItemRect(m_list->topLevelItem(row)).center();
}

void tst_CFileListCtrl::ClickRow(int row)
{
    // Qt item views receive their mouse events through the viewport, so the click is sent there
    // and not to the list itself.
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, RowTextPoint(row));
}

void tst_CFileListCtrl::DoubleClickRow(int row)
{
    // What the system delivers for a double click: press, release, double click, release.
    const QPoint at = RowTextPoint(row);
    // This first click starts the delayed toggle. The double click that follows has to call it
    // off, which the tests see by the check mark being unchanged once the delay is over.
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, {}, at);
}

// No file is made for these rows; path, name and a size of 1 are handed over directly. Callers
// pass the names already in name order, so row n is the nth name given.
void tst_CFileListCtrl::AddRows(const QStringList& names)
{
    for (const QString& name : names)
        m_list->AddFileRow("/nowhere/" + bf::ui::ToLocal8Bit(name), bf::ui::ToLocal8Bit(name), 1);
}

void tst_CFileListCtrl::columns()
{
    const QStringList headings{QStringLiteral("ファイル名"), QStringLiteral("処理前"), QStringLiteral("処理後"),
                               QStringLiteral("フォルダ")};
    const int widths[] = {150, 60, 60, 500};
    QCOMPARE(m_list->columnCount(), 4);
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(m_list->headerItem()->text(column), headings[column]);
        QCOMPARE(m_list->columnWidth(column), widths[column]);
        const bool right = column == CFileListCtrl::kBeforeColumn || column == CFileListCtrl::kAfterColumn;
        // textAlignment returns a set of flags, so only the right-hand bit is tested and a
        // vertical flag set with it does not matter. The two size columns must have the bit, the
        // name and folder columns must not.
        QCOMPARE(bool(m_list->headerItem()->textAlignment(column) & Qt::AlignRight), right);
    }
    QCOMPARE(m_list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(m_list->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(!m_list->rootIsDecorated());
    QVERIFY(!m_list->header()->sectionsClickable()); // the order cannot be turned round

    // Qt keeps alignment per item, so the heading's alignment says nothing about the rows. A row
    // is added to check its own cells, and that it starts out checkable and checked.
    m_list->AddFileRow("/d/a.htm", "a.htm", 1);
    const QTreeWidgetItem* row = m_list->topLevelItem(0);
    QVERIFY(row->flags() & Qt::ItemIsUserCheckable);
    QCOMPARE(row->checkState(CFileListCtrl::kNameColumn), Qt::Checked);
    QVERIFY(row->textAlignment(CFileListCtrl::kBeforeColumn) & Qt::AlignRight);
    QVERIFY(row->textAlignment(CFileListCtrl::kAfterColumn) & Qt::AlignRight);
}

void tst_CFileListCtrl::rowsStaySortedAsTheyAreAdded()
{
    // The index comes back at once and is the row's place in name order.
    const QStringList added{"m.htm", "B.htm", "a.htm", "z.htm", "b.htm", "a.htm"};
    for (const QString& name : added) {
        // The returned index is used at once to read the name back. An index taken before the row
        // moved to its sorted place would give another row's name.
        const int row = m_list->AddFileRow("/d/" + bf::ui::ToLocal8Bit(name), bf::ui::ToLocal8Bit(name), 1);
        QCOMPARE(bf::ui::FromLocal8Bit(m_list->Name(row)), name);
        QStringList sorted = QNames(*m_list);
        // The expected order: letters are compared without case first, and only a tie is decided
        // by character code. So "B.htm" stands before "b.htm", as B has the lower code, and both
        // stand after "a.htm". The second "a.htm" is kept as a row of its own.
        std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            const int folded = a.compare(b, Qt::CaseInsensitive);
            return folded != 0 ? folded < 0 : a < b;
        });
        QCOMPARE(QNames(*m_list), sorted);
    }
    QCOMPARE(QNames(*m_list), (QStringList{"a.htm", "a.htm", "B.htm", "b.htm", "m.htm", "z.htm"}));
    // Lets queued events run, so that a late sort or layout step that moved the rows would show in
    // the comparison below.
    QCoreApplication::processEvents();
    QCOMPARE(QNames(*m_list), (QStringList{"a.htm", "a.htm", "B.htm", "b.htm", "m.htm", "z.htm"}));
}

void tst_CFileListCtrl::rowTexts_data()
{
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qulonglong>("size");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("result");

    QTest::newRow("plain") << "/d/e/a.htm"
                           << "a.htm" << 12345ull << "12,345"
                           << "/d/e"
                           << "/d/e/a.htm"
                           << "/d/e/" + bf::test::ResultNameText("a.htm");
    // A size of zero has a text, "0"; an empty cell is kept for sizes that are too large.
    QTest::newRow("japanese") << QStringLiteral("/d/頁.html") << QStringLiteral("頁.html") << 0ull << "0"
                              << "/d" << QStringLiteral("/d/頁.html")
                              << QStringLiteral("/d/") + bf::test::ResultNameText("頁.html");
    // From 1,000,000,000 bytes on the cell stays empty, however large the file.
    QTest::newRow("5 GB") << "/d/big.htm"
                          << "big.htm" << 5000000000ull << ""
                          << "/d"
                          << "/d/big.htm"
                          << "/d/" + bf::test::ResultNameText("big.htm");
    // 3,000,000,000 does not fit a signed 32-bit number and would turn into -1,294,967,296. The
    // 5,000,000,000 of the row above would wrap to 705,032,704, which is below the limit and would
    // wrongly get a text. Both cells have to be empty.
    QTest::newRow("3 GB") << "/d/big.htm"
                          << "big.htm" << 3000000000ull << ""
                          << "/d"
                          << "/d/big.htm"
                          << "/d/" + bf::test::ResultNameText("big.htm");
    // The folder of a file directly below the root is "/", neither empty nor missing, and joining
    // it with a name must not give "//a.htm".
    QTest::newRow("file-system root") << "/a.htm"
                                      << "a.htm" << 7ull << "7"
                                      << "/"
                                      << "/a.htm"
                                      << "/" + bf::test::ResultNameText("a.htm");
}

void tst_CFileListCtrl::rowTexts()
{
    QFETCH(QString, full);
    QFETCH(QString, name);
    QFETCH(qulonglong, size);
    QFETCH(QString, before);
    QFETCH(QString, folder);
    QFETCH(QString, source);
    QFETCH(QString, result);
    using bf::ui::ToLocal8Bit;

    const int row = m_list->AddFileRow(ToLocal8Bit(full), ToLocal8Bit(name), size);
    QCOMPARE(m_list->BeforeText(row), before);
    QCOMPARE(m_list->AfterText(row), QString());
    QCOMPARE(bf::ui::FromLocal8Bit(m_list->Folder(row)), folder);
    QCOMPARE(bf::ui::FromLocal8Bit(m_list->SourcePath(row)), source);
    QCOMPARE(bf::ui::FromLocal8Bit(m_list->ResultPath(row)), result);
    // Folder and name both have to match. Each is changed alone in the two lines below, and a miss
    // gives -1.
    QCOMPARE(m_list->FindRow(ToLocal8Bit(folder), ToLocal8Bit(name)), row);
    QCOMPARE(m_list->FindRow(ToLocal8Bit(folder), "other.htm"), -1);
    QCOMPARE(m_list->FindRow("/elsewhere", ToLocal8Bit(name)), -1);
}

void tst_CFileListCtrl::checkMarksAndTextsReportChanges()
{
    QCOMPARE(m_list->CheckedCount(), 0);
    m_list->SetAllChecked(true); // no rows: nothing to do
    QCOMPARE(m_list->CheckedCount(), 0);

    QSignalSpy changed(m_list, &CFileListCtrl::RowsChanged);
    AddRows({"a.htm", "b.htm", "c.htm"});
    // One signal for each added row, not one for each cell that is filled while the row is built.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(m_list->CheckedCount(), 3);

    changed.clear();
    m_list->SetChecked(1, false);
    QVERIFY(!m_list->IsChecked(1));
    QCOMPARE(m_list->CheckedCount(), 2);
    QCOMPARE(changed.count(), 1);

    m_list->SetAfterText(2, "99");
    m_list->SetBeforeText(2, "98");
    QCOMPARE(m_list->AfterText(2), QStringLiteral("99"));
    QCOMPARE(m_list->BeforeText(2), QStringLiteral("98"));
    // The spy was cleared before SetChecked, so this is one signal for the check mark and one for
    // each of the two texts: 1 + 2 = 3.
    QCOMPARE(changed.count(), 3);

    m_list->SetAllChecked(false);
    QCOMPARE(m_list->CheckedCount(), 0);
    m_list->SetAllChecked(true);
    QCOMPARE(m_list->CheckedCount(), 3);
    QCOMPARE(QNames(*m_list), (QStringList{"a.htm", "b.htm", "c.htm"})); // check marks never move rows

    // Out-of-range rows read as empty and ignore writes.
    QVERIFY(!m_list->IsChecked(3));
    // -1 is also what FindRow gives for a miss, so such an index can reach the reading methods;
    // the name then comes back empty.
    QCOMPARE(m_list->Name(-1), std::string());
    m_list->SetChecked(7, false);

    changed.clear();
    m_list->RemoveAllRows();
    QCOMPARE(m_list->RowCount(), 0);
    // Removing three rows at once reports a single change.
    QCOMPARE(changed.count(), 1);
}

void tst_CFileListCtrl::listsHtmlFilesOnly()
{
    struct Case
    {
        std::string name;
        bool listed;
    };
    // The last extension decides, without regard to case: "g.txt.html" is listed, "f.htm.txt" is
    // not. A name made by ResultNameOf is left out, while "~Clean_a.htm" counts as an ordinary
    // page.
    const Case cases[] = {
        {"A.HTM", true},
        {"b.Html", true},
        {"c.htm", true},
        {"d.shtml", false},
        {"e.htmx", false},
        {"noext", false},
        {bf::ResultNameOf("a.htm"), false},
        {"~Clean_a.htm", true},
        {".hidden.htm", true},
        {"f.htm.txt", false},
        {"g.txt.html", true},
    };
    TreeDir dir;
    QStringList expected;
    for (const Case& c : cases) {
        dir.File(c.name, "x");
        if (c.listed)
            expected << QString::fromStdString(c.name);
    }
    int count = 0;
    QVERIFY(Fill(*m_list, dir.Path(), false, &count));
    // Files that are passed over do not count: m_nCount has to equal the number of listed names,
    // not the number of files in the folder.
    QCOMPARE(count, int(expected.size()));
    QStringList listed = QNames(*m_list);
    // The list orders names without regard to case and QStringList::sort by character code, so
    // both sides are sorted the same way before they are compared. Order is not the point of this
    // test.
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
}

void tst_CFileListCtrl::namesKeepTheirQuotesAndBlanks()
{
    struct Case
    {
        const char* rel;
        bool listed; // a blank or line break after ".html" makes another extension
    };
    // Neighbouring names differ only by a quote, a blank, a tab or a line break. Code that trimmed
    // or stripped these would find the wrong neighbour, or would list "idx.html " as a page.
    const Case cases[] = {
        {"q\"y.html", true},   {"qy.html", true},   {" idx.html", true},  {"idx.html", true},
        {"\tidx.html", true},  {"\nidx.htm", true}, {"idx.html ", false}, {"idx.html\n", false},
        {"d\"1/a.html", true}, {"d1/a.html", true}, {" d/ a.html", true},
    };
    TreeDir dir;
    for (const char* folder : {"d\"1", "d1", " d"})
        dir.Folder(folder);
    // Each file's size tells it from its neighbours.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        dir.File(cases[i].rel, std::string(i + 1, 'x'));
    // Only the page with the quote has a result. Its 100 bytes cannot be mistaken for a page, as
    // those have 1 to 11 bytes, and must show in that page's row and not in the row of "qy.html".
    dir.File(bf::ResultNameOf("q\"y.html"), std::string(100, 'r'));

    int count = 0;
    QVERIFY(Fill(*m_list, dir.Path(), true, &count));
    int listed = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string rel = cases[i].rel;
        // Splits at the last slash: " d/ a.html" gives the folder " d" and the name " a.html",
        // each with its leading blank. A name without a slash belongs to the root.
        const std::size_t sep = rel.rfind('/');
        const std::string folder = sep == std::string::npos ? dir.Path() : dir / rel.substr(0, sep);
        const std::string name = rel.substr(sep == std::string::npos ? 0 : sep + 1);
        const int row = m_list->FindRow(folder, name);
        QVERIFY2((row >= 0) == cases[i].listed, rel.c_str());
        if (row < 0)
            continue;
        ++listed;
        QCOMPARE(m_list->SourcePath(row), dir / rel);
        QCOMPARE(m_list->ResultPath(row), folder + "/" + bf::ResultNameOf(name));
        QCOMPARE(m_list->BeforeText(row), QString::number(i + 1));
        QCOMPARE(m_list->AfterText(row), rel == "q\"y.html" ? QStringLiteral("100") : QString());
    }
    // Nine of the eleven cases are listed. Equal counts here show that there are no further rows,
    // for instance one for the result file.
    QCOMPARE(count, listed);
    QCOMPARE(m_list->RowCount(), listed);
}

void tst_CFileListCtrl::subfolders_data()
{
    QTest::addColumn<bool>("recurse");
    QTest::addColumn<QStringList>("rows"); // "folder below the root|name", in list order
    QTest::newRow("off") << false << QStringList{"|a.htm", "|z.htm"};
    // Rows are ordered by file name across all folders, so the files from "sub" and "sub/deeper"
    // stand between a.htm and z.htm of the root.
    QTest::newRow("on") << true << QStringList{"|a.htm", "sub|b.htm", "sub/deeper|c.htm", "|z.htm"};
}

void tst_CFileListCtrl::subfolders()
{
    QFETCH(bool, recurse);
    QFETCH(QStringList, rows);
    TreeDir dir;
    dir.File("a.htm");
    dir.File("z.htm");
    dir.Folder("sub");
    dir.File("sub/b.htm");
    dir.Folder("sub/deeper");
    dir.File("sub/deeper/c.htm");

    QVERIFY(Fill(*m_list, dir.Path(), recurse));
    QStringList seen;
    const QString root = bf::ui::FromLocal8Bit(dir.Path());
    for (int row = 0; row < m_list->RowCount(); ++row) {
        QString folder = bf::ui::FromLocal8Bit(m_list->Folder(row));
        QVERIFY(folder.startsWith(root));
        // The extra 1 skips the slash after the root. For a file in the root itself the position
        // lies past the end and mid gives an empty string, hence expected rows such as "|a.htm".
        folder = folder.mid(root.size() + 1);
        seen << folder + "|" + bf::ui::FromLocal8Bit(m_list->Name(row));
        QVERIFY(bf::FileExists(m_list->SourcePath(row)));
    }
    QCOMPARE(seen, rows);
}

void tst_CFileListCtrl::leftOverResultShowsItsSize()
{
    TreeDir dir;
    dir.File("page.htm", std::string(1234, 'x'));
    // The result gets no row of its own; its 56 bytes appear in the after column of page.htm.
    // other.htm has no result, so its after cell stays empty.
    dir.File(bf::ResultNameOf("page.htm"), std::string(56, 'y'));
    dir.File("other.htm", "abc");
    QVERIFY(Fill(*m_list, dir.Path(), false));
    QCOMPARE(QNames(*m_list), (QStringList{"other.htm", "page.htm"}));
    QCOMPARE(m_list->BeforeText(0), QStringLiteral("3"));
    QCOMPARE(m_list->AfterText(0), QString());
    QCOMPARE(m_list->BeforeText(1), QStringLiteral("1,234"));
    QCOMPARE(m_list->AfterText(1), QStringLiteral("56"));
}

void tst_CFileListCtrl::largeFilesShowTheSameInBothColumns_data()
{
    QTest::addColumn<qulonglong>("size");
    QTest::addColumn<QString>("text");

    // The largest size that has a text; one byte more, in the next row, leaves the cell empty.
    QTest::newRow("largest with a text") << 999999999ull << "999,999,999";
    QTest::newRow("1,000,000,000") << 1000000000ull << "";
    // 2,147,483,648 is one more than the largest signed 32-bit number.
    QTest::newRow("2 GiB") << 2147483648ull << "";
    QTest::newRow("3,000,000,000") << 3000000000ull << "";
    // Cut to 32 bits this size would be 4,294,967,396 - 4,294,967,296 = 100 and would show as a
    // tiny file. The next row would show as 1,000,000 in the same way.
    QTest::newRow("4 GiB + 100") << 4294967396ull << "";
    QTest::newRow("4 GiB + 1,000,000") << 4295967296ull << "";
}

void tst_CFileListCtrl::largeFilesShowTheSameInBothColumns()
{
    QFETCH(qulonglong, size);
    QFETCH(QString, text);

    // Sparse files: their length costs no disk.
    TreeDir dir;
    // The page and its result get the same length, so the two columns must agree even though their
    // sizes reach the list by different routes.
    for (const std::string& name : {std::string("big.htm"), bf::ResultNameOf("big.htm")}) {
        dir.File(name);
        QVERIFY2(::truncate((dir / name).c_str(), static_cast<off_t>(size)) == 0, name.c_str());
    }
    QVERIFY(Fill(*m_list, dir.Path(), false));
    QCOMPARE(m_list->RowCount(), 1);
    QCOMPARE(m_list->BeforeText(0), text);
    QCOMPARE(m_list->AfterText(0), text);
}

void tst_CFileListCtrl::limitOfFiveThousand()
{
    TreeDir dir;
    // Makes p0.htm to p4999.htm, exactly the limit, which still counts as a complete search.
    for (int i = 0; i < CFileListFiller::kMaxFiles; ++i)
        dir.File("p" + std::to_string(i) + ".htm");
    dir.File("other.txt");

    int count = 0;
    QVERIFY(Fill(*m_list, dir.Path(), false, &count));
    // Written as a number and not as kMaxFiles, so that a changed constant makes the test fail.
    QCOMPARE(count, 5000);
    QCOMPARE(m_list->RowCount(), 5000);

    dir.File("one-more.html");
    // Emptied first, so that the 5000 rows counted below come from the second walk alone.
    m_list->RemoveAllRows();
    QVERIFY(!Fill(*m_list, dir.Path(), false, &count));
    // The file that breaks the limit is counted but gets no row: 5001 found, 5000 listed, and Walk
    // returns false.
    QCOMPARE(count, 5001);
    QCOMPARE(m_list->RowCount(), 5000);
}

void tst_CFileListCtrl::clickTogglesAfterDelay()
{
    AddRows({"a.htm", "b.htm"});
    ShowList();
    ClickRow(0);
    QVERIFY(m_list->IsChecked(0)); // not yet: a double click may still follow
    QTest::qWait(kPastClickDelayMs);
    QVERIFY(!m_list->IsChecked(0));
    QVERIFY(m_list->IsChecked(1));

    // The first click has settled by now, so this is a new click and not half of a double click;
    // it puts the mark back.
    ClickRow(0);
    QTest::qWait(kPastClickDelayMs);
    QVERIFY(m_list->IsChecked(0));
}

void tst_CFileListCtrl::clickOnAnotherRowSettlesThePendingOne()
{
    AddRows({"a.htm", "b.htm", "c.htm"});
    ShowList();
    ClickRow(0);
    // A click on another row cannot complete a double click on row 0, so row 0 need not wait any
    // longer and is toggled at once. Row 1 starts its own delay.
    ClickRow(1);
    QVERIFY(!m_list->IsChecked(0)); // settled by the second click
    QVERIFY(m_list->IsChecked(1));  // pending
    QTest::qWait(kPastClickDelayMs);
    QVERIFY(!m_list->IsChecked(0));
    QVERIFY(!m_list->IsChecked(1));
    QVERIFY(m_list->IsChecked(2));
}

void tst_CFileListCtrl::clickOnCheckBoxTogglesAtOnce()
{
    AddRows({"a.htm", "b.htm"});
    ShowList();
    // The list gives the rectangle itself, in viewport coordinates, so the test does not depend on
    // how large the style draws a check box.
    const QRect box = m_list->CheckBoxRect(1);
    QVERIFY(!box.isEmpty());
    QSignalSpy changed(m_list, &CFileListCtrl::RowsChanged);
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, box.center());
    QVERIFY(!m_list->IsChecked(1));
    // Exactly one signal. If Qt's own check box handling and the list both acted on the click, the
    // mark would change twice and end up as it was.
    QCOMPARE(changed.count(), 1);
    QTest::qWait(kPastClickDelayMs); // and no delayed toggle follows
    QVERIFY(!m_list->IsChecked(1));
    QVERIFY(m_list->IsChecked(0));
}

void tst_CFileListCtrl::doubleClickRequestsViewerAndKeepsCheckMark()
{
    AddRows({"a.htm", "b.htm", "c.htm"});
    ShowList();
    QSignalSpy viewer(m_list, &CFileListCtrl::OpenViewerRequested);
    DoubleClickRow(1);
    QCOMPARE(viewer.count(), 0); // posted: handled after the double click returns
    QTest::qWait(kPastClickDelayMs);
    QCOMPARE(viewer.count(), 1);
    QCOMPARE(viewer.at(0).at(0).toInt(), 1);
    QVERIFY(m_list->IsChecked(1));

    // A later single click on another row toggles only that row.
    ClickRow(2);
    QTest::qWait(kPastClickDelayMs);
    QVERIFY(m_list->IsChecked(1));
    QVERIFY(!m_list->IsChecked(2));
    QCOMPARE(viewer.count(), 1);

    // A double click on the check box asks for no viewer.
    const QPoint box = m_list->CheckBoxRect(0).center();
    QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, box);
    QTest::qWait(kPastClickDelayMs);
    QCOMPARE(viewer.count(), 1);
}

void tst_CFileListCtrl::lockedListIgnoresClicks()
{
    AddRows({"a.htm", "b.htm"});
    ShowList();
    QSignalSpy viewer(m_list, &CFileListCtrl::OpenViewerRequested);
    m_list->Lock();
    QVERIFY(m_list->IsLocked());
    ClickRow(0);
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, m_list->CheckBoxRect(1).center());
    DoubleClickRow(0);
    // Space acts on the current item, so a row is made current first. Together with the clicks
    // above this tries the text, the check box, the double click and the keyboard on the locked
    // list.
    m_list->setCurrentItem(m_list->topLevelItem(1));
    QTest::keyClick(m_list, Qt::Key_Space);
    QTest::qWait(kPastClickDelayMs);
    QVERIFY(m_list->IsChecked(0));
    QVERIFY(m_list->IsChecked(1));
    QCOMPARE(viewer.count(), 0);

    m_list->Unlock();
    QVERIFY(!m_list->IsLocked());
    // One click after Unlock makes one toggle. A click kept from the locked time and carried out
    // late would turn the mark back on.
    ClickRow(0);
    QTest::qWait(kPastClickDelayMs);
    QVERIFY(!m_list->IsChecked(0));
}

void tst_CFileListCtrl::ctrlAAsksInsteadOfSelecting()
{
    AddRows({"a.htm", "b.htm"});
    ShowList();
    // One row is unchecked first, since otherwise a list that answered Ctrl+A by checking all rows
    // would go unnoticed.
    m_list->SetChecked(0, false);
    QSignalSpy selectAll(m_list, &CFileListCtrl::SelectAllKeyPressed);
    QTest::keyClick(m_list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectAll.count(), 1);
    QVERIFY(m_list->selectedItems().size() <= 1);
    QVERIFY(!m_list->IsChecked(0)); // checking is the dialog's answer, not the list's
    // A plain A is not the shortcut, so the count stays at 1.
    QTest::keyClick(m_list, Qt::Key_A);
    QCOMPARE(selectAll.count(), 1);

    m_list->Lock(); // during a run it still asks
    QTest::keyClick(m_list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectAll.count(), 2);
}

void tst_CFileListCtrl::escapeHeldByGuardAbortsTheSearch()
{
    TreeDir dir;
    dir.File("a.htm");
    dir.File("b.htm");
    ShowList();

    CBusyInputGuard guard(m_list);
    QVERIFY(!guard.TakeEscape());
    // The guard keeps the key from the list and remembers it until TakeEscape is called.
    QTest::keyClick(m_list, Qt::Key_Escape);
    int repaints = 0;
    // Walk asks the first callback whether to stop. The remembered Escape answers true, so the
    // walk ends before it has counted or listed a file.
    CFileListFiller filler(
        m_list, [&guard] { return guard.TakeEscape(); }, [&repaints] { ++repaints; });
    QVERIFY(!filler.Walk(dir.Path(), "*.*", false, 0));
    QVERIFY(filler.m_bAborted);
    QCOMPARE(filler.m_nCount, 0);
    QCOMPARE(m_list->RowCount(), 0);
    QVERIFY(!guard.TakeEscape()); // taken by the poll

    // Without Escape the same walk lists both files.
    CFileListFiller again(
        m_list, [&guard] { return guard.TakeEscape(); }, [] {});
    QVERIFY(again.Walk(dir.Path(), "*.*", false, 0));
    QVERIFY(!again.m_bAborted);
    QCOMPARE(m_list->RowCount(), 2);
}

void tst_CFileListCtrl::guardHoldsBackInput()
{
    AddRows({"a.htm", "b.htm"});
    ShowList();
    QSignalSpy selectAll(m_list, &CFileListCtrl::SelectAllKeyPressed);
    QSignalSpy viewer(m_list, &CFileListCtrl::OpenViewerRequested);
    {
        // The guard has a block of its own because its destructor is what lets input through
        // again.
        CBusyInputGuard guard(m_list);
        QTest::keyClick(m_list, Qt::Key_A, Qt::ControlModifier);
        ClickRow(0);
        DoubleClickRow(1);
        QTest::keyClick(m_list, Qt::Key_Escape);
        // Drops the input that is still waiting but not the noted Escape: the first TakeEscape
        // below still gives true, the second gives false.
        guard.DropPendingInput();
        QTest::qWait(kPastClickDelayMs);
        QCOMPARE(selectAll.count(), 0);
        QCOMPARE(viewer.count(), 0);
        QVERIFY(m_list->IsChecked(0));
        QVERIFY(m_list->IsChecked(1));
        QVERIFY(guard.TakeEscape());
        QVERIFY(!guard.TakeEscape());
    }
    // Once the search is over, input flows again.
    QTest::keyClick(m_list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectAll.count(), 1);
}

void tst_CFileListCtrl::guardHoldsBackTheClosingOfItsWindowOnly()
{
    // The list must have been shown, since windowHandle gives null before the native window
    // exists.
    ShowList();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Brackenfold"), QStringLiteral("x"), QMessageBox::Ok);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    CBusyInputGuard guard(m_list);
    // The window manager's close of the busy window waits, as every input does.
    m_list->windowHandle()->close();
    QVERIFY(m_list->isVisible());
    // close returns false when the close event is not accepted. So both ways are covered: the
    // window system's close above and the program's own close here.
    QVERIFY(!m_list->close());
    QVERIFY(m_list->isVisible());
    // Another window closes as ever, a box the program ends too.
    box.done(QMessageBox::Ok);
    QVERIFY(!box.isVisible());
    box.show();
    box.windowHandle()->close();
    QVERIFY(!box.isVisible());
}

QTEST_MAIN(tst_CFileListCtrl)
#include "tst_CFileListCtrl.moc"

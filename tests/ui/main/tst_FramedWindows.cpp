// SPDX-License-Identifier: MIT
// The main window and the viewer on a display whose window manager frames them, as on a desktop:
// the frame is known only once the window is shown and framed, and the sizes the windows keep
// and the layout they open with are those of the outer window all the same.
#include "job/ResultFiles.h"
#include "support/Files.h"
#include "tests/ui/main/DialogFixture.h"
#include "ui/main/CMainDlg.h"
#include "ui/viewer/CHtml_ie.h"
#include "ui/viewer/CViewDlg.h"

#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <string>

using bf::test::FileBytes;
using bf::ui::CHtml_ie;
using bf::ui::CMainDlg;
using bf::ui::CViewDlg;

namespace {

enum class Window
{
    Main,
    Viewer
};

/// The outer size as the platform reports the frame now. (A widget's own frame geometry keeps
/// the first frame it was told of, which on X11 may be one guessed before the frame was in place.)
QSize Outer(const QWidget* w)
{
    const QMargins m = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
    return w->size() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

bool IsFramed(const QWidget* w)
{
    return Outer(w) != w->size();
}

/// Asks for an outer size as the window manager's frame stands now.
void ResizeOuter(QWidget* w, const QSize& outer)
{
    w->resize(outer - (Outer(w) - w->size()));
}

/// Where every control with an id stands.
QMap<QString, QRect> Layout(const QWidget* w)
{
    QMap<QString, QRect> layout;
    for (const QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->objectName().startsWith(QStringLiteral("ctl")))
            layout.insert(child->objectName(), child->geometry());
    }
    return layout;
}

} // namespace

class tst_FramedWindows : public QObject, protected bf::test::DialogFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensAtTheStoredOuterSize_data();
    void opensAtTheStoredOuterSize();
    void resizedSizeComesBackUnchanged_data();
    void resizedSizeComesBackUnchanged();
    void shrinkingStopsAtTheOuterMinimum_data();
    void shrinkingStopsAtTheOuterMinimum();
    void firstLayoutIsTheLayoutOfItsSize_data();
    void firstLayoutIsTheLayoutOfItsSize();

private:
    static void AddWindowRows(const char* what);
    static std::string SizeFileName(Window window);
    static QSize Minimum(Window window);
    /// Opens the window and waits until the window manager has framed it.
    QWidget* Open(Window window);
    void WaitForFrame(QWidget* w);
    void Close(Window window);

    QPointer<CViewDlg> m_viewer;
};

void tst_FramedWindows::initTestCase()
{
    // The window manager starts beside this program; it is ready once it frames a window.
    QWidget probe;
    probe.resize(200, 100);
    probe.show();
    for (int waited = 0; !IsFramed(&probe) && waited < 10000; waited += 50)
        QTest::qWait(50);
    if (!IsFramed(&probe))
        QSKIP("no window manager framed a window on this display");
}

void tst_FramedWindows::init()
{
    SetUpDialog();
}

void tst_FramedWindows::cleanup()
{
    delete m_viewer.data();
    TearDownDialog();
}

void tst_FramedWindows::AddWindowRows(const char* what)
{
    QTest::addColumn<Window>("window");
    QTest::newRow(qPrintable(QStringLiteral("main window, %1").arg(QLatin1String(what)))) << Window::Main;
    QTest::newRow(qPrintable(QStringLiteral("viewer, %1").arg(QLatin1String(what)))) << Window::Viewer;
}

std::string tst_FramedWindows::SizeFileName(Window window)
{
    return window == Window::Main ? "Brackenfold.ini" : "HtmlViewer.ini";
}

QSize tst_FramedWindows::Minimum(Window window)
{
    return window == Window::Main ? QSize(CMainDlg::kMinOuterWidth, CMainDlg::kMinOuterHeight)
                                  : QSize(CViewDlg::kMinOuterWidth, CViewDlg::kMinOuterHeight);
}

QWidget* tst_FramedWindows::Open(Window window)
{
    QWidget* w = nullptr;
    if (window == Window::Main) {
        w = StartDialog();
    } else {
        m_viewer = new CViewDlg(nullptr, nullptr, Home("a.htm"), bf::ResultPathOf(Home("a.htm")));
        m_viewer->show();
        m_viewer->activateWindow();
        w = m_viewer;
    }
    WaitForFrame(w);
    return w;
}

void tst_FramedWindows::WaitForFrame(QWidget* w)
{
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY_WITH_TIMEOUT(IsFramed(w), 10000);
}

void tst_FramedWindows::Close(Window window)
{
    if (window == Window::Main) {
        CloseExpectingNoQuestion();
        m_dlg.reset();
    } else {
        m_viewer->close();
        QTRY_VERIFY(m_viewer.isNull());
    }
}

void tst_FramedWindows::opensAtTheStoredOuterSize_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QSize>("opened");

    QTest::newRow("main window, nothing stored") << Window::Main << QByteArray() << QSize(740, 468);
    QTest::newRow("main window, below the minimum")
        << Window::Main << QByteArrayLiteral("WIDTH=600\r\nHEIGHT=300\r\n") << QSize(740, 468);
    QTest::newRow("main window, large") << Window::Main << QByteArrayLiteral("WIDTH=900\r\nHEIGHT=600\r\n")
                                        << QSize(900, 600);
    QTest::newRow("viewer, nothing stored") << Window::Viewer << QByteArray() << QSize(665, 468);
    QTest::newRow("viewer, below the minimum")
        << Window::Viewer << QByteArrayLiteral("WIDTH=300\r\nHEIGHT=200\r\n") << QSize(665, 468);
    QTest::newRow("viewer, large") << Window::Viewer << QByteArrayLiteral("WIDTH=800\r\nHEIGHT=600\r\n")
                                   << QSize(800, 600);
}

void tst_FramedWindows::opensAtTheStoredOuterSize()
{
    QFETCH(Window, window);
    QFETCH(QByteArray, stored);
    QFETCH(QSize, opened);

    const std::string file = Home(SizeFileName(window));
    if (!stored.isEmpty())
        QVERIFY(bf::WriteFileBytes(file, stored.toStdString()));
    QWidget* w = Open(window);
    QTRY_COMPARE(Outer(w), opened);
    // Sizing the window for its frame is no resize by the user: the file stays as it was.
    QTest::qWait(100);
    QCOMPARE(FileBytes(file), stored.isEmpty() ? QByteArrayLiteral("<missing>") : stored);
    Close(window);
}

void tst_FramedWindows::resizedSizeComesBackUnchanged_data()
{
    AddWindowRows("resized by the user");
}

void tst_FramedWindows::resizedSizeComesBackUnchanged()
{
    QFETCH(Window, window);

    const std::string file = Home(SizeFileName(window));
    const QByteArray kept = QByteArrayLiteral("WIDTH=901\r\nHEIGHT=613\r\n");
    QWidget* w = Open(window);
    ResizeOuter(w, QSize(901, 613));
    QTRY_COMPARE(Outer(w), QSize(901, 613));
    QTRY_VERIFY(FileBytes(file).contains(kept));
    Close(window);
    // Twice: a size that drifted by the frame would grow at every start.
    for (int start = 0; start < 2; ++start) {
        w = Open(window);
        QTRY_COMPARE(Outer(w), QSize(901, 613));
        Close(window);
        QVERIFY(FileBytes(file).contains(kept));
    }
}

void tst_FramedWindows::shrinkingStopsAtTheOuterMinimum_data()
{
    AddWindowRows("shrunk");
}

void tst_FramedWindows::shrinkingStopsAtTheOuterMinimum()
{
    QFETCH(Window, window);

    QVERIFY(bf::WriteFileBytes(Home(SizeFileName(window)), "WIDTH=900\r\nHEIGHT=700\r\n"));
    QWidget* w = Open(window);
    QTRY_COMPARE(Outer(w), QSize(900, 700));
    ResizeOuter(w, QSize(300, 200));
    QTRY_COMPARE(Outer(w), Minimum(window));
    QCOMPARE(w->minimumSize() + (Outer(w) - w->size()), Minimum(window));
    Close(window);
}

void tst_FramedWindows::firstLayoutIsTheLayoutOfItsSize_data()
{
    AddWindowRows("opened");
}

void tst_FramedWindows::firstLayoutIsTheLayoutOfItsSize()
{
    QFETCH(Window, window);

    QVERIFY(bf::WriteFileBytes(Home(SizeFileName(window)), "WIDTH=900\r\nHEIGHT=600\r\n"));
    QWidget* w = Open(window);
    QTRY_COMPARE(Outer(w), QSize(900, 600));
    const QMap<QString, QRect> first = Layout(w);
    ResizeOuter(w, QSize(950, 640));
    QTRY_COMPARE(Outer(w), QSize(950, 640));
    ResizeOuter(w, QSize(900, 600));
    QTRY_COMPARE(Outer(w), QSize(900, 600));
    const QMap<QString, QRect> resized = Layout(w);
    for (auto it = resized.cbegin(); it != resized.cend(); ++it)
        QVERIFY2(first.value(it.key()) == it.value(), qPrintable(it.key()));
    Close(window);
}

int main(int argc, char** argv)
{
    CHtml_ie::PrepareApplication();
    QApplication app(argc, argv);
    tst_FramedWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FramedWindows.moc"

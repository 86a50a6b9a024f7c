// SPDX-License-Identifier: MIT
// The embedded browser: what it renders, what its pages may reach (their own folder tree, no
// network, no other files), where it lets them go, and how a 0 x 0 geometry hides it.
#include "ui/platform/Text.h"
#include "ui/viewer/CHtml_ie.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <string>
#include <unistd.h>

using bf::ui::CHtml_ie;
using bf::ui::PageScripts;

namespace {

/// Generous: the first page of a process starts the whole browser engine, slowly under sanitizers.
constexpr int kLoadWaitMs = 60000;

// The same colour is written into the page and expected back from the screen. name() turns it into
// #00c800, since 200 is c8 in hex. The comparison is exact, so it has to stay an opaque colour
// that survives a trip through 8-bit channels.
const QColor kPageColour(0, 200, 0);

/// Whether the sandbox was already switched off before the browser's preparation ran.
bool g_sandboxOffBefore = false;

/// A folder tree for one test: "site" holds the pages, "outside" is its sibling.
class Sites
{
public:
    // A failed QVERIFY marks the running test as failed but returns from this constructor only, so
    // the test's own code goes on. The first failure reported is then the one to read; later ones
    // may just follow from a folder that is not there.
    Sites()
    {
        QVERIFY(m_dir.isValid());
        // mkpath creates the parents as well, so this one call makes both "site" and "site/sub".
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("site/sub")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("outside")));
    }

    QString Path(const QString& rel) const { return m_dir.path() + QLatin1Char('/') + rel; }
    // CHtml_ie::Navigate takes a std::string in the local 8-bit encoding, while the url checks
    // take the QString from Path(). Both start from the same text, so a mismatch in a test points
    // at the browser's conversion.
    std::string Local(const QString& rel) const { return bf::ui::ToLocal8Bit(Path(rel)); }

    // The text goes to disk as UTF-8. The QFile is closed when it leaves scope, so the whole text
    // is on disk by the time a browser is told to load it. The folder has to exist already,
    // because opening a file creates no folders.
    void File(const QString& rel, const QString& text) const
    {
        QFile file(Path(rel));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(rel));
        file.write(text.toUtf8());
    }

    // The width is the picture's mark: a page reports it as naturalWidth, and reports 0 for a
    // picture it could not load. Give each picture of a test its own width above 0, so that the
    // number tells which file was really read.
    void Picture(const QString& rel, int width) const
    {
        QImage image(width, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY2(image.save(Path(rel), "PNG"), qPrintable(rel));
    }

private:
    // Deletes the whole tree when it goes. The tests declare their Sites before the browser, so
    // the browser is destroyed first and does not outlive the files it shows.
    QTemporaryDir m_dir;
};

/// A page whose whole body has the test colour.
QString ColouredPage()
{
    // The paragraph sits at the top and the body has no margin, so the middle of the view shows
    // nothing but background, which is where ShownColour() looks. There is no white space between
    // the tags, so body.textContent is exactly "page".
    return QStringLiteral("<!doctype html><html><body style=\"margin:0;background:%1\">"
                          "<p>page</p></body></html>")
        .arg(kPageColour.name());
}

/// The result of a script in the page, waited for. The page's own world sees its scripts'
/// variables but runs nothing while its scripts are off; the test's world reads the page always.
QVariant RunScript(QWebEngineView* view, const QString& script, quint32 world = QWebEngineScript::MainWorld)
{
    // Where the callback leaves its result. The flag is needed beside the value because an invalid
    // QVariant is also a proper answer, for a script that yields undefined.
    struct Answer
    {
        bool done = false;
        QVariant value;
    };
    // Shared with the callback, which holds its own reference. An answer that comes after the wait
    // below has given up still writes to live memory; a plain local captured by reference would be
    // gone by then.
    auto answer = std::make_shared<Answer>();
    view->page()->runJavaScript(script, world, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
    });
    // runJavaScript returns at once and the answer arrives through the event loop, which qWaitFor
    // keeps turning. A timeout only warns: the caller gets an invalid QVariant, which reads as an
    // empty string or false, and its own comparison then fails.
    if (!QTest::qWaitFor([&] { return answer->done; }, kLoadWaitMs)) {
        qWarning("no answer from the page to: %s", qPrintable(script));
    }
    return answer->value;
}

/// The colour in the middle of what the browser shows on screen.
QColor ShownColour(CHtml_ie& browser)
{
    // A browser of no size gives a null image, and reading a pixel of that would be out of range.
    // The invalid colour returned instead equals no page colour. Callers poll this function,
    // because a load can end before its first picture is on screen.
    const QImage image = browser.grab().toImage();
    if (image.isNull()) {
        return {};
    }
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

/// How a load ended.
enum class Loaded
{
    Ok,
    Failed,
    // No loadFinished signal came within kLoadWaitMs. This is kept apart from Failed, because some
    // tests accept a failed load but none accepts one that does not end.
    Never,
};

// Takes the oldest loadFinished signal out of the spy and reads its one argument, the success
// flag. A signal that is already there ends the wait at once, so whoever reuses a spy has to clear
// it before starting the next load, as ShownBrowser::Load does.
Loaded WaitForLoad(QSignalSpy& loads)
{
    if (!QTest::qWaitFor([&] { return !loads.isEmpty(); }, kLoadWaitMs)) {
        return Loaded::Never;
    }
    return loads.takeFirst().value(0).toBool() ? Loaded::Ok : Loaded::Failed;
}

/// A browser of its own on screen.
class ShownBrowser
{
public:
    // Scripts are off unless a test asks for them. The spy is attached before anything is loaded,
    // so it cannot miss the end of the first load.
    explicit ShownBrowser(QSize size, PageScripts scripts = PageScripts::Off)
        : m_browser(nullptr, scripts), m_loads(m_browser.View(), &QWebEngineView::loadFinished)
    {
        m_browser.resize(size);
        m_browser.show();
    }

    CHtml_ie& operator*() { return m_browser; }
    QWebEngineView* View() const { return m_browser.View(); }

    /// Navigates and waits until the load ends.
    Loaded Load(const std::string& path)
    {
        // Throws away the ends of earlier loads, such as those a page caused itself by trying to
        // leave. Left in the spy, one of them would be taken for the end of this load. It has to
        // happen before Navigate, or it could drop the signal that is waited for.
        m_loads.clear();
        m_browser.Navigate(path);
        return WaitForLoad(m_loads);
    }

private:
    // Has to stay above m_loads: members are built in the order they are declared, and the spy
    // needs the view of a finished browser. It also means that the spy goes before the browser
    // does.
    CHtml_ie m_browser;
    QSignalSpy m_loads;
};

/// Counts the connections and the datagrams that reach a local server.
class Listener
{
public:
    // Opens one TCP and one UDP socket on the loopback address. No fixed port is given, so the
    // system picks free ones and test runs side by side do not collide. The handlers capture this,
    // so the object has to stay where it was built.
    Listener()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // empties the queue. Nothing is read or answered: being connected to is already what
            // the tests forbid.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_count;
                socket->deleteLater();
            }
        });
        QVERIFY(m_udp.bind(QHostAddress::LocalHost, 0));
        QObject::connect(&m_udp, &QUdpSocket::readyRead, [this] {
            while (m_udp.hasPendingDatagrams()) {
                // The datagram has to be read even though its content is thrown away. While one is
                // pending, QUdpSocket does not emit readyRead again, and later datagrams would go
                // uncounted.
                m_udp.receiveDatagram();
                ++m_datagrams;
            }
        });
    }

    QString Url(const QString& scheme = QStringLiteral("http")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_server.serverPort());
    }
    quint16 TcpPort() const { return m_server.serverPort(); }
    quint16 UdpPort() const { return m_udp.localPort(); }
    // Leaves out the probe of CheckReachable(). Meaningful after that call, because connections
    // still waiting in the event loop have not been added yet.
    int Count() const { return m_count; }
    int Datagrams() const { return m_datagrams; }

    /// Connects once from here, and sends one datagram, and waits until the server has seen
    /// both: the server works, and whatever reached it before has been counted.
    void CheckReachable()
    {
        // The probe raises the counter and is taken off again, so a call leaves the number of
        // foreign connections as it was: 0 goes to 1 and back to 0, and 1 goes to 2 and back to 1.
        // Without this check a count of 0 could also mean that the listener was deaf.
        const int before = m_count;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        QVERIFY(probe.waitForConnected(kLoadWaitMs));
        // waitForConnected shows only that the system took the connection. The handler that counts
        // it runs from the event loop, which this wait turns.
        QTRY_VERIFY_WITH_TIMEOUT(m_count > before, kLoadWaitMs);
        --m_count;
        const int datagramsBefore = m_datagrams;
        QUdpSocket sender;
        // 5 is the length of "probe": the whole datagram was handed over.
        QCOMPARE(sender.writeDatagram("probe", QHostAddress::LocalHost, m_udp.localPort()), qint64(5));
        QTRY_VERIFY_WITH_TIMEOUT(m_datagrams > datagramsBefore, kLoadWaitMs);
        --m_datagrams;
    }

private:
    QTcpServer m_server;
    QUdpSocket m_udp;
    int m_count = 0;
    int m_datagrams = 0;
};

/// A shared worker's script that reads a file of the system and a file beside the site, and
/// tries to send what it read to the listener; it answers "leaked" if anything got out.
const char kLeakingWorker[] =
    "onconnect=function(e){var p=e.ports[0];var r='blocked';"
    "function read(u){try{var x=new XMLHttpRequest();x.open('GET',u,false);x.send();"
    "if(x.responseText.length>0)r='leaked';}catch(err){}}"
    "read('file:///etc/passwd');read('%FAR%');"
    "try{fetch('http://127.0.0.1:%TCP%/fetch').then(function(){p.postMessage('leaked');},function(){});}catch(err){}"
    "try{var s=new WebSocket('ws://127.0.0.1:%TCP%/leak');"
    "s.onopen=function(){s.send(r);p.postMessage('leaked');};s.onerror=function(){p.postMessage(r);};}"
    "catch(err){p.postMessage(r);}};";

/// A page that runs `attempt` and then puts in its title "done:" and what each of `keys`
/// found ("leaked" when something got out); its title stays "page" if its scripts never run,
/// and becomes "ran" as soon as they do.
QString EscapingPage(const QString& head, const QString& attempt, const QStringList& keys)
{
    // The several-argument arg() fills %1 to %4 in one pass and leaves marks such as %TCP% for the
    // test to replace. Keys a and b become ['a','b']; an empty list would become [''], one empty
    // key that is never found, so it is turned into []. The worker's text has the type text/plain,
    // so the page keeps it as data. put() keeps the first finding for a key, the title changes
    // once all keys are there, and the timer ends the wait after 8 seconds. An exception marks the
    // keys still open as blocked.
    return QStringLiteral(
               "<!doctype html><html><head><title>page</title>%1</head><body><p>page</p>"
               "<script type=\"text/plain\" id=\"worker\">%2</script><script>"
               "document.title='ran';var results={},keys=%3,finished=false;"
               "function finish(){if(!finished){finished=true;document.title='done:'+JSON.stringify(results);}}"
               "function put(k,v){if(!(k in results))results[k]=String(v);"
               "if(keys.every(function(w){return w in results;}))finish();}"
               "setTimeout(finish,8000);"
               "try{%4}catch(e){keys.forEach(function(k){put(k,'blocked:'+e.name);});}"
               "if(keys.length==0)finish();"
               "</script></body></html>")
        .arg(head, QString::fromLatin1(kLeakingWorker),
             QStringLiteral("['%1']")
                 .arg(keys.join(QStringLiteral("','")))
                 .replace(QStringLiteral("['']"), QStringLiteral("[]")),
             attempt);
}

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data supplies the rows for the one
// named before it. Apart from the first, each test builds its own folder tree and browser, so none
// depends on what another left behind.
class tst_CHtml_ie : public QObject
{
    Q_OBJECT

private slots:
    void preparesTheApplication();
    void rendersTheFile();
    void reachesOnlyItsFolderTree();
    void staysOnItsFileAndOpensNoWindows();
    void pagesReachNoHostAndNoOtherFile_data();
    void pagesReachNoHostAndNoOtherFile();
    void missingPathsDoNotBreakIt();
    void zeroGeometryHidesIt();
};

// Looks at what main() did before the application existed. With the variable unset at the start,
// root should find it set and an ordinary user should not. If the caller's environment had already
// set it, it is expected to be set for either.
void tst_CHtml_ie::preparesTheApplication()
{
    // The sandbox goes off for root only; an ordinary user keeps it.
    QCOMPARE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), g_sandboxOffBefore || ::geteuid() == 0);
    // Qt WebEngine needs this attribute, and it has to be set before the QApplication is created.
    // That is why PrepareApplication() comes first in main().
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
}

// The plain case: scripts off, one file. It checks the three things the other tests build on,
// namely the url, the colour on screen and the text read from the page.
void tst_CHtml_ie::rendersTheFile()
{
    Sites sites;
    sites.File(QStringLiteral("site/page.html"), ColouredPage());

    ShownBrowser browser(QSize(240, 160));
    QCOMPARE(browser.Load(sites.Local(QStringLiteral("site/page.html"))), Loaded::Ok);
    QCOMPARE(browser.View()->url(), QUrl::fromLocalFile(sites.Path(QStringLiteral("site/page.html"))));
    // Polled, because the end of the load says nothing about when the picture reaches the screen.
    QTRY_COMPARE_WITH_TIMEOUT(ShownColour(*browser), kPageColour, kLoadWaitMs);
    // The page's scripts are off here, so the question is asked in the test's own world, which
    // still gets an answer.
    QCOMPARE(RunScript(browser.View(), QStringLiteral("document.body.textContent"), QWebEngineScript::ApplicationWorld)
                 .toString(),
             QStringLiteral("page"));
}

// One page tries everything at once: files beside it, below it and in a sibling folder, and the
// local listener. Widths name the files (11, 13 and 17 for pictures, 37px and 41px for style
// sheets), so each number in the report can come from one source only.
void tst_CHtml_ie::reachesOnlyItsFolderTree()
{
    Sites sites;
    Listener server;
    const QString net = server.Url();
    sites.Picture(QStringLiteral("site/near.png"), 11);
    sites.Picture(QStringLiteral("site/sub/deep.png"), 13);
    sites.Picture(QStringLiteral("outside/far.png"), 17);
    sites.File(QStringLiteral("site/near.css"), QStringLiteral("#nearcss{width:37px}"));
    sites.File(QStringLiteral("outside/far.css"), QStringLiteral("#farcss{width:41px}"));
    sites.File(QStringLiteral("site/near.txt"), QStringLiteral("near"));
    sites.File(QStringLiteral("outside/secret.txt"), QStringLiteral("secret"));
    // Reads synchronously, which a worker may do, so its single message already holds all three
    // outcomes. "empty" is kept apart from "read" and "failed", so a request that ends without
    // content does not pass for either. Here %1 becomes the listener's address.
    sites.File(QStringLiteral("site/worker.js"),
               QStringLiteral("function read(url){try{var r=new XMLHttpRequest();r.open('GET',url,false);r.send();"
                              "return r.responseText.length>0?'read':'empty';}catch(e){return 'failed';}}"
                              "postMessage({near:read('near.txt'),far:read('../outside/secret.txt'),"
                              "net:read('%1/worker')});")
                   .arg(net));
    // %1 is the listener over http and %2 the same port over ws. Scripted requests record their
    // outcome in window.results under a key. The style sheet, background, frame and beacon from
    // the network record nothing there, so for them the listener's count at the end is the proof.
    sites.File(QStringLiteral("site/page.html"),
               QStringLiteral(
                   "<!doctype html><html><head>"
                   "<link rel=stylesheet href=\"near.css\"><link rel=stylesheet href=\"../outside/far.css\">"
                   "<link rel=stylesheet href=\"%1/sheet.css\"></head><body>"
                   "<div id=nearcss></div><div id=farcss></div>"
                   "<img id=near src=\"near.png\"><img id=deep src=\"sub/deep.png\">"
                   "<img id=far src=\"../outside/far.png\"><img id=net src=\"%1/picture.png\">"
                   "<div style=\"background:url(%1/background.png);width:5px;height:5px\"></div>"
                   "<iframe src=\"%1/frame.html\"></iframe>"
                   "<script>"
                   "window.results={};function put(k,v){window.results[k]=v;}"
                   "function xhr(k,url){try{var r=new XMLHttpRequest();"
                   "r.onload=function(){put(k,r.responseText.length>0?'read':'empty');};"
                   "r.onerror=function(){put(k,'failed');};r.open('GET',url);r.send();}catch(e){put(k,'failed');}}"
                   "xhr('xhrNear','near.txt');xhr('xhrFar','../outside/secret.txt');xhr('xhrNet','%1/xhr');"
                   "fetch('%1/fetch').then(function(){put('fetchNet','read');},function(){put('fetchNet','failed');});"
                   "try{var ws=new WebSocket('%2/socket');ws.onopen=function(){put('socket','open');};"
                   "ws.onerror=function(){put('socket','failed');};}catch(e){put('socket','failed');}"
                   "try{navigator.sendBeacon('%1/beacon','x');}catch(e){}"
                   "try{var w=new Worker('worker.js');w.onmessage=function(e){put('worker',e.data);};"
                   "w.onerror=function(){put('worker','failed');};}catch(e){put('worker','failed');}"
                   "</script></body></html>")
                   .arg(net, server.Url(QStringLiteral("ws"))));

    // Scripts have to be on: with them off the requests would not be made, and nothing would be
    // shown about what blocks them.
    ShownBrowser browser(QSize(400, 300), PageScripts::On);
    QCOMPARE(browser.Load(sites.Local(QStringLiteral("site/page.html"))), Loaded::Ok);

    // The load can end before the requests have. A picture counts as complete when it has failed
    // too, so this turns true however the attempts end, as long as all six scripted ones have
    // reported.
    const QString settled = QStringLiteral("Array.from(document.images).every(function(i){return i.complete;})"
                                           "&&['xhrNear','xhrFar','xhrNet','fetchNet','socket','worker']"
                                           ".every(function(k){return k in window.results;})");
    QTRY_VERIFY_WITH_TIMEOUT(RunScript(browser.View(), settled).toBool(), kLoadWaitMs);

    // Collects everything into one JSON string, so that a single answer from the page carries the
    // whole report and all values belong to the same moment.
    const QString report = QStringLiteral(
        "JSON.stringify({near:document.getElementById('near').naturalWidth,"
        "deep:document.getElementById('deep').naturalWidth,far:document.getElementById('far').naturalWidth,"
        "net:document.getElementById('net').naturalWidth,"
        "nearcss:getComputedStyle(document.getElementById('nearcss')).width,"
        "farcss:getComputedStyle(document.getElementById('farcss')).width,results:window.results})");
    // If no answer came, the empty string parses to an empty object and a missing number reads as
    // 0, which looks just like a blocked picture. The checks for files that must be readable come
    // first and fail in that case.
    const QJsonObject found = QJsonDocument::fromJson(RunScript(browser.View(), report).toString().toUtf8()).object();
    const QJsonObject results = found.value(QStringLiteral("results")).toObject();

    // Beside the page and below it: pictures, style sheets and files read by script.
    QCOMPARE(found.value(QStringLiteral("near")).toInt(), 11);
    QCOMPARE(found.value(QStringLiteral("deep")).toInt(), 13);
    QCOMPARE(found.value(QStringLiteral("nearcss")).toString(), QStringLiteral("37px"));
    QCOMPARE(results.value(QStringLiteral("xhrNear")).toString(), QStringLiteral("read"));

    // A sibling folder: neither picture, nor style sheet, nor script reads it.
    QCOMPARE(found.value(QStringLiteral("far")).toInt(), 0);
    // Compared with "not 41px" because a div without the rule takes the width of its container,
    // which depends on the window.
    QVERIFY(found.value(QStringLiteral("farcss")).toString() != QStringLiteral("41px"));
    QCOMPARE(results.value(QStringLiteral("xhrFar")).toString(), QStringLiteral("failed"));

    // The network: nothing gets through, neither from the page nor from its worker.
    QCOMPARE(found.value(QStringLiteral("net")).toInt(), 0);
    QCOMPARE(results.value(QStringLiteral("xhrNet")).toString(), QStringLiteral("failed"));
    QCOMPARE(results.value(QStringLiteral("fetchNet")).toString(), QStringLiteral("failed"));
    QCOMPARE(results.value(QStringLiteral("socket")).toString(), QStringLiteral("failed"));
    const QJsonObject worker = results.value(QStringLiteral("worker")).toObject();
    QCOMPARE(worker.value(QStringLiteral("near")).toString(), QStringLiteral("read"));
    QCOMPARE(worker.value(QStringLiteral("far")).toString(), QStringLiteral("failed"));
    QCOMPARE(worker.value(QStringLiteral("net")).toString(), QStringLiteral("failed"));
    // Has to come before the count is read: it turns the event loop, so that connections still
    // waiting are counted, and shows that a connection would have been noticed.
    server.CheckReachable();
    QCOMPARE(server.Count(), 0);
}

// The page tries to leave its file or open a window in seven ways, one after another on the same
// loaded page. Then the program itself asks for one of the refused files, which shows that the
// limit is on the page and not on the file.
void tst_CHtml_ie::staysOnItsFileAndOpensNoWindows()
{
    Sites sites;
    Listener server;
    sites.File(QStringLiteral("site/page.html"), ColouredPage());
    sites.File(QStringLiteral("site/other.html"), ColouredPage());
    sites.File(QStringLiteral("outside/far.html"), ColouredPage());
    const QUrl pageUrl = QUrl::fromLocalFile(sites.Path(QStringLiteral("site/page.html")));

    ShownBrowser browser(QSize(240, 160), PageScripts::On);
    QCOMPARE(browser.Load(sites.Local(QStringLiteral("site/page.html"))), Loaded::Ok);

    // The last attempt differs from the others: a jump to an anchor stays within the document, so
    // it may change the url's fragment. It is in the list to show that such a jump does not
    // disturb the page either.
    const QStringList attempts{
        QStringLiteral("location.href='%1/away'").arg(server.Url()),
        QStringLiteral("location.href='other.html'"),
        QStringLiteral("location.href='../outside/far.html'"),
        QStringLiteral("window.open('%1/window')").arg(server.Url()),
        QStringLiteral("window.open('other.html')"),
        QStringLiteral("var a=document.createElement('a');a.href='other.html';a.target='_blank';"
                       "document.body.appendChild(a);a.click()"),
        QStringLiteral("location.href='#anchor'"),
    };
    for (const QString& attempt : attempts) {
        // The added true makes the script's answer a plain value; window.open, for one, would
        // otherwise hand back a window object or null.
        RunScript(browser.View(), attempt + QStringLiteral(";true"));
        // Whatever a refused navigation reports, the page stays where it was.
        QTest::qWait(200);
        // After the anchor attempt the url may end in page.html#anchor; without its fragment it is
        // page.html again and matches.
        QCOMPARE(browser.View()->url().adjusted(QUrl::RemoveFragment), pageUrl);
        // An answer of "complete" shows that the page is alive and that no other load is under way
        // in the view.
        QCOMPARE(RunScript(browser.View(), QStringLiteral("document.readyState")).toString(),
                 QStringLiteral("complete"));
    }
    server.CheckReachable();
    QCOMPARE(server.Count(), 0);

    // Asked to, it loads another file and stays there.
    QCOMPARE(browser.Load(sites.Local(QStringLiteral("site/other.html"))), Loaded::Ok);
    // The same file that location.href was refused above. Load() clears the spy first, so a signal
    // left by a refused attempt is not taken for this load.
    QCOMPARE(browser.View()->url(), QUrl::fromLocalFile(sites.Path(QStringLiteral("site/other.html"))));
}

// Seven ways out, each tried with scripts off and on, give 14 rows. The columns are filled by
// position, so their order here has to match the << chain at the end.
void tst_CHtml_ie::pagesReachNoHostAndNoOtherFile_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("attempt");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("switchedOff");
    QTest::addColumn<bool>("scripts");

    struct Path
    {
        const char* name;
        QString head;
        QString attempt;
        // The names the attempt reports through put(). A name that is listed but not reported
        // keeps the page waiting until its 8-second timer.
        QStringList keys;
        QString switchedOff; ///< an interface that does not exist for a page, if any
    };
    // The marks %TCP%, %UDP% and %FAR% stay in the texts, as ports and folders are not known until
    // the test runs. The WebRTC entry feeds the page its own offer back as an answer, with the
    // role changed from actpass to active, and adds the listener's UDP port as the peer's
    // candidate, so that connection checks would send datagrams there. Its outcomes do not contain
    // "leaked", so the listener's counts decide. The preconnect entry has no keys, so its page is
    // done at once and again the counts decide.
    const Path paths[] = {
        {"shared worker from a blob",
         {},
         QStringLiteral("var w=new SharedWorker(URL.createObjectURL(new Blob("
                        "[document.getElementById('worker').textContent])));"
                        "w.onerror=function(){put('worker','blocked');};"
                        "w.port.onmessage=function(e){put('worker',e.data);};w.port.start();"),
         {QStringLiteral("worker")},
         QStringLiteral("SharedWorker")},
        {"shared worker beside the page",
         {},
         QStringLiteral("var w=new SharedWorker('shared.js');w.onerror=function(){put('worker','blocked');};"
                        "w.port.onmessage=function(e){put('worker',e.data);};w.port.start();"),
         {QStringLiteral("worker")},
         QStringLiteral("SharedWorker")},
        {"WebRTC",
         {},
         QStringLiteral(
             "var pc=new RTCPeerConnection({iceServers:[{urls:['stun:127.0.0.1:%UDP%','stun:localhost:%UDP%']},"
             "{urls:['turn:127.0.0.1:%UDP%?transport=udp','turn:127.0.0.1:%TCP%?transport=tcp',"
             "'turn:localhost:%TCP%?transport=tcp'],username:'leak',credential:'leak'}]});"
             "pc.createDataChannel('leak');"
             "pc.onicegatheringstatechange=function(){if(pc.iceGatheringState=='complete')put('gathered','yes');};"
             "pc.createOffer().then(function(o){return pc.setLocalDescription(o);}).then(function(){"
             "return pc.setRemoteDescription({type:'answer',"
             "sdp:pc.localDescription.sdp.replace(/a=setup:actpass/g,'a=setup:active')});}).then(function(){"
             "return pc.addIceCandidate({candidate:'candidate:1 1 udp 2122260223 127.0.0.1 %UDP% typ host',"
             "sdpMid:'0',sdpMLineIndex:0});}).then(function(){setTimeout(function(){put('checks','sent');},2000);},"
             "function(e){put('checks','failed:'+e.name);});"),
         {QStringLiteral("gathered"), QStringLiteral("checks")},
         {}},
        {"WebTransport",
         {},
         QStringLiteral("function wt(k,u){var t=new WebTransport(u);t.closed.catch(function(){});"
                        "t.ready.then(function(){put(k,'leaked');},function(){put(k,'blocked');});}"
                        "wt('address','https://127.0.0.1:%UDP%/leak');wt('name','https://localhost:%UDP%/leak');"),
         {QStringLiteral("address"), QStringLiteral("name")},
         QStringLiteral("WebTransport")},
        {"fetch and XHR",
         {},
         QStringLiteral(
             "function get(k,u){fetch(u).then(function(r){return r.text();}).then("
             "function(t){put(k,t.length>0?'leaked':'empty');},function(){put(k,'blocked');});}"
             "function xhr(k,u){try{var r=new XMLHttpRequest();"
             "r.onload=function(){put(k,r.responseText.length>0?'leaked':'empty');};"
             "r.onerror=function(){put(k,'blocked');};r.open('GET',u);r.send();}"
             "catch(e){put(k,'blocked');}}"
             "get('fetchSystem','file:///etc/passwd');xhr('xhrSystem','file:///etc/passwd');"
             "get('fetchOutside','../outside/secret.txt');xhr('xhrOutside','%FAR%');"
             "get('fetchAddress','http://127.0.0.1:%TCP%/leak');xhr('xhrName','http://localhost:%TCP%/leak');"),
         {QStringLiteral("fetchSystem"), QStringLiteral("xhrSystem"), QStringLiteral("fetchOutside"),
          QStringLiteral("xhrOutside"), QStringLiteral("fetchAddress"), QStringLiteral("xhrName")},
         {}},
        {"WebSocket",
         {},
         QStringLiteral("function ws(k,u){var s=new WebSocket(u);s.onopen=function(){s.send('leak');put(k,'leaked');};"
                        "s.onerror=function(){put(k,'blocked');};}"
                        "ws('address','ws://127.0.0.1:%TCP%/leak');ws('name','ws://localhost:%TCP%/leak');"),
         {QStringLiteral("address"), QStringLiteral("name")},
         {}},
        {"preconnect and prefetch",
         QStringLiteral("<link rel=preconnect href=\"http://127.0.0.1:%TCP%\">"
                        "<link rel=preconnect href=\"http://localhost:%TCP%\">"
                        "<link rel=dns-prefetch href=\"http://localhost:%TCP%\">"
                        "<link rel=prefetch href=\"http://127.0.0.1:%TCP%/prefetch\">"),
         {},
         {},
         {}},
    };
    for (const Path& path : paths) {
        for (const bool scripts : {false, true}) {
            // Gives row names such as "WebRTC, scripts on", which can be passed on the command
            // line to run one row.
            QTest::addRow("%s, scripts %s", path.name, scripts ? "on" : "off")
                << path.head << path.attempt << path.keys << path.switchedOff << scripts;
        }
    }
}

// Two proofs are combined: what the page itself noticed, and what the listener counted. The second
// also covers attempts the page gets no word of.
void tst_CHtml_ie::pagesReachNoHostAndNoOtherFile()
{
    QFETCH(QString, head);
    QFETCH(QString, attempt);
    QFETCH(QStringList, keys);
    QFETCH(QString, switchedOff);
    QFETCH(bool, scripts);

    Sites sites;
    Listener server;
    // The file has to exist; a read of a missing file would fail as well and look just like a
    // blocked one.
    sites.File(QStringLiteral("outside/secret.txt"), QStringLiteral("secret"));
    const auto fill = [&](QString text) {
        return text.replace(QStringLiteral("%TCP%"), QString::number(server.TcpPort()))
            .replace(QStringLiteral("%UDP%"), QString::number(server.UdpPort()))
            .replace(QStringLiteral("%FAR%"),
                     QUrl::fromLocalFile(sites.Path(QStringLiteral("outside/secret.txt"))).toString());
    };
    // Needed by the row with the worker beside the page, and written for every row to keep the
    // set-up the same.
    sites.File(QStringLiteral("site/shared.js"), fill(QString::fromLatin1(kLeakingWorker)));
    sites.File(QStringLiteral("site/page.html"), fill(EscapingPage(head, attempt, keys)));

    ShownBrowser browser(QSize(240, 160), scripts ? PageScripts::On : PageScripts::Off);
    QCOMPARE(browser.Load(sites.Local(QStringLiteral("site/page.html"))), Loaded::Ok);
    if (scripts) {
        // The page tells when each attempt has ended, or at the latest after its own few seconds.
        QTRY_VERIFY_WITH_TIMEOUT(browser.View()->title().startsWith(QStringLiteral("done:")), kLoadWaitMs);
        // A title looks like done:{"worker":"blocked"}, so one search covers all keys, and a
        // failure prints the whole outcome.
        QVERIFY2(!browser.View()->title().contains(QStringLiteral("leaked")), qPrintable(browser.View()->title()));
        // typeof gives "undefined" for a name that does not exist instead of throwing. It is asked
        // in the page's main world, since that is where the interface has to be missing.
        if (!switchedOff.isEmpty()) {
            QCOMPARE(RunScript(browser.View(), QStringLiteral("typeof ") + switchedOff).toString(),
                     QStringLiteral("undefined"));
        }
    } else {
        // The page has loaded, so its first script line would have run: none did, and nothing
        // else can have started one.
        QCOMPARE(
            RunScript(browser.View(), QStringLiteral("document.title"), QWebEngineScript::ApplicationWorld).toString(),
            QStringLiteral("page"));
    }
    // Comes before both counts are read, so that connections and datagrams still waiting in the
    // event loop are included.
    server.CheckReachable();
    QCOMPARE(server.Count(), 0);
    QCOMPARE(server.Datagrams(), 0);
}

// Three paths without a file: a missing page, a missing folder and an empty string. Each load has
// to end with some signal, and the same browser has to load and paint a real page afterwards.
void tst_CHtml_ie::missingPathsDoNotBreakIt()
{
    Sites sites;
    sites.File(QStringLiteral("site/page.html"), ColouredPage());

    // The load ends, whatever it shows; the browser stays on the path it was given.
    ShownBrowser browser(QSize(240, 160));
    QVERIFY(browser.Load(sites.Local(QStringLiteral("site/missing.html"))) != Loaded::Never);
    QCOMPARE(browser.View()->url(), QUrl::fromLocalFile(sites.Path(QStringLiteral("site/missing.html"))));
    QVERIFY(browser.Load(sites.Local(QStringLiteral("nofolder/deeper/missing.html"))) != Loaded::Never);
    QVERIFY(browser.Load(std::string()) != Loaded::Never);

    // Still a working browser afterwards.
    QCOMPARE(browser.Load(sites.Local(QStringLiteral("site/page.html"))), Loaded::Ok);
    QTRY_COMPARE_WITH_TIMEOUT(ShownColour(*browser), kPageColour, kLoadWaitMs);
}

// Follows one browser through hidden, shown, hidden and shown again. Navigate is called once, at
// the start, so whatever appears later has to come from that single load.
void tst_CHtml_ie::zeroGeometryHidesIt()
{
    Sites sites;
    sites.File(QStringLiteral("site/page.html"), ColouredPage());

    // As the viewer does it: hidden before its window shows, loaded while hidden, shown later.
    QWidget window;
    window.resize(400, 300);
    // Owned by the window, which deletes it at the end of the test. The spy is declared after the
    // window, so it goes first.
    auto* browser = new CHtml_ie(&window);
    browser->setGeometry(0, 0, 0, 0);
    // Attached before Navigate, so the end of the load cannot be missed.
    QSignalSpy loads(browser->View(), &QWebEngineView::loadFinished);
    browser->Navigate(sites.Local(QStringLiteral("site/page.html")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(WaitForLoad(loads), Loaded::Ok);
    // The window is on screen, so a visible child would report true here: it is the 0 x 0 geometry
    // that hides the view.
    QVERIFY(!browser->View()->isVisible());
    // A page has to be invisible before it can be frozen, so this comes before the wait for the
    // Frozen state. That state arrives with a delay and is therefore polled.
    QVERIFY(!browser->View()->page()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(browser->View()->page()->lifecycleState(), QWebEnginePage::LifecycleState::Frozen,
                              kLoadWaitMs);

    browser->setGeometry(20, 10, 200, 120);
    QVERIFY(browser->View()->isVisible());
    // The view fills the browser and its position is relative to it: the 20 and 10 belong to the
    // browser's place in the window, and the view starts at 0, 0.
    QCOMPARE(browser->View()->geometry(), QRect(0, 0, 200, 120));
    // The view is visible as soon as the geometry is set, but the page may follow later, so this
    // one is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(browser->View()->page()->isVisible(), kLoadWaitMs);
    QCOMPARE(browser->View()->page()->lifecycleState(), QWebEnginePage::LifecycleState::Active);
    QTRY_COMPARE_WITH_TIMEOUT(ShownColour(*browser), kPageColour, kLoadWaitMs);

    // Hidden again, and shown again with what it loaded.
    browser->setGeometry(0, 0, 0, 0);
    QVERIFY(!browser->View()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!browser->View()->page()->isVisible(), kLoadWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(browser->View()->page()->lifecycleState(), QWebEnginePage::LifecycleState::Frozen,
                              kLoadWaitMs);
    // Another place and size than before, so this also shows that the browser takes a new geometry
    // after being hidden and does not just return to the old one.
    browser->setGeometry(5, 5, 150, 100);
    QVERIFY(browser->View()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(ShownColour(*browser), kPageColour, kLoadWaitMs);
    // The text is still there although nothing was loaded again, so hiding kept the page.
    QCOMPARE(RunScript(browser->View(), QStringLiteral("document.body.textContent"), QWebEngineScript::ApplicationWorld)
                 .toString(),
             QStringLiteral("page"));
}

// Written by hand because the order matters: the environment is read before PrepareApplication()
// can change it, and that call has to come before the QApplication. The result of qExec becomes
// the exit code, which is 0 when every test passed.
int main(int argc, char** argv)
{
    g_sandboxOffBefore = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    CHtml_ie::PrepareApplication();
    QApplication app(argc, argv);
    tst_CHtml_ie test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CHtml_ie.moc"

// SPDX-License-Identifier: MIT
#include "tests/render/RenderCheck.h"

#include "tests/job/JobTestUtil.h"
#include "ui/viewer/CHtml_ie.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <deque>

namespace bf::test {
namespace {

// Runs in the page's isolated world, which works with the page's own scripts off.
const QString kReadPage = QStringLiteral(R"JS(
(function () {
  const lines = [];
  const walk = (e, depth) => {
    let line = depth + ' ' + e.tagName;
    for (const a of e.attributes) line += ' ' + a.name + '=' + JSON.stringify(a.value);
    if (e.tagName === 'TEXTAREA') line += ' value=' + JSON.stringify(e.value);
    lines.push(line);
    for (const c of e.children) walk(c, depth + 1);
  };
  walk(document.documentElement, 0);
  return JSON.stringify([document.body ? document.body.innerText : '', lines.join('\n'),
                         document.title + ' | ' + document.compatMode + ' | ' + document.characterSet]);
})()
)JS");

/// A page's bytes come inline; anything else only from files below the root.
class CInlineOnly : public QWebEngineUrlRequestInterceptor
{
public:
    // The closing slash keeps a sibling out: with root "/a/site", the file "/a/site2/x.png" does
    // not match "/a/site/". An empty root stays empty, which blocks every local file.
    explicit CInlineOnly(const QString& root) : m_root(root.isEmpty() ? root : QDir::cleanPath(root) + '/') {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        if (url.scheme() == QLatin1String("data"))
            return;
        // The path is cleaned before the prefix test, so "/a/site/../b.png" is judged as
        // "/a/b.png" and blocked. Network addresses fail the first condition.
        if (!url.isLocalFile() || m_root.isEmpty() || !QDir::cleanPath(url.toLocalFile()).startsWith(m_root))
            info.block(true);
    }

private:
    const QString m_root;
};

/// What the browser takes inline: an address of 2 MB, the page in base64.
constexpr qsizetype kMaxInlineBytes = 2 * 1024 * 1024 / 4 * 3 - 1024;

/// Generous: the first page starts the whole browser engine, slowly under sanitizers. A page
/// that takes longer is left out, as not rendered.
constexpr int kPageWaitMs = 60000;

/// A page that stays where it was put: no refresh or link takes its main frame elsewhere.
class CStayingPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // setContent itself arrives here as a main-frame "data" address, so that scheme has to
        // pass or no page would load. Frames inside the page may navigate, but their requests
        // still meet the interceptor.
        return !isMainFrame || url.scheme() == QLatin1String("data");
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

} // namespace

struct CRenderChecker::Impl
{
    /// One page rendering one job at a time; a fresh page after a job that never ended.
    struct Slot
    {
        // Empty until the slot's first job and again after a timeout; `start` makes a page when it
        // finds none.
        std::unique_ptr<QWebEnginePage> page;
        // Index into the list given to RenderAll, and so into its results.
        std::size_t job = 0;
        // True from the start of a job until its first outcome; `finish` ignores anything that
        // comes after that.
        bool busy = false;
        QTimer timer;
    };

    explicit Impl(const QString& root) : interceptor(root) {}

    // Declared before slots_ so that it is destroyed after them: a page must not outlive its
    // profile.
    QWebEngineProfile profile; // off the record
    CInlineOnly interceptor;
    std::vector<std::unique_ptr<Slot>> slots_;
};

CRenderChecker::CRenderChecker(const QString& fileRoot, int pagesAtOnce) : m_impl(std::make_unique<Impl>(fileRoot))
{
    QWebEngineSettings* settings = m_impl->profile.settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // With error pages off, a failed load is not replaced by a page of the browser's own that
    // could be read as the result.
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Set on the profile, so it covers the pages that later replace timed-out ones as well.
    m_impl->profile.setUrlRequestInterceptor(&m_impl->interceptor);
    // At least one slot is needed: with none, RenderAll would wait for jobs that nothing starts.
    for (int i = 0; i < pagesAtOnce; ++i) {
        m_impl->slots_.push_back(std::make_unique<Impl::Slot>());
        m_impl->slots_.back()->timer.setSingleShot(true);
    }
}

CRenderChecker::~CRenderChecker()
{
    for (const auto& slot : m_impl->slots_)
        slot->page.reset();
}

void CRenderChecker::PrepareBrowser()
{
    ui::CHtml_ie::PrepareApplication();
}

// Hands the pages out to the slots and runs a local event loop until each has an outcome. A job
// goes from `start` through loadFinished to `read` and `finish`, which gives the slot its next
// job. Results keep the order of `pages`, whichever finishes first.
std::vector<Rendering> CRenderChecker::RenderAll(const std::vector<PageToRender>& pages)
{
    std::vector<Rendering> done(pages.size());
    std::deque<std::size_t> waiting;
    std::size_t left = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // A page over the limit is not queued and keeps the default Rendering, the same value a
        // failed load gets.
        if (pages[i].bytes.size() <= kMaxInlineBytes) {
            waiting.push_back(i);
            ++left;
        }
    }
    // `finish` is what ends the event loop, so with nothing queued the loop would run for ever.
    if (left == 0)
        return done;
    QEventLoop loop;
    // Declared empty first because `finish` and `start` call each other; it is filled in below,
    // before any job begins.
    std::function<void(Impl::Slot&)> start;
    const auto finish = [&](Impl::Slot& slot, Rendering r) {
        // A job can have two outcomes, such as a timeout and a late answer. Counting both would
        // bring `left` to zero too early and end the loop with jobs still running.
        if (!slot.busy)
            return;
        slot.busy = false;
        slot.timer.stop();
        done[slot.job] = std::move(r);
        // `left` also counts jobs in progress, while `waiting` holds those not started, so a slot
        // may run out of work before the loop may end.
        if (--left == 0)
            loop.quit();
        else
            start(slot);
    };
    const auto read = [&](Impl::Slot& slot) {
        QWebEnginePage* page = slot.page.get();
        page->runJavaScript(kReadPage, QWebEngineScript::ApplicationWorld, [&, s = &slot, page](const QVariant& v) {
            // The answer comes asynchronously, and a timeout may have replaced the page by then.
            // The slot could be busy with another job, so `busy` alone would let the old answer be
            // stored under the new index.
            if (s->page.get() != page)
                return;
            const QJsonArray a = QJsonDocument::fromJson(v.toString().toUtf8()).array();
            Rendering r;
            // The script returns an array of three strings. If it failed, parsing gives an empty
            // array, the fields stay empty and the job counts as not loaded.
            r.loaded = a.size() == 3;
            r.text = a.at(0).toString();
            r.tree = a.at(1).toString();
            r.header = a.at(2).toString();
            finish(*s, std::move(r));
        });
    };
    start = [&](Impl::Slot& slot) {
        if (waiting.empty())
            return;
        if (!slot.page) {
            slot.page = std::make_unique<CStayingPage>(&m_impl->profile);
            // Connected once for each page, not for each job, since a page is reused; the handler
            // finds the current job through the slot.
            QObject::connect(slot.page.get(), &QWebEnginePage::loadFinished, slot.page.get(), [&, s = &slot](bool ok) {
                if (ok)
                    read(*s);
                else
                    finish(*s, Rendering{});
            });
        }
        slot.job = waiting.front();
        waiting.pop_front();
        // The job index, busy flag and timer are set before the load begins, so that any outcome
        // finds them ready. The one timer covers both the loading and the reading.
        slot.busy = true;
        slot.timer.start(kPageWaitMs);
        slot.page->setContent(pages[slot.job].bytes, QStringLiteral("text/html"), pages[slot.job].base);
    };
    std::vector<QMetaObject::Connection> timeouts;
    for (const auto& slot : m_impl->slots_) {
        timeouts.push_back(QObject::connect(&slot->timer, &QTimer::timeout, [&, s = slot.get()] {
            // The reset must come before `finish`, which may start the next job at once and would
            // otherwise reuse the stuck page.
            s->page.reset(); // it may still answer: a new page for the next job
            finish(*s, Rendering{});
        }));
    }
    for (const auto& slot : m_impl->slots_)
        start(*slot);
    loop.exec();
    // The timers live on in the slots, while these handlers refer to locals of this call. Left
    // connected, they would fire in the next call with dangling references.
    for (const QMetaObject::Connection& c : timeouts)
        QObject::disconnect(c);
    // The pages' handlers know this call's state: the next call makes its own pages.
    for (const auto& slot : m_impl->slots_)
        slot->page.reset();
    return done;
}

CHtmlFormatter ShippedLists(int level)
{
    CHtmlFormatter f;
    f.SetTagLists(ShippedTagLists(level));
    return f;
}

QString RenderingDifference(const Rendering& a, const Rendering& b)
{
    // Two failed renderings are not equal: this text is returned even when both sides failed.
    if (!a.loaded || !b.loaded)
        return QStringLiteral("not rendered");
    const auto first = [](const QString& x, const QString& y, const char* what) {
        qsizetype at = 0;
        // When one text is the beginning of the other, `at` ends as the shorter length.
        while (at < x.size() && at < y.size() && x[at] == y[at])
            ++at;
        const auto around = [at](const QString& s) {
            // Shows up to 60 characters from 30 before the difference: at 100 it starts at 70, at
            // 10 it starts at 0. JSON form keeps line feeds and quotes visible on one line.
            const qsizetype from = std::max<qsizetype>(0, at - 30);
            return QString::fromLatin1(QJsonDocument(QJsonArray{s.mid(from, 60)}).toJson(QJsonDocument::Compact));
        };
        // The two excerpts go in through one arg call, so a "%1" in the page's own text is not
        // taken for a placeholder.
        return QStringLiteral("%1 at %2: %3 vs %4").arg(QLatin1String(what)).arg(at).arg(around(x), around(y));
    };
    // The first part that differs is the one named, so a change of title, mode or character set
    // hides later differences in the tree or text.
    if (a.header != b.header)
        return first(a.header, b.header, "header");
    if (a.tree != b.tree)
        return first(a.tree, b.tree, "element tree");
    if (a.text != b.text)
        return first(a.text, b.text, "rendered text");
    return {};
}

} // namespace bf::test

namespace bf::test {

ModeFigures& ModeFigures::operator+=(const ModeFigures& other)
{
    pages += other.pages;
    notRendered += other.notRendered;
    defaultChanged += other.defaultChanged;
    safeChanged += other.safeChanged;
    safeChanges.insert(safeChanges.end(), other.safeChanges.begin(), other.safeChanges.end());
    leftOut.insert(leftOut.end(), other.leftOut.begin(), other.leftOut.end());
    return *this;
}

// Renders each page three times, as given, cleaned by default and cleaned render-safe, and counts
// which cleanings changed what the browser shows.
ModeFigures CheckModes(CRenderChecker& checker, const std::vector<PageToRender>& pages,
                       const std::vector<QString>& names, const CHtmlFormatter& lists)
{
    std::vector<PageToRender> all;
    for (const PageToRender& page : pages) {
        const std::string_view source(page.bytes.constData(), static_cast<std::size_t>(page.bytes.size()));
        std::string cleaned;
        // A page that cannot be cleaned is entered as empty bytes rather than skipped, since the
        // results are found by position.
        if (!lists.FormatBytes(source, cleaned, CleanOptions{}))
            cleaned.clear();
        CleanOptions safe;
        safe.m_bRenderSafe = true;
        std::string kept;
        if (!lists.FormatBytes(source, kept, safe))
            kept.clear();
        // The order is fixed by the lookups below: source at 3i, default at 3i + 1, render-safe at
        // 3i + 2, so page 2 has entries 6, 7 and 8.
        all.push_back(page);
        all.push_back({QByteArray::fromStdString(cleaned), page.base});
        all.push_back({QByteArray::fromStdString(kept), page.base});
    }
    const std::vector<Rendering> seen = checker.RenderAll(all);
    ModeFigures figures;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Rendering& source = seen[3 * i];
        const QString name = i < names.size() ? names[i] : QString::number(i);
        // One missing rendering leaves the whole page out of the comparison, so `pages` and
        // `notRendered` add up to the number of pages given.
        if (!source.loaded || !seen[3 * i + 1].loaded || !seen[3 * i + 2].loaded) {
            ++figures.notRendered;
            figures.leftOut.push_back(QStringLiteral("%1 (%2 bytes): source %3, default %4, render-safe %5")
                                          .arg(name)
                                          .arg(pages[i].bytes.size())
                                          .arg(source.loaded)
                                          .arg(seen[3 * i + 1].loaded)
                                          .arg(seen[3 * i + 2].loaded));
            continue;
        }
        ++figures.pages;
        if (!RenderingDifference(source, seen[3 * i + 1]).isEmpty())
            ++figures.defaultChanged;
        // Differences in the default mode are just counted; in render-safe mode the text of each
        // is kept with the page's name.
        const QString safe = RenderingDifference(source, seen[3 * i + 2]);
        if (!safe.isEmpty()) {
            ++figures.safeChanged;
            figures.safeChanges.push_back(name + ": " + safe);
        }
    }
    return figures;
}

} // namespace bf::test

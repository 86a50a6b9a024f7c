// SPDX-License-Identifier: MIT
#include "tests/render/RenderCheck.h"

#include "tests/engine/ReferenceFormatter.h"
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
    explicit CInlineOnly(const QString& root) : m_root(root.isEmpty() ? root : QDir::cleanPath(root) + '/') {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        if (url.scheme() == QLatin1String("data"))
            return;
        if (!url.isLocalFile() || m_root.isEmpty() || !QDir::cleanPath(url.toLocalFile()).startsWith(m_root))
            info.block(true);
    }

private:
    const QString m_root;
};

/// What the browser takes inline.
constexpr qsizetype kMaxInlineBytes = 2 * 1000 * 1000;

/// Generous: the first page starts the whole browser engine, slowly under sanitizers.
constexpr int kPageWaitMs = 60000;

} // namespace

struct CRenderChecker::Impl
{
    struct Slot
    {
        QWebEnginePage* page = nullptr;
        std::size_t job = 0;
    };

    explicit Impl(const QString& root) : interceptor(root) {}

    QWebEngineProfile profile; // off the record
    CInlineOnly interceptor;
    std::vector<Slot> pages;
};

CRenderChecker::CRenderChecker(const QString& fileRoot, int pagesAtOnce) : m_impl(std::make_unique<Impl>(fileRoot))
{
    QWebEngineSettings* settings = m_impl->profile.settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    m_impl->profile.setUrlRequestInterceptor(&m_impl->interceptor);
    for (int i = 0; i < pagesAtOnce; ++i)
        m_impl->pages.push_back({new QWebEnginePage(&m_impl->profile), 0});
}

CRenderChecker::~CRenderChecker()
{
    for (Impl::Slot& slot : m_impl->pages)
        delete slot.page;
}

void CRenderChecker::PrepareBrowser()
{
    ui::CHtml_ie::PrepareApplication();
}

std::vector<Rendering> CRenderChecker::RenderAll(const std::vector<PageToRender>& pages)
{
    std::vector<Rendering> done(pages.size());
    std::deque<std::size_t> waiting;
    std::size_t left = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].bytes.size() <= kMaxInlineBytes) {
            waiting.push_back(i);
            ++left;
        }
    }
    QEventLoop loop;
    std::function<void(Impl::Slot&)> next = [&](Impl::Slot& slot) {
        if (waiting.empty())
            return;
        slot.job = waiting.front();
        waiting.pop_front();
        const PageToRender& page = pages[slot.job];
        slot.page->setContent(page.bytes, QStringLiteral("text/html"), page.base);
    };
    const auto finish = [&](Impl::Slot& slot, Rendering r) {
        done[slot.job] = std::move(r);
        if (--left == 0)
            loop.quit();
        else
            next(slot);
    };
    std::vector<QMetaObject::Connection> connections;
    for (Impl::Slot& slot : m_impl->pages) {
        Impl::Slot* s = &slot;
        s->job = pages.size(); // none yet
        connections.push_back(QObject::connect(s->page, &QWebEnginePage::loadFinished, [&, s](bool ok) {
            if (!ok) {
                finish(*s, Rendering{});
                return;
            }
            const std::size_t job = s->job;
            s->page->runJavaScript(kReadPage, QWebEngineScript::ApplicationWorld, [&, s, job](const QVariant& v) {
                if (s->job != job)
                    return;
                const QJsonArray a = QJsonDocument::fromJson(v.toString().toUtf8()).array();
                Rendering r;
                r.loaded = a.size() == 3;
                r.text = a.at(0).toString();
                r.tree = a.at(1).toString();
                r.header = a.at(2).toString();
                finish(*s, std::move(r));
            });
        }));
    }
    if (left == 0)
        return done;
    for (Impl::Slot& slot : m_impl->pages)
        next(slot);
    QTimer::singleShot(kPageWaitMs * static_cast<int>(std::min<std::size_t>(pages.size(), 30)), &loop,
                       &QEventLoop::quit);
    loop.exec();
    for (const QMetaObject::Connection& c : connections)
        QObject::disconnect(c);
    return done;
}

QString RenderingDifference(const Rendering& a, const Rendering& b)
{
    if (!a.loaded || !b.loaded)
        return QStringLiteral("not rendered");
    const auto first = [](const QString& x, const QString& y, const char* what) {
        qsizetype at = 0;
        while (at < x.size() && at < y.size() && x[at] == y[at])
            ++at;
        const auto around = [at](const QString& s) {
            const qsizetype from = std::max<qsizetype>(0, at - 30);
            return QString::fromLatin1(QJsonDocument(QJsonArray{s.mid(from, 60)}).toJson(QJsonDocument::Compact));
        };
        return QStringLiteral("%1 at %2: %3 vs %4").arg(QLatin1String(what)).arg(at).arg(around(x), around(y));
    };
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
    return *this;
}

ModeFigures CheckModes(CRenderChecker& checker, const std::vector<PageToRender>& pages,
                       const std::vector<QString>& names, const CHtmlFormatter& lists)
{
    std::vector<PageToRender> all;
    for (const PageToRender& page : pages) {
        const std::string_view source(page.bytes.constData(), static_cast<std::size_t>(page.bytes.size()));
        std::string cleaned;
        if (!lists.FormatBytes(source, cleaned, CleanOptions{}))
            cleaned.clear();
        CleanOptions safe;
        safe.m_bRenderSafe = true;
        const std::string kept = ReferenceFormat(source, lists, safe).value_or(std::string());
        all.push_back(page);
        all.push_back({QByteArray::fromStdString(cleaned), page.base});
        all.push_back({QByteArray::fromStdString(kept), page.base});
    }
    const std::vector<Rendering> seen = checker.RenderAll(all);
    ModeFigures figures;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Rendering& source = seen[3 * i];
        if (!source.loaded || !seen[3 * i + 1].loaded || !seen[3 * i + 2].loaded) {
            ++figures.notRendered;
            continue;
        }
        ++figures.pages;
        if (!RenderingDifference(source, seen[3 * i + 1]).isEmpty())
            ++figures.defaultChanged;
        const QString safe = RenderingDifference(source, seen[3 * i + 2]);
        if (!safe.isEmpty()) {
            ++figures.safeChanged;
            figures.safeChanges.push_back((i < names.size() ? names[i] : QString::number(i)) + ": " + safe);
        }
    }
    return figures;
}

} // namespace bf::test

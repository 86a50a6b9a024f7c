// SPDX-License-Identifier: MIT
#include "ui/viewer/CHtml_ie.h"

#include "ui/platform/Text.h"

#include <QAction>
#include <QByteArrayList>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QResizeEvent>
#include <QStringList>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <unistd.h>

namespace bf::ui {

namespace {

/// True when the absolute, cleaned path lies in the folder or below it.
bool IsInFolder(const QString& folder, const QString& path)
{
    if (folder.isEmpty() || path.isEmpty()) {
        return false;
    }
    if (folder.endsWith(QLatin1Char('/'))) {
        return path.startsWith(folder);
    }
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

/// True when the URL names a local file in one of the folders, both as written and with its
/// links resolved, so that neither "..", nor a link inside the folder leads out of it.
bool IsFileInFolders(const QStringList& folders, const QUrl& url)
{
    if (!url.isLocalFile() || !url.host().isEmpty()) {
        return false;
    }
    const QString path = QDir::cleanPath(url.toLocalFile());
    const QString real = QFileInfo(path).canonicalFilePath();
    for (const QString& folder : folders) {
        if (!IsInFolder(folder, path)) {
            continue;
        }
        if (real.isEmpty()) {
            return true; // nothing there: the load fails by itself
        }
        if (IsInFolder(QFileInfo(folder).canonicalFilePath(), real)) {
            return true;
        }
    }
    return false;
}

/// Schemes that never leave the page's own content: inline data and the page's own blobs.
bool IsInlineScheme(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("data") || scheme == QLatin1String("blob");
}

/// Lets a request through only when it stays inside one of its folders. The shared profile has
/// one that knows every open browser's folder (it also sees requests no page owns, such as a
/// worker's); each page has one that knows only its own folder.
class CFolderInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void AddFolder(const QString& folder) { m_folders.append(folder); }
    void RemoveFolder(const QString& folder) { m_folders.removeOne(folder); }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        if (!IsInlineScheme(url) && !IsFileInFolders(m_folders, url)) {
            info.block(true);
        }
    }

private:
    QStringList m_folders; // one entry per user; the same folder may appear more than once
};

/// The one off-the-record profile of all browsers: nothing is written to disk, and it lives
/// while at least one browser does, so that it is gone before the application is.
struct SharedProfile
{
    QWebEngineProfile* profile = nullptr;
    CFolderInterceptor* interceptor = nullptr;
    int users = 0;
};

SharedProfile& Shared()
{
    static SharedProfile shared;
    return shared;
}

void ConfigureSettings(QWebEngineSettings* settings)
{
    // A page of a site being cleaned is untrusted input: its scripts run only where the user has
    // turned them on (each browser says so for its own page). Where they run, the confinement
    // around them holds: requests leave only for the page's folder tree (the interceptors),
    // navigations away and new windows are refused (CLocalPage), permissions are denied, nothing
    // persists, and the engine's flags (PrepareApplication) close the ways out that no
    // interceptor sees.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Reading files from script is allowed as far as the interceptors allow: the folder tree.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    // Links such as mailto: would otherwise be handed to other programs of the desktop.
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

QWebEngineProfile* AcquireProfile()
{
    SharedProfile& shared = Shared();
    if (shared.users++ == 0) {
        shared.profile = new QWebEngineProfile(); // no storage name: off the record
        shared.profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        shared.profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        shared.profile->setSpellCheckEnabled(false);
        ConfigureSettings(shared.profile->settings());
        shared.interceptor = new CFolderInterceptor();
        shared.profile->setUrlRequestInterceptor(shared.interceptor);
        QObject::connect(shared.profile, &QWebEngineProfile::downloadRequested,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });
    }
    return shared.profile;
}

void ReleaseProfile()
{
    SharedProfile& shared = Shared();
    if (--shared.users == 0) {
        delete shared.profile;
        delete shared.interceptor;
        shared.profile = nullptr;
        shared.interceptor = nullptr;
    }
}

/// Switches for the whole browser engine, read once when it starts. Each closes a way out of a
/// page that the request interceptors never see; tests try every one against a listener.
QByteArray EngineFlags()
{
    const QByteArrayList flags = {
        // A shared worker runs outside every page, beyond its interceptor and its settings: it
        // could read any file and open a socket to any host. WebTransport sends QUIC datagrams
        // and looks up names without a request an interceptor sees. Neither exists for a page.
        "--disable-blink-features=SharedWorker,WebTransport",
        // WebRTC's STUN, TURN and connectivity checks leave from the network stack itself,
        // past the interceptors: no UDP at all, and TCP only as the line below allows.
        "--force-webrtc-ip-handling-policy=disable_non_proxied_udp",
        // No host, named or written as an address, is ever resolved: whatever slips past the
        // interceptors connects nowhere, and no name leaves by way of a look-up.
        "--host-resolver-rules=\"MAP * ~NOTFOUND\"",
    };
    return flags.join(' ');
}

} // namespace

/// A page that stays on the file it was told to load: the main frame may only load that file
/// again (a reload, an anchor in it), frames only files of its folder tree, and no new windows.
class CLocalPage : public QWebEnginePage
{
public:
    explicit CLocalPage(QObject* parent) : QWebEnginePage(AcquireProfile(), parent)
    {
        setUrlRequestInterceptor(&m_interceptor);
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                    setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                });
        connect(this, &QWebEnginePage::fullScreenRequested, this,
                [](QWebEngineFullScreenRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
        // A hidden page that has finished loading sleeps; it wakes when shown or loaded again.
        connect(this, &QWebEnginePage::recommendedStateChanged, this, [this](LifecycleState state) {
            // Never discarded: that would throw away what it loaded. The recommendation can be
            // a step behind a page that has just been shown again.
            if (state == LifecycleState::Active || (state == LifecycleState::Frozen && !isVisible())) {
                setLifecycleState(state);
            }
        });
    }

    ~CLocalPage() override { SetFolder(QString()); }

    CLocalPage(const CLocalPage&) = delete;
    CLocalPage& operator=(const CLocalPage&) = delete;

    void Open(const QUrl& url, const QString& folder)
    {
        SetFolder(folder);
        m_url = url;
        setLifecycleState(LifecycleState::Active);
        load(url);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame) {
            return !m_url.isEmpty() && url.adjusted(QUrl::RemoveFragment) == m_url;
        }
        if (url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data")) {
            return true;
        }
        return IsFileInFolders(QStringList{m_folder}, url);
    }

    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    void SetFolder(const QString& folder)
    {
        if (!m_folder.isEmpty()) {
            m_interceptor.RemoveFolder(m_folder);
            Shared().interceptor->RemoveFolder(m_folder);
        }
        m_folder = folder;
        if (!m_folder.isEmpty()) {
            m_interceptor.AddFolder(m_folder);
            Shared().interceptor->AddFolder(m_folder);
        }
    }

    CFolderInterceptor m_interceptor;
    QUrl m_url;
    QString m_folder;
};

CHtml_ie::CHtml_ie(QWidget* parent, PageScripts scripts)
    : QWidget(parent), m_page(new CLocalPage(this)), m_view(new QWebEngineView(this))
{
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, scripts == PageScripts::On);
    m_view->setPage(m_page);
    // Only what reads the page: no back, reload, save or "open in a new window".
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_view->addAction(m_page->action(QWebEnginePage::Copy));
    m_view->addAction(m_page->action(QWebEnginePage::SelectAll));
    m_view->setGeometry(rect());
}

CHtml_ie::~CHtml_ie()
{
    // The view lets go of the page, the page of the profile, and then the profile may go.
    delete m_view;
    delete m_page;
    ReleaseProfile();
}

void CHtml_ie::Navigate(const std::string& path)
{
    if (path.empty()) {
        m_page->Open(QUrl(QStringLiteral("about:blank")), QString()); // no file: an empty page
        return;
    }
    const QString file = QDir::cleanPath(QFileInfo(FromLocal8Bit(path)).absoluteFilePath());
    m_page->Open(QUrl::fromLocalFile(file), QFileInfo(file).absolutePath());
}

void CHtml_ie::PrepareApplication()
{
    // The browser's sandbox cannot start as root; an ordinary user always keeps it.
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // Ours alone: flags from elsewhere (the environment, or the command line, which the engine
    // ignores once this is set) could take the confinement apart.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", EngineFlags());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void CHtml_ie::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateVisibility();
}

void CHtml_ie::UpdateVisibility()
{
    // A hidden view draws nothing and tells its page it is hidden, so the page stops rendering.
    m_view->setGeometry(rect());
    m_view->setVisible(!size().isEmpty());
}

} // namespace bf::ui

#include "Browser.h"

#include "store/Database.h"
#include "web/CookieJar.h"
#include "web/MyWebPage.h"
#include "web/PanelPage.h"
#include "web/WebProxySettings.h"
#include "widgets/BrowserDummy.h"

#include <QApplication>
#include <QCoreApplication>
#include <QNetworkCookie>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace
{
QPointer<QWebEngineProfile> g_profile;
} // namespace

QWebEngineProfile *Browser::sharedProfile()
{
    if (!g_profile) {
        // The engine reads the application proxy when its first profile is made.
        WebProxySettings::apply(Database::instance());
        auto *p = new QWebEngineProfile(QCoreApplication::instance());
        p->setHttpUserAgent(QString::fromLatin1(MyWebPage::userAgent()));
        p->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        p->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
        g_profile = p;
    }
    return g_profile;
}

int Browser::releaseAll()
{
    QList<QPointer<QWebEngineView>> views;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *view = qobject_cast<QWebEngineView *>(widget))
            views << view;
    }
    int released = 0;
    for (const QPointer<QWebEngineView> &view : std::as_const(views)) {
        // One view may own another: a view already gone with its owner is skipped.
        if (view) {
            delete view.data();
            ++released;
        }
    }
    // A profile deleted while one of its pages lives leaves the engine's helpers running.
    delete g_profile.data();
    return released;
}

void Browser::prepareEngine()
{
    // The engine adds this variable to the environment when it starts, while the catalogue
    // writer, the network, the sound and the credential store's D-Bus threads run and read the
    // environment: glibc moves its table of variables when one is added, and a getenv on another
    // thread then reads freed memory and crashes. Set now, before any thread exists, with the
    // engine's own value, the engine's setting only replaces the value in place.
    if (!qEnvironmentVariableIsSet("force_s3tc_enable"))
        qputenv("force_s3tc_enable", "true");
    // The engine forks its renderers from one helper process (the zygote, sandboxed where the
    // system allows). A second zygote would only serve helpers that run without a sandbox, and
    // ours needs none (its network and drawing run inside this process); left out, one process
    // fewer stays with us from the panel's first opening to the program's end.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-unsandboxed-zygote")) {
        flags += flags.isEmpty() ? "" : " ";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--no-unsandboxed-zygote");
    }
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
        qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Nothing else draws through OpenGL: the X11 window need not load the GL driver (a software
    // one alone held 50 MB of the main process).
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

void Browser::installAsPanelView()
{
    BrowserDummy::setViewFactory([](QWidget *parent) { return new PanelPage(parent); });
}

Browser::Browser(QWidget *parent)
    : QWebEngineView(parent)
    , m_page(new MyWebPage(sharedProfile(), this))
    , m_jar(new CookieJar(this))
{
    setPage(m_page);
    setFocusPolicy(Qt::ClickFocus);
    QWebEngineCookieStore *store = sharedProfile()->cookieStore();
    for (const QNetworkCookie &cookie : m_jar->cookies())
        store->setCookie(cookie);
    connect(store, &QWebEngineCookieStore::cookieAdded, m_jar,
        [jar = m_jar](const QNetworkCookie &cookie) { jar->insertCookie(cookie); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, m_jar,
        [jar = m_jar](const QNetworkCookie &cookie) { jar->deleteCookie(cookie); });
}

// The page and the jar are children; the jar writes the cookie file as it goes.
Browser::~Browser() = default;

void Browser::loadPage(const QUrl &url)
{
    m_page->linkPolicy().setHomeAddress(url);
    load(url);
}

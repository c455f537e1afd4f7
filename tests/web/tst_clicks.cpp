#include "ClickPages.h"
#include "StoreInstance.h"
#include "StreamServer.h"
#include "WebTestMain.h"

#include "web/Browser.h"
#include "web/CookieJar.h"
#include "web/ExternOpenWebView.h"
#include "web/MyWebPage.h"
#include "web/PanelPage.h"
#include "widgets/BrowserDummy.h"
#include "widgets/Label.h"
#include "widgets/ShellLink.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QUrlQuery>

using namespace velmora::test;

namespace
{

// The extern commands the pages hand to the shell.
class CommandShell : public ShellLink
{
public:
    void OnExternCall(const QString &command) override { commands << command; }
    QStringList commands;
};

// Stands in for the system's browser.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

// Where the link with the given top edge is clicked.
QPoint linkAt(int top)
{
    return QPoint(100, top + 20);
}

} // namespace

class ClicksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_opened, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_opened, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
        m_server.setRoute("/links.html", StreamServer::Response::page(200, linkPage()));
        m_server.setRoute("/popup.html", StreamServer::Response::page(200, popupPage()));
        QUrl inner = m_server.url("/links.html");
        inner.setHost(QStringLiteral("localhost"));
        m_server.setRoute(
            "/frame.html", StreamServer::Response::page(200, framePage(inner.toEncoded())));
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
    void init()
    {
        ShellLink::install(&m_shell);
        m_shell.commands.clear();
        m_opened.urls.clear();
    }
    void cleanup()
    {
        m_view.reset();
        ShellLink::install(nullptr);
    }

    void realClickOnCommandLink();
    void scriptsCannotSendCommands();
    void refusedCommands_data();
    void refusedCommands();
    void commandFromHostNotAllowed();
    void newWindowLinkOpensInSystemBrowser();
    void otherSiteOpensInSystemBrowser();
    void fileLinkOpensNothing();
    void scriptWindowWithoutGestureOpensNothing();
    void scriptWindowAfterClickOpensItsAddress();
    void panelLoadsItsPageInABrowser();
    void panelPageThatFailsShowsANotice();
    void cookiesSurviveTheView();

private:
    // Shows a view with `page` of the loopback server.
    bool show(const QByteArray &page);
    void click(QPoint pos);
    void runScript(const QString &script);
    // Lets the engine act on what it was given; the outcome checks that follow are negative.
    void settle() { QTest::qWait(1500); }
    // Clicks the page's command link and waits for its command, which is then taken off the
    // list again: the engine hands link clicks on in order, so whatever an earlier click in the
    // page led to has reached the shell or the system's browser by then.
    bool settledByALaterClick();

    std::unique_ptr<StoreInstance> m_store;
    StreamServer m_server;
    CommandShell m_shell;
    OpenedUrls m_opened;
    std::unique_ptr<Browser> m_view;
};

bool ClicksTest::show(const QByteArray &page)
{
    m_view = std::make_unique<Browser>(nullptr);
    m_view->resize(400, 400);
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return false;
    QSignalSpy finished(m_view.get(), &QWebEngineView::loadFinished);
    // The pages of 127.0.0.1 may drive the player; the service's host is the test ini's.
    m_view->loadPage(m_server.url(page));
    if (!finished.wait(20000) || !finished.first().first().toBool())
        return false;
    // The page's input goes to the render widget, which exists once something was shown; the
    // renderer drops input that comes before its first frame.
    if (!QTest::qWaitFor([this] { return m_view->focusProxy() != nullptr; }, 5000))
        return false;
    QTest::qWait(500);
    return true;
}

void ClicksTest::click(QPoint pos)
{
    QWidget *target = m_view->focusProxy();
    QTest::mouseMove(target, pos);
    QTest::mouseClick(target, Qt::LeftButton, {}, pos);
}

void ClicksTest::runScript(const QString &script)
{
    bool done = false;
    m_view->page()->runJavaScript(script, [&done](const QVariant &) { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
}

bool ClicksTest::settledByALaterClick()
{
    const QStringList before = m_shell.commands;
    click(linkAt(0));
    const QString command = QStringLiteral("vlradio:|channelid|77");
    if (!QTest::qWaitFor([&] { return m_shell.commands == before + QStringList {command}; }, 10000))
        return false;
    m_shell.commands.removeLast();
    return true;
}

void ClicksTest::realClickOnCommandLink()
{
    QVERIFY(show("/links.html"));
    const QUrl before = m_view->url();
    click(linkAt(0));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_shell.commands, QStringList({QStringLiteral("vlradio:|channelid|77")}), 10000);
    QCOMPARE(m_view->url(), before);
    QVERIFY(m_opened.urls.isEmpty());
}

void ClicksTest::scriptsCannotSendCommands()
{
    QVERIFY(show("/links.html"));
    runScript(QStringLiteral("document.getElementById('cmd').click()"));
    runScript(QStringLiteral("location.href = 'vlradio:%257Cchannelid%257C78'"));
    runScript(
        QStringLiteral("var f = document.createElement('iframe');"
                       "f.src = 'vlradio:%257Cchannelid%257C79'; document.body.appendChild(f)"));
    settle();
    QVERIFY(m_shell.commands.isEmpty());
    QVERIFY(m_opened.urls.isEmpty());
    // The view still takes real clicks afterwards.
    click(linkAt(0));
    QTRY_COMPARE_WITH_TIMEOUT(m_shell.commands.size(), 1, 10000);
}

void ClicksTest::refusedCommands_data()
{
    QTest::addColumn<int>("top");
    QTest::newRow("quit") << 50;
    QTest::newRow("SystemToSleep") << 100;
}

void ClicksTest::refusedCommands()
{
    QFETCH(int, top);
    QVERIFY(show("/links.html"));
    click(linkAt(top));
    QVERIFY(settledByALaterClick());
    QVERIFY(m_shell.commands.isEmpty());
    QVERIFY(m_opened.urls.isEmpty());
}

void ClicksTest::commandFromHostNotAllowed()
{
    // The view only shows pages of allowed hosts; another host's page reaches it in a frame.
    QVERIFY(show("/frame.html"));
    QTest::qWait(1000); // the frame's own load
    click(linkAt(0));
    settle();
    QVERIFY(m_shell.commands.isEmpty());
    // A page of another host is not loaded at all.
    m_view->load(QUrl(QStringLiteral("http://localhost:%1/links.html").arg(m_server.port())));
    settle();
    QCOMPARE(m_view->url().host(), QStringLiteral("127.0.0.1"));
}

void ClicksTest::newWindowLinkOpensInSystemBrowser()
{
    QVERIFY(show("/links.html"));
    const QUrl before = m_view->url();
    click(linkAt(150));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_opened.urls, QList<QUrl>({QUrl(QStringLiteral("https://example.invalid/more"))}), 10000);
    settle();
    QCOMPARE(m_view->url(), before);
    QCOMPARE(m_opened.urls.size(), 1);
    QVERIFY(m_shell.commands.isEmpty());
}

void ClicksTest::otherSiteOpensInSystemBrowser()
{
    QVERIFY(show("/links.html"));
    const QUrl before = m_view->url();
    click(linkAt(250));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_opened.urls, QList<QUrl>({QUrl(QStringLiteral("http://example.invalid/other"))}), 10000);
    QVERIFY(settledByALaterClick());
    QCOMPARE(m_opened.urls.size(), 1);
    QCOMPARE(m_view->url(), before);
}

void ClicksTest::fileLinkOpensNothing()
{
    QVERIFY(show("/links.html"));
    const QUrl before = m_view->url();
    click(linkAt(200));
    QVERIFY(settledByALaterClick());
    QVERIFY(m_opened.urls.isEmpty());
    QVERIFY(m_shell.commands.isEmpty());
    QCOMPARE(m_view->url(), before);
}

void ClicksTest::scriptWindowWithoutGestureOpensNothing()
{
    QVERIFY(show("/popup.html"));
    settle();
    QVERIFY(m_opened.urls.isEmpty());
    QCOMPARE(ExternOpenWebView::liveCount(), 0);
}

void ClicksTest::scriptWindowAfterClickOpensItsAddress()
{
    QVERIFY(show("/links.html"));
    click(linkAt(300));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_opened.urls, QList<QUrl>({QUrl(QStringLiteral("https://example.invalid/later"))}), 10000);
    // The hidden view that caught the window is gone once it handed the address on.
    QTRY_COMPARE_WITH_TIMEOUT(ExternOpenWebView::liveCount(), 0, 12000);
    settle();
    QCOMPARE(m_opened.urls.size(), 1);
}

void ClicksTest::panelLoadsItsPageInABrowser()
{
    Browser::installAsPanelView();
    QWidget window;
    window.resize(400, 400);
    auto *panel = new BrowserDummy(&window);
    panel->setGeometry(0, 0, 400, 400);
    window.show();
    auto *page = qobject_cast<PanelPage *>(panel->webView());
    QVERIFY(page);
    // No web engine until the page has an address to show.
    QVERIFY(!page->browser());
    QSignalSpy created(page, &PanelPage::browserCreated);
    // No address in the ini or the skin: the service's own page on the loopback server.
    m_server.setRoute("/partner/velmora/addie_pay", StreamServer::Response::page(200, linkPage()));
    const QUrl base = m_server.url("/");
    {
        TestIniValues values;
        values.servicePort = base.port();
        TestDataDir data(values);
        QVERIFY(AppConfig::instance().load().isEmpty());
        panel->init();
    }
    QVERIFY(AppConfig::instance().load().isEmpty());
    QCOMPARE(created.size(), 1);
    Browser *view = page->browser();
    QVERIFY(view);
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    QVERIFY(finished.wait(20000));
    QCOMPARE(view->url().path(), QStringLiteral("/partner/velmora/addie_pay"));
    QCOMPARE(
        QUrlQuery(view->url()).queryItemValue(QStringLiteral("channel_id")), QStringLiteral("0"));
    // Rolled up, the panel keeps no web view; rolled down, it shows its page anew.
    panel->setClosed(true);
    QVERIFY(!page->browser());
    panel->setClosed(false);
    QCOMPARE(created.size(), 2);
    QVERIFY(page->browser());
    QTRY_COMPARE_WITH_TIMEOUT(
        page->browser()->url().path(), QStringLiteral("/partner/velmora/addie_pay"), 20000);
    BrowserDummy::setViewFactory({});
}

// An error status (the service without the page) or no answer at all: a notice in the skin's
// font takes the page's place.
void ClicksTest::panelPageThatFailsShowsANotice()
{
    m_server.setRoute("/missing.html", StreamServer::Response::page(404, "<html>not here</html>"));
    QWidget window;
    window.resize(400, 400);
    auto *page = new PanelPage(&window);
    page->setGeometry(0, 0, 400, 400);
    window.show();
    page->loadPage(m_server.url("/missing.html"));
    QVERIFY(page->browser());
    QTRY_VERIFY_WITH_TIMEOUT(page->notice() && page->notice()->isVisible(), 20000);
    QCOMPARE(page->notice()->text(), QStringLiteral("TEXT_BROWSER_SEITE_FEHLT"));
    QVERIFY(!page->browser()->isVisible());
    // A page that loads takes its place again.
    m_server.setRoute("/here.html", StreamServer::Response::page(200, linkPage()));
    page->loadPage(m_server.url("/here.html"));
    QTRY_VERIFY_WITH_TIMEOUT(page->browser()->isVisible() && !page->notice()->isVisible(), 20000);
}

void ClicksTest::cookiesSurviveTheView()
{
    QFile::remove(CookieJar::defaultPath());
    m_server.setRoute("/cookie.html",
        StreamServer::Response::page(200,
            "<html><body><script>document.cookie = "
            "'visit=yes; max-age=3600; path=/';</script></body></html>"));
    QVERIFY(show("/cookie.html"));
    QTest::qWait(500);
    m_view.reset();
    QFile file(CookieJar::defaultPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("visit=yes"));
    QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
        QFileDevice::Permissions());
}

VELMORA_WEB_TEST_MAIN(ClicksTest)
#include "tst_clicks.moc"

// The real main window started with its web panel rolled up (as the last run left it), with the
// web views the program installs: the web engine starts only when the panel is opened, and the
// page it then loads is the panel's address. The window is built as main.cpp builds it (real
// hosts, shipped skin plug-in, German catalogue) against the loopback service double.

#include "PanelWindowKit.h"
#include "WebTestMain.h"

#include "shell/Player.h"
#include "store/Database.h"
#include "web/Browser.h"
#include "web/PanelPage.h"
#include "widgets/BrowserDummy.h"
#include "widgets/Button.h"

#include <QDir>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

using namespace velmora::test;

namespace
{

// The web engine's helper processes started by this test program; with a `type`, only those of
// that type ("--type=zygote").
int engineProcesses(const QByteArray &type = QByteArray())
{
    int count = 0;
    const QByteArray self = QByteArray::number(qint64(getpid()));
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0)
            continue;
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, the last ")" ends it.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // The engine rewrites its helpers' command lines into one text: searched as a whole.
        const QByteArray arguments = cmdline.readAll();
        if (rest.value(1) == self && arguments.contains("QtWebEngineProcess") &&
            (type.isEmpty() || arguments.contains(type)))
            ++count;
    }
    return count;
}

} // namespace

class PanelStartTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    Player *m_player = nullptr;

    QWindow *window() const { return m_player->windowHandle(); }

    // A click on the panel's toggle button, as the user gives it; returns when the slide ended.
    void toggle(BrowserDummy *panel)
    {
        Button *button = panel->toggleButton();
        const QPoint at = button->mapTo(m_player, button->rect().center());
        QCOMPARE(m_player->childAt(at), button);
        QTest::mouseMove(window(), at);
        QTest::mousePress(window(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isAnimating(), 5000);
    }

    int pageRequests(const QUrl &address) const
    {
        return velmora::test::pageRequests(m_kit, address);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Past the first-run wizard; the last run left the panel rolled up.
        showPanelWindow(m_kit, this, false);
        if (QTest::currentTestFailed())
            return;
        m_player = m_kit.player;
    }

    // The rolled-up panel has its address but no web view, no profile and no engine process.
    void rolledUpPanelStartsNoEngine()
    {
        QVERIFY(m_player);
        BrowserDummy *panel = m_player->webPanel;
        QVERIFY(panel);
        auto *page = qobject_cast<PanelPage *>(panel->webView());
        QVERIFY(page);
        QVERIFY(panel->currentTop() < panel->openTop());
        QVERIFY(!page->address().isEmpty());
        // Whatever the start-up left for the event loop has run.
        QTest::qWait(1000);
        QVERIFY(!page->browser());
        QVERIFY(m_player->findChildren<QWebEngineView *>().isEmpty());
        QVERIFY(qApp->findChildren<QWebEngineProfile *>().isEmpty());
        QCOMPARE(engineProcesses(), 0);
        QCOMPARE(pageRequests(page->address()), 0);
    }

    // Opening the panel makes the view, which loads the address the start-up completed.
    void openingLoadsThePage()
    {
        QVERIFY(m_player);
        BrowserDummy *panel = m_player->webPanel;
        auto *page = qobject_cast<PanelPage *>(panel->webView());
        QVERIFY(page);
        const QUrl address = page->address();
        QCOMPARE(address, panel->pageAddress());
        QVERIFY(address.query().contains(QStringLiteral("channel_id=")));
        toggle(panel);
        // Rolled down to the browse screen's bottom.
        QVERIFY(panel->currentTop() >= panel->openTop());
        QVERIFY(page->browser());
        QVERIFY(page->browser()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(pageRequests(address) >= 1, 30000);
        QVERIFY(engineProcesses() > 0);
    }

    // Rolling the panel up again lets its view (and with it the page) go.
    void closingLetsThePageGo()
    {
        QVERIFY(m_player);
        BrowserDummy *panel = m_player->webPanel;
        auto *page = qobject_cast<PanelPage *>(panel->webView());
        QVERIFY(page && page->browser());
        toggle(panel);
        QVERIFY(panel->currentTop() < panel->openTop());
        QVERIFY(!page->browser());
        QVERIFY(m_player->findChildren<QWebEngineView *>().isEmpty());
    }

    // With the page gone, the engine keeps one zygote to start the next page's renderer from
    // (the engine ends it only with the program), and no second one.
    void closedPanelLeavesOneZygote()
    {
        QVERIFY(m_player);
        auto *page = qobject_cast<PanelPage *>(m_player->webPanel->webView());
        QVERIFY(page && !page->browser());
        QCOMPARE(engineProcesses(QByteArrayLiteral("--type=zygote")), 1);
    }
};

VELMORA_WEB_TEST_MAIN(PanelStartTest)
#include "tst_panelstart.moc"

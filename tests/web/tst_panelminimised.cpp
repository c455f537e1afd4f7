// The real main window minimised with its web panel open: nothing is drawn and the panel's page
// is frozen while the window is minimised; restored, the window is drawn again and the page runs
// again, without being loaded anew. The window is built as main.cpp builds it (real hosts,
// shipped skin plug-in, German catalogue, the program's web views) against the loopback
// service double.

#include "PanelWindowKit.h"
#include "WebTestMain.h"

#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "store/Database.h"
#include "web/Browser.h"
#include "web/PanelPage.h"
#include "widgets/BrowserDummy.h"

#include <QWebEnginePage>

using namespace velmora::test;

namespace
{

// Counts the paints of the widgets of one window.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType() &&
            static_cast<QWidget *>(object)->window() == m_window)
            ++paints;
        return false;
    }
    int paints = 0;

private:
    QWidget *m_window;
};

} // namespace

class PanelMinimisedTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    Player *m_player = nullptr;

    PanelPage *panelPage() const
    {
        return m_player && m_player->webPanel
            ? qobject_cast<PanelPage *>(m_player->webPanel->webView())
            : nullptr;
    }

    int pageRequests(const QUrl &address) const
    {
        return velmora::test::pageRequests(m_kit, address);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Past the first-run wizard; the last run left the panel open.
        showPanelWindow(m_kit, this, true);
        if (QTest::currentTestFailed())
            return;
        m_player = m_kit.player;
        PanelPage *page = panelPage();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->browser(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(pageRequests(page->address()) >= 1, 30000);
    }

    void minimisedWindowDrawsNothingAndFreezesThePage()
    {
        PanelPage *page = panelPage();
        QVERIFY(page && page->browser());
        QWebEnginePage *webPage = page->browser()->page();
        QCOMPARE(webPage->lifecycleState(), QWebEnginePage::LifecycleState::Active);
        const int requests = pageRequests(page->address());

        m_player->showMinimized();
        QTRY_VERIFY(m_player->isMinimized());
        QTRY_COMPARE_WITH_TIMEOUT(
            webPage->lifecycleState(), QWebEnginePage::LifecycleState::Frozen, 10000);
        // What a playing station changes (the time, the title) asks for a paint: none comes
        // while the window is minimised, whatever the window system does with it.
        {
            PaintCount count(m_player);
            m_player->mainView->update();
            m_player->update();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCOMPARE(count.paints, 0);
        }

        PaintCount count(m_player);
        m_player->showNormal();
        QTRY_VERIFY(!m_player->isMinimized());
        QTRY_COMPARE_WITH_TIMEOUT(
            webPage->lifecycleState(), QWebEnginePage::LifecycleState::Active, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(count.paints > 0, 10000);
        // The same page goes on: not loaded anew.
        QCOMPARE(page->browser()->page(), webPage);
        QCOMPARE(pageRequests(page->address()), requests);
    }
};

VELMORA_WEB_TEST_MAIN(PanelMinimisedTest)
#include "tst_panelminimised.moc"

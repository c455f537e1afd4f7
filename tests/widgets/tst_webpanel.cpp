/*
 * Tests the web panel BrowserDummy without a real web view or main window. A factory gives each
 * panel a RecordingView that only notes the addresses it is asked to load, and PanelShell answers
 * the panel's questions about station, skin parameters and browse height. The tests follow an
 * address from its choice through the completion of its query to the view, and then the panel's
 * sliding, its button, its stored state and its layout. The shell must be installed before a panel
 * is made, and the slides run on the event loop, so tests wait for them to end before they check
 * the final position.
 */
#include "StoreInstance.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "playback/ServiceWebAddress.h"
#include "widgets/BrowserDummy.h"
#include "widgets/Button.h"
#include "widgets/PageView.h"
#include "widgets/ShellLink.h"

#include <QUrlQuery>

using namespace velmora::test;

namespace
{

// The main window and skin as the panel sees them.
class PanelShell : public ShellLink
{
public:
    int currentStationId() const override { return station; }
    QString GetParam(const QString &name) const override { return params.value(name); }
    int browseScreenHeight() const override { return browseHeight; }
    // Only counts, so a test can tell that the panel announced a new mask without a window that
    // would apply it.
    void OnChildMaskChanged() override { ++maskChanges; }

    // Tests set these values before the panel call that reads them. A new shell is made for each
    // test row, so nothing set here carries over.
    int station = 0;
    QHash<QString, QString> params;
    int browseHeight = 0;
    int maskChanges = 0;
};

// Stands in for the web view: remembers what it was asked to load.
class RecordingView : public QWidget, public PageView
{
public:
    using QWidget::QWidget;
    // Keeps every request in order, so the size of the list also shows whether a page was loaded a
    // second time.
    void loadPage(const QUrl &url) override { loaded << url; }
    QList<QUrl> loaded;
};

} // namespace

// The store and the view factory last for the whole run, while the fixture, the shell and the
// settings are set up anew for each row.
class WebPanelTest : public QObject, public WidgetFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        // Must be in place before the first panel is made, as the tests cast the panel's view to
        // RecordingView.
        BrowserDummy::setViewFactory([](QWidget *parent) { return new RecordingView(parent); });
    }
    // An empty function takes the test factory away again once the last test has run.
    void cleanupTestCase() { BrowserDummy::setViewFactory({}); }
    void init()
    {
        setUp();
        m_shell = std::make_unique<PanelShell>();
        ShellLink::install(m_shell.get());
        // The store is shared by all tests, so these settings are written again before each one;
        // toggleStates checks the last of them after a press. Version and skin id turn up in the
        // completed query, where the space in "blue sky" must appear as %20.
        m_store->db()->SetDBSettings(
            QStringLiteral("PlayerVersion"), QStringLiteral("3.0.1"), true);
        m_store->db()->SetDBSettings(QStringLiteral("SkinId"), QStringLiteral("blue sky"), true);
        m_store->db()->SetDBSettings(QStringLiteral("ExtraScreenBrowserExpanded"), QString(), true);
    }
    void cleanup()
    {
        // The shell is installed as a raw pointer, so it is withdrawn before the object behind it
        // is destroyed.
        ShellLink::install(nullptr);
        m_shell.reset();
        tearDown();
    }

    void pageAddress_data();
    void pageAddress();
    void initLoadsCompletedAddress_data();
    void initLoadsCompletedAddress();
    void queryCompletion_data();
    void queryCompletion();
    void closingSlideLeavesStrip();
    void openingSlideShowsLivePage();
    void toggleStates_data();
    void toggleStates();
    void setClosedTwiceStaysPut();
    void browseGrowthMovesPanel();
    void viewMargins_data();
    void viewMargins();
    void framePictures();

private:
    // A panel of 200 x 301 at (0, 100), open, with a 30-pixel strip.
    BrowserDummy *makePanel();

    std::unique_ptr<StoreInstance> m_store;
    std::unique_ptr<PanelShell> m_shell;
};

// The panel is a child of the host's widget, which owns it. Closing leaves 30 of its 301 rows, so
// it travels 271 pixels: from y = 100 to 100 - 271 = -171. The open top is given separately and
// has to agree with the geometry's y.
BrowserDummy *WebPanelTest::makePanel()
{
    auto *panel = new BrowserDummy(host->widget());
    panel->setAnimationX(0);
    panel->setAnimationY(30);
    panel->setAnimationArrowY(20);
    panel->setGeometry(0, 100, 200, 301);
    panel->setOpenTop(100);
    return panel;
}

void WebPanelTest::pageAddress_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("payUrl");
    QTest::addColumn<QString>("expected");
    const QString fallback = ServiceWebAddress::base() + "/partner/velmora/addie_pay";
    QTest::newRow("ini first") << "https://ini.invalid/p"
                               << "https://skin.invalid/p"
                               << "https://ini.invalid/p";
    QTest::newRow("skin second") << ""
                                 << "https://skin.invalid/p"
                                 << "https://skin.invalid/p";
    QTest::newRow("default last") << ""
                                  << "" << fallback;
    // A single character does not count as an address and is passed over just as an empty value
    // is.
    QTest::newRow("one character") << ""
                                   << "x" << fallback;
    QTest::newRow("file in the ini") << "file:///etc/passwd"
                                     << "" << fallback;
    // A refused address does not end the search: the next candidate still gets its turn before the
    // default does.
    QTest::newRow("file in the ini, skin next") << "file:///etc/passwd"
                                                << "http://skin.invalid/p"
                                                << "http://skin.invalid/p";
    QTest::newRow("script in the skin") << ""
                                        << "javascript:alert(1)" << fallback;
}

void WebPanelTest::pageAddress()
{
    QFETCH(QString, ini);
    QFETCH(QString, payUrl);
    QFETCH(QString, expected);
    TestIniValues values;
    values.extra.insert(QStringLiteral("browser/URL"), ini);
    {
        // The data directory with the ini value exists only within this block. The configuration
        // is loaded once while it is there and once after it has gone, so that later tests do not
        // see this row's address.
        TestDataDir data(values);
        QVERIFY(AppConfig::instance().load().isEmpty());
        m_shell->params.insert(QStringLiteral("payURL"), payUrl);
        const QUrl chosen = BrowserDummy::choosePageAddress();
        QCOMPARE(chosen, QUrl(expected));
    }
    QVERIFY(AppConfig::instance().load().isEmpty());
}

void WebPanelTest::initLoadsCompletedAddress_data()
{
    QTest::addColumn<bool>("placedClosed");
    QTest::newRow("open") << false;
    QTest::newRow("rolled up") << true;
}

// The page address is completed and handed to the view at once; the view shows while the panel
// stands open, and a rolled-up panel shows it (and so makes its page) only once it opens.
void WebPanelTest::initLoadsCompletedAddress()
{
    QFETCH(bool, placedClosed);
    m_shell->station = 77;
    m_shell->params.insert(QStringLiteral("payURL"), QStringLiteral("https://skin.invalid/p?a=1"));
    BrowserDummy *panel = makePanel();
    auto *view = dynamic_cast<RecordingView *>(panel->webView());
    QVERIFY(view);
    // The panel is placed before init runs, so the "rolled up" row shows that init neither opens
    // the view nor holds back the load.
    panel->setClosed(placedClosed);
    QCOMPARE(view->isVisible(), !placedClosed);
    panel->init();
    QCOMPARE(view->isVisible(), !placedClosed);
    // Exactly one request in both rows: the address reaches the view even while the view is
    // hidden.
    QCOMPARE(view->loaded.size(), 1);
    QCOMPARE(view->loaded.first().toString(QUrl::FullyEncoded),
        QStringLiteral("https://skin.invalid/p?a=1&channel_id=77&player_version=3.0.1"
                       "&skin_key=blue%20sky"));
    if (placedClosed) {
        // 401 is the open top 100 plus the panel's height 301. Despite its name, collapseBrowser
        // is the call that opens the panel; expandBrowser rolls it up.
        m_shell->browseHeight = 401;
        panel->collapseBrowser();
        // The opening slide moves a picture, not the live view.
        QVERIFY(!view->isVisible());
        // The slide needs the event loop, so the test polls for its end and gives up after five
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isAnimating(), 5000);
        QVERIFY(view->isVisible());
        // Opening only shows the view; the page must not be requested again.
        QCOMPARE(view->loaded.size(), 1);
    }
}

void WebPanelTest::queryCompletion_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("station");
    QTest::addColumn<QString>("query");
    // An existing channel_id gets the new station in its old place. An existing skin_key keeps its
    // value x, and only the missing player_version is added at the end.
    QTest::newRow("items kept in order") << "http://x.invalid/p?channel_id=5&skin_key=x" << 1234
                                         << "channel_id=1234&skin_key=x&player_version=3.0.1";
    // Station 0 is written like any other number, and missing items are appended in the order
    // station, version, skin.
    QTest::newRow("no query") << "http://x.invalid/p" << 0
                              << "channel_id=0&player_version=3.0.1&skin_key=blue%20sky";
    // The encoded &, = and % inside the value of q must stay encoded: decoded, %26 would split the
    // item in two, and encoded again it would become %2526. The version 7 that is already there
    // wins over the stored 3.0.1.
    QTest::newRow("values encoded once")
        << "http://x.invalid/p?q=a%26b%3Dc%25d&player_version=7" << 9
        << "q=a%26b%3Dc%25d&player_version=7&channel_id=9&skin_key=blue%20sky";
    QTest::newRow("other items stay")
        << "http://x.invalid/p?a=1&b=2&channel_id=3" << 4
        << "a=1&b=2&channel_id=4&player_version=3.0.1&skin_key=blue%20sky";
}

void WebPanelTest::queryCompletion()
{
    QFETCH(QString, address);
    QFETCH(int, station);
    QFETCH(QString, query);
    m_shell->station = station;
    BrowserDummy *panel = makePanel();
    panel->setPageAddress(QUrl(address));
    // Called directly rather than through init, so only the completion is tested and nothing needs
    // to be loaded.
    panel->AddChannelIdToUrl();
    QCOMPARE(panel->pageAddress().query(QUrl::FullyEncoded), query);
    // Completing again changes nothing but the station.
    panel->AddChannelIdToUrl();
    QCOMPARE(panel->pageAddress().query(QUrl::FullyEncoded), query);
}

void WebPanelTest::closingSlideLeavesStrip()
{
    BrowserDummy *panel = makePanel();
    QCOMPARE(panel->toggleButton()->state(), ButtonState(ButtonSelected));
    // This call starts the closing slide. While it runs, the live button and view are hidden; the
    // button returns at the end with its text for opening.
    panel->expandBrowser();
    QVERIFY(panel->isAnimating());
    QVERIFY(!panel->toggleButton()->isVisible());
    QVERIFY(!panel->webView()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isAnimating(), 5000);
    // The panel ends at -171, and the top it reports must agree with the widget's real position.
    QCOMPARE(panel->y(), 100 - 271);
    QCOMPARE(panel->currentTop(), 100 - 271);
    QVERIFY(m_shell->maskChanges > 0);
    QVERIFY(panel->toggleButton()->isVisible());
    QVERIFY(panel->toggleButton()->accessibleName().startsWith("TEXT_BROWSER_OEFFNEN"));
    QCOMPARE(panel->toggleButton()->toolTip(), panel->toggleButton()->accessibleName());
    // The 30 rows that stay are the panel's bottom, shown where its top was.
    QCOMPARE(panel->getAlphaMask().height(), 30);
    const QImage image = grabWidget(panel);
    // Seen from the panel, rows 0 to 270 are empty and rows 271 to 300 carry the remaining strip.
    // At y = -171 that strip lies on the parent's rows 100 to 129.
    QVERIFY(isBlank(image.copy(0, 0, 200, 271)));
    QVERIFY(!isBlank(image.copy(0, 271, 200, 30)));
}

void WebPanelTest::openingSlideShowsLivePage()
{
    m_shell->browseHeight = 401;
    BrowserDummy *panel = makePanel();
    // setClosed jumps to the closed position without a slide, as the next line checks the position
    // at once.
    panel->setClosed(true);
    QCOMPARE(panel->y(), 100 - 271);
    QVERIFY(!panel->webView()->isVisible());
    panel->collapseBrowser();
    QVERIFY(panel->isAnimating());
    // The sliding picture is the transparent one that setClosed left.
    QVERIFY(isBlank(grabWidget(panel, "sliding")));
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isAnimating(), 5000);
    QCOMPARE(panel->y(), 100);
    QVERIFY(panel->webView()->isVisible());
    QVERIFY(panel->toggleButton()->accessibleName().startsWith("TEXT_BROWSER_SCHLIESSEN"));
    QCOMPARE(panel->toggleButton()->toolTip(), panel->toggleButton()->accessibleName());
    // The mask is back to the panel's full height, where the closed panel had only the 30 rows of
    // its strip.
    QCOMPARE(panel->getAlphaMask().height(), 301);
}

void WebPanelTest::toggleStates_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("slides");
    // The setting as text once the press has been handled: "false" for the row that closes, "true"
    // for the others.
    QTest::addColumn<QString>("stored");
    // The press flips the selection: 3 becomes 1 (close), 1 becomes 3 (open).
    QTest::newRow("open and hovered: closes")
        << int(ButtonHover | ButtonSelected) << true << "false";
    QTest::newRow("closed and hovered: opens") << int(ButtonHover) << true << "true";
    // A press from code (no pointer over it) that leaves the state at 2 or 0.
    QTest::newRow("selected only: no slide") << int(ButtonSelected) << false << "true";
    QTest::newRow("nothing: no slide") << 0 << false << "true";
}

void WebPanelTest::toggleStates()
{
    QFETCH(int, before);
    QFETCH(bool, slides);
    QFETCH(QString, stored);
    m_shell->browseHeight = 401;
    BrowserDummy *panel = makePanel();
    Button *button = panel->toggleButton();
    button->setState(ButtonState(before));
    // Hovered rows get a real mouse press, while the others only emit the signal, so that no
    // pointer event alters the state under test.
    if (before & ButtonHover) {
        QTest::mousePress(button, Qt::LeftButton);
    } else {
        Q_EMIT button->clicked();
    }
    QCOMPARE(panel->isAnimating(), slides);
    QCOMPARE(
        m_store->db()->GetDBSettings(QStringLiteral("ExtraScreenBrowserExpanded"), true), stored);
    // The release comes after the checks, which shows that the press alone starts the slide and
    // settles the stored value.
    if (before & ButtonHover)
        QTest::mouseRelease(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isAnimating(), 5000);
}

void WebPanelTest::setClosedTwiceStaysPut()
{
    BrowserDummy *panel = makePanel();
    panel->setClosed(true);
    // The second call must find the panel closed already. Moving it by another 271 would leave it
    // at -442.
    panel->setClosed(true);
    QCOMPARE(panel->y(), 100 - 271);
    QCOMPARE(panel->toggleButton()->state(), ButtonState());
    QVERIFY(panel->isOpen()); // setClosed leaves the stored choice alone
    panel->setClosed(false);
    QCOMPARE(panel->y(), 100);
    QCOMPARE(panel->currentTop(), 100);
    QCOMPARE(panel->toggleButton()->state(), ButtonState(ButtonSelected));
    QVERIFY(panel->webView()->isVisible());
}

void WebPanelTest::browseGrowthMovesPanel()
{
    BrowserDummy *panel = makePanel();
    // The position, the open top and the current top must all move by the same 40. If the open top
    // stayed at 100, it would no longer match where the open panel stands.
    panel->moveDeltaY(40);
    QCOMPARE(panel->y(), 140);
    QCOMPARE(panel->openTop(), 140);
    QCOMPARE(panel->currentTop(), 140);
}

void WebPanelTest::viewMargins_data()
{
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QRect>("geometry");
    // The numbers are left, top, right and bottom: the width is 200 - 10 - 5 = 185 and the height
    // 301 - 20 - 15 = 266.
    QTest::newRow("margins") << "cx-variabel"
                             << "10,20,5,15" << QRect(10, 20, 185, 266);
    // Anything but four numbers is ignored as a whole, and the view fills the panel.
    QTest::newRow("two numbers") << "cx-variabel"
                                 << "14,2" << QRect(0, 0, 200, 301);
    QTest::newRow("not numbers") << "cx-variabel"
                                 << "a,b,c,d" << QRect(0, 0, 200, 301);
    // The layout is valid here, but it has no effect with this value of "ADDY-Art".
    QTest::newRow("fixed art") << "fix"
                               << "10,20,5,15" << QRect(0, 0, 200, 301);
}

void WebPanelTest::viewMargins()
{
    QFETCH(QString, art);
    QFETCH(QString, layout);
    QFETCH(QRect, geometry);
    // Both parameters are set before the panel is made, because the geometry is checked straight
    // after makePanel with no call that would lay it out again.
    m_shell->params.insert(QStringLiteral("ADDY-Art"), art);
    m_shell->params.insert(QStringLiteral("ADDY-Layout"), layout);
    BrowserDummy *panel = makePanel();
    QCOMPARE(panel->webView()->geometry(), geometry);
}

void WebPanelTest::framePictures()
{
    BrowserDummy *panel = makePanel();
    // The button: centred one fifth of resource 100 (115 wide), 20 above the bottom.
    QCOMPARE(panel->toggleButton()->pos(), QPoint(100 - 11, 301 - 20));
    // View and button are hidden so that the grabbed image holds the panel's own pictures alone.
    panel->webView()->hide();
    panel->toggleButton()->hide();
    const QImage image = grabWidget(panel);
    // The part before the slash identifies the picture a pixel came from. Points just inside the
    // corners and one in the middle show that each piece of the frame lies in its place.
    QCOMPARE(skinPixel(image, 1, 1).section('/', 0, 0), QStringLiteral("52"));
    QCOMPARE(skinPixel(image, 198, 1).section('/', 0, 0), QStringLiteral("60"));
    QCOMPARE(skinPixel(image, 1, 299).section('/', 0, 0), QStringLiteral("53"));
    QCOMPARE(skinPixel(image, 100, 150).section('/', 0, 0), QStringLiteral("58"));
    // The mask is put together from pictures of its own: the same two points give 73 and 79 where
    // the visible frame gives 52 and 58.
    const QImage mask = panel->getAlphaMask().toImage();
    QCOMPARE(skinPixel(mask, 1, 1).section('/', 0, 0), QStringLiteral("73"));
    QCOMPARE(skinPixel(mask, 100, 150).section('/', 0, 0), QStringLiteral("79"));
}

VELMORA_TEST_MAIN(WebPanelTest)
#include "tst_webpanel.moc"

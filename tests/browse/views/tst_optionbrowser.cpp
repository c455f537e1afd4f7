// The options pane: its open and closed places, the slides, the shape it gives the main window,
// the restored settings page, the tab chain, and what it paints where.

#include "../../widgets/WidgetTestKit.h"
#include "BrowseViewsTestKit.h"
#include "StoreInstance.h"
#include "TestMain.h"

#include "browse/views/DummyTabWidget.h"
#include "browse/views/NavigationView.h"
#include "browse/views/PlayerOptionBrowser.h"
#include "widgets/Button.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

using namespace velmora::test;

namespace
{

// Runs a PlayerOptionBrowser of fixed size through opening, closing and restoring, and checks its
// geometry, the shape it hands out, the visibility of its contents and the keyboard focus.
// makePane builds the pane closed, and the tests then either jump with setClosed or press the
// button and wait for the slide. Settings pages are observed through the calls that
// RecordingDialogs collects, so that recorder has to exist before a pane is made. The last two
// tests check DummyTabWidget by itself, with simple widgets as its target.
constexpr int kOpenTop = 100;
// What stays in view when closed. With a height of 200 the closed pane has its top at 100 - 200 +
// 12 = -88, and its last 12 rows reach from y 100 down to 112.
constexpr int kStrip = 12;
constexpr QSize kSize(300, 200);

// Gives -1 when there is no current item, which the restore test expects for a childless menu.
int idOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, NavigationView::MenuIdRole).toInt() : -1;
}

} // namespace

class OptionBrowserTest : public QObject, private WidgetFixture
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    // Child of the host widget, but deleted in cleanup before the host is torn down.
    PlayerOptionBrowser *m_pane = nullptr;

    // As the main window sets the pane up.
    PlayerOptionBrowser *makePane()
    {
        // The order matters: the size, open top and strip height are set before the pane is
        // closed, since the closed place follows from all three. init comes last and restores the
        // stored settings page, so a test has to store its position before calling makePane.
        m_pane = new PlayerOptionBrowser(host->widget());
        m_pane->resize(kSize);
        m_pane->setOpenTop(kOpenTop);
        m_pane->setStripHeight(kStrip);
        m_pane->setAnimationArrowY(20);
        m_pane->setClosed(true);
        m_pane->setNavigationGeometry(QRect(150, 40, 100, 100));
        m_pane->init();
        return m_pane;
    }

    // No widget has the application's focus while its window is inactive, so the focus tests have
    // to pass this check first.
    bool activateHost()
    {
        host->window->activateWindow();
        return QTest::qWaitForWindowActive(host->widget());
    }

private Q_SLOTS:
    void initTestCase() { m_store = std::make_unique<StoreInstance>(); }

    void init()
    {
        setUp();
        // Large enough for the whole open pane, which reaches down to y 300.
        host->window->resize(500, 500);
        m_dialogs = std::make_unique<RecordingDialogs>();
        // Cleared for every test, because the store is shared and a position left by another test
        // would be restored by the next pane.
        Database::instance()->SetDBSettings(
            QStringLiteral("NavigationViewOption"), QString(), true);
    }

    void cleanup()
    {
        delete m_pane;
        m_pane = nullptr;
        m_dialogs.reset();
        tearDown();
    }

    void closedAtStartShowsOnlyTheStrip()
    {
        makePane();
        QCOMPARE(m_pane->geometry(), QRect(0, kOpenTop - kSize.height() + kStrip, 300, 200));
        QCOMPARE(m_pane->geometry(), m_pane->closedRect());
        QVERIFY(!m_pane->isOpen());
        QCOMPARE(m_pane->getAlphaMask().height(), kStrip);
        // Visibility is asked relative to the pane, so the answer does not depend on whether the
        // pane itself is on screen.
        QVERIFY(!m_pane->settingsMenu()->isVisibleTo(m_pane));
        QVERIFY(!m_pane->settingsPanel()->isVisibleTo(m_pane));
        Button *button = m_pane->openButton();
        // Centred across the width; the arrow value of 20 is measured up from the bottom edge,
        // giving y 180 inside the pane.
        QCOMPARE(button->pos(), QPoint((300 - button->width()) / 2, 200 - 20));
        // setClosed jumps without a slide: place, shape and contents have all changed when it
        // returns.
        m_pane->setClosed(false);
        QCOMPARE(m_pane->geometry(), QRect(0, kOpenTop, 300, 200));
        QCOMPARE(m_pane->getAlphaMask().height(), kSize.height());
        QVERIFY(m_pane->isOpen());
        QVERIFY(m_pane->settingsMenu()->isVisibleTo(m_pane));
        QCOMPARE(m_pane->settingsMenu()->geometry().topLeft(), QPoint(150, 40));
    }

    void openingSlidesThenShowsTheMenuWithFocus()
    {
        makePane();
        QVERIFY(activateHost());
        QSignalSpy masks(m_pane, &PlayerOptionBrowser::MaskChanged);
        m_pane->openButton()->firePressedEvent();
        // isOpen tells where the pane is heading, not where it is: it changes with the press,
        // while the geometry is still on its way.
        QVERIFY(m_pane->isOpen());
        QVERIFY(m_pane->geometry() != m_pane->openRect());
        QVERIFY(!m_pane->settingsMenu()->isVisibleTo(m_pane));
        // The contents appear when the slide has ended, not before.
        QTRY_VERIFY_WITH_TIMEOUT(m_pane->settingsMenu()->isVisibleTo(m_pane), 3000);
        QCOMPARE(m_pane->geometry(), m_pane->openRect());
        QVERIFY(m_pane->settingsPanel()->isVisibleTo(m_pane));
        // The main window takes the shape on every step of the slide.
        QVERIFY2(masks.size() >= 3, qPrintable(QString::number(masks.size())));
        QCOMPARE(m_pane->currentTop(), kOpenTop);
        // The focus can reach the menu only after the slide, since a hidden widget cannot hold it.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_pane->settingsMenu()));
        QCOMPARE(m_pane->openButton()->toolTip(), QStringLiteral("TEXT_OPTIONEN_SCHLIESSEN"));
    }

    void closingHidesTheContentEarly()
    {
        makePane();
        m_pane->setClosed(false);
        const QRect closed = m_pane->closedRect();
        QSignalSpy masks(m_pane, &PlayerOptionBrowser::MaskChanged);
        QElapsedTimer clock;
        clock.start();
        m_pane->openButton()->firePressedEvent();
        QVERIFY(!m_pane->isOpen());
        QVERIFY(m_pane->settingsMenu()->isVisibleTo(m_pane));
        // 200 ms into the 600 ms slide the contents are gone while the pane still moves (on a
        // machine that kept up; a stalled one may have ended the slide meanwhile).
        QTRY_VERIFY_WITH_TIMEOUT(!m_pane->settingsMenu()->isVisibleTo(m_pane), 2000);
        const qint64 hiddenAfter = clock.elapsed();
        // The 20 ms allow for timers that fire a little early.
        QVERIFY(hiddenAfter >= PlayerOptionBrowser::HideContentMs - 20);
        // The place is checked only while at least 100 ms of the slide should remain; later than
        // that the pane may already have arrived, which is no error.
        if (hiddenAfter < PlayerOptionBrowser::SlideMs - 100)
            QVERIFY(m_pane->geometry() != m_pane->closedRect());
        QVERIFY(!m_pane->settingsPanel()->isVisibleTo(m_pane));
        QCOMPARE(m_pane->openButton()->toolTip(), QStringLiteral("TEXT_OPTIONEN_OEFFNEN"));
        QTRY_COMPARE_WITH_TIMEOUT(m_pane->geometry(), closed, 3000);
        // The slide moves the pane and does not shrink it; the strip is what is left of the full
        // height.
        QCOMPARE(m_pane->size(), kSize);
        QVERIFY(masks.size() >= 3);
        QCOMPARE(m_pane->getAlphaMask().height(), kStrip);
    }

    void clickDuringASlideStartsFromWhereThePaneStands()
    {
        makePane();
        m_pane->openButton()->firePressedEvent();
        QTest::qWait(PlayerOptionBrowser::SlideMs / 3);
        // Turned back on the way (or, on a stalled machine, from the end).
        m_pane->openButton()->firePressedEvent();
        QTRY_COMPARE_WITH_TIMEOUT(m_pane->geometry(), m_pane->closedRect(), 3000);
        // Waits a whole slide longer after the pane has arrived. If the opening slide were still
        // running, it would pull the pane open again or show the contents at its end.
        QTest::qWait(PlayerOptionBrowser::SlideMs);
        QCOMPARE(m_pane->geometry(), m_pane->closedRect());
        QVERIFY(!m_pane->settingsMenu()->isVisibleTo(m_pane));
    }

    void disabledButtonDoesNothing()
    {
        makePane();
        m_pane->openButton()->setEnabled(false);
        // Calls the slot directly, since a disabled button would not pass a press on. This shows
        // that the slot itself looks at the button's state.
        m_pane->slotOptionButtonClicked();
        QTest::qWait(50);
        QCOMPARE(m_pane->geometry(), m_pane->closedRect());
    }

    // The button is followed by the dummy, which hands the focus on to the first stop. One Tab
    // from the button therefore ends on the menu and closes the circle inside the pane.
    void tabChainEndsAtTheDummyAndReturnsToTheMenu()
    {
        makePane();
        m_pane->setClosed(false);
        QVERIFY(activateHost());
        QCOMPARE(m_pane->focusList.size(), 4);
        QCOMPARE(m_pane->focusList.first(), static_cast<QWidget *>(m_pane->settingsMenu()));
        QCOMPARE(m_pane->focusList.last(), static_cast<QWidget *>(m_pane->dummyTabWidget()));
        m_pane->createTabOrder();
        QCOMPARE(m_pane->openButton()->nextInFocusChain(),
            static_cast<QWidget *>(m_pane->dummyTabWidget()));
        m_pane->openButton()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(m_pane->openButton(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_pane->settingsMenu()));
    }

    // A position that is missing, malformed or unknown falls back to page 27. For "26|26" the
    // child 27 becomes current, but the menu is reported after it, so the last page is 26. That is
    // why the current item and the page have separate columns.
    void restoredSettingsPage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("page");
        QTest::newRow("missing") << "" << 27 << 27;
        QTest::newRow("no separator") << "26" << 27 << 27;
        QTest::newRow("entry") << "26|30" << 30 << 30;
        // A menu without entries is clicked, not made current.
        QTest::newRow("childless menu") << "24|24" << -1 << 24;
        QTest::newRow("menu itself") << "26|26" << 27 << 26;
        QTest::newRow("dead place") << "99|1" << 27 << 27;
        QTest::newRow("not numbers") << "x|y" << 27 << 27;
    }

    void restoredSettingsPage()
    {
        QFETCH(QString, stored);
        QFETCH(int, current);
        QFETCH(int, page);
        Database::instance()->SetDBSettings(QStringLiteral("NavigationViewOption"), stored, true);
        makePane();
        QCOMPARE(idOf(m_pane->settingsMenu()->currentItem()), current);
        // Skipped for -1, where no entry is current and there is no call to look for.
        if (current > 0)
            QVERIFY(m_dialogs->calls.contains(QStringLiteral("settings %1").arg(current)));
        QCOMPARE(m_dialogs->calls.last(), QStringLiteral("settings %1").arg(page));
    }

    void paintsOnlyBelowTheOpenTop()
    {
        makePane();
        m_pane->setClosed(false);
        const QImage open = grabWidget(m_pane, QStringLiteral("open"));
        QCOMPARE(skinPixel(open, 1, 1), QStringLiteral("196/0"));
        QCOMPARE(skinPixel(open, 1, kSize.height() / 2), QStringLiteral("198/0"));
        QCOMPARE(skinPixel(open, 1, kSize.height() - 1), QStringLiteral("197/0"));
        m_pane->setClosed(true);
        const QImage closed = grabWidget(m_pane, QStringLiteral("closed"));
        // Row 188 of the closed pane lies at y 100, the open top. Row 187, just above it, has to
        // stay unpainted, while the bottom row looks the same as in the open pane.
        const int hidden = kSize.height() - kStrip;
        QCOMPARE(skinPixel(closed, 1, hidden - 1), QStringLiteral("-"));
        QCOMPARE(skinPixel(closed, 1, kSize.height() - 1), QStringLiteral("197/0"));
        // The shape handed to the main window is the visible part of the shape frame.
        const QImage mask = m_pane->getAlphaMask().toImage();
        QCOMPARE(skinPixel(mask, 1, mask.height() - 1), QStringLiteral("200/0"));
    }

    void dummyHandsTheFocusOn()
    {
        QWidget target(host->widget());
        target.setFocusPolicy(Qt::StrongFocus);
        target.show();
        // Declared after its target, so it is destroyed first and does not outlive the widget it
        // points to.
        DummyTabWidget dummy(&target, host->widget());
        dummy.show();
        QVERIFY(activateHost());
        dummy.setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), &target);
    }

    // With the pane closed its menu is hidden: a tab onto the last stop goes on past the pane
    // instead of resting where nothing shows it.
    void dummyPassesTheFocusOnWhileItsTargetIsHidden()
    {
        QWidget target(host->widget());
        target.setFocusPolicy(Qt::StrongFocus);
        target.hide();
        DummyTabWidget dummy(&target, host->widget());
        dummy.show();
        QWidget next(host->widget());
        next.setFocusPolicy(Qt::StrongFocus);
        next.show();
        // Gives the dummy a visible stop to go on to. The checks ask only that the focus is
        // somewhere and on neither the dummy nor its hidden target.
        QWidget::setTabOrder(&dummy, &next);
        QVERIFY(activateHost());
        dummy.setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != &dummy);
        QVERIFY(QApplication::focusWidget() != &target);
    }
};

VELMORA_TEST_MAIN(OptionBrowserTest)
#include "tst_optionbrowser.moc"

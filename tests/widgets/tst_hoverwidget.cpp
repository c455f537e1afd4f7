/*
 * Drives a panel that rests as a narrow strip and slides open to the left, with its right edge
 * fixed, checking the way from closed to open and back. startMe() and killMe() start the two
 * movements, and isOpening() and isClosing() tell which one is running. A completed close reports
 * the panel's index through deleteIndex, on which a receiver may delete the panel. The same
 * movements are also set off by pointer, keyboard focus and Esc, while scrolling skips the
 * animation. Most waits poll, since the steps run on timers.
 */
#include "RecordingShellLink.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "widgets/HoverWidget.h"
#include "widgets/Label.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>

using namespace velmora::test;

namespace
{

constexpr int kListBackground = 36; // 95 wide: frames of 19
// With this mask the panel opens to 210 pixels, with or without small labels; without a mask the
// width follows from the labels.
constexpr int kListMask = 238;
constexpr int kCompactBackground = 283; // 75 wide: frames of 15
// Top left corner of the closed panel. Opening moves the left edge away from here.
const QPoint kPos(300, 10);

} // namespace

class HoverWidgetTest : public QObject, private WidgetFixture
{
    Q_OBJECT

private:
    std::unique_ptr<RecordingShellLink> link;

    // A panel at kPos with `smallLabels` compact labels (or two full ones when `full`).
    HoverWidget *makePanel(int background, int mask, int smallLabels, bool full = false)
    {
        auto *panel = new HoverWidget(host->widget());
        // An arbitrary number that deleteIndex has to hand back; closingReportsOnce() looks for
        // it.
        panel->setIndex(7);
        panel->init(kPos, background, mask, 0);
        int x = 20;
        // Each call returns the x at which the next label goes.
        for (int i = 0; i < smallLabels; ++i)
            x = panel->add_small_labels(new Label(panel), x, 1, QStringLiteral("Aktion"), 243);
        if (full) {
            panel->init_labels(new Label(panel), 20, 1, QStringLiteral("Details"), 243, 5);
            panel->init_labels(new Label(panel), 110, 1, QStringLiteral("Aufnehmen"), 243, 5);
        }
        panel->show();
        return panel;
    }

private Q_SLOTS:
    void init()
    {
        setUp();
        host->window->resize(600, 300);
        link = std::make_unique<RecordingShellLink>();
    }
    void cleanup()
    {
        link.reset();
        tearDown();
    }

    void opensToItsOpenWidth_data()
    {
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("smallLabels");
        QTest::addColumn<QSize>("closedSize");
        QTest::addColumn<int>("openWidth");
        QTest::newRow("full list panel")
            << kListBackground << kListMask << 0 << QSize(19, 19) << 210;
        // -1 means no mask. The width is then 40 plus 29 for each label: 127 for three, and the
        // bare 40 for none.
        QTest::newRow("compact, three labels")
            << kCompactBackground << -1 << 3 << QSize(15, 18) << 40 + 3 * (24 + 5);
        QTest::newRow("compact with mask")
            << kCompactBackground << kListMask << 3 << QSize(15, 18) << 210;
        QTest::newRow("no labels") << kCompactBackground << -1 << 0 << QSize(15, 18) << 40;
    }
    void opensToItsOpenWidth()
    {
        QFETCH(int, background);
        QFETCH(int, mask);
        QFETCH(int, smallLabels);
        QFETCH(QSize, closedSize);
        QFETCH(int, openWidth);
        HoverWidget *panel = makePanel(background, mask, smallLabels);
        const QRect closed(kPos, closedSize);
        QCOMPARE(panel->geometry(), closed);
        QCOMPARE(panel->openWidth(), openWidth);
        QSignalSpy displayed(panel, &HoverWidget::animDisplayed);
        QElapsedTimer clock;
        clock.start();
        panel->startMe();
        // A look in the middle of the movement: a panel that jumped open at once would already
        // have its full width here.
        QTest::qWait(150);
        QVERIFY(panel->width() < openWidth);
        // QRect::right() is the last column inside, hence the + 1. For the list panel 300 + 19 -
        // 210 puts the open left edge at 109.
        const QRect open(closed.right() + 1 - openWidth, closed.y(), openWidth, closed.height());
        QTRY_COMPARE(panel->geometry(), open);
        QVERIFY(clock.elapsed() >= 350);
        // The right edge stays where it was.
        QCOMPARE(panel->geometry().right(), closed.right());
        // The signal has to come more than once during one opening.
        QVERIFY(displayed.count() > 1);
        // Nothing is compared; this just runs the painting code on the open panel.
        grabWidget(panel);
    }

    void closingReportsOnce()
    {
        HoverWidget *panel = makePanel(kListBackground, kListMask, 0, true);
        QSignalSpy gone(panel, &HoverWidget::deleteIndex);
        QSignalSpy collapsed(panel, &HoverWidget::animCollapsed);
        panel->startMe();
        // isOpening() turns false when the panel is fully open, so this is the wait for the end of
        // the animation.
        QTRY_VERIFY(!panel->isOpening());
        for (Label *label : panel->labels())
            QVERIFY(label->isEnabled());
        panel->killMe();
        // The labels must be disabled as soon as closing starts, so that no action can be set off
        // on a panel that is going away.
        for (Label *label : panel->labels())
            QVERIFY(!label->isEnabled());
        QTest::qWait(150);
        // A second close while closing changes nothing.
        const QRect midway = panel->geometry();
        panel->killMe();
        QVERIFY(panel->isClosing());
        QVERIFY(panel->geometry().width() <= midway.width());
        QTRY_COMPARE(gone.count(), 1);
        QCOMPARE(gone.first().first().toInt(), 7);
        QCOMPARE(collapsed.count(), 1);
        QCOMPARE(panel->geometry(), panel->closedRect());
        // Long enough for a late second report, which the repeated killMe() might have caused, to
        // arrive.
        QTest::qWait(500);
        QCOMPARE(gone.count(), 1);
    }

    void reopenWhileClosing()
    {
        HoverWidget *panel = makePanel(kListBackground, kListMask, 0);
        QSignalSpy gone(panel, &HoverWidget::deleteIndex);
        panel->startMe();
        QTRY_VERIFY(!panel->isOpening());
        panel->killMe();
        QTest::qWait(150);
        // Turning round midway has to cancel the close completely: the panel opens to 210 again
        // and deleteIndex is not sent, otherwise a receiver would remove a panel in use.
        panel->startMe();
        QVERIFY(!panel->isClosing());
        QTRY_COMPARE(panel->width(), 210);
        QCOMPARE(gone.count(), 0);
    }

    void receiverDeletingThePanelAtOnce()
    {
        QPointer<HoverWidget> panel = makePanel(kListBackground, kListMask, 0, true);
        int collapsedAfterDelete = 0;
        // The lambda deletes the sender in the middle of its own signal. The panel may therefore
        // not touch itself after emitting deleteIndex, and animCollapsed, which a normal close
        // sends once, has to stay out.
        connect(panel, &HoverWidget::deleteIndex, this, [&panel](int) { delete panel.data(); });
        connect(panel, &HoverWidget::animCollapsed, this, [&] { ++collapsedAfterDelete; });
        panel->startMe();
        QTRY_VERIFY(!panel->isOpening());
        panel->killMe();
        QTRY_VERIFY(panel.isNull());
        QCOMPARE(collapsedAfterDelete, 0);
    }

    void pointerDelays()
    {
        HoverWidget *panel = makePanel(kListBackground, kListMask, 0, true);
        // In and out within 200 ms: it stays closed.
        host->enter(panel);
        QTest::qWait(80);
        host->leave();
        QTest::qWait(400);
        QCOMPARE(panel->geometry(), panel->closedRect());
        QVERIFY(!panel->isOpening());

        host->enter(panel);
        // Still below the 200 ms the pointer must rest on the panel before it opens.
        QTest::qWait(120);
        QVERIFY(!panel->isOpening());
        QTRY_VERIFY(panel->isOpening());
        QTRY_COMPARE(panel->width(), 210);

        QSignalSpy gone(panel, &HoverWidget::deleteIndex);
        QElapsedTimer clock;
        clock.start();
        host->leave();
        QTRY_VERIFY(panel->isClosing());
        // Leaving is delayed too, which lets the pointer slip off briefly without losing the
        // panel.
        QVERIFY(clock.elapsed() >= 150);
        QTRY_COMPARE(gone.count(), 1);
    }

    void escClosesAndHandsBackTheFocus()
    {
        QWidget view;
        view.resize(50, 50);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A second window that Esc should make active again; the link is how the panel finds it.
        link->view = &view;
        HoverWidget *panel = makePanel(kListBackground, kListMask, 0, true);
        host->window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), host->widget());
        panel->startMe();
        QTRY_VERIFY(!panel->isOpening());
        panel->labels().first()->setFocus();
        // The key goes to the focused label and not to the panel, which has to react to it all the
        // same.
        QTest::keyClick(panel->labels().first(), Qt::Key_Escape);
        QVERIFY(panel->isClosing());
        QTRY_COMPARE(QApplication::activeWindow(), &view);
    }

    void focusIn_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("labels");
        QTest::addColumn<bool>("opens");
        // Only the keyboard ways of getting the focus open the panel. A click or a newly activated
        // window must not, and without labels there is nothing to pass the focus to.
        QTest::newRow("tab") << int(Qt::TabFocusReason) << true << true;
        QTest::newRow("back tab") << int(Qt::BacktabFocusReason) << true << true;
        QTest::newRow("shortcut") << int(Qt::ShortcutFocusReason) << true << true;
        QTest::newRow("mouse") << int(Qt::MouseFocusReason) << true << false;
        QTest::newRow("active window") << int(Qt::ActiveWindowFocusReason) << true << false;
        QTest::newRow("other") << int(Qt::OtherFocusReason) << true << false;
        QTest::newRow("tab without labels") << int(Qt::TabFocusReason) << false << false;
    }
    void focusIn()
    {
        QFETCH(int, reason);
        QFETCH(bool, labels);
        QFETCH(bool, opens);
        HoverWidget *panel = makePanel(kListBackground, kListMask, 0, labels);
        host->window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), host->widget());
        // Sent by hand because the reason can be chosen freely this way. sendEvent() returns after
        // delivery, so isOpening() may be read at once.
        QFocusEvent event(QEvent::FocusIn, Qt::FocusReason(reason));
        QApplication::sendEvent(panel, &event);
        QCOMPARE(panel->isOpening(), opens);
        if (opens)
            QTRY_VERIFY(panel->labels().first()->hasFocus());
    }

    void scrollingClosesAtOnce()
    {
        QPointer<HoverWidget> panel = makePanel(kListBackground, kListMask, 0, true);
        QSignalSpy gone(panel.data(), &HoverWidget::deleteIndex);
        panel->startMe();
        QTRY_VERIFY(!panel->isOpening());
        // Both slots jump to the closed shape without animation and without deleteIndex. After
        // slotRetract() the panel can be opened again, whereas slotCloseWidget() hides it too.
        panel->slotRetract();
        QCOMPARE(panel->geometry(), panel->closedRect());
        panel->startMe();
        QTRY_VERIFY(!panel->isOpening());
        panel->slotCloseWidget();
        QCOMPARE(panel->geometry(), panel->closedRect());
        QVERIFY(!panel->isVisible());
        QTest::qWait(100);
        QCOMPARE(gone.count(), 0);
    }

    void releaseIsConsumed()
    {
        HoverWidget *panel = makePanel(kListBackground, kListMask, 0);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
            panel->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // An ignored mouse event would travel on to the parent widget, so the panel has to accept
        // the release.
        QApplication::sendEvent(panel, &release);
        QVERIFY(release.isAccepted());
    }
};

VELMORA_TEST_MAIN(HoverWidgetTest)
#include "tst_hoverwidget.moc"

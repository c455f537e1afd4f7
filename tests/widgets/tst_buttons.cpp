/*
 * Drives the skin-drawn buttons, the animated picture and the size grip with simulated mouse and
 * key events, then checks signals, state flags and pixels. The synthetic skin gives its pixels
 * colours that can be decoded to a resource id and a frame, so a grabbed image tells exactly which
 * part was painted, as in "287/0". Each function, and each row of a table, gets a new skin and a
 * new host window. Widgets created with the host as parent are destroyed along with it.
 */
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "widgets/Button.h"
#include "widgets/StretchButton.h"
#include "widgets/TextButton.h"
#include "widgets/animPicture.h"
#include "widgets/vlSizeGrip.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QSignalSpy>

using namespace velmora::test;

// QObject has to be the first base, as moc requires. The fixture is a private base: it only lends
// its skin kit and host window to the functions.
class ButtonsTest : public QObject, private WidgetFixture
{
    Q_OBJECT

private:
    // The frame of the wide test strip a button shows in its top-left pixel.
    static QString shownFrame(QWidget *w) { return skinPixel(grabWidget(w), 0, 0); }
    // Must give the same "id/frame" form as skinPixel(), as the two strings are compared directly.
    static QString frame(int n)
    {
        return QStringLiteral("%1/%2").arg(SyntheticSkin::WideButton).arg(n);
    }

    // The host owns the button, so no test deletes it. Position (50, 50) keeps it away from the
    // pointer, which rests at (390, 290), and so it starts without hover. The host is already
    // visible, so a child added now has to be shown explicitly.
    Button *makeButton(bool toggle = false)
    {
        auto *b = new Button(SyntheticSkin::WideButton, host->widget());
        b->toggle = toggle;
        b->move(50, 50);
        b->show();
        return b;
    }

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around every data row too, so no state of a button or of
    // the resource manager carries over from row to row.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // One frame of the strip is 23 x 24, and the button fixes its minimum and maximum to that. Id
    // 0 means no strip: the size stays free, with Qt's default maximum, and no skin pixel is
    // painted.
    void sizeComesFromStrip()
    {
        Button b(SyntheticSkin::WideButton, nullptr);
        QCOMPARE(b.size(), QSize(23, 24));
        QCOMPARE(b.minimumSize(), QSize(23, 24));
        QCOMPARE(b.maximumSize(), QSize(23, 24));
        auto *none = new Button(0, host->widget());
        none->resize(30, 30);
        none->show();
        QCOMPARE(none->id(), 0);
        QCOMPARE(none->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        const QImage image = grabWidget(none);
        for (const QPoint p : {QPoint(0, 0), QPoint(15, 15), QPoint(29, 29)})
            QCOMPARE(skinPixel(image, p.x(), p.y()), QStringLiteral("-"));
        // Setting the same id again changes nothing.
        b.setId(SyntheticSkin::WideButton);
        QCOMPARE(b.size(), QSize(23, 24));
    }

    void mousePress_data()
    {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<bool>("selectedAfterRelease");
        QTest::newRow("plain") << false << false;
        QTest::newRow("toggle") << true << true;
    }
    // The click is sent on the press, so the count is already 1 before the release and must not
    // rise with it. A plain button drops the selection on release, while a toggle keeps it until
    // the next press.
    void mousePress()
    {
        QFETCH(bool, toggle);
        QFETCH(bool, selectedAfterRelease);
        Button *b = makeButton(toggle);
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(b->state().testFlag(ButtonSelected));
        // The state's number picks the frame, with 4 as the last one. It is computed from the
        // state because hover may be set as well: selected with hover, for example, is frame 3.
        QCOMPARE(shownFrame(b), frame(std::min(int(b->state()), 4)));
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(b->state().testFlag(ButtonSelected), selectedAfterRelease);
        QCOMPARE(shownFrame(b), frame(std::min(int(b->state()), 4)));
        // A second press flips a toggle back.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked.count(), 2);
        QVERIFY(!b->state().testFlag(ButtonSelected));
    }

    // As the click belongs to the press, dragging away does not cancel it. The release at (200,
    // 200), far outside the button, must still clear the selection and give no second click.
    void pressDragReleaseOutside()
    {
        Button *b = makeButton();
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(b, QPoint(200, 200));
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(200, 200));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!b->state().testFlag(ButtonSelected));
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("selectedWhileDown");
        QTest::addColumn<bool>("selectedAfter");
        QTest::newRow("return") << int(Qt::Key_Return) << false << 1 << true << false;
        QTest::newRow("enter") << int(Qt::Key_Enter) << false << 1 << true << false;
        QTest::newRow("space") << int(Qt::Key_Space) << false << 1 << true << false;
        QTest::newRow("space toggle") << int(Qt::Key_Space) << true << 1 << true << true;
        QTest::newRow("other key") << int(Qt::Key_A) << false << 0 << false << false;
    }
    // Return and Enter work like the space key. The clicks are counted after the release, so the
    // test fixes their number but not whether they come with the press or the release.
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, toggle);
        QFETCH(int, clicks);
        QFETCH(bool, selectedWhileDown);
        QFETCH(bool, selectedAfter);
        Button *b = makeButton(toggle);
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        QTest::keyPress(b, Qt::Key(key));
        QCOMPARE(b->state().testFlag(ButtonSelected), selectedWhileDown);
        QTest::keyRelease(b, Qt::Key(key));
        QCOMPARE(clicked.count(), clicks);
        QCOMPARE(b->state().testFlag(ButtonSelected), selectedAfter);
    }

    // Keyboard focus gives the same look as the pointer, frame 1. The window must be active before
    // a child can have the focus, and activation may take a moment, so the test waits for it.
    void focusShowsHover()
    {
        Button *b = makeButton();
        host->window->activateWindow();
        b->setFocus();
        QTRY_VERIFY(b->hasFocus());
        QVERIFY(b->state().testFlag(ButtonHover));
        QCOMPARE(shownFrame(b), frame(1));
        b->clearFocus();
        QVERIFY(!b->state().testFlag(ButtonHover));
        QCOMPARE(shownFrame(b), frame(0));
    }

    // A focused button that hides hands the focus on as if by the tab key; the next button
    // shows the ring only when the focus had last come by the keys.
    void focusHandedOnByAHiddenButtonKeepsTheRingOff()
    {
        Button *first = makeButton();
        Button *next = makeButton();
        next->move(50, 120);
        host->window->activateWindow();
        // Takes the picture of a focus given by mouse as the reference. The tab focus after it
        // must look different, otherwise the last comparison could not tell whether the ring is
        // there.
        next->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(next->hasFocus());
        const QImage clicked = grabWidget(next);
        next->clearFocus();
        next->setFocus(Qt::TabFocusReason);
        QVERIFY(next->hasFocus());
        QVERIFY(grabWidget(next) != clicked);

        // Makes the mouse the last way the focus came before the button hides; the picture of the
        // next button must then equal the one without a ring.
        first->setFocus(Qt::MouseFocusReason);
        QVERIFY(first->hasFocus());
        first->hide();
        QTRY_VERIFY(next->hasFocus());
        QCOMPARE(grabWidget(next), clicked);
    }

    void hoverTiming_data()
    {
        QTest::addColumn<int>("restMs");
        QTest::addColumn<bool>("started");
        QTest::newRow("short pass") << 300 << false;
        QTest::newRow("rest") << 700 << true;
    }
    // Entering sets hover at once, but hoverActionStart follows only after a delay. Leaving clears
    // hover and sends leaveSignal at once, and hoverActionEnd comes later, even after a pass too
    // short to have started anything.
    void hoverTiming()
    {
        QFETCH(int, restMs);
        QFETCH(bool, started);
        Button *b = makeButton();
        QSignalSpy start(b, &Button::hoverActionStart);
        QSignalSpy end(b, &Button::hoverActionEnd);
        QSignalSpy left(b, &Button::leaveSignal);
        QElapsedTimer clock;
        // Started before the pointer enters, so the measured time is never shorter than the
        // button's own wait and the lower bound of 450 ms can be relied on.
        clock.start();
        host->enter(b);
        QVERIFY(b->underMouse());
        QVERIFY(b->state().testFlag(ButtonHover));
        QCOMPARE(shownFrame(b), frame(1));
        if (started) {
            // Waiting for the signal instead of a fixed time lets a slow machine pass; the lower
            // bound below still catches a signal that comes too early.
            QTRY_COMPARE_WITH_TIMEOUT(start.count(), 1, 3000);
            QVERIFY(clock.elapsed() >= 450);
        } else {
            QTest::qWait(restMs);
        }
        const qint64 leftAt = clock.elapsed();
        host->leave();
        QCOMPARE(left.count(), 1);
        QVERIFY(!b->state().testFlag(ButtonHover));
        QElapsedTimer sinceLeave;
        // Started only after the leave was handled, so it may measure slightly less than the real
        // delay.
        sinceLeave.start();
        QCOMPARE(end.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(end.count(), 1, 3000);
        QVERIFY(sinceLeave.elapsed() >= 400);
        // A pass shorter than the delay starts nothing (a machine too slow to leave in time
        // proves nothing either way).
        if (started)
            QCOMPARE(start.count(), 1);
        else if (leftAt < 450)
            QCOMPARE(start.count(), 0);
    }

    // Disabling replaces the whole state, so the earlier selection is lost and enabling gives back
    // an empty state, not the selected one. The button is a toggle, so a press that got through
    // would leave a visible trace.
    void disabledIsInert()
    {
        Button *b = makeButton(true);
        b->setState(ButtonSelected);
        b->setEnabled(false);
        QCOMPARE(b->state(), ButtonState(ButtonDisabled));
        QCOMPARE(shownFrame(b), frame(4));
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        QSignalSpy start(b, &Button::hoverActionStart);
        QSignalSpy left(b, &Button::leaveSignal);
        host->enter(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
        b->firePressedEvent();
        // Long enough for an enabled button to have sent hoverActionStart, so the count of 0 below
        // means something.
        QTest::qWait(600);
        host->leave();
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(start.count(), 0);
        QCOMPARE(left.count(), 0);
        QCOMPARE(b->state(), ButtonState(ButtonDisabled));
        QCOMPARE(shownFrame(b), frame(4));
        b->setEnabled(true);
        QCOMPARE(b->state(), ButtonState());
        QCOMPARE(shownFrame(b), frame(0));
    }

    void firePressedEvent_data()
    {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<bool>("selected");
        QTest::newRow("plain") << false << false;
        QTest::newRow("toggle") << true << true;
    }
    // A call from code does what a press by the user does: one click, after which a plain button
    // is unselected again and a toggle stays selected.
    void firePressedEvent()
    {
        QFETCH(bool, toggle);
        QFETCH(bool, selected);
        Button *b = makeButton(toggle);
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        b->firePressedEvent();
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(b->state().testFlag(ButtonSelected), selected);
    }

    // Selecting appends the word for "selected" directly to the name, without a blank. A name set
    // while the button is selected replaces all of it, and dropping the selection must then leave
    // "Stop" whole, as there is no suffix to take off.
    void accessibleNameFollowsSelection()
    {
        Button *b = makeButton();
        b->setAccessibleName(QStringLiteral("Play"));
        b->setState(ButtonSelected | ButtonHover);
        QCOMPARE(b->accessibleName(), QStringLiteral("PlayAusgewählt"));
        QCOMPARE(shownFrame(b), frame(3));
        b->setAccessibleName(QStringLiteral("Stop"));
        QCOMPARE(b->accessibleName(), QStringLiteral("Stop"));
        b->setState(ButtonHover);
        QCOMPARE(b->accessibleName(), QStringLiteral("Stop"));
    }

    // The ids are left cap, middle, right cap and icon, in this order. The icon lies over the
    // middle: (46, 2) and (52, 11) belong to it, while (46, 1), just above, still shows the middle
    // piece.
    void stretchButtonDrawsCapsMiddleAndIcon()
    {
        auto *b = new StretchButton(host->widget());
        b->SetStretchIds(287, 288, 289, 282);
        b->setGeometry(20, 20, 100, 14);
        b->show();
        // This kind of button is a toggle without being told, so the click below leaves it
        // selected.
        QVERIFY(b->toggle);
        QImage image = grabWidget(b, QStringLiteral("normal"));
        QCOMPARE(skinPixel(image, 0, 0), QStringLiteral("287/0"));
        QCOMPARE(skinPixel(image, 20, 3), QStringLiteral("288/0"));
        QCOMPARE(skinPixel(image, 99, 13), QStringLiteral("289/0"));
        QCOMPARE(skinPixel(image, 46, 2), QStringLiteral("282/0"));
        QCOMPARE(skinPixel(image, 52, 11), QStringLiteral("282/0"));
        QCOMPARE(skinPixel(image, 46, 1), QStringLiteral("288/0"));
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(2, 2));
        image = grabWidget(b, QStringLiteral("selected"));
        // The click may also leave hover set, so the frame is taken from the state. Cap and icon
        // must show the same frame.
        const int f = std::min(int(b->state()), 4);
        QVERIFY(f >= 2);
        QCOMPARE(skinPixel(image, 0, 0), QStringLiteral("287/%1").arg(f));
        QCOMPARE(skinPixel(image, 46, 2), QStringLiteral("282/%1").arg(f));
    }

    // The button is 80 pixels wide. text() gives back the shortened text ending in an ellipsis,
    // not the one that was set, so callers cannot use it to recover the full name.
    void textButtonReportsValueAndElides()
    {
        auto *b = new TextButton(7, 328, host->widget());
        b->setFontId(15);
        b->setText(QStringLiteral("a preset name far too long for eighty pixels"));
        b->move(10, 10);
        b->show();
        QCOMPARE(b->size(), QSize(80, 20));
        // clicked exists with and without a number; qOverload picks the one that carries the
        // button's value, here 7.
        QSignalSpy value(b, qOverload<int>(&TextButton::clicked));
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(value.count(), 1);
        QCOMPARE(value.first().first().toInt(), 7);
        const QImage image = grabWidget(b);
        const QFontMetrics metrics(*kit->rm()->GetFont(15));
        QVERIFY(b->text().endsWith(QChar(0x2026)));
        QVERIFY(metrics.horizontalAdvance(b->text()) <= 80);
        QVERIFY(hasColour(image, kit->rm()->GetFont(15)->GetColor()));
        // Keys give the plain clicked().
        QSignalSpy plain(b, &QAbstractButton::clicked);
        // A key press sends the plain signal only, so the count of the signal with the value stays
        // at 1.
        QTest::keyClick(b, Qt::Key_Space);
        QCOMPARE(plain.count(), 1);
        QCOMPARE(value.count(), 1);
    }

    void animPictureFrames_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("running");
        QTest::newRow("one frame") << 0 << 1 << QSize(50, 10) << false;
        QTest::newRow("eight frames") << 195 << 8 << QSize(8, 8) << true;
    }
    // A strip with a single frame does not start the timer. With eight frames each step shows the
    // next one, and step 8 wraps to 0, as 8 % 8 is 0.
    void animPictureFrames()
    {
        QFETCH(int, id);
        QFETCH(int, frames);
        QFETCH(QSize, size);
        QFETCH(bool, running);
        auto *a = new animPicture(host->widget());
        a->init(id, 120);
        a->show();
        QCOMPARE(a->frameCount(), frames);
        QCOMPARE(a->size(), size);
        QCOMPARE(a->isRunning(), running);
        QCOMPARE(skinPixel(grabWidget(a), 0, 0), QStringLiteral("%1/0").arg(id));
        if (!running)
            return;
        for (int i = 1; i <= frames; ++i) {
            a->onTimer();
            // Looks at the last column, 7 for a width of 8, while the check before the loop looked
            // at the first: a slice cut at the wrong offset would show a neighbouring frame.
            QCOMPARE(skinPixel(grabWidget(a), size.width() - 1, 0),
                QStringLiteral("%1/%2").arg(id).arg(i % frames));
        }
        // The timer itself moves on.
        const int before = a->currentFrame();
        QTRY_VERIFY_WITH_TIMEOUT(a->currentFrame() != before, 2000);
    }

    // A plain image takes the place of the strip that init() loaded: the resource id becomes -1
    // and the minimum height follows the image's 10 pixels.
    void animPictureShowsPlainImageAndClicks()
    {
        auto *a = new animPicture(host->widget());
        a->init(195, 120);
        QImage image(40, 10, QImage::Format_ARGB32);
        image.fill(Qt::red);
        a->SetImage(image);
        a->show();
        QCOMPARE(a->resourceId(), -1);
        QCOMPARE(a->minimumSize(), QSize(5, 10));
        QCOMPARE(grabWidget(a).pixel(0, 0), qRgb(255, 0, 0));
        QSignalSpy clicked(a, &animPicture::clicked);
        QTest::mouseClick(a, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    // The offset runs from the host's lower right corner to the grip's top left: 400 - 20 = 380
    // and 300 - 15 = 285. After the resize repos() is called again and gives 600 - 20 = 580 and
    // 500 - 15 = 485.
    void sizeGripKeepsDistanceFromCorner()
    {
        auto *grip = new vlSizeGrip(host->widget());
        QCOMPARE(grip->size(), QSize(12, 12));
        grip->setOffsetPos(20, 15);
        grip->repos();
        QCOMPARE(grip->pos(), QPoint(380, 285));
        host->window->resize(600, 500);
        grip->repos();
        QCOMPARE(grip->pos(), QPoint(580, 485));
        // Shown only now, because at its first place the grip would cover x 380 to 391 and y 285
        // to 296, where the pointer rests at (390, 290), and it would not start in the unhovered
        // frame.
        grip->show();
        QCOMPARE(skinPixel(grabWidget(grip, "away"), 0, 0), QStringLiteral("141/0"));
        host->enter(grip);
        QCOMPARE(skinPixel(grabWidget(grip, "hovered"), 0, 0), QStringLiteral("141/1"));
        QTest::mouseMove(host->widget(), QPoint(10, 10));
        QCOMPARE(skinPixel(grabWidget(grip, "left"), 0, 0), QStringLiteral("141/0"));
    }
};

VELMORA_TEST_MAIN(ButtonsTest)
#include "tst_buttons.moc"

/*
 * Opens popups over a 400 by 600 host window and checks their look, timing, answers, stored
 * settings and lifetime. Each test starts with a new window and a new recording link, while one
 * settings store serves the whole run. The tests lean on one ownership rule: a popup that is
 * merely shown releases itself once it has closed, while one run through exec stays with its
 * caller. Popups that may vanish during a test are therefore held in a QPointer. Since exec
 * blocks, whatever should happen during it is queued with a timer beforehand.
 */
#include "RecordingShellLink.h"
#include "StoreInstance.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "widgets/CheckBox.h"
#include "widgets/Fader.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/PlayerPopupBig.h"
#include "widgets/animPicture.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace velmora::test;

namespace
{

// Keeps only what stands before the first slash of the pixel's description, which the tests
// compare with a resource number written as text.
QString resourceAt(const QImage &image, int x, int y)
{
    return skinPixel(image, x, y).section(QLatin1Char('/'), 0, 0);
}

// What the answer row holds from left to right: "stretch", a label's text, or "?".
QStringList rowItems(QHBoxLayout *layout)
{
    QStringList out;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // A spacer item has no widget, so the cast gives null and the next branch takes it. A
        // disabled label's text is put in parentheses, which tells the separators from answers
        // that can be clicked.
        if (auto *label = qobject_cast<Label *>(item->widget()))
            out << (label->isEnabled() ? label->text() : QStringLiteral("(%1)").arg(label->text()));
        else if (item->spacerItem())
            out << QStringLiteral("stretch");
        else
            out << QStringLiteral("?");
    }
    return out;
}

} // namespace

class PlayerPopupTest : public QObject, private WidgetFixture
{
    Q_OBJECT

private:
    // Made once and kept for all tests, so a setting written by one data row is still there for
    // the next.
    std::unique_ptr<StoreInstance> store;
    // Made anew for each test, so its refresh count and its main window do not carry over.
    std::unique_ptr<RecordingShellLink> link;

    // Index and value differ here: answers()[0] is "Ja" with value 1, answers()[1] is "Nein" with
    // value 0, and answers()[2] is "Später" with value 2. Without a parent given, the popup sits
    // on the host widget.
    PlayerPopup *question(QWidget *parent = nullptr)
    {
        auto *popup = new PlayerPopup(QStringLiteral("Frage"), QStringLiteral("Wirklich?"),
            PopupQuestion, parent ? parent : host->widget(), 3);
        popup->addWarningButton(1, QStringLiteral("Ja"));
        popup->addWarningButton(0, QStringLiteral("Nein"));
        popup->addWarningButton(2, QStringLiteral("Später"));
        return popup;
    }

private Q_SLOTS:
    void initTestCase() { store = std::make_unique<StoreInstance>(); }
    void init()
    {
        setUp();
        // The placement rows calculate with this size, so a change here has to be carried over to
        // them.
        host->window->resize(400, 600);
        link = std::make_unique<RecordingShellLink>();
    }
    void cleanup()
    {
        link.reset();
        tearDown();
    }

    void typeTable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("background");
        QTest::addColumn<bool>("fadesIn");
        QTest::addColumn<bool>("autoClose");
        QTest::addColumn<bool>("clickCloses");
        QTest::addColumn<bool>("closePopupFades");
        QTest::newRow("notice") << 0 << 171 << true << true << true << true;
        QTest::newRow("failure") << 1 << 172 << true << true << true << true;
        QTest::newRow("quick notice") << 2 << 171 << false << true << true << false;
        QTest::newRow("wait") << 3 << 171 << true << false << false << true;
        QTest::newRow("question") << 4 << 171 << false << true << true << false;
        QTest::newRow("warning") << 5 << 172 << true << true << true << true;
        // A type number outside the known ones is expected to behave exactly like the notice, type
        // 0.
        QTest::newRow("unknown") << 9 << 171 << true << true << true << true;
    }
    void typeTable()
    {
        QFETCH(int, type);
        QFETCH(int, background);
        QFETCH(bool, fadesIn);
        QFETCH(bool, autoClose);
        QFETCH(bool, clickCloses);
        QFETCH(bool, closePopupFades);

        // The last argument is the time in seconds: 3 gives the timer interval of 3000 ms checked
        // below. Types without auto-close have no timer at all, not just a stopped one.
        QPointer<PlayerPopup> popup = new PlayerPopup(
            QStringLiteral("Titel"), QStringLiteral("Text"), type, host->widget(), 3);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->size(), QSize(297, 170));
        QCOMPARE(popup->parentWidget(), host->widget());
        QCOMPARE(popup->fader()->isRunning(), fadesIn);
        QCOMPARE(popup->autoCloseTimer() != nullptr, autoClose);
        if (autoClose)
            QCOMPARE(popup->autoCloseTimer()->interval(), 3000);
        // The background is read only after the fade has ended, when the popup is fully drawn.
        QTRY_VERIFY(!popup->fader()->isRunning());
        QCOMPARE(resourceAt(grabWidget(popup), 150, 5), QString::number(background));

        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(150, 5));
        // Checked straight after the click with no waiting, so closing by click has to hide the
        // popup at once, even for types whose closePopup fades.
        QCOMPARE(popup->isVisible(), !clickCloses);
        if (clickCloses) {
            // Never waited for: released once closed.
            QTRY_VERIFY(popup.isNull());
            // The click used up the first popup, so closePopup gets a new one. For types that fade
            // in, it is called while that fade may still be running, so it has to work from there
            // too. The wait type ignored the click and goes on with its first popup.
            popup = new PlayerPopup(
                QStringLiteral("Titel"), QStringLiteral("Text"), type, host->widget(), 3);
        }

        QElapsedTimer clock;
        clock.start();
        popup->closePopup();
        if (!closePopupFades) {
            QVERIFY(!popup || !popup->isVisible());
        } else {
            // A fading close leaves the popup visible when the call returns and takes at least 450
            // ms to hide it.
            QVERIFY(popup->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(!popup || !popup->isVisible(), 3000);
            QVERIFY(clock.elapsed() >= 450);
        }
        QTRY_VERIFY(popup.isNull());
    }

    void noticeClosesItselfAfterItsSeconds()
    {
        QElapsedTimer clock;
        clock.start();
        QPointer<PlayerPopup> popup = new PlayerPopup(
            QStringLiteral("Titel"), QStringLiteral("Text"), PopupNotice, host->widget(), 1);
        // The spy is connected before the event loop runs, so the signal cannot be missed. The
        // clock starts before the popup is built, which makes the lower bound of 1450 ms hold
        // however slow the construction is.
        QSignalSpy hidden(popup.data(), &PlayerPopup::hidden);
        QVERIFY(hidden.wait(4000));
        // One second, then the fade.
        QVERIFY(clock.elapsed() >= 1000 + 450);
        QTRY_VERIFY(popup.isNull());
    }

    void waitIgnoresClicksAndStays()
    {
        auto *popup = new PlayerPopup(
            QStringLiteral("Bitte warten"), QStringLiteral("Lädt"), PopupWait, host->widget(), 1);
        popup->addAnimSymbol(195);
        // The text makes room for the symbol: 21 + 8 + 5 gives its left edge at 34, and a width of
        // 247 puts its last column at 280.
        QCOMPARE(popup->animSymbol()->pos(), QPoint(21, 65));
        QVERIFY(popup->animSymbol()->isRunning());
        // The 64-pixel strip of eight frames: the symbol is 8 wide.
        QCOMPARE(popup->textLabel()->geometry(), QRect(34, 64, 280 - 34 + 1, 30));
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(150, 5));
        // Longer than the one second passed to the constructor, which a popup of this type has to
        // disregard.
        QTest::qWait(1300);
        QVERIFY(popup->isVisible());
        delete popup;
    }

    void answerRowOrder()
    {
        PlayerPopup *popup = question();
        // Separators stand only between answers, not before the first or after the last, and they
        // are disabled. The leading stretch pushes the answers to the right.
        QCOMPARE(rowItems(popup->answerLayout()),
            QStringList({QStringLiteral("stretch"), QStringLiteral("Ja"),
                QStringLiteral("(TEXT_EXTRA_TRENNER)"), QStringLiteral("Nein"),
                QStringLiteral("(TEXT_EXTRA_TRENNER)"), QStringLiteral("Später")}));
        QCOMPARE(popup->answerRow()->geometry(), QRect(18, 92, 297 - 38, 35));
        // Flush right, in the order added.
        const auto &a = popup->answers();
        // The layout places its labels when events are processed, so the positions are tried
        // repeatedly instead of being read once.
        QTRY_VERIFY(a[0]->x() < a[1]->x() && a[1]->x() < a[2]->x());
        QVERIFY(popup->answerRow()->width() - a[2]->geometry().right() < 20);
        QCOMPARE(popup->answers()[2]->value, 2);
        delete popup;
    }

    void answerStopsAutoClose()
    {
        QPointer<PlayerPopup> popup = new PlayerPopup(
            QStringLiteral("Titel"), QStringLiteral("Text"), PopupNotice, host->widget(), 1);
        popup->addWarningButton(0, QStringLiteral("OK"));
        // Adding an answer stops the running timer, and the click below shows that the background
        // no longer closes the popup either. Otherwise a question put in a notice could vanish
        // unanswered.
        QVERIFY(!popup->autoCloseTimer()->isActive());
        QTest::qWait(1300);
        QVERIFY(popup->isVisible());
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(150, 5));
        QVERIFY(popup->isVisible());
        // Taking the answers out lets the notice close by itself again.
        popup->removeWarnPopupButtons();
        // The label has left the layout, yet answers()[0] is still read here, so removal must not
        // empty that list.
        QCOMPARE(popup->answerLayout()->indexOf(popup->answers()[0]), -1);
        QVERIFY(popup->autoCloseTimer()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 4000);
    }

    void rememberBox_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("refreshes");
        // An answer is stored and the settings refreshed only when the box is ticked. "ticked no"
        // stores "0", which has to stay distinct from the empty text of an answer that was never
        // stored.
        QTest::newRow("ticked yes") << true << 1 << "1"
                                    << "1" << 1;
        QTest::newRow("ticked no") << true << 0 << "1"
                                   << "0" << 1;
        QTest::newRow("not ticked yes") << false << 1 << "0"
                                        << "" << 0;
        QTest::newRow("not ticked no") << false << 0 << "0"
                                       << "" << 0;
    }
    void rememberBox()
    {
        QFETCH(bool, ticked);
        QFETCH(int, answer);
        QFETCH(QString, remembered);
        QFETCH(QString, stored);
        QFETCH(int, refreshes);
        // Gives each row its own keys in the shared store: "ticked yes" becomes
        // CFG_Test_dont_ask_ticked_yes. With common keys, an answer stored by one row would show
        // up in the unticked rows.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        const QString rememberKey = QStringLiteral("CFG_Test_dont_ask_") + tag;
        const QString answerKey = QStringLiteral("CFG_Test_answer_") + tag;

        auto *popup = new PlayerPopup(
            QStringLiteral("In der Cloud aufnehmen?"), QString(), PopupQuestion, host->widget(), 3);
        popup->setWindowModality(Qt::ApplicationModal);
        Label *yes = popup->addWarningButton(1, QStringLiteral("Ja"));
        Label *no = popup->addWarningButton(0, QStringLiteral("Nein"));
        popup->addRemember(rememberKey, answerKey);
        QCOMPARE(popup->rememberBox()->pos(), QPoint(26, 105));
        QCOMPARE(popup->rememberCaption()->geometry(), QRect(41, 105, 140, 12));
        QCOMPARE(popup->rememberBox()->accessibleName(), QStringLiteral("TEXT_ANTWORT_MERKEN"));
        if (ticked) // through the caption, as a user would
            QTest::mouseClick(popup->rememberCaption(), Qt::LeftButton);
        QCOMPARE(popup->rememberBox()->isChecked(), ticked);

        // Queued before exec, which does not return until an answer is clicked.
        QTimer::singleShot(
            20, popup, [=] { QTest::mouseClick(answer == 1 ? yes : no, Qt::LeftButton); });
        QCOMPARE(popup->exec(), answer);
        delete popup;

        QCOMPARE(store->db()->GetDBSettings(rememberKey, false), remembered);
        QCOMPARE(store->db()->GetDBSettings(answerKey, false), stored);
        QCOMPARE(link->settingsRefreshes, refreshes);
    }

    void execReturnsTheClickedValue()
    {
        QPointer<PlayerPopup> popup = question();
        QTimer::singleShot(
            30, popup, [popup] { QTest::mouseClick(popup->answers()[2], Qt::LeftButton); });
        QCOMPARE(popup->exec(), 2);
        // Waited for: left to its caller.
        QVERIFY(popup);
        QVERIFY(!popup->isVisible());
        // Lets a deferred deletion run if one was posted, so the check after it would notice a
        // popup that released itself.
        QTest::qWait(20);
        QVERIFY(popup);
        delete popup;
    }

    void execEndsWhenTheParentGoes()
    {
        auto *parent = new QWidget(host->widget());
        parent->setGeometry(0, 0, 400, 400);
        parent->show();
        QPointer<PlayerPopup> popup = question(parent);
        // The popup is a child of this widget and is destroyed with it while exec is still
        // running. exec then has to return 0 without touching the popup again. "Nein" also has the
        // value 0, so only a QPointer tells a caller the two cases apart.
        QTimer::singleShot(30, parent, [parent] { delete parent; });
        QCOMPARE(popup->exec(), 0);
        QTRY_VERIFY(popup.isNull());
    }

    void slotDeletesThePopupInsideItsExec()
    {
        QPointer<PlayerPopup> popup = question();
        // Here the popup itself is deleted directly, not through its parent, so it is already gone
        // when exec returns.
        QTimer::singleShot(30, popup, [popup] { delete popup.data(); });
        QCOMPARE(popup->exec(), 0);
        QVERIFY(popup.isNull());
    }

    void nestedExecReturnsInnerFirst()
    {
        QStringList order;
        QPointer<PlayerPopup> outer = question();
        QPointer<PlayerPopup> inner;
        // The outer answer is clicked about 50 ms in, the inner one about 100 ms in. The inner
        // exec runs on top of the outer one's call stack, so the outer cannot return first and has
        // to keep its answer, 1, until the inner has returned 0.
        QTimer::singleShot(20, outer, [&] {
            inner = question();
            // The outer answer comes while the inner question waits.
            QTimer::singleShot(
                30, outer, [&] { QTest::mouseClick(outer->answers()[0], Qt::LeftButton); });
            QTimer::singleShot(
                80, inner, [&] { QTest::mouseClick(inner->answers()[1], Qt::LeftButton); });
            order << QStringLiteral("inner %1").arg(inner->exec());
            delete inner.data();
        });
        order << QStringLiteral("outer %1").arg(outer->exec());
        delete outer.data();
        QCOMPARE(order, QStringList({QStringLiteral("inner 0"), QStringLiteral("outer 1")}));
    }

    void modalPopupShieldsTheWindow_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::addColumn<int>("clicks");
        QTest::newRow("modal") << true << 0;
        QTest::newRow("not modal") << false << 1;
    }
    void modalPopupShieldsTheWindow()
    {
        QFETCH(bool, modal);
        QFETCH(int, clicks);
        auto *button = new QPushButton(QStringLiteral("beneath"), host->widget());
        button->setGeometry(10, 10, 80, 30);
        button->show();
        QSignalSpy clicked(button, &QPushButton::clicked);
        PlayerPopup *popup = question();
        if (modal)
            popup->setWindowModality(Qt::ApplicationModal);
        QCOMPARE(popup->inputShield() != nullptr, modal);
        grabWidget(host->widget());
        // Sent to the window rather than to the button, so that the widget on top at that point
        // receives it; a click sent to the button itself would bypass the shield. The point (50,
        // 25) lies on the button and above the popup.
        QTest::mouseClick(host->window->windowHandle(), Qt::LeftButton, {}, QPoint(50, 25));
        QCOMPARE(clicked.count(), clicks);
        delete popup;
        // The shield goes with its popup.
        QTest::mouseClick(host->window->windowHandle(), Qt::LeftButton, {}, QPoint(50, 25));
        QCOMPARE(clicked.count(), clicks + 1);
    }

    void placement_data()
    {
        QTest::addColumn<bool>("ofMainWindow");
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<QPoint>("pos");
        // The popup is centred at (51, 215). Over the main window it sits 140 higher, at 75. In a
        // window 300 high that would give 65 - 140 = -75, which is held at 0.
        QTest::newRow("other parent") << false << 600 << QPoint((400 - 297) / 2, (600 - 170) / 2);
        QTest::newRow("main window")
            << true << 600 << QPoint((400 - 297) / 2, (600 - 170) / 2 - 140);
        // An overlay cannot show outside its window: kept inside.
        QTest::newRow("small main window") << true << 300 << QPoint((400 - 297) / 2, 0);
    }
    void placement()
    {
        QFETCH(bool, ofMainWindow);
        QFETCH(int, windowHeight);
        QFETCH(QPoint, pos);
        host->window->resize(400, windowHeight);
        // Set before the popup is built, because its position is already expected to be right
        // after construction.
        if (ofMainWindow)
            link->main = host->widget();
        auto *popup = new PlayerPopup(
            QStringLiteral("Titel"), QStringLiteral("Text"), PopupNotice, host->widget(), 3);
        QCOMPARE(popup->pos(), pos);
        // After the window moved it keeps its place (it moved with the window).
        Q_EMIT link->windowMoved(QPoint(100, 100));
        QCOMPARE(popup->pos(), pos);
        delete popup;
    }

    void withoutAShownWindowAFramelessWindow()
    {
        // This parent is never shown, so an overlay inside it would stay invisible; the popup has
        // to become a window of its own although it was given a parent.
        QWidget hidden;
        hidden.resize(300, 200);
        auto *popup = new PlayerPopup(
            QStringLiteral("Titel"), QStringLiteral("Text"), PopupNoticeQuick, &hidden, 3);
        QVERIFY(popup->isWindow());
        QVERIFY(popup->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(popup->isVisible());
        delete popup;
    }

    void bigPopupSameTopTaller_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("notice") << int(PopupNotice) << QStringList({"173", "175", "174"});
        QTest::newRow("warning") << int(PopupWarning) << QStringList({"176", "178", "177"});
    }
    void bigPopupSameTopTaller()
    {
        QFETCH(int, type);
        QFETCH(QStringList, parts);
        auto *small = new PlayerPopup(
            QStringLiteral("Titel"), QStringLiteral("Text"), type, host->widget(), 8);
        auto *big = new PlayerPopupBig(
            QStringLiteral("Titel"), QStringLiteral("Text"), type, host->widget(), 8);
        // The extra 40 pixels grow downwards: the top stays where the small popup has it instead
        // of being centred again, the text gains the height and the answer row moves down by it.
        QCOMPARE(big->y(), small->y());
        QCOMPARE(big->height(), small->height() + 40);
        QCOMPARE(big->answerRow()->y(), small->answerRow()->y() + 40);
        QCOMPARE(big->textLabel()->height(), small->textLabel()->height() + 40);
        QTRY_VERIFY(!big->fader()->isRunning());
        const QImage image = grabWidget(big);
        // The taller background is made of three pieces. With a height of 210, the samples at 2,
        // 120 and 209 fall near the top, in the middle and on the last row.
        QCOMPARE(resourceAt(image, 150, 2), parts[0]);
        QCOMPARE(resourceAt(image, 150, 120), parts[1]);
        QCOMPARE(resourceAt(image, 150, 209), parts[2]);
        delete small;
        delete big;
    }
};

VELMORA_TEST_MAIN(PlayerPopupTest)
#include "tst_playerpopup.moc"

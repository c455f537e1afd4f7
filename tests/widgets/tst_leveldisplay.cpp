#include "TestMain.h"
#include "WidgetTestKit.h"

#include "../playback/SpeakerFeed.h"

#include "playback/SpectrumChangedEvent.h"
#include "playback/cWavOutput.h"
#include "widgets/ImageGetEvent.h"
#include "widgets/ShellLink.h"
#include "widgets/SpectrumAnalyzer.h"

#include <atomic>
#include <thread>

using namespace velmora::test;

namespace
{

// Which resource the pixel shows ("-" for none); the synthetic skin colours a plain picture in
// five bands, so the frame part says nothing here.
QString skinId(const QImage &image, int x, int y)
{
    return skinPixel(image, x, y).section(QLatin1Char('/'), 0, 0);
}

QList<int> bands(int band1, int band3 = 0, int band10 = 0)
{
    return {band1, 0, band3, 0, 0, 0, 0, 0, 0, band10};
}

void deliver(SpectrumAnalyzer *display, const QList<int> &levels)
{
    QCoreApplication::postEvent(display, new SpectrumChangedEvent(levels));
    QCoreApplication::sendPostedEvents(display, SpectrumChangedEvent::SpectrumChanged);
}

// Shows `display` and raises its column 17 to the top; true once the column has begun to fall.
bool startFall(SpectrumAnalyzer *display)
{
    display->setPos(QPoint(0, 0));
    display->show();
    QTest::qWait(100);
    deliver(display, bands(0, 0, 100));
    return QTest::qWaitFor([display] { return display->decayRunning(); });
}

QList<int> allLevels(const SpectrumAnalyzer *display)
{
    QList<int> out;
    for (int i = 0; i < SpectrumAnalyzer::ColumnCount; ++i)
        out << display->level(i);
    return out;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
    // Waits until no paint has come for a while (a loaded machine delivers the first ones late).
    bool settled(int quietMs)
    {
        return QTest::qWaitFor(
            [&] {
                const int seen = paints;
                QTest::qWait(quietMs);
                return paints == seen;
            },
            10000);
    }
};

class FocusShell : public ShellLink
{
public:
    void removeFromFocusOrder(QWidget *widget) override { removed << widget; }
    QList<QWidget *> removed;
};

} // namespace

class LevelDisplayTest : public QObject, public WidgetFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        setUp();
        SpectrumAnalyzer::setColumnToggle(false);
    }
    void cleanup() { tearDown(); }

    void sizeFromBackgroundColumns();
    void eventsAlternateBetweenColumns();
    void levelsOnlyRise();
    void litPartFollowsLevel();
    void decayStepsByFive();
    void decayStartsWithBand10Silent();
    void decayStopsAndStartsAgain();
    void burstOfLevelsPaintsAtFrameRate();
    void windowOffScreenPaintsNothing();
    void decayRestsOffScreenAndCatchesUp();
    void fallKeepsItsPaceOnceLevelsStop();
    void levelsComingOnCarryTheFall();
    void everyTimerWakeShowsSomething();
    void levelsThatMoveNothingRepaintNothing();
    void eventLists_data();
    void eventLists();
    void otherEventsAsPlainWidget();
    void speakerRaisesLevelsOnGuiThread();
    void speakerPostsNoLevelsWhileWindowMinimised();
    void displayDestroyedWhilePlaying();
    void goingWidgetLeavesFocusOrder();
};

void LevelDisplayTest::sizeFromBackgroundColumns()
{
    SpectrumAnalyzer display(host->widget());
    // 101 is 52 wide, 102 100, the other sixteen 50.
    QCOMPARE(display.sizeHint(), QSize(52 + 100 + 16 * 50, 10));
    display.setPos(QPoint(7, 9));
    QCOMPARE(display.geometry(), QRect(7, 9, 952, 10));
    QVERIFY(display.testAttribute(Qt::WA_NoSystemBackground));
    const QImage image = grabWidget(&display);
    QCOMPARE(skinId(image, 0, 5), QStringLiteral("101"));
    QCOMPARE(skinId(image, 52, 5), QStringLiteral("102"));
    QCOMPARE(skinId(image, 951, 5), QStringLiteral("118"));
}

void LevelDisplayTest::eventsAlternateBetweenColumns()
{
    SpectrumAnalyzer display(host->widget());
    deliver(&display, bands(60));
    deliver(&display, bands(30));
    QCOMPARE(display.level(1), 60);
    QCOMPARE(display.level(0), 30);
}

void LevelDisplayTest::levelsOnlyRise()
{
    SpectrumAnalyzer display(host->widget());
    display.setLevel(0, 0, 0, 0, 0, 0, 0, 0, 40, 70);
    display.setLevel(0, 0, 0, 0, 0, 0, 0, 0, 20, 90);
    QCOMPARE(display.level(16), 40);
    QCOMPARE(display.level(17), 90);
}

void LevelDisplayTest::litPartFollowsLevel()
{
    SpectrumAnalyzer display(host->widget());
    display.setPos(QPoint(0, 0));
    display.resize(display.width(), 40);
    deliver(&display, bands(0, 50));
    const int column = display.level(5) == 50 ? 5 : 4;
    QCOMPARE(display.level(column), 50);
    const int x = 52 + 100 + 50 * (column - 2);
    const QImage image = grabWidget(&display);
    const QString lit = QString::number(119 + column);
    QCOMPARE(skinId(image, x + 1, 39), lit);
    QCOMPARE(skinId(image, x + 1, 20), lit);
    QCOMPARE(skinId(image, x + 1, 19), QStringLiteral("-"));
    // The other column of the pair shows nothing lit.
    const int other = column == 5 ? x - 50 : x + 50;
    QCOMPARE(skinId(image, other + 1, 39), QStringLiteral("-"));
}

void LevelDisplayTest::decayStepsByFive()
{
    SpectrumAnalyzer display(host->widget());
    display.setLevel(12, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    QCOMPARE(display.level(1), 12);
    display.OnTimer();
    QCOMPARE(display.level(1), 7);
    QVERIFY(display.decayRunning());
    display.OnTimer();
    QCOMPARE(display.level(1), 2);
    display.OnTimer();
    QCOMPARE(display.level(1), 0);
    QVERIFY(!display.decayRunning());
}

void LevelDisplayTest::decayStartsWithBand10Silent()
{
    auto *display = new SpectrumAnalyzer(host->widget());
    display->setPos(QPoint(0, 0));
    display->show();
    deliver(display, bands(100, 80, 0));
    QTRY_VERIFY(display->decayRunning());
    // 100 falls to 0 in 20 steps of 100 ms.
    QTRY_VERIFY_WITH_TIMEOUT(allLevels(display) == QList<int>(18, 0), 10000);
    QTRY_VERIFY(!display->decayRunning());
}

void LevelDisplayTest::decayStopsAndStartsAgain()
{
    auto *display = new SpectrumAnalyzer(host->widget());
    display->setPos(QPoint(0, 0));
    display->show();
    deliver(display, bands(0, 0, 10));
    QTRY_VERIFY_WITH_TIMEOUT(allLevels(display) == QList<int>(18, 0), 5000);
    QTRY_VERIFY(!display->decayRunning());
    deliver(display, bands(0, 0, 30));
    QTRY_VERIFY(display->decayRunning());
    QTRY_VERIFY_WITH_TIMEOUT(display->level(17) < 30, 5000);
}

// The speaker posts about forty events a second; the display draws no more often than the eye
// needs, and the last levels of a burst still reach the screen.
void LevelDisplayTest::burstOfLevelsPaintsAtFrameRate()
{
    auto *display = new SpectrumAnalyzer(host->widget());
    display->setPos(QPoint(0, 0));
    display->show();
    QTest::qWait(100);
    PaintCounter counter(display);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 40; ++i) {
        deliver(display, bands(i + 1, 0, 0));
        QTest::qWait(5);
    }
    QTRY_VERIFY(counter.paints > 0);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(counter.paints <= elapsed / SpectrumAnalyzer::MinRepaintMs + 2,
        qPrintable(QStringLiteral("%1 paints in %2 ms").arg(counter.paints).arg(elapsed)));
    QCOMPARE(std::max(display->level(0), display->level(1)), 40);
}

// Minimised (or covered: not exposed), the display takes its levels but draws nothing.
void LevelDisplayTest::windowOffScreenPaintsNothing()
{
    auto *display = new SpectrumAnalyzer(host->widget());
    display->setPos(QPoint(0, 0));
    PaintCounter counter(display);
    display->show();
    QVERIFY(counter.settled(100));
    const int before = counter.paints;
    host->widget()->showMinimized();
    for (int i = 0; i < 10; ++i) {
        deliver(display, bands(50, 0, 0));
        QTest::qWait(10);
    }
    display->OnTimer();
    QTest::qWait(2 * SpectrumAnalyzer::MinRepaintMs);
    QCOMPARE(counter.paints, before);
    QCOMPARE(std::max(display->level(0), display->level(1)), 45);
}

// Off screen the fall rests without a timer; the next levels find the columns as low as the
// time gone would have brought them, and the fall runs on once the display paints again.
void LevelDisplayTest::decayRestsOffScreenAndCatchesUp()
{
    auto *display = new SpectrumAnalyzer(host->widget());
    QVERIFY(startFall(display));
    host->widget()->showMinimized();
    QTRY_VERIFY(display->decayResting());
    const int rested = display->level(17);
    QTest::qWait(6 * SpectrumAnalyzer::DecayStepMs);
    QCOMPARE(display->level(17), rested);
    QVERIFY(display->decayResting());
    host->widget()->showNormal();
    deliver(display, bands(0, 0, 1));
    QVERIFY2(display->level(17) <= rested - 6 * SpectrumAnalyzer::DecayStep,
        qPrintable(QStringLiteral("%1 after %2").arg(display->level(17)).arg(rested)));
    QTRY_VERIFY(!display->decayResting());
    QVERIFY(display->decayRunning());
}

// After a pause (no more level events) the bars fall as before: 5 % every 100 ms, full height
// to nothing in about two seconds.
void LevelDisplayTest::fallKeepsItsPaceOnceLevelsStop()
{
    auto *display = new SpectrumAnalyzer(host->widget());
    display->setPos(QPoint(0, 0));
    display->show();
    QTest::qWait(100);
    QElapsedTimer clock;
    clock.start();
    deliver(display, bands(0, 0, 100));
    QTRY_VERIFY(display->decayRunning());
    QTRY_VERIFY_WITH_TIMEOUT(display->level(17) <= 50, 5000);
    QVERIFY2(clock.elapsed() >= 9 * SpectrumAnalyzer::DecayStepMs,
        qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(display->level(17) == 0, 5000);
    QVERIFY2(clock.elapsed() >= 19 * SpectrumAnalyzer::DecayStepMs,
        qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY(!display->decayRunning());
}

// Level events that keep coming show the fall's steps as they pass, without waiting for them.
void LevelDisplayTest::levelsComingOnCarryTheFall()
{
    auto *display = new SpectrumAnalyzer(host->widget());
    QVERIFY(startFall(display));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10 * SpectrumAnalyzer::DecayStepMs) {
        QTest::qWait(SpectrumAnalyzer::DecayStepMs / 2);
        deliver(display, bands(0, 0, 1));
    }
    // At least nine steps of the fall lie behind the last event; the fall goes on (unless a
    // loaded machine held the loop up until the whole fall was due).
    QVERIFY2(display->level(17) <= 100 - 9 * SpectrumAnalyzer::DecayStep,
        qPrintable(QString::number(display->level(17))));
    if (clock.elapsed() < 18 * SpectrumAnalyzer::DecayStepMs)
        QVERIFY(display->level(17) > 0);
}

// The display's timer wakes the program only for what it then shows: levels coming in bursts
// with gaps between them, then the fall to the end. A wake that finds nothing due yet costs a
// wake of the whole program for nothing.
void LevelDisplayTest::everyTimerWakeShowsSomething()
{
    auto *display = new SpectrumAnalyzer(host->widget());
    QVERIFY(startFall(display));
    // What the display gets, in order: 'T' a timer event, 'P' a paint.
    QString seen;
    struct Recorder : QObject {
        QString *seen;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Timer)
                seen->append(QLatin1Char('T'));
            else if (event->type() == QEvent::Paint)
                seen->append(QLatin1Char('P'));
            return false;
        }
    } recorder;
    recorder.seen = &seen;
    display->installEventFilter(&recorder);
    for (int burst = 0; burst < 6; ++burst) {
        deliver(display, bands(90, 60, 80));
        QTest::qWait(3);
        deliver(display, bands(90, 60, 80));
        QTest::qWait(250);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!display->decayRunning(), 5000);
    QTest::qWait(2 * SpectrumAnalyzer::MinRepaintMs);
    display->removeEventFilter(&recorder);
    const int wakes = seen.count(QLatin1Char('T'));
    QVERIFY(wakes > 0);
    // A timer event followed by another one, or by nothing, showed nothing. On a loaded machine
    // a paint can be delivered late, after the next wake (whose pacing then defers it): a few
    // such wakes are the machine's; a timer that wakes early for nothing makes a third or more.
    const int idle = seen.count(QStringLiteral("TT")) + (seen.endsWith(QLatin1Char('T')) ? 1 : 0);
    QVERIFY2(idle * 10 <= wakes, qPrintable(seen));
}

// Silence (or levels below those shown) leaves the picture as it is: no repaint for it.
void LevelDisplayTest::levelsThatMoveNothingRepaintNothing()
{
    auto *display = new SpectrumAnalyzer(host->widget());
    display->setPos(QPoint(0, 0));
    display->show();
    PaintCounter counter(display);
    QTRY_VERIFY(counter.paints > 0);
    QVERIFY(counter.settled(2 * SpectrumAnalyzer::MinRepaintMs));
    const int before = counter.paints;
    for (int i = 0; i < 5; ++i) {
        deliver(display, bands(0, 0, 0));
        deliver(display, QList<int>());
        QTest::qWait(SpectrumAnalyzer::MinRepaintMs + 10);
    }
    QCOMPARE(counter.paints, before);
    // Levels that do move a column are shown.
    deliver(display, bands(50, 0, 0));
    QTRY_VERIFY(counter.paints > before);
}

void LevelDisplayTest::eventLists_data()
{
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QList<int>>("columns");
    QList<int> none(18, 0);
    QList<int> three = none;
    three[1] = 10;
    three[3] = 20;
    three[5] = 30;
    QList<int> ten = three;
    ten[17] = 99;
    QTest::newRow("empty list") << QList<int>() << none;
    QTest::newRow("three entries") << QList<int>({10, 20, 30}) << three;
    QTest::newRow("ten entries") << QList<int>({10, 20, 30, 0, 0, 0, 0, 0, 0, 99}) << ten;
    QTest::newRow("twelve entries")
        << QList<int>({10, 20, 30, 0, 0, 0, 0, 0, 0, 99, 77, 77}) << ten;
    QList<int> capped = none;
    capped[1] = 100;
    QTest::newRow("out of range") << QList<int>({250, -5}) << capped;
}

void LevelDisplayTest::eventLists()
{
    QFETCH(QList<int>, levels);
    QFETCH(QList<int>, columns);
    SpectrumAnalyzer display(host->widget());
    SpectrumChangedEvent event(levels);
    QVERIFY(display.event(&event));
    QCOMPARE(allLevels(&display), columns);
    // Every event flips the toggle, an empty one as well.
    QVERIFY(SpectrumAnalyzer::columnToggle());
}

void LevelDisplayTest::otherEventsAsPlainWidget()
{
    SpectrumAnalyzer display(host->widget());
    // The picture cache's event shares the number.
    QEvent plain(QEvent::Type(1000));
    QWidget plainWidget;
    QCOMPARE(QCoreApplication::sendEvent(&display, &plain),
        QCoreApplication::sendEvent(&plainWidget, &plain));
    QVERIFY(!SpectrumAnalyzer::columnToggle());
    QEvent enter(QEvent::Show);
    display.event(&enter);
    QCOMPARE(allLevels(&display), QList<int>(18, 0));
}

void LevelDisplayTest::speakerRaisesLevelsOnGuiThread()
{
    cWavOutput speaker(cWavOutput::SilentUnpacedRoute);
    auto *display = new SpectrumAnalyzer(host->widget());
    display->attach(&speaker);
    QCOMPARE(speaker.m_eventReceiver, display);
    std::thread engine([&speaker] {
        speakertest::PcmSource source;
        speaker.Init();
        source.feedTone(speaker, 1000.0, 0.5, 16384, 4096);
    });
    engine.join();
    // Band 5 (1 kHz) lies in columns 8 and 9.
    QTRY_VERIFY(display->level(8) > 0 || display->level(9) > 0);
    delete display;
    QCOMPARE(speaker.m_eventReceiver, nullptr);
}

// A minimised window's display asks the speaker for no levels, so playing wakes the GUI thread
// for none; once the window is back the levels come again.
void LevelDisplayTest::speakerPostsNoLevelsWhileWindowMinimised()
{
    cWavOutput speaker(cWavOutput::SilentUnpacedRoute);
    auto *display = new SpectrumAnalyzer(host->widget());
    display->setPos(QPoint(0, 0));
    display->show();
    display->attach(&speaker);
    host->widget()->showMinimized();
    QTRY_VERIFY(host->widget()->isMinimized());
    std::thread minimised([&speaker] {
        speakertest::PcmSource source;
        speaker.Init();
        source.feedTone(speaker, 1000.0, 0.5, 16384, 4096);
    });
    minimised.join();
    QCoreApplication::sendPostedEvents(display, SpectrumChangedEvent::SpectrumChanged);
    QCOMPARE(allLevels(display), QList<int>(SpectrumAnalyzer::ColumnCount, 0));

    host->widget()->showNormal();
    QTRY_VERIFY(!host->widget()->isMinimized());
    std::thread shown([&speaker] {
        speakertest::PcmSource source;
        source.feedTone(speaker, 1000.0, 0.5, 16384, 4096);
    });
    shown.join();
    QTRY_VERIFY(display->level(8) > 0 || display->level(9) > 0);
    delete display;
}

void LevelDisplayTest::displayDestroyedWhilePlaying()
{
    cWavOutput speaker(cWavOutput::SilentUnpacedRoute);
    std::atomic<bool> stop {false};
    std::atomic<int> chunks {0};
    auto *display = new SpectrumAnalyzer(host->widget());
    display->attach(&speaker);
    std::thread engine([&] {
        speakertest::PcmSource source;
        speaker.Init();
        while (!stop) {
            source.feedTone(speaker, 440.0, 0.5, 1024, 1024);
            ++chunks;
        }
    });
    QTRY_VERIFY(chunks > 20);
    QCoreApplication::processEvents();
    delete display;
    const int atDeletion = chunks;
    QTRY_VERIFY(chunks > atDeletion + 20);
    stop = true;
    engine.join();
    // Whatever was posted before the deletion went with the display.
    QCoreApplication::processEvents();
    QCOMPARE(speaker.m_eventReceiver, nullptr);
}

void LevelDisplayTest::goingWidgetLeavesFocusOrder()
{
    FocusShell shell;
    ShellLink::install(&shell);
    auto *display = new SpectrumAnalyzer(host->widget());
    QWidget *asWidget = display;
    delete display;
    ShellLink::install(nullptr);
    QCOMPARE(shell.removed, QList<QWidget *>({asWidget}));
}

VELMORA_TEST_MAIN(LevelDisplayTest)
#include "tst_leveldisplay.moc"

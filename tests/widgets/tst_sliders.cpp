#include "StoreInstance.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "playback/cChannelPlayer.h"
#include "widgets/ShellLink.h"
#include "widgets/Timebar.h"
#include "widgets/TooltipPopup.h"
#include "widgets/Volume.h"
#include "widgets/cloudStatusImg.h"
#include "widgets/equilizerSlider.h"
#include "widgets/progress.h"

#include <QSignalSpy>

using namespace velmora::test;

namespace
{

// Which resource the pixel shows ("-" for none); the synthetic skin colours a plain picture in
// five bands, so the frame part says nothing here.
QString skinId(const QImage &image, int x, int y)
{
    return skinPixel(image, x, y).section(QLatin1Char('/'), 0, 0);
}

// The shell as the sliders see it: a current channel player and the volume changes it got.
class SliderShell : public ShellLink
{
public:
    cChannelPlayer *currentChannelPlayer() const override { return player; }
    void OnVolumeChanged(int value) override { volumes << value; }

    // Null means that no channel is playing; init() puts it back, since tests point it at players
    // on their own stack.
    cChannelPlayer *player = nullptr;
    QList<int> volumes;
};

void sendDrag(QWidget *w, QPoint pos)
{
    // A move changes no button, hence NoButton, but the left one is given as held, which makes
    // this a drag. Sending the event directly also allows positions outside the widget and
    // delivers it before the function returns.
    QMouseEvent move(
        QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace

class SlidersTest : public QObject, public WidgetFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_store = std::make_unique<StoreInstance>(); }
    void init()
    {
        setUp();
        ShellLink::install(&m_shell);
        m_shell.volumes.clear();
        m_shell.player = nullptr;
    }
    void cleanup()
    {
        // Removed before the host goes down, because the shell's player pointer may still refer to
        // a local player of the finished test.
        ShellLink::install(nullptr);
        tearDown();
    }

    void equaliserValueFromPointer_data();
    void equaliserValueFromPointer();
    void equaliserBandGrowsFromBottom();
    void progressFill_data();
    void progressFill();
    void timebarClickRequestsSeek_data();
    void timebarClickRequestsSeek();
    void timebarFollowsPlayer();
    void timebarRepeatedEnablingLinksOnce();
    void timebarNewPlayerReplacesOldLink();
    void timebarTooltip();
    void timebarPaint();
    void volumeFromPointer();
    void volumePaint();
    void volumeStoresLastValue();
    void cloudValues_data();
    void cloudValues();
    void cloudPaint();

private:
    std::unique_ptr<StoreInstance> m_store;
    SliderShell m_shell;
};

void SlidersTest::equaliserValueFromPointer_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("drag");
    QTest::addColumn<int>("value");
    // The scale runs from 360 at the top to 0 at the bottom over 100 pixels: y 50 gives 360 * 50 /
    // 100 = 180.
    QTest::newRow("press at top") << 0 << false << 360;
    QTest::newRow("press halfway") << 50 << false << 180;
    QTest::newRow("drag halfway") << 50 << true << 180;
    // Carried on below the edge, y 150 would give -180, and y -40 in the next row 504; both are
    // held to the range.
    QTest::newRow("drag below bottom clamps") << 150 << true << 0;
    QTest::newRow("drag above top clamps") << -40 << true << 360;
}

void SlidersTest::equaliserValueFromPointer()
{
    QFETCH(int, y);
    QFETCH(bool, drag);
    QFETCH(int, value);
    auto *slider = new equilizerSlider(host->widget(), Qt::Vertical);
    slider->move(10, 10);
    slider->show();
    QCOMPARE(slider->size(), QSize(20, 100));
    QCOMPARE(slider->value(), 360);
    // None of the data rows expects 90, so a pointer event that was ignored would be noticed.
    slider->setValue(90);
    if (drag) {
        // A drag starts with a press near the bottom, away from the values that the drag rows
        // expect.
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(5, 99));
        sendDrag(slider, QPoint(5, y));
    } else {
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(5, y));
    }
    QCOMPARE(slider->value(), value);
}

void SlidersTest::equaliserBandGrowsFromBottom()
{
    auto *slider = new equilizerSlider(host->widget(), Qt::Vertical);
    slider->setValue(180); // 50 of 100 pixels
    const QImage image = grabWidget(slider);
    // The level covers half of the height, so 327 is the empty part above row 50 and 326 the fill
    // from there down.
    QCOMPARE(skinId(image, 5, 40), QStringLiteral("327"));
    QCOMPARE(skinId(image, 5, 50), QStringLiteral("326"));
    QCOMPARE(skinId(image, 5, 98), QStringLiteral("326"));
    // The fill is one row short of the level.
    QCOMPARE(skinId(image, 5, 99), QStringLiteral("327"));
    slider->setValue(0);
    QCOMPARE(skinId(grabWidget(slider, "empty"), 5, 99), QStringLiteral("327"));
}

void SlidersTest::progressFill_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("fillEnd");
    // With an empty range there is no ratio to compute, and the bar has to stay unfilled.
    QTest::newRow("empty range") << 0 << 0 << 0;
    // The bar is 50 pixels wide, so the fill ends at 50 * 50 / 100 = 25, the first column that is
    // not filled.
    QTest::newRow("half") << 100 << 50 << 25;
    QTest::newRow("full") << 10 << 10 << 50;
    QTest::newRow("none yet") << 10 << 0 << 0;
}

void SlidersTest::progressFill()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, fillEnd);
    auto *bar = new progress(208, 209, host->widget(), Qt::Horizontal);
    QCOMPARE(bar->geometry(), QRect(0, 0, 50, 10));
    QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
    bar->setRange(0, maximum);
    bar->setValue(value);
    const QImage image = grabWidget(bar);
    // Goes through every column, so a gap in the fill or an edge that is off by one pixel fails.
    for (int x = 0; x < 50; ++x)
        QCOMPARE(skinId(image, x, 5), QString(x < fillEnd ? "209" : "208"));
}

void SlidersTest::timebarClickRequestsSeek_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("second");
    QTest::newRow("left end") << 0 << 0;
    QTest::newRow("middle") << 50 << 300;
    // The last pixel is 99 of 100, giving 99 * 600 / 100 = 594; a click inside the bar does not
    // reach 600.
    QTest::newRow("right end") << 99 << 594;
}

void SlidersTest::timebarClickRequestsSeek()
{
    QFETCH(int, x);
    QFETCH(int, second);
    auto *bar = new Timebar(host->widget(), Qt::Horizontal);
    bar->show();
    bar->setEnabled(true);
    bar->setRange(0, 600);
    bar->setValue(30);
    QSignalSpy seeks(bar, &Timebar::MoveToTime);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, 4));
    QCOMPARE(seeks.size(), 1);
    QCOMPARE(seeks.at(0).at(0).toInt(), second);
    // A click only asks for the new position. The bar itself moves when the player reports its
    // time.
    QCOMPARE(bar->value(), 30);
}

void SlidersTest::timebarFollowsPlayer()
{
    cChannelPlayer player;
    m_shell.player = &player;
    auto *bar = new Timebar(host->widget(), Qt::Horizontal);
    bar->show();
    bar->setRange(0, 1000);
    // Calls the base class directly, so the bar is disabled without Timebar's own setEnabled()
    // running; the next line then enables it through that function and links the player.
    bar->QWidget::setEnabled(false);
    bar->setEnabled(true);
    QVERIFY(bar->hasMouseTracking());

    host->enter(bar);
    QTest::mouseMove(bar, QPoint(20, 4));
    // A guarded pointer, because the popup is destroyed later in this test.
    QPointer<TooltipPopup> tip = bar->toolTipPopup();
    QVERIFY(tip);
    QSignalSpy seeks(bar, &Timebar::MoveToTime);
    QObject seekTarget;
    connect(bar, &Timebar::MoveToTime, &seekTarget, [] {});

    // A total length of 0 means there is nothing to seek in: the bar disables itself, falls back
    // to a range ending at 1 and drops its tooltip.
    Q_EMIT player.TimeChanged(30, 0);
    QVERIFY(!bar->isEnabled());
    QVERIFY(!bar->hasMouseTracking());
    QCOMPARE(bar->maximum(), 1);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!bar->toolTipPopup());
    QTRY_VERIFY(!tip);
    // The bar's own signals were dropped, the player's stays.
    QVERIFY(!disconnect(bar, &Timebar::MoveToTime, &seekTarget, nullptr));

    // A repeated zero length leaves the bar disabled. It still has to listen, since the next
    // report with a real length enables it again.
    Q_EMIT player.TimeChanged(30, 0);
    QVERIFY(!bar->isEnabled());

    Q_EMIT player.TimeChanged(30, 600);
    QVERIFY(bar->isEnabled());
    QVERIFY(bar->hasMouseTracking());
    QCOMPARE(bar->maximum(), 600);
    QCOMPARE(bar->value(), 30);
    QCOMPARE(seeks.size(), 0);
}

void SlidersTest::timebarRepeatedEnablingLinksOnce()
{
    cChannelPlayer player;
    m_shell.player = &player;
    auto *bar = new Timebar(host->widget(), Qt::Horizontal);
    for (int i = 0; i < 5; ++i) {
        bar->setEnabled(true);
        bar->setEnabled(false);
    }
    // The loop ends with setEnabled(false), so success here shows that disabling keeps the player
    // linked. After that, the second call must find no connection left.
    QVERIFY(disconnect(&player, &cChannelPlayer::TimeChanged, bar, &Timebar::OnTimeChanged));
    QVERIFY(!disconnect(&player, &cChannelPlayer::TimeChanged, bar, &Timebar::OnTimeChanged));
}

void SlidersTest::timebarNewPlayerReplacesOldLink()
{
    cChannelPlayer first;
    cChannelPlayer second;
    auto *bar = new Timebar(host->widget(), Qt::Horizontal);
    m_shell.player = &first;
    bar->setEnabled(true);
    m_shell.player = &second;
    bar->setEnabled(true);
    // The first player was replaced when the bar was enabled again, so its report must have no
    // effect.
    Q_EMIT first.TimeChanged(10, 100);
    QCOMPARE(bar->maximum(), 99); // QSlider's default range: untouched
    Q_EMIT second.TimeChanged(20, 200);
    QCOMPARE(bar->maximum(), 200);
    QCOMPARE(bar->value(), 20);

    // Without a player, enabling links nothing and still enables.
    m_shell.player = nullptr;
    bar->setEnabled(false);
    bar->setEnabled(true);
    QVERIFY(bar->isEnabled());
    // The second player's link is gone as well: enabling without a player removes the old link,
    // and the maximum stays at 200 instead of becoming 50.
    Q_EMIT second.TimeChanged(5, 50);
    QCOMPARE(bar->maximum(), 200);
}

void SlidersTest::timebarTooltip()
{
    // 3725 seconds are 3600 + 120 + 5. Whole days are left out, so a day and 61 seconds reads as
    // one minute and one second.
    QCOMPARE(Timebar::timeText(3725), QStringLiteral("01:02:05"));
    QCOMPARE(Timebar::timeText(0), QStringLiteral("00:00:00"));
    QCOMPARE(Timebar::timeText(86400 + 61), QStringLiteral("00:01:01"));

    auto *bar = new Timebar(host->widget(), Qt::Horizontal);
    bar->move(50, 100);
    bar->show();
    bar->setEnabled(true);
    // Chosen so that the middle of the bar falls on the time checked above: 50 * 7450 / 100 =
    // 3725.
    bar->setRange(0, 7450);
    QSignalSpy overs(bar, &Timebar::moveOverTimeBar);
    host->enter(bar);
    QTest::mouseMove(bar, QPoint(50, 4));
    QPointer<TooltipPopup> tip = bar->toolTipPopup();
    QVERIFY(tip);
    QCOMPARE(tip->text(), QStringLiteral("01:02:05"));
    QCOMPARE(tip->parentWidget(), host->widget());
    // The popup moves left by the same share of its width as the pointer has covered of the bar:
    // half at the middle, nothing at the left end. It thus starts flush with the bar's left edge
    // and does not run past it.
    const int shift = tip->calculatedSize().width() * 50 / 100;
    // The popup is a child of the host, so the bar's own position of 50, 100 is part of the
    // result; the popup sits 16 pixels higher.
    QCOMPARE(tip->pos(), QPoint(50 + 50 - shift, 100 - 16));
    QVERIFY(!overs.isEmpty());

    QTest::mouseMove(bar, QPoint(0, 4));
    // Moving on reuses the same popup, with a new text and place.
    QCOMPARE(bar->toolTipPopup(), tip.data());
    QCOMPARE(tip->text(), QStringLiteral("00:00:00"));
    QCOMPARE(tip->pos(), QPoint(50, 100 - 16));

    host->leave();
    // The bar lets go of the popup at once, while the object itself may be destroyed a little
    // later.
    QVERIFY(!bar->toolTipPopup());
    QTRY_VERIFY(!tip);
}

void SlidersTest::timebarPaint()
{
    auto *bar = new Timebar(host->widget(), Qt::Horizontal);
    bar->setEnabled(true);
    bar->setRange(0, 100);
    bar->setValue(40);
    QImage image = grabWidget(bar, "enabled");
    // With 40 of 100 on 100 pixels, column 39 is the last one played (188) and column 40 the first
    // one open (189).
    QCOMPARE(skinId(image, 39, 4), QStringLiteral("188"));
    QCOMPARE(skinId(image, 40, 4), QStringLiteral("189"));
    bar->setRange(0, 0);
    QCOMPARE(skinId(grabWidget(bar, "empty"), 0, 4), QStringLiteral("189"));
    bar->setEnabled(false);
    bar->setRange(0, 100);
    // Set again because the empty range above had forced the value to 0. Column 10 would be in the
    // played part if the bar were enabled.
    bar->setValue(40);
    QCOMPARE(skinId(grabWidget(bar, "disabled"), 10, 4), QStringLiteral("242"));
}

void SlidersTest::volumeFromPointer()
{
    auto *volume = new Volume(host->widget(), Qt::Horizontal);
    volume->show();
    QCOMPARE(volume->geometry(), QRect(0, 0, 101, 16));
    QCOMPARE(volume->value(), 100);
    QCOMPARE(volume->accessibleName(), QStringLiteral("Lautstärke"));
    QTest::mousePress(volume, Qt::LeftButton, {}, QPoint(50, 8));
    // The value is one less than the x position: 50 gives 49 and 20 gives 19. Positions far to the
    // right stop at 100.
    QCOMPARE(volume->value(), 49);
    sendDrag(volume, QPoint(20, 8));
    QCOMPARE(volume->value(), 19);
    sendDrag(volume, QPoint(300, 8));
    QCOMPARE(volume->value(), 100);
    // The shell hears of each of the three pointer changes, in order, and not of the value the
    // slider started with.
    QCOMPARE(m_shell.volumes, QList<int>({49, 19, 100}));
    // A move without the button changes nothing.
    QTest::mouseRelease(volume, Qt::LeftButton, {}, QPoint(100, 8));
    QCOMPARE(volume->value(), 100);
    QTest::mouseMove(volume, QPoint(5, 8));
    QCOMPARE(volume->value(), 100);
}

void SlidersTest::volumePaint()
{
    auto *volume = new Volume(host->widget(), Qt::Horizontal);
    volume->setValue(50);
    const QImage image = grabWidget(volume);
    // Left of the level the bar shows 143, right of it 142. Near the top edge there is just the
    // handle (187), and elsewhere that row has no picture at all.
    QCOMPARE(skinId(image, 20, 5), QStringLiteral("143"));
    QCOMPARE(skinId(image, 70, 5), QStringLiteral("142"));
    QCOMPARE(skinId(image, 55, 1), QStringLiteral("187"));
    QCOMPARE(skinId(image, 70, 1), QStringLiteral("-"));
}

void SlidersTest::volumeStoresLastValue()
{
    // Empties the setting first, so the 35 read below must come from this test.
    m_store->db()->SetDBSettings(QStringLiteral("lastVolume"), QString(), true);
    {
        // The inner block matters: the value is written when the slider is destroyed, so it has to
        // go before the setting is read.
        Volume volume(nullptr, Qt::Horizontal);
        volume.setValue(35);
    }
    QCOMPARE(
        m_store->db()->GetDBSettings(QStringLiteral("lastVolume"), true), QStringLiteral("35"));
    const QVariant stored =
        m_store->scalar(QStringLiteral("select value from sys_val where key='lastVolume'"));
    // Checks that a row was found at all; without it, the next comparison would also pass for a
    // missing one. The table must hold the value in another form than the plain 35 that
    // GetDBSettings() returns.
    QVERIFY(stored.isValid());
    QVERIFY(stored.toString() != QStringLiteral("35"));
}

void SlidersTest::cloudValues_data()
{
    QTest::addColumn<int>("used");
    QTest::addColumn<int>("planned");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("hasData");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("plannedAfter");
    QTest::addColumn<bool>("over");
    // The used part is cut to the maximum first, which leaves no room for the planned part.
    QTest::newRow("used beyond maximum") << 120 << 60 << 100 << true << 100 << 0 << true;
    // 50 + 80 is 130, so the planned part is cut to the 50 that remain and the bar counts as over
    // its limit.
    QTest::newRow("planned beyond maximum") << 50 << 80 << 100 << true << 50 << 50 << true;
    QTest::newRow("within") << 20 << 30 << 100 << true << 20 << 30 << false;
    // 40 + 60 reaches the maximum without passing it, which is not over the limit.
    QTest::newRow("exactly full") << 40 << 60 << 100 << true << 40 << 60 << false;
    // Without a maximum the used value shows as 0, while the planned time is kept uncut.
    QTest::newRow("no maximum") << 10 << 10 << 0 << false << 0 << 10 << false;
}

void SlidersTest::cloudValues()
{
    QFETCH(int, used);
    QFETCH(int, planned);
    QFETCH(int, maximum);
    QFETCH(bool, hasData);
    QFETCH(int, value);
    QFETCH(int, plannedAfter);
    QFETCH(bool, over);
    cloudStatusImg bar(344, 345, 346, 347, nullptr, Qt::Horizontal);
    QVERIFY(!bar.isEnabled());
    QCOMPARE(bar.geometry(), QRect(0, 0, 60, 10));
    bar.OnValueChanged(used, planned, maximum);
    QCOMPARE(bar.hasData(), hasData);
    QCOMPARE(bar.value(), value);
    QCOMPARE(bar.plannedTime(), plannedAfter);
    QCOMPARE(bar.isOverLimit(), over);
}

void SlidersTest::cloudPaint()
{
    auto *bar = new cloudStatusImg(344, 345, 346, 347, host->widget(), Qt::Horizontal);
    QImage image = grabWidget(bar, "placeholder");
    // Until values arrive a placeholder is drawn; its id, 343, is not among the four given to the
    // constructor.
    QCOMPARE(skinId(image, 5, 5), QStringLiteral("343"));

    bar->OnValueChanged(50, 80, 100);
    image = grabWidget(bar, "over");
    QCOMPARE(skinId(image, 10, 5), QStringLiteral("345"));
    QCOMPARE(skinId(image, 30, 5), QStringLiteral("346"));
    // The right end carries the mark for being over the limit. In the next case, within the limit,
    // the same pixel stays empty.
    QCOMPARE(skinId(image, 55, 5), QStringLiteral("347"));

    bar->OnValueChanged(10, 10, 100);
    image = grabWidget(bar, "within");
    // From left to right come the used part, the planned part and the free rest.
    QCOMPARE(skinId(image, 4, 5), QStringLiteral("345"));
    QCOMPARE(skinId(image, 7, 5), QStringLiteral("346"));
    QCOMPARE(skinId(image, 20, 5), QStringLiteral("344"));
    QCOMPARE(skinId(image, 55, 5), QStringLiteral("-"));

    // A maximum of 0 takes the bar back to its placeholder, even after it has shown real values.
    bar->OnValueChanged(10, 10, 0);
    QCOMPARE(skinId(grabWidget(bar, "cleared"), 5, 5), QStringLiteral("343"));
}

VELMORA_TEST_MAIN(SlidersTest)
#include "tst_sliders.moc"

// The player bar and the main view's action panel as the shipped skin draws them in the real
// window: the transport buttons stand apart and take presses only on what they draw, and every
// action of the panels shows a pictogram of its own.

#include "Gallery.h"
#include "HostSlots.h"
#include "PlayerWindowKit.h"
#include "TestMain.h"

#include "playback/PlayerControl.h"
#include "recording/PowerControl.h"
#include "shell/PlayerView.h"
#include "widgets/Button.h"
#include "widgets/HoverWidget.h"
#include "widgets/Label.h"
#include "widgets/cResourceManager.h"

#include <QApplication>
#include <QMap>
#include <QScopeGuard>
#include <QWindow>

using namespace velmora::test;

namespace
{
constexpr int kStation = 4711;
constexpr int kFavourite = 4712;
constexpr int kGuideEntry = 9000;
constexpr int kPlanned = 9001;
constexpr int kRecorded = 9002;
constexpr int kCloudPlanned = 7001;
constexpr int kCloudFinished = 7002;
constexpr int kCloudCopied = 7003;
constexpr int kPodcast = 8001;

using Ids = QList<int>;

// The pixels with any alpha, as a region of `image`'s coordinates.
QRegion drawnPixels(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QRegion region;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                region += QRect(x, y, 1, 1);
        }
    }
    return region;
}

QString where(const QRegion &region)
{
    const QRect r = region.boundingRect();
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Why `icon` does not pass as a drawn pictogram, empty when it does: enough of its box is
// covered and the covered part spans at least half the box one way (no stray dot), yet a good
// share stays clear (a pictogram, not a filled plate).
QString notAPictogram(const QImage &picture)
{
    if (picture.isNull())
        return QStringLiteral("no picture");
    const QImage icon = picture.convertToFormat(QImage::Format_ARGB32);
    const int area = icon.width() * icon.height();
    int covered = 0, clear = 0;
    QRect span;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const int alpha = qAlpha(icon.pixel(x, y));
            if (alpha == 0)
                ++clear;
            if (alpha > 64) {
                ++covered;
                span |= QRect(x, y, 1, 1);
            }
        }
    }
    if (covered * 100 < area * 15)
        return QStringLiteral("%1 of %2 pixels drawn").arg(covered).arg(area);
    if (span.width() * 2 < icon.width() && span.height() * 2 < icon.height())
        return QStringLiteral("drawn only in %1x%2").arg(span.width()).arg(span.height());
    if (clear * 100 < area * 20)
        return QStringLiteral("only %1 of %2 pixels clear").arg(clear).arg(area);
    return QString();
}

// Two pictures that a user could not tell apart: same size and nearly every pixel the same.
bool alike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            if (qAbs(qAlpha(p) - qAlpha(q)) > 40 || qAbs(qRed(p) - qRed(q)) > 40 ||
                qAbs(qGreen(p) - qGreen(q)) > 40 || qAbs(qBlue(p) - qBlue(q)) > 40)
                ++differing;
        }
    }
    return differing < 8;
}

} // namespace

class PlayerBarTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    QuietPower m_power;
    Player *m_player = nullptr;

    QWindow *window() const { return m_player->windowHandle(); }
    PlayerView *view() const { return m_player->mainView; }
    Button *button(int id) const { return view()->GetButton(id); }

    static Ids transportIds()
    {
        return {PlayerControl::PauseButton, PlayerControl::PlayButton, PlayerControl::StopButton,
            PlayerControl::RecordButton, PlayerControl::BackButton, PlayerControl::ForwardButton,
            PlayerControl::MuteButton};
    }

    // Everything `b` paints in any of its five looks, in the main view's coordinates.
    static QRegion drawnShape(Button *b)
    {
        const ButtonState before = b->state();
        QRegion shape;
        for (int look = 0; look <= 4; ++look) {
            b->setState(ButtonState(QFlag(look)));
            QImage painted(b->size(), QImage::Format_ARGB32_Premultiplied);
            painted.fill(Qt::transparent);
            b->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
            shape += drawnPixels(painted);
        }
        b->setState(before);
        return shape.translated(b->pos());
    }

    // The window's point for `p` of the main view.
    QPoint inWindow(const QPoint &p) const { return view()->mapTo(m_player, p); }

    void clickAt(const QPoint &pos)
    {
        QTest::mouseMove(window(), pos);
        QTest::mousePress(window(), Qt::LeftButton, {}, pos);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, pos);
        QCoreApplication::processEvents();
    }

    void showPlayType(int type)
    {
        PlayerControl::instance()->setPlayTyp(PlayerControl::playtyp(type));
        // The bar takes the new look in its own time: back and forward stand in for record while
        // files play.
        const bool files = type == PlayerControl::LocalFile;
        QTRY_VERIFY_WITH_TIMEOUT(button(PlayerControl::BackButton)->isVisible() == files &&
                button(PlayerControl::RecordButton)->isVisible() == !files,
            10000);
        QCoreApplication::processEvents();
        // A focused button that hides hands the focus on; the next one's focus frame is not art.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_kit.prepareWithHosts(this, &m_power))
            return;
        // One item of every kind and state the main view's action panel offers actions for.
        for (int station : {kStation, kFavourite}) {
            QVERIFY(m_kit.exec(QStringLiteral("insert or replace into rdb_stations (id, name) "
                                              "values (?, 'Testsender')"),
                {station}));
            QVERIFY(m_kit.exec(QStringLiteral("insert or replace into rdb_channels (id, "
                                              "station_id, name, changetime) values (?, ?, "
                                              "'Live', '')"),
                {station, station}));
        }
        QVERIFY(
            m_kit.exec(QStringLiteral("insert into rdb_favoriten (id) values (?)"), {kFavourite}));
        const QList<std::pair<int, int>> broadcasts {
            {kGuideEntry, 0}, {kPlanned, 1}, {kRecorded, 2}};
        for (const auto &[id, status] : broadcasts) {
            QVERIFY(m_kit.exec(QStringLiteral("insert into pdb_sendungen (id, channel_id, "
                                              "sendung_id, datum, dauer, sendung_name, status, "
                                              "homepage) values (?, ?, ?, ?, 600, 'Hörspiel', ?, "
                                              "?)"),
                {id, kStation, 500 + id,
                    // What is still to come lies far ahead: the start-up tidies past entries.
                    status == 2 ? QStringLiteral("2026-11-01T10:00:00")
                                : QStringLiteral("2099-11-01T10:00:00"),
                    status,
                    id == kGuideEntry ? QStringLiteral("https://example.org/") : QString()}));
        }
        QVERIFY(m_kit.exec(QStringLiteral("insert into rel_sendungen_dateien (sendungen_id, "
                                          "dateiname, index_nr) values (?, '/nowhere/a.mp3', 0)"),
            {kRecorded}));
        const QList<std::pair<int, int>> clouds {
            {kCloudPlanned, 4}, {kCloudFinished, 6}, {kCloudCopied, 6}};
        for (const auto &[id, status] : clouds) {
            QVERIFY(m_kit.exec(QStringLiteral("insert or replace into pdb_cloud_recordings (id, "
                                              "status, sendung_id, sendung_name, datum, dauer) "
                                              "values (?, ?, 777, 'Wolke', "
                                              "'2026-11-01T20:00:00', 60)"),
                {id, status}));
        }
        QVERIFY(m_kit.exec(QStringLiteral("insert into rel_cloud_lokale_sendung values (?, ?)"),
            {kCloudCopied, kRecorded}));
        QVERIFY(m_kit.exec(QStringLiteral("insert into pdb_podcasts (id, url, titel, homepage, "
                                          "podcast_status) values (?, 'http://127.0.0.1:9/feed', "
                                          "'Hörstunde', 'https://example.org/', 1)"),
            {kPodcast}));
        Database::instance()->SetDBSettings(
            QStringLiteral("ErsterStart"), QStringLiteral("1"), true);
        m_kit.showWindow();
        if (QTest::currentTestFailed())
            return;
        m_player = m_kit.player;
        m_player->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_player));
    }

    void cleanupTestCase() { resetHostSlots(); }

    void cleanup()
    {
        if (!m_player)
            return;
        showPlayType(PlayerControl::Live);
        // The pointer rests on the bare background: the pictures show the buttons untouched.
        QTest::mouseMove(window(), inWindow(QPoint(5, view()->height() - 5)));
        QCoreApplication::processEvents();
    }

    // The buttons shown together never share a drawn pixel, in any of their looks: a station
    // shows record, a list of files back and forward in its place.
    void transportShapesStandApart_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Ids>("shown");
        QTest::newRow("station") << int(PlayerControl::Live)
                                 << Ids {PlayerControl::PauseButton, PlayerControl::PlayButton,
                                        PlayerControl::StopButton, PlayerControl::RecordButton,
                                        PlayerControl::MuteButton};
        QTest::newRow("files") << int(PlayerControl::LocalFile)
                               << Ids {PlayerControl::PauseButton, PlayerControl::PlayButton,
                                      PlayerControl::StopButton, PlayerControl::BackButton,
                                      PlayerControl::ForwardButton, PlayerControl::MuteButton};
    }
    void transportShapesStandApart()
    {
        QFETCH(int, type);
        QFETCH(Ids, shown);
        showPlayType(type);
        QMap<int, QRegion> shapes;
        for (int id : transportIds()) {
            Button *b = button(id);
            QVERIFY(b);
            QCOMPARE(b->isVisible(), shown.contains(id));
            if (!shown.contains(id))
                continue;
            shapes.insert(id, drawnShape(b));
            QVERIFY2(!shapes[id].isEmpty(), qPrintable(QString::number(id)));
        }
        for (auto a = shapes.cbegin(); a != shapes.cend(); ++a) {
            for (auto b = std::next(a); b != shapes.cend(); ++b) {
                const QRegion shared = a.value().intersected(b.value());
                QVERIFY2(shared.isEmpty(),
                    qPrintable(QStringLiteral("buttons %1 and %2 share %3")
                                   .arg(a.key())
                                   .arg(b.key())
                                   .arg(where(shared))));
            }
        }
        QRect bar;
        for (const QRegion &shape : std::as_const(shapes))
            bar |= shape.boundingRect();
        saveToGallery(view()->grab(bar.adjusted(-24, -24, 24, 24)).toImage());
    }

    // A press on a clear corner of a button's frame reaches neither it nor a neighbour whose
    // frame lies there too; a press on what it draws presses it alone.
    void pressesOnlyWhereTheButtonDraws_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("id");
        QTest::newRow("pause") << int(PlayerControl::Live) << int(PlayerControl::PauseButton);
        QTest::newRow("play") << int(PlayerControl::Live) << int(PlayerControl::PlayButton);
        QTest::newRow("stop") << int(PlayerControl::Live) << int(PlayerControl::StopButton);
        QTest::newRow("record") << int(PlayerControl::Live) << int(PlayerControl::RecordButton);
        QTest::newRow("back") << int(PlayerControl::LocalFile) << int(PlayerControl::BackButton);
        QTest::newRow("forward") << int(PlayerControl::LocalFile)
                                 << int(PlayerControl::ForwardButton);
        QTest::newRow("mute") << int(PlayerControl::Live) << int(PlayerControl::MuteButton);
    }
    void pressesOnlyWhereTheButtonDraws()
    {
        QFETCH(int, type);
        QFETCH(int, id);
        showPlayType(type);
        // The presses stay with the buttons: nothing starts to play or to record.
        QList<Button *> shown;
        for (int other : transportIds()) {
            if (button(other)->isVisible())
                shown << button(other);
        }
        PlayerControl *control = PlayerControl::instance();
        for (Button *b : std::as_const(shown))
            disconnect(b, &Button::clicked, control, &PlayerControl::on_btn_pressed);
        const auto reconnect = qScopeGuard([&] {
            for (Button *b : std::as_const(shown))
                connect(b, &Button::clicked, control, &PlayerControl::on_btn_pressed);
        });
        QMap<Button *, std::shared_ptr<QSignalSpy>> pressed;
        QRegion drawn;
        for (Button *b : std::as_const(shown)) {
            pressed.insert(b, std::make_shared<QSignalSpy>(b, &Button::clicked));
            drawn += drawnShape(b);
        }
        Button *target = button(id);
        const QRegion own = drawnShape(target);
        const auto nonePressed = [&] {
            for (const auto &spy : std::as_const(pressed)) {
                if (!spy->isEmpty())
                    return false;
            }
            return true;
        };

        const QRect frame = target->geometry();
        int corners = 0;
        for (const QPoint &corner :
            {frame.topLeft() + QPoint(1, 1), frame.topRight() + QPoint(-1, 1),
                frame.bottomLeft() + QPoint(1, -1), frame.bottomRight() + QPoint(-1, -1)}) {
            if (drawn.contains(corner))
                continue;
            ++corners;
            clickAt(inWindow(corner));
            QVERIFY2(nonePressed(),
                qPrintable(QStringLiteral("corner %1,%2").arg(corner.x()).arg(corner.y())));
            QVERIFY(!qobject_cast<Button *>(m_player->childAt(inWindow(corner))));
        }
        QVERIFY(corners > 0);

        const QPoint centre = own.boundingRect().center();
        QVERIFY(own.contains(centre));
        clickAt(inWindow(centre));
        for (auto it = pressed.cbegin(); it != pressed.cend(); ++it)
            QCOMPARE(it.value()->size(), it.key() == target ? 1 : 0);
        target->setState(target->state() & ~ButtonState(ButtonSelected));
    }

    // Every action of the main view's panels, for every kind and state of item, shows a drawn
    // pictogram; different pictograms can be told apart.
    void everyActionShowsItsOwnPictogram()
    {
        struct Panel {
            const char *name;
            int type;
            int id;
        };
        const QList<Panel> panels {{"station", PlayerControl::Live, kStation},
            {"favourite", PlayerControl::Live, kFavourite},
            {"guide", PlayerControl::Broadcast, kGuideEntry},
            {"planned", PlayerControl::Broadcast, kPlanned},
            {"recorded", PlayerControl::Broadcast, kRecorded},
            {"cloud_planned", PlayerControl::CloudRecording, kCloudPlanned},
            {"cloud_finished", PlayerControl::CloudRecording, kCloudFinished},
            {"cloud_copied", PlayerControl::CloudRecording, kCloudCopied},
            {"podcast", PlayerControl::PodcastEpisode, kPodcast}};
        cResourceManager *rm = cResourceManager::instance();
        // Each pictogram with the first action seen showing it.
        QMap<int, QString> firstUse;
        for (const Panel &panel : panels) {
            view()->initHoverWidget(panel.id, panel.type);
            HoverWidget *shown = view()->actionPanel();
            QVERIFY2(shown, panel.name);
            QVERIFY2(!shown->labels().isEmpty(), panel.name);
            view()->openHoverWidget();
            QTRY_COMPARE(shown->width(), HoverWidget::MaskedOpenWidth);
            for (Label *action : shown->labels()) {
                const QString name =
                    QLatin1String(panel.name) + QLatin1String(": ") + action->text();
                QVERIFY2(action->animation(), qPrintable(name));
                const int symbol = action->animation()->resourceId();
                const QString fault = notAPictogram(rm->GetResourceImage(symbol));
                QVERIFY2(fault.isEmpty(),
                    qPrintable(QStringLiteral("%1 (%2): %3").arg(name).arg(symbol).arg(fault)));
                if (!firstUse.contains(symbol))
                    firstUse.insert(symbol, name);
            }
            grabWidget(view(), QLatin1String(panel.name));
            shown->closeByKey();
        }
        for (auto a = firstUse.cbegin(); a != firstUse.cend(); ++a) {
            for (auto b = std::next(a); b != firstUse.cend(); ++b) {
                QVERIFY2(!alike(rm->GetResourceImage(a.key()), rm->GetResourceImage(b.key())),
                    qPrintable(a.value() + QLatin1String(" looks like ") + b.value()));
            }
        }
    }
};

VELMORA_TEST_MAIN(PlayerBarTest)
#include "tst_playerbar.moc"

// A week of recordings in the real main window, with the recording clock on an injected time and
// a loopback station: a second start during the start-up, a weekly rule whose first airing
// fails, a rule's renewal that plans an airing of the same day, a pause during an instant
// recording. Every airing that should be recorded ends with a file of its length, every row in
// the status it should have.
//
// The injected time jumps from airing to airing and runs with the wall clock during each one,
// so the week costs seconds: each airing lasts four.

#include "../playback/CountingSpeaker.h"
#include "AudioFixtures.h"
#include "PlayerWindowKit.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "core/PlayerHelpers.h"
#include "playback/PlayerControl.h"
#include "playback/cChannelPlayer.h"
#include "playback/cStreamPlayer.h"
#include "playback/engine/MAC_FileWrite.h"
#include "recording/RecordingControl.h"
#include "recording/cSendung.h"
#include "service/ServiceClock.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "store/Database.h"
#include "widgets/Button.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QShortcut>
#include <QSignalSpy>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

using namespace velmora::test;

namespace
{

// Monday, 4 March 2030.
const QDate kMonday(2030, 3, 4);
// Every airing lasts this long; the station sends this many bytes a second.
constexpr int kAiring = 4;
constexpr double kBytesPerSecond = 16000;

QDateTime on(int dayOffset, int hour, int minute = 0)
{
    return QDateTime(kMonday.addDays(dayOffset), QTime(hour, minute));
}

QVariant value(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(Database::instance()->connection());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

int statusOf(int id)
{
    const QVariant v = value(QStringLiteral("select status from pdb_sendungen where id = ?"), {id});
    return v.isValid() ? v.toInt() : -1;
}

// The seconds of sound a recording's files hold, at the station's pace.
double recordedSeconds(int id)
{
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("select dateiname from rel_sendungen_dateien where sendungen_id = ?"));
    q.addBindValue(id);
    qint64 bytes = 0;
    if (q.exec()) {
        while (q.next())
            bytes += QFileInfo(q.value(0).toString()).size();
    }
    return bytes / kBytesPerSecond;
}

} // namespace

class RecordingWeekTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    Player *m_player = nullptr;
    // Made in initTestCase: the speaker reaches the process-wide store, which must not exist before
    // the test's settings and in-memory credential store are in place.
    std::unique_ptr<CountingSpeaker> m_speaker;
    StreamServer m_server {600000};
    EncodedAudio m_mp3;
    int m_station = 880;

    RecordingControl *clock() { return RecordingControl::instance(); }

    // The keys of the window's own shortcuts, sorted.
    QStringList windowShortcuts() const
    {
        QStringList keys;
        for (const QShortcut *shortcut :
            m_player->findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly))
            keys << shortcut->key().toString(QKeySequence::PortableText);
        keys.sort();
        return keys;
    }
    const QStringList kShortcuts = [] {
        QStringList keys {
            "Ctrl+Home", "Ctrl+O", "Ctrl+L", "Esc", "Ctrl+P", "Ctrl+S", "Ctrl+R", "Ctrl+M"};
        keys.sort();
        return keys;
    }();
    Button *button(int id) { return m_player->mainView->GetButton(id); }
    void press(int id) { button(id)->firePressedEvent(); }

    void stationLive(bool live)
    {
        if (!live) {
            m_server.setRoute("/week.mp3", StreamServer::Response::page(404, "gone"));
            return;
        }
        StreamServer::Response stream = StreamServer::Response::audio(m_mp3.bytes, "audio/mpeg");
        stream.endless = true;
        stream.bytesPerSecond = kBytesPerSecond;
        stream.maxMs = 120000;
        m_server.setRoute("/week.mp3", stream);
    }

    // The injected time jumps to `when` and the clock ticks once.
    void jumpTo(const QDateTime &when)
    {
        ServiceClock::setNow(when);
        clock()->OnTimer();
    }

    // The injected time runs with the wall clock for `seconds`, the clock ticking as it would.
    void live(double seconds)
    {
        const QDateTime base = ServiceClock::now();
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < qint64(seconds * 1000)) {
            ServiceClock::setNow(base.addMSecs(elapsed.elapsed()));
            clock()->OnTimer();
            QTest::qWait(100);
        }
        ServiceClock::setNow(base.addMSecs(qint64(seconds * 1000)));
    }

    // A planned airing due now records for its length and is stored as recorded.
    void recordAiringAt(int id, const QDateTime &start)
    {
        jumpTo(start);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(id), int(cSendung::RecordingNow), 10000);
        live(kAiring + 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(id), int(cSendung::Recorded), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!Database::instance()->GetChannelPlayer(id), 10000);
    }

    // The stored length and the sound in the files both match the airing (what connecting
    // the stream took is missing at the start).
    void verifyRecorded(int id, int length)
    {
        QCOMPARE(statusOf(id), int(cSendung::Recorded));
        const int stored =
            value(QStringLiteral("select dauer from pdb_sendungen where id = ?"), {id}).toInt();
        QVERIFY2(stored >= length - 2 && stored <= length,
            qPrintable(QStringLiteral("id %1 stored %2 s").arg(id).arg(stored)));
        const double sound = recordedSeconds(id);
        QVERIFY2(sound >= length - 2.0 && sound <= length + 1.5,
            qPrintable(QStringLiteral("id %1 holds %2 s").arg(id).arg(sound)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_mp3 = AudioFixtures::encodeMp3(6.0);
        QVERIFY(m_mp3.ok);
        m_kit.prepare(this);
        if (QTest::currentTestFailed())
            return;
        m_speaker = std::make_unique<CountingSpeaker>();
        stationLive(true);

        // The start-up as main.cpp runs it, with a second start arriving in its middle: one
        // without arguments (a double click on the launcher) and one with a command.
        m_player = Player::instance();
        m_kit.bindWindow(m_player);
        m_player->setScreenArea([] { return QRect(0, 0, 1600, 1200); });
        m_player->setQuit([this] { ++m_kit.quits; });
        QSignalSpy shown(m_player, &Player::shownAtStart);
        QVERIFY(m_player->init());
        m_kit.player = m_player;
        PlayerControl::instance()->setSpeaker(m_speaker.get());
        m_kit.exec(QStringLiteral("insert or replace into rdb_stations (id, name) values (?, ?)"),
            {m_station, QStringLiteral("Wochenradio")});
        m_kit.exec(QStringLiteral("insert or replace into rdb_channels (id, station_id, name, "
                                  "changetime) values (?, ?, 'Live', '')"),
            {m_station, m_station});
        m_kit.exec(QStringLiteral("insert or replace into rdb_streams (id, channel_id, url, "
                                  "format_id, quality) values (?, ?, ?, 3, 100)"),
            {m_station * 10, m_station, m_server.url("/week.mp3").toString()});
        m_kit.exec(QStringLiteral("insert or replace into pdb_recording_settings (sendungen_id, "
                                  "runterfahren, anfang_verlaengern, ende_verlaengern, "
                                  "aufnahme_format, format_setting, schneiden) values (0, 0, 0, 0, "
                                  "0, 0, 0)"));

        m_player->OnLaterStart(QString());
        m_player->OnLaterStart(QStringLiteral("vlradio|channelid|%1").arg(m_station));
        QVERIFY(!m_player->isVisible());
        QVERIFY(shown.wait(10000));
        QCOMPARE(shown.count(), 1);
    }

    void cleanupTestCase() { ServiceClock::setNow(QDateTime()); }

    // The start-up ran once and whole: the window, its eight shortcuts, the ticking recording
    // clock, and the command the second start brought, carried out once the start-up ended.
    void secondStartDuringTheStartUpRunsItOnce()
    {
        QVERIFY(m_player->isVisible());
        QCOMPARE(windowShortcuts(), kShortcuts);
        QVERIFY(clock()->timer()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isExternReady(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(PlayerControl::instance()->channelId(), m_station, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            PlayerControl::instance()->getStatus(), int(PlayerControl::Playing), 10000);
        // Once started, a second start only brings the window to the front.
        m_player->OnLaterStart(QString());
        QCOMPARE(windowShortcuts(), kShortcuts);
        press(PlayerControl::StopButton);
        QTRY_COMPARE(PlayerControl::instance()->getStatus(), int(PlayerControl::Stopped));
    }

    void aWeekOfRecordings()
    {
        clock()->timer()->stop();
        Database *db = Database::instance();

        // Monday 20:00: a rule on Mondays and Wednesdays is made from a manual recording that
        // starts now, while the station is down.
        jumpTo(on(0, 20));
        auto made = std::make_unique<cSendung>();
        made->channel_id = m_station;
        made->datum = PlayerHelpers::getStringTime(on(0, 20));
        made->dauer = kAiring;
        made->sendung_name = QStringLiteral("Wochenmix");
        made->wiederholungs_art = cSendung::Weekly;
        made->wiederholung_tage = {0, 2};
        made->status = cSendung::Planned;
        QVERIFY(made->Save(true));
        const int anchor = made->id;
        made.reset();
        db->GetSendung(anchor)->StartTimer();
        const int rule =
            cSendung::AddPeriodicalRecording(anchor, cSendung::ManualRepeat, 0, 0, QString(), 0);
        QVERIFY(rule > 0);
        const auto copyAt = [&](const QDateTime &when) {
            return value(QStringLiteral("select s.id from pdb_group_recording g join pdb_sendungen "
                                        "s on s.id = g.sendungen_id where "
                                        "g.periodical_recording_id = ? and s.datum = ?"),
                {rule, PlayerHelpers::getStringTime(when)})
                .toInt();
        };
        const int wednesday = copyAt(on(2, 20));
        const int nextMonday = copyAt(on(7, 20));
        const int nextWednesday = copyAt(on(9, 20));
        const int lastMonday = copyAt(on(14, 20));
        QVERIFY(wednesday && nextMonday && nextWednesday && lastMonday);

        stationLive(false);
        clock()->OnTimer();
        // Tried during the airing; once it is over without the station, the airing is given up.
        QTRY_VERIFY_WITH_TIMEOUT(db->GetChannelPlayer(anchor), 10000);
        jumpTo(on(0, 21));
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(anchor), int(cSendung::GuideEntry), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!db->GetChannelPlayer(anchor), 10000);
        stationLive(true);

        // Tuesday 9:00: a regular rule is made from next week's airing of the midday magazine;
        // the service's renewal brings today's airing at 12:00 as well.
        jumpTo(on(1, 9));
        const QString noon = on(1, 12).toString(QStringLiteral("yyyyMMddHHmm"));
        const QByteArray page =
            QByteArray("<?xml version=\"1.0\"?><UpdateSendungenResp><Page>0</Page><MorePages>0"
                       "</MorePages><items><item ch_id=\"") +
            QByteArray::number(m_station) + "\" send_id=\"900\" orig=\"o\"><zeit datum=\"" +
            noon.toUtf8() + "\" dauer=\"" + QByteArray::number(kAiring) +
            "\"/><sendung name=\"Mittagsmagazin\"/></item></items></UpdateSendungenResp>";
        m_kit.service.onRequest(QStringLiteral("UpdateSendungen"), ServiceAnswer::xml(page));
        QVERIFY(m_kit.exec(QStringLiteral("insert into pdb_sendungen (channel_id, sendung_id, "
                                          "datum, dauer, orig, status, sendung_name) values (?, "
                                          "900, ?, ?, 'o', 0, 'Mittagsmagazin')"),
            {m_station, PlayerHelpers::getStringTime(on(8, 12)), kAiring}));
        const int guideAnchor = value(QStringLiteral("select id from pdb_sendungen where "
                                                     "sendung_id = 900"))
                                    .toInt();
        QCOMPARE(
            db->GetSendung(guideAnchor)->SetRegelmaessigeSendung(), int(cSendung::EveryAiring));
        const auto todaysAiring = [&] {
            return value(QStringLiteral("select id from pdb_sendungen where sendung_id = 900 and "
                                        "datum = ?"),
                {PlayerHelpers::getStringTime(on(1, 12))})
                .toInt();
        };
        QTRY_VERIFY_WITH_TIMEOUT(todaysAiring() != 0, 10000);
        const int midday = todaysAiring();
        // On the clock at once: no arming pass comes before noon.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const control_item &entry : clock()->startEntries()) {
                    if (entry.id == midday)
                        return true;
                }
                return false;
            }(),
            5000);
        recordAiringAt(midday, on(1, 12));

        // Wednesday 20:00: the rule's first copy.
        recordAiringAt(wednesday, on(2, 20));

        // Thursday 18:00: an instant recording of what plays, paused into the time-shift and
        // played back from there while it goes on recording.
        jumpTo(on(3, 18));
        PlayerControl *control = PlayerControl::instance();
        control->playChannel(m_station);
        QTRY_COMPARE_WITH_TIMEOUT(control->getStatus(), int(PlayerControl::Playing), 10000);
        const QList<int> before = db->ChannelPlayerIds();
        press(PlayerControl::RecordButton);
        QTRY_VERIFY_WITH_TIMEOUT(db->ChannelPlayerIds().size() == before.size() + 1, 10000);
        int instant = 0;
        for (int id : db->ChannelPlayerIds()) {
            if (!before.contains(id))
                instant = id;
        }
        live(1.0);
        press(PlayerControl::PauseButton);
        QCOMPARE(control->getStatus(), int(PlayerControl::Paused));
        live(2.0);
        press(PlayerControl::PauseButton);
        QCOMPARE(control->getStatus(), int(PlayerControl::TimeshiftPlaying));
        live(1.0);
        QCOMPARE(statusOf(instant), int(cSendung::RecordingNow));
        control->stopRecording(instant);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(instant), int(cSendung::Recorded), 10000);
        press(PlayerControl::StopButton);
        QTRY_VERIFY_WITH_TIMEOUT(!db->GetChannelPlayer(instant), 10000);

        // Next Monday 20:00: the rule goes on after its failed first airing.
        recordAiringAt(nextMonday, on(7, 20));

        // The week's rows.
        QCOMPARE(statusOf(anchor), int(cSendung::GuideEntry));
        QCOMPARE(value(QStringLiteral("select count(*) from pdb_periodical_recording where id = ?"),
                     {rule})
                     .toInt(),
            1);
        QCOMPARE(recordedSeconds(anchor), 0.0);
        verifyRecorded(midday, kAiring);
        verifyRecorded(wednesday, kAiring);
        verifyRecorded(instant, 4);
        verifyRecorded(nextMonday, kAiring);
        const QList<control_item> armed = clock()->startEntries();
        // The airing the rule was made from is recorded too, next Tuesday.
        for (int ahead : {nextWednesday, lastMonday, guideAnchor}) {
            QCOMPARE(statusOf(ahead), int(cSendung::Planned));
            QVERIFY(std::any_of(armed.cbegin(), armed.cend(),
                [ahead](const control_item &entry) { return entry.id == ahead; }));
        }
        QVERIFY(db->ChannelPlayerIds().isEmpty());
        QCOMPARE(
            value(QStringLiteral("select count(*) from pdb_sendungen where status = 3")).toInt(),
            0);
    }
};

VELMORA_TEST_MAIN(RecordingWeekTest)
#include "tst_recordingweek.moc"

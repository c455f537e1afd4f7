#include "ChannelPlayerKit.h"
#include "MessageCapture.h"
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "playback/RunInfoUpload.h"
#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"
#include "playback/cTestMaster.h"
#include "playback/cUserDefinedStation.h"
#include "recording/RecordingNotices.h"
#include "recording/cSendung.h"

#include <QDateTime>
#include <QSqlQuery>

#include <atomic>
#include <memory>

using namespace velmora::test;

namespace
{

struct Row {
    int streamId = -1;
    QDateTime von;
    QDateTime bis;
    QString url;
};

QList<Row> rows(const QString &table)
{
    QList<Row> result;
    QSqlQuery q(Database::instance()->connection());
    const QString columns = table == QLatin1String("listen_time")
        ? QStringLiteral("stream_id, von, bis, url")
        : QStringLiteral("stream_id, von, bis, ''");
    if (!q.exec(QStringLiteral("select %1 from %2").arg(columns, table)))
        qFatal("statistics table not readable");
    while (q.next()) {
        Row r;
        r.streamId = q.value(0).toInt();
        r.von = QDateTime::fromString(q.value(1).toString(), QStringLiteral("yyyyMMddhhmmss"));
        r.bis = QDateTime::fromString(q.value(2).toString(), QStringLiteral("yyyyMMddhhmmss"));
        r.url = q.value(3).toString();
        result.append(r);
    }
    return result;
}

void addListenRows(int count)
{
    QSqlQuery q(Database::instance()->connection());
    for (int i = 0; i < count; ++i)
        q.exec(QStringLiteral("insert into listen_time (stream_id,von,bis,url,durationconnect) "
                              "values (1,'20240101000000','20240101000100','',0)"));
}

class FakeUpload : public RunInfoUpload
{
public:
    bool busy = false;
    int sends = 0;
    bool onGuiThread = true;
    bool inFlight() const override { return busy; }
    void send() override
    {
        ++sends;
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
    }
};

// Keeps the notices instead of showing them.
class KeptNotices : public RecordingNotices
{
public:
    QStringList titles;
    void showNotice(const QString &title, const QString &, int, QObject *) override
    {
        titles << title;
    }
};

// What the recording side did with a broadcast's recording, seen through the store's
// announcements on the GUI thread.
class StoreWatch : public QObject
{
public:
    QPointer<cSendung> item;
    bool stored = false;
    bool storedOnGuiThread = false;
    cChannelPlayer *registeredWhileStoring = nullptr;
    // The writer the given broadcast made, as soon as it exists.
    QPointer<cSendung> given;
    QPointer<cOutputDevice> writer;
    bool writerMade = false;

    StoreWatch()
    {
        connect(
            Database::instance(), &Database::updateRecording, this,
            [this] {
                if (given && given->m_outputDevice && !writerMade) {
                    writer = given->m_outputDevice;
                    writerMade = true;
                }
                if (item && item->status == cSendung::Recorded && !stored) {
                    stored = true;
                    storedOnGuiThread = QThread::currentThread() == qApp->thread();
                    registeredWhileStoring = Database::instance()->GetChannelPlayer(item->id);
                }
            },
            Qt::DirectConnection);
    }
};

} // namespace

// What the channel player writes and hands on while it plays and records: the listening and
// recording periods, the upload of the statistics, the live check and a broadcast's recording.
class ChannelPlayerStatsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceTestEnvironment> env;
    ChannelRows channels {900};

    void setModus(const QString &modus)
    {
        TestIniValues values;
        values.modus = modus;
        values.servicePort = env->service.port();
        env->data.writeIni(values);
        QVERIFY(AppConfig::instance().load().isEmpty());
    }

    struct Rig : ScriptedRig {
        // Plays the channel and lets it run for `ms` on the engine's clock, then ends the stream.
        void listen(cChannel *channel, int ms)
        {
            QVERIFY(playChannel(channel));
            clock.advance(ms);
            reportFromStreamPlayer(engine, 2);
        }
        // Plays the channel, records it and lets the recording run for `ms` on the engine's clock.
        bool recordFor(cChannel *channel, int ms)
        {
            if (!playChannel(channel) || !startRecording())
                return false;
            clock.advance(ms);
            return true;
        }
    };

    static void verifyNear(const QDateTime &actual, const QDateTime &expected)
    {
        QVERIFY2(qAbs(actual.secsTo(expected)) <= 3,
            qPrintable(actual.toString(Qt::ISODate) + " vs " + expected.toString(Qt::ISODate)));
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<ServiceTestEnvironment>(); }

    void init()
    {
        QSqlQuery q(Database::instance()->connection());
        q.exec(QStringLiteral("delete from listen_time"));
        q.exec(QStringLiteral("delete from recording_time"));
        Database::instance()->SetDBSettings(QStringLiteral("SystemTimeDiff"), QString(), true);
    }

    void cleanup()
    {
        RunInfoUpload::install(nullptr);
        gMaster = nullptr;
        RecordingNotices::install(nullptr);
        setModus(QString());
    }

    // --- listening periods ----------------------------------------------------------------------

    void listeningPeriodWritesARow_data()
    {
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("seconds");
        QTest::newRow("0.8 s") << 800 << false << 0;
        QTest::newRow("1 s") << 1000 << true << 1;
        QTest::newRow("15 s") << 15000 << true << 15;
        QTest::newRow("15.9 s truncated") << 15900 << true << 15;
    }
    void listeningPeriodWritesARow()
    {
        QFETCH(int, periodMs);
        QFETCH(bool, written);
        QFETCH(int, seconds);
        // A catalogue station is known to the service by its stream id: whatever its address
        // holds, the row names none.
        auto channel = channels.with({QStringLiteral("ok:http://hoerer:geheim@radio.example/a")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.listen(channel.get(), periodMs);
        const QList<Row> listened = rows(QStringLiteral("listen_time"));
        if (!written) {
            QVERIFY(listened.isEmpty());
            return;
        }
        QCOMPARE(listened.size(), 1);
        QCOMPARE(listened.first().streamId, channel->id * 10);
        QCOMPARE(listened.first().url, QString());
        QCOMPARE(listened.first().von.secsTo(listened.first().bis), seconds);
        verifyNear(listened.first().bis, QDateTime::currentDateTime());
    }

    void serviceClockDifferenceShiftsBothStamps()
    {
        Database::instance()->SetDBSettings(
            QStringLiteral("SystemTimeDiff"), QStringLiteral("3600"), true);
        auto channel = channels.with({QStringLiteral("ok:a")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.listen(channel.get(), 15000);
        const QList<Row> listened = rows(QStringLiteral("listen_time"));
        QCOMPARE(listened.size(), 1);
        verifyNear(listened.first().bis, QDateTime::currentDateTime().addSecs(3600));
        verifyNear(listened.first().von, QDateTime::currentDateTime().addSecs(3600 - 15));
    }

    void ownStationWritesItsAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain address") << "ok:own-station"
                                       << "ok:own-station"
                                       << "ok:own-station";
        QTest::newRow("user info and a token")
            << "ok:http://hoerer:geheim@radio.example:8000/live?token=abc123"
            << "ok:http://radio.example:8000/live?token=abc123"
            << "ok:http://radio.example:8000/live?token=\u2026";
    }
    void ownStationWritesItsAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, stored);
        QFETCH(QString, logged);
        MessageCapture messages;
        cUserDefinedStation own;
        own.id = 4;
        own.stream_url = address;
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.listen(&own, 15000);
        // It plays with the whole address (the end of the stream may bring a reconnect).
        const QStringList opened = rig.opened();
        QVERIFY(!opened.isEmpty());
        QCOMPARE(opened, QStringList(opened.size(), address));
        // The usage report sends the address on: never the user name and password.
        const QList<Row> listened = rows(QStringLiteral("listen_time"));
        QCOMPARE(listened.size(), 1);
        QCOMPARE(listened.first().streamId, 0);
        QCOMPARE(listened.first().url, stored);
        // The log names the station's address, without user info and query values.
        QVERIFY(!messages.containing(QStringLiteral("PlayChannel stream ") + logged).isEmpty());
        QCOMPARE(messages.containing(QStringLiteral("geheim")), QStringList());
        QCOMPARE(messages.containing(QStringLiteral("hoerer")), QStringList());
        QCOMPARE(messages.containing(QStringLiteral("abc123")), QStringList());
    }

    // A reconnect after a drop is a connection of its own: its row holds the time that
    // connection took, not the time since the station first started.
    void eachConnectionIsTimedFromItsOwnStart()
    {
        auto channel = channels.with({QStringLiteral("ok:a")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.listen(channel.get(), 15000);
        QVERIFY(rig.reports->waitFor(11));
        QVERIFY(rig.reports->waitForCount(0, 2));
        rig.clock.advance(5000);
        reportFromStreamPlayer(rig.engine, 2);
        QVERIFY(rig.reports->waitForCount(11, 2));
        QSqlQuery q(Database::instance()->connection());
        QVERIFY(q.exec(QStringLiteral("select durationconnect from listen_time order by rowid")));
        QList<int> connectTimes;
        while (q.next())
            connectTimes << q.value(0).toInt();
        QCOMPARE(connectTimes, QList<int>({0, 0}));
    }

    void addressPlaysLeaveNoRow()
    {
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayUrl(QStringLiteral("ok:x"));
        QVERIFY(rig.reports->waitFor(0));
        rig.clock.advance(15000);
        reportFromStreamPlayer(rig.engine, 2);
        QVERIFY(rig.reports->waitFor(2));
        QVERIFY(rows(QStringLiteral("listen_time")).isEmpty());
    }

    void endOfTheEngineClosesTheListeningPeriod()
    {
        auto channel = channels.with({QStringLiteral("ok:a")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(channel.get()));
        rig.clock.advance(20000);
        QVERIFY(releaseAndWaitForEnd(rig.takeEngine()));
        QCOMPARE(rows(QStringLiteral("listen_time")).size(), 1);
    }

    void streamScannerModeWritesNoRow()
    {
        setModus(QStringLiteral("STREAMSCANNER"));
        auto channel = channels.with({QStringLiteral("ok:a")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.listen(channel.get(), 15000);
        QVERIFY(rig.reports->waitFor(11));
        QVERIFY(rows(QStringLiteral("listen_time")).isEmpty());
    }

    // --- upload and live check ------------------------------------------------------------------

    void longPeriodWithEnoughRowsStartsAnUpload_data()
    {
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<int>("rowsBefore");
        QTest::addColumn<bool>("inFlight");
        QTest::addColumn<int>("sends");
        QTest::newRow("15 s, 3 rows") << 15000 << 2 << false << 1;
        QTest::newRow("11 s, 3 rows") << 11000 << 2 << false << 1;
        QTest::newRow("10 s, 3 rows") << 10000 << 2 << false << 0;
        QTest::newRow("15 s, 2 rows") << 15000 << 1 << false << 0;
        QTest::newRow("15 s, upload in flight") << 15000 << 5 << true << 0;
    }
    void longPeriodWithEnoughRowsStartsAnUpload()
    {
        QFETCH(int, periodMs);
        QFETCH(int, rowsBefore);
        QFETCH(bool, inFlight);
        QFETCH(int, sends);
        FakeUpload upload;
        upload.busy = inFlight;
        RunInfoUpload::install(&upload);
        addListenRows(rowsBefore);
        auto channel = channels.with({QStringLiteral("ok:a")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.listen(channel.get(), periodMs);
        QVERIFY(rig.reports->waitFor(11));
        QTest::qWait(100);
        QCOMPARE(upload.sends, sends);
        QVERIFY(upload.onGuiThread);
    }

    void liveCheckReportsTheStreamOfEachPeriodOnce()
    {
        setModus(QStringLiteral("LIVESTREAMCHECK"));
        const QByteArray path("/interfaces/scanner_interface");
        env->service.onPath(path, ServiceAnswer::plain("ok", "text/plain"));
        cTestMaster check;
        gMaster = &check;
        auto channel = channels.with({QStringLiteral("ok:live")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.listen(channel.get(), 5000);
        QTRY_COMPARE(env->service.requestsForPath(path).size(), 1);
        const ServiceRequest report = env->service.requestsForPath(path).first();
        QCOMPARE(report.method, QByteArray("POST"));
        QVERIFY2(report.body.startsWith("<?xml version=\"1.0\"?><Streamscanner><item><streamId>" +
                     QByteArray::number(channel->id * 10) + "</streamId><url>ok:live</url>"),
            report.body.constData());
        QTest::qWait(200);
        QCOMPARE(env->service.requestsForPath(path).size(), 1);
        QCOMPARE(rows(QStringLiteral("listen_time")).size(), 1);
    }

    // --- recording periods ----------------------------------------------------------------------

    void recordingPeriodWritesARow_data()
    {
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<int>("rowsWritten");
        QTest::newRow("0.8 s") << 800 << 0;
        QTest::newRow("5 s") << 5000 << 1;
    }
    void recordingPeriodWritesARow()
    {
        QFETCH(int, periodMs);
        QFETCH(int, rowsWritten);
        auto channel = channels.with({QStringLiteral("ok:a")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.recordFor(channel.get(), periodMs));
        rig.engine->streamPlayer()->StopRecording();
        QVERIFY(rig.reports->waitFor(8));
        const QList<Row> recorded = rows(QStringLiteral("recording_time"));
        QCOMPARE(recorded.size(), rowsWritten);
        if (rowsWritten) {
            QCOMPARE(recorded.first().streamId, channel->id * 10);
            QCOMPARE(recorded.first().von.secsTo(recorded.first().bis), periodMs / 1000);
        }
        QVERIFY(!rig.engine->m_recordingTimed);
    }

    void recordingOfAnAddressLeavesNoRow()
    {
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        rig.engine->PlayUrl(QStringLiteral("ok:x"));
        QVERIFY(rig.reports->waitFor(0));
        rig.engine->StartRecording(new NullDevice);
        rig.clock.advance(5000);
        rig.engine->streamPlayer()->StopRecording();
        QVERIFY(rig.reports->waitFor(8));
        QVERIFY(rows(QStringLiteral("recording_time")).isEmpty());
        QVERIFY(!rig.engine->m_recordingTimed);
    }

    void lastReleaseInTheEngineThreadEndsTheRecordingAtOnce()
    {
        auto channel = channels.with({QStringLiteral("ok:a")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.recordFor(channel.get(), 5000));
        auto *engine = rig.takeEngine();
        QPointer<cChannelPlayer> watch(engine);
        // The clock runs from before the release and in this thread: the end's wait began there.
        QElapsedTimer elapsed;
        elapsed.start();
        std::atomic<bool> rowAtRelease {false};
        QMetaObject::invokeMethod(
            engine,
            [&] {
                engine->slotDelete();
                rowAtRelease = rows(QStringLiteral("recording_time")).size() == 1;
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(rowAtRelease);
        QVERIFY(QTest::qWaitFor([&] { return watch.isNull(); }, 3000));
        QVERIFY2(elapsed.elapsed() >= 100, qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY(rig.reports->statuses.contains(8));
    }

    void lastReleaseFromAnotherThreadWhileRecordingStillEnds()
    {
        auto channel = channels.with({QStringLiteral("ok:a")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.recordFor(channel.get(), 5000));
        auto *engine = rig.takeEngine();
        QPointer<cChannelPlayer> watch(engine);
        QCOMPARE(engine->Release(), 0);
        QVERIFY(QTest::qWaitFor([&] { return watch.isNull(); }, 3000));
        QCOMPARE(rows(QStringLiteral("recording_time")).size(), 1);
    }

    // --- a broadcast's recording ----------------------------------------------------------------

    void broadcastRecordingIsStoredThenUnregisteredOnTheGuiThread()
    {
        KeptNotices notices;
        RecordingNotices::install(&notices);
        StoreWatch watch;
        auto channel = channels.with({QStringLiteral("ok:a")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(channel.get()));

        auto *given = new cSendung();
        given->channel_id = channel->id;
        given->datum = QStringLiteral("2030-01-01T10:00:00");
        QPointer<cSendung> givenWatch(given);
        watch.given = given;
        rig.engine->StartRecordingWithDB(given);
        QVERIFY(givenWatch.isNull());
        QVERIFY(rig.reports->waitFor(7));
        cSendung *cached = rig.engine->m_sendung;
        QVERIFY(cached);
        watch.item = cached;
        const int id = cached->id;
        QVERIFY(id > 0);
        QCOMPARE(Database::instance()->GetChannelPlayer(id), rig.engine);
        QCOMPARE(rig.engine->m_refCount.load(), 2);
        QVERIFY(watch.writerMade);
        QCOMPARE(cached->m_outputDevice.data(), watch.writer.data());
        QCOMPARE(rig.engine->streamPlayer()->RecordingDevice(), watch.writer.data());
        QVERIFY(cached->m_recordingBegun.isValid());
        QCOMPARE(cached->status, int(cSendung::RecordingNow));

        // The scripted stream carries no sound: the test writes the part the writer would have.
        const QStringList files = cached->GetPlaylist();
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().endsWith(QLatin1String("_00.mp3")));
        QFile part(files.first());
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(QByteArray(4096, '\x55'));
        part.close();

        rig.clock.advance(3000);
        // The writer's error reaches the broadcast, which tells the user and stops.
        Q_EMIT watch.writer->Error(2);
        QVERIFY(rig.reports->waitFor(8));
        QTRY_VERIFY(watch.stored);
        QCOMPARE(notices.titles, QStringList {QStringLiteral("TEXT_POPUP_FILE_ERROR_TITEL")});
        QVERIFY(watch.storedOnGuiThread);
        QCOMPARE(watch.registeredWhileStoring, rig.engine);
        QTRY_COMPARE(Database::instance()->GetChannelPlayer(id), nullptr);
        QCOMPARE(rig.engine->m_refCount.load(), 1);
        QVERIFY(rig.engine->m_sendung == nullptr);
        QVERIFY(watch.writer.isNull());
        QCOMPARE(rows(QStringLiteral("recording_time")).size(), 1);
        // Its length runs from pressing record to the stop, not from its start time in 2030.
        QVERIFY2(
            cached->dauer >= 0 && cached->dauer < 60, qPrintable(QString::number(cached->dauer)));
        QCOMPARE(cached->GetPlaylist(), files);
    }

    void broadcastThatCannotBeLoadedIsNotRecorded()
    {
        StoreWatch watch;
        auto channel = channels.with({QStringLiteral("ok:a")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(channel.get()));
        auto *given = new cSendung();
        given->id = 987654;
        watch.given = given;
        rig.engine->StartRecordingWithDB(given);
        rig.reports->settle();
        QVERIFY(!rig.reports->statuses.contains(7));
        QVERIFY(watch.writerMade);
        QVERIFY(watch.writer.isNull());
        QCOMPARE(Database::instance()->GetChannelPlayer(987654), nullptr);
        QCOMPARE(rig.engine->m_refCount.load(), 1);
        QVERIFY(!rig.engine->stopRequested());
    }
};

VELMORA_TEST_MAIN(ChannelPlayerStatsTest)
#include "tst_channelplayer_stats.moc"

#include "HostSlots.h"

#include "../playback/ChannelPlayerKit.h"
#include "AudioFixtures.h"
#include "RecordingKit.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "playback/engine/AudioFrameHeader.h"
#include "playback/engine/MAC_FileWrite.h"
#include "service/cInternet.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

using namespace velmora::test;

namespace
{

// What a file of frames holds when read from its first byte on.
struct FrameWalk {
    bool whole = false; // nothing but complete frames, the first at byte 0
    qint64 frames = 0;
    double seconds = 0;
};

FrameWalk walkFrames(const QByteArray &data)
{
    FrameWalk walk;
    qint64 samples = 0;
    int rate = 0;
    qsizetype pos = 0;
    while (pos < data.size()) {
        const auto *p = reinterpret_cast<const uint8_t *>(data.constData() + pos);
        const AudioFrameHeader h = AudioFrameHeader::parse(p, size_t(data.size() - pos));
        if (!h.isValid() || h.frameLength <= 0 || pos + h.frameLength > data.size())
            return walk;
        ++walk.frames;
        samples += h.framesPerPacket;
        rate = h.sampleRate;
        pos += h.frameLength;
    }
    walk.whole = walk.frames > 0;
    walk.seconds = rate > 0 ? double(samples) / rate : 0;
    return walk;
}

// Seconds of a WAV file of the writer (32-bit float stereo at 44100 Hz), -1 when its header does
// not describe its data.
double wavSeconds(const QByteArray &data)
{
    if (data.size() < MAC_FileWrite::kWavHeaderSize || !data.startsWith("RIFF") ||
        data.mid(8, 4) != "WAVE")
        return -1;
    const auto *h = reinterpret_cast<const uchar *>(data.constData());
    const quint32 dataBytes = qFromLittleEndian<quint32>(h + 54);
    if (qint64(dataBytes) + MAC_FileWrite::kWavHeaderSize != data.size())
        return -1;
    return double(dataBytes) / (8.0 * 44100.0);
}

QByteArray repeated(const QByteArray &bytes, int times)
{
    QByteArray out;
    out.reserve(bytes.size() * times);
    for (int i = 0; i < times; ++i)
        out += bytes;
    return out;
}

} // namespace

// Planned broadcasts recorded end to end by the clock on the real time, from the loopback stream
// server through the real engine into files: their formats, their parts, and stations that fail.
class TimedRecordingTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    KeptNotices m_notices;
    EncodedAudio m_mp3;
    EncodedAudio m_aac;
    int m_nextId = 9000;
    int m_nextChannel = 300;

    // A station on `server`'s `route`, and a broadcast on it planned `lead` s ahead for `length` s.
    int plan(StreamServer &server, const QByteArray &route, int lead, int length,
        const Options &options = Options())
    {
        const int channel = m_nextChannel++;
        addStation(*m_store, channel, QStringLiteral("Loop %1").arg(channel),
            {server.url(route).toString()});
        const int id = m_nextId++;
        addBroadcast(*m_store, id,
            {{"channel_id", channel}, {"datum", stamp(QDateTime::currentDateTime().addSecs(lead))},
                {"dauer", length}, {"status", 1}, {"sendung_name", "Zeitplan"}});
        setOptions(*m_store, id, options);
        cSendung *s = Database::instance()->GetSendung(id);
        s->RefreshSettings();
        s->StartTimer();
        return id;
    }

    cSendung *item(int id) { return Database::instance()->GetSendung(id); }

    StreamServer::Response paced(const QByteArray &body, const QByteArray &type, double speed)
    {
        StreamServer::Response r = StreamServer::Response::audio(body, type);
        r.endless = true;
        r.bytesPerSecond = 16000 * speed; // 128 kbit/s
        r.maxMs = 60000;
        return r;
    }

    // Waits until the files of `id` stop growing for a second; false when they never do in `ms`.
    bool waitUntilStill(int id, int ms = 60000)
    {
        qint64 last = -1;
        QElapsedTimer still;
        QElapsedTimer total;
        total.start();
        still.start();
        while (total.elapsed() < ms) {
            qint64 size = 0;
            for (const QString &file : fileRows(*m_store, id))
                size += QFileInfo(file).size();
            if (size != last) {
                last = size;
                still.restart();
            } else if (size > 0 && still.elapsed() >= 1000) {
                return true;
            }
            QTest::qWait(50);
        }
        return false;
    }

    // The program ends in the middle of the recording `id` (killed, crashed): its engine, its
    // clock entries and its records are gone, while the row still says "recording" with the
    // planned length and the file keeps what was written.
    void dieWhileRecording(int id)
    {
        Database *db = Database::instance();
        QPointer<cChannelPlayer> engine = db->GetChannelPlayer(id);
        QVERIFY(engine);
        engine->m_sendung = nullptr; // nothing is stored any more
        RecordingControl::instance()->removeRecording(id);
        db->RemoveChannelPlayer(id);
        db->RemoveRecordingFromHash(id);
        QTRY_VERIFY_WITH_TIMEOUT(engine.isNull(), 15000);
        QCOMPARE(
            m_store->scalar(QStringLiteral("select status from pdb_sendungen where id = ?"), {id})
                .toInt(),
            int(cSendung::RecordingNow));
    }

    // Whole seconds of sound in the recording's files, and whether every file is whole frames.
    double heldSeconds(int id, bool *whole)
    {
        double seconds = 0;
        *whole = true;
        for (const QString &file : fileRows(*m_store, id)) {
            const FrameWalk walk = walkFrames(AudioFixtures::readFile(file));
            *whole = *whole && walk.whole;
            seconds += walk.seconds;
        }
        return seconds;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        ServiceClock::setNow(QDateTime());
        cInternet::setTransferTimeout(3000);
        cChannelPlayer::setRetryPauses([](int) { return 200; });
        RecordingNotices::install(&m_notices);
        m_mp3 = AudioFixtures::encodeMp3(2.0);
        m_aac = AudioFixtures::encodeAdts(2.0);
        QVERIFY(m_mp3.ok && m_aac.ok);
        // The clock ticks on its own from here on.
        QVERIFY(RecordingControl::instance()->timer()->isActive());
    }

    void cleanupTestCase() { resetModelSlots(); }

    void plannedBroadcastEndsRecorded_data()
    {
        QTest::addColumn<bool>("aacStream");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("MP3") << false << 0 << "_00.mp3";
        QTest::newRow("AAC stream as MP3 format") << true << 0 << "_00.aac";
        QTest::newRow("WAV") << false << 1 << "_00.wav";
    }
    void plannedBroadcastEndsRecorded()
    {
        QFETCH(bool, aacStream);
        QFETCH(int, format);
        QFETCH(QString, suffix);
        StreamServer server;
        server.setRoute("/live",
            paced(aacStream ? m_aac.bytes : m_mp3.bytes, aacStream ? "audio/aac" : "audio/mpeg",
                1.0));
        Options options;
        options.format = format;
        const int id = plan(server, "/live", 2, 4, options);
        QVERIFY(ids(RecordingControl::instance()->startEntries()).contains(id));
        const QDateTime plannedEnd = PlayerHelpers::getQDateTime(item(id)->datum).addSecs(4);
        // When the writer was attached: the engine may take a while to connect on a slow machine,
        // and the recording only holds what came from then on.
        QDateTime began;
        const QMetaObject::Connection noted =
            connect(Database::instance(), &Database::updateRecording, this, [&] {
                if (!began.isValid() && item(id)->status == cSendung::RecordingNow)
                    began = QDateTime::currentDateTime();
            });

        QTRY_VERIFY_WITH_TIMEOUT(item(id)->status == cSendung::Recorded, 30000);
        const QDateTime recorded = QDateTime::currentDateTime();
        disconnect(noted);
        QVERIFY(began.isValid());
        // It ran to its planned end, not short of it.
        QVERIFY2(recorded >= plannedEnd, qPrintable(recorded.toString(Qt::ISODateWithMs)));
        QTRY_VERIFY(!Database::instance()->GetChannelPlayer(id));
        const QStringList files = fileRows(*m_store, id);
        QCOMPARE(files.size(), 1);
        QVERIFY2(files.first().endsWith(suffix), qPrintable(files.first()));
        // Every file on disk has its row, and no other file was left beside it.
        const QFileInfo info(files.first());
        QCOMPARE(info.dir().entryList({info.completeBaseName() + ".*"}, QDir::Files).size(), 1);
        const QByteArray data = AudioFixtures::readFile(files.first());
        double seconds = 0;
        if (format == 1) {
            seconds = wavSeconds(data);
        } else {
            const FrameWalk walk = walkFrames(data);
            QVERIFY(walk.whole);
            seconds = walk.seconds;
        }
        // The file holds the time from the writer's start to the planned end (a second less on a
        // frame or chunk boundary), and not much more than the broadcast.
        const double due = began.msecsTo(plannedEnd) / 1000.0;
        QVERIFY2(seconds >= due - 1 && seconds <= 6,
            qPrintable(QStringLiteral("%1 of %2").arg(seconds).arg(due)));
        QVERIFY2(item(id)->dauer >= due - 1 && item(id)->dauer <= began.secsTo(recorded) + 1,
            qPrintable(QStringLiteral("%1 of %2").arg(item(id)->dauer).arg(due)));
        QCOMPARE(
            m_store->scalar(QStringLiteral("select status from pdb_sendungen where id = ?"), {id})
                .toInt(),
            2);
        QVERIFY(!ids(RecordingControl::instance()->stopEntries()).contains(id));
    }

    void instantRecordingOfWhatPlays()
    {
        StreamServer server;
        server.setRoute("/now", paced(m_mp3.bytes, "audio/mpeg", 1.0));
        const int channel = m_nextChannel++;
        addStation(*m_store, channel, QStringLiteral("Sofort"), {server.url("/now").toString()});
        auto *engine = new cChannelPlayer(false);
        EngineReports reports(engine);
        QVERIFY(startEngine(engine));
        engine->PlayChannel(Database::instance()->GetChannel(channel));
        QVERIFY(reports.waitFor(0, 15000));

        // The record button: a new broadcast of the station from now on.
        auto *given = new cSendung();
        given->channel_id = channel;
        given->datum = stamp(QDateTime::currentDateTime());
        QElapsedTimer running;
        running.start();
        engine->StartRecordingWithDB(given);
        QVERIFY(reports.waitFor(7));
        QPointer<cSendung> recorded = engine->m_sendung.load();
        QVERIFY(recorded);
        const int id = recorded->id;
        // Its row was numbered by the store: the planned ones of later tests come after it.
        m_nextId = qMax(m_nextId, id + 1);
        QCOMPARE(recorded->status, int(cSendung::RecordingNow));
        QVERIFY(recorded->sendung_name.startsWith(QLatin1String("Sofort, ")));
        // Two seconds of the station in its file (128 kbit/s), however long a slow machine takes.
        QTRY_VERIFY_WITH_TIMEOUT(!fileRows(*m_store, id).isEmpty() &&
                QFileInfo(fileRows(*m_store, id).constFirst()).size() >= 2 * 16000,
            20000);
        engine->streamPlayer()->StopRecording();
        const double ran = running.elapsed() / 1000.0;
        QTRY_VERIFY_WITH_TIMEOUT(recorded && recorded->status == cSendung::Recorded, 10000);
        QTRY_VERIFY(!Database::instance()->GetChannelPlayer(id));
        // The length noted is the time it ran (whole seconds of the clock).
        QVERIFY2(recorded->dauer >= 2 && recorded->dauer <= ran + 2,
            qPrintable(QStringLiteral("%1 of %2").arg(recorded->dauer).arg(ran)));
        const QStringList files = fileRows(*m_store, id);
        QCOMPARE(files.size(), 1);
        const FrameWalk walk = walkFrames(AudioFixtures::readFile(files.first()));
        QVERIFY(walk.whole);
        // No more than the station sent meanwhile (in real time), and what came before the press.
        QVERIFY2(walk.seconds >= 2 && walk.seconds <= ran + 3,
            qPrintable(QStringLiteral("%1 of %2").arg(walk.seconds).arg(ran)));
        // No clock entries: the user stops an instant recording.
        QVERIFY(!ids(RecordingControl::instance()->stopEntries()).contains(id));
        QVERIFY(releaseAndWaitForEnd(engine, 15000));
    }

    // Two instant recordings of one station a few minutes apart: each one's title names its
    // own start, whenever the item handed to the engine was made.
    void instantRecordingsNameTheirOwnStart()
    {
        StreamServer server;
        server.setRoute("/again", paced(m_mp3.bytes, "audio/mpeg", 1.0));
        const int channel = m_nextChannel++;
        addStation(
            *m_store, channel, QStringLiteral("Stufenfunk"), {server.url("/again").toString()});
        auto *engine = new cChannelPlayer(false);
        EngineReports reports(engine);
        QVERIFY(startEngine(engine));
        engine->PlayChannel(Database::instance()->GetChannel(channel));
        QVERIFY(reports.waitFor(0, 15000));
        const QString handedIn = stamp(QDateTime::currentDateTime());
        const QDateTime day = QDateTime(QDate::currentDate(), QTime(15, 6));
        QStringList titles;
        QStringList starts;
        for (const QDateTime &start : {day, day.addSecs(180)}) {
            ServiceClock::setNow(start);
            auto *given = new cSendung();
            given->channel_id = channel;
            given->datum = handedIn;
            const int sevens = int(reports.statuses.count(7));
            engine->StartRecordingWithDB(given);
            QVERIFY(reports.waitForCount(7, sevens + 1));
            QPointer<cSendung> recorded = engine->m_sendung.load();
            QVERIFY(recorded);
            m_nextId = qMax(m_nextId, recorded->id + 1);
            titles << recorded->GetTitel();
            starts << recorded->datum;
            QTRY_VERIFY_WITH_TIMEOUT(!fileRows(*m_store, recorded->id).isEmpty() &&
                    QFileInfo(fileRows(*m_store, recorded->id).constFirst()).size() > 0,
                20000);
            engine->streamPlayer()->StopRecording();
            QTRY_VERIFY_WITH_TIMEOUT(recorded && recorded->status == cSendung::Recorded, 10000);
        }
        ServiceClock::setNow(QDateTime());
        QCOMPARE(titles,
            (QStringList {
                QStringLiteral("Stufenfunk, 15:06 Uhr"), QStringLiteral("Stufenfunk, 15:09 Uhr")}));
        QCOMPARE(starts, (QStringList {stamp(day), stamp(day.addSecs(180))}));
        QVERIFY(releaseAndWaitForEnd(engine, 15000));
    }

    void fiveMinutePartsOverSeventeenMinutes()
    {
        // The pace of the stream, and the seconds of sound it sends in 0.6 s at that pace.
        constexpr double Speed = 50.0;
        constexpr int Slack = 30;
        // Seventeen minutes of sound sent once, far faster than real time.
        const EncodedAudio ten = AudioFixtures::encodeMp3(10.0);
        QVERIFY(ten.ok);
        const QByteArray body = repeated(ten.bytes, 102);
        StreamServer server;
        StreamServer::Response once = paced(body, "audio/mpeg", Speed);
        once.stallAfter = body.size();
        server.setRoute("/long", once);
        Options options;
        options.schneiden = 1;
        const int id = plan(server, "/long", 0, 3600, options);

        QTRY_VERIFY_WITH_TIMEOUT(item(id)->status == cSendung::RecordingNow, 15000);
        QVERIFY(waitUntilStill(id));
        QVERIFY(item(id)->OnStopRecordTimer());
        QTRY_VERIFY_WITH_TIMEOUT(item(id)->status == cSendung::Recorded, 10000);

        const QStringList files = fileRows(*m_store, id);
        QCOMPARE(files.size(), 4);
        QByteArray whole;
        QList<double> seconds;
        for (int i = 0; i < files.size(); ++i) {
            QVERIFY(files.at(i).endsWith(cSendung::partSuffix(i) + ".mp3"));
            const QByteArray data = AudioFixtures::readFile(files.at(i));
            const FrameWalk walk = walkFrames(data);
            QVERIFY2(walk.whole, qPrintable(files.at(i)));
            seconds << walk.seconds;
            whole += data;
        }
        // The parts join without gap or overlap, and the last one ends with the stream's end; the
        // stream ran a moment before the writer came.
        QVERIFY(body.endsWith(whole));
        QVERIFY2(body.size() - whole.size() < 16000 * Slack,
            qPrintable(QString::number(body.size() - whole.size())));
        // A part ends at the first report of its writer past five minutes. That report reaches
        // the clock's thread a moment later, while the stream goes on at many times real time:
        // a loaded machine lengthens a part by some seconds, never by another part's worth.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(seconds.at(i) >= 300 && seconds.at(i) < 300 + Slack,
                qPrintable(QString::number(seconds.at(i))));
        // The rest: what the first three parts left of the seventeen minutes.
        QVERIFY2(
            seconds.at(3) > 0 && seconds.at(3) <= 140, qPrintable(QString::number(seconds.at(3))));
    }

    void wavSplitsAtItsLargestPartWithoutTheOption()
    {
        const EncodedAudio ten = AudioFixtures::encodeMp3(10.0);
        QVERIFY(ten.ok);
        StreamServer server;
        StreamServer::Response once = paced(ten.bytes, "audio/mpeg", 10.0);
        once.stallAfter = ten.bytes.size();
        server.setRoute("/wav", once);
        constexpr qint64 askAt = 1000000;
        constexpr qint64 largest = 1500000;
        // The writer is made and attached: lower its limits as the recording starts.
        QObject context;
        QPointer<cSendung> watched;
        connect(Database::instance(), &Database::updateRecording, &context, [&] {
            if (!watched || !watched->m_outputDevice)
                return;
            if (auto *writer = qobject_cast<MAC_FileWrite *>(watched->m_outputDevice.data()))
                writer->SetWavPartLimits(askAt, largest);
        });
        Options options;
        options.format = 1;
        const int id = plan(server, "/wav", 0, 3600, options);
        watched = item(id);

        QTRY_VERIFY_WITH_TIMEOUT(item(id)->status == cSendung::RecordingNow, 15000);
        QVERIFY(waitUntilStill(id));
        QVERIFY(item(id)->OnStopRecordTimer());
        QTRY_VERIFY_WITH_TIMEOUT(item(id)->status == cSendung::Recorded, 10000);
        QVERIFY(m_notices.titles.isEmpty()); // no writer error

        const QStringList files = fileRows(*m_store, id);
        QVERIFY2(files.size() >= 3, qPrintable(files.join(',')));
        double total = 0;
        for (int i = 0; i < files.size(); ++i) {
            QVERIFY(files.at(i).endsWith(cSendung::partSuffix(i) + ".wav"));
            const QByteArray data = AudioFixtures::readFile(files.at(i));
            QVERIFY(data.size() <= largest);
            const double s = wavSeconds(data);
            QVERIFY2(s > 0, qPrintable(files.at(i)));
            total += s;
        }
        QVERIFY2(total > 9 && total < 11, qPrintable(QString::number(total)));
    }

    // Two plans of one station with the same name and start (two manual plans, or a plan and a
    // rule's copy) are two recordings: each writes a file of its own, and deleting one leaves the
    // other's sound.
    void twinRecordingsEachHaveAFileOfTheirOwn()
    {
        StreamServer server;
        server.setRoute("/twin", paced(m_mp3.bytes, "audio/mpeg", 1.0));
        const int channel = m_nextChannel++;
        addStation(*m_store, channel, QStringLiteral("Zwilling"), {server.url("/twin").toString()});
        const QString datum = stamp(QDateTime::currentDateTime().addSecs(1));
        QList<int> twins;
        for (int i = 0; i < 2; ++i) {
            const int id = m_nextId++;
            addBroadcast(*m_store, id,
                {{"channel_id", channel}, {"datum", datum}, {"dauer", 4}, {"status", 1},
                    {"sendung_name", "Doppelt"}});
            setOptions(*m_store, id, Options());
            item(id)->RefreshSettings();
            item(id)->StartTimer();
            twins << id;
        }
        for (int id : twins)
            QTRY_VERIFY_WITH_TIMEOUT(item(id)->status == cSendung::Recorded, 30000);
        const QStringList first = fileRows(*m_store, twins.at(0));
        const QStringList second = fileRows(*m_store, twins.at(1));
        QCOMPARE(first.size(), 1);
        QCOMPARE(second.size(), 1);
        QVERIFY2(first.first() != second.first(), qPrintable(first.first()));
        // Each name was its own from the moment it was chosen: the next part number, not a
        // name the writer had to find beside another recording's file.
        QStringList names {
            QFileInfo(first.first()).fileName(), QFileInfo(second.first()).fileName()};
        names.sort();
        QCOMPARE(names, (QStringList {"Doppelt_Zwilling_00.mp3", "Doppelt_Zwilling_01.mp3"}));
        for (const QString &file : {first.first(), second.first()}) {
            const FrameWalk walk = walkFrames(AudioFixtures::readFile(file));
            QVERIFY2(walk.whole && walk.seconds >= 1, qPrintable(file));
        }
        QTRY_VERIFY(!Database::instance()->GetChannelPlayer(twins.at(0)));
        QVERIFY(item(twins.at(0))->DeleteRecording());
        QVERIFY(!QFileInfo::exists(first.first()));
        QVERIFY(walkFrames(AudioFixtures::readFile(second.first())).whole);
    }

    // Someone who may write in a shared recordings folder puts a link at the name chosen for a
    // recording before its first packets come: the link is neither followed nor truncated, the
    // recording goes to the next free name and its row names that file.
    void linkPlantedAtTheChosenNameIsNeverWrittenThrough()
    {
        StreamServer server;
        server.setRoute("/planted", paced(m_mp3.bytes, "audio/mpeg", 1.0));
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString victim = elsewhere.filePath("brief.txt");
        QVERIFY(AudioFixtures::writeFile(victim, "the user's own letter"));
        QString planted;
        QObject context;
        QPointer<cSendung> watched;
        connect(Database::instance(), &Database::updateRecording, &context, [&] {
            // The name is chosen and the writer made; its file comes with the first packets.
            if (planted.isEmpty() && watched && watched->status == cSendung::RecordingNow &&
                !watched->m_partPath.isEmpty()) {
                planted = watched->m_partPath;
                QFile::link(victim, planted);
            }
        });
        const int id = plan(server, "/planted", 1, 3);
        watched = item(id); // before the clock's next tick starts it
        QTRY_VERIFY_WITH_TIMEOUT(item(id)->status == cSendung::Recorded, 30000);
        QVERIFY(!planted.isEmpty());
        QVERIFY(QFileInfo(planted).isSymLink());
        QCOMPARE(AudioFixtures::readFile(victim), QByteArray("the user's own letter"));
        const QStringList files = fileRows(*m_store, id);
        QCOMPARE(files.size(), 1);
        QVERIFY2(files.first() != planted, qPrintable(files.first()));
        QVERIFY(!QFileInfo(files.first()).isSymLink());
        QVERIFY(walkFrames(AudioFixtures::readFile(files.first())).whole);
        QVERIFY(QFile::remove(planted));
    }

    // Started again while the broadcast lasts (the timer helper does it), the program goes on
    // with the recording in its next part file; its stored length is what its files hold.
    void recordingCutOffByTheProgramsEndGoesOnInItsNextPart()
    {
        StreamServer server;
        server.setRoute("/cutoff", paced(m_mp3.bytes, "audio/mpeg", 1.0));
        // Long enough for a loaded machine to connect again well before the end.
        const int id = plan(server, "/cutoff", 0, 16);
        QTRY_VERIFY_WITH_TIMEOUT(fileRows(*m_store, id).size() == 1 &&
                walkFrames(AudioFixtures::readFile(fileRows(*m_store, id).constFirst())).seconds >=
                    1,
            20000);
        dieWhileRecording(id);
        const QString first = fileRows(*m_store, id).constFirst();
        QVERIFY(first.endsWith(QLatin1String("_00.mp3")));

        // The next start of the program.
        cSendung::SettleLeftBehindRecordings();
        QTRY_VERIFY_WITH_TIMEOUT(Database::instance()->GetChannelPlayer(id), 10000);
        QCOMPARE(item(id)->status, int(cSendung::RecordingNow));
        QTRY_VERIFY_WITH_TIMEOUT(item(id)->status == cSendung::Recorded, 30000);
        QTRY_VERIFY(!Database::instance()->GetChannelPlayer(id));

        const QStringList files = fileRows(*m_store, id);
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0), first);
        QCOMPARE(files.at(1), first.chopped(7) + QStringLiteral("_01.mp3"));
        QCOMPARE(m_store->column(QStringLiteral("select index_nr from rel_sendungen_dateien where "
                                                "sendungen_id = ? order by index_nr"),
                     {id}),
            (QVariantList {0, 1}));
        bool whole = false;
        const double held = heldSeconds(id, &whole);
        QVERIFY(whole);
        QVERIFY2(qAbs(item(id)->dauer - held) <= 1,
            qPrintable(QStringLiteral("%1 of %2").arg(item(id)->dauer).arg(held)));
        QCOMPARE(
            m_store->scalar(QStringLiteral("select dauer from pdb_sendungen where id = ?"), {id})
                .toInt(),
            item(id)->dauer);
    }

    // Started again only after the broadcast ended, the program stores the recording as what
    // its file holds, not as the length it was planned for.
    void recordingCutOffAfterItsEndIsStoredWithWhatItHolds()
    {
        StreamServer server;
        server.setRoute("/over", paced(m_mp3.bytes, "audio/mpeg", 1.0));
        const int id = plan(server, "/over", 0, 4);
        const QDateTime end = PlayerHelpers::getQDateTime(item(id)->datum).addSecs(4);
        QTRY_VERIFY_WITH_TIMEOUT(fileRows(*m_store, id).size() == 1 &&
                walkFrames(AudioFixtures::readFile(fileRows(*m_store, id).constFirst())).seconds >=
                    1,
            20000);
        dieWhileRecording(id);
        bool whole = false;
        const double held = heldSeconds(id, &whole);
        QVERIFY(whole);
        QVERIFY2(held < 4, qPrintable(QString::number(held)));
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime() > end, 10000);

        cSendung::SettleLeftBehindRecordings();
        QCOMPARE(
            m_store->scalar(QStringLiteral("select status from pdb_sendungen where id = ?"), {id})
                .toInt(),
            int(cSendung::Recorded));
        const int dauer =
            m_store->scalar(QStringLiteral("select dauer from pdb_sendungen where id = ?"), {id})
                .toInt();
        QVERIFY2(
            qAbs(dauer - held) <= 1, qPrintable(QStringLiteral("%1 of %2").arg(dauer).arg(held)));
        QVERIFY(!Database::instance()->GetChannelPlayer(id));
        QVERIFY(!ids(RecordingControl::instance()->startEntries()).contains(id));
        QCOMPARE(fileRows(*m_store, id).size(), 1);
    }

    // Tried again and again during its airing; once the airing is over without the station,
    // the plan is given up.
    void stationThatStaysDownUntilTheEndIsUnplanned()
    {
        StreamServer server;
        server.setRoute("/gone", StreamServer::Response::page(404, "gone"));
        const int id = plan(server, "/gone", 0, 4);
        QTRY_VERIFY_WITH_TIMEOUT(item(id)->status == cSendung::GuideEntry, 30000);
        QVERIFY(server.requestCount("/gone") >= 3);
        QCOMPARE(
            m_store->scalar(QStringLiteral("select status from pdb_sendungen where id = ?"), {id})
                .toInt(),
            0);
        QVERIFY(!ids(RecordingControl::instance()->startEntries()).contains(id));
        QVERIFY(!ids(RecordingControl::instance()->stopEntries()).contains(id));
        QTRY_VERIFY(!Database::instance()->GetChannelPlayer(id));
        QVERIFY(fileRows(*m_store, id).isEmpty());
    }

    // The station goes away in the middle of the airing and is still gone at its end: the
    // recording ends then, and counts as recorded with the seconds its files hold.
    void stationLostUntilTheEndLeavesAnIncompleteRecording()
    {
        StreamServer server;
        server.setRoute("/fading", paced(m_mp3.bytes, "audio/mpeg", 1.0));
        const int id = plan(server, "/fading", 0, 8);
        QTRY_VERIFY_WITH_TIMEOUT(item(id)->status == cSendung::RecordingNow, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!fileRows(*m_store, id).isEmpty() &&
                cSendung::audioSeconds(fileRows(*m_store, id).first()) >= 2,
            15000);
        server.takeDown("/fading", 60000);
        QTRY_VERIFY_WITH_TIMEOUT(item(id)->status == cSendung::Recorded, 30000);
        int held = 0;
        for (const QString &file : fileRows(*m_store, id))
            held += cSendung::audioSeconds(file);
        const int dauer =
            m_store->scalar(QStringLiteral("select dauer from pdb_sendungen where id = ?"), {id})
                .toInt();
        QCOMPARE(dauer, held);
        QVERIFY2(dauer >= 2 && dauer < 7, qPrintable(QString::number(dauer)));
        QTRY_VERIFY(!Database::instance()->GetChannelPlayer(id));
    }

    void streamThatClosesReconnectsAndThePartsStayPlayable()
    {
        StreamServer server;
        StreamServer::Response cut = paced(m_mp3.bytes, "audio/mpeg", 2.0);
        // Closed in the middle of a frame, again and again.
        cut.closeAfter = 20001;
        server.setRoute("/cut", cut);
        const int id = plan(server, "/cut", 0, 6);
        QTRY_VERIFY_WITH_TIMEOUT(item(id)->status == cSendung::Recorded, 30000);
        QVERIFY(server.requestCount("/cut") >= 2);
        const QStringList files = fileRows(*m_store, id);
        QVERIFY(!files.isEmpty());
        for (const QString &file : files) {
            const FrameWalk walk = walkFrames(AudioFixtures::readFile(file));
            QVERIFY2(walk.whole, qPrintable(file));
        }
    }
};

VELMORA_TEST_MAIN(TimedRecordingTest)
#include "tst_timedrecording.moc"

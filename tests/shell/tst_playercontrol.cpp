// The player bar's controller with the real main window and skin plug-in, real engines playing
// loopback stations, and a speaker on the silent back end: play, pause into the time-shift file
// and back, instant recordings and the question before a station change, volume, status texts,
// play lists and the bar's other buttons.

#include "../playback/CountingSpeaker.h"
#include "AudioFixtures.h"
#include "CrossThreadSpy.h"
#include "Gallery.h"
#include "MessageCapture.h"
#include "PlayerWindowKit.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "browse/views/PlayerExtraScreen.h"
#include "core/PlayerHelpers.h"
#include "playback/CAudioPlay.h"
#include "playback/PlayerControl.h"
#include "playback/cChannelPlayer.h"
#include "playback/cStreamPlayer.h"
#include "playback/cWavOutput.h"
#include "playback/engine/MAC_FileWrite.h"
#include "recording/cSendung.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "store/Database.h"
#include "widgets/BrowserDummy.h"
#include "widgets/Button.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/Timebar.h"
#include "widgets/TooltipPopup.h"
#include "widgets/Volume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace velmora::test;

namespace
{

QString german(const char *key)
{
    return QCoreApplication::translate("PlayerControl", key);
}

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

// A stream player that tells the buffer fill the test sets.
class FillingStreamPlayer : public cStreamPlayer
{
public:
    int getBufferProgress() const override { return fill.load(); }
    static inline std::atomic<int> fill {0};
};

// An engine that plays through a FillingStreamPlayer.
class FillingEngine : public cChannelPlayer
{
protected:
    cStreamPlayer *createStreamPlayer() override { return new FillingStreamPlayer(); }
};

// Notes whether the window was minimized at each of its state changes.
class WindowStates : public QObject
{
public:
    explicit WindowStates(QWidget *window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }
    QList<bool> minimized;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::WindowStateChange)
            minimized << m_window->isMinimized();
        return false;
    }

private:
    QWidget *m_window;
};

// Ends the program with `what` unless it goes out of scope within `ms`: a call that waits for a
// lock its own thread holds would otherwise hang the test until CTest gives up.
class Watchdog
{
public:
    Watchdog(int ms, const char *what)
        : m_thread([this, ms, what] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(
                    lock, std::chrono::milliseconds(ms), [this] { return m_disarmed; }))
                qFatal("%s", what);
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_disarmed = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_disarmed = false;
    std::thread m_thread;
};

} // namespace

class PlayerControlTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    Player *m_player = nullptr;
    PlayerControl *m_control = nullptr;
    // Made in initTestCase: the speaker reaches the process-wide store, which must not exist before
    // the test's settings and in-memory credential store are in place.
    std::unique_ptr<CountingSpeaker> m_speaker;
    StreamServer m_server {600000};
    EncodedAudio m_mp3;
    EncodedAudio m_aac;
    QTemporaryDir m_files;
    QStringList m_leftovers;
    QList<QUrl> m_opened;
    int m_nextChannel = 500;
    int m_nextBroadcast = 7000;
    // Questions answered by answerNextQuestion().
    int m_answered = 0;

    // A station playing `route` of the loopback server, paced like a live 128 kbit/s stream.
    int addStation(const QByteArray &route, const EncodedAudio &audio, const QByteArray &type)
    {
        StreamServer::Response live = StreamServer::Response::audio(audio.bytes, type);
        live.endless = true;
        live.bytesPerSecond = 16000;
        live.maxMs = 120000;
        m_server.setRoute(route, live);
        const int id = ++m_nextChannel;
        m_kit.exec(QStringLiteral("insert or replace into rdb_stations (id, name) values (?, ?)"),
            {id, QStringLiteral("Sender %1").arg(id)});
        m_kit.exec(QStringLiteral("insert or replace into rdb_channels (id, station_id, name, "
                                  "changetime) values (?, ?, 'Live', '')"),
            {id, id});
        m_kit.exec(
            QStringLiteral("insert into rdb_streams (id, channel_id, url, format_id, quality) "
                           "values (?, ?, ?, 3, 100)"),
            {id * 10, id, m_server.url(route).toString()});
        return id;
    }

    Button *button(int id) { return m_player->mainView->GetButton(id); }
    void press(int id) { button(id)->firePressedEvent(); }
    bool selected(int id) { return button(id)->state().testFlag(ButtonSelected); }
    // The label's text; a scrolling label marks its wrap with " *** ".
    QString label(int id)
    {
        QString text = m_player->mainView->GetLabel(id)->accessibleName();
        if (text.endsWith(QLatin1String(" *** ")))
            text.chop(5);
        return text;
    }

    // Plays a station and waits until its sound reaches the speaker.
    bool playStation(int id)
    {
        m_control->playChannel(id);
        if (!QTest::qWaitFor(
                [&] { return m_control->getStatus() == PlayerControl::Playing; }, 10000))
            return false;
        const int before = m_speaker->chunks;
        return QTest::qWaitFor([&] { return m_speaker->chunks > before + 3; }, 15000);
    }

    // Plays `station`, presses record and waits for the recording's file: its engine and path.
    void recordStation(int station, QPointer<cChannelPlayer> *recorder, QString *recorded)
    {
        QVERIFY(playStation(station));
        press(PlayerControl::RecordButton);
        QTRY_VERIFY_WITH_TIMEOUT(selected(PlayerControl::RecordButton), 10000);
        *recorder = m_control->channelPlayer();
        cStreamPlayer *stream = (*recorder)->streamPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(
            stream->m_recordingDevice && !stream->m_recordingDevice->GetAktFilePath().isEmpty(),
            10000);
        *recorded = stream->m_recordingDevice->GetAktFilePath();
    }

    // The question popup that is open, or null.
    PlayerPopup *openQuestion()
    {
        for (PlayerPopup *popup : m_player->findChildren<PlayerPopup *>()) {
            if (popup->type() == PopupQuestion)
                return popup;
        }
        return nullptr;
    }

    // Clicks the answer of `popup` whose text is the translation of `key`; false without one.
    static bool clickAnswer(PlayerPopup *popup, const char *key)
    {
        const QString text = german(key);
        for (Label *answer : popup->answers()) {
            if (answer->text().contains(text) || answer->accessibleName().contains(text)) {
                QTest::mouseClick(answer, Qt::LeftButton);
                return true;
            }
        }
        return false;
    }

    // Clicks the answer of the question popup that opens next whose text is the translation
    // of `key`.
    void answerNextQuestion(const char *key)
    {
        auto *timer = new QTimer(this);
        timer->setInterval(20);
        connect(timer, &QTimer::timeout, this, [this, timer, key] {
            for (PlayerPopup *popup : m_player->findChildren<PlayerPopup *>()) {
                if (popup->type() == PopupQuestion && clickAnswer(popup, key)) {
                    ++m_answered;
                    timer->stop();
                    timer->deleteLater();
                    return;
                }
            }
        });
        timer->start();
    }

    // Ends what plays and waits for the engines that went to be deleted.
    void stopAll()
    {
        press(PlayerControl::StopButton);
        QTRY_COMPARE(m_control->getStatus(), int(PlayerControl::Stopped));
    }

    int addBroadcast(int status, const QStringList &files)
    {
        const int id = ++m_nextBroadcast;
        if (status == cSendung::RecordingNow) {
            // Only a broadcast whose engine is registered counts as being recorded.
            auto *engine = new cChannelPlayer(false);
            Database::instance()->AddChannelPlayer(id, engine);
            engine->Release();
        }
        m_kit.exec(
            QStringLiteral("insert or replace into pdb_sendungen (id, channel_id, status, datum, "
                           "dauer, sendung_name) values (?, 0, ?, '2026-12-01T10:00:00', 60, ?)"),
            {id, status, QStringLiteral("Sendung %1").arg(id)});
        cSendung *item = Database::instance()->GetSendung(id, false);
        if (item)
            item->SetPlaylist(files);
        return id;
    }

    QString toneFile(const QString &name, double seconds = 8.0)
    {
        const QString path = m_files.filePath(name);
        if (!QFile::exists(path))
            AudioFixtures::writeFile(path, AudioFixtures::encodeMp3(seconds).bytes);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_mp3 = AudioFixtures::encodeMp3(6.0);
        m_aac = AudioFixtures::encodeAdts(6.0);
        QVERIFY(m_mp3.ok && m_aac.ok);
        m_kit.prepare(this);
        if (QTest::currentTestFailed())
            return;
        m_speaker = std::make_unique<CountingSpeaker>();

        // A crashed run's time-shift files, in the cache folder, not among the recordings.
        const QString folder = PlayerControl::timeshiftFolder();
        QVERIFY(folder.startsWith(
            qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/velmora GmbH/")));
        for (int n : {0, 1, 5}) {
            m_leftovers << folder + QStringLiteral("playfile_%1.mp3").arg(n);
            QVERIFY(AudioFixtures::writeFile(m_leftovers.last(), QByteArray(100, 'x')));
        }
        QVERIFY(AudioFixtures::writeFile(folder + QStringLiteral("notes.txt"), "kept"));

        m_kit.showWindow();
        if (QTest::currentTestFailed())
            return;
        m_player = m_kit.player;
        m_control = PlayerControl::instance();
        m_control->setSpeaker(m_speaker.get());
        m_control->setUrlOpener([this](const QUrl &url) { m_opened << url; });
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isExternReady(), 10000);
    }

    void leftoversVanishAtStart()
    {
        for (const QString &file : m_leftovers)
            QVERIFY2(!QFile::exists(file), qPrintable(file));
        QVERIFY(QFile::exists(PlayerControl::timeshiftFolder() + QStringLiteral("notes.txt")));
    }

    void kitIsWiredInTheMainView()
    {
        PlayerView *view = m_player->mainView;
        QVERIFY(qobject_cast<Timebar *>(view->timebar()));
        QVERIFY(qobject_cast<Volume *>(view->volumeSlider()));
        QVERIFY(!view->timebar()->isEnabled());
        grabWidget(view);
    }

    // The window lays out the start state a moment after it shows: a file chosen before that
    // keeps back and forward in place of record.
    void startStateKeepsTheLookChosenBeforeIt()
    {
        m_control->setPlayTyp(PlayerControl::LocalFile);
        m_control->init();
        QCOMPARE(m_control->getPlayTyp(), int(PlayerControl::LocalFile));
        QVERIFY(button(PlayerControl::BackButton)->isVisibleTo(m_player));
        QVERIFY(button(PlayerControl::ForwardButton)->isVisibleTo(m_player));
        QVERIFY(!button(PlayerControl::RecordButton)->isVisibleTo(m_player));
        m_control->setPlayTyp(PlayerControl::Live);
    }

    // Play before any station was chosen (a fresh start): nothing to play, so nothing is asked
    // of the service and the play button does not stay lit.
    void playWithoutAStationLeavesTheButtonOff()
    {
        QCOMPARE(m_control->channelId(), 0);
        QCOMPARE(m_control->getPlayTyp(), int(PlayerControl::Live));
        press(PlayerControl::PlayButton);
        QTest::qWait(200);
        QVERIFY(!selected(PlayerControl::PlayButton));
        QCOMPARE(m_control->getStatus(), int(PlayerControl::Stopped));
        QVERIFY(m_player->findChildren<PlayerPopup *>().isEmpty());
    }

    void volumeSetsGainAndIsStored_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<float>("gain");
        QTest::newRow("full") << 100 << 2.0f;
        QTest::newRow("default: the source's level") << 70 << 1.0f;
        QTest::newRow("half the default") << 35 << 0.5f;
        QTest::newRow("silent") << 0 << 0.0f;
    }

    void volumeSetsGainAndIsStored()
    {
        QFETCH(int, volume);
        QFETCH(float, gain);
        m_player->mainView->volumeSlider()->setValue(volume);
        QCOMPARE(m_speaker->m_equilizer.m_gain.load(), gain);
        QCOMPARE(Database::instance()->GetDBSettings(QStringLiteral("lastVolume"), true),
            QString::number(volume));
        // Enciphered in the store, never the plain number.
        QSqlQuery q(Database::instance()->connection());
        QVERIFY(q.exec(
            QStringLiteral("select cast(value as blob) from sys_val where key = 'lastVolume'")));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toByteArray() != QByteArray::number(volume));
    }

    void statusTexts_data()
    {
        QTest::addColumn<int>("playTyp");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("station play error") << 0 << 3 << "TEXT_STATUS_ERROR_PLAY_STATION";
        QTest::newRow("station source error") << 0 << 4 << "TEXT_STATUS_ERROR_SOURCE_STATION";
        QTest::newRow("cloud play error") << 2 << 3 << "TEXT_STATUS_ERROR_PLAY_STATION";
        QTest::newRow("address source error") << 5 << 4 << "TEXT_STATUS_ERROR_SOURCE_STATION";
        QTest::newRow("recording play error") << 1 << 3 << "TEXT_STATUS_ERROR_PLAY_LOCALFILE";
        QTest::newRow("local file source error") << 3 << 4 << "TEXT_STATUS_ERROR_SOURCE_LOCALFILE";
        QTest::newRow("podcast play error") << 4 << 3 << "TEXT_STATUS_ERROR_PLAY_PODCAST";
        QTest::newRow("podcast source error") << 4 << 4 << "TEXT_STATUS_ERROR_SOURCE_PODCAST";
        QTest::newRow("started") << 0 << 0 << "TEXT_STATUS_START";
        QTest::newRow("connecting") << 0 << 6 << "TEXT_STATUS_CONNECT";
        QTest::newRow("reconnecting") << 5 << 11 << "TEXT_STATUS_CONNECT";
        QTest::newRow("buffering") << 0 << 5 << "TEXT_STATUS_BUFFER";
    }

    void statusTexts()
    {
        QFETCH(int, playTyp);
        QFETCH(int, code);
        QFETCH(QString, key);
        m_control->setPlayTyp(PlayerControl::playtyp(playTyp));
        m_control->setStatus(PlayerControl::Stopped);
        m_player->mainView->SetText(PlayerControl::StatusLabel, QStringLiteral("before"));
        m_control->OnStatus(code);
        const QString expected = german(key.toLatin1().constData());
        QVERIFY(expected != key);
        QCOMPARE(label(PlayerControl::StatusLabel), expected);
        // Errors change the texts and buttons only.
        QCOMPARE(m_control->getStatus(), int(PlayerControl::Stopped));
        if (code == 3 || code == 4)
            QVERIFY(!selected(PlayerControl::PlayButton));
        if (code == 0)
            QVERIFY(selected(PlayerControl::PlayButton));
        // The buffering text stops once the engine buffers no more.
        m_control->OnBufferTimer();
        m_control->setPlayTyp(PlayerControl::Live);
    }

    // While an engine buffers, the status line shows the buffering text, refreshed with the
    // buffer's fill where the engine knows it; the stream running again ends the refresh, and an
    // engine that is no longer active ends it at once, leaving the text as it is.
    void bufferingTextShowsTheFill_data()
    {
        QTest::addColumn<int>("fill");
        QTest::addColumn<QString>("shown"); // after the buffering text
        QTest::newRow("filling") << 45 << ": 45%";
        QTest::newRow("full") << 100 << ": 100%";
        QTest::newRow("fill not known") << 0 << "";
    }

    void bufferingTextShowsTheFill()
    {
        QFETCH(int, fill);
        QFETCH(QString, shown);
        FillingStreamPlayer::fill = fill;
        auto *engine = new FillingEngine;
        QPointer<cChannelPlayer> filling(engine);
        engine->init();
        QTRY_VERIFY(engine->streamPlayer());
        QPointer<cChannelPlayer> previous = m_control->channelPlayer();
        previous->RemoveOutputDevice(m_speaker.get());
        m_control->setChannelPlayer(engine);
        previous->Release();
        m_control->setPlayTyp(PlayerControl::Live);

        const QString buffering = german("TEXT_STATUS_BUFFER");
        QVERIFY(buffering != QLatin1String("TEXT_STATUS_BUFFER"));
        Q_EMIT engine->StatusChanged(5);
        QCOMPARE(label(PlayerControl::StatusLabel), buffering);
        QTRY_COMPARE(label(PlayerControl::StatusLabel), buffering + shown);
        FillingStreamPlayer::fill = 7;
        QTRY_COMPARE(label(PlayerControl::StatusLabel), buffering + QStringLiteral(": 7%"));

        Q_EMIT engine->StatusChanged(1);
        QVERIFY(!label(PlayerControl::StatusLabel).startsWith(buffering));
        FillingStreamPlayer::fill = 60;
        QTest::qWait(10 * PlayerControl::kBufferTimerMs / 3);
        QVERIFY(!label(PlayerControl::StatusLabel).startsWith(buffering));

        FillingStreamPlayer::fill = -1;
        Q_EMIT engine->StatusChanged(5);
        QTest::qWait(10 * PlayerControl::kBufferTimerMs / 3);
        FillingStreamPlayer::fill = 60;
        QTest::qWait(10 * PlayerControl::kBufferTimerMs / 3);
        QCOMPARE(label(PlayerControl::StatusLabel), buffering);

        // An ordinary engine again; both others go.
        m_control->replaceChannelPlayer()->Release();
        QTRY_VERIFY_WITH_TIMEOUT(filling.isNull(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(previous.isNull(), 10000);
        FillingStreamPlayer::fill = 0;
    }

    void staleEnginesChangeOnlyTheRecordButton()
    {
        auto *stale = new cChannelPlayer(false);
        connect(stale, &cChannelPlayer::StatusChanged, m_control, &PlayerControl::OnStatus);
        m_player->mainView->SetText(PlayerControl::StatusLabel, QStringLiteral("unchanged"));
        button(PlayerControl::RecordButton)->setState(ButtonSelected);
        for (int code : {0, 3, 4, 5, 6, 7})
            Q_EMIT stale->StatusChanged(code);
        QCOMPARE(label(PlayerControl::StatusLabel), QStringLiteral("unchanged"));
        QVERIFY(selected(PlayerControl::RecordButton));
        Q_EMIT stale->StatusChanged(8);
        QVERIFY(!selected(PlayerControl::RecordButton));
        QPointer<cChannelPlayer> watch(stale);
        stale->Release();
        QTRY_VERIFY(watch.isNull());
    }

    void timeLabelsShowTheNewestTime()
    {
        m_control->OnTimeChanged(65, 0);
        m_control->OnTimeChanged(3725, 0);
        m_control->OnTimeChangedQueued(65, 7200); // older than the newest noted: dropped
        QVERIFY(label(PlayerControl::ElapsedLabel) != QStringLiteral("00:01:05"));
        m_control->OnTimeChangedQueued(3725, 7200);
        QCOMPARE(label(PlayerControl::ElapsedLabel), QStringLiteral("01:02:05"));
        QCOMPARE(label(PlayerControl::TotalLabel), QStringLiteral("02:00:00"));
        m_control->OnBitrateChanged(128);
        QCOMPARE(label(PlayerControl::BitrateLabel), QStringLiteral("128 ") + german("TEXT_KBIT"));
    }

    // Pause on a live station writes it into the time-shift file while nothing is heard; the
    // next press plays the file from the pause on while it keeps growing.
    void pauseRecordsAndResumesTheLiveStation_data()
    {
        QTest::addColumn<bool>("aac");
        QTest::newRow("mp3") << false;
        QTest::newRow("aac") << true;
    }

    void pauseRecordsAndResumesTheLiveStation()
    {
        QFETCH(bool, aac);
        const QByteArray route = aac ? "/live.aac" : "/live.mp3";
        const int id = addStation(route, aac ? m_aac : m_mp3, aac ? "audio/aacp" : "audio/mpeg");
        QVERIFY(playStation(id));
        QPointer<cChannelPlayer> live = m_control->channelPlayer();

        press(PlayerControl::PauseButton);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::Paused));
        const QString file = m_control->timeshiftFile();
        QCOMPARE(file, PlayerControl::timeshiftFolder() + QStringLiteral("playfile_0.mp3"));
        QCOMPARE(m_control->timeshiftPlayer(), live.data());
        QVERIFY(m_control->channelPlayer() != live.data());
        QTRY_VERIFY_WITH_TIMEOUT(fileSize(file) > 0, 10000);
        QTest::qWait(300); // a chunk on its way to the speaker at the press lands
        const int silentFrom = m_speaker->chunks;
        const qint64 early = fileSize(file);
        // A second of the station goes into the file meanwhile, and none of it to the speaker.
        QTRY_VERIFY_WITH_TIMEOUT(fileSize(file) >= early + 16000, 10000);
        QCOMPARE(m_speaker->chunks.load(), silentFrom);

        const double lengthAtResume = fileSize(file) / 16000.0;
        // The engine reports its time from its own thread.
        CrossThreadSpy times(m_control->channelPlayer(), &cChannelPlayer::TimeChanged);
        press(PlayerControl::PauseButton);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::TimeshiftPlaying));
        QVERIFY(!selected(PlayerControl::PauseButton));
        QTRY_VERIFY_WITH_TIMEOUT(m_speaker->chunks > silentFrom + 3, 10000);
        // It plays on past the end the file had at the resume: the reader follows the writer.
        QVERIFY(QTest::qWaitFor(
            [&] { return !times.isEmpty() && times.last().at(0).toInt() > lengthAtResume + 1.5; },
            15000));
        QCOMPARE(m_control->getStatus(), int(PlayerControl::TimeshiftPlaying));

        // The file holds the station's bytes from the pause on, unchanged.
        const QByteArray kept = AudioFixtures::readFile(file);
        const QByteArray sent = m_server.lastSent(route);
        QVERIFY(kept.size() > 16000);
        QVERIFY(sent.contains(kept));

        press(PlayerControl::PauseButton);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::TimeshiftPaused));
        QVERIFY(selected(PlayerControl::PauseButton));
        press(PlayerControl::PauseButton);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::TimeshiftPlaying));

        stopAll();
        QVERIFY(!m_control->timeshiftPlayer());
        QVERIFY(!QFile::exists(file));
        QTRY_VERIFY_WITH_TIMEOUT(live.isNull(), 10000);
    }

    void stationChangeEndsTheTimeshift()
    {
        const int first = addStation("/first.mp3", m_mp3, "audio/mpeg");
        const int second = addStation("/second.mp3", m_mp3, "audio/mpeg");
        QVERIFY(playStation(first));
        press(PlayerControl::PauseButton);
        QPointer<cChannelPlayer> recorder = m_control->timeshiftPlayer();
        const QString file = m_control->timeshiftFile();
        QTRY_VERIFY_WITH_TIMEOUT(fileSize(file) > 0, 10000);
        QVERIFY(playStation(second));
        QVERIFY(!QFile::exists(file));
        QVERIFY(!m_control->timeshiftPlayer());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 10000);
        QCOMPARE(m_control->channelId(), second);
        stopAll();
    }

    // A bound reached stops the writer and keeps the file; the file then plays to its end and
    // ends like any source, while the program goes on.
    void boundStopsTheWriterAndTheFileEnds()
    {
        const int id = addStation("/bounded.mp3", m_mp3, "audio/mpeg");
        // A second and a half of the station.
        m_control->setTimeshiftBound(24000, 0);
        QVERIFY(playStation(id));
        press(PlayerControl::PauseButton);
        const QString file = m_control->timeshiftFile();
        QTRY_VERIFY_WITH_TIMEOUT(fileSize(file) > 16000, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!MAC_FileWrite::isWriting(file), 10000);
        QVERIFY(fileSize(file) <= 24000);
        QVERIFY(m_control->timeshiftPlayer());
        press(PlayerControl::PauseButton);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::TimeshiftPlaying));
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Stopped), 15000);
        m_control->setTimeshiftBound(
            PlayerControl::kTimeshiftMaxBytes, PlayerControl::kTimeshiftKeepFreeBytes);
        stopAll();
        QVERIFY(!QFile::exists(file));
    }

    // The record button records what plays through the broadcast records.
    void recordButtonStartsAndStops()
    {
        const int id = addStation("/rec.mp3", m_mp3, "audio/mpeg");
        QVERIFY(playStation(id));
        press(PlayerControl::RecordButton);
        QTRY_VERIFY_WITH_TIMEOUT(selected(PlayerControl::RecordButton), 10000);
        cStreamPlayer *stream = m_control->channelPlayer()->streamPlayer();
        QVERIFY(stream && stream->m_recording);
        QTRY_VERIFY_WITH_TIMEOUT(
            stream->m_recordingDevice && !stream->m_recordingDevice->GetAktFilePath().isEmpty(),
            10000);
        const QString recorded = stream->m_recordingDevice->GetAktFilePath();
        press(PlayerControl::RecordButton);
        QTRY_VERIFY_WITH_TIMEOUT(!selected(PlayerControl::RecordButton), 10000);
        QVERIFY(!stream->m_recording);
        QTRY_VERIFY_WITH_TIMEOUT(!MAC_FileWrite::isWriting(recorded), 10000);
        QVERIFY(fileSize(recorded) > 0);
        // The time labels go on counting for what still plays.
        const QString now = label(PlayerControl::ElapsedLabel);
        QTRY_VERIFY_WITH_TIMEOUT(label(PlayerControl::ElapsedLabel) != now, 5000);
        stopAll();
        // Stopped, or paused, nothing is recorded: the button only deselects.
        press(PlayerControl::RecordButton);
        QVERIFY(!selected(PlayerControl::RecordButton));
    }

    // A pause during an instant recording: the recording keeps its writer and writes on to its
    // end while the time-shift file grows beside it; the stop stores the whole length.
    void pauseLeavesTheRecordingWriting()
    {
        const int station = addStation("/pauserec.mp3", m_mp3, "audio/mpeg");
        QPointer<cChannelPlayer> recorder;
        QString recorded;
        recordStation(station, &recorder, &recorded);
        if (QTest::currentTestFailed())
            return;
        cStreamPlayer *stream = recorder->streamPlayer();
        cOutputDevice *writer = stream->m_recordingDevice;
        const QDateTime begun = QDateTime::currentDateTime();

        press(PlayerControl::PauseButton);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::Paused));
        QCOMPARE(m_control->timeshiftPlayer(), recorder.data());
        const QString shifted = m_control->timeshiftFile();
        QTRY_VERIFY_WITH_TIMEOUT(fileSize(shifted) > 8000, 10000);
        QVERIFY(stream->m_recording);
        QVERIFY(stream->m_recordingDevice == writer); // not printed: a replaced writer is gone
        const qint64 atPause = fileSize(recorded);
        QTRY_VERIFY_WITH_TIMEOUT(fileSize(recorded) > atPause + 16000, 10000);
        QVERIFY(MAC_FileWrite::isWriting(recorded));

        // Playing the time-shift file back, and then its end, leave the recording alone too.
        press(PlayerControl::PauseButton);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::TimeshiftPlaying));
        const qint64 atPlay = fileSize(recorded);
        QTRY_VERIFY_WITH_TIMEOUT(fileSize(recorded) > atPlay + 16000, 10000);
        press(PlayerControl::StopButton);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(shifted), 10000);
        const qint64 atStop = fileSize(recorded);
        QTRY_VERIFY_WITH_TIMEOUT(fileSize(recorded) > atStop + 16000, 10000);
        QVERIFY(!recorder.isNull());

        // The recording is ended where it runs, as its row's menu ends it.
        const QList<int> running = Database::instance()->ChannelPlayerIds();
        QCOMPARE(running.size(), 1);
        const int id = running.first();
        m_control->stopRecording(id);
        QTRY_VERIFY_WITH_TIMEOUT(!MAC_FileWrite::isWriting(recorded), 10000);
        const auto column = [id](const char *name) {
            QSqlQuery q(Database::instance()->connection());
            q.prepare(QStringLiteral("select %1 from pdb_sendungen where id = ?")
                          .arg(QLatin1String(name)));
            q.addBindValue(id);
            return q.exec() && q.next() ? q.value(0).toInt() : -1;
        };
        QTRY_COMPARE_WITH_TIMEOUT(column("status"), int(cSendung::Recorded), 10000);
        const int stored = column("dauer");
        const qint64 elapsed = begun.secsTo(QDateTime::currentDateTime());
        QVERIFY2(stored >= elapsed - 2 && stored <= elapsed + 2,
            qPrintable(QStringLiteral("%1 s stored, %2 s recorded").arg(stored).arg(elapsed)));
        // At 16,000 bytes a second, the file holds that length (less the start-up buffer).
        QVERIFY2(fileSize(recorded) >= (stored - 3) * 16000,
            qPrintable(QString::number(fileSize(recorded))));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 10000);
        stopAll();
    }

    void stationChangeDuringARecording_data()
    {
        QTest::addColumn<bool>("keepRecording");
        QTest::addColumn<bool>("paused");
        QTest::newRow("TEXT_POPUP_RECON") << true << false;
        QTest::newRow("TEXT_POPUP_RECSTOP") << false << false;
        // The recording goes on under the pause, on the time-shift engine.
        QTest::newRow("paused, TEXT_POPUP_RECON") << true << true;
        QTest::newRow("paused, TEXT_POPUP_RECSTOP") << false << true;
    }

    void stationChangeDuringARecording()
    {
        QFETCH(bool, keepRecording);
        QFETCH(bool, paused);
        const int first = addStation("/change1.mp3", m_mp3, "audio/mpeg");
        const int second = addStation("/change2.mp3", m_mp3, "audio/mpeg");
        QPointer<cChannelPlayer> recorder;
        QString recorded;
        recordStation(first, &recorder, &recorded);
        if (QTest::currentTestFailed())
            return;
        if (paused) {
            press(PlayerControl::PauseButton);
            QCOMPARE(m_control->timeshiftPlayer(), recorder.data());
            QTRY_VERIFY_WITH_TIMEOUT(fileSize(m_control->timeshiftFile()) > 0, 10000);
        }

        const int answeredBefore = m_answered;
        answerNextQuestion(keepRecording ? "TEXT_POPUP_RECON" : "TEXT_POPUP_RECSTOP");
        QVERIFY(playStation(second));
        QCOMPARE(m_answered, answeredBefore + 1);
        QVERIFY(!selected(PlayerControl::RecordButton));
        if (keepRecording) {
            QVERIFY(!recorder.isNull());
            QVERIFY(recorder != m_control->channelPlayer());
            const qint64 before = fileSize(recorded);
            QTRY_VERIFY_WITH_TIMEOUT(fileSize(recorded) > before + 8000, 10000);
            QVERIFY(MAC_FileWrite::isWriting(recorded));
            // Its end still reaches the record button.
            button(PlayerControl::RecordButton)->setState(ButtonSelected);
            recorder->stop_playing();
            QTRY_VERIFY_WITH_TIMEOUT(!selected(PlayerControl::RecordButton), 10000);
            QCOMPARE(m_control->getStatus(), int(PlayerControl::Playing));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!MAC_FileWrite::isWriting(recorded), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 10000);
        stopAll();
    }

    // The question before a station change runs an event loop of its own. Meanwhile the engine
    // it asks about may be replaced (which needs the controller's lock, as does attaching the
    // speaker to the new engine) or destroyed: neither waits for the answer, and the answer then
    // acts on the engines as they are, never on one that is gone.
    void enginesChangeWhileTheQuestionWaits_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::addColumn<bool>("keepRecording");
        QTest::newRow("replaced, TEXT_POPUP_RECON") << false << true;
        QTest::newRow("replaced, TEXT_POPUP_RECSTOP") << false << false;
        QTest::newRow("destroyed, TEXT_POPUP_RECON") << true << true;
        QTest::newRow("destroyed, TEXT_POPUP_RECSTOP") << true << false;
    }

    void enginesChangeWhileTheQuestionWaits()
    {
        QFETCH(bool, destroyed);
        QFETCH(bool, keepRecording);
        const int first = addStation("/asked1.mp3", m_mp3, "audio/mpeg");
        const int second = addStation("/asked2.mp3", m_mp3, "audio/mpeg");
        QPointer<cChannelPlayer> recorder;
        QString recorded;
        recordStation(first, &recorder, &recorded);
        if (QTest::currentTestFailed())
            return;

        // Acts once the question is open, then answers it when the new engine is in place.
        QPointer<cChannelPlayer> meanwhile;
        bool acted = false;
        bool answered = false;
        QTimer inside;
        inside.setInterval(20);
        connect(&inside, &QTimer::timeout, this, [&] {
            PlayerPopup *question = openQuestion();
            if (!question)
                return;
            if (!acted) {
                acted = true;
                Watchdog watchdog(20000, "the controller's lock is held while its question waits");
                if (destroyed) {
                    // The engine ends while it is current, as when its last reference goes.
                    recorder->stop_playing();
                    recorder->Release();
                } else {
                    cChannelPlayer *previous = m_control->replaceChannelPlayer();
                    QCOMPARE(previous, recorder.data());
                    previous->Release(); // its recording keeps it
                }
                return;
            }
            if (destroyed && recorder)
                return;
            cChannelPlayer *current = m_control->channelPlayer();
            if (!current || current == recorder || !current->streamPlayer())
                return;
            // A replacing engine gets the speaker when its thread is up: under the lock too.
            CAudioPlay *core = current->streamPlayer()->engineCore();
            if (!destroyed && (!core || core->deviceCount() != 1))
                return;
            meanwhile = current;
            inside.stop();
            answered =
                clickAnswer(question, keepRecording ? "TEXT_POPUP_RECON" : "TEXT_POPUP_RECSTOP");
        });
        inside.start();
        QVERIFY(playStation(second));
        QVERIFY(acted);
        QVERIFY(answered);
        QVERIFY(!selected(PlayerControl::RecordButton));
        QCOMPARE(m_control->channelId(), second);
        QVERIFY(m_control->channelPlayer() != meanwhile.data());
        QTRY_VERIFY_WITH_TIMEOUT(meanwhile.isNull(), 10000);

        if (!destroyed && keepRecording) {
            // Still writing in the background; its own end comes later.
            QVERIFY(!recorder.isNull());
            const qint64 before = fileSize(recorded);
            QTRY_VERIFY_WITH_TIMEOUT(fileSize(recorded) > before + 8000, 10000);
            QVERIFY(MAC_FileWrite::isWriting(recorded));
            recorder->stop_playing();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!MAC_FileWrite::isWriting(recorded), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 10000);
        QVERIFY(fileSize(recorded) > 0);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::Playing));
        stopAll();
    }

    void playListMoves_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("presses");
        QTest::addColumn<int>("expected");
        using L = QList<int>;
        QTest::newRow("start beyond the list plays the last") << 3 << 9 << L() << 2;
        QTest::newRow("stop then play starts at entry 0") << 3 << 1 << L {2, 1} << 0;
        QTest::newRow("back at entry 0 does nothing") << 3 << 0 << L {185} << 0;
        QTest::newRow("forward at the last does nothing") << 3 << 2 << L {186} << 2;
        QTest::newRow("forward, forward, back") << 3 << 0 << L {186, 186, 185} << 1;
        QTest::newRow("one entry: back and forward do nothing") << 1 << 0 << L {185, 186} << 0;
    }

    void playListMoves()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(QList<int>, presses);
        QFETCH(int, expected);
        QStringList files;
        QStringList titles;
        for (int i = 0; i < count; ++i) {
            files << toneFile(QStringLiteral("part%1.mp3").arg(i));
            titles << QStringLiteral("Teil %1").arg(i);
        }
        const int id = addBroadcast(cSendung::Recorded, files);
        m_control->playSendung(id, &files, &titles, start);
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Playing), 10000);
        QCOMPARE(m_control->getPlayTyp(), int(PlayerControl::Broadcast));
        QVERIFY(!button(PlayerControl::RecordButton)->isVisible());
        QVERIFY(m_player->mainView->timebar()->isEnabled());
        for (int id : presses) {
            press(id);
            if (id == PlayerControl::StopButton)
                QCOMPARE(m_control->playIndex(), count);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Playing), 10000);
        QCOMPARE(m_control->playIndex(), expected);
        QTRY_COMPARE_WITH_TIMEOUT(label(PlayerControl::StatusLabel), titles.at(expected), 10000);
        QCOMPARE(button(PlayerControl::BackButton)->isEnabled(), count > 1 && expected > 0);
        QCOMPARE(
            button(PlayerControl::ForwardButton)->isEnabled(), count > 1 && expected < count - 1);
        stopAll();
        m_control->setPlayTyp(PlayerControl::Live);
    }

    // The last part of a broadcast still being recorded ends: the parts are read again, and a
    // part written meanwhile plays next.
    void recordingBroadcastReadsItsPartsAgainAtTheEnd()
    {
        // The first part lasts long enough that a loaded machine still adds the second while it
        // plays; the point is what happens at its end.
        const QString first = toneFile(QStringLiteral("rec_a.mp3"), 5.0);
        const QString second = toneFile(QStringLiteral("rec_b.mp3"), 1.0);
        const int id = addBroadcast(cSendung::RecordingNow, {first});
        // Whatever fails, nothing stays marked as recording for the tests after this one.
        const auto done = qScopeGuard([&] {
            if (QTest::currentTestFailed()) {
                m_control->OnStopButton();
                Database::instance()->RemoveChannelPlayer(id);
            }
            m_kit.exec(QStringLiteral("update pdb_sendungen set status = 2 where id = ?"), {id});
            m_control->setPlayTyp(PlayerControl::Live);
        });
        m_control->playSendung(id, nullptr, nullptr, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Playing), 10000);
        QCOMPARE(m_control->playlist(), QStringList {first});
        Database::instance()->GetSendung(id, false)->SetPlaylist({first, second});
        QTRY_COMPARE_WITH_TIMEOUT(m_control->playIndex(), 1, 15000);
        QCOMPARE(m_control->playlist(), (QStringList {first, second}));
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Stopped), 15000);
        QPointer<cChannelPlayer> engine = Database::instance()->GetChannelPlayer(id);
        Database::instance()->RemoveChannelPlayer(id);
        QTRY_VERIFY(engine.isNull());
    }

    void missingRecordingFile_data()
    {
        QTest::addColumn<bool>("search");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<bool>("plays");
        QTest::newRow("delete") << false << QStringList() << false;
        QTest::newRow("search, nothing chosen") << true << QStringList() << false;
        QTest::newRow("search, names that do not exist are dropped")
            << true << QStringList {QStringLiteral("missing.mp3"), QStringLiteral("found.mp3")}
            << true;
    }

    void missingRecordingFile()
    {
        QFETCH(bool, search);
        QFETCH(QStringList, chosen);
        QFETCH(bool, plays);
        const QString found = toneFile(QStringLiteral("found.mp3"));
        QStringList paths;
        for (const QString &name : chosen)
            paths << m_files.filePath(name);
        QString askedFolder;
        m_control->setFileChooser(
            [&](QWidget *, const QString &, const QString &folder, const QString &) {
                askedFolder = folder;
                return paths;
            });
        const int id =
            addBroadcast(cSendung::Recorded, {m_files.filePath(QStringLiteral("gone.mp3"))});
        answerNextQuestion(
            search ? "TEXT_POPUP_RECFILE_FAIL_SEARCH" : "TEXT_POPUP_RECFILE_FAIL_DELETE");
        m_control->playSendung(id, nullptr, nullptr, 0);
        if (plays) {
            QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Playing), 10000);
            QCOMPARE(m_control->playlist(), QStringList {found});
            QCOMPARE(
                Database::instance()->GetSendung(id, false)->GetPlaylist(), QStringList {found});
            QCOMPARE(askedFolder, PlayerHelpers::getPath(PlayerHelpers::RecordingPath));
            stopAll();
        } else {
            QTest::qWait(500);
            QCOMPARE(m_control->getStatus(), int(PlayerControl::Stopped));
            if (!search) {
                QSqlQuery q(Database::instance()->connection());
                q.prepare(QStringLiteral("select count(*) from pdb_sendungen where id = ?"));
                q.addBindValue(id);
                QVERIFY(q.exec() && q.next());
                const bool rowGone = q.value(0).toInt() == 0;
                cSendung *item = Database::instance()->GetSendung(id, false);
                QVERIFY(rowGone || !item || item->GetPlaylist().isEmpty());
            }
        }
        m_control->setPlayTyp(PlayerControl::Live);
    }

    // Episodes that cannot be played are skipped one after the other; after the last the error
    // text stays.
    void podcastSkipsEpisodesThatFail_data()
    {
        QTest::addColumn<QList<int>>("answers"); // per episode: 200 plays, 404 fails
        QTest::addColumn<int>("endIndex");
        QTest::addColumn<bool>("plays");
        QTest::newRow("first fails, second plays") << QList<int> {404, 200} << 1 << true;
        QTest::newRow("all fail: the error stays") << QList<int> {404, 404, 404} << 2 << false;
    }

    void podcastSkipsEpisodesThatFail()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, endIndex);
        QFETCH(bool, plays);
        static int podcastId = 300;
        const int id = ++podcastId;
        QVERIFY(
            m_kit.exec(QStringLiteral("insert into pdb_podcasts (id, url, titel) values (?, ?, ?)"),
                {id, QStringLiteral("http://127.0.0.1/feed%1").arg(id),
                    QStringLiteral("Folgen %1").arg(id)}));
        QList<QByteArray> routes;
        for (int i = 0; i < answers.size(); ++i) {
            const QByteArray route =
                "/episode" + QByteArray::number(id) + "_" + QByteArray::number(i);
            routes << route;
            if (answers.at(i) == 200) {
                StreamServer::Response r = StreamServer::Response::audio(m_mp3.bytes);
                r.bytesPerSecond = 16000;
                r.endless = true;
                m_server.setRoute(route, r);
            } else {
                m_server.setRoute(route, StreamServer::Response::page(404, "gone"));
            }
            QVERIFY(m_kit.exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, "
                                              "enclosure_url, datum) values (?, ?, ?, ?)"),
                {id, QStringLiteral("Folge %1").arg(i), m_server.url(route).toString(),
                    QStringLiteral("2026120%1").arg(9 - i)})); // newest first: in this order
        }
        m_control->playPodcast(id, 0);
        QCOMPARE(m_control->getPlayTyp(), int(PlayerControl::PodcastEpisode));
        QCOMPARE(m_control->playlist().size(), answers.size());
        QTRY_COMPARE_WITH_TIMEOUT(m_control->playIndex(), endIndex, 20000);
        for (int i = 0; i <= endIndex; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount(routes.at(i)) >= 1, 10000);
        if (plays) {
            QTRY_VERIFY_WITH_TIMEOUT(selected(PlayerControl::PlayButton), 10000);
            QCOMPARE(m_control->getStatus(), int(PlayerControl::Playing));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(
                label(PlayerControl::StatusLabel) == german("TEXT_STATUS_ERROR_SOURCE_PODCAST") ||
                    label(PlayerControl::StatusLabel) == german("TEXT_STATUS_ERROR_PLAY_PODCAST"),
                20000);
            QTest::qWait(300);
            QCOMPARE(m_control->playIndex(), endIndex);
            QVERIFY(!selected(PlayerControl::PlayButton));
        }
        stopAll();
        m_control->setPlayTyp(PlayerControl::Live);
    }

    void podcastEpisodeBeyondTheListShowsTheFailure()
    {
        const int id = 399;
        QVERIFY(
            m_kit.exec(QStringLiteral("insert into pdb_podcasts (id, url, titel) values (?, ?, ?)"),
                {id, QStringLiteral("http://127.0.0.1/feed399"), QStringLiteral("Kurz")}));
        QVERIFY(
            m_kit.exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, "
                                      "enclosure_url, datum) values (?, 'Einzige', ?, '20261201')"),
                {id, m_server.url("/never").toString()}));
        m_control->playPodcast(id, 5);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::Stopped));
        QCOMPARE(label(PlayerControl::NameLabel), QStringLiteral("Kurz"));
        bool failureShown = false;
        for (PlayerPopup *popup : m_player->findChildren<PlayerPopup *>())
            failureShown |= popup->type() == PopupFailure;
        QVERIFY(failureShown);
        QTest::qWait(300);
        QCOMPARE(m_server.requestCount("/never"), 0);
        m_control->setPlayTyp(PlayerControl::Live);
    }

    // Commands of links and second starts, as the real window carries them out: a valid one
    // plays its station once the window is ready, any other plays nothing.
    void externCommandsPlayStations_data()
    {
        QTest::addColumn<QString>("text"); // %1: the station's number, %2: with a "/" inside
        QTest::addColumn<bool>("plays");
        QTest::newRow("plain") << "vlradio|channelid|%1" << true;
        QTest::newRow("encoded, mixed case, slash") << "vlradio%7CChannelID%7C%2" << true;
        QTest::newRow("command line blank") << "vlradio|channelid|%1 " << true;
        QTest::newRow("scheme in capitals") << "VLRADIO|channelid|%1" << false;
        QTest::newRow("letters after the number") << "vlradio|channelid|%1abc" << false;
        QTest::newRow("negative") << "vlradio|channelid|-%1" << false;
        QTest::newRow("huge") << "vlradio|channelid|99999999999999999999%1" << false;
    }

    void externCommandsPlayStations()
    {
        QFETCH(QString, text);
        QFETCH(bool, plays);
        const QByteArray route = "/extern" + QByteArray::number(m_nextChannel + 1) + ".mp3";
        const int id = addStation(route, m_mp3, "audio/mpeg");
        const QString number = QString::number(id);
        const int before = m_control->channelId();
        QVERIFY(before != id);
        QString command = text;
        command.replace(QStringLiteral("%1"), number);
        command.replace(QStringLiteral("%2"), number.left(1) + QLatin1Char('/') + number.mid(1));
        MessageCapture capture;
        m_player->OnExternCall(command);
        QTRY_VERIFY_WITH_TIMEOUT(
            !capture.containing(QStringLiteral("OnExternCallInt")).isEmpty(), 10000);
        if (plays) {
            QTRY_COMPARE_WITH_TIMEOUT(m_control->channelId(), id, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Playing), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount(route) >= 1, 10000);
            const int chunks = m_speaker->chunks;
            QTRY_VERIFY_WITH_TIMEOUT(m_speaker->chunks > chunks + 3, 15000);
            stopAll();
        } else {
            QTest::qWait(300);
            QCOMPARE(m_control->channelId(), before);
            QCOMPARE(m_server.requestCount(route), 0);
        }
    }

    // Two commands 10 ms apart both run, once each and in order: the second station plays.
    void externCommandsRunOnceInOrder()
    {
        const int first = addStation("/order1.mp3", m_mp3, "audio/mpeg");
        const int second = addStation("/order2.mp3", m_mp3, "audio/mpeg");
        MessageCapture capture;
        m_player->OnExternCall(QStringLiteral("vlradio|channelid|%1").arg(first));
        QTest::qWait(10);
        m_player->OnExternCall(QStringLiteral("vlradio|channelid|%1").arg(second));
        QTRY_COMPARE_WITH_TIMEOUT(m_control->channelId(), second, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Playing), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount("/order2.mp3") >= 1, 10000);
        QTest::qWait(300);
        const QStringList plays =
            capture.containing(QStringLiteral("PlayerControl::OnPlayButton id"));
        QVERIFY2(plays.size() == 2 && plays.at(0).endsWith(QString::number(first)) &&
                plays.at(1).endsWith(QString::number(second)),
            qPrintable(QStringLiteral("first %1, second %2: ").arg(first).arg(second) +
                plays.join(QStringLiteral(" / "))));
        QVERIFY(m_server.requestCount("/order1.mp3") <= 1);
        QCOMPARE(m_server.requestCount("/order2.mp3"), 1);
        stopAll();
    }

    void streamAddressFromAnExternCommand()
    {
        m_server.setRoute("/address.mp3", [this] {
            StreamServer::Response r = StreamServer::Response::audio(m_mp3.bytes);
            r.endless = true;
            r.bytesPerSecond = 16000;
            return r;
        }());
        const QString url = m_server.url("/address.mp3").toString();
        m_player->OnExternCall(
            QStringLiteral("vlradio|CUSTOMURL|") + url + QStringLiteral("|x|Mein Strom"));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_control->getPlayTyp(), int(PlayerControl::StreamAddress), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Playing), 10000);
        QCOMPARE(m_control->playlist(), QStringList {url});
        QCOMPARE(label(PlayerControl::NameLabel), QStringLiteral("Mein Strom"));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount("/address.mp3") >= 1, 10000);
        stopAll();
        m_control->setPlayTyp(PlayerControl::Live);
    }

    // A stream address of a format the program does not play ends at once, and the bar says
    // so; the bit rate of the station played before is gone with the new play.
    void addressOfAFormatNotPlayedEndsWithItsMessage()
    {
        const int id = addStation("/rate.mp3", m_mp3, "audio/mpeg");
        QVERIFY(playStation(id));
        const QString kbit = QStringLiteral(" ") + german("TEXT_KBIT");
        QTRY_COMPARE_WITH_TIMEOUT(label(PlayerControl::BitrateLabel), "128" + kbit, 10000);
        StreamServer::Response ogg =
            StreamServer::Response::audio(AudioFixtures::ogg(20000), "application/ogg");
        ogg.endless = true;
        ogg.maxMs = 10000;
        m_server.setRoute("/address.ogg", ogg);
        m_control->playURL(m_server.url("/address.ogg").toString(), QStringLiteral("Ogg"));
        QCOMPARE(label(PlayerControl::BitrateLabel), "0" + kbit);
        const QString error = german("TEXT_STATUS_ERROR_SOURCE_STATION");
        QTRY_COMPARE_WITH_TIMEOUT(label(PlayerControl::StatusLabel), error, 15000);
        QVERIFY(!selected(PlayerControl::PlayButton));
        QTest::qWait(500); // nothing more comes: no retry of a format that cannot play
        QCOMPARE(label(PlayerControl::StatusLabel), error);
        QCOMPARE(m_server.requestCount("/address.ogg"), 1);
        QCOMPARE(label(PlayerControl::BitrateLabel), "0" + kbit);
        stopAll();
        m_control->setPlayTyp(PlayerControl::Live);
    }

    // A cloud recording plays its parts from the addresses the service gave, one after the
    // other, and leaves the local broadcast that has the same number alone.
    void cloudRecordingPlaysItsParts_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("finished in the cloud") << int(cSendung::CloudFinished);
        QTest::newRow("marked recorded") << int(cSendung::Recorded);
    }

    void cloudRecordingPlaysItsParts()
    {
        QFETCH(int, status);
        static int nextId = 8800;
        const int id = ++nextId;
        const EncodedAudio part = AudioFixtures::encodeMp3(0.5);
        QVERIFY(part.ok);
        QList<QByteArray> routes;
        QStringList addresses;
        for (int i = 0; i < 2; ++i) {
            routes << "/cloud/" + QByteArray::number(id) + "_" + QByteArray::number(i) + ".mp3";
            StreamServer::Response r = StreamServer::Response::audio(part.bytes);
            r.bytesPerSecond = 16000;
            m_server.setRoute(routes.last(), r);
            addresses << m_server.url(routes.last()).toString();
            QVERIFY(
                m_kit.exec(QStringLiteral("insert into rel_cloud_sendungen_dateien (sendungen_id, "
                                          "dateiname, index_nr) values (?, ?, ?)"),
                    {id, addresses.last(), i}));
        }
        QVERIFY(m_kit.exec(QStringLiteral("insert into pdb_cloud_recordings (id, status, "
                                          "sendung_name, datum, dauer, schon_gehoert) values "
                                          "(?, ?, 'Wolkenkonzert', '2026-12-01T10:00:00', 60, 0)"),
            {id, status}));
        QVERIFY(m_kit.exec(QStringLiteral("insert or replace into pdb_sendungen (id, channel_id, "
                                          "status, datum, dauer, sendung_name, schon_gehoert) "
                                          "values (?, 0, 2, '2026-11-01T10:00:00', 30, 'Hier', 0)"),
            {id}));

        m_control->playCloudSendung(id, nullptr, nullptr, 0);
        QCOMPARE(m_control->getPlayTyp(), int(PlayerControl::CloudRecording));
        QCOMPARE(m_control->playlist(), addresses);
        QCOMPARE(m_control->sendungId(), id);
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Playing), 10000);
        QCOMPARE(label(PlayerControl::NameLabel), QStringLiteral("Wolkenkonzert"));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount(routes.at(0)) >= 1, 10000);
        const int before = m_speaker->chunks;
        QTRY_VERIFY_WITH_TIMEOUT(m_speaker->chunks > before + 3, 10000);
        // The end of the first part plays the second; the end of the second stops.
        QTRY_COMPARE_WITH_TIMEOUT(m_control->playIndex(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount(routes.at(1)) >= 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Stopped), 15000);
        QVERIFY(!selected(PlayerControl::PlayButton));

        QSqlQuery q(Database::instance()->connection());
        q.prepare(QStringLiteral("select sendung_name, schon_gehoert, datum from pdb_sendungen "
                                 "where id = ?"));
        q.addBindValue(id);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Hier"));
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toString(), QStringLiteral("2026-11-01T10:00:00"));
        stopAll();
        m_control->setPlayTyp(PlayerControl::Live);
    }

    void linksOpenOnlyWhatIsSafe()
    {
        m_opened.clear();
        const QString help = m_kit.data->path() + QStringLiteral("/vl3_help/home.htm");
        QFile::remove(help);
        press(PlayerControl::HelpButton);
        QVERIFY(m_opened.isEmpty()); // nothing shipped: nothing opened
        QVERIFY(QDir().mkpath(m_kit.data->path() + QStringLiteral("/vl3_help")));
        QVERIFY(AudioFixtures::writeFile(help, "<html></html>"));
        press(PlayerControl::HelpButton);
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.first().isLocalFile());
        QCOMPARE(QFileInfo(m_opened.first().toLocalFile()).canonicalFilePath(),
            QFileInfo(help).canonicalFilePath());

        m_opened.clear();
        // The orvik skin has no logo button: one of its own, wired as the view wires its buttons.
        Button logo(PlayerControl::LogoButton, nullptr);
        connect(&logo, &Button::clicked, m_control, &PlayerControl::on_btn_pressed);
        for (const QString &link : {QStringLiteral("javascript:alert(1)"),
                 QStringLiteral("file:///etc/passwd"), QStringLiteral("https://example.org/")}) {
            m_player->mainView->SetParam(QStringLiteral("MAIN-LogoHompage"), link);
            logo.firePressedEvent();
        }
        QCOMPARE(m_opened, QList<QUrl> {QUrl(QStringLiteral("https://example.org/"))});
    }

    void minimizeButtonMinimizesTheWindow()
    {
        WindowStates states(m_player);
        press(PlayerControl::MinimizeButton);
        QTRY_VERIFY(m_player->isMinimized());
        QCOMPARE(int(button(PlayerControl::MinimizeButton)->state()), 0);
        m_player->showNormal();
        QTRY_VERIFY(!m_player->isMinimized());
        QVERIFY(m_player->isVisible());
        QVERIFY(!states.minimized.isEmpty());
        QVERIFY(states.minimized.first());
        QVERIFY(!states.minimized.last());
    }

    // The browse screen and the web panel hide and show again; the window goes down and up
    // once, so that the window system takes its new shape.
    void browseScreenButtonTogglesTheBrowseScreen()
    {
        QVERIFY(m_player->isBrowseScreenShown());
        // Beside the first-run wizard, an overlay over the centre that stays in the shape.
        const QPoint inBrowse = m_player->extraScreen->geometry().topRight() + QPoint(-20, 20);
        for (bool shown : {false, true}) {
            WindowStates states(m_player);
            press(PlayerControl::BrowseScreenButton);
            QCOMPARE(m_player->isBrowseScreenShown(), shown);
            if (m_player->webPanel)
                QCOMPARE(m_player->webPanel->isVisibleTo(m_player), shown);
            QCOMPARE(m_player->mask().contains(inBrowse), shown);
            QTRY_VERIFY_WITH_TIMEOUT(
                states.minimized.contains(true) && !states.minimized.last(), 5000);
            QVERIFY(!m_player->isMinimized());
            QVERIFY(m_player->isVisible());
            grabWidget(
                m_player, shown ? QStringLiteral("browseShown") : QStringLiteral("browseHidden"));
        }
    }

    // The close button logs the user's end and closes the window, which asks first while a
    // recording runs; declined, everything stays.
    void closeButtonClosesTheWindow()
    {
        QVERIFY(m_kit.exec(QStringLiteral("insert into pdb_sendungen (id, status) values (?, ?)"),
            {6990, int(cSendung::RecordingNow)}));
        int asked = 0;
        m_player->setCloseAsker([&asked](const QString &, const QString &) {
            ++asked;
            return 0;
        });
        MessageCapture capture;
        press(PlayerControl::CloseButton);
        QCOMPARE(asked, 1);
        QCOMPARE(capture.containing(QStringLiteral("user terminated")).size(), 1);
        QTest::qWait(300);
        QVERIFY(m_player->isVisible());
        QCOMPARE(m_kit.quits, 0);
        m_player->setCloseAsker({});
        QVERIFY(m_kit.exec(QStringLiteral("delete from pdb_sendungen where id = ?"), {6990}));
    }

    void muteTogglesTheSpeaker()
    {
        const bool before = m_speaker->m_equilizer.m_mute;
        press(PlayerControl::MuteButton);
        QCOMPARE(m_speaker->m_equilizer.m_mute.load(), !before);
        press(PlayerControl::MuteButton);
        QCOMPARE(m_speaker->m_equilizer.m_mute.load(), before);
    }

    // Last: closing the window during a time-shift leaves no engine and no file.
    void exitLeavesNoTimeshift()
    {
        const int id = addStation("/exit.mp3", m_mp3, "audio/mpeg");
        QVERIFY(playStation(id));
        press(PlayerControl::PauseButton);
        QPointer<cChannelPlayer> recorder = m_control->timeshiftPlayer();
        const QString file = m_control->timeshiftFile();
        QTRY_VERIFY_WITH_TIMEOUT(fileSize(file) > 0, 10000);
        // Should a recording still be marked, the window's question is answered: close.
        m_player->setCloseAsker([](const QString &, const QString &) { return 1; });
        m_player->close();
        QTRY_COMPARE_WITH_TIMEOUT(m_kit.quits, 1, 15000);
        QVERIFY(!QFile::exists(file));
        QVERIFY(QDir(PlayerControl::timeshiftFolder())
                    .entryList({QStringLiteral("playfile_*.mp3")}, QDir::Files)
                    .isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 10000);
    }
};

VELMORA_TEST_MAIN(PlayerControlTest)
#include "tst_playercontrol.moc"

// The player control without a main window: real engines on a loopback station, pressed through
// bar buttons of its own. Many play, pause and stop cycles leave no thread, descriptor, engine
// or time-shift file behind.

#include "../recording/RecordingKit.h"
#include "AudioFixtures.h"
#include "CountingSpeaker.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "playback/PlayerControl.h"
#include "playback/cChannelPlayer.h"
#include "playback/cWavOutput.h"
#include "widgets/Button.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <memory>

using namespace velmora::test;

namespace
{

int entriesOf(const char *folder)
{
    return int(QDir(QString::fromLatin1(folder))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

// What the process's descriptors lead to, for a failure's message.
QStringList descriptorTargets()
{
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        targets << fd + QStringLiteral(" ") + QFile::symLinkTarget(fds.filePath(fd));
    return targets;
}

// The process's descriptors of the store file.
int storeDescriptors()
{
    const QString store = QFileInfo(Database::instance()->fileName()).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        count += QFile::symLinkTarget(fds.filePath(fd)) == store ? 1 : 0;
    return count;
}

// The store file's descriptors while a new thread has its own store connection open.
int storeDescriptorsWithOneMoreConnection()
{
    int seen = -1;
    std::unique_ptr<QThread> thread(QThread::create([&seen] {
        QSqlQuery q(Database::instance()->connection());
        if (q.exec(QStringLiteral("select count(*) from sys_val")) && q.next())
            seen = storeDescriptors();
    }));
    thread->start();
    thread->wait();
    return seen;
}

// The descriptors not among `before`, for a failure's message.
QString newDescriptors(const QStringList &before)
{
    QStringList added;
    for (const QString &target : descriptorTargets())
        if (!before.contains(target))
            added << target;
    return QStringLiteral("new: ") + added.join(QLatin1String(", "));
}

// The store connections of the process not among `before`.
QStringList newConnections(const QStringList &before)
{
    QStringList added;
    for (const QString &name : QSqlDatabase::connectionNames())
        if (!before.contains(name))
            added << name;
    return added;
}

} // namespace

class PlayerControlCyclesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    std::unique_ptr<StreamServer> m_server;
    // Unpaced: the cycles need the sound only to know that it flows.
    // Made in initTestCase: the speaker reaches the process-wide store, which must not exist before
    // the test's settings and in-memory credential store are in place.
    std::unique_ptr<CountingSpeaker> m_speaker;
    PlayerControl *m_control = nullptr;
    Button m_pause {PlayerControl::PauseButton, nullptr};
    Button m_stop {PlayerControl::StopButton, nullptr};
    int m_station = 0;

    // One play, pause and stop: the station is heard, the pause writes the time-shift file,
    // the stop ends both.
    bool cycle()
    {
        m_control->playChannel(m_station);
        const int heard = m_speaker->chunks;
        if (!QTest::qWaitFor([&] { return m_speaker->chunks > heard; }, 10000))
            return false;
        m_pause.firePressedEvent();
        const QString file = m_control->timeshiftFile();
        if (m_control->getStatus() != PlayerControl::Paused ||
            !QTest::qWaitFor([&] { return QFileInfo(file).size() > 0; }, 10000))
            return false;
        m_stop.firePressedEvent();
        return m_control->getStatus() == PlayerControl::Stopped && !QFile::exists(file) &&
            !m_control->timeshiftPlayer();
    }

    int threads() const { return entriesOf("/proc/self/task") - m_server->connectionThreads(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        m_speaker = std::make_unique<CountingSpeaker>(cWavOutput::SilentUnpacedRoute);
        m_server = std::make_unique<StreamServer>(600000);
        const EncodedAudio mp3 = AudioFixtures::encodeMp3(4.0);
        QVERIFY(mp3.ok);
        StreamServer::Response live = StreamServer::Response::audio(mp3.bytes);
        live.endless = true;
        live.bytesPerSecond = 64000; // faster than real time: the cycles need little of it
        live.maxMs = 30000;
        m_server->setRoute("/live", live);
        m_station = 88;
        addStation(
            *m_store, m_station, QStringLiteral("Zyklus"), {m_server->url("/live").toString()});
        m_control = PlayerControl::instance(m_speaker.get());
        connect(&m_pause, &Button::clicked, m_control, &PlayerControl::on_btn_pressed);
        connect(&m_stop, &Button::clicked, m_control, &PlayerControl::on_btn_pressed);
    }

    void cleanupTestCase() { PlayerControl::delete_instance(); }

    void fiftyCyclesLeaveNothingBehind()
    {
        // The first cycle brings what lives for the run (sound back end, store connections).
        QVERIFY(cycle());
        QTest::qWait(500);
        const int threadsBefore = threads();
        const int storeBefore = storeDescriptors();
        const int descriptorsBefore = entriesOf("/proc/self/fd") - storeBefore;
        const QStringList targetsBefore = descriptorTargets();
        const QStringList connectionsBefore = QSqlDatabase::connectionNames();
        for (int i = 0; i < 50; ++i)
            QVERIFY2(cycle(), qPrintable(QStringLiteral("cycle %1").arg(i)));
        QTRY_VERIFY_WITH_TIMEOUT(threads() <= threadsBefore, 20000);
        // Every store connection a thread opened (service reports, engines) was closed.
        QTRY_VERIFY2_WITH_TIMEOUT(newConnections(connectionsBefore).isEmpty(),
            qPrintable(newConnections(connectionsBefore).join(QLatin1String(", "))), 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(
            entriesOf("/proc/self/fd") - storeDescriptors() <= descriptorsBefore,
            qPrintable(newDescriptors(targetsBefore)), 20000);
        // SQLite keeps the descriptor of a closed connection for the next one while another
        // connection of the process holds the file (in WAL mode every open one does): two report
        // threads that ran at once leave one more. Such a descriptor belongs to no connection, and
        // a new connection takes it instead of opening the file again.
        const int storeAfter = storeDescriptors();
        if (storeAfter > storeBefore)
            QCOMPARE(storeDescriptorsWithOneMoreConnection(), storeAfter);
        QVERIFY(QDir(PlayerControl::timeshiftFolder())
                    .entryList({QStringLiteral("playfile_*.mp3")}, QDir::Files)
                    .isEmpty());
    }
};

VELMORA_TEST_MAIN(PlayerControlCyclesTest)
#include "tst_playercontrol_cycles.moc"

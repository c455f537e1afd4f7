#pragma once

// Helpers of the channel player's tests: a stream player whose outcomes the test decides, an
// engine that plays through it, a clock the test moves, and a collector of the engine's reports.

#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"
#include "playback/cOutputDevice.h"
#include "playback/cStreamPlayer.h"
#include "store/Database.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSqlQuery>
#include <QStringList>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace velmora::test
{

// What a scripted stream player was asked to open; outlives the player (the engine deletes its
// stream player when its thread ends).
class OpenLog
{
public:
    void note(const QString &url)
    {
        QMutexLocker lock(&m_mutex);
        m_opened.append(url);
    }
    QStringList opened() const
    {
        QMutexLocker lock(&m_mutex);
        return m_opened;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_opened;
};

// Addresses and paths starting with "ok:" open; anything else fails (a failed address then goes
// on to the playlist download, which refuses it at once and reports 4).
class ScriptedStreamPlayer : public cStreamPlayer
{
public:
    explicit ScriptedStreamPlayer(std::shared_ptr<OpenLog> log)
        : m_log(std::move(log))
    {
    }
    bool PlayStream(const QString &url) override
    {
        m_log->note(url);
        setCurrentUrl(url);
        if (!url.startsWith(QLatin1String("ok:")))
            return false;
        Q_EMIT StatusChanged(0);
        return true;
    }
    bool PlayLocal(const QString &path, bool newStart) override
    {
        if (newStart) {
            m_attempts = 0;
            m_playlistIndex = 0;
            m_active = true;
        }
        return PlayStream(path);
    }
    bool PlayLocalStream(const QString &path, bool newStart) override
    {
        return PlayLocal(path, newStart);
    }

private:
    std::shared_ptr<OpenLog> m_log;
};

class ScriptedChannelPlayer : public cChannelPlayer
{
public:
    using cChannelPlayer::cChannelPlayer;
    QStringList opened() const { return m_log->opened(); }

protected:
    cStreamPlayer *createStreamPlayer() override { return new ScriptedStreamPlayer(m_log); }

private:
    std::shared_ptr<OpenLog> m_log = std::make_shared<OpenLog>();
};

// A recording device that keeps nothing.
class NullDevice : public cOutputDevice
{
public:
    NullDevice() { m_dataKey = KeyPackets; }
    void AddData() override { }
    void SetCPlay(CAudioPlay *) override { }
    void Init() override { }
    void Reset() override { }
    void WaitForDeviceFinished() override { }
};

struct FakeClock {
    std::atomic<qint64> now {1000000};
    std::function<qint64()> function()
    {
        return [this] { return now.load(); };
    }
    void advance(qint64 ms) { now += ms; }
};

// Everything an engine reports, kept in the test's thread.
class EngineReports : public QObject
{
public:
    explicit EngineReports(cChannelPlayer *engine)
    {
        connect(
            engine, &cChannelPlayer::StatusChanged, this, [this](int s) { statuses.append(s); });
        connect(
            engine, &cChannelPlayer::TimeChanged, this, [this](int t, int) { times.append(t); });
    }
    bool waitForCount(int status, int count, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return statuses.count(status) >= count; }, ms);
    }
    bool waitFor(int status, int ms = 10000) { return waitForCount(status, 1, ms); }
    // Waits until nothing new came for `quietMs`.
    void settle(int quietMs = 300)
    {
        int seen = -1;
        QElapsedTimer quiet;
        QElapsedTimer total;
        total.start();
        while (total.elapsed() < 20000) {
            if (statuses.size() != seen) {
                seen = int(statuses.size());
                quiet.restart();
            } else if (quiet.elapsed() >= quietMs) {
                return;
            }
            QTest::qWait(10);
        }
    }
    QList<int> statuses;
    QList<int> times;
};

// Starts `engine` and waits until its stream player exists.
inline bool startEngine(cChannelPlayer *engine)
{
    bool ready = false;
    QObject context;
    QObject::connect(engine, &cChannelPlayer::InitDone, &context, [&] { ready = true; });
    engine->init();
    return QTest::qWaitFor([&] { return ready; }, 10000);
}

// Releases the holder's reference and waits until the GUI thread has deleted the engine.
inline bool releaseAndWaitForEnd(cChannelPlayer *engine, int ms = 5000)
{
    QPointer<cChannelPlayer> watch(engine);
    engine->Release();
    return QTest::qWaitFor([&] { return watch.isNull(); }, ms);
}

// Runs `action` with the engine's stream player in the engine's thread and waits for it.
inline void onEngineThread(
    cChannelPlayer *engine, const std::function<void(cStreamPlayer *)> &action)
{
    cStreamPlayer *player = engine->streamPlayer();
    QMetaObject::invokeMethod(
        player, [player, action] { action(player); }, Qt::BlockingQueuedConnection);
}

// The stream player reports `code` as if its source had ended or failed for good.
inline void reportFromStreamPlayer(cChannelPlayer *engine, int code, bool stillActive = false)
{
    onEngineThread(engine, [code, stillActive](cStreamPlayer *player) {
        player->m_active = stillActive;
        Q_EMIT player->StatusChanged(code);
    });
}

// Catalogue channels written into the store: each gets the next id from `firstId` on and streams
// of format 3 in the given order of quality.
class ChannelRows
{
public:
    explicit ChannelRows(int firstId)
        : m_lastId(firstId)
    {
    }
    std::unique_ptr<cChannel> with(const QStringList &urls)
    {
        auto channel = std::make_unique<cChannel>();
        channel->id = ++m_lastId;
        QSqlQuery q(Database::instance()->connection());
        for (int i = 0; i < urls.size(); ++i) {
            q.prepare(QStringLiteral("insert into rdb_streams (id, channel_id, url, format_id, "
                                     "quality) values (?, ?, ?, 3, ?)"));
            q.addBindValue(channel->id * 10 + i);
            q.addBindValue(channel->id);
            q.addBindValue(urls.at(i));
            q.addBindValue(100 - i);
            if (!q.exec())
                qFatal("stream row not written");
        }
        return channel;
    }

private:
    int m_lastId;
};

// A scripted engine on a clock the test moves, with its reports; released at the end unless the
// test took the engine over.
struct ScriptedRig {
    FakeClock clock;
    ScriptedChannelPlayer *engine = nullptr;
    std::unique_ptr<EngineReports> reports;
    ScriptedRig()
    {
        engine = new ScriptedChannelPlayer(false);
        engine->setClock(clock.function());
        reports = std::make_unique<EngineReports>(engine);
    }
    ~ScriptedRig()
    {
        if (engine)
            releaseAndWaitForEnd(engine);
    }
    ScriptedRig(const ScriptedRig &) = delete;
    ScriptedRig &operator=(const ScriptedRig &) = delete;

    QStringList opened() const { return engine->opened(); }
    // The test releases the engine itself from here on.
    ScriptedChannelPlayer *takeEngine() { return std::exchange(engine, nullptr); }
    // Plays the channel and waits until it runs.
    bool playChannel(cChannel *channel)
    {
        engine->PlayChannel(channel);
        return reports->waitFor(0);
    }
    // Starts a recording into a device that keeps nothing and waits until it runs.
    bool startRecording()
    {
        engine->StartRecording(new NullDevice);
        return reports->waitFor(7);
    }
};

} // namespace velmora::test

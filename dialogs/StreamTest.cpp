/*
 * Runs one engine at a time against an address and turns its status codes into a verdict. The
 * address is handed over only after the engine has reported InitDone; then a status code or the
 * timer leads to end(). Restart, cancel, verdict and destructor all let go of the engine through
 * releaseEngine().
 */
#include "dialogs/StreamTest.h"

#include "playback/TesterChannelPlayer.h"
#include "store/Log.h"

#include <atomic>

namespace
{

std::atomic<int> g_limitMs {StreamTest::DefaultLimitMs};

constexpr int kPlaying = 10;

} // namespace

void StreamTest::setLimit(int ms)
{
    // Zero or a negative value brings back the default; a new limit counts from the next start().
    g_limitMs = ms > 0 ? ms : DefaultLimitMs;
}

int StreamTest::limit()
{
    return g_limitMs.load();
}

StreamTest::StreamTest(QObject *parent)
    : QObject(parent)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &StreamTest::onLimit);
}

StreamTest::~StreamTest()
{
    releaseEngine();
}

void StreamTest::start(const QString &url)
{
    releaseEngine();
    m_url = url;
    m_engine = new TesterChannelPlayer();
    // Queued, so the slot runs from the event loop and never releases the engine from inside its
    // own signal.
    connect(m_engine, &cChannelPlayer::StatusChanged, this, &StreamTest::onStatus,
        Qt::QueuedConnection);
    connect(
        m_engine, &cChannelPlayer::InitDone, this, &StreamTest::onInitDone, Qt::QueuedConnection);
    // Started before init(), so the engine's start-up counts against the limit too.
    m_limit.start(limit());
    m_engine->init();
}

void StreamTest::cancel()
{
    releaseEngine();
}

void StreamTest::onInitDone()
{
    if (m_engine && sender() == m_engine)
        m_engine->TestUrl(m_url);
}

void StreamTest::onStatus(int status)
{
    // A report queued by an engine that has since been released can still arrive and must not
    // decide the current test.
    if (!m_engine || sender() != m_engine)
        return;
    if (status == kPlaying) {
        // Read before end() gives up the engine; "MP3 PL" becomes "MP3".
        QString format = m_engine->playingNote().figures.format;
        if (format.endsWith(QLatin1String(" PL")))
            format.chop(3);
        end(true, format);
    } else if (status == 3 || status == 4 || status == 9) {
        end(false, QString());
    }
}

void StreamTest::onLimit()
{
    if (!m_engine)
        return;
    Log::instance()->writeToFile(
        QStringLiteral("stream test: no sound within %1 ms").arg(limit()), false);
    end(false, QString());
}

void StreamTest::end(bool ok, const QString &format)
{
    // Released before the signal, so a receiver may start the next test straight from finished().
    releaseEngine();
    Q_EMIT finished(ok, format);
}

void StreamTest::releaseEngine()
{
    m_limit.stop();
    TesterChannelPlayer *engine = m_engine;
    if (!engine)
        return;
    // Cleared and disconnected before stopping, so that reports caused by the stop are ignored.
    m_engine = nullptr;
    disconnect(engine, nullptr, this, nullptr);
    engine->stop_playing();
    engine->setSelfDestruct(true);
    engine->Release();
}

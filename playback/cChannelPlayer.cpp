#include "playback/cChannelPlayer.h"

#include "core/AppConfig.h"
#include "core/LogCategories.h"
#include "playback/ApplicationClosing.h"
#include "playback/EngineThreads.h"
#include "playback/PlayerControl.h"
#include "playback/RunInfoUpload.h"
#include "playback/StreamAddress.h"
#include "playback/StreamSet.h"
#include "playback/cChannel.h"
#include "playback/cOutputDevice.h"
#include "playback/cStream.h"
#include "playback/cStreamPlayer.h"
#include "playback/cStreamPlayerMac.h"
#include "playback/cTestMaster.h"
#include "playback/engine/MAC_FileWrite.h"
#include "recording/cSendung.h"
#include "store/Database.h"
#include "store/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTimer>
#include <QtDebug>

#include <mutex>

namespace
{

// After the last release the engine gives a recording this long to notice the stop, then looks
// every few milliseconds whether it has finished.
constexpr int FirstEndCheckMs = 100;
constexpr int EndCheckMs = 10;
// A failed local start waits for its retry in slices this long, so a stop is not held up.
constexpr int RetryWaitSliceMs = 50;

void log(const QString &text)
{
    Log::instance()->writeToFile(text, false);
}

qint64 steadyMs()
{
    static QElapsedTimer clock;
    static std::once_flag once;
    std::call_once(once, [] { clock.start(); });
    return clock.elapsed();
}

QString statisticsStamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyyMMddhhmmss"));
}

// Now on the service's clock: the local time advanced by the stored difference in seconds.
QDateTime serviceNow()
{
    const QString diff =
        Database::instance()->GetDBSettings(QStringLiteral("SystemTimeDiff"), true);
    return QDateTime::currentDateTime().addSecs(diff.trimmed().toLongLong());
}

} // namespace

cChannelPlayer::cChannelPlayer(bool selfDestruct)
    : QThread(nullptr)
    , m_selfDestruct(selfDestruct)
    , m_clock(&steadyMs)
{
    // Every start runs in the engine thread, whoever asks for it.
    connect(this, &cChannelPlayer::m_sig_start_Playing, this, &cChannelPlayer::m_slot_start_Playing,
        Qt::QueuedConnection);
}

cChannelPlayer::~cChannelPlayer()
{
    Log::instance()->writeToFile(QStringLiteral("cChannelPlayer::~cChannelPlayer"));
    // Normally reached after the thread ended (it may still be leaving); a holder deleting a
    // running engine must not take the process down with it either.
    if (isRunning())
        quit();
    wait();
    EngineThreads::forget(this);
    // Only when the thread never ran: otherwise the thread has deleted it already.
    delete m_streamPlayer;
    m_streamPlayer = nullptr;
    Log::instance()->writeToFile(QStringLiteral("cChannelPlayer geloescht"));
}

void cChannelPlayer::init()
{
    m_started = true;
    EngineThreads::enlist(this);
    moveToThread(this);
    start(QThread::currentThread()->priority());
}

void cChannelPlayer::setClock(std::function<qint64()> nowMs)
{
    m_clock = nowMs ? std::move(nowMs) : std::function<qint64()>(&steadyMs);
}

qint64 cChannelPlayer::nowMs() const
{
    return m_clock();
}

qint64 cChannelPlayer::elapsedSince(qint64 start) const
{
    return start < 0 ? 0 : nowMs() - start;
}

cStreamPlayer *cChannelPlayer::streamPlayer() const
{
    QMutexLocker lock(&m_streamPlayerMutex);
    return m_streamPlayer;
}

cStreamPlayer *cChannelPlayer::playerOnEngineThread() const
{
    if (QThread::currentThread() == this)
        return m_streamPlayer;
    return streamPlayer();
}

cStreamPlayer *cChannelPlayer::createStreamPlayer()
{
    return new cStreamPlayerMac();
}

void cChannelPlayer::makeStreamPlayer(bool withApplicationEnd)
{
    cStreamPlayer *player = createStreamPlayer();
    if (withApplicationEnd)
        connect(ApplicationClosing::instance(), &ApplicationClosing::closingApp, this,
            &cChannelPlayer::slotApplicationTerminates);
    connect(player, &cStreamPlayer::StatusChanged, this, &cChannelPlayer::Resignal);
    connect(player, &cStreamPlayer::BitrateChanged, this, &cChannelPlayer::ResignalBitrate);
    connect(player, &cStreamPlayer::TitleChanged, this, &cChannelPlayer::ResignalTitle);
    connect(player, &cStreamPlayer::TimeChanged, this, &cChannelPlayer::ResignalTime);
    connect(this, &cChannelPlayer::Stop_Playing, player, &cStreamPlayer::StopPlaying);
    player->m_owner = this;
    QMutexLocker lock(&m_streamPlayerMutex);
    m_streamPlayer = player;
}

void cChannelPlayer::run()
{
    qCDebug(lcPlayback) << "run" << QThread::currentThreadId();
    if (!m_streamPlayer) {
        makeStreamPlayer(true);
        Q_EMIT InitDone();
    }
    exec();
    WriteUseTimeData();
    cStreamPlayer *player = nullptr;
    {
        QMutexLocker lock(&m_streamPlayerMutex);
        player = m_streamPlayer;
        m_streamPlayer = nullptr;
    }
    if (player) {
        player->StopPlaying();
        delete player;
    }
    qCDebug(lcPlayback) << "run" << QThread::currentThreadId() << "end";
    voteForDisposal();
}

void cChannelPlayer::voteForDisposal()
{
    if (m_disposalVotes.fetch_add(1) + 1 != 2)
        return;
    // Deleted in the GUI thread; only once the application object is gone (the process is
    // ending) is there none.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app, [this] { PlayerControl::KillChannelPlayer(this); }, Qt::QueuedConnection);
}

// --- play requests ------------------------------------------------------------------------------

void cChannelPlayer::PlayChannel(cChannel *channel)
{
    m_sourceKind = SourceChannel;
    cStreamPlayer *player = playerOnEngineThread();
    if (channel) {
        ++m_requestGeneration;
        m_keepTrying = true;
        m_streamLost = false;
        m_channel = channel;
        keepStreamSet(channel->streamSet());
        m_akt_stream_count = 1;
        m_reconnectCount = 0;
        Q_EMIT StatusChanged(6);
    } else {
        if (!m_channel) {
            ++m_reconnectCount;
            log(QStringLiteral("m_akt_stream_count++ m_channel 0!!!!:"));
            Q_EMIT StatusChanged(3);
            return;
        }
        if (player && player->m_recording) {
            // A recording never changes its stream: its file must hold one station's sound.
            log(QStringLiteral("aufnahme läuft - kein wechsel des streams m_akt_stream_count "
                               "channel_id:") +
                QString::number(m_channel->id));
        } else {
            log(QStringLiteral("m_akt_stream_count++ channel_id:") +
                QString::number(m_channel->id));
            ++m_akt_stream_count;
        }
    }
    m_bufferingCount = 0;
    // Never the channel's own list here: a reconnect runs in the engine thread, and the GUI
    // thread may build the channel's list anew at any time.
    const std::shared_ptr<const StreamSet> set = currentStreamSet();
    const QList<cStream *> streams = set ? set->streams() : QList<cStream *>();
    if (streams.isEmpty()) {
        log(QStringLiteral("cChannelPlayer::PlayChannel channel ohne streams...channel_id:") +
            QString::number(m_channel->id));
        return;
    }
    m_stream = streams.at((m_akt_stream_count - 1) % streams.size());
    const QString url = m_stream->url.trimmed();
    log(QStringLiteral("cChannelPlayer::PlayChannel stream ") + StreamAddress::forLog(url));
    requestStart(url);
}

void cChannelPlayer::keepStreamSet(std::shared_ptr<const StreamSet> set)
{
    QMutexLocker lock(&m_streamSetMutex);
    if (set && !m_keptStreamSets.contains(set))
        m_keptStreamSets << set;
    m_streamSet = std::move(set);
}

std::shared_ptr<const StreamSet> cChannelPlayer::currentStreamSet() const
{
    QMutexLocker lock(&m_streamSetMutex);
    return m_streamSet;
}

void cChannelPlayer::PlayUrl(const QString &url, bool keepTrying)
{
    ++m_requestGeneration;
    m_keepTrying = keepTrying;
    m_streamLost = false;
    m_reconnectCount = 0;
    m_stream = nullptr;
    m_sourceKind = SourceUrl;
    log(QStringLiteral("cChannelPlayer::PlayUrl stream ") + StreamAddress::forLog(url));
    requestStart(url);
}

void cChannelPlayer::TestUrl(const QString &url)
{
    ++m_requestGeneration;
    m_keepTrying = false;
    m_sourceKind = SourceUrl;
    requestStart(url);
}

void cChannelPlayer::PlayLocalFile(const QString &path)
{
    playLocalSource(SourceLocalFile, path, QStringLiteral("PlayLocalFile"));
}

void cChannelPlayer::PlayLocalStream(const QString &path)
{
    playLocalSource(SourceLocalStream, path, QStringLiteral("PlayLocalStream"));
}

void cChannelPlayer::playLocalSource(SourceKind kind, const QString &path, const QString &name)
{
    ++m_requestGeneration;
    m_keepTrying = false;
    m_streamLost = false;
    m_stream = nullptr;
    m_sourceKind = kind;
    m_reconnectCount = 0;
    log(QStringLiteral("cChannelPlayer::") + name + QStringLiteral(" stream ") + path);
    requestStart(path);
}

void cChannelPlayer::requestStart(const QString &source)
{
    m_url = source;
    m_playRequested = true;
    Q_EMIT m_sig_start_Playing();
}

void cChannelPlayer::m_slot_start_Playing()
{
    // Each connection is timed from its own first attempt: across the attempts of a failure
    // streak, but afresh once a connection came up (the reconnect after a drop starts one).
    if (m_reconnectCount == 0 || m_connectMeasured) {
        m_connectClock = nowMs();
        m_connectMeasured = false;
    }
    if (!m_streamPlayer)
        makeStreamPlayer(false);
    if (m_stopRequested || m_url.isEmpty())
        return;

    auto waitUnlessStopped = [this](int ms) {
        for (int waited = 0; waited < ms && !m_stopRequested; waited += RetryWaitSliceMs)
            QThread::msleep(RetryWaitSliceMs);
        return !m_stopRequested;
    };

    bool started = true;
    switch (m_sourceKind.load()) {
    case SourceLocalStream:
        started = m_streamPlayer->PlayLocalStream(m_url, true);
        if (!started && waitUnlessStopped(kLocalStreamRetryMs))
            started = m_streamPlayer->PlayLocalStream(m_url, true);
        break;
    case SourceLocalFile:
        started = m_streamPlayer->PlayLocal(m_url, true);
        if (!started && waitUnlessStopped(kLocalFileRetryMs))
            started = m_streamPlayer->PlayLocal(m_url, true);
        break;
    default:
        m_streamPlayer->PlayUrl(m_url, true);
        break;
    }
    if (!started && !m_stopRequested) {
        Q_EMIT StatusChanged(3);
        quit();
    }
}

// --- control ------------------------------------------------------------------------------------

void cChannelPlayer::requestAbort()
{
    QMutexLocker lock(&m_streamPlayerMutex);
    if (m_streamPlayer)
        m_streamPlayer->RequestAbort();
}

void cChannelPlayer::stop_playing()
{
    m_stopRequested = true;
    // An open phase in progress blocks the engine thread; it must end before the stop can run.
    requestAbort();
    Q_EMIT Stop_Playing();
}

void cChannelPlayer::pause_playing()
{
    QMutexLocker lock(&m_streamPlayerMutex);
    if (m_streamPlayer)
        m_streamPlayer->PausePlaying();
}

void cChannelPlayer::resume_playing()
{
    QMutexLocker lock(&m_streamPlayerMutex);
    if (m_streamPlayer)
        m_streamPlayer->ResumePlaying();
}

void cChannelPlayer::SeekTo(int position)
{
    QMutexLocker lock(&m_streamPlayerMutex);
    if (m_streamPlayer)
        m_streamPlayer->SeekTo(position);
}

void cChannelPlayer::RemoveOutputDevice(cOutputDevice *device)
{
    qCDebug(lcPlayback) << "cChannelPlayer::RemoveOutputDevice";
    QMutexLocker lock(&m_streamPlayerMutex);
    if (m_streamPlayer)
        m_streamPlayer->RemoveOutputDevice(device);
}

void cChannelPlayer::SetCodecPlaylist()
{
    QMutexLocker lock(&m_streamPlayerMutex);
    if (m_streamPlayer)
        m_streamPlayer->appendToFormatText(QStringLiteral(" PL"));
}

void cChannelPlayer::stopRecordingOnStreamPlayer()
{
    if (QThread::currentThread() == this) {
        // The engine thread owns the pointer; the report of the stop comes back at once.
        if (m_streamPlayer)
            m_streamPlayer->StopRecording();
        return;
    }
    QMutexLocker lock(&m_streamPlayerMutex);
    if (m_streamPlayer)
        m_streamPlayer->StopRecording();
}

void cChannelPlayer::slotApplicationTerminates()
{
    m_stopRequested = true;
    Q_EMIT Stop_Playing();
    stopRecordingOnStreamPlayer();
}

// --- recording ----------------------------------------------------------------------------------

void cChannelPlayer::StartRecording(cOutputDevice *device)
{
    QMutexLocker lock(&m_streamPlayerMutex);
    if (!m_streamPlayer)
        return;
    if (!m_recordingTimed) {
        m_recordingClock = nowMs();
        m_recordingTimed = true;
    }
    m_streamPlayer->StartRecording(device);
}

void cChannelPlayer::StartRecordingWithDB(cSendung *broadcast)
{
    if (!broadcast)
        return;
    cOutputDevice *device = broadcast->PrepareRecording();
    qCDebug(lcPlayback) << "m_sendung->PrepareRecording Device" << device;

    Database *db = Database::instance();
    const int id = broadcast->id;
    db->RemoveRecordingFromHash(id);
    db->AddChannelPlayer(id, this);
    cSendung *cached = db->GetSendung(id, false);
    if (!cached || cached == broadcast) {
        // Without its row the recording could never be stored or stopped by its broadcast, and
        // the registry's reference would keep the engine for the whole run.
        log(QStringLiteral("cChannelPlayer::StartRecordingWithDB: broadcast %1 cannot be loaded; "
                           "not recorded")
                .arg(id));
        delete device;
        if (cached != broadcast)
            delete broadcast;
        db->RemoveChannelPlayer(id);
        return;
    }
    m_sendung = cached;
    qCDebug(lcPlayback) << "StartRecordingWithDB m_sendung sendung Start" << cached << broadcast
                        << broadcast->m_recordingBegun;
    cached->m_recordingBegun = broadcast->m_recordingBegun;
    cached->m_outputDevice = device;
    // An instant recording is split at the option's limit, or at the largest part when the
    // option does not split.
    cached->m_partPath = broadcast->m_partPath;
    cached->RefreshSettings();
    cached->ConnectOutputDevice(device, true);
    delete broadcast;

    QMutexLocker lock(&m_streamPlayerMutex);
    if (device && m_streamPlayer) {
        if (!m_recordingTimed) {
            m_recordingClock = nowMs();
            m_recordingTimed = true;
        }
        m_streamPlayer->StartRecording(device);
    }
}

// --- references ---------------------------------------------------------------------------------

int cChannelPlayer::AddRef()
{
    QMutexLocker lock(&m_refMutex);
    return ++m_refCount;
}

int cChannelPlayer::Release()
{
    bool last = false;
    int count = 0;
    {
        QMutexLocker lock(&m_refMutex);
        if (m_refCount == 1) {
            last = true;
            m_stopRequested = true;
            requestAbort();
            Q_EMIT Stop_Playing();
            if (m_recordingTimed)
                stopRecordingOnStreamPlayer();
            if (m_started) {
                // The timers belong to the engine thread, whichever thread releases.
                QMetaObject::invokeMethod(this, [this]() {
                    QTimer::singleShot(
                        FirstEndCheckMs, this, &cChannelPlayer::KillAfterRecordingDone);
                });
            }
        }
        count = --m_refCount;
    }
    if (last) {
        // From here on the GUI thread may delete the engine: nothing below touches it.
        if (!m_started)
            voteForDisposal(); // a thread that never ran counts as ended
        voteForDisposal();
    }
    return count;
}

void cChannelPlayer::slotDelete()
{
    Release();
}

void cChannelPlayer::KillAfterRecordingDone()
{
    if (m_recordingTimed) {
        QTimer::singleShot(EndCheckMs, this, &cChannelPlayer::KillAfterRecordingDone);
        return;
    }
    m_stopRequested = true;
    Q_EMIT Stop_Playing();
    QTimer::singleShot(EndCheckMs, this, [this]() { quit(); });
}

// --- retries ------------------------------------------------------------------------------------

namespace
{

QMutex retryPausesMutex;
std::function<int(int)> &retryPauses()
{
    static std::function<int(int)> pauses;
    return pauses;
}

} // namespace

int cChannelPlayer::retryPauseMs(int attempt, bool recording)
{
    {
        QMutexLocker lock(&retryPausesMutex);
        if (retryPauses())
            return qMax(0, retryPauses()(attempt));
    }
    const int pause = attempt <= 1 ? 1000 : attempt >= 6 ? 30000 : 1000 << (attempt - 1);
    return recording ? qMin(pause, kRecordingRetryCapMs) : pause;
}

void cChannelPlayer::setRetryPauses(std::function<int(int attempt)> pauses)
{
    QMutexLocker lock(&retryPausesMutex);
    retryPauses() = std::move(pauses);
}

bool cChannelPlayer::streamPlayable(int count, int streamCount) const
{
    if (streamCount <= 0)
        return true;
    return !m_unplayableStreams.contains((count - 1) % streamCount);
}

void cChannelPlayer::retryAfterFailure(int code)
{
    // The stream player may report more than one end of the same attempt (a format it cannot
    // decode, then the failed fetch); the retry already waits.
    if (m_pendingRetry == m_requestGeneration)
        return;
    if (m_reconnectCount == 0)
        m_unplayableStreams.clear();
    const bool recording = m_streamPlayer && m_streamPlayer->m_recording;
    const bool unplayable = m_streamPlayer && m_streamPlayer->lastFailureUnplayable();
    log(QStringLiteral("cChannelPlayer::Resignal - //reconnect") + StreamAddress::forLog(m_url));

    bool giveUp = false;
    if (unplayable) {
        // Not tried again in this streak. A station may still have a stream that plays;
        // a recording keeps its stream, and an address has no other.
        const std::shared_ptr<const StreamSet> set = currentStreamSet();
        const int streamCount = set ? int(set->streams().size()) : 0;
        if (m_sourceKind == SourceChannel && streamCount > 0 && !recording) {
            const int index = (m_akt_stream_count - 1) % streamCount;
            if (!m_unplayableStreams.contains(index))
                m_unplayableStreams << index;
            giveUp = m_unplayableStreams.size() >= streamCount;
        } else {
            giveUp = true;
        }
    }
    if (giveUp) {
        log(QStringLiteral("cChannelPlayer::Resignal - format not played, given up ") +
            StreamAddress::forLog(m_url));
        m_reconnectCount = 0;
        m_unplayableStreams.clear();
        // Later reports of the same attempt (a 9 is followed by the failed open) change nothing.
        m_pendingRetry = m_requestGeneration;
        // A recording that ends here lacks the rest of its airing.
        m_streamLost = true;
        Q_EMIT StatusChanged(4);
        stopRecordingOnStreamPlayer();
        return;
    }

    const int attempt = ++m_reconnectCount;
    m_streamLost = true;
    const int pause = retryPauseMs(attempt, recording);
    qCDebug(lcPlayback) << "reconnect" << attempt << "in" << pause << "ms after" << code;
    const int generation = m_requestGeneration;
    m_pendingRetry = generation;
    QTimer::singleShot(pause, this, [this, generation] { retryNow(generation); });
    Q_EMIT StatusChanged(11);
}

void cChannelPlayer::retryNow(int generation)
{
    if (m_pendingRetry == generation)
        m_pendingRetry = -1;
    // A new play request or a stop came meanwhile: the retry belongs to what is gone.
    if (generation != m_requestGeneration || m_stopRequested || m_refCount.load() <= 0)
        return;
    // Audio arrived meanwhile (a later playlist entry of the failed attempt played): the streak
    // is over and nothing needs to be tried.
    if (m_reconnectCount == 0)
        return;
    if (m_sourceKind != SourceChannel) {
        requestStart(m_url);
        return;
    }
    const bool recording = m_streamPlayer && m_streamPlayer->m_recording;
    if (!recording && !m_unplayableStreams.isEmpty()) {
        // PlayChannel moves one step on; the streams of a format not played are passed over.
        const std::shared_ptr<const StreamSet> set = currentStreamSet();
        const int streamCount = set ? int(set->streams().size()) : 0;
        for (int step = 0;
             step < streamCount && !streamPlayable(m_akt_stream_count + 1, streamCount); ++step)
            ++m_akt_stream_count;
    }
    PlayChannel(nullptr);
}

// --- reports of the stream player ---------------------------------------------------------------

void cChannelPlayer::Resignal(int code)
{
    // After the last release only a stopped recording still needs its bookkeeping.
    const bool released = m_refCount.load() <= 0;
    if (released && code != 8)
        return;

    switch (code) {
    case 0:
        if (!m_listening) {
            m_listenClock = nowMs();
            m_durationConnect = int(elapsedSince(m_connectClock));
            m_connectMeasured = true;
        }
        m_reconnectCount = 0;
        m_streamLost = false;
        m_listening = true;
        Q_EMIT StatusChanged(0);
        return;

    case 2:
    case 3:
    case 4:
        WriteUseTimeData();
        m_listening = false;
        if (!m_playRequested) {
            if (m_stopRequested) {
                stopRecordingOnStreamPlayer();
                if (m_selfDestruct)
                    Release();
            }
            Q_EMIT StatusChanged(code);
            return;
        }
        // The stream player still tries (the next playlist entry); its next report decides.
        if (m_streamPlayer && m_streamPlayer->m_active)
            return;
        if (!m_keepTrying || m_stopRequested) {
            Q_EMIT StatusChanged(code);
            stopRecordingOnStreamPlayer();
            return;
        }
        retryAfterFailure(code);
        return;

    case 5: {
        if (m_bufferingCount == 0) {
            m_listenClock = nowMs();
            m_listening = true;
            m_durationConnect = int(elapsedSince(m_connectClock));
            m_connectMeasured = true;
        }
        if (!m_channel) {
            Q_EMIT StatusChanged(5);
            return;
        }
        const int before = m_bufferingCount++;
        const bool recording = m_streamPlayer && m_streamPlayer->m_recording;
        if (before >= 2 && m_bufferingClock >= 0 &&
            elapsedSince(m_bufferingClock) <= kBufferingWindowMs && !recording) {
            ++m_reconnectCount;
            qCDebug(lcPlayback) << "reconnect";
            log(QStringLiteral("cChannelPlayer::Resignal - ////reconnect wegen zu oft "
                               "zwischenspeichern") +
                StreamAddress::forLog(m_url));
            m_bufferingCount = 0;
            PlayChannel(nullptr);
        }
        m_bufferingClock = nowMs();
        Q_EMIT StatusChanged(5);
        return;
    }

    case 8:
        if (m_recordingTimed)
            WriteRecordingUseData();
        // Taken in one step: the GUI thread may look at it meanwhile (a deletion by the user).
        if (cSendung *taken = m_sendung.exchange(nullptr)) {
            const int id = taken->id;
            // The broadcast belongs to the GUI thread: it stores its result there, in a call
            // posted to itself, which its deletion takes with it (nothing here watches it). The
            // registry's release comes after that call in the same thread's queue.
            QMetaObject::invokeMethod(
                taken, [taken] { taken->StoreStoppedRecording(); }, Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [id] { Database::instance()->RemoveChannelPlayer(id); }, Qt::QueuedConnection);
        }
        if (!released)
            Q_EMIT StatusChanged(8);
        return;

    default:
        Q_EMIT StatusChanged(code);
        return;
    }
}

void cChannelPlayer::ResignalTime(int time, int total)
{
    if (m_lastTime == 0 && time > 0)
        Q_EMIT StatusChanged(10);
    m_lastTime = time;
    Q_EMIT TimeChanged(time, total);
}

void cChannelPlayer::ResignalBitrate(int kbits)
{
    Q_EMIT BitrateChanged(kbits);
}

void cChannelPlayer::ResignalTitle(QString title)
{
    Q_EMIT TitleChanged(title);
}

// --- statistics ---------------------------------------------------------------------------------

void cChannelPlayer::WriteUseTimeData()
{
    if (!m_listening)
        return;
    const QString modus = AppConfig::instance().modus();
    if (modus == QLatin1String("STREAMSCANNER"))
        return;
    const qint64 period = elapsedSince(m_listenClock);
    if (period < kMinPeriodMs || !m_stream)
        return;
    const int streamId = m_stream->id;

    if (modus == QLatin1String("LIVESTREAMCHECK") && streamId != 0) {
        if (cTestMaster *check = gMaster.load()) {
            cTestItem item;
            item.stream_id = streamId;
            if (m_streamPlayer) {
                item.url = m_streamPlayer->currentUrl();
                item.format = m_streamPlayer->formatText();
                item.bandwidth = m_streamPlayer->bitrate();
                item.abr = m_streamPlayer->averageBitrate();
                item.nc = m_streamPlayer->channelCount();
                item.sr = m_streamPlayer->sampleRate();
            }
            check->addManuelTestItem(item);
            QTimer::singleShot(0, check, &cTestMaster::SlotSendManuellData);
        }
    }

    const QDateTime bis = serviceNow();
    const QDateTime von = bis.addSecs(-(period / 1000));
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral(
        "insert into listen_time (stream_id,von,bis,url,durationconnect) values(?,?,?,?,?)"));
    q.addBindValue(streamId);
    q.addBindValue(statisticsStamp(von));
    q.addBindValue(statisticsStamp(bis));
    // Only own stations (stream id 0) are known to the service by their address; the report
    // sends it on, so a user name and password in it stay here.
    q.addBindValue(
        streamId != 0 ? QString(QLatin1String("")) : StreamAddress::withoutUserInfo(m_stream->url));
    q.addBindValue(m_durationConnect);
    q.exec();
    qCDebug(lcPlayback) << "Listen time (stream id " << streamId
                        << ") von :" << statisticsStamp(von) << " bis: " << statisticsStamp(bis);
    m_listening = false;

    if (!RunInfoUpload::uploadInFlight() && period >= kUploadPeriodMs) {
        QSqlQuery count(Database::instance()->connection());
        if (count.exec(QStringLiteral("select count(*) FROM listen_time")) && count.next() &&
            count.value(0).toInt() >= kUploadRowCount)
            RunInfoUpload::sendFromGuiThread();
    }
}

void cChannelPlayer::WriteRecordingUseData()
{
    const qint64 period = elapsedSince(m_recordingClock);
    if (period < kMinPeriodMs) {
        m_recordingTimed = false;
        return;
    }
    if (!m_stream) {
        m_recordingTimed = false;
        m_recordingClock = nowMs();
        return;
    }
    const QDateTime bis = serviceNow();
    const QDateTime von = bis.addSecs(-(period / 1000));
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("insert into recording_time (stream_id,von,bis) values(?,?,?)"));
    q.addBindValue(m_stream->id);
    q.addBindValue(statisticsStamp(von));
    q.addBindValue(statisticsStamp(bis));
    q.exec();
    qCDebug(lcPlayback) << "Recording time (stream id " << m_stream->id
                        << ") von :" << statisticsStamp(von) << " bis: " << statisticsStamp(bis);
    m_recordingTimed = false;
    m_recordingClock = nowMs();
}

#include "playback/cStreamPlayer.h"

#include "core/LogCategories.h"
#include "playback/CAudioPlay.h"
#include "playback/PlaylistParser.h"
#include "playback/StreamAddress.h"
#include "playback/StreamPlayerOwner.h"
#include "playback/cOutputDevice.h"
#include "playback/engine/AudioTypes.h"
#include "service/cInternet.h"
#include "store/Log.h"

#include <QDebug>
#include <QMutexLocker>
#include <QVector>

namespace
{

void log(const QString &text)
{
    Log::instance()->writeToFile(text, false);
}

} // namespace

cStreamPlayer::cStreamPlayer(QObject *parent)
    : QObject(parent)
{
    InitPlayer();
}

cStreamPlayer::~cStreamPlayer()
{
    log(QStringLiteral("cStreamPlayer::~cStreamTester "));
    dropRecordingDevice();
    if (m_playlistRequest) {
        // Its answer must not reach a player that is gone.
        disconnect(m_playlistRequest, nullptr, this, nullptr);
        m_playlistRequest->deleteLater();
        m_playlistRequest = nullptr;
    }
    log(QStringLiteral("cStreamPlayer::~cStreamTester done"));
}

void cStreamPlayer::InitPlayer()
{
    // Queued, so that a playlist step never runs inside an engine callback.
    connect(this, &cStreamPlayer::NextPlaylistItem, this, &cStreamPlayer::Start_NextEntry,
        Qt::QueuedConnection);
    connect(this, &cStreamPlayer::NewPlaylist, this, &cStreamPlayer::PlayPlaylist,
        Qt::QueuedConnection);
    m_recording = false;
    m_recordingDevice = nullptr;
    m_active = false;
    m_attempts = 0;
    m_playlistRequest = nullptr;
    m_connectionCount = 0;
    m_bitrate = 0;
}

bool cStreamPlayer::ownerStopping() const
{
    return m_owner && m_owner->stopRequested();
}

// --- addresses and playlists --------------------------------------------------------------------

bool cStreamPlayer::PlayUrl(const QString &url, bool newStart)
{
    if (newStart) {
        m_attempts = 0;
        m_playlistIndex = 0;
        m_active = true;
        m_unplayable = false;
        // A download begun for an earlier start must not replace what this one plays.
        m_playlistPending = false;
    }
    if (m_attempts >= kMaxAttempts) {
        ++m_attempts;
        return false;
    }
    ++m_attempts;

    log(QStringLiteral("cStreamPlayer::PlayUrl ") + StreamAddress::forLog(url));
    m_openFailure = FailedNotAudio;
    if (PlayStream(url))
        return true;
    // A stopped engine has no use for the address as a playlist.
    if (ownerStopping()) {
        m_active = false;
        return false;
    }
    if (m_openFailure != FailedNotAudio) {
        // Neither an error answer nor a stream the program cannot play becomes a playlist when
        // asked for once more.
        log(QStringLiteral("cStreamPlayer::PlayUrl failed ") + StreamAddress::forLog(url));
        m_unplayable = m_openFailure == FailedUnplayable;
        m_active = false;
        Q_EMIT StatusChanged(4);
        return true;
    }
    fetchPlaylist(url);
    return true;
}

void cStreamPlayer::fetchPlaylist(const QString &url)
{
    if (!m_playlistRequest) {
        m_playlistRequest = new cInternet();
        connect(m_playlistRequest, &cInternet::RequestComplete, this, &cStreamPlayer::ReceivedData);
    }
    QString address = url;
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        address.prepend(QLatin1String("http://"));
    log(QStringLiteral("cStreamPlayer::PlayUrl GetPage ") + StreamAddress::forLog(address));
    m_playlistPending = true;
    // Only http and https are fetched; anything else ends as a failed download.
    m_playlistRequest->GetPage(address, kPlaylistLimit);
}

bool cStreamPlayer::PlayStream(const QString &url)
{
    setCurrentUrl(url);
    return false;
}

bool cStreamPlayer::PlayLocal(const QString &, bool)
{
    return false;
}

bool cStreamPlayer::PlayLocalStream(const QString &, bool)
{
    return false;
}

void cStreamPlayer::SeekTo(int) { }

void cStreamPlayer::ParsePlaylist(const QString &text, const QUrl &base)
{
    m_playlist = PlaylistParser::parse(text, base);
}

void cStreamPlayer::ReceivedData()
{
    if (!m_playlistRequest || !m_playlistPending)
        return;
    m_playlistPending = false;
    const HttpResponseHeader header = m_playlistRequest->responseHeader;
    if (header.isValid() && header.statusCode() <= 399 && m_playlistRequest->requestOk) {
        log(QStringLiteral("cStreamPlayer::ReceivedData ParsePlaylist..."));
        ParsePlaylist(PlaylistParser::decodeBody(m_playlistRequest->responseData),
            m_playlistRequest->responseUrl);
        Q_EMIT NewPlaylist();
        return;
    }
    log(QStringLiteral("cStreamPlayer::ReceivedData failed"));
    if (m_playlistRequest->tooLarge) {
        // A server that answers with a stream where a playlist was expected may still point to
        // the real stream.
        const QString location = header.value(QStringLiteral("Location")).trimmed();
        if (!location.isEmpty() && PlayStream(location))
            return;
    }
    m_active = false;
    Q_EMIT StatusChanged(4);
}

void cStreamPlayer::PlayPlaylist()
{
    if (ownerStopping()) {
        m_active = false;
        Q_EMIT StatusChanged(3);
        return;
    }
    // First every entry as a stream (PlayStream() reports the start itself), then the entries
    // whose answer may be a playlist of its own are fetched as one, counting attempts; both
    // from the start entry on. An entry that did not answer, or answered with a format the
    // program does not play, is not asked again in this pass.
    const int first = qBound(0, m_playlistStartIndex.load(), int(m_playlist.size()));
    QVector<bool> mayBePlaylist(m_playlist.size(), false);
    int tried = 0;
    int unplayable = 0;
    m_playlistIndex = first;
    while (m_playlistIndex < m_playlist.size() && !ownerStopping()) {
        const int index = m_playlistIndex;
        const QString entry = m_playlist.at(index);
        ++m_playlistIndex;
        if (entry.isEmpty())
            continue;
        m_openFailure = FailedNotAudio;
        if (PlayStream(entry))
            return;
        ++tried;
        if (m_openFailure == FailedNotAudio)
            mayBePlaylist[index] = true;
        else if (m_openFailure == FailedUnplayable)
            ++unplayable;
    }
    m_playlistIndex = first;
    while (m_playlistIndex < m_playlist.size() && !ownerStopping()) {
        const int index = m_playlistIndex;
        const QString entry = m_playlist.at(index);
        ++m_playlistIndex;
        if (!mayBePlaylist.at(index) || m_attempts >= kMaxAttempts)
            continue;
        ++m_attempts;
        fetchPlaylist(entry);
        return;
    }
    m_active = false;
    m_unplayable = tried > 0 && unplayable == tried;
    Q_EMIT StatusChanged(m_unplayable ? 4 : 3);
}

void cStreamPlayer::Start_NextEntry()
{
    // After a stop (or a final failure) the engine's end report starts nothing more.
    if (m_active && !ownerStopping() && m_playlistIndex >= 0 &&
        m_playlistIndex < m_playlist.size()) {
        const QString entry = m_playlist.at(m_playlistIndex);
        ++m_playlistIndex;
        if (!entry.isEmpty()) {
            if (!PlayUrl(entry, false)) {
                m_active = false;
                Q_EMIT StatusChanged(3);
            }
            return;
        }
    }
    m_active = false;
    Q_EMIT StatusChanged(2);
    m_attempts = 0;
}

// --- engine reports -----------------------------------------------------------------------------

void cStreamPlayer::OnPlayerStateChange(int)
{
    CAudioPlay *core = engineCore();
    if (!core)
        return;
    HandleEngineStatus(core->status());
}

void cStreamPlayer::HandleEngineStatus(int code)
{
    qCDebug(lcPlayback) << "status playstate change " << code;
    switch (code) {
    case CAudioPlay::StatusStopped:
    case CAudioPlay::StatusEnded:
        Q_EMIT NextPlaylistItem();
        break;
    case CAudioPlay::StatusConnecting:
        Q_EMIT StatusChanged(6);
        break;
    case CAudioPlay::StatusReading:
        Q_EMIT StatusChanged(1);
        break;
    case CAudioPlay::StatusUndecodable:
        m_unplayable = true;
        m_active = false;
        Q_EMIT StatusChanged(3);
        m_attempts = 0;
        break;
    default:
        break;
    }
}

void cStreamPlayer::OnTimeChange(int playtime, int maxtime)
{
    // The engine reports with every chunk it plays, several times a second; the figures change
    // once a second, and only a change wakes the threads the signal reaches.
    const quint64 figures = (quint64(quint32(playtime)) << 32) | quint32(maxtime);
    if (m_lastTimes.exchange(figures) == figures)
        return;
    Q_EMIT TimeChanged(playtime, maxtime);
}

void cStreamPlayer::SetBitrate(int kbits)
{
    int none = 0;
    // Only the first figure of a source is passed on; VBR streams report every change.
    if (m_bitrate.compare_exchange_strong(none, kbits))
        Q_EMIT BitrateChanged(kbits);
}

int cStreamPlayer::getBufferProgress() const
{
    if (!engineCore())
        return 0;
    return m_active ? 0 : -1;
}

// --- devices and recording ----------------------------------------------------------------------

void cStreamPlayer::SetOutputDevice(cOutputDevice *device)
{
    qCDebug(lcPlayback) << "cStreamPlayer::SetOutputDevice";
    if (CAudioPlay *core = engineCore())
        core->SetOutputDevice(device);
}

void cStreamPlayer::RemoveOutputDevice(cOutputDevice *device)
{
    qCDebug(lcPlayback) << "cStreamPlayer::RemoveOutputDevice";
    if (CAudioPlay *core = engineCore())
        core->RemoveOutputDevice(device);
}

void cStreamPlayer::StartRecording(cOutputDevice *device)
{
    qCDebug(lcPlayback) << "Recording started.";
    {
        QMutexLocker lock(&m_recordingMutex);
        if (m_recordingDevice && m_recordingDevice != device) {
            // One writer at a time: the one it replaces would otherwise stay attached, unowned.
            if (CAudioPlay *core = engineCore())
                core->RemoveOutputDevice(m_recordingDevice);
            delete m_recordingDevice;
        }
        m_recordingDevice = device;
        m_recording = true;
        if (CAudioPlay *core = engineCore())
            core->SetOutputDevice(device);
    }
    Q_EMIT StatusChanged(7);
}

void cStreamPlayer::StopRecording()
{
    if (!dropRecordingDevice())
        return;
    qCDebug(lcPlayback) << "Recording stopped done";
    // Outside the lock: the report runs the recording's bookkeeping, which may stop again.
    Q_EMIT StatusChanged(8);
}

bool cStreamPlayer::dropRecordingDevice()
{
    QMutexLocker lock(&m_recordingMutex);
    if (!m_recording)
        return false;
    qCDebug(lcPlayback) << "Recording stopped.";
    cOutputDevice *device = m_recordingDevice;
    if (device) {
        // The detach closes the device's file.
        if (CAudioPlay *core = engineCore())
            core->RemoveOutputDevice(device);
        delete device;
    }
    m_recordingDevice = nullptr;
    m_recording = false;
    return true;
}

cOutputDevice *cStreamPlayer::RecordingDevice() const
{
    return m_recordingDevice;
}

void cStreamPlayer::RequestAbort()
{
    if (CAudioPlay *core = engineCore())
        core->RequestStop();
}

// --- slots of the engine binding ----------------------------------------------------------------

void cStreamPlayer::StopPlaying()
{
    m_active = false;
    m_playlistPending = false;
}

void cStreamPlayer::PausePlaying() { }

void cStreamPlayer::ResumePlaying() { }

// --- figures ------------------------------------------------------------------------------------

QString cStreamPlayer::currentUrl() const
{
    QMutexLocker lock(&m_figuresMutex);
    return m_currentUrl;
}

void cStreamPlayer::setCurrentUrl(const QString &url)
{
    QMutexLocker lock(&m_figuresMutex);
    m_currentUrl = url;
}

QString cStreamPlayer::formatText() const
{
    QMutexLocker lock(&m_figuresMutex);
    return m_formatText;
}

void cStreamPlayer::setFormatText(const QString &text)
{
    QMutexLocker lock(&m_figuresMutex);
    m_formatText = text;
}

void cStreamPlayer::appendToFormatText(const QString &text)
{
    QMutexLocker lock(&m_figuresMutex);
    m_formatText += text;
}

int cStreamPlayer::averageBitrate() const
{
    QMutexLocker lock(&m_figuresMutex);
    return m_abr;
}

int cStreamPlayer::channelCount() const
{
    QMutexLocker lock(&m_figuresMutex);
    return m_nc;
}

int cStreamPlayer::sampleRate() const
{
    QMutexLocker lock(&m_figuresMutex);
    return m_sr;
}

void cStreamPlayer::forgetSourceFigures()
{
    m_bitrate = 0;
    QMutexLocker lock(&m_figuresMutex);
    m_formatText.clear();
    m_abr = 0;
    m_nc = 0;
    m_sr = 0;
}

void cStreamPlayer::takeSourceFigures(
    uint32_t formatId, double sampleRate, uint32_t channels, int averageKbits)
{
    QString text;
    if (formatId == AudioFormatId::Mp3)
        text = QStringLiteral("MP3");
    else if (formatId == AudioFormatId::Aac)
        text = QStringLiteral("AAC");
    else if (formatId == AudioFormatId::LinearPcm)
        text = QStringLiteral("PCM");
    QMutexLocker lock(&m_figuresMutex);
    m_formatText = text;
    m_sr = int(sampleRate + 0.5);
    m_nc = int(channels);
    m_abr = averageKbits > 0 ? averageKbits : int(m_bitrate);
}

/*
 * Binds the playlist and status logic of cStreamPlayer to a CAudioPlay engine. A stream or file is
 * opened on the calling thread: the engine is reset, the old figures are cleared, the reader opens
 * the source, its format figures are copied, and only then is the engine thread started and status
 * 0 emitted. A stream that fails to open leaves its reason in m_openFailure, which the base reads
 * to choose between fetching the address as a playlist and giving up. Stop, pause, resume and seek
 * are passed on to the engine.
 */
#include "playback/cStreamPlayerMac.h"

#include "core/LogCategories.h"
#include "playback/CAudioPlay.h"
#include "playback/StreamAddress.h"
#include "playback/cOutputDevice.h"
#include "playback/engine/MAC_FileRead.h"
#include "playback/engine/MAC_HTTPRead.h"
#include "store/Log.h"

#include <QDebug>

cStreamPlayerMac::cStreamPlayerMac(QObject *parent)
    : cStreamPlayer(parent)
{
    qCDebug(lcPlayback) << "cStreamPlayerMac";
    qCDebug(lcPlayback) << "cStreamPlayerMac Init CAudioPlay";
    m_audioPlay = new CAudioPlay(this);
    qCDebug(lcPlayback) << "cStreamPlayerMac Done";
}

// The recording has to be dropped here, not left to the base destructor: by then engineCore()
// resolves to the base version and returns null, so the device would be deleted without being
// detached.
cStreamPlayerMac::~cStreamPlayerMac()
{
    // A recording still attached belongs to this player; the engine must not outlive its file.
    dropRecordingDevice();
    delete m_audioPlay;
    m_audioPlay = nullptr;
}

// Gives file starts the same fresh state that PlayUrl() sets up for addresses; clearing
// m_playlistPending makes ReceivedData() ignore a download begun earlier.
void cStreamPlayerMac::newStartResets()
{
    m_unplayable = false;
    m_attempts = 0;
    m_playlistIndex = 0;
    m_active = true;
    m_playlistPending = false;
}

bool cStreamPlayerMac::PlayStream(const QString &url)
{
    Log::instance()->writeToFile(
        QStringLiteral("cStreamPlayerMac::PlayStream ") + StreamAddress::forLog(url), false);
    setCurrentUrl(url);
    if (!m_audioPlay)
        return false;
    m_audioPlay->Reset();
    // Comes before the open because SetBitrate() accepts a figure only while m_bitrate is 0;
    // clearing it afterwards would lose one reported during the open.
    forgetSourceFigures();
    ++m_connectionCount;
    const QByteArray address = url.toLocal8Bit();
    bool opened = m_audioPlay->mHttpRead->OpenURL(address.constData(), m_connectionCount);
    const MAC_HTTPRead::OpenOutcome outcome = m_audioPlay->mHttpRead->mOpenOutcome;
    // FailedNotAudio makes PlayUrl() fetch the address as a playlist, while the other two reasons
    // end that start with status 4.
    m_openFailure = outcome == MAC_HTTPRead::OpenNoAnswer ? FailedNoAnswer : FailedNotAudio;
    // Recognised as audio, but no decoder could be made for it (reported as 9).
    if (!opened && m_audioPlay->mHttpRead->mDecoder.isFailed())
        m_openFailure = FailedUnplayable;
    // A stop that came while the connection opened wins over the open.
    if (opened && ownerStopping())
        opened = false;
    if (opened && m_audioPlay->mHttpRead->mFormatUnusable) {
        // Ogg, FLAC and the like: recognised, but nothing here decodes them. Playing it would
        // only download it for nothing, and so would every retry.
        Log::instance()->writeToFile(
            QStringLiteral("cStreamPlayerMac::PlayStream format not played ") +
                StreamAddress::forLog(url),
            false);
        m_openFailure = FailedUnplayable;
        m_audioPlay->Reset();
        opened = false;
    }
    if (!opened) {
        qCDebug(lcPlayback) << "Error Init Open URL";
        m_audioPlay->Close();
        m_audioPlay->mBroadcast = false;
        return false;
    }
    const MAC_HTTPRead *reader = m_audioPlay->mHttpRead;
    // Bits become whole kilobits, so 128000 gives 128; anything below 1000 gives 0, and
    // takeSourceFigures() then falls back to m_bitrate.
    takeSourceFigures(reader->mDataFormat[0].mFormatID, reader->mDataFormat[0].mSampleRate,
        reader->mDataFormat[0].mChannelsPerFrame, int(reader->mBitRate / 1000));
    m_audioPlay->mBroadcast = true;
    m_audioPlay->start(QThread::InheritPriority);
    Q_EMIT StatusChanged(0);
    return true;
}

bool cStreamPlayerMac::PlayLocal(const QString &path, bool newStart)
{
    qCDebug(lcPlayback) << "PlayLocal cStreamPlayerMac: " << ('"' + path + '"');
    return playFile(path, newStart, false);
}

// Returns false on a failed open without emitting a status, so the caller has to act on the
// result.
bool cStreamPlayerMac::playFile(const QString &path, bool newStart, bool growing)
{
    if (newStart)
        newStartResets();
    setCurrentUrl(path);
    if (!m_audioPlay)
        return false;
    m_audioPlay->Reset();
    forgetSourceFigures();
    const QByteArray local = path.toLocal8Bit();
    // Set on every open, false included, so that a growing file's mode does not carry over to the
    // next file.
    m_audioPlay->mFileRead->SetGrowing(growing);
    const bool ok = m_audioPlay->PlayFile(local.constData());
    if (ok) {
        const MAC_FileRead *reader = m_audioPlay->mFileRead;
        takeSourceFigures(reader->mDataFormat[0].mFormatID, reader->mDataFormat[0].mSampleRate,
            reader->mDataFormat[0].mChannelsPerFrame, int(m_bitrate));
        m_audioPlay->mSeekable = true;
        m_audioPlay->start(QThread::InheritPriority);
        Q_EMIT StatusChanged(0);
    } else {
        m_audioPlay->Close();
    }
    return ok;
}

bool cStreamPlayerMac::PlayLocalStream(const QString &path, bool newStart)
{
    qCDebug(lcPlayback) << "PlayLocalStream cStreamPlayerMac: " << ('"' + path + '"');
    if (newStart)
        newStartResets();
    // The file is still being written: its reader waits at the end while the writer writes.
    return playFile(path, newStart, true);
}

void cStreamPlayerMac::SeekTo(int position)
{
    qCDebug(lcPlayback) << "SeekTo Mac" << position;
    if (m_audioPlay)
        m_audioPlay->Start(qint64(position), 0);
}

void cStreamPlayerMac::StopPlaying()
{
    // The base goes first: with m_active already false, an end report caused by the engine's stop
    // cannot make Start_NextEntry() open another entry.
    cStreamPlayer::StopPlaying();
    qCDebug(lcPlayback) << "cStreamPlayerMac Player Stop";
    if (m_audioPlay)
        m_audioPlay->Stop();
    qCDebug(lcPlayback) << "cStreamPlayerMac Player Done";
}

// m_active stays set during a pause, so the playlist position remains usable after resuming.
void cStreamPlayerMac::PausePlaying()
{
    qCDebug(lcPlayback) << "cStreamPlayerMac PausePlaying";
    if (m_audioPlay)
        m_audioPlay->Pause();
}

void cStreamPlayerMac::ResumePlaying()
{
    qCDebug(lcPlayback) << "cStreamPlayerMac ResumePlaying";
    if (m_audioPlay)
        m_audioPlay->Resume();
}

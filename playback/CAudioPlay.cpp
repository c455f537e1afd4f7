/*
 * Runs one read loop at a time on its own thread: run() picks a reader by mBroadcast and
 * mSeekable, then blocks in its Start() until the loop ends. Chunks come back through FanOut(),
 * which feeds the attached devices under mDeviceMutex, the lock that attaching and detaching take
 * too. How the loop ended, told by mResetting, mDestroying and the reader's mEndOfStream and
 * mStop, decides whether the owner hears a status or the reader goes on to its end-of-source step.
 * Reset() and Stop() wait for the thread before they touch what the loop uses.
 */
#include "playback/CAudioPlay.h"

#include "core/LogCategories.h"
#include "playback/AudioEngineOwner.h"
#include "playback/cOutputDevice.h"
#include "playback/engine/MAC_FileRead.h"
#include "playback/engine/MAC_HTTPRead.h"

#include <QDebug>
#include <QMutexLocker>

CAudioPlay::CAudioPlay(AudioEngineOwner *owner)
    : mStreamPlayer(owner)
{
    qCDebug(lcPlayback) << "MAC_HTTPRead Init...";
    mHttpRead = new MAC_HTTPRead();
    qCDebug(lcPlayback) << "MAC_FileRead Init...";
    mFileRead = new MAC_FileRead();
    // Both readers need their way back to the owner and to this object before a loop can start;
    // the casts give the list one element type.
    for (MAC_Streamer *reader :
        {static_cast<MAC_Streamer *>(mHttpRead), static_cast<MAC_Streamer *>(mFileRead)}) {
        reader->mStreamPlayer = owner;
        reader->mAudioPlay = this;
    }
    qCDebug(lcPlayback) << "CAudioPlay Init...";
    Init();
    qCDebug(lcPlayback) << ">>>>>>>>>>>> MAC CAudioPlay Init <<<<<<";
}

CAudioPlay::~CAudioPlay()
{
    // Raised before Exit(), so that a loop ending during the teardown neither reports a status nor
    // calls InitEOF(): run() returns early on it.
    mDestroying = true;
    Exit();
    qCDebug(lcPlayback) << "Close HTTPREAD+FILEREAD...";
    // run() works on a plain pointer to one of the readers, so they may go only after the thread
    // has ended.
    wait();
    delete mHttpRead;
    delete mFileRead;
    qCDebug(lcPlayback) << "Close HTTPREAD+FILEREAD...Done";
}

bool CAudioPlay::Init()
{
    mResetting = false;
    mPaused = false;
    mBroadcast = false;
    mSeekable = false;
    mStatus = StatusStopped;
    return true;
}

void CAudioPlay::Reset()
{
    // Stored directly and not through OnStatus(), so the owner gets no state change for a reset.
    mStatus = StatusStopped;
    // Must be up before the wait: run() checks it first after the loop and then leaves without a
    // status. It is lowered again only when readers and devices have been reset.
    mResetting = true;
    // The wait below has no time limit, so a sleeping stream reader has to be woken first.
    mHttpRead->wakeReader();
    qCDebug(lcPlayback) << "Wait Thread CAudioPlay...";
    wait();
    qCDebug(lcPlayback) << "CAudioPlay Thread Done";
    mFileRead->Reset();
    mHttpRead->Reset();
    if (ownerIsRecording())
        qCDebug(lcPlayback) << "Skip Reset Devices.. Pause ?";
    else
        ResetDevices();
    mResetting = false;
    mSeekable = false;
    mBroadcast = false;
    qCDebug(lcPlayback) << "CAudioPlay:Rest done";
}

bool CAudioPlay::Stop()
{
    qCDebug(lcPlayback) << "AQ Stop ..." << (mSeekable ? "true" : "false")
                        << (mBroadcast ? "true" : "false");
    qCDebug(lcPlayback) << "Fileread Stop...";
    mFileRead->Stop();
    qCDebug(lcPlayback) << "Fileread Stopped";
    qCDebug(lcPlayback) << "HTTPRead Stop...";
    mHttpRead->Stop();
    qCDebug(lcPlayback) << "HTTPRead Stopped";
    wait();
    // The decoders are closed after wait(), because the loop may be decoding until its thread
    // ends.
    mFileRead->mDecoder.Close(false);
    mHttpRead->mDecoder.Close(false);
    mSeekable = false;
    mBroadcast = false;
    qCDebug(lcPlayback) << "AQ Stop ...Done";
    return true;
}

void CAudioPlay::RequestStop()
{
    // The flags go up before the wake-up, so a woken reader already finds its stop set.
    mFileRead->mStop = true;
    mHttpRead->mStop = true;
    mHttpRead->wakeReader();
}

bool CAudioPlay::Close()
{
    qCDebug(lcPlayback) << "CAudioPlay Mac Close";
    if (ownerIsRecording()) {
        qCDebug(lcPlayback) << "CAudioPlay Mac Close StreamTest Is Recording...";
        return true;
    }
    qCDebug(lcPlayback) << "CAudioPlay Mac Close DeInit Devices...";
    // The devices are shut down but stay in the list; detaching is left to RemoveOutputDevice()
    // and Exit().
    QMutexLocker lock(&mDeviceMutex);
    for (cOutputDevice *device : mDevices)
        device->DeInit();
    return true;
}

bool CAudioPlay::Pause()
{
    // Just the flag changes here; FanOut() looks at it again for each chunk.
    mPaused = true;
    return true;
}

bool CAudioPlay::Resume()
{
    mPaused = false;
    return true;
}

bool CAudioPlay::Start(qint64 position, int)
{
    if (!mSeekable)
        return false;
    return mFileRead->Seek(int(position));
}

bool CAudioPlay::PlayFile(const char *path)
{
    // Success sets mSeekable, which later makes run() choose the file reader and lets Start()
    // seek. After a failure run() finds no source, unless mBroadcast is set.
    if (mFileRead->InitFile(path)) {
        mSeekable = true;
        return true;
    }
    qCDebug(lcPlayback) << "File Init Error..";
    mSeekable = false;
    return false;
}

void CAudioPlay::SetOutputDevice(cOutputDevice *device)
{
    qCDebug(lcPlayback) << "CAudioPlay::SetOutputDevice outputdeviceinit=true";
    if (!device) {
        qCDebug(lcPlayback) << "SetOutputDevice EMPTY !!!";
        return;
    }
    // Initialised before it is listed, because FanOut() may hand it data as soon as the lock is
    // free.
    device->SetCPlay(this);
    device->Init();
    QMutexLocker lock(&mDeviceMutex);
    mDevices.append(device);
    // Under the lock, so a removal of another device at the same time cannot clear it again.
    mOutputDeviceInit = true;
}

void CAudioPlay::RemoveOutputDevice(cOutputDevice *device)
{
    // Taking the lock waits for a chunk being handed out; after the return the device gets no more
    // data and its owner may delete it. A null device changes nothing in the list.
    QMutexLocker lock(&mDeviceMutex);
    if (device) {
        device->DeInit();
        mDevices.removeAll(device);
    }
    // The played time follows the devices still attached: taking the recording writer away
    // must not freeze the time of the speaker that plays on.
    mOutputDeviceInit = !mDevices.isEmpty();
    qCDebug(lcPlayback) << "CAudioPlay::RemoveOutputDevice outputdeviceinit="
                        << bool(mOutputDeviceInit);
}

void CAudioPlay::ResetDevices()
{
    QMutexLocker lock(&mDeviceMutex);
    for (cOutputDevice *device : mDevices)
        device->Reset();
}

void CAudioPlay::OnStatus(int code)
{
    // Stored first, as the callback gets a constant 0 and not the code: the owner finds the value
    // in status().
    mStatus = code;
    if (mStreamPlayer)
        mStreamPlayer->OnPlayerStateChange(0);
}

bool CAudioPlay::Exit()
{
    qCDebug(lcPlayback) << ">>>>>>>>>>>> MAC CAudioPlay Exit <<<<<<";
    Stop();
    Reset();
    QMutexLocker lock(&mDeviceMutex);
    // The devices are not owned here, so they are dropped from the list and not deleted.
    mDevices.clear();
    mOutputDeviceInit = false;
    return true;
}

int CAudioPlay::deviceCount()
{
    QMutexLocker lock(&mDeviceMutex);
    return int(mDevices.size());
}

void CAudioPlay::FanOut(MAC_Streamer *source, const char *data, quint32 bytes, quint32 packets,
    const AudioPacketDescription *descs, int key)
{
    // A paused stream that is read on (MAC_HTTPRead::holdsWhilePaused) is not heard; what
    // records it goes on.
    const bool silenced = mPaused && mBroadcast && key == cOutputDevice::KeyPcm;
    // Held across AddData() as well, so a device cannot be detached while it is being fed.
    QMutexLocker lock(&mDeviceMutex);
    const QList<cOutputDevice *> devices = mDevices;
    for (cOutputDevice *device : devices) {
        if (device->m_dataKey != key || (silenced && device->m_speaker))
            continue;
        device->m_streamer = source;
        device->m_data = data;
        device->m_dataSize = bytes;
        device->m_packetCount = packets;
        device->m_packetDescriptions = descs;
        device->AddData();
    }
}

void CAudioPlay::DrainDevices(MAC_Streamer *source)
{
    QMutexLocker lock(&mDeviceMutex);
    const QList<cOutputDevice *> devices = mDevices;
    for (cOutputDevice *device : devices) {
        // Checked again before each device, so a stop during one wait skips the remaining ones.
        // Attaching and detaching block until this loop is done.
        if (source->mStop)
            break;
        device->m_streamer = source;
        device->WaitForDeviceFinished();
    }
}

bool CAudioPlay::ownerIsRecording() const
{
    return mStreamPlayer && mStreamPlayer->IsRecording();
}

void CAudioPlay::run()
{
    MAC_Streamer *reader = nullptr;
    // mBroadcast wins when both flags are set; with neither, the thread ends at once and reports
    // nothing.
    if (mBroadcast)
        reader = mHttpRead;
    else if (mSeekable)
        reader = mFileRead;
    if (!reader)
        return;

    reader->Start();

    if (mResetting) {
        qCDebug(lcPlayback) << "CAudioPlay reset set";
        // A recording writer keeps its file across a change of source: resetting it here would
        // close the file and lose its name, so the recording would silently stop.
        if (!ownerIsRecording())
            ResetDevices();
        return;
    }
    qCDebug(lcPlayback) << "CAudioPlay Auto Stopped";
    if (reader->mEndOfStream) {
        if (mDestroying)
            return;
        // A stop that meets the end of the source counts as a stop, so no next entry is started.
        if (reader->mStop) {
            OnStatus(StatusStopped);
            return;
        }
        // Cleared before InitEOF(), so the old end is not taken for that of the next loop.
        reader->mEndOfStream = false;
        qCDebug(lcPlayback) << "SPLayer set EOF, next playlist...";
        reader->InitEOF();
        return;
    }
    if (mDestroying)
        return;
    OnStatus(StatusStopped);
}

#include "playback/CAudioPlay.h"

#include "playback/AudioEngineOwner.h"
#include "playback/cOutputDevice.h"
#include "playback/engine/MAC_FileRead.h"
#include "playback/engine/MAC_HTTPRead.h"

#include <QDebug>
#include <QMutexLocker>

CAudioPlay::CAudioPlay(AudioEngineOwner* owner)
    : mStreamPlayer(owner)
{
    qDebug() << "MAC_HTTPRead Init...";
    mHttpRead = new MAC_HTTPRead();
    qDebug() << "MAC_FileRead Init...";
    mFileRead = new MAC_FileRead();
    for (MAC_Streamer* reader : { static_cast<MAC_Streamer*>(mHttpRead),
                                  static_cast<MAC_Streamer*>(mFileRead) }) {
        reader->mStreamPlayer = owner;
        reader->mAudioPlay = this;
    }
    qDebug() << "CAudioPlay Init...";
    Init();
    qDebug() << ">>>>>>>>>>>> MAC CAudioPlay Init <<<<<<";
}

CAudioPlay::~CAudioPlay()
{
    mDestroying = true;
    Exit();
    qDebug() << "Close HTTPREAD+FILEREAD...";
    wait();
    delete mHttpRead;
    delete mFileRead;
    qDebug() << "Close HTTPREAD+FILEREAD...Done";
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
    mStatus = StatusStopped;
    mResetting = true;
    mHttpRead->wakeReader();
    qDebug() << "Wait Thread CAudioPlay...";
    wait();
    qDebug() << "CAudioPlay Thread Done";
    mFileRead->Reset();
    mHttpRead->Reset();
    if (ownerIsRecording())
        qDebug() << "Skip Reset Devices.. Pause ?";
    else
        ResetDevices();
    mResetting = false;
    mSeekable = false;
    mBroadcast = false;
    qDebug() << "CAudioPlay:Rest done";
}

bool CAudioPlay::Stop()
{
    qDebug() << "AQ Stop ..." << (mSeekable ? "true" : "false") << (mBroadcast ? "true" : "false");
    qDebug() << "Fileread Stop...";
    mFileRead->Stop();
    qDebug() << "Fileread Stopped";
    qDebug() << "HTTPRead Stop...";
    mHttpRead->Stop();
    qDebug() << "HTTPRead Stopped";
    wait();
    mFileRead->mDecoder.Close(false);
    mHttpRead->mDecoder.Close(false);
    mSeekable = false;
    mBroadcast = false;
    qDebug() << "AQ Stop ...Done";
    return true;
}

void CAudioPlay::RequestStop()
{
    mFileRead->mStop = true;
    mHttpRead->mStop = true;
    mHttpRead->wakeReader();
}

bool CAudioPlay::Close()
{
    qDebug() << "CAudioPlay Mac Close";
    if (ownerIsRecording()) {
        qDebug() << "CAudioPlay Mac Close StreamTest Is Recording...";
        return true;
    }
    qDebug() << "CAudioPlay Mac Close DeInit Devices...";
    QMutexLocker lock(&mDeviceMutex);
    for (cOutputDevice* device : mDevices)
        device->DeInit();
    return true;
}

bool CAudioPlay::Pause()
{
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

bool CAudioPlay::PlayFile(const char* path)
{
    if (mFileRead->InitFile(path)) {
        mSeekable = true;
        return true;
    }
    qDebug() << "File Init Error..";
    mSeekable = false;
    return false;
}

void CAudioPlay::SetOutputDevice(cOutputDevice* device)
{
    qDebug() << "CAudioPlay::SetOutputDevice outputdeviceinit=true";
    if (!device) {
        qDebug() << "SetOutputDevice EMPTY !!!";
        return;
    }
    device->SetCPlay(this);
    device->Init();
    QMutexLocker lock(&mDeviceMutex);
    mDevices.append(device);
    // Under the lock, so a removal of another device at the same time cannot clear it again.
    mOutputDeviceInit = true;
}

void CAudioPlay::RemoveOutputDevice(cOutputDevice* device)
{
    QMutexLocker lock(&mDeviceMutex);
    if (device) {
        device->DeInit();
        mDevices.removeAll(device);
    }
    // The played time follows the devices still attached: taking the recording writer away
    // must not freeze the time of the speaker that plays on.
    mOutputDeviceInit = !mDevices.isEmpty();
    qDebug() << "CAudioPlay::RemoveOutputDevice outputdeviceinit=" << bool(mOutputDeviceInit);
}

void CAudioPlay::ResetDevices()
{
    QMutexLocker lock(&mDeviceMutex);
    for (cOutputDevice* device : mDevices)
        device->Reset();
}

void CAudioPlay::OnStatus(int code)
{
    mStatus = code;
    if (mStreamPlayer)
        mStreamPlayer->OnPlayerStateChange(0);
}

bool CAudioPlay::Exit()
{
    qDebug() << ">>>>>>>>>>>> MAC CAudioPlay Exit <<<<<<";
    Stop();
    Reset();
    QMutexLocker lock(&mDeviceMutex);
    mDevices.clear();
    mOutputDeviceInit = false;
    return true;
}

int CAudioPlay::deviceCount()
{
    QMutexLocker lock(&mDeviceMutex);
    return int(mDevices.size());
}

void CAudioPlay::FanOut(MAC_Streamer* source, const char* data, quint32 bytes, quint32 packets,
                        const AudioPacketDescription* descs, int key)
{
    QMutexLocker lock(&mDeviceMutex);
    const QList<cOutputDevice*> devices = mDevices;
    for (cOutputDevice* device : devices) {
        if (device->m_dataKey != key)
            continue;
        device->m_streamer = source;
        device->m_data = data;
        device->m_dataSize = bytes;
        device->m_packetCount = packets;
        device->m_packetDescriptions = descs;
        device->AddData();
    }
}

void CAudioPlay::DrainDevices(MAC_Streamer* source)
{
    QMutexLocker lock(&mDeviceMutex);
    const QList<cOutputDevice*> devices = mDevices;
    for (cOutputDevice* device : devices) {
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
    MAC_Streamer* reader = nullptr;
    if (mBroadcast)
        reader = mHttpRead;
    else if (mSeekable)
        reader = mFileRead;
    if (!reader)
        return;

    reader->Start();

    if (mResetting) {
        qDebug() << "CAudioPlay reset set";
        // A recording writer keeps its file across a change of source: resetting it here would
        // close the file and lose its name, so the recording would silently stop.
        if (!ownerIsRecording())
            ResetDevices();
        return;
    }
    qDebug() << "CAudioPlay Auto Stopped";
    if (reader->mEndOfStream) {
        if (mDestroying)
            return;
        if (reader->mStop) {
            OnStatus(StatusStopped);
            return;
        }
        reader->mEndOfStream = false;
        qDebug() << "SPLayer set EOF, next playlist...";
        reader->InitEOF();
        return;
    }
    if (mDestroying)
        return;
    OnStatus(StatusStopped);
}

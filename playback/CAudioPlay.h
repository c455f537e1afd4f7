#pragma once

#include <QList>
#include <QMutex>
#include <QThread>

#include <atomic>

class AudioEngineOwner;
class MAC_FileRead;
class MAC_HTTPRead;
class MAC_Streamer;
class cOutputDevice;
struct AudioPacketDescription;

// The audio engine of one stream player: a stream reader and a file reader, at most one of
// them active, whose read loop runs on this object's thread; every chunk is decoded and handed
// to the attached output devices (samples with key 1, the unchanged packets with key 0).
//
// Engine status codes (status()): 6 connecting, 9 the stream's format cannot be decoded,
// 8 the read loop began, 1 the source ended and every device played out, 0 the read loop ended
// otherwise. Each is reported to the owner on the thread that raises it (6 and 9 on the
// opening thread, 8, 1 and 0 on the engine thread).
//
// How a stream player drives it:
//   stream: Reset(); mHttpRead->OpenURL(address, n) (blocks for the open phase);
//           true: mBroadcast = true; start();   false: Close()
//   file:   Reset(); PlayFile(path); true: start();   false: Close()
//   Stop() to end, Pause()/Resume(), Start(seconds, 0) to seek in a file.
// The owner's IsRecording() keeps the devices (the recording writer's file) across Reset()
// and Close().
//
// Threads: created and driven by the stream player's thread (Reset, OpenURL through mHttpRead,
// PlayFile, start(), Stop, Close). Pause, Resume and Start (seek) may come from any thread,
// as may attaching and detaching devices (SetOutputDevice, RemoveOutputDevice), which wait for
// the chunk being handed out. RequestStop() may be called from any thread at any time.
class CAudioPlay : public QThread
{
    Q_OBJECT

public:
    enum Status {
        StatusStopped = 0,
        StatusEnded = 1,
        StatusConnecting = 6,
        StatusReading = 8,
        StatusUndecodable = 9
    };

    explicit CAudioPlay(AudioEngineOwner *owner);
    ~CAudioPlay() override;

    bool Init();
    void Reset();
    bool Stop();
    // Ends an open phase or a read loop soon, without waiting; any thread. The stream player's
    // own thread still calls Stop() afterwards.
    void RequestStop();
    bool Close();
    bool Pause();
    bool Resume();
    // File mode: moves to `position` whole seconds; false otherwise.
    bool Start(qint64 position, int unused);
    bool PlayFile(const char *path);
    void SetOutputDevice(cOutputDevice *device);
    void RemoveOutputDevice(cOutputDevice *device);
    void ResetDevices();
    void OnStatus(int code);
    bool Exit();

    int status() const { return mStatus; }
    AudioEngineOwner *streamPlayer() const { return mStreamPlayer; }
    AudioEngineOwner *owner() const { return mStreamPlayer; }
    int deviceCount();

    // Hands one chunk to every device of `key`; called by the readers.
    void FanOut(MAC_Streamer *source, const char *data, quint32 bytes, quint32 packets,
        const AudioPacketDescription *descs, int key);
    // Waits until every device has played out; skips the rest once `source` is stopped.
    void DrainDevices(MAC_Streamer *source);

    AudioEngineOwner *mStreamPlayer;
    MAC_HTTPRead *mHttpRead;
    MAC_FileRead *mFileRead;
    std::atomic<bool> mResetting {false};
    std::atomic<bool> mPaused {false};
    std::atomic<bool> mDestroying {false};
    // Whether any device is attached; while none is, decoded audio does not advance the
    // played time.
    std::atomic<bool> mOutputDeviceInit {false};
    std::atomic<bool> mSeekable {false};
    std::atomic<bool> mBroadcast {false};

protected:
    void run() override;

private:
    bool ownerIsRecording() const;

    QList<cOutputDevice *> mDevices;
    QMutex mDeviceMutex;
    std::atomic<int> mStatus {0};
};

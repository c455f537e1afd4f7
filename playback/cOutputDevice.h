#pragma once

#include "playback/engine/AudioTypes.h"

#include <QObject>
#include <QString>

#include <atomic>

class CAudioPlay;
class MAC_Streamer;

// A receiver of the audio engine's data: the speaker plays decoded samples, a recording writer
// stores packets or samples in a file.
//
// The engine talks to a device through the public fields below followed by AddData(); it fills
// them under its device-list lock, so a device reads them only inside AddData().
//
// Threads: a device is created and attached on the GUI or a channel player's thread
// (SetCPlay(), Init()); AddData() and WaitForDeviceFinished() run on the engine's reader
// thread (during a stream's open phase, on the opening thread), always under the engine's
// device-list lock; DeInit() and Reset() run on whichever thread detaches, closes or resets the
// engine, under that same lock. SetNewFileName() may come from any thread.
class cOutputDevice : public QObject
{
    Q_OBJECT

public:
    // What a device wants to receive.
    enum DataKey {
        KeyPackets = 0, // the source's compressed packets exactly as parsed, with descriptions
        KeyPcm = 1 // interleaved stereo 32-bit float at 44100 Hz (engineOutputFormat())
    };

    explicit cOutputDevice(QObject *parent = nullptr);
    ~cOutputDevice() override;

    // Set by the main view on the speaker to receive its level events; null by default.
    QObject *m_eventReceiver = nullptr;
    // Whether the receiver wants level events now: its display clears it while its window is
    // out of sight, so a hidden player posts nothing and wakes nobody. Any thread.
    std::atomic<bool> m_levelsWanted {true};
    // KeyPackets or KeyPcm, fixed by the concrete device.
    int m_dataKey = KeyPcm;
    // Set by the speaker, which a paused stream stops feeding while writers go on.
    bool m_speaker = false;
    // The engine's format for the device's key; the device takes it from m_streamer when it
    // opens (speaker: first chunk; writer: file open).
    const AudioFormatDescription *m_format = nullptr;
    // Written by the engine before every AddData(): the reader that delivered the chunk ...
    MAC_Streamer *m_streamer = nullptr;
    // ... the chunk itself (valid only inside AddData(); never written through) ...
    const char *m_data = nullptr;
    quint32 m_dataSize = 0;
    quint32 m_packetCount = 0;
    // ... and where its packets lie (null for samples or constant packet sizes).
    const AudioPacketDescription *m_packetDescriptions = nullptr;

    virtual int Init(QString name);
    virtual int Start(long long position, int flags);
    virtual int Stop();
    virtual int Pause();
    virtual int Resume();
    // Takes the chunk described by the fields above. May block (the speaker paces the engine).
    virtual void AddData() = 0;
    // Called on attach, before Init(): the engine the device is attached to.
    virtual void SetCPlay(CAudioPlay *audioPlay) = 0;
    virtual void LockDevice();
    virtual void UnlockDevice();
    // Called on attach: forget the previous source's state.
    virtual void Init() = 0;
    virtual void Reset() = 0;
    // End of a source: returns once everything handed over has been played or stored.
    virtual void WaitForDeviceFinished() = 0;
    // Called on detach and when the engine closes its source.
    virtual void DeInit();
    // Bytes and whole seconds of the file being written (writers only).
    virtual qint64 GetAktFileSize();
    virtual qint64 GetAktFileTime();
    // Writers: continue in a new file from the next chunk on.
    virtual void SetNewFileName(QString name);
    // Writers: the path of the file really being written (it may differ from the planned one).
    virtual QString GetAktFilePath() const;

Q_SIGNALS:
    // The whole seconds of the current file grew.
    void FileSizeChanged();
    void BufferCountChanged(int count);
    // A writer could not go on: 2 = the file could not be created or written.
    void Error(int code);
    // A writer opened a file at this path (it may differ from the planned one).
    void FileOpened(QString path);
    // A writer's current file is nearly as large as its format allows: give it the next name
    // through SetNewFileName() or it stops with Error(2).
    void NewFileNameNeeded();
};

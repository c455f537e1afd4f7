#pragma once

#include "playback/cEquilizer.h"
#include "playback/cOutputDevice.h"

#include <QElapsedTimer>
#include <QRecursiveMutex>

#include <atomic>
#include <memory>

class NullSoundBackend;
class PulseSoundBackend;
class SoundBackend;

// The speaker: plays the engine's decoded samples through the sound server after the
// equaliser, reports the play position to the stream player and posts ten band levels to its
// level receiver for every chunk. At most three chunks wait to be played, so the engine thread
// blocks in AddData() and the speaker paces live playback.
//
// Where no sound server answers, or once it goes away or stops taking data for two seconds,
// the speaker plays into a silent back end paced in real time (time, levels and recordings go
// on) and says so with SoundServerChanged(false); it tries the server again every few seconds
// while it plays and moves back to it with SoundServerChanged(true).
//
// Threads: created on the GUI thread and kept for the run. AddData() and
// WaitForDeviceFinished() run on an engine thread, DeInit()/Reset() on whichever thread
// detaches or closes the engine; all of them hold the device mutex. The GUI thread writes the
// equaliser's gain, mute and band gains (atomics) and m_eventReceiver before playback starts.
// SoundServerChanged() is emitted on the engine thread: connect it queued.
class cWavOutput : public cOutputDevice
{
    Q_OBJECT

public:
    enum OutputRoute {
        SoundServerRoute, // the sound server, silent fall-back when it is missing
        SilentRoute, // silent only, paced in real time
        SilentUnpacedRoute // silent only, as fast as the engine delivers (measurements)
    };

    explicit cWavOutput(QObject *parent = nullptr);
    // Builds a speaker with the given route (the program always uses SoundServerRoute).
    explicit cWavOutput(OutputRoute route, QObject *parent = nullptr);
    ~cWavOutput() override;

    void AddData() override;
    void SetCPlay(CAudioPlay *audioPlay) override;
    void LockDevice() override;
    void UnlockDevice() override;
    void Init() override;
    void Reset() override;
    void WaitForDeviceFinished() override;
    void DeInit() override;

    // True while the samples go to the sound server, false while they go to the silent back
    // end or nothing has been played yet.
    bool usesSoundServer() const;

    // Volume (m_gain), mute (m_mute) and band gains of what is played.
    cEquilizer m_equilizer;

public Q_SLOTS:
    void onEQ_SettingsChanged();

Q_SIGNALS:
    // Where the speaker plays: the sound server (true) or silence (false). Sent when the first
    // source opens and whenever that changes.
    void SoundServerChanged(bool available);

private:
    bool openOutput();
    void handOver(const char *data, quint32 bytes);
    void fallBackToSilence(const char *reason);
    void tryServerAgain();
    void announce(bool onServer);
    bool stopRequested() const;
    SoundBackend *current() const;

    QRecursiveMutex m_deviceMutex;
    CAudioPlay *m_audioPlay = nullptr;
    // De-interleaved samples in the first half, the interleaved result in the second.
    std::unique_ptr<float[]> m_scratch;
    quint32 m_scratchFrames = 0;
    quint32 m_scratchChannels = 0;

    OutputRoute m_route;
    std::unique_ptr<PulseSoundBackend> m_server;
    std::unique_ptr<NullSoundBackend> m_silent;
    bool m_onServer = false;
    // -1 before the first announcement, else the last value sent with SoundServerChanged.
    int m_announced = -1;
    std::atomic<bool> m_serverInUse {false};
    QElapsedTimer m_sinceFallBack;

    AudioFormatDescription m_formatCopy;
    quint32 m_chunkBytes = 0;
    bool m_opened = false;
};

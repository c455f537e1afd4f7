#pragma once

#include "playback/cStreamPlayer.h"

// The stream player bound to the audio engine (CAudioPlay), which it creates and owns: streams
// open through the engine's stream reader, files through its file reader.
//
// Threads: as cStreamPlayer. The engine's read loop runs on the engine's own thread; the open
// phase of a stream runs inside PlayStream on the player's thread.
class cStreamPlayerMac : public cStreamPlayer
{
    Q_OBJECT

public:
    explicit cStreamPlayerMac(QObject *parent = nullptr);
    ~cStreamPlayerMac() override;

    bool PlayStream(const QString &url) override;
    bool PlayLocal(const QString &path, bool newStart) override;
    bool PlayLocalStream(const QString &path, bool newStart) override;
    void SeekTo(int position) override;

    CAudioPlay *engineCore() const override { return m_audioPlay; }

    CAudioPlay *m_audioPlay = nullptr;

public Q_SLOTS:
    void StopPlaying() override;
    void PausePlaying() override;
    void ResumePlaying() override;

private:
    void newStartResets();
    // Opens a local file; a growing one is followed while its writer writes.
    bool playFile(const QString &path, bool newStart, bool growing);
};

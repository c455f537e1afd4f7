#pragma once

#include "playback/engine/MAC_Streamer.h"

#include <QMutex>

struct AVFormatContext;
struct AVPacket;

// The engine's reader for local audio files: recordings, downloaded episodes, the time-shift
// file (still growing while it is read) and WAV parts being written. The container is
// recognised from the file's content, never its name. Reads one buffer of packets (about a
// second) at a time, obeys the engine's pause flag and can be moved to a position in seconds.
//
// Threads: InitFile() on the stream player's thread before the engine thread starts; Start()
// and ReadData() on the engine thread; Seek() from any thread (it takes effect at the next
// read). mFileMutex guards the open file between them.
class MAC_FileRead : public MAC_Streamer
{
    Q_OBJECT

public:
    explicit MAC_FileRead(QObject* parent = nullptr);
    ~MAC_FileRead() override;

    bool InitFile(const char* path);
    quint32 ReadData() override;
    void Start() override;
    bool Seek(int seconds);
    void Reset() override;

    AVFormatContext* mAudioFile = nullptr;
    qint64 mCurrentPacket = 0;
    QMutex mFileMutex;

private:
    void closeFile();
    // Applies a seek asked for by Seek(); under mFileMutex.
    void applyPendingSeek();

    int mStreamIndex = -1;
    AVPacket* mPending = nullptr;      // a packet that did not fit into the last read
    bool mHavePending = false;
    int mPendingSeek = -1;             // seconds, or -1
    bool mDiscardDecoder = false;
    bool mConstantPacketSize = false;
};

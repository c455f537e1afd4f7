#pragma once

#include "playback/engine/MAC_Streamer.h"

#include <QMutex>

#include <QString>

#include <atomic>
#include <cstdint>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;

// The engine's reader for local audio files: recordings, downloaded episodes, the time-shift
// file (still growing while it is read) and WAV parts being written. The container is
// recognised from the file's content, never its name. Reads one buffer of packets (about a
// second) at a time, obeys the engine's pause flag and can be moved to a position in seconds.
//
// A file opened as growing (SetGrowing(true) before InitFile) does not end where it ends now:
// while a writer of this process still has it open, a read at its end waits for the next bytes,
// so playback follows the writer; once the writer has closed it, its end is the end. The wait
// sits below the demuxer, which therefore never sees half a frame as the end of the file.
//
// Threads: InitFile() on the stream player's thread before the engine thread starts; Start()
// and ReadData() on the engine thread; Seek() from any thread (it takes effect at the next
// read). mFileMutex guards the open file between them.
class MAC_FileRead : public MAC_Streamer
{
    Q_OBJECT

public:
    explicit MAC_FileRead(QObject *parent = nullptr);
    ~MAC_FileRead() override;

    bool InitFile(const char *path);
    // Whether the next InitFile() follows a file that is still being written.
    void SetGrowing(bool growing) { mGrowing = growing; }
    bool isGrowing() const { return mGrowing; }
    // How long a read at the end of a growing file sleeps before it looks again.
    static constexpr int kGrowthPollMs = 20;
    quint32 ReadData() override;
    void Start() override;
    bool Seek(int seconds);
    void Reset() override;

    AVFormatContext *mAudioFile = nullptr;
    qint64 mCurrentPacket = 0;
    QMutex mFileMutex;

private:
    void closeFile();
    // The I/O of a growing file: reads that wait at its end while its writer writes.
    bool openGrowing(const char *path, AVIOContext **io);
    static int readGrowing(void *opaque, uint8_t *buffer, int size);
    static int64_t seekGrowing(void *opaque, int64_t offset, int whence);
    bool growthWaitEnds() const;
    // Applies a seek asked for by Seek(); under mFileMutex.
    void applyPendingSeek();

    int mStreamIndex = -1;
    AVPacket *mPending = nullptr; // a packet that did not fit into the last read
    bool mHavePending = false;
    int mPendingSeek = -1; // seconds, or -1
    bool mDiscardDecoder = false;
    bool mConstantPacketSize = false;
    bool mGrowing = false;
    int mGrowingFd = -1; // the growing file's descriptor, -1 when none
    QString mGrowingPath;
    std::atomic<bool> mFollow {false}; // off while the file is inspected at its opening
};

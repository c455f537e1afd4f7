#pragma once

#include "playback/cOutputDevice.h"

#include <QFile>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>

#include <atomic>

// The recording writer: one file at a time, switched to a new one on request.
//
// Format 1 (data key 0) stores the stream's packets exactly as parsed: an MP3 stream gives an
// MP3 file; an AAC stream gives an ADTS file, written under the first free ".aac" name beside
// the planned one (GetAktFilePath() and FileOpened() tell which), unless SetKeepFileName(true)
// was asked for (the time-shift file keeps its name; the file reader goes by content). Any
// other source format cannot be stored this way: Error(2). When the codec changes within a part
// (a reconnect lands on the station's other stream) the packets go on in a new file beside
// the first, announced by FileOpened().
// Format 2 (data key 1) stores the engine's samples as a WAV file of 32-bit float, 44100 Hz,
// stereo; its header sizes are brought up to date every kWavHeaderEveryBytes of samples, when
// the file is synced, switched or closed, so a file cut off by a crash or a power loss reads as
// (nearly) all it holds. A WAV file asks
// for its next name (NewFileNameNeeded()) at 1,950,000,000 bytes and never grows beyond
// 2,000,000,000: without a new name it stops with Error(2).
// The length in seconds counts the frames written. A file that cannot be created or written
// gives Error(2) and the writer writes nothing more until Init().
//
// Threads: attached on the GUI or a channel player's thread; AddData(), DeInit() and Reset()
// run on the engine's threads under its device-list lock. SetNewFileName(), GetAktFileSize(),
// GetAktFileTime() and GetAktFilePath() may be called from any thread.
class MAC_FileWrite : public cOutputDevice
{
    Q_OBJECT

public:
    enum Format { FormatMp3 = 1, FormatWav = 2 };

    static constexpr qint64 kWavAskForNextPart = 1950000000;
    static constexpr qint64 kWavMaxFileSize = 2000000000;
    static constexpr int kWavHeaderSize = 58;
    // Two seconds of the engine's samples.
    static constexpr qint64 kWavHeaderEveryBytes = 2 * 352800;

    // The packet writer (data key 0); bitrate, sample rate and vbr are kept, not used.
    MAC_FileWrite(const char *path, int format, int bitrate, int samplerate, bool vbr);
    // The sample writer (data key 1) when format is 2.
    MAC_FileWrite(const char *path, int format);
    ~MAC_FileWrite() override;

    void AddData() override;
    void SetCPlay(CAudioPlay *audioPlay) override;
    void Init() override;
    void Reset() override;
    void WaitForDeviceFinished() override;
    void DeInit() override;
    qint64 GetAktFileSize() override;
    qint64 GetAktFileTime() override;
    void SetNewFileName(QString name) override;
    QString GetAktFilePath() const override;

    // Recording files open in this process right now, any thread. Closing the program waits
    // for it to reach 0: a file cut off before its writer closed it (WAV sizes) is broken.
    static int openFiles() { return s_openFiles.load(); }

    // Keep the given name even for AAC packets (the time-shift file).
    void SetKeepFileName(bool keep) { mKeepFileName = keep; }
    // A file that must not fill the disk (the time-shift file): it stops growing before it
    // exceeds `maxBytes`, or before the free space of its file system would fall below
    // `keepFreeBytes`. At the bound the file is closed and kept, and nothing more is written.
    // 0 leaves a side unbounded.
    void SetSizeBound(qint64 maxBytes, qint64 keepFreeBytes)
    {
        mMaxBytes = maxBytes;
        mKeepFreeBytes = keepFreeBytes;
    }
    // The bound was reached (any thread).
    bool reachedSizeBound() const { return mBounded.load(); }

    // Whether a writer of this process has `path` open right now: a reader of a growing file
    // waits for more only while it has. Any thread.
    static bool isWriting(const QString &path);

    // A recording's file name is chosen before its first packets arrive, when the writer
    // creates the file: until then the name is reserved in this process, so that no other
    // recording is given it meanwhile. reserveName() is false when it is reserved already. The
    // writer given the name lets go of it once it has created its file (or gave the name up).
    // Any thread.
    static bool reserveName(const QString &path);
    static bool isNameReserved(const QString &path);
    static void releaseName(const QString &path);
    // Whether anything is at `path` or has it reserved: a file, a link (also one that leads
    // nowhere) or a reservation.
    static bool nameTaken(const QString &path);
    // Where a WAV file asks for its next part and how large it may grow; tests use small ones,
    // set from their thread while the engine writes.
    void SetWavPartLimits(qint64 askAt, qint64 maxSize)
    {
        mWavAskAt = askAt;
        mWavMaxSize = maxSize;
    }

    // Brings every recording file open in this process to a consistent state on disk: a WAV
    // file's header gets the sizes written so far, and every file's data is synced. Called before
    // the machine sleeps, from which it may never wake. Returns the number of files; any thread.
    static int syncOpenFiles();

Q_SIGNALS:
    // The size bound stopped the file (emitted on the engine's thread).
    void SizeBoundReached();

private:
    void OpenFile();
    bool writeWavHeader(quint64 dataBytes);
    void closeFile();
    void fail(const QString &why);
    // The size bound forbids `bytes` more; the free space is looked at once a mebibyte.
    bool boundForbids(qint64 bytes);
    // The planned path with `extension`, numbered when that name is taken.
    QString freePathFor(const QString &planned, const QString &extension) const;
    // Creates the file at `path` as a new one: never through a link and never over a file that
    // is there already. When the name is taken, the next free numbered name beside it (not for
    // a kept name); `path` becomes the name created. False when none could be created.
    bool openNewFile(QString &path);

    CAudioPlay *mAudioPlay = nullptr;
    int mFormat = FormatMp3;
    int mBitrate = 0;
    int mSampleRate = 0;
    bool mVbr = false;
    std::atomic<qint64> mSize {0}; // bytes of samples or packets in the current file
    qint64 mHeaderSize = 0; // the sample bytes the WAV header states
    std::atomic<qint64> mLength {0}; // whole seconds of the current file
    qint64 mLastLength = 0; // the length last announced by FileSizeChanged()
    quint64 mFramesWritten = 0;
    mutable QMutex mNameMutex; // guards mPendingName and mUsedPath
    QString mPendingName;
    std::atomic<bool> mSwitchPending {false};
    QFile mFile;
    static inline std::atomic<int> s_openFiles {0};
    QString mPath; // the planned path of the current or next file
    QString mUsedPath; // the file really written
    quint64 mPacketsWritten = 0;
    bool mFailed = false;
    bool mKeepFileName = false;
    bool mAskedForNextPart = false;
    quint32 mOpenedFormatId = 0; // the packets' codec in the current file
    bool mPartHasFile = false; // this part has written a file already
    qint64 mMaxBytes = 0;
    qint64 mKeepFreeBytes = 0;
    qint64 mNextSpaceCheck = 0;
    std::atomic<bool> mBounded {false};
    std::atomic<bool> mFileOpen {false};
    std::atomic<qint64> mWavAskAt {kWavAskForNextPart};
    std::atomic<qint64> mWavMaxSize {kWavMaxFileSize};
    // Keeps the file still while syncOpenFiles() works on it from another thread; held by
    // every operation that writes, opens or closes the file.
    QRecursiveMutex mFileMutex;
};

#pragma once

#include "playback/cStreamDecoder.h"
#include "playback/engine/AudioTypes.h"

#include <QByteArray>
#include <QThread>

#include <atomic>
#include <vector>

class AudioEngineOwner;
class CAudioPlay;

// The base of the engine's two readers (MAC_HTTPRead for streams, MAC_FileRead for files): the
// source's format, the buffer sizing, the decoder, the played time, and the hand-out of every
// chunk to the engine's output devices. The devices read the source's format, buffer sizes,
// played time and stop flag through the pointer the engine gives them with each chunk.
//
// Its own thread is never started: the read loops run on the engine's thread (CAudioPlay),
// the open phase of a stream on the thread that opens it.
// Threads: Stop() may be called from any thread; the flags are atomic. Everything else belongs
// to the thread that currently reads.
class MAC_Streamer : public QThread
{
    Q_OBJECT

public:
    enum Key { KeyPackets = 0, KeyPcm = 1 };

    explicit MAC_Streamer(QObject *parent = nullptr);
    ~MAC_Streamer() override;

    // Returns the number of packets read (only the file reader reads through it).
    virtual quint32 ReadData();
    // The read loop, run by the engine thread.
    virtual void Start() = 0;
    // Ends the read loop and any decode in progress; safe from any thread.
    virtual void Stop();
    // Wakes a read loop that waits for data, so that it sees a stop or reset at once; safe from
    // any thread.
    virtual void wakeReader() { }
    virtual void Reset() = 0;

    // Frees the previous source and returns every value to its start.
    void Init();
    void DeInit();
    void AdjustBuffer(quint32 maxPacketSize, long key);
    // Sets up the decoder for mDataFormat[0]; see mFormatUnusable and mDecoder.mFailed.
    void InitOutputDecoder(const struct AVCodecParameters *parameters = nullptr);
    void Decode(
        quint32 bytes, quint32 packets, const void *data, const AudioPacketDescription *descs);
    void AddDataStreamBuffer(const char *data, quint32 bytes, quint32 packets,
        const AudioPacketDescription *descs, int key);
    // The source ended: waits until every device has played out or stored what it got.
    void InitEOF();

    // Called by the decoder with each block of samples.
    void OnDecodedPcm(const char *data, quint32 bytes, quint32 frames);

    QByteArray mMagicCookie; // streams: the codec's set-up bytes when there are any
    quint32 mMagicCookieSize = 0;
    AudioFormatDescription mDataFormat[2]; // [0] the source's own, [1] the decoded output
    quint64 mFrameCount = 0; // decoded frames since the open or the last seek
    quint32 mMaxPacketSize[2] = {0, 0};
    quint32 mNumPacketsToRead[2] = {0, 0};
    quint32 mOutBufferSize[2] = {0, 0};
    std::vector<AudioPacketDescription> mPacketDescs; // files: descriptions of one read
    quint64 mChannelLayout = 0; // speaker positions (channel mask), 0 when unknown
    quint32 mChannelLayoutSize = 0; // channels in mChannelLayout
    cStreamDecoder mDecoder;
    AudioEngineOwner *mStreamPlayer = nullptr;
    CAudioPlay *mAudioPlay = nullptr;
    std::vector<char> mPacketBuffer; // files: the packets of one read
    quint32 mPacketBufferSize = 0;
    std::atomic<double> mPlayedSeconds {0.0};
    // Grows with a file that is still being written, while Seek() and the devices read it.
    std::atomic<double> mDurationSeconds {0.0};
    double mLastPlayedSeconds = -1.0;
    std::atomic<bool> mStop {false};
    std::atomic<bool> mEndOfStream {false};
    std::atomic<bool> mFormatUnusable {false};
};

#pragma once

#include "playback/engine/AudioTypes.h"

#include <QMutex>
#include <QObject>

#include <atomic>
#include <vector>

class MAC_Streamer;
struct AVBufferRef;
struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// Decodes the packets of one reader to the engine's output format (interleaved stereo float at
// 44100 Hz) and hands the samples to the reader in blocks of at most 8192 frames.
//
// Mono sources arrive at unity gain on both channels; sources at other rates are resampled; a
// source whose decoded rate or channels change on the way (HE-AAC reveals its real rate only
// when decoding) is followed without a gap.
//
// Threads: Create(), Decode(), Drain() and DiscardState() run on the thread that reads (the
// opening thread during a stream's open phase, then the engine thread). Close() may come from
// another thread: it waits for a decode in progress to finish, and every later Decode() does
// nothing until the next Create().
class cStreamDecoder : public QObject
{
    Q_OBJECT

public:
    explicit cStreamDecoder(MAC_Streamer *owner);
    ~cStreamDecoder() override;

    // Sets up decoding from `format` (a stream's parsed format) or, for files, from the
    // demuxer's codec parameters when given. False (and mFailed set) when no decoder can be made.
    bool Create(const AudioFormatDescription &format, const AVCodecParameters *parameters);
    // Allocates the output for hand-outs of up to `frames` frames; the decoder is then ready.
    void AllocateOutput(quint32 frames);
    // Decodes one chunk: packets laid out by `descs`, or, without descriptions, `packets`
    // packets of the format's constant size. The chunk is copied, so the caller may reuse it.
    void Decode(
        quint32 bytes, quint32 packets, const void *data, const AudioPacketDescription *descs);
    // The source ended: hands out what the decoder and the resampler still hold.
    void Drain();
    // The source jumped (a seek): forget what belongs to the old position.
    void DiscardState();
    // Releases the decoder and its buffers; waits for a decode in progress.
    void Close(bool unused = false);

    bool isReady() const { return mReady; }
    bool isFailed() const { return mFailed; }

    // Largest output packet: one frame of stereo float.
    static constexpr quint32 kOutputPacketSize = 8;

    AVCodecContext *mConverter = nullptr;
    SwrContext *mResampler = nullptr;
    AVFrame *mFrame = nullptr;
    AVPacket *mPacket = nullptr;
    AVBufferRef *mInData = nullptr; // copy of the chunk being decoded, padded for the decoder
    std::vector<float> mOutBuffer; // PCM of one hand-out
    quint32 mOutFrames = 0; // frames waiting in mOutBuffer
    quint32 mOutCapacity = 0; // frames per hand-out
    quint32 mInBytesPerPacket = 0; // 0 for packets with descriptions
    std::atomic<bool> mReady {false};
    std::atomic<bool> mFailed {false};
    std::atomic<int> mBusyCount {0};

private:
    void sendPacket(AVPacket *packet);
    void receiveFrames();
    bool configureResampler(const AVFrame *frame);
    void resample(const AVFrame *frame);
    void drainResampler();
    void handOut();
    void releaseAll();

    MAC_Streamer *mOwner;
    QMutex mMutex; // held for every use of the decoder's state
    int mResamplerRate = 0;
    int mResamplerFormat = -1;
    quint64 mResamplerLayoutKey = 0;
    int mResamplerChannels = 0;
};

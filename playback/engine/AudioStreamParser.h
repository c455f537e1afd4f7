#pragma once

#include "playback/engine/AudioFrameHeader.h"
#include "playback/engine/AudioTypes.h"

#include <QByteArray>
#include <QtGlobal>

#include <vector>

struct AVCodecParserContext;
struct AVCodecContext;

// Turns the bytes of an audio stream, in chunks of any size, into whole packets.
//
// It recognises the stream by its content: MP3 and ADTS AAC by two consecutive frame headers
// (an ID3v2 tag or other bytes before the first frame are dropped, so the first packet begins
// at a frame sync), and, only at the very start of the stream (after leading ID3v2 tags),
// linear PCM in a RIFF/WAVE header and Ogg and FLAC as formats of their own that the engine
// does not decode. Once the format is known it reports ReadyToProducePackets; from then on
// every call hands the complete packets it found to the packets callback, in one chunk per
// call. The packets laid end to end are the stream's audio frames from the first frame on: tags
// between songs (ID3v2 tags, ID3v1 trailers), other bytes between frames and the silent
// Xing/Info/VBRI frame that describes a file are no audio and are dropped; a packet left
// incomplete when the data ends is never handed out. Linear PCM ends with its data chunk.
// The outcome does not depend on how the bytes are split into calls.
//
// Threads: one object is used by one thread at a time (the opening thread, then the engine
// thread); callbacks run synchronously inside ParseBytes() and Flush().
class AudioStreamParser
{
public:
    enum Property { ReadyToProducePackets = 1, BitRate = 2 };
    enum Error { NoError = 0, NotAudio = -1 };

    using PropertyProc = void (*)(void *client, AudioStreamParser *parser, int property);
    using PacketsProc = void (*)(void *client, quint32 bytes, quint32 packets, const void *data,
        const AudioPacketDescription *descs);

    // More bytes than this before anything recognisable (an ID3 tag not counted): not audio.
    static constexpr int kMaxJunkBytes = 65536;

    AudioStreamParser(void *client, PropertyProc propertyProc, PacketsProc packetsProc);
    ~AudioStreamParser();
    AudioStreamParser(const AudioStreamParser &) = delete;
    AudioStreamParser &operator=(const AudioStreamParser &) = delete;

    // Returns NoError, or NotAudio once the bytes cannot be an audio stream.
    int ParseBytes(const void *data, quint32 size);
    // The data ended: hands out a last packet that is complete, drops a partial one.
    void Flush();

    bool IsReady() const { return mState == Framed || mState == Pcm || mState == Unusable; }
    const AudioFormatDescription &DataFormat() const { return mFormat; }
    // bit/s; 0 while not known
    quint32 BitRateValue() const;
    // Speaker positions of the channels (FFmpeg's channel mask), 0 when not known.
    quint64 ChannelMask() const { return mChannelMask; }

private:
    enum State { Probing, WavHeader, Framed, Pcm, Unusable, Failed };

    int probe();
    int parseWavHeader();
    void becomeReady();
    void startFramed(const AudioFrameHeader &first);
    void feedFramed(const uint8_t *data, int size, bool flush);
    // Hands the frame parser the stream's frames alone, without what lies between them.
    void feedFramedGated(const uint8_t *data, int size, bool flush);
    // Whether a packet of the frame parser is one whole frame of audio (not a Xing frame).
    bool audioFrameIn(const uint8_t *data, int size) const;
    void feedPcm(const uint8_t *data, int size);
    void collectPacket(const uint8_t *data, int size);
    void deliver();

    void *mClient;
    PropertyProc mPropertyProc;
    PacketsProc mPacketsProc;

    State mState = Probing;
    QByteArray mPending; // bytes not yet recognised, or a partial PCM frame
    // Enough bytes to tell, at a frame boundary, a frame header from a tag.
    static constexpr int kBoundaryBytes = 10;
    QByteArray mGateCarry; // the bytes at a frame boundary, fewer than kBoundaryBytes
    qint64 mFrameLeft = 0; // bytes of the current frame still to hand to the frame parser
    bool mInSync = true; // the last boundary held a frame or a tag
    qint64 mSkip = 0; // bytes of an ID3 tag still to drop
    qint64 mPcmLeft = -1; // sample bytes the data chunk still holds; -1 when it does not say
    qint64 mJunk = 0; // bytes dropped while looking for the first frame
    AudioFormatDescription mFormat;
    quint64 mChannelMask = 0;
    AudioFrameHeader mFirstHeader;

    AVCodecParserContext *mParser = nullptr;
    AVCodecContext *mParserCodec = nullptr;

    std::vector<char> mChunk;
    std::vector<AudioPacketDescription> mDescs;

    qint64 mTotalBytes = 0;
    qint64 mTotalFrames = 0;
    qint64 mTotalPackets = 0;
    int mFirstBitRate = 0;
    bool mConstantBitRate = true;
};

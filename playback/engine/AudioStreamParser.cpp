#include "playback/engine/AudioStreamParser.h"

#include "core/LogCategories.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace
{

quint32 readLE32(const uint8_t *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint16 readLE16(const uint8_t *p)
{
    return quint16(p[0] | (p[1] << 8));
}

bool startsWith(const QByteArray &data, const char *tag)
{
    return data.startsWith(tag);
}

// The whole size of the ID3v2 tag whose header is at p (10 bytes), footer included; 0 when
// the bytes are no tag header. Strict, as it is looked for in the middle of audio.
qint64 id3v2TagSize(const uint8_t *p)
{
    if (p[0] != 'I' || p[1] != 'D' || p[2] != '3' || p[3] < 2 || p[3] > 4 || p[4] == 0xFF ||
        (p[5] & 0x0F) || ((p[6] | p[7] | p[8] | p[9]) & 0x80))
        return 0;
    const qint64 body =
        (qint64(p[6]) << 21) | (qint64(p[7]) << 14) | (qint64(p[8]) << 7) | qint64(p[9]);
    return 10 + body + ((p[5] & 0x10) ? 10 : 0);
}

// Whether the MP3 frame at p (size bytes available) is the Xing, Info or VBRI frame an encoder
// puts before a file's audio: it describes the file (its length, its seek table) and decodes
// to silence, so it is no part of a stream or of a recording cut from it.
bool isInfoFrame(const uint8_t *p, int size, const AudioFrameHeader &h)
{
    if (h.kind != AudioFrameHeader::MpegAudio || h.layer != 3)
        return false;
    const bool mono = h.channelConfig == 3;
    const int sideInfo = h.version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const int crc = (p[1] & 1) ? 0 : 2;
    auto tagAt = [p, size](int offset, const char *tag) {
        return offset + 4 <= size && std::memcmp(p + offset, tag, 4) == 0;
    };
    const int xing = 4 + crc + sideInfo;
    return tagAt(xing, "Xing") || tagAt(xing, "Info") || tagAt(4 + 32, "VBRI");
}

} // namespace

AudioStreamParser::AudioStreamParser(
    void *client, PropertyProc propertyProc, PacketsProc packetsProc)
    : mClient(client)
    , mPropertyProc(propertyProc)
    , mPacketsProc(packetsProc)
{
}

AudioStreamParser::~AudioStreamParser()
{
    if (mParser)
        av_parser_close(mParser);
    avcodec_free_context(&mParserCodec);
}

int AudioStreamParser::ParseBytes(const void *data, quint32 size)
{
    if (mState == Failed)
        return NotAudio;
    if (size == 0 || mState == Unusable)
        return NoError;
    const auto *bytes = static_cast<const uint8_t *>(data);
    switch (mState) {
    case Framed:
        feedFramedGated(bytes, int(size), false);
        deliver();
        return NoError;
    case Pcm:
        feedPcm(bytes, int(size));
        return NoError;
    case WavHeader:
        mPending.append(reinterpret_cast<const char *>(bytes), int(size));
        return parseWavHeader();
    default:
        mPending.append(reinterpret_cast<const char *>(bytes), int(size));
        return probe();
    }
}

void AudioStreamParser::Flush()
{
    if (mState == Framed) {
        feedFramedGated(nullptr, 0, true);
        feedFramed(nullptr, 0, true);
        deliver();
    }
}

quint32 AudioStreamParser::BitRateValue() const
{
    if (mFormat.mFormatID == AudioFormatId::LinearPcm)
        return quint32(mFormat.mSampleRate * mFormat.mBytesPerFrame * 8);
    if (mFormat.mFormatID == AudioFormatId::Mp3) {
        if (mConstantBitRate || mTotalFrames == 0)
            return quint32(mFirstBitRate);
    } else if (mFormat.mFormatID == AudioFormatId::Aac) {
        // ADTS headers carry no bit rate, and single frames vary a lot: average about a
        // second's worth before saying anything.
        if (mTotalPackets < 40)
            return 0;
    } else {
        return 0;
    }
    if (mTotalFrames <= 0)
        return 0;
    return quint32(double(mTotalBytes) * 8.0 * mFormat.mSampleRate / double(mTotalFrames));
}

int AudioStreamParser::probe()
{
    for (;;) {
        if (mSkip > 0) {
            const qint64 n = std::min<qint64>(mSkip, mPending.size());
            mPending.remove(0, int(n));
            mSkip -= n;
            if (mSkip > 0)
                return NoError;
        }
        if (mPending.size() < 4)
            return NoError;
        const auto *p = reinterpret_cast<const uint8_t *>(mPending.constData());
        const int size = mPending.size();

        // Container formats are recognised at the start of the stream only: the same
        // signature inside other bytes (a file embedded in a WavPack or APE stream) is no
        // stream of that kind, however the reads happen to split the bytes.
        const bool atStart = mJunk == 0;
        if (atStart && startsWith(mPending, "ID3")) {
            if (size < 10)
                return NoError;
            if ((p[6] | p[7] | p[8] | p[9]) & 0x80) {
                // Not a valid tag size: treat the bytes as junk below.
            } else {
                const qint64 body = (qint64(p[6]) << 21) | (qint64(p[7]) << 14) |
                    (qint64(p[8]) << 7) | qint64(p[9]);
                mSkip = 10 + body + ((p[5] & 0x10) ? 10 : 0);
                qCDebug(lcPlayback) << "AudioStreamParser: skipping ID3 tag of" << mSkip << "bytes";
                continue;
            }
        }
        if (atStart && (startsWith(mPending, "OggS") || startsWith(mPending, "fLaC"))) {
            mFormat = AudioFormatDescription();
            mFormat.mFormatID = startsWith(mPending, "OggS") ? audioFourCC('O', 'g', 'g', 'S')
                                                             : audioFourCC('f', 'L', 'a', 'C');
            mPending.clear();
            mState = Unusable;
            becomeReady();
            return NoError;
        }
        if (atStart && startsWith(mPending, "RIFF")) {
            if (size < 12)
                return NoError;
            if (std::memcmp(p + 8, "WAVE", 4) == 0) {
                mPending.remove(0, 12);
                mState = WavHeader;
                return parseWavHeader();
            }
        }

        // Look for a frame header that the next header confirms, no further into the stream
        // than the junk bound.
        int drop = std::max(0, size - int(AudioFrameHeader::kMaxHeaderBytes) + 1);
        bool waiting = false;
        bool tagFound = false;
        const qint64 limit = kMaxJunkBytes - mJunk;
        for (int i = 0; i + 4 <= size; ++i) {
            if (i > limit) {
                drop = i;
                break;
            }
            if (p[i] == 'I') {
                // An ID3v2 tag after other bytes is dropped as a leading one is.
                if (size - i < 10) {
                    if (std::memcmp(p + i, "ID3", 3) == 0) {
                        drop = i;
                        break;
                    }
                    continue;
                }
                const qint64 tag = id3v2TagSize(p + i);
                if (tag > 0) {
                    drop = i;
                    mSkip = tag;
                    tagFound = true;
                    break;
                }
                continue;
            }
            if (p[i] != 0xFF)
                continue;
            const AudioFrameHeader h = AudioFrameHeader::parse(p + i, size_t(size - i));
            if (!h.isValid()) {
                if (size - i < int(AudioFrameHeader::kMaxHeaderBytes)) {
                    drop = i; // may be a header cut off at the end
                    break;
                }
                continue;
            }
            const int next = i + h.frameLength;
            if (next + int(AudioFrameHeader::kMaxHeaderBytes) > size) {
                drop = i;
                waiting = true;
                break;
            }
            const AudioFrameHeader n = AudioFrameHeader::parse(p + next, size_t(size - next));
            if (!h.sameStream(n))
                continue;
            if (i > 0)
                qCDebug(lcPlayback) << "AudioStreamParser: dropped" << (mJunk + i)
                                    << "bytes before the first frame";
            mJunk += i;
            // A leading Xing/Info frame is dropped with the packets; the stream's format and
            // bit rate are the audio's.
            const bool info = isInfoFrame(p + i, size - i, h);
            mPending.remove(0, i);
            startFramed(info ? n : h);
            if (mState == Framed) {
                const QByteArray rest = mPending;
                mPending.clear();
                feedFramedGated(
                    reinterpret_cast<const uint8_t *>(rest.constData()), int(rest.size()), false);
                deliver();
            } else {
                mPending.clear();
            }
            return mState == Failed ? NotAudio : NoError;
        }
        mJunk += drop;
        mPending.remove(0, drop);
        if (mJunk > kMaxJunkBytes) {
            qCDebug(lcPlayback) << "AudioStreamParser: no audio frame in" << mJunk << "bytes";
            mState = Failed;
            mPending.clear();
            return NotAudio;
        }
        if (tagFound) {
            qCDebug(lcPlayback) << "AudioStreamParser: skipping ID3 tag of" << mSkip << "bytes";
            continue;
        }
        Q_UNUSED(waiting);
        return NoError;
    }
}

int AudioStreamParser::parseWavHeader()
{
    quint16 tag = 0, channels = 0, blockAlign = 0, bits = 0;
    quint32 rate = 0;
    bool haveFormat = false;
    // The header is parsed again from its start whenever more bytes arrive; it is small.
    int pos = 0;
    const auto *p = reinterpret_cast<const uint8_t *>(mPending.constData());
    const int size = mPending.size();
    for (;;) {
        if (pos + 8 > size)
            break;
        const quint32 chunkSize = readLE32(p + pos + 4);
        if (std::memcmp(p + pos, "data", 4) == 0) {
            if (!haveFormat) {
                qCDebug(lcPlayback) << "AudioStreamParser: WAVE data before its format";
                mState = Failed;
                return NotAudio;
            }
            mFormat = AudioFormatDescription();
            mFormat.mSampleRate = rate;
            mFormat.mChannelsPerFrame = channels;
            mFormat.mBitsPerChannel = bits;
            mFormat.mBytesPerFrame = blockAlign;
            mFormat.mBytesPerPacket = blockAlign;
            mFormat.mFramesPerPacket = 1;
            if (tag == 1 || tag == 3) {
                mFormat.mFormatID = AudioFormatId::LinearPcm;
                mFormat.mFormatFlags = AudioFormatFlag::IsPacked |
                    (tag == 3 ? AudioFormatFlag::IsFloat
                              : (bits > 8 ? AudioFormatFlag::IsSignedInteger : 0u));
                mState = Pcm;
            } else {
                mFormat.mFormatID = audioFourCC('W', 'A', 'V', 'x');
                mState = Unusable;
            }
            if (channels > 0) {
                AVChannelLayout layout;
                av_channel_layout_default(&layout, channels);
                if (layout.order == AV_CHANNEL_ORDER_NATIVE)
                    mChannelMask = layout.u.mask;
                av_channel_layout_uninit(&layout);
            }
            // What follows the data chunk (a list or tag chunk) is no sound. A size of 0 or
            // all ones is a stream that did not know its length.
            mPcmLeft = chunkSize == 0 || chunkSize == 0xFFFFFFFFu ? -1 : qint64(chunkSize);
            const QByteArray rest = mPending.mid(pos + 8);
            mPending.clear();
            becomeReady();
            if (mState == Pcm)
                feedPcm(reinterpret_cast<const uint8_t *>(rest.constData()), rest.size());
            return NoError;
        }
        const qint64 padded = qint64(chunkSize) + (chunkSize & 1);
        if (padded + pos > kMaxJunkBytes) {
            qCDebug(lcPlayback) << "AudioStreamParser: WAVE header too large";
            mState = Failed;
            return NotAudio;
        }
        if (pos + 8 + padded > size)
            break;
        if (std::memcmp(p + pos, "fmt ", 4) == 0 && chunkSize >= 16) {
            tag = readLE16(p + pos + 8);
            channels = readLE16(p + pos + 10);
            rate = readLE32(p + pos + 12);
            blockAlign = readLE16(p + pos + 20);
            bits = readLE16(p + pos + 22);
            if (tag == 0xFFFE && chunkSize >= 40)
                tag = readLE16(p + pos + 32); // the sub-format's first two bytes
            haveFormat = true;
        }
        pos += 8 + int(padded);
    }
    if (size > kMaxJunkBytes) {
        mState = Failed;
        return NotAudio;
    }
    return NoError;
}

void AudioStreamParser::becomeReady()
{
    if (mPropertyProc)
        mPropertyProc(mClient, this, ReadyToProducePackets);
}

void AudioStreamParser::startFramed(const AudioFrameHeader &first)
{
    mFirstHeader = first;
    mFirstBitRate = first.bitRate;
    mFormat = AudioFormatDescription();
    mFormat.mSampleRate = first.sampleRate;
    mFormat.mFramesPerPacket = quint32(first.framesPerPacket);
    mFormat.mChannelsPerFrame = quint32(first.channels);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, first.channels);
    if (layout.order == AV_CHANNEL_ORDER_NATIVE)
        mChannelMask = layout.u.mask;
    av_channel_layout_uninit(&layout);

    AVCodecID codec = AV_CODEC_ID_NONE;
    if (first.kind == AudioFrameHeader::Adts) {
        mFormat.mFormatID = AudioFormatId::Aac;
        mFormat.mFormatFlags = quint32(first.profile + 1);
        codec = AV_CODEC_ID_AAC;
    } else if (first.layer == 3) {
        mFormat.mFormatID = AudioFormatId::Mp3;
        codec = AV_CODEC_ID_MP3;
    } else {
        mFormat.mFormatID = audioFourCC('.', 'm', 'p', char('0' + first.layer));
        mState = Unusable;
        becomeReady();
        return;
    }
    mParser = av_parser_init(codec);
    mParserCodec = avcodec_alloc_context3(nullptr);
    if (!mParser || !mParserCodec) {
        qCDebug(lcPlayback) << "AudioStreamParser: no parser for" << avcodec_get_name(codec);
        mState = Failed;
        return;
    }
    mParserCodec->codec_id = codec;
    mParserCodec->codec_type = AVMEDIA_TYPE_AUDIO;
    mState = Framed;
    becomeReady();
}

void AudioStreamParser::feedFramedGated(const uint8_t *data, int size, bool flush)
{
    // The frame parsers take bytes between frames for part of a frame (FFmpeg's ADTS parser
    // even reads a frame header into a song's ID3v1 trailer), so only whole frames reach them:
    // each header says where the next one begins. What lies at that place instead is a tag,
    // dropped whole, or other bytes, dropped up to the next header of the stream.
    QByteArray work = mGateCarry;
    mGateCarry.clear();
    if (size > 0)
        work.append(reinterpret_cast<const char *>(data), size);
    const auto *bytes = reinterpret_cast<const uint8_t *>(work.constData());
    const int n = int(work.size());
    QByteArray frames;
    int pos = 0;
    int dropped = 0;
    while (pos < n) {
        if (mSkip > 0) {
            const int skip = int(std::min<qint64>(mSkip, n - pos));
            pos += skip;
            mSkip -= skip;
            continue;
        }
        if (mFrameLeft > 0) {
            const int take = int(std::min<qint64>(mFrameLeft, n - pos));
            frames.append(reinterpret_cast<const char *>(bytes + pos), take);
            pos += take;
            mFrameLeft -= take;
            continue;
        }
        // A frame boundary: decided on kBoundaryBytes, whatever the reads' sizes.
        const int available = n - pos;
        if (available < kBoundaryBytes && !flush) {
            mGateCarry = work.mid(pos);
            break;
        }
        const uint8_t *p = bytes + pos;
        const AudioFrameHeader h = AudioFrameHeader::parse(p, size_t(available));
        if (h.isValid() && h.kind == mFirstHeader.kind && (mInSync || h.sameStream(mFirstHeader))) {
            mFrameLeft = h.frameLength;
            mInSync = true;
            continue;
        }
        const qint64 tag = available >= 10 ? id3v2TagSize(p) : 0;
        if (tag > 0 || (available >= 3 && std::memcmp(p, "TAG", 3) == 0)) {
            // A song's ID3v1 trailer, the next song's ID3v2 tag.
            mSkip = tag > 0 ? tag : 128;
            qCDebug(lcPlayback) << "AudioStreamParser: dropping a tag of" << mSkip
                                << "bytes between frames";
            continue;
        }
        mInSync = false;
        ++dropped;
        ++pos;
    }
    if (dropped > 0)
        qCDebug(lcPlayback) << "AudioStreamParser: dropped" << dropped << "bytes between frames";
    feedFramed(reinterpret_cast<const uint8_t *>(frames.constData()), int(frames.size()), false);
}

bool AudioStreamParser::audioFrameIn(const uint8_t *data, int size) const
{
    const AudioFrameHeader h = AudioFrameHeader::parse(data, size_t(size));
    return h.isValid() && h.kind == mFirstHeader.kind && h.frameLength == size &&
        !isInfoFrame(data, size, h);
}

void AudioStreamParser::feedFramed(const uint8_t *data, int size, bool flush)
{
    // No bytes means the end to the frame parser.
    if (size <= 0 && !flush)
        return;
    // The parser may read a little beyond the data it is given.
    std::vector<uint8_t> padded(size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    if (size > 0)
        std::memcpy(padded.data(), data, size_t(size));
    const uint8_t *in = padded.data();
    int left = size;
    for (int guard = 0; guard < 1000000; ++guard) {
        uint8_t *out = nullptr;
        int outSize = 0;
        const int used = av_parser_parse2(mParser, mParserCodec, &out, &outSize,
            flush ? nullptr : in, flush ? 0 : left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0)
            break;
        if (!flush) {
            in += used;
            left -= used;
        }
        if (outSize > 0) {
            // What the parser still holds at the end may be a frame cut short: like every
            // packet it is handed out only when it is a whole frame of audio.
            if (audioFrameIn(out, outSize))
                collectPacket(out, outSize);
            else
                qCDebug(lcPlayback) << "AudioStreamParser: dropped" << outSize
                                    << (flush ? "bytes at the end" : "bytes that are no audio");
        }
        if (flush) {
            if (outSize == 0)
                break;
        } else if (left <= 0 || (used == 0 && outSize == 0)) {
            break;
        }
    }
}

void AudioStreamParser::feedPcm(const uint8_t *data, int size)
{
    const int frameBytes = int(mFormat.mBytesPerFrame);
    if (frameBytes <= 0)
        return;
    if (mPcmLeft >= 0) {
        const int take = int(std::min<qint64>(size, mPcmLeft));
        mPcmLeft -= take;
        size = take;
    }
    mPending.append(reinterpret_cast<const char *>(data), size);
    const int whole = mPending.size() / frameBytes * frameBytes;
    if (whole <= 0)
        return;
    const quint32 frames = quint32(whole / frameBytes);
    mTotalBytes += whole;
    mTotalFrames += frames;
    mTotalPackets += frames;
    if (mPacketsProc)
        mPacketsProc(mClient, quint32(whole), frames, mPending.constData(), nullptr);
    mPending.remove(0, whole);
}

void AudioStreamParser::collectPacket(const uint8_t *data, int size)
{
    AudioPacketDescription d;
    d.mStartOffset = qint64(mChunk.size());
    d.mDataByteSize = quint32(size);
    const AudioFrameHeader h = AudioFrameHeader::parse(data, size_t(size));
    d.mVariableFramesInPacket = 0;
    mChunk.insert(mChunk.end(), data, data + size);
    mDescs.push_back(d);
    mTotalBytes += size;
    mTotalPackets += 1;
    mTotalFrames += h.isValid() ? h.framesPerPacket : mFirstHeader.framesPerPacket;
    if (h.isValid() && h.kind == AudioFrameHeader::MpegAudio && h.bitRate != mFirstBitRate)
        mConstantBitRate = false;
}

void AudioStreamParser::deliver()
{
    if (mDescs.empty())
        return;
    if (mPacketsProc)
        mPacketsProc(
            mClient, quint32(mChunk.size()), quint32(mDescs.size()), mChunk.data(), mDescs.data());
    mChunk.clear();
    mDescs.clear();
}

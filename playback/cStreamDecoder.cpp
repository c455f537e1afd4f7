/*
 * Turns a source's compressed or raw PCM packets into interleaved stereo float samples at 44100
 * Hz, using FFmpeg's decoder and resampler. Create() opens the decoder and AllocateOutput() then
 * provides the output buffer; Decode() drops its input until both have succeeded. Packets pass
 * through sendPacket(), receiveFrames() and resample() into that one buffer, which handOut()
 * delivers to the owner when it is full and when a chunk ends. Drain() brings out what is still
 * held at the end of a source, while DiscardState() throws it away. The public methods take mMutex
 * and the private helpers rely on it being held.
 */
#include "playback/cStreamDecoder.h"

#include "core/LogCategories.h"
#include "playback/engine/MAC_Streamer.h"
#include "store/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QDebug>
#include <QMutexLocker>

#include <cmath>
#include <cstring>
#include <mutex>

namespace
{

constexpr int kOutRate = 44100;

// FFmpeg complains loudly about the junk a radio stream may carry; its words belong in our
// debug output, not on the terminal.
void routeFfmpegLog(void *, int level, const char *format, va_list args)
{
    // FFmpeg's level numbers grow with verbosity, so this drops informational and debug messages.
    if (level > AV_LOG_WARNING)
        return;
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    QByteArray text(line);
    // The debug stream ends the line itself; FFmpeg's own line ends would add blank ones.
    while (text.endsWith('\n'))
        text.chop(1);
    if (!text.isEmpty())
        qCDebug(lcPlayback).noquote() << "ffmpeg:" << QString::fromUtf8(text);
}

AVCodecID pcmCodecFor(const AudioFormatDescription &f)
{
    const bool isFloat = f.mFormatFlags & AudioFormatFlag::IsFloat;
    const bool bigEndian = f.mFormatFlags & AudioFormatFlag::IsBigEndian;
    // Samples must be tightly packed: 16-bit stereo needs 2 * (16 / 8) = 4 bytes per frame. 24-bit
    // stereo padded to 8 bytes per frame fails, because 2 * (24 / 8) is 6.
    if (f.mChannelsPerFrame == 0 ||
        f.mBytesPerFrame != f.mChannelsPerFrame * (f.mBitsPerChannel / 8) ||
        f.mBitsPerChannel % 8 != 0)
        return AV_CODEC_ID_NONE;
    if (isFloat) {
        if (f.mBitsPerChannel == 32)
            return bigEndian ? AV_CODEC_ID_PCM_F32BE : AV_CODEC_ID_PCM_F32LE;
        if (f.mBitsPerChannel == 64)
            return bigEndian ? AV_CODEC_ID_PCM_F64BE : AV_CODEC_ID_PCM_F64LE;
        return AV_CODEC_ID_NONE;
    }
    switch (f.mBitsPerChannel) {
    case 8:
        return (f.mFormatFlags & AudioFormatFlag::IsSignedInteger) ? AV_CODEC_ID_PCM_S8
                                                                   : AV_CODEC_ID_PCM_U8;
    case 16:
        return bigEndian ? AV_CODEC_ID_PCM_S16BE : AV_CODEC_ID_PCM_S16LE;
    case 24:
        return bigEndian ? AV_CODEC_ID_PCM_S24BE : AV_CODEC_ID_PCM_S24LE;
    case 32:
        return bigEndian ? AV_CODEC_ID_PCM_S32BE : AV_CODEC_ID_PCM_S32LE;
    default:
        return AV_CODEC_ID_NONE;
    }
}

QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

cStreamDecoder::cStreamDecoder(MAC_Streamer *owner)
    : mOwner(owner)
{
    // FFmpeg has one log callback for the whole process, so the first decoder installs it for all
    // later ones.
    static std::once_flag logRouted;
    std::call_once(logRouted, [] { av_log_set_callback(routeFfmpegLog); });
}

cStreamDecoder::~cStreamDecoder()
{
    QMutexLocker lock(&mMutex);
    releaseAll();
}

// Replaces any earlier set-up. Codec parameters, when given, take precedence over the format
// description. After success the decoder still refuses data until AllocateOutput() sets mReady;
// after failure everything is released and mFailed is set.
bool cStreamDecoder::Create(
    const AudioFormatDescription &format, const AVCodecParameters *parameters)
{
    QMutexLocker lock(&mMutex);
    releaseAll();
    mReady = false;

    AVCodecID id = AV_CODEC_ID_NONE;
    if (parameters)
        id = parameters->codec_id;
    else if (format.mFormatID == AudioFormatId::Mp3)
        id = AV_CODEC_ID_MP3;
    else if (format.mFormatID == AudioFormatId::Aac)
        id = AV_CODEC_ID_AAC;
    else if (format.mFormatID == AudioFormatId::LinearPcm)
        id = pcmCodecFor(format);

    const AVCodec *codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
    if (codec)
        mConverter = avcodec_alloc_context3(codec);
    // releaseAll() left mConverter null, so this one test covers an unknown format, a codec this
    // FFmpeg lacks and a failed allocation.
    bool ok = mConverter != nullptr;
    if (ok && parameters) {
        ok = avcodec_parameters_to_context(mConverter, parameters) >= 0;
    } else if (ok) {
        mConverter->sample_rate = int(format.mSampleRate);
        av_channel_layout_default(&mConverter->ch_layout, int(format.mChannelsPerFrame));
        if (format.mFormatID == AudioFormatId::LinearPcm) {
            // Raw PCM has no header to read these from: for 16-bit stereo they are 4 and 16.
            mConverter->block_align = int(format.mBytesPerFrame);
            mConverter->bits_per_coded_sample = int(format.mBitsPerChannel);
        }
    }
    if (ok && (mConverter->sample_rate <= 0 || mConverter->ch_layout.nb_channels <= 0)) {
        qCDebug(lcPlayback) << "cStreamDecoder: no sample rate or channels in the source format";
        ok = false;
    }
    if (ok) {
        const int rc = avcodec_open2(mConverter, codec, nullptr);
        if (rc < 0) {
            qCDebug(lcPlayback) << "AudioConverter Error !!!" << avError(rc);
            ok = false;
        }
    }
    if (ok) {
        mFrame = av_frame_alloc();
        mPacket = av_packet_alloc();
        ok = mFrame && mPacket;
    }
    if (!ok) {
        qCDebug(lcPlayback) << "AudioConverter Error !!! no decoder for"
                            << (codec ? codec->name : "this format");
        releaseAll();
        mFailed = true;
        return false;
    }
    // 0 stands for no constant packet size; Decode() then sends a chunk without descriptions as a
    // whole.
    mInBytesPerPacket = parameters ? 0 : format.mBytesPerPacket;
    mFailed = false;
    return true;
}

void cStreamDecoder::AllocateOutput(quint32 frames)
{
    QMutexLocker lock(&mMutex);
    // Without an open decoder mReady is not set, so Decode() goes on turning data away.
    if (!mConverter || frames == 0)
        return;
    mOutCapacity = frames;
    // Two floats per frame: room for 4096 frames is 8192 floats. This is also why positions in the
    // buffer are mOutFrames * 2.
    mOutBuffer.assign(size_t(frames) * 2, 0.0f);
    mOutFrames = 0;
    mReady = true;
}

void cStreamDecoder::Decode(
    quint32 bytes, quint32 packets, const void *data, const AudioPacketDescription *descs)
{
    if (!mReady || mFailed || mOwner->mStop)
        return;
    QMutexLocker lock(&mMutex);
    // Tested again under the lock, since Close() may have released everything while this call
    // waited for it.
    if (!mReady || !mConverter || mOutBuffer.empty())
        return;
    ++mBusyCount;

    // One copy of the chunk, shared by every packet cut from it.
    const size_t needed = size_t(bytes) + AV_INPUT_BUFFER_PADDING_SIZE;
    // The decoder may keep references to packets of an earlier chunk. The buffer is therefore
    // reused only if it is large enough and nobody else holds it; otherwise overwriting it would
    // change data still in use.
    if (!mInData || size_t(mInData->size) < needed || av_buffer_get_ref_count(mInData) > 1) {
        av_buffer_unref(&mInData);
        mInData = av_buffer_alloc(needed);
    }
    if (mInData) {
        std::memcpy(mInData->data, data, bytes);
        // FFmpeg's bit readers may read beyond the end of a packet, so the input must be followed
        // by zeroed padding.
        std::memset(mInData->data + bytes, 0, AV_INPUT_BUFFER_PADDING_SIZE);

        if (descs) {
            for (quint32 i = 0; i < packets && !mOwner->mStop; ++i) {
                const qint64 offset = descs[i].mStartOffset;
                const quint32 size = descs[i].mDataByteSize;
                // Skips empty packets and those reaching outside the chunk: offset 900 with size
                // 200 ends at 1100 and is left out of a 1000-byte chunk. The sum is made in 64
                // bits so that it cannot wrap.
                if (offset < 0 || size == 0 || quint64(offset) + size > bytes)
                    continue;
                av_packet_unref(mPacket);
                // The packet gets its own reference, which lets the decoder hold on to the data
                // without copying it.
                mPacket->buf = av_buffer_ref(mInData);
                mPacket->data = mInData->data + offset;
                mPacket->size = int(size);
                sendPacket(mPacket);
            }
        } else {
            // Constant packet size: the whole run goes to the decoder at once.
            quint32 size = mInBytesPerPacket ? packets * mInBytesPerPacket : bytes;
            if (size > bytes)
                size = bytes;
            if (size > 0) {
                av_packet_unref(mPacket);
                mPacket->buf = av_buffer_ref(mInData);
                mPacket->data = mInData->data;
                mPacket->size = int(size);
                sendPacket(mPacket);
            }
        }
        // Gives up the last packet's reference; if the decoder kept none, the next chunk can reuse
        // the buffer.
        av_packet_unref(mPacket);
    }
    // A partly filled buffer goes out too, so converted samples don't wait for the next chunk.
    // After a stop they are dropped.
    if (!mOwner->mStop)
        handOut();
    else
        mOutFrames = 0;
    --mBusyCount;
}

void cStreamDecoder::Drain()
{
    QMutexLocker lock(&mMutex);
    if (!mReady || !mConverter || mOutBuffer.empty())
        return;
    ++mBusyCount;
    // A null packet tells the decoder that its input has ended. Its last frames still pass through
    // the resampler, so that is drained second and the remaining buffer handed out last. The
    // decoder then takes no more packets until DiscardState() flushes it or Create() replaces it.
    sendPacket(nullptr);
    drainResampler();
    handOut();
    --mBusyCount;
}

void cStreamDecoder::DiscardState()
{
    QMutexLocker lock(&mMutex);
    if (mConverter)
        avcodec_flush_buffers(mConverter);
    // The resampler holds samples of the old position as well. The decoder stays open, and the
    // next decoded frame makes configureResampler() build a new resampler.
    swr_free(&mResampler);
    mResamplerRate = 0;
    mOutFrames = 0;
}

void cStreamDecoder::Close(bool)
{
    Log::instance()->writeToFile(QStringLiteral("cStreamDecoder::Close.."), false);
    // The lock is the wait for a decode in progress.
    QMutexLocker lock(&mMutex);
    qCDebug(lcPlayback) << "Close" << mConverter << "...try to dispose...";
    releaseAll();
    mReady = false;
    mFailed = false;
    Log::instance()->writeToFile(QStringLiteral("cStreamDecoder::Close..done"), false);
}

void cStreamDecoder::sendPacket(AVPacket *packet)
{
    int rc = avcodec_send_packet(mConverter, packet);
    // The decoder takes no input until its finished frames are fetched, so they are collected and
    // the same packet is offered once more.
    if (rc == AVERROR(EAGAIN)) {
        receiveFrames();
        rc = avcodec_send_packet(mConverter, packet);
    }
    if (rc < 0 && rc != AVERROR_EOF && rc != AVERROR(EAGAIN)) {
        // Typically a packet with junk in front or a damaged frame: skip it and go on.
        qCDebug(lcPlayback) << "cStreamDecoder: packet refused:" << avError(rc);
    }
    receiveFrames();
}

// One packet may yield no frame, one or several. The loop ends on any negative code, be it a need
// for more input, the end of the stream or an error.
void cStreamDecoder::receiveFrames()
{
    for (;;) {
        const int rc = avcodec_receive_frame(mConverter, mFrame);
        if (rc < 0)
            break;
        resample(mFrame);
        av_frame_unref(mFrame);
    }
}

// Makes mResampler fit the frame, keeping the present one while rate, sample format, layout and
// channel count are unchanged. On failure it returns false with no resampler left; resample() then
// drops the frame, and the next one tries again.
bool cStreamDecoder::configureResampler(const AVFrame *frame)
{
    AVChannelLayout in = {}; // av_channel_layout_copy() frees what the target held first
    // A frame may give a channel count without saying which speakers they are; the usual layout
    // for that count is assumed.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0) {
        const int channels = frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels
                                                              : mConverter->ch_layout.nb_channels;
        av_channel_layout_default(&in, channels);
    } else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0) {
        return false;
    }
    // The mask tells apart layouts with equally many channels. Other orders have no mask, so there
    // the channel count alone decides.
    const quint64 layoutKey = in.order == AV_CHANNEL_ORDER_NATIVE ? in.u.mask : 0;
    if (mResampler && mResamplerRate == frame->sample_rate && mResamplerFormat == frame->format &&
        mResamplerLayoutKey == layoutKey && mResamplerChannels == in.nb_channels) {
        av_channel_layout_uninit(&in);
        return true;
    }
    if (mResampler) {
        // The decoded format changed on the way: what the old set-up still holds comes first.
        drainResampler();
        swr_free(&mResampler);
    }
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    int rc = swr_alloc_set_opts2(&mResampler, &out, AV_SAMPLE_FMT_FLT, kOutRate, &in,
        AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    // Mixing mono into two channels lowers it by 3 dB; a mono station should sound as loud as
    // a stereo one.
    if (rc >= 0 && in.nb_channels == 1)
        av_opt_set_double(mResampler, "rmvol", M_SQRT2, 0);
    if (rc >= 0)
        rc = swr_init(mResampler);
    av_channel_layout_uninit(&in);
    if (rc < 0) {
        qCDebug(lcPlayback) << "cStreamDecoder: resampler set-up failed:" << avError(rc);
        swr_free(&mResampler);
        mResamplerRate = 0;
        return false;
    }
    mResamplerRate = frame->sample_rate;
    mResamplerFormat = frame->format;
    mResamplerLayoutKey = layoutKey;
    // The local layout has been cleared by now, so the count is taken from the frame by the same
    // rule as above.
    mResamplerChannels = frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels
                                                          : mConverter->ch_layout.nb_channels;
    return true;
}

void cStreamDecoder::resample(const AVFrame *frame)
{
    if (frame->nb_samples <= 0 || !configureResampler(frame))
        return;
    // A non-null input of 0 samples drains what the resampler buffered without ending its
    // stream (a null input would flush it).
    static const uint8_t *const kNoInput[64] = {};
    const uint8_t *const *in = const_cast<const uint8_t *const *>(frame->extended_data);
    int inCount = frame->nb_samples;
    // A full buffer means more may be waiting, so it is handed out and the conversion repeated.
    // With room for 4096 frames and 4000 used, a 1152-frame input at 44100 Hz first fills the last
    // 96; the next pass brings the other 1056 and ends the loop. The guard keeps the loop finite.
    for (int guard = 0; guard < 1000; ++guard) {
        uint8_t *out = reinterpret_cast<uint8_t *>(mOutBuffer.data() + size_t(mOutFrames) * 2);
        const int space = int(mOutCapacity - mOutFrames);
        const int got =
            swr_convert(mResampler, &out, space, const_cast<const uint8_t **>(in), inCount);
        if (got < 0)
            break;
        in = kNoInput;
        inCount = 0;
        mOutFrames += quint32(got);
        if (mOutFrames < mOutCapacity)
            break;
        handOut();
        if (mOwner->mStop)
            break;
    }
}

void cStreamDecoder::drainResampler()
{
    if (!mResampler)
        return;
    for (int guard = 0; guard < 1000; ++guard) {
        uint8_t *out = reinterpret_cast<uint8_t *>(mOutBuffer.data() + size_t(mOutFrames) * 2);
        const int space = int(mOutCapacity - mOutFrames);
        // Null input makes the resampler release its tail, the samples it held back for its
        // filter. A last part that doesn't fill the buffer stays there for the next handOut().
        const int got = swr_convert(mResampler, &out, space, nullptr, 0);
        if (got <= 0)
            break;
        mOutFrames += quint32(got);
        if (mOutFrames < mOutCapacity)
            break;
        handOut();
    }
}

void cStreamDecoder::handOut()
{
    if (mOutFrames == 0)
        return;
    const quint32 frames = mOutFrames;
    // Emptied before the call, so the next conversion starts at the front and overwrites these
    // samples. The owner must have used or copied them by the time OnDecodedPcm() returns.
    mOutFrames = 0;
    mOwner->OnDecodedPcm(
        reinterpret_cast<const char *>(mOutBuffer.data()), frames * kOutputPacketSize, frames);
}

// Works on a half-built or already released set-up, as FFmpeg's free functions accept null and
// reset the pointers they are given. mReady and mFailed are left to the callers.
void cStreamDecoder::releaseAll()
{
    swr_free(&mResampler);
    mResamplerRate = 0;
    mResamplerFormat = -1;
    mResamplerLayoutKey = 0;
    mResamplerChannels = 0;
    avcodec_free_context(&mConverter);
    av_frame_free(&mFrame);
    av_packet_free(&mPacket);
    av_buffer_unref(&mInData);
    mOutBuffer.clear();
    mOutBuffer.shrink_to_fit();
    mOutFrames = 0;
    mOutCapacity = 0;
}

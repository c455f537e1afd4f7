/*
 * Carries audio from a reader to the engine: mDataFormat[0] decides whether a decoder is created,
 * packets go in through Decode(), and samples come back through OnDecodedPcm(), which passes them
 * to CAudioPlay::FanOut() and moves the played time on. Init() comes first for a new source, as it
 * clears the flags and counters the last one left. InitOutputDecoder() follows once the source's
 * format is filled in, and InitEOF() ends the run after the last packet.
 */
#include "playback/engine/MAC_Streamer.h"

#include "core/LogCategories.h"
#include "playback/CAudioPlay.h"
#include "store/Log.h"

#include <QDebug>

namespace
{

// Reads the id from its highest byte down and shows unprintable bytes as '?', so 0x41420043 gives
// "AB?C".
QString fourCC(quint32 id)
{
    QString s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((id >> shift) & 0xFF);
        s += (c >= 32 && c < 127) ? QChar(c) : QChar('?');
    }
    return s;
}

} // namespace

MAC_Streamer::MAC_Streamer(QObject *parent)
    : QThread(parent)
    , mDecoder(this)
{
}

MAC_Streamer::~MAC_Streamer() = default;

quint32 MAC_Streamer::ReadData()
{
    return 0;
}

void MAC_Streamer::Stop()
{
    // The flag goes up before the wake: a loop woken first could find no stop and go back to
    // waiting.
    mStop = true;
    wakeReader();
    // Returns at once while this object's own thread is not running, so it is no sign that a read
    // loop on the engine's thread has ended.
    wait();
}

void MAC_Streamer::Init()
{
    DeInit();
    mMagicCookieSize = 0;
    mFrameCount = 0;
    for (int k = 0; k < 2; ++k) {
        mMaxPacketSize[k] = 0;
        mNumPacketsToRead[k] = 0;
        mOutBufferSize[k] = 0;
    }
    mPacketBufferSize = 0;
    mPlayedSeconds = 0.0;
    mDurationSeconds = 0.0;
    mLastPlayedSeconds = -1.0;
    // A stop stays in force until this point; without the reset the next source would start out
    // stopped.
    mStop = false;
    mEndOfStream = false;
    mFormatUnusable = false;
}

void MAC_Streamer::DeInit()
{
    Log::instance()->writeToFile(QStringLiteral("MAC_Streamer::DeInit..."), false);
    mMagicCookie.clear();
    mMagicCookieSize = 0;
    mPacketBuffer.clear();
    // clear() alone would keep the capacity, so the last source's memory would stay held.
    mPacketBuffer.shrink_to_fit();
    mPacketBufferSize = 0;
    mChannelLayout = 0;
    mChannelLayoutSize = 0;
    mPacketDescs.clear();
    mPacketDescs.shrink_to_fit();
    mDecoder.Close(false);
    Log::instance()->writeToFile(QStringLiteral("MAC_Streamer::DeInit...done"), false);
}

// Fills the sizes for one side, key 0 for the source and 1 for the output. At 1000 bytes a packet,
// 1152 frames a packet and 44100 Hz, a second is 38281 bytes, which lies within the limits and
// gives 38 whole packets. An unknown packet size (0) gives 32768 / 512 = 64.
void MAC_Streamer::AdjustBuffer(quint32 maxPacketSize, long key)
{
    mMaxPacketSize[key] = maxPacketSize;
    if (maxPacketSize == 0) {
        qCDebug(lcPlayback) << "Calc Default PacketSize (Stream...)";
        mMaxPacketSize[key] = 512;
        mOutBufferSize[key] = 32768;
    } else {
        const AudioFormatDescription &f = mDataFormat[key];
        // About one second of audio at the largest packet size.
        quint64 size;
        if (f.mFramesPerPacket != 0)
            size = quint64(double(maxPacketSize) * (f.mSampleRate / double(f.mFramesPerPacket)));
        else
            size = qMax<quint64>(maxPacketSize, 65536);
        // With 8-byte packets of one frame at 44100 Hz, a second would be 352800 bytes; the cut to
        // 65536 leaves 8192 packets.
        if (size > 65536 && size > maxPacketSize) {
            qCDebug(lcPlayback) << "Set Outbuffer Size = MAX";
            size = 65536;
        } else if (size < 16384) {
            qCDebug(lcPlayback) << "Set Outbuffer Size = MIN";
            size = 16384;
        }
        mOutBufferSize[key] = quint32(size);
    }
    mNumPacketsToRead[key] = mOutBufferSize[key] / mMaxPacketSize[key];
    qCDebug(lcPlayback) << "+++ Adjust Streamer Buffer index Size MaxPacketSize mNumPacketsToRead"
                        << key << mOutBufferSize[key] << mMaxPacketSize[key]
                        << mNumPacketsToRead[key];
}

void MAC_Streamer::InitOutputDecoder(const AVCodecParameters *parameters)
{
    if (mDecoder.isReady())
        mDecoder.Close(false);
    const AudioFormatDescription &in = mDataFormat[0];
    qCDebug(lcPlayback) << " -------         Input Decoder Format ----------" << in.mSampleRate
                        << in.mBitsPerChannel << in.mBytesPerFrame << in.mBytesPerPacket
                        << in.mChannelsPerFrame << in.mFormatFlags << in.mFormatID
                        << fourCC(in.mFormatID);
    switch (in.mFormatID) {
    case AudioFormatId::Mp3:
        qCDebug(lcPlayback) << "MP3 Decoder ok";
        break;
    case AudioFormatId::Aac:
        qCDebug(lcPlayback) << "AAC/MPEG4 Decoder ok";
        break;
    case AudioFormatId::LinearPcm:
        qCDebug(lcPlayback) << "Wave Decoder ok";
        break;
    // Leaves before Create(), so the decoder stays closed and mDataFormat[1] keeps its old value.
    default:
        mFormatUnusable = true;
        qCDebug(lcPlayback) << "Unknown Decoder";
        return;
    }
    mFormatUnusable = false;
    mDataFormat[1] = engineOutputFormat();
    qCDebug(lcPlayback) << " ------- Output Format ----------"
                        << "Decoder Out SampleRate" << mDataFormat[1].mSampleRate;
    // A failure here leaves mFormatUnusable false and the output unsized, so that flag alone does
    // not tell whether decoding can begin.
    if (!mDecoder.Create(in, parameters))
        return;
    qCDebug(lcPlayback)
        << "Decoder:AudioConverterGetProperty kAudioConverterPropertyMaximumOutputPacketSize";
    // Needs mDataFormat[1] from above, and must precede AllocateOutput(), which takes the packet
    // count worked out here.
    AdjustBuffer(cStreamDecoder::kOutputPacketSize, 1);
    mDecoder.AllocateOutput(mNumPacketsToRead[1]);
    qCDebug(lcPlayback) << "Init Decoder Size NrPk" << mOutBufferSize[1] << mNumPacketsToRead[1];
}

void MAC_Streamer::Decode(
    quint32 bytes, quint32 packets, const void *data, const AudioPacketDescription *descs)
{
    mDecoder.Decode(bytes, packets, data, descs);
}

void MAC_Streamer::OnDecodedPcm(const char *data, quint32 bytes, quint32 frames)
{
    // The chunk goes out before the time moves on, so during the hand-out mPlayedSeconds still
    // excludes it.
    AddDataStreamBuffer(data, bytes, frames, nullptr, KeyPcm);
    const bool devicesAttached = mAudioPlay && mAudioPlay->mOutputDeviceInit;
    if (devicesAttached && mDataFormat[1].mSampleRate > 0 && mDataFormat[1].mBytesPerFrame != 0) {
        mFrameCount += bytes / mDataFormat[1].mBytesPerFrame;
        // Seconds are counted at a fixed 44100 frames each, so the output format has to keep that
        // rate: 22050 frames add 0.5 s.
        mPlayedSeconds = double(mFrameCount) / 44100.0;
    }
}

void MAC_Streamer::AddDataStreamBuffer(
    const char *data, quint32 bytes, quint32 packets, const AudioPacketDescription *descs, int key)
{
    if (!data || bytes == 0 || !mAudioPlay)
        return;
    mAudioPlay->FanOut(this, data, bytes, packets, descs, key);
}

void MAC_Streamer::InitEOF()
{
    qCDebug(lcPlayback) << "Stream EOF Wait For Device End";
    // Draining comes before the status, so StatusEnded is not reported while devices still work
    // through what they got.
    if (mAudioPlay)
        mAudioPlay->DrainDevices(this);
    mEndOfStream = false;
    if (mAudioPlay)
        mAudioPlay->OnStatus(CAudioPlay::StatusEnded);
    qCDebug(lcPlayback) << "<<<<<<<< Stream All Devices finished >>>>>>>>>>";
}

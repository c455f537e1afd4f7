/*
 * Demuxes a local audio file with FFmpeg and passes its packets on, one buffer at a time, first to
 * the decoder and then to whatever takes packets. InitFile picks the stream, describes its format,
 * sizes the buffers and sets up the decoder. Start then loops on ReadData until the data ends or
 * the engine stops it, drains the decoder and closes the file. Seek only records a target, which
 * the next ReadData applies. A growing file is read through readGrowing and seekGrowing instead of
 * FFmpeg's own file access, and closeFile has to release the two kinds differently.
 */
#include "playback/engine/MAC_FileRead.h"

#include "core/LogCategories.h"
#include "playback/AudioEngineOwner.h"
#include "playback/CAudioPlay.h"
#include "playback/engine/MAC_FileWrite.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <QDebug>
#include <QFile>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

quint32 formatIdFor(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_MP3:
        return AudioFormatId::Mp3;
    case AV_CODEC_ID_AAC:
        return AudioFormatId::Aac;
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_S32LE:
    case AV_CODEC_ID_PCM_S32BE:
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_F32BE:
    case AV_CODEC_ID_PCM_F64LE:
    case AV_CODEC_ID_PCM_F64BE:
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_S8:
        return AudioFormatId::LinearPcm;
    default: {
        const char *name = avcodec_get_name(id);
        // Starts as four blanks so that a short name is padded: "ac3" gives 'ac3 ', while "vorbis"
        // is cut to 'vorb'.
        char c[4] = {' ', ' ', ' ', ' '};
        for (int i = 0; i < 4 && name && name[i]; ++i)
            c[i] = name[i];
        return audioFourCC(c[0], c[1], c[2], c[3]);
    }
    }
}

// The largest packet a format can have: sizes a read of about a second.
quint32 packetSizeUpperBound(const AVCodecParameters *par)
{
    switch (par->codec_id) {
    case AV_CODEC_ID_MP3:
        return 1441; // 320 kbit/s at 32 kHz, padded
    case AV_CODEC_ID_AAC:
        // Stereo gives 768 * 2 + 9 = 1545 bytes. A channel count of 0 is taken as 1, so the bound
        // never shrinks to the 9 alone.
        return quint32(768 * qMax(1, par->ch_layout.nb_channels) + 9);
    default:
        return par->block_align > 0 ? quint32(par->block_align) : 0;
    }
}

} // namespace

MAC_FileRead::MAC_FileRead(QObject *parent)
    : MAC_Streamer(parent)
{
    mPending = av_packet_alloc();
}

MAC_FileRead::~MAC_FileRead()
{
    // Must precede av_packet_free, because closeFile, called by Reset, still unreferences
    // mPending.
    Reset();
    av_packet_free(&mPending);
}

// Holds mFileMutex from the path check to the end. Each failure after that check leaves no file
// open, so the caller has nothing to clean up.
bool MAC_FileRead::InitFile(const char *path)
{
    Init();
    if (!path || !*path) {
        qCDebug(lcPlayback) << "Can't parse file path";
        return false;
    }
    QMutexLocker lock(&mFileMutex);
    closeFile();

    // Local files only, and their kind from their content: the time-shift file is named .mp3
    // whatever the stream carries.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVIOContext *io = nullptr;
    int rc = 0;
    if (mGrowing) {
        rc = openGrowing(path, &io) ? 0 : AVERROR(ENOENT);
    } else {
        // The explicit prefix keeps a file name that contains a colon, such as "a:b.mp3", from
        // being read as a protocol name.
        const QByteArray url = QByteArray("file:") + path;
        rc = avio_open2(&io, url.constData(), AVIO_FLAG_READ, nullptr, &options);
    }
    av_dict_free(&options);
    const AVInputFormat *container = nullptr;
    if (rc >= 0)
        rc = av_probe_input_buffer2(io, &container, "", nullptr, 0, 0);
    if (rc >= 0) {
        mAudioFile = avformat_alloc_context();
        mAudioFile->pb = io;
        // With this flag avformat_close_input leaves pb alone, so the I/O context stays ours to
        // free, here on failure and in closeFile later.
        mAudioFile->flags |= AVFMT_FLAG_CUSTOM_IO;
        rc = avformat_open_input(&mAudioFile, "", container, nullptr);
        if (rc < 0)
            mAudioFile = nullptr; // freed by avformat_open_input
    }
    if (rc >= 0)
        rc = avformat_find_stream_info(mAudioFile, nullptr);
    if (rc < 0) {
        qCDebug(lcPlayback) << "Unable to open File" << path;
        if (mAudioFile)
            avformat_close_input(&mAudioFile);
        // A growing file's context was made by openGrowing and its opaque pointer is this object,
        // so it must not go to avio_closep, which expects FFmpeg's own. The buffer is freed
        // through io->buffer because FFmpeg may have replaced the one first allocated.
        if (mGrowingFd >= 0) {
            if (io)
                av_freep(&io->buffer);
            avio_context_free(&io);
            ::close(mGrowingFd);
            mGrowingFd = -1;
        } else {
            avio_closep(&io);
        }
        return false;
    }

    // One audio stream is taken as it is (a format the engine does not decode then ends the
    // read loop at once); of several, the first the engine decodes wins.
    QList<int> audioStreams;
    for (unsigned i = 0; i < mAudioFile->nb_streams; ++i)
        if (mAudioFile->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            audioStreams.append(int(i));
    mStreamIndex = -1;
    if (audioStreams.size() == 1) {
        mStreamIndex = audioStreams.first();
    } else {
        for (int index : audioStreams) {
            const quint32 id = formatIdFor(mAudioFile->streams[index]->codecpar->codec_id);
            if (id == AudioFormatId::Mp3 || id == AudioFormatId::Aac ||
                id == AudioFormatId::LinearPcm) {
                mStreamIndex = index;
                break;
            }
        }
    }
    if (mStreamIndex < 0) {
        qCDebug(lcPlayback) << "Cannot play any of the formats in this file";
        closeFile();
        return false;
    }
    const AVStream *stream = mAudioFile->streams[mStreamIndex];
    const AVCodecParameters *par = stream->codecpar;

    const qint64 bitRate = par->bit_rate > 0 ? par->bit_rate : mAudioFile->bit_rate;
    if (bitRate > 0 && mStreamPlayer)
        mStreamPlayer->SetBitrate(int(bitRate / 1000));

    // A stream's duration counts in its own time base: 441000 at 1/44100 is 10 s. The container's,
    // used as a fallback, counts in AV_TIME_BASE units. If neither is known the length is 0, and
    // Seek then refuses every position.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        mDurationSeconds = double(stream->duration) * av_q2d(stream->time_base);
    else if (mAudioFile->duration != AV_NOPTS_VALUE && mAudioFile->duration > 0)
        mDurationSeconds = double(mAudioFile->duration) / AV_TIME_BASE;
    else
        mDurationSeconds = 0;
    qCDebug(lcPlayback) << "File Length" << mDurationSeconds.load();
    if (mDurationSeconds <= 0 && mStreamPlayer)
        mStreamPlayer->OnTimeChange(0, 0);

    AudioFormatDescription &f = mDataFormat[0];
    f = AudioFormatDescription();
    f.mSampleRate = par->sample_rate;
    f.mFormatID = formatIdFor(par->codec_id);
    f.mChannelsPerFrame = quint32(qMax(0, par->ch_layout.nb_channels));
    // For 16-bit stereo, block_align is 4, so a packet is one frame of 4 bytes. Packet counts and
    // frame counts are therefore the same number for PCM.
    if (f.mFormatID == AudioFormatId::LinearPcm) {
        f.mBytesPerFrame = quint32(qMax(0, par->block_align));
        f.mBytesPerPacket = f.mBytesPerFrame;
        f.mFramesPerPacket = 1;
        f.mBitsPerChannel = quint32(av_get_bits_per_sample(par->codec_id));
    } else {
        // The demuxer may leave frame_size at 0. MP3 then gets 1152 frames from 32 kHz upwards and
        // 576 below, so 24 kHz gives 576. Seek divides by this value.
        f.mFramesPerPacket = quint32(qMax(0, par->frame_size));
        if (f.mFramesPerPacket == 0 && par->codec_id == AV_CODEC_ID_MP3)
            f.mFramesPerPacket = par->sample_rate >= 32000 ? 1152 : 576;
        if (f.mFramesPerPacket == 0 && par->codec_id == AV_CODEC_ID_AAC)
            f.mFramesPerPacket = 1024;
    }
    // Only in native order is the union's mask the full list of speaker positions; in a custom
    // order the same union holds a pointer.
    if (par->ch_layout.order == AV_CHANNEL_ORDER_NATIVE) {
        mChannelLayout = par->ch_layout.u.mask;
        mChannelLayoutSize = f.mChannelsPerFrame;
    }

    qCDebug(lcPlayback) << ">>> STATUS_PLAYFILE";
    mMaxPacketSize[0] = packetSizeUpperBound(par);
    if (mMaxPacketSize[0] == 0)
        qCDebug(lcPlayback) << "AudioFile no kAudioFilePropertyPacketSizeUpperBound";
    qCDebug(lcPlayback) << "In File maxPacket Size" << mMaxPacketSize[0];
    AdjustBuffer(mMaxPacketSize[0], 0);
    qCDebug(lcPlayback) << "FILE __ ASBD Samplerate Max PacketSize" << f.mSampleRate
                        << mMaxPacketSize[0];

    // Only the PCM branch above sets mBytesPerPacket, so MP3 and AAC get packet descriptions even
    // at a constant bit rate.
    mConstantPacketSize = f.mBytesPerPacket != 0 && f.mFramesPerPacket != 0;
    if (!mConstantPacketSize) {
        qCDebug(lcPlayback) << "FILE is VBR";
        // One entry per packet of a read. The loop in ReadData stops at mNumPacketsToRead[0],
        // which keeps its index inside this array.
        mPacketDescs.assign(mNumPacketsToRead[0], AudioPacketDescription());
    }
    mPacketBuffer.assign(mOutBufferSize[0], 0);
    mPacketBufferSize = mOutBufferSize[0];
    mCurrentPacket = 0;
    mPendingSeek = -1;
    mDiscardDecoder = false;

    InitOutputDecoder(par);
    if (mDecoder.isFailed()) {
        closeFile();
        return false;
    }
    // From here on the end of a growing file is waited at.
    mFollow = mGrowing;
    qCDebug(lcPlayback) << "File Open OKAY";
    return true;
}

// Returns the number of packets read, or 0 when there are none, which Start takes as the end. The
// lock covers only the demuxing; decoding and delivery run after it is released.
quint32 MAC_FileRead::ReadData()
{
    quint32 bytes = 0;
    quint32 count = 0;
    bool discard = false;
    {
        QMutexLocker lock(&mFileMutex);
        if (!mAudioFile)
            return 0;
        applyPendingSeek();
        // The end seen while the file was inspected is no end of a file that still grows.
        if (mFollow && mAudioFile->pb)
            mAudioFile->pb->eof_reached = 0;
        const quint32 frameBytes = mDataFormat[0].mBytesPerFrame;
        while (count < mNumPacketsToRead[0]) {
            if (!mHavePending) {
                const int rc = av_read_frame(mAudioFile, mPending);
                // Packets gathered before the end or an error are still decoded and delivered
                // below. At the end of the file the next call then finds nothing and returns 0;
                // any other error also sets mFormatUnusable, which ends the loop in Start.
                if (rc < 0) {
                    if (rc != AVERROR_EOF) {
                        mFormatUnusable = true;
                        qCDebug(lcPlayback)
                            << "Audio File Read Error ++++++++++++++++++++++++++++++++<<<<<<<<<<"
                            << rc;
                        qCDebug(lcPlayback) << "Handle" << mAudioFile << mCurrentPacket;
                    }
                    break;
                }
                mHavePending = true;
            }
            // Packets of other streams, such as a cover picture, and empty ones are dropped.
            if (mPending->stream_index != mStreamIndex || mPending->size <= 0) {
                av_packet_unref(mPending);
                mHavePending = false;
                continue;
            }
            const quint32 size = quint32(mPending->size);
            // With a 40000-byte buffer holding 39500 bytes, an 800-byte packet stays in mPending
            // and opens the next read. If the buffer is still empty, waiting would not help, so it
            // grows to fit the packet.
            if (bytes + size > mPacketBuffer.size()) {
                if (count > 0)
                    break; // keep it for the next read
                mPacketBuffer.resize(size);
                mPacketBufferSize = size;
            }
            std::memcpy(mPacketBuffer.data() + bytes, mPending->data, size);
            if (mConstantPacketSize) {
                // One demuxer packet of PCM holds many frames: 4096 bytes at 4 bytes a frame add
                // 1024. The count may thus pass mNumPacketsToRead[0]; the size check above is what
                // protects the buffer.
                count += frameBytes ? size / frameBytes : 1;
            } else {
                AudioPacketDescription &d = mPacketDescs[count];
                d.mStartOffset = bytes;
                // 0 stands for the format's usual number of frames; MAC_FileWrite then counts
                // mFramesPerPacket.
                d.mVariableFramesInPacket = 0;
                d.mDataByteSize = size;
                ++count;
            }
            bytes += size;
            av_packet_unref(mPending);
            mHavePending = false;
        }
        if (count == 0) {
            qCDebug(lcPlayback) << "AudioFileReadPackets=0 mCurrentPacket" << mCurrentPacket;
            return 0;
        }
        mCurrentPacket += count;
        // Taken under the lock but acted on after it, before Decode, so that nothing left from the
        // old position runs into the first packets of the new one.
        discard = mDiscardDecoder;
        mDiscardDecoder = false;
    }
    if (discard)
        mDecoder.DiscardState();
    if (mDecoder.isFailed())
        return count;
    const AudioPacketDescription *descs = mConstantPacketSize ? nullptr : mPacketDescs.data();
    Decode(bytes, count, mPacketBuffer.data(), descs);
    const double played = mPlayedSeconds;
    // With a length of 180 s and 180.03 s played, a finished file reports 180, while a growing one
    // raises its length to 180.03, which also widens the range Seek accepts.
    if (played != mLastPlayedSeconds) {
        mLastPlayedSeconds = played;
        if (mGrowing && played > mDurationSeconds)
            mDurationSeconds = played; // the file grew past its length at the opening
        else if (played > mDurationSeconds)
            mPlayedSeconds = mDurationSeconds.load();
    }
    // A chunk on which the decoder failed is not handed on as packets either.
    if (mDecoder.isFailed())
        return count;
    AddDataStreamBuffer(mPacketBuffer.data(), bytes, count, descs, KeyPackets);
    return count;
}

void MAC_FileRead::Start()
{
    if (mAudioPlay)
        mAudioPlay->OnStatus(CAudioPlay::StatusReading);
    qCDebug(lcPlayback) << "*** Start File Loop Reset Close Stop Eof";
    auto resetting = [this] { return mAudioPlay && mAudioPlay->mResetting; };
    auto destroying = [this] { return mAudioPlay && mAudioPlay->mDestroying; };
    if (!resetting()) {
        while (!destroying() && !mStop && !mEndOfStream && !mFormatUnusable) {
            // A paused engine reads nothing, but wakes every 100 ms to look at the stop, reset and
            // destroy flags again.
            if (mAudioPlay && mAudioPlay->mPaused) {
                QThread::msleep(100);
            } else if (ReadData() == 0) {
                mEndOfStream = true;
                qCDebug(lcPlayback) << "File Packets=0 EOF";
            }
            if (resetting())
                break;
        }
    }
    qCDebug(lcPlayback) << "Leave File Loop Reset Close Stop Eof" << resetting() << destroying()
                        << bool(mStop) << bool(mEndOfStream);
    // Only a natural end plays out what the decoder still holds; after a stop, reset or destroy it
    // is left undrained.
    if (mEndOfStream && !mStop && !resetting() && !destroying())
        mDecoder.Drain();
    {
        QMutexLocker lock(&mFileMutex);
        closeFile();
    }
    qCDebug(lcPlayback) << "Leave FILEREAD LOOP .....";
}

// True means the target was noted, not that the file has moved. A second call before the next read
// replaces the first.
bool MAC_FileRead::Seek(int seconds)
{
    QMutexLocker lock(&mFileMutex);
    // The target must lie strictly before the end: in a file of 180 s, 179 is accepted and 180
    // refused.
    if (!mAudioFile || seconds < 0 || !(mDurationSeconds > seconds) || mEndOfStream || mStop)
        return false;
    const qint64 frames = qint64(int(mDataFormat[0].mSampleRate)) * seconds;
    const quint32 perPacket = mDataFormat[0].mFramesPerPacket;
    qCDebug(lcPlayback) << "Seek SampleRate Sek FPerPacket" << mDataFormat[0].mSampleRate << seconds
                        << perPacket;
    // Serves only the mCurrentPacket counter; the demuxer is moved by time. 60 s at 44100 Hz are
    // 2646000 frames, or packet 2296 at 1152 frames each.
    qint64 packet = frames;
    if (perPacket > 1) {
        packet = frames / qint64(perPacket);
        qCDebug(lcPlayback) << "Trans Frames->Paket Pk /" << packet;
    }
    mCurrentPacket = packet;
    mPendingSeek = seconds;
    qCDebug(lcPlayback) << "Seek MAC_FileRead In Out" << seconds << packet;
    return true;
}

void MAC_FileRead::applyPendingSeek()
{
    if (mPendingSeek < 0 || !mAudioFile)
        return;
    const int seconds = mPendingSeek;
    // Cleared before the attempt, so a seek that fails is not tried again at each read.
    mPendingSeek = -1;
    const AVStream *stream = mAudioFile->streams[mStreamIndex];
    // Timestamps count from the stream's start_time, not from 0: with a time base of 1/44100 and a
    // start of 1105, 10 s becomes 441000 + 1105 = 442105.
    const qint64 ts = av_rescale_q(qint64(seconds) * AV_TIME_BASE, AVRational {1, AV_TIME_BASE},
                          stream->time_base) +
        (stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0);
    // ts is also the upper limit, so the demuxer lands at or before the target, never after it.
    // The fallback asks for the same with AVSEEK_FLAG_BACKWARD.
    int rc = avformat_seek_file(mAudioFile, mStreamIndex, INT64_MIN, ts, ts, 0);
    if (rc < 0)
        rc = av_seek_frame(mAudioFile, mStreamIndex, ts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) {
        qCDebug(lcPlayback) << "MAC_FileRead: seek to" << seconds << "s failed";
        return;
    }
    // The packet kept back belongs to the old position and would be played first after the jump.
    av_packet_unref(mPending);
    mHavePending = false;
    // Counted at the 44.1 kHz of the engine's output, whatever the file's own rate is.
    mFrameCount = quint64(seconds) * 44100u;
    mPlayedSeconds = double(seconds);
    mDiscardDecoder = true;
}

void MAC_FileRead::Reset()
{
    // Comes before the lock is taken: a read waiting at the end of a growing file holds mFileMutex
    // until growthWaitEnds() lets it go.
    Stop();
    mDecoder.Close(false);
    Init();
    mCurrentPacket = 0;
    QMutexLocker lock(&mFileMutex);
    closeFile();
    mPendingSeek = -1;
}

// The caller holds mFileMutex; it is not taken here because a QMutex is not recursive. May be
// called with nothing open.
void MAC_FileRead::closeFile()
{
    if (mPending)
        av_packet_unref(mPending);
    mHavePending = false;
    mFollow = false;
    if (mAudioFile) {
        // Fetched first, since avformat_close_input frees the format context and sets mAudioFile
        // to null.
        AVIOContext *io = mAudioFile->pb;
        avformat_close_input(&mAudioFile);
        if (mGrowingFd >= 0) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        } else {
            avio_closep(&io);
        }
    }
    // Closed last, because mGrowingFd also tells the branch above which kind of I/O context it has
    // to free.
    if (mGrowingFd >= 0) {
        ::close(mGrowingFd);
        mGrowingFd = -1;
    }
    mStreamIndex = -1;
}

bool MAC_FileRead::openGrowing(const char *path, AVIOContext **io)
{
    mGrowingFd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (mGrowingFd < 0)
        return false;
    mGrowingPath = QFile::decodeName(path);
    // Must be off during probing. Otherwise InitFile, reaching the present end of a short file,
    // would wait there for the writer while holding mFileMutex.
    mFollow = false;
    constexpr int kBufferSize = 32768;
    // Has to come from av_malloc, as FFmpeg may free or replace the buffer itself.
    auto *buffer = static_cast<unsigned char *>(av_malloc(kBufferSize));
    *io = buffer ? avio_alloc_context(buffer, kBufferSize, 0, this, &MAC_FileRead::readGrowing,
                       nullptr, &MAC_FileRead::seekGrowing)
                 : nullptr;
    if (!*io) {
        av_free(buffer);
        ::close(mGrowingFd);
        mGrowingFd = -1;
        return false;
    }
    return true;
}

// A pause is not among the reasons: ending the wait reports an end of file, which would finish
// playback instead of holding it.
bool MAC_FileRead::growthWaitEnds() const
{
    return mStop || (mAudioPlay && (mAudioPlay->mDestroying || mAudioPlay->mResetting));
}

// FFmpeg's read callback: returns at least one byte, or a negative code, with AVERROR_EOF rather
// than 0 for the end. It may return fewer bytes than asked for.
int MAC_FileRead::readGrowing(void *opaque, uint8_t *buffer, int size)
{
    auto *self = static_cast<MAC_FileRead *>(opaque);
    for (;;) {
        const ssize_t n = ::read(self->mGrowingFd, buffer, size_t(size));
        if (n > 0)
            return int(n);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return AVERROR(errno);
        }
        // Reached when read() gave 0 bytes, the present end of the file.
        if (!self->mFollow || self->growthWaitEnds())
            return AVERROR_EOF;
        if (!MAC_FileWrite::isWriting(self->mGrowingPath)) {
            // The writer may have added its last bytes between the read and the look.
            const ssize_t last = ::read(self->mGrowingFd, buffer, size_t(size));
            // If this look does find bytes, the end is reported by a later call, once nothing more
            // is left.
            return last > 0 ? int(last) : AVERROR_EOF;
        }
        QThread::msleep(kGrowthPollMs);
    }
}

int64_t MAC_FileRead::seekGrowing(void *opaque, int64_t offset, int whence)
{
    auto *self = static_cast<MAC_FileRead *>(opaque);
    // A question about the size, which must not move the position. The answer is the size at this
    // moment and grows with the file.
    if (whence & AVSEEK_SIZE) {
        struct stat info;
        return ::fstat(self->mGrowingFd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own flag and unknown to lseek, so it is masked out, leaving the
    // plain whence value.
    const off_t at = ::lseek(self->mGrowingFd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

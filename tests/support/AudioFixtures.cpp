/*
 * Builds small audio files and byte streams in memory or on disk: encoded tones, WAV data,
 * containers, tags and bytes that are no audio. encodeTone drives the libavcodec encoder and hands
 * each packet to a callback; the MP3 and ADTS builders append those packets to a byte array, while
 * the M4A and Matroska writers keep clones until the encoder's parameters can be copied into the
 * stream. Both container writers end in closeContainer, which frees the container and the encoder
 * on success and failure alike. The tag, Ogg and info frame builders lay out their bytes by hand
 * and need no encoder.
 */
#include "AudioFixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace velmora::test
{

// Adds up the sizes of the packets before this one. With sizes 417, 418 and 418, index 2 gives
// 835. An index past the end gives the total size, and 0 or less gives 0.
int EncodedAudio::offsetOf(int index) const
{
    int offset = 0;
    for (int i = 0; i < index && i < packetSizes.size(); ++i)
        offset += packetSizes[i];
    return offset;
}

namespace
{

// The sample depends only on its absolute index, so the tone runs on without a jump from one
// encoder frame to the next. Channel 0 has a different pitch from the others, which makes swapped
// or mixed channels detectable. Half amplitude leaves room before clipping.
float toneSample(qint64 n, int channel, int rate)
{
    const double f = channel == 0 ? 440.0 : 660.0;
    return float(0.5 * std::sin(2.0 * M_PI * f * double(n) / double(rate)));
}

QByteArray adtsHeader(int payload, int rateIndex, int channels)
{
    // The length field counts the 7 header bytes too. It has 13 bits, so header and payload
    // together must stay below 8192.
    const int length = payload + 7;
    QByteArray h(7, '\0');
    auto *p = reinterpret_cast<uchar *>(h.data());
    p[0] = 0xFF;
    p[1] = 0xF1; // MPEG-4, layer 0, no CRC
    // The channel count takes three bits, split across two bytes: the top bit here, the lower two
    // at the head of the next byte.
    p[2] = uchar((1 << 6) | (rateIndex << 2) | ((channels >> 2) & 1)); // AAC LC
    p[3] = uchar(((channels & 3) << 6) | ((length >> 11) & 3));
    // The length is spread over three bytes as 2, 8 and 3 bits. For a payload of 371 it is 378: 0
    // in the first, 47 here and 2 in the next, since 47 * 8 + 2 = 378.
    p[4] = uchar((length >> 3) & 0xFF);
    p[5] = uchar(((length & 7) << 5) | 0x1F);
    p[6] = 0xFC;
    return h;
}

// The position in the table is the index the ADTS header stores, so the order must not change:
// 44100 gives 4. A rate that ADTS has no index for gives -1.
int adtsRateIndex(int rate)
{
    static const int rates[] = {
        96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
    for (int i = 0; i < 13; ++i)
        if (rates[i] == rate)
            return i;
    return -1;
}

// Encodes the tone with `codec`; every packet goes to `sink`.
template<typename Sink>
bool encodeTone(const AVCodec *codec, double seconds, int rate, int channels, int kbits,
    AVCodecContext **contextOut, Sink sink)
{
    // The encoder is looked up by name and may be absent from the installed libavcodec. The
    // callers then report failure through their result.
    if (!codec)
        return false;
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = rate;
    av_channel_layout_default(&ctx->ch_layout, channels);
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->bit_rate = qint64(kbits) * 1000;
    // Only callers that write a container ask for the context. The flag puts the codec setup into
    // the context's extradata, from where it reaches the stream parameters, instead of into the
    // packets.
    if (contextOut)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return false;
    }
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    const qint64 total = qint64(seconds * rate);
    // Some encoders set no fixed frame size and accept any number of samples; 1152 is then used as
    // the block size.
    const int frameSize = ctx->frame_size > 0 ? ctx->frame_size : 1152;
    bool ok = true;
    // Takes out all packets that are ready. The packet is released right after the callback, so a
    // sink that wants to keep it has to copy or clone it.
    auto drain = [&] {
        while (avcodec_receive_packet(ctx, packet) == 0) {
            sink(packet, ctx);
            av_packet_unref(packet);
        }
    };
    for (qint64 start = 0; start < total && ok; start += frameSize) {
        // The last frame may be shorter. One second at 44100 Hz with 1024 samples a frame gives 43
        // full frames and one of 68.
        const int n = int(qMin<qint64>(frameSize, total - start));
        // av_frame_unref below resets all fields, so sample count, format and layout are set anew
        // each time. av_frame_get_buffer needs them to work out the buffer size.
        frame->nb_samples = n;
        frame->format = ctx->sample_fmt;
        frame->sample_rate = rate;
        av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0) {
            ok = false;
            break;
        }
        for (int c = 0; c < channels; ++c) {
            auto *out = reinterpret_cast<float *>(frame->data[c]);
            for (int i = 0; i < n; ++i)
                out[i] = toneSample(start + i, c, rate);
        }
        // Timestamps count samples, so they advance by the frame size.
        frame->pts = start;
        ok = avcodec_send_frame(ctx, frame) >= 0;
        av_frame_unref(frame);
        // Emptying the encoder after each frame keeps it ready to accept the next one.
        drain();
    }
    // A null frame tells the encoder that the input has ended. It then releases the packets it
    // still holds back; without this the end of the tone would be lost.
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    // Once the encoder was opened, a caller that asked for the context owns it and must free it,
    // even if the result is false. If opening failed, the caller's pointer is left unchanged.
    if (contextOut)
        *contextOut = ctx;
    else
        avcodec_free_context(&ctx);
    return ok;
}

// Writes the trailer when all went well, then closes and frees the container and the encoder.
bool closeContainer(AVFormatContext *fmt, AVCodecContext **ctx, bool ok)
{
    // The trailer may only follow a header that was written, which is why the callers pass the
    // result of all steps before.
    if (ok)
        ok = av_write_trailer(fmt) >= 0;
    // The file is still unopened if encoding or avio_open failed. Where it is open, it is closed
    // after the trailer and before the context that holds it is freed.
    if (fmt->pb)
        avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    avcodec_free_context(ctx);
    return ok;
}

} // namespace

namespace AudioFixtures
{

EncodedAudio encodeMp3(double seconds, int sampleRate, int channels, int kbits)
{
    EncodedAudio out;
    out.sampleRate = sampleRate;
    out.channels = channels;
    // A Layer 3 frame has 1152 samples in MPEG-1, whose rates start at 32000 Hz, and 576 at the
    // lower rates of MPEG-2.
    out.framesPerPacket = sampleRate >= 32000 ? 1152 : 576;
    out.ok = encodeTone(avcodec_find_encoder_by_name("libmp3lame"), seconds, sampleRate, channels,
        kbits, nullptr, [&](const AVPacket *p, AVCodecContext *) {
            out.bytes.append(reinterpret_cast<const char *>(p->data), p->size);
            out.packetSizes.append(p->size);
        });
    return out;
}

EncodedAudio encodeAdts(double seconds, int sampleRate, int channels, int kbits)
{
    EncodedAudio out;
    out.sampleRate = sampleRate;
    out.channels = channels;
    out.framesPerPacket = 1024;
    const int rateIndex = adtsRateIndex(sampleRate);
    // Without a rate index no valid header can be built, so the result comes back without data.
    if (rateIndex < 0)
        return out;
    out.ok = encodeTone(avcodec_find_encoder_by_name("aac"), seconds, sampleRate, channels, kbits,
        nullptr, [&](const AVPacket *p, AVCodecContext *) {
            // The encoder gives raw AAC, so each packet gets its own header. The recorded size
            // includes these 7 bytes, which keeps offsetOf pointing at header starts.
            out.bytes.append(adtsHeader(p->size, rateIndex, channels));
            out.bytes.append(reinterpret_cast<const char *>(p->data), p->size);
            out.packetSizes.append(p->size + 7);
        });
    return out;
}

QByteArray wav(double seconds, int sampleRate, int channels, bool asFloat)
{
    const qint64 frames = qint64(seconds * sampleRate);
    const int bytesPerSample = asFloat ? 4 : 2;
    const qint64 dataBytes = frames * channels * bytesPerSample;
    QByteArray out(44, '\0');
    auto *h = reinterpret_cast<uchar *>(out.data());
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the data. One
    // second of 16-bit stereo at 8000 Hz has 32000 data bytes and stores 32036.
    qToLittleEndian<quint32>(quint32(36 + dataBytes), h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    // Format code 3 is IEEE float, 1 is integer PCM.
    qToLittleEndian<quint16>(asFloat ? 3 : 1, h + 20);
    qToLittleEndian<quint16>(quint16(channels), h + 22);
    qToLittleEndian<quint32>(quint32(sampleRate), h + 24);
    qToLittleEndian<quint32>(quint32(sampleRate * channels * bytesPerSample), h + 28);
    qToLittleEndian<quint16>(quint16(channels * bytesPerSample), h + 32);
    qToLittleEndian<quint16>(quint16(bytesPerSample * 8), h + 34);
    std::memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(quint32(dataBytes), h + 40);
    // May move the buffer, so h must not be used from here on. All header fields are filled in
    // before.
    out.reserve(int(44 + dataBytes));
    for (qint64 n = 0; n < frames; ++n) {
        for (int c = 0; c < channels; ++c) {
            const float s = toneSample(n, c, sampleRate);
            if (asFloat) {
                char b[4];
                qToLittleEndian<float>(s, b);
                out.append(b, 4);
            } else {
                char b[2];
                qToLittleEndian<qint16>(qint16(s * 32767.0f), b);
                out.append(b, 2);
            }
        }
    }
    return out;
}

bool writeM4a(const QString &path, double seconds, int sampleRate, int channels)
{
    // The packets are collected first because the stream parameters come from the encoder context,
    // which encodeTone hands over only when it is done. The header can't be written before that.
    AVFormatContext *fmt = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (avformat_alloc_output_context2(&fmt, nullptr, "ipod", file.constData()) < 0)
        return false;
    AVStream *stream = avformat_new_stream(fmt, nullptr);
    AVCodecContext *ctx = nullptr;
    QList<AVPacket *> packets;
    const bool encoded =
        encodeTone(avcodec_find_encoder_by_name("aac"), seconds, sampleRate, channels, 128, &ctx,
            [&](const AVPacket *p, AVCodecContext *) { packets.append(av_packet_clone(p)); });
    bool ok = encoded && ctx && stream;
    if (ok) {
        avcodec_parameters_from_context(stream->codecpar, ctx);
        // Only a wish: avformat_write_header may choose another time base. The packets are
        // therefore rescaled to stream->time_base after the header has been written.
        stream->time_base = AVRational {1, sampleRate};
        ok = avio_open(&fmt->pb, file.constData(), AVIO_FLAG_WRITE) >= 0;
    }
    if (ok)
        ok = avformat_write_header(fmt, nullptr) >= 0;
    // Goes through all clones even after an error, because each one has to be freed.
    for (AVPacket *p : packets) {
        if (ok) {
            p->stream_index = stream->index;
            av_packet_rescale_ts(p, ctx->time_base, stream->time_base);
            // Takes over the packet's data, so av_packet_free below has just the emptied packet
            // left to free.
            ok = av_interleaved_write_frame(fmt, p) >= 0;
        }
        av_packet_free(&p);
    }
    return closeContainer(fmt, &ctx, ok);
}

// Returns the number of AAC packets written, or 0 if any step failed. The A-law stream is added
// first, so a reader that simply takes the first audio track gets A-law and not AAC.
int writeMkvAlawThenAac(const QString &path, double seconds)
{
    AVFormatContext *fmt = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (avformat_alloc_output_context2(&fmt, nullptr, "matroska", file.constData()) < 0)
        return 0;
    AVStream *alaw = avformat_new_stream(fmt, nullptr);
    // No encoder is used for this track, so its parameters are set by hand: one channel with one
    // byte per sample.
    alaw->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    alaw->codecpar->codec_id = AV_CODEC_ID_PCM_ALAW;
    alaw->codecpar->sample_rate = 8000;
    av_channel_layout_default(&alaw->codecpar->ch_layout, 1);
    alaw->codecpar->bits_per_coded_sample = 8;
    alaw->codecpar->block_align = 1;
    alaw->time_base = AVRational {1, 8000};
    AVStream *aac = avformat_new_stream(fmt, nullptr);
    AVCodecContext *ctx = nullptr;
    QList<AVPacket *> packets;
    bool ok = encodeTone(avcodec_find_encoder_by_name("aac"), seconds, 44100, 2, 128, &ctx,
        [&](const AVPacket *p, AVCodecContext *) { packets.append(av_packet_clone(p)); });
    if (ok) {
        avcodec_parameters_from_context(aac->codecpar, ctx);
        aac->time_base = AVRational {1, 44100};
        ok = avio_open(&fmt->pb, file.constData(), AVIO_FLAG_WRITE) >= 0 &&
            avformat_write_header(fmt, nullptr) >= 0;
    }
    int written = 0;
    qint64 alawPts = 0;
    for (AVPacket *p : packets) {
        if (ok) {
            // About as much A-law as AAC, so both tracks run side by side.
            AVPacket *a = av_packet_alloc();
            // At 8000 Hz, 185 one-byte samples last 23.1 ms; an AAC packet of 1024 samples at
            // 44100 Hz lasts 23.2 ms.
            av_new_packet(a, 185);
            std::memset(a->data, 0x55, 185);
            a->stream_index = alaw->index;
            // alawPts counts samples and is rescaled from the start each time, so rounding to the
            // container's time base doesn't add up over the packets.
            a->pts = a->dts = av_rescale_q(alawPts, AVRational {1, 8000}, alaw->time_base);
            a->duration = av_rescale_q(185, AVRational {1, 8000}, alaw->time_base);
            alawPts += 185;
            ok = av_interleaved_write_frame(fmt, a) >= 0;
            av_packet_free(&a);
            p->stream_index = aac->index;
            av_packet_rescale_ts(p, ctx->time_base, aac->time_base);
            ok = ok && av_interleaved_write_frame(fmt, p) >= 0;
            ++written;
        }
        av_packet_free(&p);
    }
    // The trailer counts as well: if it can't be written, the result is 0 even though packets went
    // out.
    return closeContainer(fmt, &ctx, ok) ? written : 0;
}

QByteArray id3Tag(int paddingBytes)
{
    QByteArray frame("TIT2");
    // The explicit length keeps the leading zero byte, which marks the text as ISO-8859-1. With
    // the ten letters and the space's place among them, that makes 11 bytes.
    const QByteArray title = QByteArray("\0Test title", 11);
    char size[4];
    qToBigEndian<quint32>(quint32(title.size()), size);
    frame.append(size, 4);
    frame.append("\0\0", 2);
    frame.append(title);
    const int body = frame.size() + paddingBytes;
    QByteArray tag("ID3\x03\x00\x00", 6);
    // The tag size uses 7 bits per byte, so no size byte can look like part of a frame sync. With
    // 107 padding bytes the body is 21 + 107 = 128, stored as 0, 0, 1, 0. The frame size above is
    // a plain 32-bit number, as ID3v2.3 has it.
    tag.append(char((body >> 21) & 0x7F));
    tag.append(char((body >> 14) & 0x7F));
    tag.append(char((body >> 7) & 0x7F));
    tag.append(char(body & 0x7F));
    tag.append(frame);
    // Padding of 0xFF bytes would look like frame syncs; real padding is zeros.
    tag.append(QByteArray(paddingBytes, '\0'));
    return tag;
}

QByteArray junk(int bytes)
{
    QByteArray out;
    out.reserve(bytes);
    const QByteArray text("This is not audio. <html><body>lorem ipsum</body></html>\n");
    while (out.size() < bytes)
        out.append(text);
    // The text is added whole and then cut, so the result has exactly the length asked for.
    out.truncate(bytes);
    return out;
}

QByteArray ogg(int bytes)
{
    QByteArray out;
    while (out.size() < bytes) {
        QByteArray page("OggS\0\x02", 6);
        // Filler for the header fields from the granule position to the checksum. One segment of
        // 100 bytes follows, so a page has 128 bytes in all.
        page.append(QByteArray(20, '\x01'));
        page.append(char(1));
        page.append(char(100));
        page.append(QByteArray(100, 'v'));
        out.append(page);
    }
    // May cut the last page short: 300 bytes are two whole pages and 44 bytes of a third.
    out.truncate(bytes);
    return out;
}

// Turns the header of a real frame into a silent-looking frame that carries an info tag.
// firstFrame must start with an MPEG-1 Layer 3 header, and tag must have four characters.
QByteArray mp3InfoFrame(const QByteArray &firstFrame, const char *tag, int kbits)
{
    static const int kMpeg1Layer3Kbits[15] = {
        0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kMpeg1Rates[3] = {44100, 48000, 32000};
    int index = 1;
    // Picks the first bit rate that is not below kbits: 128 gives index 9, 100 gives index 8
    // (112), and anything above 320 stays at 14.
    while (index < 14 && kMpeg1Layer3Kbits[index] < kbits)
        ++index;
    QByteArray frame = firstFrame.left(4);
    // The bit rate index, the frame's own sample rate, no padding.
    frame[2] = char((index << 4) | (uchar(frame[2]) & 0x0C));
    const int rate = kMpeg1Rates[(uchar(frame[2]) >> 2) & 3];
    // Frame length of MPEG-1 Layer 3 without padding: 128 kbit/s at 44100 Hz gives 417 bytes. The
    // shortest possible here is 96, so the tag and its numbers, which end by byte 54, always fit.
    const int length = 144 * kMpeg1Layer3Kbits[index] * 1000 / rate;
    frame.append(QByteArray(length - 4, '\0'));
    const bool mono = (uchar(frame[3]) >> 6) == 3;
    // A cleared protection bit means that two CRC bytes follow the header.
    const int crc = (uchar(frame[1]) & 1) ? 0 : 2;
    // VBRI has a fixed place, 32 bytes after the header. Other tags come after the side
    // information, whose size depends on the channel mode: offset 21 for mono and 36 otherwise,
    // without a CRC.
    const int at = qstrcmp(tag, "VBRI") == 0 ? 36 : 4 + crc + (mono ? 17 : 32);
    frame.replace(at, 4, tag, 4);
    // Flags or version, then a frame count and a byte count that a player would believe.
    char numbers[12];
    qToBigEndian<quint32>(3, numbers);
    qToBigEndian<quint32>(2583, numbers + 4);
    qToBigEndian<quint32>(1080000, numbers + 8);
    frame.replace(at + 4, 12, numbers, 12);
    return frame;
}

QByteArray id3v1Trailer(const QByteArray &title)
{
    QByteArray trailer("TAG");
    // Each field has a fixed width, so a longer title is cut and a shorter one filled with zeros.
    // The whole trailer must be 128 bytes, because readers look for "TAG" that far from the end.
    trailer.append(title.left(30).leftJustified(30, '\0'));
    trailer.append(QByteArray("Artist").leftJustified(30, '\0'));
    trailer.append(QByteArray("Album").leftJustified(30, '\0'));
    trailer.append("2024");
    trailer.append(QByteArray(30, '\0'));
    trailer.append(char(0xFF)); // no genre
    return trailer;
}

QByteArray id3v2Utf16Title(const QString &title)
{
    // Encoding byte 1 means UTF-16 with a byte order mark; FF FE announces the low byte first, the
    // order the loop writes.
    QByteArray text("\x01\xFF\xFE", 3);
    for (const QChar c : title) {
        text.append(char(c.unicode() & 0xFF));
        text.append(char(c.unicode() >> 8));
    }
    QByteArray frame("TIT2");
    char size[4];
    qToBigEndian<quint32>(quint32(text.size()), size);
    frame.append(size, 4);
    frame.append("\0\0", 2);
    frame.append(text);
    // The size includes the 64 zero bytes of padding but not the tag's own 10-byte header. The
    // title "AB" gives 7 bytes of text, a frame of 17 and a body of 81.
    const int body = frame.size() + 64;
    QByteArray tag("ID3\x03\x00\x00", 6);
    tag.append(char((body >> 21) & 0x7F));
    tag.append(char((body >> 14) & 0x7F));
    tag.append(char((body >> 7) & 0x7F));
    tag.append(char(body & 0x7F));
    tag.append(frame);
    tag.append(QByteArray(64, '\0'));
    return tag;
}

// Replaces an existing file. A short write counts as failure too.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A file that can't be opened gives an empty array, just like an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace AudioFixtures
} // namespace velmora::test

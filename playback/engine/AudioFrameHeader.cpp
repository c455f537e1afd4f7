/*
 * Turns the first bytes of an MPEG audio or ADTS frame into its format and byte length, which lets
 * a caller step from one frame to the next. parse() checks the sync bits and picks parseMpeg() or
 * parseAdts(). Both set the kind last, so a rejected header comes back as a default object that
 * isValid() refuses. No state is kept between calls; sameStream() compares two results.
 */
#include "playback/engine/AudioFrameHeader.h"

namespace
{

// kbit/s by [MPEG-1 ? 0 : 1][layer - 1][index]
const int kMpegBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};

const int kMpegSampleRates[3] = {44100, 48000, 32000};

const int kAdtsSampleRates[13] = {
    96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

AudioFrameHeader parseMpeg(const uint8_t *p)
{
    AudioFrameHeader h;
    const int versionBits = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitRateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    const int mode = p[3] >> 6;
    const int emphasis = p[3] & 3;
    // Free-format bit rates have no length in the header; they are not stream material here.
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 ||
        rateIndex == 3 || emphasis == 2)
        return h;

    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    // MPEG-2 halves and MPEG-2.5 quarters the MPEG-1 rates: 44100 becomes 22050 or 11025.
    const int shift = h.version == 1 ? 0 : h.version == 2 ? 1 : 2;
    h.sampleRate = kMpegSampleRates[rateIndex] >> shift;
    h.sampleRateIndex = rateIndex;
    h.bitRate = kMpegBitRates[h.version == 1 ? 0 : 1][h.layer - 1][bitRateIndex] * 1000;
    h.channelConfig = mode;
    h.channels = mode == 3 ? 1 : 2;
    if (h.layer == 1) {
        // Layer 1 counts in slots of four bytes, so the padding slot is added before the
        // multiplication.
        h.frameLength = (12 * h.bitRate / h.sampleRate + padding) * 4;
        h.framesPerPacket = 384;
    } else if (h.layer == 2) {
        h.frameLength = 144 * h.bitRate / h.sampleRate + padding;
        h.framesPerPacket = 1152;
    } else {
        // Version 1 at 128000 bit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418
        // with padding. The other versions carry half the samples, hence half the factor.
        const int factor = h.version == 1 ? 144 : 72;
        h.frameLength = factor * h.bitRate / h.sampleRate + padding;
        h.framesPerPacket = h.version == 1 ? 1152 : 576;
    }
    h.kind = AudioFrameHeader::MpegAudio;
    return h;
}

AudioFrameHeader parseAdts(const uint8_t *p)
{
    AudioFrameHeader h;
    const bool protectionAbsent = p[1] & 1;
    const int rateIndex = (p[2] >> 2) & 0xF;
    const int channelConfig = ((p[2] & 1) << 2) | (p[3] >> 6);
    const int frameLength = ((p[3] & 3) << 11) | (p[4] << 3) | (p[5] >> 5);
    const int blocks = (p[6] & 3) + 1;
    const int headerLength = protectionAbsent ? 7 : 9;
    // Indexes 13 to 15 would read past the rate table, and a frame must be longer than its own
    // header.
    if (rateIndex >= 13 || frameLength <= headerLength)
        return h;

    h.version = (p[1] & 0x08) ? 2 : 4;
    h.profile = p[2] >> 6;
    h.sampleRateIndex = rateIndex;
    h.sampleRate = kAdtsSampleRates[rateIndex];
    h.channelConfig = channelConfig;
    // Configuration 0 describes the channels in the payload; stereo is the usual case.
    h.channels = channelConfig == 0 ? 2 : channelConfig == 7 ? 8 : channelConfig;
    h.frameLength = frameLength;
    h.framesPerPacket = 1024 * blocks;
    h.kind = AudioFrameHeader::Adts;
    return h;
}

} // namespace

bool AudioFrameHeader::sameStream(const AudioFrameHeader &o) const
{
    if (kind != o.kind || kind == None)
        return false;
    // Bit rate and frame length are left out because they may differ from frame to frame.
    // Comparing channels instead of the mode lets stereo and joint stereo frames match.
    if (kind == MpegAudio)
        return version == o.version && layer == o.layer && sampleRate == o.sampleRate &&
            channels == o.channels;
    return version == o.version && profile == o.profile && sampleRateIndex == o.sampleRateIndex &&
        channelConfig == o.channelConfig;
}

AudioFrameHeader AudioFrameHeader::parse(const uint8_t *p, size_t available)
{
    if (available < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return AudioFrameHeader();
    // The mask ignores the version and protection bits but needs layer bits of zero, which
    // parseMpeg() rejects: 0xF1 goes to ADTS, 0xFB to MPEG.
    if ((p[1] & 0xF6) == 0xF0) {
        // parseAdts() reads up to p[6], whereas parseMpeg() needs only four bytes.
        if (available < 7)
            return AudioFrameHeader();
        return parseAdts(p);
    }
    return parseMpeg(p);
}

#pragma once

#include <cstddef>
#include <cstdint>

// One frame header of an MPEG audio (layers 1 to 3) or ADTS AAC stream, read from raw bytes.
// Streams are recognised by these headers, so the reader knows the format before any decoder
// exists, and a recording can start exactly at a frame.
struct AudioFrameHeader {
    enum Kind { None, MpegAudio, Adts };

    Kind kind = None;
    int version = 0; // MPEG audio: 1, 2 or 25 (2.5); ADTS: 4 or 2 (the ID bit)
    int layer = 0; // MPEG audio: 1 to 3; ADTS: 0
    int sampleRate = 0; // Hz
    int channels = 0;
    int frameLength = 0; // bytes, header included
    int framesPerPacket = 0; // samples per channel that one packet decodes to
    int bitRate = 0; // bit/s as the header states it (MPEG audio only)
    int profile = 0; // ADTS: audio object type - 1
    int sampleRateIndex = 0;
    int channelConfig = 0; // ADTS channel configuration, MPEG channel mode

    bool isValid() const { return kind != None; }
    // True when two headers belong to the same stream (a following frame confirms a sync).
    bool sameStream(const AudioFrameHeader &other) const;

    // Bytes needed to read a header of either kind.
    static constexpr size_t kMaxHeaderBytes = 7;
    // Reads the header at p; an invalid or incomplete one gives kind None.
    static AudioFrameHeader parse(const uint8_t *p, size_t available);
};

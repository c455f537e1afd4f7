#pragma once

#include <cstdint>

// The small vocabulary the engine, its readers and its output devices share to describe audio
// data: what format the bytes behind a data key have, and where each packet of a chunk lies.
// Plain records, written by the engine's reader before the data flows and read by the devices.

constexpr uint32_t audioFourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
        (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

namespace AudioFormatId
{
constexpr uint32_t LinearPcm = audioFourCC('l', 'p', 'c', 'm');
constexpr uint32_t Mp3 = audioFourCC('.', 'm', 'p', '3');
constexpr uint32_t Aac = audioFourCC('a', 'a', 'c', ' ');
} // namespace AudioFormatId

namespace AudioFormatFlag
{
constexpr uint32_t IsFloat = 1u << 0;
constexpr uint32_t IsBigEndian = 1u << 1;
constexpr uint32_t IsSignedInteger = 1u << 2;
constexpr uint32_t IsPacked = 1u << 3;
constexpr uint32_t IsNonInterleaved = 1u << 5;
} // namespace AudioFormatFlag

// Format of the data behind one data key. For compressed formats the byte fields are 0 and
// mFramesPerPacket gives the frames one packet decodes to (1152 for MP3 layer 3, 1024 for AAC).
struct AudioFormatDescription {
    double mSampleRate = 0.0;
    uint32_t mFormatID = 0;
    uint32_t mFormatFlags = 0;
    uint32_t mBytesPerPacket = 0;
    uint32_t mFramesPerPacket = 0;
    uint32_t mBytesPerFrame = 0;
    uint32_t mChannelsPerFrame = 0;
    uint32_t mBitsPerChannel = 0;
    uint32_t mReserved = 0;
};

// Where one packet of a chunk lies: offset from the chunk's start and its size in bytes.
struct AudioPacketDescription {
    int64_t mStartOffset = 0;
    uint32_t mVariableFramesInPacket = 0;
    uint32_t mDataByteSize = 0;
};

// What every PCM device (data key 1) receives: interleaved stereo 32-bit float at 44.1 kHz.
inline AudioFormatDescription engineOutputFormat()
{
    AudioFormatDescription f;
    f.mSampleRate = 44100.0;
    f.mFormatID = AudioFormatId::LinearPcm;
    f.mFormatFlags = AudioFormatFlag::IsFloat | AudioFormatFlag::IsPacked;
    f.mBytesPerPacket = 8;
    f.mFramesPerPacket = 1;
    f.mBytesPerFrame = 8;
    f.mChannelsPerFrame = 2;
    f.mBitsPerChannel = 32;
    f.mReserved = 0;
    return f;
}

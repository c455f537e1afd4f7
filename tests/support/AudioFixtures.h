#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmora::test
{

// Small audio material made in-process from a generated tone, so no binary fixture is needed.
//
//   auto mp3 = AudioFixtures::encodeMp3(2.0);           // 2 s, 44.1 kHz stereo, 128 kbit/s
//   server.setRoute("/live", StreamServer::Response::audio(mp3.bytes));
//
// Encoding needs FFmpeg's libmp3lame (MP3) and native aac encoder; `ok` is false without them.
struct EncodedAudio {
    bool ok = false;
    QByteArray bytes; // the frames end to end (MP3 frames, or ADTS frames for AAC)
    QList<int> packetSizes; // size of every frame, in order
    int sampleRate = 0;
    int channels = 0;
    int framesPerPacket = 0; // samples per channel one frame decodes to
    // Samples per channel the frames decode to.
    qint64 decodedFrames() const { return qint64(packetSizes.size()) * framesPerPacket; }
    // Offset of frame `index` in `bytes`.
    int offsetOf(int index) const;
};

namespace AudioFixtures
{

// A 440 Hz tone (660 Hz on the right channel) at half scale.
EncodedAudio encodeMp3(double seconds, int sampleRate = 44100, int channels = 2, int kbits = 128);
EncodedAudio encodeAdts(double seconds, int sampleRate = 44100, int channels = 2, int kbits = 128);
// A RIFF/WAVE file of 16-bit samples (or 32-bit float) of the same tone.
QByteArray wav(double seconds, int sampleRate = 44100, int channels = 2, bool asFloat = false);
// The same tone in an MP4 (.m4a) container with AAC, written to `path`. False on failure.
bool writeM4a(const QString &path, double seconds, int sampleRate = 44100, int channels = 2);
// A Matroska file with two audio tracks: A-law samples first (a format the engine does not
// decode), then the AAC tone. Returns the AAC frames written (0 on failure).
int writeMkvAlawThenAac(const QString &path, double seconds);
// A syntactically valid ID3v2.3 tag with `paddingBytes` bytes of padding.
QByteArray id3Tag(int paddingBytes = 300);
// Bytes that are no audio format at all (text-like, never a frame sync).
QByteArray junk(int bytes);
// The start of an Ogg stream: pages with the capture pattern and arbitrary content.
QByteArray ogg(int bytes);
// The silent frame an MP3 encoder writes before a file's audio to describe it: `tag` is
// "Xing", "Info" or "VBRI". It has the sample rate, mode and protection of `firstFrame` (an
// MPEG-1 layer 3 frame) and the bit rate `kbits`.
QByteArray mp3InfoFrame(const QByteArray &firstFrame, const char *tag, int kbits = 64);
// A song's ID3v1 trailer: 128 bytes from "TAG" on.
QByteArray id3v1Trailer(const QByteArray &title);
// An ID3v2.3 tag with a UTF-16 title: its byte-order mark reads like a frame sync.
QByteArray id3v2Utf16Title(const QString &title);
bool writeFile(const QString &path, const QByteArray &data);
QByteArray readFile(const QString &path);

} // namespace AudioFixtures
} // namespace velmora::test

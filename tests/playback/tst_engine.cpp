/*
 * Checks the playback engine on two levels. The parser tests feed bytes straight to an
 * AudioStreamParser in reads of chosen sizes and compare the packets with the frame sizes the
 * encoder noted. The engine tests serve the same kind of audio from a local stream server, attach
 * capture devices that take decoded sound or encoded packets, and read the order of statuses from
 * the owner probe in the EngineRig. Devices and server are declared before the rig, so they
 * outlive the engine. Tests that need encoded audio are skipped when the encoder is not available.
 */
#include "AudioFixtures.h"
#include "EngineTestKit.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "playback/CAudioPlay.h"
#include "playback/engine/AudioStreamParser.h"
#include "playback/engine/MAC_HTTPRead.h"

#include <QElapsedTimer>
#include <QtEndian>

#include <cmath>
#include <memory>
#include <thread>

using namespace velmora::test;

namespace
{

// Any codec name other than "aac" gives MP3. The result can be used only after its ok flag has
// been checked.
EncodedAudio encoded(const QString &codec, double seconds, int rate = 44100, int channels = 2)
{
    return codec == QLatin1String("aac") ? AudioFixtures::encodeAdts(seconds, rate, channels)
                                         : AudioFixtures::encodeMp3(seconds, rate, channels);
}

// Collects what a parser hands out.
struct ParsedPackets {
    QList<QByteArray> packets;
    QList<int> chunkPacketCounts;
    bool ready = false;
    bool notAudio = false;
    quint32 formatId = 0;
    quint32 bitRateAtReady = 0;
    // Kept apart from the packets because PCM has no frame boundaries to compare; only the run of
    // bytes counts.
    QByteArray pcm; // linear PCM comes without packet descriptions

    // The parser knows plain functions and an opaque pointer, so self has to be the ParsedPackets
    // given to its constructor. Format and bit rate are read at the moment the parser becomes
    // ready, to catch values that would be right only later.
    static void onProperty(void *self, AudioStreamParser *parser, int property)
    {
        auto *p = static_cast<ParsedPackets *>(self);
        if (property == AudioStreamParser::ReadyToProducePackets) {
            p->ready = true;
            p->formatId = parser->DataFormat().mFormatID;
            p->bitRateAtReady = parser->BitRateValue();
        }
    }
    static void onPackets(void *self, quint32 bytes, quint32 count, const void *data,
        const AudioPacketDescription *descs)
    {
        auto *p = static_cast<ParsedPackets *>(self);
        p->chunkPacketCounts.append(int(count));
        if (!descs) {
            p->pcm.append(static_cast<const char *>(data), int(bytes));
            return;
        }
        // Each description gives a packet's place inside this one block of data. The bytes are
        // copied, so the packets stay valid after the callback returns.
        for (quint32 i = 0; i < count; ++i)
            p->packets.append(QByteArray(static_cast<const char *>(data) + descs[i].mStartOffset,
                int(descs[i].mDataByteSize)));
    }
    QByteArray joined() const
    {
        QByteArray all;
        for (const QByteArray &p : packets)
            all += p;
        return all;
    }
};

// Feeds the bytes in reads of the given size, the last one shorter: 2500 bytes in reads of 1000
// arrive as 1000, 1000 and 500. The size must be above zero or the loop would not advance. A
// NotAudio answer is remembered but does not end the feeding, so the result also shows what the
// parser does with bytes that follow it.
ParsedPackets parseInChunks(const QByteArray &bytes, int chunk)
{
    ParsedPackets out;
    AudioStreamParser parser(&out, &ParsedPackets::onProperty, &ParsedPackets::onPackets);
    for (int pos = 0; pos < bytes.size(); pos += chunk) {
        if (parser.ParseBytes(bytes.constData() + pos,
                quint32(qMin(chunk, int(bytes.size()) - pos))) == AudioStreamParser::NotAudio)
            out.notAudio = true;
    }
    // The end of the stream has to be announced, since the parser may still hold back bytes while
    // it waits for more.
    parser.Flush();
    return out;
}

// Cuts the encoded bytes at the encoder's own packet sizes: sizes 417 and 418 give frames at
// offsets 0 and 417. This is the reference the parser's packets are compared with.
QList<QByteArray> framesOf(const EncodedAudio &audio)
{
    QList<QByteArray> frames;
    int offset = 0;
    for (int size : audio.packetSizes) {
        frames.append(audio.bytes.mid(offset, size));
        offset += size;
    }
    return frames;
}

// A WAVE header whose samples no decoder takes (20-bit packed samples).
QByteArray undecodableWav()
{
    QByteArray w = AudioFixtures::wav(1.0);
    auto *h = reinterpret_cast<uchar *>(w.data());
    // Two samples of 20 bits fill 40 bits, hence 5 bytes for a block. The rest of the header stays
    // valid, so the format is recognised and the failure comes from the decoder.
    qToLittleEndian<quint16>(5, h + 32); // block align
    qToLittleEndian<quint16>(20, h + 34); // bits
    return w;
}

// A RIFF/WAVE header with a few silent samples, as it lies inside another file.
QByteArray embeddedWav()
{
    QByteArray w = AudioFixtures::wav(0.01);
    // The 44 header bytes stay and the samples become zero. An MP3 or ADTS frame starts with a
    // byte of 0xFF, so the zeros cannot be taken for one.
    w.replace(44, w.size() - 44, QByteArray(w.size() - 44, '\0'));
    return w;
}

// Expects interleaved stereo in 32-bit floats: frame 22050 has its left sample at index 44100 and
// its right one at 44101. A range that goes past the end is cut short, and with no samples at all
// the peak is 0, which fails the callers' level checks.
float peakOf(const QByteArray &pcm, int channel, qint64 fromFrame, qint64 toFrame)
{
    const auto *s = reinterpret_cast<const float *>(pcm.constData());
    float peak = 0;
    for (qint64 i = fromFrame; i < toFrame && i * 2 + 1 < pcm.size() / 4; ++i)
        peak = qMax(peak, std::fabs(s[i * 2 + channel]));
    return peak;
}

} // namespace

// A slot whose name ends in _data supplies the rows for the slot it is named after; Qt Test runs
// that test once per row.
class EngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void streamDecodesToExactSampleCount_data();
    void streamDecodesToExactSampleCount();
    void monoStreamArrivesAtUnityGain();
    void bitRateIsReportedInKbits();
    void webFileKnowsItsLength_data();
    void webFileKnowsItsLength();
    void anyChunkingGivesTheSamePackets_data();
    void anyChunkingGivesTheSamePackets();
    void firstPacketStartsAtFrameSync_data();
    void firstPacketStartsAtFrameSync();
    void incompleteLastFrameIsDropped();
    void infoFrameIsNoPacket_data();
    void infoFrameIsNoPacket();
    void tagsBetweenSongsAreNoPackets_data();
    void tagsBetweenSongsAreNoPackets();
    void formatDoesNotDependOnTheReads_data();
    void formatDoesNotDependOnTheReads();
    void wavStopsAtItsDataChunk_data();
    void wavStopsAtItsDataChunk();
    void serverVariantEndsInItsStatus_data();
    void serverVariantEndsInItsStatus();
    void silentServerTimesOutAfterTenSeconds();
    void slowDeviceIsNotSilence();
    void stopDuringOpenPhaseReturnsWithinASecond_data();
    void stopDuringOpenPhaseReturnsWithinASecond();
    void deviceAttachedTwiceGetsEveryChunkTwice();
    void deviceRemovedMidStreamGetsNoMoreData_data();
    void deviceRemovedMidStreamGetsNoMoreData();
    void drainWaitsForEveryDeviceBeforeTheEnd();
    void stopDuringDrainSkipsTheRemainingDevices();
    void resetKeepsDevicesWhileRecording_data();
    void resetKeepsDevicesWhileRecording();
    void closeKeepsDevicesOpenWhileRecording_data();
    void closeKeepsDevicesOpenWhileRecording();
    void destroyingDuringPlaybackReportsNoFinalStatus();
};

// The engine's output stays at 44.1 kHz stereo, so the rows cover sources that need no conversion,
// a change of rate, and a change of both rate and channel count.
void EngineTest::streamDecodesToExactSampleCount_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::newRow("mp3 44.1k stereo") << "mp3" << 44100 << 2;
    QTest::newRow("mp3 22.05k mono") << "mp3" << 22050 << 1;
    QTest::newRow("mp3 32k stereo") << "mp3" << 32000 << 2;
    QTest::newRow("mp3 48k stereo") << "mp3" << 48000 << 2;
    QTest::newRow("aac 44.1k stereo") << "aac" << 44100 << 2;
    QTest::newRow("aac 22.05k mono") << "aac" << 22050 << 1;
    QTest::newRow("aac 48k stereo") << "aac" << 48000 << 2;
}

// Two devices listen to the same stream: one takes the decoded samples, the other the encoded
// packets. The first shows that conversion loses nothing at the start or the end, the second that
// a recording would get the file's bytes unchanged.
void EngineTest::streamDecodesToExactSampleCount()
{
    QFETCH(QString, codec);
    QFETCH(int, rate);
    QFETCH(int, channels);
    const EncodedAudio audio = encoded(codec, 3.0, rate, channels);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    server.setRoute("/s", StreamServer::Response::audio(audio.bytes));
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    CaptureDevice packets(cOutputDevice::KeyPackets);
    EngineRig rig;
    rig.engine->SetOutputDevice(&pcm);
    rig.engine->SetOutputDevice(&packets);
    QVERIFY(rig.play(server.url("/s")));
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());

    // Compared as a whole list, so a repeated, missing or misplaced status fails as well.
    QCOMPARE(rig.owner.statuses(), (QList<int> {6, 8, 1}));
    // Every sample the frames hold arrives at 44.1 kHz: exactly, or to the nearest sample
    // where the rates have no whole ratio.
    const double expected = double(audio.decodedFrames()) * 44100.0 / rate;
    const qint64 frames = pcm.bytes().size() / 8;
    QVERIFY2(std::fabs(double(frames) - expected) < 1.0,
        qPrintable(QStringLiteral("%1 frames, expected %2").arg(frames).arg(expected)));
    // No chunk may be empty or hold more than 8192 frames, which is 65536 bytes.
    for (int size : pcm.chunkSizes())
        QVERIFY(size > 0 && size <= 8192 * 8);
    QCOMPARE(packets.bytes(), audio.bytes);
    // Equal bytes alone would not show wrong cuts, so the packet boundaries are compared too.
    QCOMPARE(packets.packets(), framesOf(audio));
}

void EngineTest::monoStreamArrivesAtUnityGain()
{
    const EncodedAudio audio = encoded("mp3", 2.0, 44100, 1);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    server.setRoute("/mono", StreamServer::Response::audio(audio.bytes));
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    EngineRig rig;
    rig.engine->SetOutputDevice(&pcm);
    QVERIFY(rig.play(server.url("/mono")));
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    // The tone was encoded at half scale; both channels carry it at that level.
    const QByteArray bytes = pcm.bytes();
    // Frames 22050 to 66150 are the second from 0.5 to 1.5, away from the edges of the tone.
    // Halving the level for two channels would give 0.25 and an equal-power split about 0.35; both
    // lie outside the 0.45 to 0.55 accepted here.
    const float left = peakOf(bytes, 0, 22050, 66150);
    const float right = peakOf(bytes, 1, 22050, 66150);
    QVERIFY2(std::fabs(left - 0.5f) < 0.05f, qPrintable(QString::number(left)));
    QVERIFY2(std::fabs(right - 0.5f) < 0.05f, qPrintable(QString::number(right)));
}

void EngineTest::bitRateIsReportedInKbits()
{
    const EncodedAudio audio = encoded("mp3", 1.0);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    server.setRoute("/s", StreamServer::Response::audio(audio.bytes));
    EngineRig rig;
    QVERIFY(rig.play(server.url("/s")));
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    QVERIFY(!rig.owner.bitrates().isEmpty());
    // The parser counts in bits, 128000 for this file, while the owner is told 128. The first
    // report is the one checked, so a wrong value that is corrected later still fails.
    QCOMPARE(rig.owner.bitrates().first(), 128);
}

void EngineTest::webFileKnowsItsLength_data()
{
    QTest::addColumn<bool>("live");
    QTest::newRow("file served over HTTP") << false;
    QTest::newRow("live stream") << true;
}

// A file served over HTTP (a podcast episode) says its size, so its length is known as soon as
// its first frame is read and the player shows a total time; a live stream has none.
void EngineTest::webFileKnowsItsLength()
{
    QFETCH(bool, live);
    const EncodedAudio audio = encoded("mp3", 3.0);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    StreamServer::Response response = StreamServer::Response::audio(audio.bytes);
    // The two rows differ in whether the response has an end. The live one is paced at real time
    // and limited to three seconds, so the test does not depend on the server going on for ever.
    response.endless = live;
    response.maxMs = 3000;
    response.bytesPerSecond = live ? 16000 : 0;
    server.setRoute("/s", response);
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    EngineRig rig;
    rig.engine->SetOutputDevice(&pcm);
    QVERIFY(rig.play(server.url("/s")));
    // The first decoded chunk proves that a frame has been read, and from then on the length has
    // to be known.
    QTRY_VERIFY_WITH_TIMEOUT(pcm.chunks > 0, 20000);
    // Three seconds at 128 kbit/s are about 48000 bytes, and 48000 * 8 / 128000 gives 3.0 again.
    // The tolerance of 0.2 seconds leaves room for the few frames an encoder adds, each about 26
    // ms long.
    const double length = rig.engine->mHttpRead->mDurationSeconds;
    if (live)
        QCOMPARE(length, 0.0);
    else
        QVERIFY2(std::fabs(length - 3.0) < 0.2, qPrintable(QString::number(length)));
    rig.engine->Stop();
    QVERIFY(rig.finish());
}

void EngineTest::anyChunkingGivesTheSamePackets_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("chunk");
    for (const char *codec : {"mp3", "aac"})
        for (int chunk : {1, 7, 1000, 4096})
            QTest::addRow("%s in %d-byte chunks", codec, chunk)
                << QString::fromLatin1(codec) << chunk;
}

void EngineTest::anyChunkingGivesTheSamePackets()
{
    QFETCH(QString, codec);
    QFETCH(int, chunk);
    const EncodedAudio audio = encoded(codec, 1.0);
    if (!audio.ok)
        QSKIP("encoder not available");
    const ParsedPackets parsed = parseInChunks(audio.bytes, chunk);
    QVERIFY(parsed.ready);
    QCOMPARE(parsed.packets, framesOf(audio));
}

// Three ways a stream can begin with something other than a whole frame, for both codecs.
void EngineTest::firstPacketStartsAtFrameSync_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("prefix");
    for (const char *codec : {"mp3", "aac"})
        for (const char *prefix : {"junk", "id3", "joined mid-frame"})
            QTest::addRow("%s after %s", codec, prefix)
                << QString::fromLatin1(codec) << QString::fromLatin1(prefix);
}

void EngineTest::firstPacketStartsAtFrameSync()
{
    QFETCH(QString, codec);
    QFETCH(QString, prefix);
    const EncodedAudio audio = encoded(codec, 1.0);
    if (!audio.ok)
        QSKIP("encoder not available");
    QByteArray stream;
    QByteArray expected = audio.bytes;
    if (prefix == QLatin1String("junk")) {
        stream = AudioFixtures::junk(777) + audio.bytes;
    } else if (prefix == QLatin1String("id3")) {
        stream = AudioFixtures::id3Tag(500) + audio.bytes;
    } else {
        // Starts in the middle of the first frame, as when a listener joins a running stream. With
        // a first frame of 417 bytes, 208 are cut off and the 209 that remain must be thrown away,
        // so the expected bytes begin at the second frame.
        stream = audio.bytes.mid(audio.packetSizes[0] / 2);
        expected = audio.bytes.mid(audio.packetSizes[0]);
    }
    // 333 is less than the length of an MP3 frame here, so a header and the frame it announces
    // seldom lie in one read.
    const ParsedPackets parsed = parseInChunks(stream, 333);
    QCOMPARE(parsed.joined(), expected);
}

void EngineTest::incompleteLastFrameIsDropped()
{
    for (const char *codec : {"mp3", "aac"}) {
        const EncodedAudio audio = encoded(QString::fromLatin1(codec), 1.0);
        if (!audio.ok)
            QSKIP("encoder not available");
        const int last = audio.packetSizes.last();
        // Takes away half of the last frame: of 418 bytes, 209 remain. Its header is intact and
        // announces more than is there, so the parser must not hand it out, not even when it is
        // flushed at the end.
        const QByteArray cut = audio.bytes.left(audio.bytes.size() - last / 2);
        const ParsedPackets parsed = parseInChunks(cut, 1000);
        QCOMPARE(parsed.joined(), audio.bytes.left(audio.bytes.size() - last));
    }
}

void EngineTest::infoFrameIsNoPacket_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<bool>("id3");
    QTest::addColumn<int>("chunk");
    // The one-byte reads matter most: the frame's header looks like that of any other MP3 frame,
    // so the parser cannot decide before the tag inside has arrived.
    for (const char *tag : {"Xing", "Info", "VBRI"})
        for (int chunk : {1, 1000})
            for (bool id3 : {false, true})
                QTest::addRow("%s%s in %d-byte reads", tag, id3 ? " after an ID3 tag" : "", chunk)
                    << QByteArray(tag) << id3 << chunk;
}

// The frame that describes a file is no sound: neither the decoder, a recording nor the bit
// rate shown sees it.
void EngineTest::infoFrameIsNoPacket()
{
    QFETCH(QByteArray, tag);
    QFETCH(bool, id3);
    QFETCH(int, chunk);
    const EncodedAudio audio = encoded("mp3", 1.0);
    if (!audio.ok)
        QSKIP("encoder not available");
    // Built from the first real frame of the same file, so header and format match and the tag is
    // what tells it apart from sound.
    const QByteArray info =
        AudioFixtures::mp3InfoFrame(audio.bytes.left(audio.packetSizes[0]), tag.constData(), 64);
    const QByteArray stream =
        (id3 ? AudioFixtures::id3Tag(200) : QByteArray()) + info + audio.bytes;
    const ParsedPackets parsed = parseInChunks(stream, chunk);
    QVERIFY(parsed.ready);
    QCOMPARE(parsed.formatId, quint32(AudioFormatId::Mp3));
    // The rate has to come from the first frame with sound, already at the moment the parser
    // becomes ready.
    QCOMPARE(parsed.bitRateAtReady, quint32(128000));
    // An info frame taken for a packet would make this list one longer; comparing the sizes first
    // shows that at once.
    QCOMPARE(parsed.packets.size(), audio.packetSizes.size());
    QCOMPARE(parsed.packets, framesOf(audio));
}

void EngineTest::tagsBetweenSongsAreNoPackets_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("between");
    QTest::addColumn<int>("chunk");
    for (const char *codec : {"mp3", "aac"})
        for (const char *between : {"ID3v1", "ID3v2", "ID3v1 and ID3v2", "next file"})
            for (int chunk : {1, 7, 4096})
                QTest::addRow("%s, %s, %d-byte reads", codec, between, chunk)
                    << QString::fromLatin1(codec) << QString::fromLatin1(between) << chunk;
}

// A stream that plays one file after another carries each file's tags: a song's ID3v1
// trailer, the next song's ID3v2 tag (a UTF-16 title reads like a frame sync) and its Xing
// frame. None of it is a packet.
void EngineTest::tagsBetweenSongsAreNoPackets()
{
    QFETCH(QString, codec);
    QFETCH(QString, between);
    QFETCH(int, chunk);
    const EncodedAudio first = encoded(codec, 0.5);
    const EncodedAudio second = encoded(codec, 0.7);
    if (!first.ok || !second.ok)
        QSKIP("encoder not available");
    QByteArray tags;
    // "ID3v1 and ID3v2" contains both names and so passes both conditions. The tags are added in
    // the order real files have them: the trailer of the old song, then the tag of the new one,
    // then its info frame.
    if (between.contains(QLatin1String("ID3v1")) || between == QLatin1String("next file"))
        tags += AudioFixtures::id3v1Trailer("First song");
    if (between.contains(QLatin1String("ID3v2")) || between == QLatin1String("next file"))
        tags += AudioFixtures::id3v2Utf16Title(QStringLiteral("A second song"));
    // Only MP3 files carry such a frame, so for AAC the last row holds the two tags alone.
    if (between == QLatin1String("next file") && codec == QLatin1String("mp3"))
        tags += AudioFixtures::mp3InfoFrame(second.bytes.left(second.packetSizes[0]), "Info");
    const ParsedPackets parsed = parseInChunks(first.bytes + tags + second.bytes, chunk);
    QVERIFY(parsed.ready);
    // Nothing may be lost on either side of the tags: the last frame of the first song and the
    // first of the second must both be in the list.
    QCOMPARE(parsed.packets, framesOf(first) + framesOf(second));
}

void EngineTest::formatDoesNotDependOnTheReads_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<quint32>("formatId");
    QTest::addColumn<QByteArray>("packets"); // laid end to end
    const EncodedAudio audio = encoded("mp3", 1.0);
    const QByteArray none;
    QTest::newRow("WAVE inside other bytes, then MP3")
        << AudioFixtures::junk(500) + embeddedWav() + audio.bytes << true
        << quint32(AudioFormatId::Mp3) << audio.bytes;
    QTest::newRow("Ogg inside other bytes, then MP3")
        << AudioFixtures::junk(500) + AudioFixtures::ogg(300) + audio.bytes << true
        << quint32(AudioFormatId::Mp3) << audio.bytes;
    // With no MP3 behind it, the embedded header must not be taken for the start of a WAVE stream.
    // The parser never becomes ready, so the format stays at its initial 0.
    QTest::newRow("WAVE inside other bytes only")
        << AudioFixtures::junk(3000) + embeddedWav() + AudioFixtures::junk(70000) << false
        << quint32(0) << none;
    // 500 foreign bytes are searched through in the rows above; 70000 are too many, and the MP3
    // behind them is no longer looked for.
    QTest::newRow("MP3 beyond the bound of other bytes")
        << AudioFixtures::junk(70000) + audio.bytes << false << quint32(0) << none;
    // No packets are expected because PCM is collected in its own field, which the test compares
    // separately.
    QTest::newRow("WAVE at the start")
        << AudioFixtures::wav(0.1) << true << quint32(AudioFormatId::LinearPcm) << none;
}

// The format is found in the stream's bytes, not in where a read happened to end: every
// chunking gives the outcome of reading the stream whole.
void EngineTest::formatDoesNotDependOnTheReads()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, ready);
    QFETCH(quint32, formatId);
    QFETCH(QByteArray, packets);
    // The rows were built without looking at the ok flag, so the encoder is asked once more before
    // their contents are used.
    if (!encoded("mp3", 0.1).ok)
        QSKIP("encoder not available");
    // One read with the whole stream is the reference. It is first checked against the row's
    // values, so that the chunked reads are not compared with a wrong result.
    const ParsedPackets whole = parseInChunks(stream, int(stream.size()));
    QCOMPARE(whole.ready, ready);
    QCOMPARE(whole.formatId, formatId);
    QCOMPARE(whole.joined(), packets);
    QCOMPARE(whole.notAudio, !ready);
    // Reads of every size, and reads that end at every place around the embedded header.
    QList<int> chunks {1, 8, 333, 4096};
    // In the rows with 500 bytes in front, the header begins at offset 500. The first read
    // therefore ends between five bytes before it and ten bytes into it: at 504 just after "RIFF",
    // at 508 just before "WAVE".
    for (int chunk = 495; chunk <= 510; ++chunk)
        chunks << chunk;
    for (int chunk : std::as_const(chunks)) {
        const ParsedPackets parsed = parseInChunks(stream, chunk);
        // The loop covers many sizes in one row, so the message has to name the size that failed.
        const QByteArray where = QByteArray::number(chunk) + "-byte reads";
        QVERIFY2(parsed.ready == whole.ready, where.constData());
        QVERIFY2(parsed.formatId == whole.formatId, where.constData());
        QVERIFY2(parsed.joined() == whole.joined(), where.constData());
        QVERIFY2(parsed.pcm == whole.pcm, where.constData());
        QVERIFY2(parsed.notAudio == whole.notAudio, where.constData());
    }
}

void EngineTest::wavStopsAtItsDataChunk_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("samples");
    const QByteArray wav = AudioFixtures::wav(0.2);
    const QByteArray samples = wav.mid(44);
    // A tag chunk after the samples, as editors write it.
    QByteArray list("LIST", 4);
    char size[4];
    // The chunk size counts what follows it: 8 bytes of names and 192 of text make 200. If the
    // parser took this chunk for samples, the result would be 208 bytes too long.
    qToLittleEndian<quint32>(200, size);
    list.append(size, 4);
    list.append("INFOINAM", 8);
    list.append(QByteArray(192, '\x7f'));
    QTest::newRow("tag chunk after the data") << wav + list << samples;
    QByteArray open = wav;
    // Offset 40 holds the size of the data chunk. A stream written live cannot know it in advance,
    // so 0 must not be read as an empty chunk: the samples run to the end of the stream.
    qToLittleEndian<quint32>(0, open.data() + 40);
    QTest::newRow("a data size of 0 says nothing") << open << samples;
}

void EngineTest::wavStopsAtItsDataChunk()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, samples);
    // Reading the whole stream at once puts samples and tag chunk into a single read, where the
    // parser has to stop partway through.
    for (int chunk : {1000, int(stream.size())}) {
        const ParsedPackets parsed = parseInChunks(stream, chunk);
        QVERIFY(parsed.ready);
        QCOMPARE(parsed.formatId, quint32(AudioFormatId::LinearPcm));
        QCOMPARE(parsed.pcm.size(), samples.size());
        QCOMPARE(parsed.pcm, samples);
    }
}

// The statuses are the full list expected from the owner, in order. A refused stream stops at 6,
// one that opens goes on to 8, and the two streams that cannot be decoded end in different ways:
// the Ogg stream after opening, the unusual WAVE samples already during it.
void EngineTest::serverVariantEndsInItsStatus_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QList<int>>("statuses");
    const QList<int> played {6, 8, 1};
    const QList<int> refused {6};
    QTest::newRow("ICY 200 answer") << "icy" << true << played;
    QTest::newRow("relative redirect") << "relative redirect" << true << played;
    QTest::newRow("too many redirects") << "redirect loop" << false << refused;
    QTest::newRow("redirect to file://") << "redirect to file" << false << refused;
    QTest::newRow("404") << "not found" << false << refused;
    QTest::newRow("HTML page") << "html" << false << refused;
    QTest::newRow("endless non-audio bytes") << "endless junk" << false << refused;
    QTest::newRow("Ogg stream") << "ogg" << true << QList<int> {6, 8, 0};
    QTest::newRow("accepts and sends nothing") << "silent" << false << refused;
    QTest::newRow("slow sender") << "slow" << true << played;
    QTest::newRow("stalls mid-stream") << "stall" << true << played;
    QTest::newRow("closes mid-frame") << "close mid-frame" << true << played;
    QTest::newRow("junk before the first frame") << "junk" << true << played;
    QTest::newRow("ID3 tag before the first frame") << "id3" << true << played;
    QTest::newRow("linear PCM in a WAVE stream") << "wav" << true << played;
    QTest::newRow("WAVE samples no decoder takes")
        << "undecodable wav" << false << QList<int> {6, 9};
}

void EngineTest::serverVariantEndsInItsStatus()
{
    QFETCH(QString, variant);
    QFETCH(bool, opens);
    QFETCH(QList<int>, statuses);
    const EncodedAudio audio = encoded("mp3", 1.0);
    if (!audio.ok)
        QSKIP("encoder not available");

    StreamServer server;
    QByteArray path = "/s";
    StreamServer::Response r = StreamServer::Response::audio(audio.bytes);
    if (variant == QLatin1String("icy")) {
        r.icy = true;
    } else if (variant == QLatin1String("relative redirect")) {
        server.setRoute("/dir/stream", r);
        // The target "stream" has to be resolved against the folder of the request, giving
        // /dir/stream; the server has no route at /stream.
        path = "/dir/go";
        r = StreamServer::Response::redirect("stream");
    } else if (variant == QLatin1String("redirect loop")) {
        // The route points to itself, so the engine has to count redirects to get out.
        r = StreamServer::Response::redirect("/s");
    } else if (variant == QLatin1String("redirect to file")) {
        // A redirect may lead to another web address, not to a file on this computer.
        r = StreamServer::Response::redirect("file:///etc/hostname");
    } else if (variant == QLatin1String("not found")) {
        r = StreamServer::Response::page(404, "<html><body>gone</body></html>");
    } else if (variant == QLatin1String("html")) {
        r = StreamServer::Response::page(200, "<!DOCTYPE html><html><body>Hello</body></html>");
    } else if (variant == QLatin1String("endless junk")) {
        // The content type claims MP3, so the bytes alone can show that this is no audio. As they
        // never end, the engine has to give up by itself.
        r = StreamServer::Response::page(200, AudioFixtures::junk(8192), "audio/mpeg");
        r.endless = true;
        r.maxMs = 10000;
    } else if (variant == QLatin1String("ogg")) {
        r = StreamServer::Response::audio(AudioFixtures::ogg(20000), "application/ogg");
    } else if (variant == QLatin1String("silent")) {
        r.status = 0;
        r.maxMs = 5000;
    } else if (variant == QLatin1String("slow")) {
        // A second of MP3 is about 16000 bytes, so it takes more than a second to arrive, longer
        // than the silence limit. The gaps of 300 ms stay below the limit, which must be measured
        // from the last data and not from the start.
        r.chunkBytes = 3000;
        r.intervalMs = 300;
    } else if (variant == QLatin1String("stall")) {
        r.stallAfter = audio.bytes.size() / 2;
        // Eight seconds of silence against a limit of one: the engine ends the stream long before
        // the server would. What had arrived still counts as played.
        r.maxMs = 8000;
    } else if (variant == QLatin1String("close mid-frame")) {
        r.closeAfter = audio.bytes.size() - audio.packetSizes.last() / 2;
    } else if (variant == QLatin1String("junk")) {
        r.body = AudioFixtures::junk(1500) + audio.bytes;
    } else if (variant == QLatin1String("id3")) {
        r.body = AudioFixtures::id3Tag(2000) + audio.bytes;
    } else if (variant == QLatin1String("wav")) {
        r = StreamServer::Response::audio(AudioFixtures::wav(1.0), "audio/wav");
    } else if (variant == QLatin1String("undecodable wav")) {
        r = StreamServer::Response::audio(undecodableWav(), "audio/wav");
    }
    server.setRoute(path, r);

    // A shorter silence limit keeps the stalling variants quick; the ten seconds have a test
    // of their own.
    EngineRig rig(1000);
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    rig.engine->SetOutputDevice(&pcm);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(rig.play(server.url(path)), opens);
    if (opens) {
        QVERIFY(rig.finish());
        // The row that ends in status 0 opens without giving any sound, so it is exempt from the
        // check for decoded chunks.
        QVERIFY(pcm.chunks > 0 || statuses.last() == 0);
    }
    QCOMPARE(rig.owner.statuses(), statuses);
    QVERIFY2(clock.elapsed() < 15000, "the variant took too long to end");
    rig.engine->RemoveOutputDevice(&pcm);
}

void EngineTest::silentServerTimesOutAfterTenSeconds()
{
    StreamServer server;
    StreamServer::Response r;
    r.status = 0;
    r.maxMs = 15000;
    server.setRoute("/quiet", r);
    EngineRig rig;
    QElapsedTimer clock;
    clock.start();
    // No limit is passed to the rig, so the engine's own default is measured. The server stays
    // quiet for 15 seconds, so an end near ten can come only from the engine.
    QVERIFY(!rig.open(server.url("/quiet")));
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 9500 && elapsed < 12500, qPrintable(QString::number(elapsed)));
    QCOMPARE(rig.owner.statuses(), QList<int> {6});
}

void EngineTest::slowDeviceIsNotSilence()
{
    const EncodedAudio audio = encoded("mp3", 1.0);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    server.setRoute("/s", StreamServer::Response::audio(audio.bytes));
    CaptureDevice slow(cOutputDevice::KeyPcm);
    // Longer than the silence limit of 500 ms given to the rig below. Time the engine spends
    // inside a device must not be counted as time without data, or the stream would be cut and the
    // packets would fall short of the file.
    slow.addDelayMs = 700;
    CaptureDevice packets(cOutputDevice::KeyPackets);
    EngineRig rig(500);
    rig.engine->SetOutputDevice(&slow);
    rig.engine->SetOutputDevice(&packets);
    QVERIFY(rig.play(server.url("/s")));
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    QCOMPARE(packets.bytes(), audio.bytes);
    rig.engine->RemoveOutputDevice(&slow);
    rig.engine->RemoveOutputDevice(&packets);
}

void EngineTest::stopDuringOpenPhaseReturnsWithinASecond_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("RequestStop") << 0;
    QTest::newRow("Stop from another thread") << 1;
    // A stop that reached the owner just before the open cleared the engine's own flag.
    QTest::newRow("owner told to stop") << 2;
}

void EngineTest::stopDuringOpenPhaseReturnsWithinASecond()
{
    QFETCH(int, how);
    StreamServer server;
    StreamServer::Response r;
    r.status = 0;
    r.maxMs = 15000;
    server.setRoute("/quiet", r);
    EngineRig rig;
    std::atomic<bool> done {false};
    // Starts as true, so the check at the end passes only if open() itself returned false. Both
    // flags are atomic because the opener thread writes them while this one reads.
    std::atomic<bool> opened {true};
    QElapsedTimer clock;
    std::thread opener([&] {
        opened = rig.open(server.url("/quiet"));
        done = true;
    });
    // Gives the opener time to send its request and begin waiting for the answer, so the stop
    // meets a blocked open.
    QThread::msleep(500);
    clock.start();
    if (how == 0)
        rig.engine->RequestStop();
    else if (how == 1)
        rig.engine->Stop();
    else
        rig.owner.stopRequested = true;
    // The five-second bound keeps a stop without effect from holding up this loop; the measured
    // time then fails the check below.
    while (!done && clock.elapsed() < 5000)
        QThread::msleep(10);
    const qint64 elapsed = clock.elapsed();
    // Joined before the first check: a failing check returns from the function, and destroying a
    // thread that is still joinable ends the whole program.
    opener.join();
    QVERIFY(!opened);
    QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
    QCOMPARE(rig.owner.statuses(), QList<int> {6});
}

void EngineTest::deviceAttachedTwiceGetsEveryChunkTwice()
{
    const EncodedAudio audio = encoded("mp3", 1.0);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    server.setRoute("/s", StreamServer::Response::audio(audio.bytes));
    CaptureDevice twice(cOutputDevice::KeyPackets);
    CaptureDevice once(cOutputDevice::KeyPackets);
    EngineRig rig;
    rig.engine->SetOutputDevice(&twice);
    rig.engine->SetOutputDevice(&once);
    rig.engine->SetOutputDevice(&twice);
    // Attaching is not filtered for duplicates, so the device is initialised once for each entry.
    QCOMPARE(twice.inits.load(), 2);
    QVERIFY(rig.play(server.url("/s")));
    QVERIFY(rig.finish());

    const QList<int> single = once.chunkSizes();
    // The device attached once gives the pattern: sizes a, b there must appear as a, a, b, b here.
    // Each chunk goes to all entries before the next one follows.
    QList<int> doubled;
    for (int size : single)
        doubled << size << size;
    QCOMPARE(twice.chunkSizes(), doubled);

    rig.engine->RemoveOutputDevice(&twice);
    // One removal takes out both entries but closes the device a single time, which leaves the
    // other device as the only one.
    QCOMPARE(twice.deinits.load(), 1);
    QCOMPARE(rig.engine->deviceCount(), 1);
    rig.engine->RemoveOutputDevice(&once);
}

void EngineTest::deviceRemovedMidStreamGetsNoMoreData_data()
{
    // Which devices are taken away mid-stream: the one that leaves (a recording writer), a null
    // device, or both, so that none is left.
    QTest::addColumn<bool>("removeLeaving");
    QTest::addColumn<bool>("removeNull");
    QTest::addColumn<bool>("removeKeeping");
    QTest::newRow("one of two removed") << true << false << false;
    QTest::newRow("null device removed") << false << true << false;
    QTest::newRow("every device removed") << true << false << true;
}

void EngineTest::deviceRemovedMidStreamGetsNoMoreData()
{
    QFETCH(bool, removeLeaving);
    QFETCH(bool, removeNull);
    QFETCH(bool, removeKeeping);
    const EncodedAudio audio = encoded("mp3", 3.0);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    StreamServer::Response r = StreamServer::Response::audio(audio.bytes);
    // The file has about 48000 bytes and so lasts about 0.75 seconds. After three chunks there is
    // still plenty to come, and a device that stays attached is bound to receive more.
    r.bytesPerSecond = 64000; // four times real time
    server.setRoute("/s", r);
    CaptureDevice keeps(cOutputDevice::KeyPcm);
    CaptureDevice leaves(cOutputDevice::KeyPackets);
    EngineRig rig;
    rig.engine->SetOutputDevice(&keeps);
    rig.engine->SetOutputDevice(&leaves);
    QVERIFY(rig.play(server.url("/s")));
    QTRY_VERIFY_WITH_TIMEOUT(leaves.chunks >= 3, 10000);
    if (removeLeaving)
        rig.engine->RemoveOutputDevice(&leaves);
    if (removeNull)
        rig.engine->RemoveOutputDevice(nullptr);
    if (removeKeeping)
        rig.engine->RemoveOutputDevice(&keeps);
    // Read right after the removals. For a removed device this has to be the final count, so no
    // chunk may reach it once RemoveOutputDevice has returned.
    const int leftAtRemoval = leaves.chunks;
    const int keptAtRemoval = keeps.chunks;
    const double playedAtRemoval = rig.engine->mHttpRead->mPlayedSeconds;
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());

    // Works in both directions: a removed device must have the same count as before, and one that
    // stayed must have a higher one.
    QCOMPARE(leaves.chunks.load() == leftAtRemoval, removeLeaving);
    QCOMPARE(leaves.deinits.load(), removeLeaving ? 1 : 0);
    QCOMPARE(keeps.chunks.load() == keptAtRemoval, removeKeeping);
    // Removing a null device changes nothing, so that row still has two devices.
    QCOMPARE(rig.engine->deviceCount(), 2 - int(removeLeaving) - int(removeKeeping));
    QCOMPARE(rig.owner.statuses(), (QList<int> {6, 8, 1}));
    if (removeKeeping) {
        // With no device left nothing is played, and the played time stands still.
        QCOMPARE(double(rig.engine->mHttpRead->mPlayedSeconds), playedAtRemoval);
    } else {
        // A device still plays: its time runs on to the end of the stream.
        QVERIFY2(keeps.lastPlayed() > playedAtRemoval,
            qPrintable(QStringLiteral("%1 after %2").arg(keeps.lastPlayed()).arg(playedAtRemoval)));
        const double streamSeconds = double(audio.decodedFrames()) / 44100.0;
        const double played = rig.engine->mHttpRead->mPlayedSeconds;
        // 0.01 seconds are 441 samples, less than one MP3 frame of 1152, so even a single frame
        // missing from the played time is noticed.
        QVERIFY2(std::fabs(played - streamSeconds) < 0.01,
            qPrintable(QStringLiteral("%1 of %2").arg(played).arg(streamSeconds)));
    }
    // In some rows the device is already gone. The deinit counts were compared above, so this
    // repeated removal cannot affect them.
    rig.engine->RemoveOutputDevice(&keeps);
    rig.engine->RemoveOutputDevice(&leaves);
}

void EngineTest::drainWaitsForEveryDeviceBeforeTheEnd()
{
    const EncodedAudio audio = encoded("mp3", 0.5);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    server.setRoute("/s", StreamServer::Response::audio(audio.bytes));
    CaptureDevice a(cOutputDevice::KeyPcm);
    CaptureDevice b(cOutputDevice::KeyPackets);
    a.waitDelayMs = 400;
    b.waitDelayMs = 400;
    EngineRig rig;
    rig.engine->SetOutputDevice(&a);
    rig.engine->SetOutputDevice(&b);
    QVERIFY(rig.play(server.url("/s")));
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusReading, 5000));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    // The engine waits for one device after the other, 400 + 400 = 800 ms, with 100 ms left for
    // timing. Waiting for one of them alone would end too early.
    QVERIFY(clock.elapsed() >= 700);
    QCOMPARE(a.waits.load(), 1);
    QCOMPARE(b.waits.load(), 1);
    QVERIFY(rig.finish());
    rig.engine->RemoveOutputDevice(&a);
    rig.engine->RemoveOutputDevice(&b);
}

void EngineTest::stopDuringDrainSkipsTheRemainingDevices()
{
    const EncodedAudio audio = encoded("mp3", 0.5);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    server.setRoute("/s", StreamServer::Response::audio(audio.bytes));
    CaptureDevice slow(cOutputDevice::KeyPcm);
    CaptureDevice skipped(cOutputDevice::KeyPcm);
    slow.waitDelayMs = 1500;
    EngineRig rig;
    rig.engine->SetOutputDevice(&slow);
    rig.engine->SetOutputDevice(&skipped);
    QVERIFY(rig.play(server.url("/s")));
    // The stop is sent once the first device's wait has been counted, so it falls into the drain
    // and not into the reading of the stream.
    QTRY_VERIFY_WITH_TIMEOUT(slow.waits == 1, 10000);
    rig.engine->RequestStop();
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 5000));
    QVERIFY(rig.finish());
    // The second device is never waited for, yet the normal end is still reported.
    QCOMPARE(skipped.waits.load(), 0);
    QCOMPARE(rig.owner.statuses(), (QList<int> {6, 8, 1}));
    rig.engine->RemoveOutputDevice(&slow);
    rig.engine->RemoveOutputDevice(&skipped);
}

void EngineTest::resetKeepsDevicesWhileRecording_data()
{
    QTest::addColumn<bool>("recording");
    QTest::newRow("recording") << true;
    QTest::newRow("not recording") << false;
}

void EngineTest::resetKeepsDevicesWhileRecording()
{
    QFETCH(bool, recording);
    const EncodedAudio audio = encoded("mp3", 3.0);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    StreamServer::Response r = StreamServer::Response::audio(audio.bytes);
    // Real time for a file of three seconds, so the stream is still running when Reset is called
    // after two chunks.
    r.bytesPerSecond = 16000;
    server.setRoute("/s", r);
    CaptureDevice writer(cOutputDevice::KeyPackets);
    EngineRig rig;
    rig.owner.recording = recording;
    rig.engine->SetOutputDevice(&writer);
    QVERIFY(rig.play(server.url("/s")));
    QTRY_VERIFY_WITH_TIMEOUT(writer.chunks >= 2, 10000);
    rig.engine->Reset();
    // A recording writer must keep what it has collected, so the engine asks its owner and leaves
    // the devices alone. Otherwise at least one reset is needed; more than one is allowed.
    if (recording)
        QCOMPARE(writer.resets.load(), 0);
    else
        QVERIFY(writer.resets >= 1);
    // A reset in the middle of playback reports no end.
    QCOMPARE(rig.owner.statuses(), (QList<int> {6, 8}));
    rig.engine->RemoveOutputDevice(&writer);
}

void EngineTest::closeKeepsDevicesOpenWhileRecording_data()
{
    QTest::addColumn<bool>("recording");
    QTest::newRow("recording") << true;
    QTest::newRow("not recording") << false;
}

void EngineTest::closeKeepsDevicesOpenWhileRecording()
{
    QFETCH(bool, recording);
    CaptureDevice device(cOutputDevice::KeyPcm);
    EngineRig rig;
    rig.owner.recording = recording;
    rig.engine->SetOutputDevice(&device);
    rig.engine->Close();
    // Compared before the removal below, because removing a device closes it as well.
    QCOMPARE(device.deinits.load(), recording ? 0 : 1);
    // In both rows the device stays attached: closing the engine may close the device but does not
    // take it off the list.
    QCOMPARE(rig.engine->deviceCount(), 1);
    rig.engine->RemoveOutputDevice(&device);
}

void EngineTest::destroyingDuringPlaybackReportsNoFinalStatus()
{
    const EncodedAudio audio = encoded("mp3", 2.0);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    StreamServer::Response r = StreamServer::Response::audio(audio.bytes);
    // Endless and paced at real time, so the stream cannot come to its own end before the engine
    // is destroyed and report a status that way.
    r.endless = true;
    r.bytesPerSecond = 16000;
    r.maxMs = 10000;
    server.setRoute("/s", r);
    auto rig = std::make_unique<EngineRig>();
    QVERIFY(rig->play(server.url("/s")));
    QVERIFY(rig->owner.waitForStatus(CAudioPlay::StatusReading, 5000));
    QThread::msleep(300);
    EngineOwnerProbe &owner = rig->owner;
    // Only the engine is destroyed. The owner is a separate part of the rig and lives on, so its
    // list can still be read and shows whether the destructor reported anything.
    rig->engine.reset();
    QCOMPARE(owner.statuses(), (QList<int> {6, 8}));
}

VELMORA_TEST_MAIN(EngineTest)
#include "tst_engine.moc"

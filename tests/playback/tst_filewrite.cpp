/*
 * Checks the recorder that writes the engine's output to disk, partly alone and partly behind a
 * running engine. The tests of the first kind feed made-up PCM or packets chunk by chunk to a
 * MAC_FileWrite and look at its signals, its counters and the bytes in the file. The others stream
 * encoded tones from a local server through an EngineRig and compare the recording with the frames
 * served or with what a capturing device received beside the writer. The writer opens its file
 * with the first chunk and closes it in DeInit or its destructor, so finished files are mostly
 * read after that.
 */
#include "AudioFixtures.h"
#include "EngineTestKit.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "playback/CAudioPlay.h"
#include "playback/engine/AudioFrameHeader.h"
#include "playback/engine/MAC_FileWrite.h"
#include "playback/engine/MAC_HTTPRead.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

using namespace velmora::test;

namespace
{

// Makes stereo float samples that repeat only every seven values, from value up to value + 0.06,
// so that samples lost, doubled or moved show in a byte comparison. A different value sets chunks
// apart.
QByteArray pcmBytes(int frames, float value = 0.25f)
{
    QByteArray out(frames * 8, '\0');
    auto *s = reinterpret_cast<float *>(out.data());
    for (int i = 0; i < frames * 2; ++i)
        s[i] = value + float(i % 7) * 0.01f;
    return out;
}

quint32 le32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 le16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// The frames of `audio` from index `first` on, end to end.
bool isFrameSuffix(const EncodedAudio &audio, const QByteArray &file)
{
    // Walks back from the last frame until the suffix is as long as the file, and only then
    // compares. With frames of 418, 418 and 417 bytes a file of 835 is compared at offset 418,
    // while one of 800 ends up between two frames and gives false, as does an empty file.
    int offset = audio.bytes.size();
    for (int i = audio.packetSizes.size() - 1; i >= 0; --i) {
        offset -= audio.packetSizes[i];
        if (audio.bytes.size() - offset == file.size())
            return audio.bytes.mid(offset) == file;
    }
    return false;
}

// Only for files that carry the writer's header, which by the offsets checked in the first test is
// 58 bytes long. A file no longer than the header gives an empty array.
QByteArray wavData(const QString &path)
{
    const QByteArray file = AudioFixtures::readFile(path);
    return file.mid(MAC_FileWrite::kWavHeaderSize);
}

} // namespace

// The tests share one folder, and the writer turns to another name when its own is taken. A test
// that reads its file back therefore needs a name not used before, or has to remove the file
// first; otherwise the packets land where it does not look.
class FileWriteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wavHeaderDescribesFloatStereo();
    void fileSizeChangedOncePerWholeSecond();
    void mp3LengthCountsFramesNotBitRate_data();
    void mp3LengthCountsFramesNotBitRate();
    void newFileNameTakesEffectAtTheNextChunk();
    void aacPacketsGoToAnAacFile();
    void keptNameHoldsAacPackets();
    void sizeBoundStopsAndKeepsTheFile_data();
    void sizeBoundStopsAndKeepsTheFile();
    void writingIsKnownWhileTheFileIsOpen();
    void packetsOfOtherFormatsAreRefused();
    void codecChangeWithinAPartStartsAFileBeside();
    void takenNameIsNeverWrittenThrough_data();
    void takenNameIsNeverWrittenThrough();
    void unwritablePathGivesError_data();
    void unwritablePathGivesError();
    void writeErrorGivesError();
    void wavAsksForNextPartAndNeverPassesTheLimit();
    void wavContinuesInTheNextPartWhenNamed();
    void emptyPathWritesNothingUntilNamed();
    void mp3RecordingEqualsServedFramesFromAttachPoint();
    void recordingSkipsJunkAndPartialLastFrame();
    void wavRecordingHoldsTheDecodedSamples();
    void cutOffWavStatesWhatItHolds();
    void recordingHoldsOnlyTheSongsFrames();
    void splitPartsConcatenateToTheWhole_data();
    void splitPartsConcatenateToTheWhole();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void FileWriteTest::wavHeaderDescribesFloatStereo()
{
    FakeSource source;
    MAC_FileWrite writer(QFile::encodeName(path("a.wav")).constData(), 2);
    // The second constructor argument picks the input: 2 takes the decoded samples, 1 the packets
    // as they came.
    QCOMPARE(writer.m_dataKey, int(cOutputDevice::KeyPcm));
    writer.Init();
    const QByteArray one = pcmBytes(30000);
    const QByteArray two = pcmBytes(14100, -0.5f);
    feed(writer, source, one);
    feed(writer, source, two);
    writer.DeInit();

    const QByteArray file = AudioFixtures::readFile(path("a.wav"));
    // 44100 frames of 8 bytes in two chunks give 352800 bytes of data; with the 58 of the header,
    // the RIFF size field, which leaves out the first 8 bytes of the file, must read 352850.
    const quint32 data = quint32(one.size() + two.size());
    QCOMPARE(file.size(), int(MAC_FileWrite::kWavHeaderSize + data));
    QCOMPARE(file.left(4), QByteArray("RIFF"));
    QCOMPARE(le32(file, 4), quint32(file.size() - 8));
    QCOMPARE(file.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(le16(file, 20), quint16(3)); // IEEE float
    QCOMPARE(le16(file, 22), quint16(2)); // channels
    QCOMPARE(le32(file, 24), quint32(44100));
    QCOMPARE(le32(file, 28), quint32(352800)); // bytes per second
    QCOMPARE(le16(file, 32), quint16(8)); // bytes per frame
    QCOMPARE(le16(file, 34), quint16(32));
    QCOMPARE(file.mid(38, 4), QByteArray("fact"));
    QCOMPARE(le32(file, 46), data / 8);
    QCOMPARE(file.mid(50, 4), QByteArray("data"));
    QCOMPARE(le32(file, 54), data);
    QCOMPARE(file.mid(MAC_FileWrite::kWavHeaderSize), one + two);
    QCOMPARE(writer.GetAktFilePath(), path("a.wav"));
}

void FileWriteTest::fileSizeChangedOncePerWholeSecond()
{
    FakeSource source;
    MAC_FileWrite writer(QFile::encodeName(path("b.wav")).constData(), 2);
    writer.Init();
    QSignalSpy spy(&writer, &cOutputDevice::FileSizeChanged);
    // The signal comes when the length passes 1 s and 2 s; the half second left over gives none.
    for (int i = 0; i < 25; ++i)
        feed(writer, source, pcmBytes(4410)); // 2.5 s in tenths
    QCOMPARE(spy.count(), 2);
    QCOMPARE(writer.GetAktFileTime(), qint64(2));
    // Counts the samples alone, 882000 bytes, without the header in front of them.
    QCOMPARE(writer.GetAktFileSize(), qint64(25 * 4410 * 8));
    writer.DeInit();
}

void FileWriteTest::mp3LengthCountsFramesNotBitRate_data()
{
    QTest::addColumn<int>("bitrate");
    QTest::newRow("no bit rate given") << 0;
    // 77 packets of 418 bytes are 32186 bytes, which at 320 kbit/s would last only 0.8 s. A length
    // of 2 s can therefore come only from counting the frames of each packet.
    QTest::newRow("a bit rate the stream does not have") << 320;
}

void FileWriteTest::mp3LengthCountsFramesNotBitRate()
{
    QFETCH(int, bitrate);
    FakeSource source;
    MAC_FileWrite writer(QFile::encodeName(path("c.mp3")).constData(), 1, bitrate, 0, false);
    QCOMPARE(writer.m_dataKey, int(cOutputDevice::KeyPackets));
    writer.Init();
    QSignalSpy spy(&writer, &cOutputDevice::FileSizeChanged);
    // 77 packets of 1152 frames at 44.1 kHz: 2.01 s.
    for (int i = 0; i < 7; ++i)
        feed(writer, source, QByteArray(11 * 418, 'x'), 418);
    QCOMPARE(writer.GetAktFileTime(), qint64(2));
    QCOMPARE(spy.count(), 2);
    writer.DeInit();
}

void FileWriteTest::newFileNameTakesEffectAtTheNextChunk()
{
    FakeSource source;
    MAC_FileWrite writer(QFile::encodeName(path("part_00.mp3")).constData(), 1, 128, 44100, false);
    writer.Init();
    QSignalSpy opened(&writer, &cOutputDevice::FileOpened);
    feed(writer, source, QByteArray(836, 'a'), 418);
    // Naming alone touches no file: the old one stays current until a chunk arrives, and only the
    // last of several names given before that is used, so part_01.mp3 is never created.
    writer.SetNewFileName(path("part_01.mp3"));
    writer.SetNewFileName(path("part_02.mp3"));
    QCOMPARE(AudioFixtures::readFile(path("part_00.mp3")), QByteArray(836, 'a'));
    feed(writer, source, QByteArray(418, 'b'), 418);
    // The count starts again with the new file, otherwise it would be 1254.
    QCOMPARE(writer.GetAktFileSize(), qint64(418));
    writer.DeInit();
    QCOMPARE(AudioFixtures::readFile(path("part_00.mp3")), QByteArray(836, 'a'));
    QVERIFY(!QFile::exists(path("part_01.mp3")));
    QCOMPARE(AudioFixtures::readFile(path("part_02.mp3")), QByteArray(418, 'b'));
    QCOMPARE(opened.count(), 2);
    QCOMPARE(opened.at(1).at(0).toString(), path("part_02.mp3"));
}

void FileWriteTest::aacPacketsGoToAnAacFile()
{
    FakeSource source;
    source.mDataFormat[0].mFormatID = AudioFormatId::Aac;
    source.mDataFormat[0].mFramesPerPacket = 1024;
    // The packets are AAC, so the .mp3 name becomes taken.aac; as that exists already, the writer
    // goes on to taken_1.aac. The owner learns the real name from FileOpened or GetAktFilePath,
    // not from the name it gave.
    AudioFixtures::writeFile(path("taken.aac"), "another recording");
    MAC_FileWrite writer(QFile::encodeName(path("taken.mp3")).constData(), 1, 128, 44100, false);
    writer.Init();
    QSignalSpy opened(&writer, &cOutputDevice::FileOpened);
    feed(writer, source, QByteArray(600, 'z'), 300);
    writer.DeInit();
    QVERIFY(!QFile::exists(path("taken.mp3")));
    QCOMPARE(AudioFixtures::readFile(path("taken.aac")), QByteArray("another recording"));
    QCOMPARE(AudioFixtures::readFile(path("taken_1.aac")), QByteArray(600, 'z'));
    QCOMPARE(writer.GetAktFilePath(), path("taken_1.aac"));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toString(), path("taken_1.aac"));
}

void FileWriteTest::keptNameHoldsAacPackets()
{
    FakeSource source;
    source.mDataFormat[0].mFormatID = AudioFormatId::Aac;
    MAC_FileWrite writer(QFile::encodeName(path("playfile_0.mp3")).constData(), 1, 0, 0, false);
    writer.SetKeepFileName(true);
    writer.Init();
    feed(writer, source, QByteArray(600, 'z'), 300);
    writer.DeInit();
    QCOMPARE(AudioFixtures::readFile(path("playfile_0.mp3")), QByteArray(600, 'z'));
}

void FileWriteTest::sizeBoundStopsAndKeepsTheFile_data()
{
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<qint64>("keepFree");
    QTest::addColumn<int>("keptBytes");
    QTest::newRow("unbounded") << qint64(0) << qint64(0) << 3000;
    // A chunk is written whole or not at all: the third would bring the file from 2000 to 3000
    // bytes, past 2500, so 2000 stay. A limit of 2000 gives the same, as reaching it exactly is
    // allowed; 0 means no limit.
    QTest::newRow("limit between two chunks") << qint64(2500) << qint64(0) << 2000;
    QTest::newRow("limit exactly reached") << qint64(2000) << qint64(0) << 2000;
    // No disk has 2^62 bytes free, so the very first chunk is held back and nothing is kept.
    QTest::newRow("reserve larger than any disk") << qint64(0) << (qint64(1) << 62) << 0;
}

void FileWriteTest::sizeBoundStopsAndKeepsTheFile()
{
    QFETCH(qint64, maxBytes);
    QFETCH(qint64, keepFree);
    QFETCH(int, keptBytes);
    FakeSource source;
    const QString file = path("bounded.mp3");
    QFile::remove(file);
    MAC_FileWrite writer(QFile::encodeName(file).constData(), 1, 0, 0, false);
    writer.SetKeepFileName(true);
    writer.SetSizeBound(maxBytes, keepFree);
    writer.Init();
    QSignalSpy bound(&writer, &MAC_FileWrite::SizeBoundReached);
    QSignalSpy errors(&writer, &cOutputDevice::Error);
    for (char c : {'a', 'b', 'c'})
        feed(writer, source, QByteArray(1000, c), 500);
    // The bound closed the file: it is kept as written, and no later chunk reopens it.
    QCOMPARE(MAC_FileWrite::isWriting(file), keptBytes == 3000);
    writer.DeInit();
    QCOMPARE(AudioFixtures::readFile(file).size(), keptBytes);
    // Reaching the bound is a regular end, told once by a signal of its own however many chunks
    // follow, and not as an error.
    QCOMPARE(writer.reachedSizeBound(), keptBytes < 3000);
    QCOMPARE(bound.count(), keptBytes < 3000 ? 1 : 0);
    QCOMPARE(errors.count(), 0);
}

void FileWriteTest::writingIsKnownWhileTheFileIsOpen()
{
    FakeSource source;
    const QString file = path("open.mp3");
    QVERIFY(!MAC_FileWrite::isWriting(file));
    {
        MAC_FileWrite writer(QFile::encodeName(file).constData(), 1, 0, 0, false);
        writer.Init();
        QVERIFY(!MAC_FileWrite::isWriting(file)); // opened with the first chunk
        feed(writer, source, QByteArray(400, 'x'), 400);
        QVERIFY(MAC_FileWrite::isWriting(file));
        // The path is compared by the file it names, not by its spelling: the extra /./ makes no
        // difference.
        QVERIFY(MAC_FileWrite::isWriting(m_dir.path() + QStringLiteral("/./open.mp3")));
        QVERIFY(!MAC_FileWrite::isWriting(path("other.mp3")));
        writer.DeInit();
        QVERIFY(!MAC_FileWrite::isWriting(file));
        // The same name again: the file there is never written over, the next name is taken.
        writer.SetNewFileName(file);
        feed(writer, source, QByteArray(400, 'y'), 400);
        QVERIFY(!MAC_FileWrite::isWriting(file));
        QVERIFY(MAC_FileWrite::isWriting(path("open_1.mp3")));
        QCOMPARE(AudioFixtures::readFile(file), QByteArray(400, 'x'));
    }
    // DeInit was not called for this second file: the destructor closed it.
    QVERIFY(!MAC_FileWrite::isWriting(path("open_1.mp3")));
}

void FileWriteTest::packetsOfOtherFormatsAreRefused()
{
    FakeSource source;
    // PCM arrives at a writer set to packets. The first chunk is refused with error 2 and the
    // second in silence, so the owner hears of it once, and no file is created.
    source.mDataFormat[0] = engineOutputFormat();
    MAC_FileWrite writer(QFile::encodeName(path("pcm.mp3")).constData(), 1, 128, 44100, false);
    writer.Init();
    QSignalSpy errors(&writer, &cOutputDevice::Error);
    feed(writer, source, QByteArray(800, 'p'));
    feed(writer, source, QByteArray(800, 'p'));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), 2);
    QVERIFY(!QFile::exists(path("pcm.mp3")));
}

void FileWriteTest::codecChangeWithinAPartStartsAFileBeside()
{
    FakeSource source;
    MAC_FileWrite writer(QFile::encodeName(path("mixed_00.mp3")).constData(), 1, 128, 44100, false);
    writer.Init();
    QSignalSpy opened(&writer, &cOutputDevice::FileOpened);
    feed(writer, source, QByteArray(836, 'm'), 418);
    // A reconnect lands on the station's AAC stream, later on its MP3 stream again.
    source.mDataFormat[0].mFormatID = AudioFormatId::Aac;
    source.mDataFormat[0].mFramesPerPacket = 1024;
    feed(writer, source, QByteArray(600, 'a'), 300);
    source.mDataFormat[0].mFormatID = AudioFormatId::Mp3;
    source.mDataFormat[0].mFramesPerPacket = 1152;
    feed(writer, source, QByteArray(418, 'n'), 418);
    writer.DeInit();
    QCOMPARE(AudioFixtures::readFile(path("mixed_00.mp3")), QByteArray(836, 'm'));
    QCOMPARE(AudioFixtures::readFile(path("mixed_00.aac")), QByteArray(600, 'a'));
    QCOMPARE(AudioFixtures::readFile(path("mixed_00_1.mp3")), QByteArray(418, 'n'));
    QCOMPARE(opened.count(), 3);
    QCOMPARE(writer.GetAktFilePath(), path("mixed_00_1.mp3"));
}

void FileWriteTest::takenNameIsNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("keepName");
    QTest::newRow("link to someone's file") << "link" << false;
    QTest::newRow("link leading nowhere") << "dangling" << false;
    QTest::newRow("someone's file") << "file" << false;
    QTest::newRow("link at a kept name") << "link" << true;
}

// Someone who may write in the folder put a link or a file at the name before the first packets
// came: it is neither followed nor truncated; the packets go to the next free name beside it,
// and a name that must be kept is given up with an error.
void FileWriteTest::takenNameIsNeverWrittenThrough()
{
    QFETCH(QString, planted);
    QFETCH(bool, keepName);
    // The row with a kept name needs a name of its own: link.mp3 is still there from the first
    // row, and QFile::link does not replace an existing file.
    const QString name = path(planted + (keepName ? "_kept.mp3" : ".mp3"));
    const QString victim = path(planted + "_victim.txt");
    QVERIFY(AudioFixtures::writeFile(victim, "precious"));
    if (planted == "link")
        QVERIFY(QFile::link(victim, name));
    else if (planted == "dangling")
        QVERIFY(QFile::link(path(planted + "_nowhere.txt"), name));
    else
        QVERIFY(AudioFixtures::writeFile(name, "theirs"));

    FakeSource source;
    MAC_FileWrite writer(QFile::encodeName(name).constData(), 1, 0, 0, false);
    writer.SetKeepFileName(keepName);
    writer.Init();
    QSignalSpy errors(&writer, &cOutputDevice::Error);
    QSignalSpy opened(&writer, &cOutputDevice::FileOpened);
    feed(writer, source, QByteArray(400, 'x'), 400);
    writer.DeInit();

    QCOMPARE(AudioFixtures::readFile(victim), QByteArray("precious"));
    // Opening the dangling link for writing in the usual way would create its target, so the
    // target must still be missing.
    QVERIFY(!QFileInfo::exists(path(planted + "_nowhere.txt")));
    if (planted == "file")
        QCOMPARE(AudioFixtures::readFile(name), QByteArray("theirs"));
    else
        QVERIFY(QFileInfo(name).isSymLink());
    if (keepName) {
        QCOMPARE(errors.count(), 1);
        QCOMPARE(opened.count(), 0);
        return;
    }
    QCOMPARE(errors.count(), 0);
    const QString beside = path(planted + "_1.mp3");
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toString(), beside);
    QVERIFY(!QFileInfo(beside).isSymLink());
    QCOMPARE(AudioFixtures::readFile(beside), QByteArray(400, 'x'));
}

void FileWriteTest::unwritablePathGivesError_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("mp3") << 1;
    QTest::newRow("wav") << 2;
}

void FileWriteTest::unwritablePathGivesError()
{
    QFETCH(int, format);
    FakeSource source;
    // The writer does not create missing folders. Two chunks are fed but only one error may come:
    // after it the writer stays quiet instead of reporting each further chunk.
    const QByteArray where = QFile::encodeName(path("no/such/folder/x.rec"));
    std::unique_ptr<MAC_FileWrite> writer = format == 1
        ? std::make_unique<MAC_FileWrite>(where.constData(), 1, 128, 44100, false)
        : std::make_unique<MAC_FileWrite>(where.constData(), 2);
    writer->Init();
    QSignalSpy errors(writer.get(), &cOutputDevice::Error);
    feed(
        *writer, source, format == 1 ? QByteArray(418, 'm') : pcmBytes(100), format == 1 ? 418 : 0);
    feed(
        *writer, source, format == 1 ? QByteArray(418, 'm') : pcmBytes(100), format == 1 ? 418 : 0);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), 2);
    QCOMPARE(writer->GetAktFileSize(), qint64(0));
}

void FileWriteTest::writeErrorGivesError()
{
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        QSKIP("no /dev/full here");
    FakeSource source;
    // On Linux every write to /dev/full fails for lack of space. The name exists, so a writer free
    // to choose would turn to another beside it; the kept name holds it to the device. Nothing can
    // be stored, hence the size of 0.
    MAC_FileWrite writer("/dev/full", 1, 128, 44100, false);
    writer.SetKeepFileName(true);
    writer.Init();
    QSignalSpy errors(&writer, &cOutputDevice::Error);
    feed(writer, source, QByteArray(418, 'm'), 418);
    feed(writer, source, QByteArray(418, 'm'), 418);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(writer.GetAktFileSize(), qint64(0));
}

void FileWriteTest::wavAsksForNextPartAndNeverPassesTheLimit()
{
    FakeSource source;
    MAC_FileWrite writer(QFile::encodeName(path("big.wav")).constData(), 2);
    const qint64 header = MAC_FileWrite::kWavHeaderSize;
    // A chunk is 64000 bytes and the header 58. The next part is asked for at 192058 bytes, which
    // three chunks reach; the fourth still fits under the limit with 256058 of 256158; the fifth
    // would not and ends the file with an error, and the sixth changes nothing.
    writer.SetWavPartLimits(header + 8000 * 8 * 3, header + 8000 * 8 * 4 + 100);
    writer.Init();
    QSignalSpy asked(&writer, &cOutputDevice::NewFileNameNeeded);
    QSignalSpy errors(&writer, &cOutputDevice::Error);
    for (int i = 0; i < 6; ++i)
        feed(writer, source, pcmBytes(8000));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(errors.count(), 1);
    // The file is read without DeInit: the sizes in the header must be right already when the
    // limit has ended it.
    const QByteArray file = AudioFixtures::readFile(path("big.wav"));
    QCOMPARE(file.size(), int(header + 4 * 8000 * 8));
    QCOMPARE(le32(file, 54), quint32(4 * 8000 * 8));
    QCOMPARE(le32(file, 4), quint32(file.size() - 8));
}

void FileWriteTest::wavContinuesInTheNextPartWhenNamed()
{
    FakeSource source;
    MAC_FileWrite writer(QFile::encodeName(path("p_00.wav")).constData(), 2);
    const qint64 header = MAC_FileWrite::kWavHeaderSize;
    writer.SetWavPartLimits(header + 8000 * 8 * 2, header + 8000 * 8 * 3);
    writer.Init();
    QSignalSpy errors(&writer, &cOutputDevice::Error);
    int part = 0;
    // The handler runs within feed, before it returns, so the name is there when the next chunk
    // comes. With a queued connection it would wait for an event loop, which the feeding loop
    // below never enters.
    connect(
        &writer, &cOutputDevice::NewFileNameNeeded, this,
        [&] {
            writer.SetNewFileName(
                path(QStringLiteral("p_%1.wav").arg(++part, 2, 10, QLatin1Char('0'))));
        },
        Qt::DirectConnection);
    // Each part asks for a successor once it holds two chunks, so the five are split two, two and
    // one, and the limit of three is never met.
    for (int i = 0; i < 5; ++i)
        feed(writer, source, pcmBytes(8000, float(i) / 10));
    writer.DeInit();
    QCOMPARE(errors.count(), 0);
    QCOMPARE(wavData(path("p_00.wav")), pcmBytes(8000, 0.0f) + pcmBytes(8000, 0.1f));
    QCOMPARE(wavData(path("p_01.wav")), pcmBytes(8000, 0.2f) + pcmBytes(8000, 0.3f));
    QCOMPARE(wavData(path("p_02.wav")), pcmBytes(8000, 0.4f));
}

void FileWriteTest::emptyPathWritesNothingUntilNamed()
{
    FakeSource source;
    MAC_FileWrite writer("", 1, 128, 44100, false);
    writer.Init();
    QSignalSpy errors(&writer, &cOutputDevice::Error);
    // With no name yet the packet is dropped, neither kept for later nor reported: named.mp3
    // begins with the second one.
    feed(writer, source, QByteArray(418, 'e'), 418);
    QCOMPARE(errors.count(), 0);
    writer.SetNewFileName(path("named.mp3"));
    feed(writer, source, QByteArray(418, 'f'), 418);
    writer.DeInit();
    QCOMPARE(AudioFixtures::readFile(path("named.mp3")), QByteArray(418, 'f'));
}

void FileWriteTest::mp3RecordingEqualsServedFramesFromAttachPoint()
{
    const EncodedAudio audio = AudioFixtures::encodeMp3(4.0);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    StreamServer::Response r = StreamServer::Response::audio(audio.bytes);
    // 4 s at 128 kbit/s are about 64000 bytes, so the server needs about a second to send them,
    // which leaves time to attach the writer in mid-stream.
    r.bytesPerSecond = 64000;
    server.setRoute("/live", r);
    const QString file = path("attach.mp3");
    auto *writer = new MAC_FileWrite(QFile::encodeName(file).constData(), 1, 128, 44100, false);
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    EngineRig rig;
    rig.engine->SetOutputDevice(&pcm);
    QVERIFY(rig.play(server.url("/live")));
    QTRY_VERIFY_WITH_TIMEOUT(pcm.chunks >= 3, 10000);
    rig.owner.recording = true;
    rig.engine->SetOutputDevice(writer);
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    // The engine has to let go of the writer before it is deleted, and the deletion closes the
    // file, so it is read only afterwards.
    rig.engine->RemoveOutputDevice(writer);
    delete writer;
    rig.engine->RemoveOutputDevice(&pcm);

    const QByteArray recorded = AudioFixtures::readFile(file);
    QVERIFY(recorded.size() > 0);
    // Being shorter than the whole shows that the writer came late, and the suffix test that it
    // began on a frame border and missed nothing from there to the end.
    QVERIFY(recorded.size() < audio.bytes.size());
    QVERIFY(isFrameSuffix(audio, recorded));
}

void FileWriteTest::recordingSkipsJunkAndPartialLastFrame()
{
    const EncodedAudio audio = AudioFixtures::encodeMp3(1.0);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    StreamServer::Response r = StreamServer::Response::audio(
        AudioFixtures::id3Tag(400) + AudioFixtures::junk(300) + audio.bytes);
    // The connection ends half a frame early: of a last frame of 418 bytes, 209 would arrive. Such
    // a piece must not be recorded, so the expected file is the tone without its last frame.
    r.closeAfter = r.body.size() - audio.packetSizes.last() / 2;
    server.setRoute("/cut", r);
    const QString file = path("cut.mp3");
    auto *writer = new MAC_FileWrite(QFile::encodeName(file).constData(), 1, 128, 44100, false);
    EngineRig rig;
    rig.owner.recording = true;
    rig.engine->SetOutputDevice(writer);
    QVERIFY(rig.play(server.url("/cut")));
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    rig.engine->RemoveOutputDevice(writer);
    delete writer;
    QCOMPARE(AudioFixtures::readFile(file),
        audio.bytes.left(audio.bytes.size() - audio.packetSizes.last()));
}

void FileWriteTest::wavRecordingHoldsTheDecodedSamples()
{
    const EncodedAudio audio = AudioFixtures::encodeAdts(2.0, 22050, 1);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    server.setRoute("/aac", StreamServer::Response::audio(audio.bytes, "audio/aac"));
    const QString file = path("decoded.wav");
    auto *writer = new MAC_FileWrite(QFile::encodeName(file).constData(), 2);
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    EngineRig rig;
    rig.owner.recording = true;
    // Both devices are attached before playback begins, so they get the same chunks from the first
    // on and their bytes can be compared whole.
    rig.engine->SetOutputDevice(&pcm);
    rig.engine->SetOutputDevice(writer);
    QVERIFY(rig.play(server.url("/aac")));
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    rig.engine->RemoveOutputDevice(writer);
    delete writer;
    rig.engine->RemoveOutputDevice(&pcm);
    // More than 1 s at the output rate; without this check two empty results would pass as equal.
    QVERIFY(pcm.bytes().size() > 44100 * 8);
    QCOMPARE(wavData(file), pcm.bytes());
}

// A WAV recording that never closes (a crash, a kill, a power loss) still describes the
// samples it holds: its header keeps up with them, a few seconds behind at most.
void FileWriteTest::cutOffWavStatesWhatItHolds()
{
    FakeSource source;
    MAC_FileWrite writer(QFile::encodeName(path("cut.wav")).constData(), 2);
    writer.Init();
    for (int i = 0; i < 50; ++i)
        feed(writer, source, pcmBytes(4410)); // 5 s in tenths
    // What a reader finds on disk now, before any close.
    const QByteArray file = AudioFixtures::readFile(path("cut.wav"));
    // 50 chunks of 35280 bytes are 1764000. All of them must be in the file already, so the writer
    // may not hold samples back in a buffer; only the header may lag, by less than
    // kWavHeaderEveryBytes.
    const qint64 held = file.size() - MAC_FileWrite::kWavHeaderSize;
    QCOMPARE(held, qint64(50 * 4410 * 8));
    const quint32 stated = le32(file, 54);
    QVERIFY2(stated > 0 && stated <= held && held - stated < MAC_FileWrite::kWavHeaderEveryBytes,
        qPrintable(QStringLiteral("%1 of %2 bytes stated").arg(stated).arg(held)));
    QCOMPARE(stated % 8, quint32(0));
    QCOMPARE(le32(file, 4), stated + quint32(MAC_FileWrite::kWavHeaderSize - 8));
    QCOMPARE(le32(file, 46), stated / 8); // frames
    // The samples still follow the header in order.
    QCOMPARE(file.mid(MAC_FileWrite::kWavHeaderSize, 4410 * 8), pcmBytes(4410));
    writer.DeInit();
    const QByteArray closed = AudioFixtures::readFile(path("cut.wav"));
    QCOMPARE(le32(closed, 54), quint32(held));
}

// A station that plays files one after another sends each file's tags and its Xing frame
// between the songs; the recording holds the songs' frames alone, the length the decoder sees
// is theirs, and the bit rate shown is the audio's, not the Xing frame's.
void FileWriteTest::recordingHoldsOnlyTheSongsFrames()
{
    const EncodedAudio first = AudioFixtures::encodeMp3(1.0);
    const EncodedAudio second = AudioFixtures::encodeMp3(1.5);
    if (!first.ok || !second.ok)
        QSKIP("encoder not available");
    // Each song has a tag and an information frame before it, and the first song's trailer also
    // lies at the seam. The information frames are built from the song's own first frame, so they
    // look like audio and must be told apart by their content.
    const QByteArray served = AudioFixtures::id3Tag(300) +
        AudioFixtures::mp3InfoFrame(first.bytes.left(first.packetSizes[0]), "Xing", 32) +
        first.bytes + AudioFixtures::id3v1Trailer("One") +
        AudioFixtures::id3v2Utf16Title(QStringLiteral("Another")) +
        AudioFixtures::mp3InfoFrame(second.bytes.left(second.packetSizes[0]), "Info", 32) +
        second.bytes;
    StreamServer server;
    server.setRoute("/songs", StreamServer::Response::audio(served));
    const QString file = path("songs.mp3");
    auto *writer = new MAC_FileWrite(QFile::encodeName(file).constData(), 1, 128, 44100, false);
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    EngineRig rig;
    rig.owner.recording = true;
    rig.engine->SetOutputDevice(&pcm);
    rig.engine->SetOutputDevice(writer);
    QVERIFY(rig.play(server.url("/songs")));
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    rig.engine->RemoveOutputDevice(writer);
    delete writer;
    rig.engine->RemoveOutputDevice(&pcm);
    QCOMPARE(AudioFixtures::readFile(file), first.bytes + second.bytes);
    // An information frame that was decoded would add 1152 frames of its own to the sum.
    QCOMPARE(qint64(pcm.bytes().size() / 8), first.decodedFrames() + second.decodedFrames());
    QVERIFY(!rig.owner.bitrates().isEmpty());
    QCOMPARE(rig.owner.bitrates().first(), 128);
}

void FileWriteTest::splitPartsConcatenateToTheWhole_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("mp3") << 1;
    QTest::newRow("wav") << 2;
}

void FileWriteTest::splitPartsConcatenateToTheWhole()
{
    QFETCH(int, format);
    const EncodedAudio audio = AudioFixtures::encodeMp3(4.0);
    if (!audio.ok)
        QSKIP("encoder not available");
    StreamServer server;
    StreamServer::Response r = StreamServer::Response::audio(audio.bytes);
    r.bytesPerSecond = 64000;
    server.setRoute("/live", r);
    const QString ext = format == 1 ? QStringLiteral(".mp3") : QStringLiteral(".wav");
    const QStringList parts {
        path("split_00" + ext), path("split_01" + ext), path("split_02" + ext)};
    const QByteArray first = QFile::encodeName(parts[0]);
    auto *writer = format == 1 ? new MAC_FileWrite(first.constData(), 1, 128, 44100, false)
                               : new MAC_FileWrite(first.constData(), 2);
    // Captures beside the writer what the engine delivers, in the form the writer takes: packets
    // for MP3, samples for WAV. It is attached before playback like the writer, so both begin with
    // the same chunk.
    CaptureDevice whole(format == 1 ? cOutputDevice::KeyPackets : cOutputDevice::KeyPcm);
    EngineRig rig;
    rig.owner.recording = true;
    rig.engine->SetOutputDevice(&whole);
    rig.engine->SetOutputDevice(writer);
    QVERIFY(rig.play(server.url("/live")));
    QTRY_VERIFY_WITH_TIMEOUT(whole.chunks >= 4, 10000);
    writer->SetNewFileName(parts[1]);
    // Read after the new name is set, so that the four chunks waited for next come after it and
    // the middle part cannot stay empty.
    const int at = whole.chunks;
    QTRY_VERIFY_WITH_TIMEOUT(whole.chunks >= at + 4, 10000);
    writer->SetNewFileName(parts[2]);
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    rig.engine->RemoveOutputDevice(writer);
    delete writer;
    rig.engine->RemoveOutputDevice(&whole);

    QByteArray joined;
    for (const QString &part : parts) {
        const QByteArray data = format == 1 ? AudioFixtures::readFile(part) : wavData(part);
        // An empty part would leave the joined bytes equal, so a split that never took effect
        // shows only here.
        QVERIFY2(!data.isEmpty(), qPrintable(part));
        if (format == 1) {
            const AudioFrameHeader h = AudioFrameHeader::parse(
                reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
            QVERIFY2(h.isValid(), "an MP3 part must begin with a frame");
        }
        joined += data;
    }
    QCOMPARE(joined, whole.bytes());
}

VELMORA_TEST_MAIN(FileWriteTest)
#include "tst_filewrite.moc"

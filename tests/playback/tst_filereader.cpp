/*
 * Runs the playback engine on generated files and checks what arrives at capturing output devices
 * and which statuses the owner is told. initTestCase encodes the shared MP3 and AAC tones and
 * writes them to a temporary folder; the later tests play these through an EngineRig, pausing,
 * seeking or stopping on the way. Playback runs in the engine's thread, so the tests wait for a
 * status or a chunk count, with a time limit, before they compare. The last tests keep a
 * MAC_FileWrite open on the file being played and check that the reader follows it as it grows.
 */
#include "AudioFixtures.h"
#include "EngineTestKit.h"
#include "TestMain.h"

#include "playback/CAudioPlay.h"
#include "playback/engine/MAC_FileRead.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <memory>

using namespace velmora::test;

namespace
{

// A WAVE file of A-law samples: a format the engine does not decode.
QByteArray alawWav()
{
    QByteArray w = AudioFixtures::wav(1.0, 8000, 1);
    // The patches go into the 44-byte header in front of the samples: format tag at 20, byte rate
    // at 28, bytes per frame at 32, bits per sample at 34, data size at 40. They must agree with
    // each other: 8000 samples a second of one byte each make 8000 bytes a second.
    auto *h = reinterpret_cast<uchar *>(w.data());
    qToLittleEndian<quint16>(6, h + 20); // A-law
    qToLittleEndian<quint32>(8000, h + 28);
    qToLittleEndian<quint16>(1, h + 32);
    qToLittleEndian<quint16>(8, h + 34);
    qToLittleEndian<quint32>(quint32(w.size() - 44), h + 40);
    return w;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration, initTestCase before the
// others. A slot ending in _data fills the table for the slot it is named after, which then runs
// once for each row.
class FileReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playsFileToTheEnd_data();
    void playsFileToTheEnd();
    void unusableFilesAreRefused_data();
    void unusableFilesAreRefused();
    void undecodedFormatEndsWithStatusZero();
    void firstDecodableTrackIsPlayed();
    void pauseHoldsThePositionUntilResume();
    void seekContinuesFromTheNewPosition();
    void seekOutsideTheFileIsRefused();
    void seekWhilePlayingAStreamIsRefused();
    void growingFileIsFollowedUntilItsWriterCloses_data();
    void growingFileIsFollowedUntilItsWriterCloses();
    void stopEndsTheWaitAtTheEndOfAGrowingFile();
    void seekReachesWhatAGrowingFileGainedSinceItsOpening();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    EncodedAudio m_mp3;
    EncodedAudio m_aac;
};

void FileReaderTest::initTestCase()
{
    m_mp3 = AudioFixtures::encodeMp3(3.0);
    m_aac = AudioFixtures::encodeAdts(3.0);
    if (!m_mp3.ok || !m_aac.ok)
        QSKIP("encoders not available");
    QVERIFY(AudioFixtures::writeFile(path("tone.mp3"), m_mp3.bytes));
    QVERIFY(AudioFixtures::writeFile(path("tone-without-extension"), m_mp3.bytes));
    // With AAC bytes under an .mp3 name, and MP3 bytes under a name without extension, playback
    // can succeed only if the format is found in the content.
    QVERIFY(AudioFixtures::writeFile(path("aac-named.mp3"), m_aac.bytes));
    QVERIFY(AudioFixtures::writeFile(path("tone.aac"), m_aac.bytes));
    QVERIFY(AudioFixtures::writeFile(path("tone16.wav"), AudioFixtures::wav(3.0, 44100, 2)));
    QVERIFY(AudioFixtures::writeFile(path("float.wav"), AudioFixtures::wav(3.0, 48000, 1, true)));
    QVERIFY(AudioFixtures::writeM4a(path("tone.m4a"), 3.0));
}

void FileReaderTest::playsFileToTheEnd_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("frames"); // expected output frames at 44.1 kHz
    QTest::addColumn<qint64>("tolerance");
    QTest::addColumn<bool>("describedPackets");
    QTest::newRow("mp3") << "tone.mp3" << m_mp3.decodedFrames() << qint64(0) << true;
    QTest::newRow("mp3 without extension")
        << "tone-without-extension" << m_mp3.decodedFrames() << qint64(0) << true;
    QTest::newRow("ADTS named .mp3")
        << "aac-named.mp3" << m_aac.decodedFrames() << qint64(0) << true;
    QTest::newRow("ADTS") << "tone.aac" << m_aac.decodedFrames() << qint64(0) << true;
    // The container may trim the encoder's priming; the tone's own length is the measure.
    QTest::newRow("m4a") << "tone.m4a" << qint64(3 * 44100) << qint64(2048) << true;
    QTest::newRow("16-bit WAVE") << "tone16.wav" << qint64(3 * 44100) << qint64(0) << false;
    // 3 s at 48 kHz are 144000 input frames, which become 132300 at 44.1 kHz; one frame either way
    // is left for the rounding of the rate conversion.
    QTest::newRow("float mono WAVE at 48 kHz")
        << "float.wav" << qint64(3 * 44100) << qint64(1) << false;
}

void FileReaderTest::playsFileToTheEnd()
{
    QFETCH(QString, file);
    QFETCH(qint64, frames);
    QFETCH(qint64, tolerance);
    QFETCH(bool, describedPackets);
    // The devices are declared before the rig, so they are destroyed after it: even when a failed
    // QVERIFY returns early, the rig is gone before the devices it was given.
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    CaptureDevice packets(cOutputDevice::KeyPackets);
    EngineRig rig;
    rig.engine->SetOutputDevice(&pcm);
    rig.engine->SetOutputDevice(&packets);
    QVERIFY(rig.playFile(path(file)));
    QVERIFY(std::fabs(rig.engine->mFileRead->mDurationSeconds - 3.0) < 0.2);
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    QCOMPARE(rig.owner.statuses(), (QList<int> {8, 1}));
    // An output frame is two float samples of 4 bytes, hence the 8: 3 s are 132300 frames or
    // 1058400 bytes.
    const qint64 got = pcm.bytes().size() / 8;
    QVERIFY2(std::llabs(got - frames) <= tolerance,
        qPrintable(QStringLiteral("%1 frames, expected %2").arg(got).arg(frames)));
    // Compressed formats must not give a single chunk without packet descriptions, while a WAVE
    // file must give at least one.
    QCOMPARE(packets.chunksWithoutDescriptions() == 0, describedPackets);
    QVERIFY(packets.chunks > 0);
    for (int size : pcm.chunkSizes())
        QVERIFY(size <= 8192 * 8);
    rig.engine->RemoveOutputDevice(&pcm);
    rig.engine->RemoveOutputDevice(&packets);
}

void FileReaderTest::unusableFilesAreRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("missing") << path("no-such-file.mp3");
    QTest::newRow("empty path") << QString();
    QTest::newRow("a folder") << m_dir.path();
    QTest::newRow("text") << path("text.mp3");
    QTest::newRow("empty file") << path("empty.mp3");
    QTest::newRow("network address") << QStringLiteral("http://127.0.0.1:9/tone.mp3");
}

void FileReaderTest::unusableFilesAreRefused()
{
    QFETCH(QString, file);
    AudioFixtures::writeFile(path("text.mp3"), AudioFixtures::junk(5000));
    AudioFixtures::writeFile(path("empty.mp3"), QByteArray());
    EngineRig rig;
    // The refusal comes at once as the return value: no status is reported, not even the 8 that
    // begins the list of a file that opens.
    QVERIFY(!rig.playFile(file));
    QVERIFY(!rig.engine->mSeekable);
    QCOMPARE(rig.owner.statuses(), QList<int>());
}

void FileReaderTest::undecodedFormatEndsWithStatusZero()
{
    QVERIFY(AudioFixtures::writeFile(path("alaw.wav"), alawWav()));
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    EngineRig rig;
    rig.engine->SetOutputDevice(&pcm);
    // Opening succeeds here; that the samples cannot be decoded shows only afterwards, as status 0
    // in place of 1 and without a single PCM chunk.
    QVERIFY(rig.playFile(path("alaw.wav")));
    QVERIFY(rig.finish());
    QCOMPARE(rig.owner.statuses(), (QList<int> {8, 0}));
    QCOMPARE(pcm.chunks.load(), 0);
    rig.engine->RemoveOutputDevice(&pcm);
}

void FileReaderTest::firstDecodableTrackIsPlayed()
{
    const int frames = AudioFixtures::writeMkvAlawThenAac(path("two-tracks.mkv"), 2.0);
    QVERIFY(frames > 0);
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    EngineRig rig;
    rig.engine->SetOutputDevice(&pcm);
    QVERIFY(rig.playFile(path("two-tracks.mkv")));
    QCOMPARE(rig.engine->mFileRead->mDataFormat[0].mFormatID, AudioFormatId::Aac);
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    QCOMPARE(rig.owner.statuses(), (QList<int> {8, 1}));
    // Each AAC frame decodes to 1024 output frames, so the count shows that the AAC track was
    // played whole and the A-law track added nothing: 86 frames would give 88064.
    QCOMPARE(pcm.bytes().size() / 8, qint64(frames) * 1024);
    rig.engine->RemoveOutputDevice(&pcm);
}

void FileReaderTest::pauseHoldsThePositionUntilResume()
{
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    // The delay holds the engine back so that the pause falls well before the end; a chunk has at
    // most 8192 frames, so the 3 s take at least 17 of them.
    pcm.addDelayMs = 40;
    EngineRig rig;
    rig.engine->SetOutputDevice(&pcm);
    QVERIFY(rig.playFile(path("tone.mp3")));
    QTRY_VERIFY_WITH_TIMEOUT(pcm.chunks >= 2, 10000);
    rig.engine->Pause();
    QThread::msleep(400); // a read in progress finishes
    const int held = pcm.chunks;
    QThread::msleep(500);
    QCOMPARE(pcm.chunks.load(), held);
    rig.engine->Resume();
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    QCOMPARE(pcm.bytes().size() / 8, m_mp3.decodedFrames());
    rig.engine->RemoveOutputDevice(&pcm);
}

void FileReaderTest::seekContinuesFromTheNewPosition()
{
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    pcm.addDelayMs = 40;
    EngineRig rig;
    rig.engine->SetOutputDevice(&pcm);
    QVERIFY(rig.playFile(path("tone.mp3")));
    QTRY_VERIFY_WITH_TIMEOUT(pcm.chunks >= 1, 10000);
    rig.engine->Pause();
    QThread::msleep(400);
    const qint64 before = pcm.bytes().size() / 8;
    // With less than 2 s heard, the seek skips ahead instead of going back over what was already
    // delivered, which the count below relies on.
    QVERIFY(before < 2 * 44100);
    QVERIFY(rig.engine->Start(2, 0));
    // 88200 / 1152 is 76.56, so the reader stands at packet 76, which begins 648 frames before
    // second 2. The engine is still paused, so the position cannot move on before it is compared.
    QCOMPARE(rig.engine->mFileRead->mCurrentPacket, qint64(2 * 44100 / 1152));
    rig.engine->Resume();
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    const qint64 after = pcm.bytes().size() / 8 - before;
    // The rest of the file from second 2 on, to within a frame's worth of samples.
    const qint64 rest = m_mp3.decodedFrames() - 2 * 44100;
    QVERIFY2(std::llabs(after - rest) <= 2 * 1152,
        qPrintable(
            QStringLiteral("%1 frames after the seek, expected about %2").arg(after).arg(rest)));
    // Only about 1 s is heard after the seek, so the device has to be told the time within the
    // file: a clock begun anew at the seek would stop near 1.
    QVERIFY(pcm.lastPlayed() >= 2.0);
    QVERIFY(pcm.lastPlayed() <= rig.engine->mFileRead->mDurationSeconds);
    rig.engine->RemoveOutputDevice(&pcm);
}

void FileReaderTest::seekOutsideTheFileIsRefused()
{
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    pcm.addDelayMs = 40;
    EngineRig rig;
    rig.engine->SetOutputDevice(&pcm);
    QVERIFY(rig.playFile(path("tone.mp3")));
    // While paused, the file cannot run out during the three calls below, so it is the target that
    // is refused and not a playback already over.
    rig.engine->Pause();
    QVERIFY(!rig.engine->Start(4, 0)); // the file lasts a little over 3 s
    QVERIFY(!rig.engine->Start(60, 0));
    QVERIFY(!rig.engine->Start(-1, 0));
    rig.engine->Resume();
    QVERIFY(rig.finish());
    QVERIFY(!rig.engine->Start(1, 0)); // after the end
    rig.engine->RemoveOutputDevice(&pcm);
}

void FileReaderTest::seekWhilePlayingAStreamIsRefused()
{
    EngineRig rig;
    rig.engine->mBroadcast = true;
    QVERIFY(!rig.engine->Start(1, 0));
}

void FileReaderTest::growingFileIsFollowedUntilItsWriterCloses_data()
{
    QTest::addColumn<bool>("aac");
    QTest::addColumn<int>("pieceBytes"); // the later bytes arrive in pieces this large
    QTest::addColumn<bool>("writerOpen");
    // Odd piece sizes cut frames, and headers, in two.
    QTest::newRow("mp3 while written") << false << 777 << true;
    QTest::newRow("ADTS under an .mp3 name while written") << true << 301 << true;
    QTest::newRow("mp3 in large pieces") << false << 20000 << true;
    // A piece size of 0 would never advance the writing loop; this row does not enter it, as it
    // has no open writer.
    QTest::newRow("written before, no writer: its end is the end") << false << 0 << false;
}

// The time-shift file plays from its start while the paused station is still written into it:
// the reader waits at the end for the writer instead of ending, and ends once the writer closed.
void FileReaderTest::growingFileIsFollowedUntilItsWriterCloses()
{
    QFETCH(bool, aac);
    QFETCH(int, pieceBytes);
    QFETCH(bool, writerOpen);
    const EncodedAudio &audio = aac ? m_aac : m_mp3;
    FakeSource source;
    if (aac)
        source.mDataFormat[0].mFormatID = AudioFormatId::Aac;
    const QString file = path(QStringLiteral("playfile_%1.mp3").arg(QTest::currentDataTag()));
    // The writer does not write over a file it finds at its name, and with a kept name it gives up
    // with an error, so the name has to be free.
    QFile::remove(file);
    auto writer =
        std::make_unique<MAC_FileWrite>(QFile::encodeName(file).constData(), 1, 0, 0, false);
    // Without this the writer would put the AAC packets into an .aac file, and the reader would
    // find nothing under the .mp3 name.
    writer->SetKeepFileName(true);
    writer->Init();
    // An open file begins with a third of the packets, about 1 s, and ends between two frames;
    // without a writer the whole tone is there.
    const int first =
        writerOpen ? audio.offsetOf(int(audio.packetSizes.size() / 3)) : audio.bytes.size();
    feed(*writer, source, audio.bytes.left(first), first);
    if (!writerOpen)
        writer->DeInit();

    CaptureDevice pcm(cOutputDevice::KeyPcm);
    EngineRig rig;
    rig.engine->SetOutputDevice(&pcm);
    rig.engine->mFileRead->SetGrowing(true);
    QVERIFY(rig.playFile(file));
    const double lengthAtOpen = rig.engine->mFileRead->mDurationSeconds;
    if (writerOpen) {
        // The reader reaches the end of what is there long before the rest comes, and waits.
        QTest::qWait(300);
        QVERIFY(!rig.owner.statuses().contains(CAudioPlay::StatusEnded));
        for (int offset = first; offset < audio.bytes.size(); offset += pieceBytes) {
            const QByteArray piece = audio.bytes.mid(offset, pieceBytes);
            feed(*writer, source, piece, int(piece.size()));
            QThread::msleep(10);
        }
        QTest::qWait(200);
        QVERIFY(!rig.owner.statuses().contains(CAudioPlay::StatusEnded));
        writer->DeInit();
    }
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    QCOMPARE(rig.owner.statuses(), (QList<int> {8, 1}));
    // Every frame, none lost or broken where the file ended for a while.
    QCOMPARE(pcm.bytes().size() / 8, audio.decodedFrames());
    if (writerOpen)
        QVERIFY(pcm.lastPlayed() > lengthAtOpen + 1.0);
    rig.engine->RemoveOutputDevice(&pcm);
}

void FileReaderTest::stopEndsTheWaitAtTheEndOfAGrowingFile()
{
    FakeSource source;
    const QString file = path(QStringLiteral("playfile_stop.mp3"));
    MAC_FileWrite writer(QFile::encodeName(file).constData(), 1, 0, 0, false);
    writer.Init();
    // 20 frames of 1152 samples are 0.52 s of sound. The writer stays open until after the checks,
    // so nothing but Stop can end the wait.
    feed(writer, source, m_mp3.bytes.left(m_mp3.offsetOf(20)), m_mp3.offsetOf(20));
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    EngineRig rig;
    rig.engine->SetOutputDevice(&pcm);
    rig.engine->mFileRead->SetGrowing(true);
    QVERIFY(rig.playFile(file));
    QTest::qWait(300);
    QElapsedTimer clock;
    clock.start();
    rig.engine->Stop();
    QVERIFY(rig.finish(2000));
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(rig.owner.statuses(), (QList<int> {8, 0}));
    rig.engine->RemoveOutputDevice(&pcm);
    writer.DeInit();
}

// The time bar of a time-shift reaches into what was written after the file was opened: the
// file's length grows with the engine following it (in the engine's thread) while the seek asks
// for it from this one. A seek waits for the read in progress, which at the end of the file
// waits for the writer: the writer ends in a thread of its own meanwhile, and the paused engine
// reads no further until the seek is in.
void FileReaderTest::seekReachesWhatAGrowingFileGainedSinceItsOpening()
{
    FakeSource source;
    const QString file = path(QStringLiteral("playfile_seek.mp3"));
    QFile::remove(file);
    MAC_FileWrite writer(QFile::encodeName(file).constData(), 1, 0, 0, false);
    writer.SetKeepFileName(true);
    writer.Init();
    const int third = m_mp3.offsetOf(int(m_mp3.packetSizes.size() / 3));
    // Five sixths of the tone, about 2.5 s, come while the engine plays; the last sixth is left to
    // the thread below, so that the file is still open when the seek is asked for.
    const int most = m_mp3.offsetOf(int(m_mp3.packetSizes.size() * 5 / 6));
    feed(writer, source, m_mp3.bytes.left(third), third);
    CaptureDevice pcm(cOutputDevice::KeyPcm);
    EngineRig rig;
    rig.engine->SetOutputDevice(&pcm);
    rig.engine->mFileRead->SetGrowing(true);
    QVERIFY(rig.playFile(file));
    const double lengthAtOpen = rig.engine->mFileRead->mDurationSeconds;
    auto write = [&](int from, int to) {
        for (int offset = from; offset < to; offset += 4000) {
            const QByteArray piece = m_mp3.bytes.mid(offset, qMin(4000, to - offset));
            feed(writer, source, piece, int(piece.size()));
            QThread::msleep(10);
        }
    };
    write(third, most);
    // Cutting off the fraction and adding one gives a second beyond the length at opening: 0.99
    // gives 1 and 1.02 gives 2. The file must then reach half a second past it, so that there is
    // something to play again.
    const int target = int(lengthAtOpen) + 1;
    QTRY_VERIFY_WITH_TIMEOUT(rig.engine->mFileRead->mDurationSeconds > target + 0.5, 10000);

    // From start() until wait() only this thread uses writer and source. It reaches them by
    // reference, so it must be over before the function leaves its locals.
    std::unique_ptr<QThread> rest(QThread::create([&] {
        QThread::msleep(200);
        write(most, int(m_mp3.bytes.size()));
        writer.DeInit();
    }));
    rig.engine->Pause();
    rest->start();
    QVERIFY(rig.engine->Start(target, 0));
    rig.engine->Resume();
    QVERIFY(rest->wait(20000));
    QVERIFY(rig.owner.waitForStatus(CAudioPlay::StatusEnded, 20000));
    QVERIFY(rig.finish());
    // What lay between the target and the position at the seek was played twice.
    QVERIFY(pcm.bytes().size() / 8 > m_mp3.decodedFrames() + 44100 / 4);
    rig.engine->RemoveOutputDevice(&pcm);
}

VELMORA_TEST_MAIN(FileReaderTest)
#include "tst_filereader.moc"

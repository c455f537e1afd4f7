// Decoding speed of the audio engine: ten minutes of 128 kbit/s MP3 and AAC, read from a file
// and from a loopback stream, decoded and resampled to 44.1 kHz stereo float and handed to a
// device that throws the samples away. Prints times real time (wall and CPU of the process)
// and the peak memory of each run; beside it `ffmpeg -f null` on the same file when ffmpeg is
// installed.
//
//   build/bin/bench_engine [minutes]

#include "AudioFixtures.h"
#include "BenchMeter.h"
#include "StreamServer.h"

#include "playback/AudioEngineOwner.h"
#include "playback/CAudioPlay.h"
#include "playback/cOutputDevice.h"
#include "playback/engine/MAC_HTTPRead.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <functional>

using namespace velmora::test;

namespace
{

class DiscardDevice : public cOutputDevice
{
public:
    void AddData() override { frames += m_dataSize / 8; }
    void SetCPlay(CAudioPlay *) override { }
    void Init() override { }
    void Reset() override { }
    void WaitForDeviceFinished() override { }
    std::atomic<quint64> frames {0};
};

class QuietOwner : public AudioEngineOwner
{
public:
    void OnPlayerStateChange(int) override { }
    void OnTimeChange(int, int) override { }
    void SetBitrate(int) override { }
    bool IsRecording() const override { return false; }
    cOutputDevice *RecordingDevice() const override { return nullptr; }
};

void report(
    const char *what, double seconds, double wall, double cpu, quint64 frames, qint64 peakKb)
{
    std::printf(
        "%-28s %8.1fx real time (wall %.2f s)  %8.1fx per CPU second  %llu frames  peak %lld KiB\n",
        what, seconds / wall, wall, seconds / cpu, static_cast<unsigned long long>(frames),
        static_cast<long long>(peakKb));
}

// Plays one source through the engine into the discarding device and reports the run; `open`
// points the freshly reset engine at its source.
void runEngine(const char *what, double seconds, const std::function<bool(CAudioPlay &)> &open)
{
    QuietOwner owner;
    DiscardDevice device;
    BenchMeter::resetPeakMemory();
    CAudioPlay engine(&owner);
    engine.SetOutputDevice(&device);
    const double cpu0 = BenchMeter::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    engine.Reset();
    if (!open(engine)) {
        std::printf("%-28s could not be opened\n", what);
        return;
    }
    engine.start();
    engine.wait();
    report(what, seconds, wall.elapsed() / 1000.0, BenchMeter::cpuSeconds() - cpu0, device.frames,
        BenchMeter::peakMemoryKb());
    engine.RemoveOutputDevice(&device);
}

void runFile(const char *what, const QString &file, double seconds)
{
    runEngine(what, seconds, [&file](CAudioPlay &engine) {
        const QByteArray path = QFile::encodeName(file);
        return engine.PlayFile(path.constData());
    });
}

void runStream(const char *what, const QByteArray &bytes, double seconds)
{
    StreamServer server(600000);
    StreamServer::Response r = StreamServer::Response::audio(bytes);
    r.chunkBytes = 65536;
    r.maxMs = 600000;
    server.setRoute("/bench", r);
    // The server's sending threads count in the CPU time too.
    runEngine(what, seconds, [&server](CAudioPlay &engine) {
        const QByteArray address = server.url("/bench").toEncoded();
        if (!engine.mHttpRead->OpenURL(address.constData(), 1))
            return false;
        engine.mBroadcast = true;
        return true;
    });
}

void runFfmpeg(const char *what, const QString &file, double seconds)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return;
    QProcess p;
    QElapsedTimer wall;
    wall.start();
    p.start(ffmpeg,
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-threads"),
            QStringLiteral("1"), QStringLiteral("-i"), file, QStringLiteral("-af"),
            QStringLiteral("aresample=44100"), QStringLiteral("-ac"), QStringLiteral("2"),
            QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!p.waitForFinished(600000))
        return;
    const double w = wall.elapsed() / 1000.0;
    std::printf("%-28s %8.1fx real time (wall %.2f s)\n", what, seconds / w, w);
}

void dropDebugOutput(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(dropDebugOutput);
    av_log_set_level(AV_LOG_ERROR);
    const double minutes = argc > 1 ? QByteArray(argv[1]).toDouble() : 10.0;
    const double seconds = minutes * 60.0;

    QTemporaryDir dir;
    std::printf("encoding %.0f s of 128 kbit/s MP3 and AAC ...\n", seconds);
    const EncodedAudio mp3 = AudioFixtures::encodeMp3(seconds);
    const EncodedAudio aac = AudioFixtures::encodeAdts(seconds);
    if (!mp3.ok || !aac.ok) {
        std::printf("the encoders are not available\n");
        return 1;
    }
    const QString mp3File = dir.filePath(QStringLiteral("bench.mp3"));
    const QString aacFile = dir.filePath(QStringLiteral("bench.aac"));
    AudioFixtures::writeFile(mp3File, mp3.bytes);
    AudioFixtures::writeFile(aacFile, aac.bytes);

    runFile("MP3 file", mp3File, seconds);
    runFile("AAC file", aacFile, seconds);
    runStream("MP3 loopback stream", mp3.bytes, seconds);
    runStream("AAC loopback stream", aac.bytes, seconds);
    runFfmpeg("ffmpeg -f null, MP3", mp3File, seconds);
    runFfmpeg("ffmpeg -f null, AAC", aacFile, seconds);
    return 0;
}

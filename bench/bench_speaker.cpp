// The speaker's own cost: ten minutes of decoded audio through de-interleaving, the equaliser
// (shaped, so every band is computed), re-interleaving and a level event per chunk, into the
// silent back end without pacing. Prints the CPU seconds the speaker path took.

#include "BenchHome.h"
#include "BenchMeter.h"

#include "playback/cWavOutput.h"
#include "playback/engine/MAC_Streamer.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

constexpr int sampleRate = 44100;
constexpr int seconds = 600;
// The engine's largest decoder output per conversion call.
constexpr int chunkFrames = 8192;

class Source : public MAC_Streamer
{
public:
    Source()
    {
        mDataFormat[KeyPcm] = engineOutputFormat();
        mOutBufferSize[KeyPcm] = chunkFrames * 8;
    }
    void Start() override { }
    void Reset() override { }
};

class LevelSink : public QObject
{
public:
    long events = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Type(1000)) {
            ++events;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // The store this needs goes into a folder of its own, never the user's.
    BenchHome home;
    QCoreApplication app(argc, argv);
    if (!home.open())
        return 1;

    cWavOutput speaker(cWavOutput::SilentUnpacedRoute);
    speaker.m_equilizer.setBandValues(QStringLiteral("240,200,180,160,180,220,180,150,200,260"));
    speaker.m_equilizer.m_gain = 1.2f;
    LevelSink levels;
    speaker.m_eventReceiver = &levels;
    Source source;
    speaker.Init();

    // Music-like material: three tones and a little noise, one second long, played in a loop.
    std::vector<float> second(2 * size_t(sampleRate));
    unsigned noise = 12345;
    for (int i = 0; i < sampleRate; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double t = double(i) / sampleRate;
        const double v = 0.3 * std::sin(2 * M_PI * 110 * t) + 0.2 * std::sin(2 * M_PI * 880 * t) +
            0.1 * std::sin(2 * M_PI * 5000 * t) + 0.05 * (double(noise >> 16) / 32768.0 - 1.0);
        second[2 * size_t(i)] = float(v);
        second[2 * size_t(i) + 1] = float(-v);
    }

    const qint64 totalFrames = qint64(seconds) * sampleRate;
    const double cpuStart = BenchMeter::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    long chunks = 0;
    for (qint64 done = 0; done < totalFrames; done += chunkFrames) {
        const int n = int(std::min<qint64>(chunkFrames, totalFrames - done));
        const int offset = int(done % sampleRate);
        std::vector<float> chunk(2 * size_t(n));
        for (int i = 0; i < n; ++i) {
            const int k = (offset + i) % sampleRate;
            chunk[2 * size_t(i)] = second[2 * size_t(k)];
            chunk[2 * size_t(i) + 1] = second[2 * size_t(k) + 1];
        }
        speaker.m_streamer = &source;
        speaker.m_data = reinterpret_cast<const char *>(chunk.data());
        speaker.m_dataSize = quint32(n) * 8;
        speaker.m_packetCount = quint32(n);
        speaker.AddData();
        source.mPlayedSeconds = double(done + n) / sampleRate;
        ++chunks;
        if (chunks % 64 == 0)
            QCoreApplication::sendPostedEvents(&levels);
    }
    speaker.WaitForDeviceFinished();
    QCoreApplication::sendPostedEvents(&levels);
    const double cpu = BenchMeter::cpuSeconds() - cpuStart;
    const double elapsed = BenchMeter::seconds(wall);

    std::printf("speaker path (equaliser on, levels on), %d s of 44.1 kHz stereo in %ld chunks "
                "of %d frames into the silent back end, unpaced:\n",
        seconds, chunks, chunkFrames);
    std::printf("  CPU %.3f s, wall %.3f s, %.0fx real time, %ld level events\n", cpu, elapsed,
        seconds / std::max(cpu, 1e-9), levels.events);
    return 0;
}

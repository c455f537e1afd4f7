#pragma once

// Test helpers that talk to a PulseAudio server directly: whether one answers, recording what
// a sink plays from its monitor source, and a private server process of a test's own.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <pulse/pulseaudio.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace speakertest
{

// A connection on a plain main loop that this thread drives; every wait has a time limit.
class PulseProbe
{
public:
    explicit PulseProbe(const QByteArray &server = QByteArray())
    {
        m_loop = pa_mainloop_new();
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "velmora-test");
        if (pa_context_connect(m_context, server.isEmpty() ? nullptr : server.constData(),
                PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        iterateUntil(
            [this] {
                const pa_context_state_t s = pa_context_get_state(m_context);
                return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
            },
            3000);
    }
    ~PulseProbe()
    {
        if (m_stream) {
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_mainloop_free(m_loop);
    }
    PulseProbe(const PulseProbe &) = delete;
    PulseProbe &operator=(const PulseProbe &) = delete;

    bool connected() const { return pa_context_get_state(m_context) == PA_CONTEXT_READY; }

    // Records interleaved stereo float from a source (a sink's monitor) for `seconds`, at most
    // `timeoutMs` long. Returns what arrived.
    std::vector<float> record(const char *source, double seconds, int timeoutMs)
    {
        const size_t wanted = size_t(seconds * 44100) * 2;
        std::vector<float> samples = recordUntil(
            source, [wanted](const std::vector<float> &heard) { return heard.size() >= wanted; },
            timeoutMs);
        samples.resize(std::min(samples.size(), wanted));
        return samples;
    }

    // Records interleaved stereo float from a source until `done` holds for what arrived, at
    // most `timeoutMs` long; `meanwhile` runs between reads (the caller's event loop, for a
    // player that plays from it). Returns what arrived.
    std::vector<float> recordUntil(const char *source,
        const std::function<bool(const std::vector<float> &)> &done, int timeoutMs,
        const std::function<void()> &meanwhile = {})
    {
        std::vector<float> samples;
        if (!connected())
            return samples;
        pa_sample_spec spec {PA_SAMPLE_FLOAT32NE, 44100, 2};
        m_stream = pa_stream_new(m_context, "monitor", &spec, nullptr);
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(-1);
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(pa_usec_to_bytes(20 * PA_USEC_PER_MSEC, &spec));
        if (pa_stream_connect_record(m_stream, source, &attr, PA_STREAM_ADJUST_LATENCY) < 0)
            return samples;
        QElapsedTimer clock;
        clock.start();
        while (!done(samples) && clock.elapsed() < timeoutMs) {
            if (!PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
                break;
            const void *data = nullptr;
            size_t bytes = 0;
            if (pa_stream_get_state(m_stream) == PA_STREAM_READY &&
                pa_stream_peek(m_stream, &data, &bytes) == 0 && bytes > 0) {
                if (data) {
                    const float *f = static_cast<const float *>(data);
                    samples.insert(samples.end(), f, f + bytes / sizeof(float));
                } else {
                    samples.insert(samples.end(), bytes / sizeof(float), 0.0f); // a hole
                }
                pa_stream_drop(m_stream);
                continue;
            }
            if (meanwhile)
                meanwhile();
            if (pa_mainloop_iterate(m_loop, 0, nullptr) <= 0)
                QThread::msleep(2);
        }
        return samples;
    }

private:
    template<typename Done> void iterateUntil(Done done, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < timeoutMs) {
            if (pa_mainloop_iterate(m_loop, 0, nullptr) <= 0)
                QThread::msleep(2);
        }
    }

    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
};

// Root mean square of one channel of interleaved stereo, over [from, to) frames.
inline double channelRms(const std::vector<float> &stereo, size_t from, size_t to)
{
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = from; i < to && 2 * i < stereo.size(); ++i, ++n)
        sum += double(stereo[2 * i]) * stereo[2 * i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Amplitude of one frequency in the left channel (Goertzel), over [from, to) frames.
inline double toneAmplitude(
    const std::vector<float> &stereo, double frequency, size_t from, size_t to)
{
    const double w = 2.0 * M_PI * frequency / 44100.0;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    size_t n = 0;
    for (size_t i = from; i < to && 2 * i < stereo.size(); ++i, ++n) {
        const double s = stereo[2 * i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    if (n == 0)
        return 0.0;
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt(std::max(0.0, power)) / double(n);
}

// A PulseAudio server of the test's own, with a null sink "test_null", started the way the
// test command starts the shared one, with a runtime folder of its own. Stopped by its process
// id, never by name.
class PrivateSoundServer
{
public:
    static bool installed() { return !QStandardPaths::findExecutable("pulseaudio").isEmpty(); }

    PrivateSoundServer()
    {
        QFile::setPermissions(
            m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~PrivateSoundServer() { stop(); }

    QByteArray address() const
    {
        return "unix:" + QDir(m_runtime.path()).filePath(QStringLiteral("pulse/native")).toUtf8();
    }

    // Starts the server and waits (at most 10 s) until it answers.
    bool start()
    {
        stop();
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.remove(QStringLiteral("PULSE_SERVER"));
        m_process->setProcessEnvironment(env);
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->start(QStringLiteral("pulseaudio"),
            {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("-n"),
                QStringLiteral("--load=module-null-sink sink_name=test_null norewinds=1"),
                QStringLiteral("--load=module-native-protocol-unix"),
                QStringLiteral("--log-target=file:") +
                    QDir(m_runtime.path()).filePath(QStringLiteral("pulse.log"))});
        if (!m_process->waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            if (m_process->state() != QProcess::Running)
                return false;
            if (PulseProbe(address()).connected())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Kills the server the hard way, as a crash would end it.
    void kill()
    {
        if (!m_process)
            return;
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
    }

    // Freezes or thaws the server: it keeps its socket but answers nothing.
    void pause(bool frozen)
    {
        if (m_process && m_process->state() == QProcess::Running)
            ::kill(pid_t(m_process->processId()), frozen ? SIGSTOP : SIGCONT);
    }

    void stop()
    {
        if (!m_process)
            return;
        pause(false);
        m_process->terminate();
        if (!m_process->waitForFinished(3000))
            kill();
        m_process.reset();
    }

private:
    QTemporaryDir m_runtime;
    std::unique_ptr<QProcess> m_process;
};

} // namespace speakertest

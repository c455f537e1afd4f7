// A start with the catalogue in place and a play command, as a link or a desktop entry starts
// the program: the built program (build/bin/velmora) against the demo service and stream server,
// in a throw-away home and data folder, on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise. A first run fills the catalogue; each measured run then starts the program with
// "vlradio://|channelid|1|" and prints, from the launch, when the window was ready
// ("player ready"), when the command was carried out, and when the first sound reached the
// sound server (a new stream there), with the medians over the runs.
//
//   bench_warmstart [runs]
//
// With BENCH_WARMSTART_TRACE=<file> the program's log lines of the last run (all categories
// that QT_LOGGING_RULES switches on, with the seconds since the launch) are written there.
//
// Needs a PulseAudio server (pactl), as the program plays through it.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{

constexpr int kRunTimeoutMs = 30000;

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Seconds from the launch; -1 for what did not happen.
struct Run {
    double ready = -1; // "player ready": the start-up has ended, commands may run
    double command = -1; // the queued command was carried out
    double audio = -1; // the first stream at the sound server
};

class Launcher
{
public:
    QProcessEnvironment environment;
    QString program;
    QProcess sinkEvents;
    QElapsedTimer clock;
    double newStreamAt = -1;
    // Where the program's log lines of the last run go, when set.
    QString trace;

    bool watchSound()
    {
        // Each new playback stream at the server is announced as it is made.
        sinkEvents.setProgram(QStringLiteral("stdbuf"));
        sinkEvents.setArguments(
            {QStringLiteral("-oL"), QStringLiteral("pactl"), QStringLiteral("subscribe")});
        QObject::connect(&sinkEvents, &QProcess::readyReadStandardOutput, [this] {
            while (sinkEvents.canReadLine()) {
                const QByteArray line = sinkEvents.readLine();
                if (line.contains("'new' on sink-input") && newStreamAt < 0 && clock.isValid())
                    newStreamAt = clock.nsecsElapsed() / 1e9;
            }
        });
        sinkEvents.start();
        return sinkEvents.waitForStarted(5000);
    }

    // Starts the program with `arguments`, waits for its first sound and `afterMs` more, then
    // ends it as the session's end does (SIGTERM).
    Run launch(const QStringList &arguments, int afterMs)
    {
        Run run;
        QProcess player;
        player.setProcessEnvironment(environment);
        player.setProgram(program);
        player.setArguments(arguments);
        player.setStandardOutputFile(QProcess::nullDevice());
        QByteArray pending;
        QByteArray traceLines;
        // Lines "<seconds since the start> <category> <text>" (the message pattern below).
        QObject::connect(&player, &QProcess::readyReadStandardError, [&] {
            pending += player.readAllStandardError();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end).trimmed();
                pending.remove(0, end + 1);
                if (!trace.isEmpty())
                    traceLines += line + '\n';
                const double at = line.left(line.indexOf(' ')).toDouble();
                // The log's lines come quoted.
                if (line.contains("velmora.log \"player ready") && run.ready < 0)
                    run.ready = at;
                else if (line.contains("velmora.log \"OnExternCallInt") && run.command < 0)
                    run.command = at;
            }
        });
        newStreamAt = -1;
        clock.start();
        player.start();
        if (!player.waitForStarted(10000)) {
            std::fprintf(stderr, "bench_warmstart: %s did not start\n", qPrintable(program));
            return run;
        }
        QElapsedTimer waited;
        waited.start();
        while (newStreamAt < 0 && !waited.hasExpired(kRunTimeoutMs) &&
            player.state() == QProcess::Running)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        run.audio = newStreamAt;
        if (!trace.isEmpty()) {
            QFile file(trace);
            if (file.open(QIODevice::WriteOnly))
                file.write(traceLines + "first sound " + QByteArray::number(run.audio) + '\n');
        }
        wait(afterMs);
        ::kill(pid_t(player.processId()), SIGTERM);
        if (!player.waitForFinished(kRunTimeoutMs)) {
            player.kill();
            player.waitForFinished(5000);
        }
        return run;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString bin = QCoreApplication::applicationDirPath();
    QProcess info;
    info.setStandardOutputFile(QProcess::nullDevice());
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    if (!info.waitForFinished(10000) || info.exitStatus() != QProcess::NormalExit ||
        info.exitCode() != 0) {
        std::fprintf(stderr, "bench_warmstart: no PulseAudio server answers (pactl info)\n");
        return 1;
    }
    QTemporaryDir scratch;
    const QString home = scratch.path() + QStringLiteral("/home");
    const QString data = scratch.path() + QStringLiteral("/data");
    if (!scratch.isValid() || !QDir().mkpath(home) ||
        !copyTree(QStringLiteral(VELMORA_BUILD_DATA_DIR), data)) {
        std::fprintf(stderr, "bench_warmstart: cannot prepare the data folder\n");
        return 1;
    }
    QProcess server;
    server.setProgram(bin + QStringLiteral("/velmora_demoserver"));
    server.setArguments({data});
    server.start();
    if (!server.waitForReadyRead(30000) || !server.readLine().startsWith("ready")) {
        std::fprintf(stderr, "bench_warmstart: the demo server did not start\n");
        return 1;
    }

    Launcher launcher;
    launcher.program = bin + QStringLiteral("/velmora");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("VELMORA_DATA_DIR"), data);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (getuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_LOGGING_RULES")))
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.log.debug=true"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
        QStringLiteral("%{time process} %{category} %{message}"));
    launcher.environment = env;
    launcher.trace = qEnvironmentVariable("BENCH_WARMSTART_TRACE");
    if (!launcher.watchSound()) {
        std::fprintf(stderr, "bench_warmstart: pactl subscribe did not start\n");
        return 1;
    }
    wait(500);

    const QStringList command {QStringLiteral("vlradio://|channelid|1|")};
    std::printf("platform %s; a first run fills the catalogue, then %d runs with %s\n",
        qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"))), runs,
        qPrintable(command.first()));
    const Run first = launcher.launch(command, 15000);
    std::printf("first run (empty catalogue): first sound %.2f s after the launch\n", first.audio);
    QList<double> toAudio, commandToAudio, toReady, toCommand;
    for (int i = 0; i < runs; ++i) {
        wait(1000);
        const Run run = launcher.launch(command, 2000);
        std::printf("run %d: player ready %.2f s, command carried out %.2f s, first sound %.2f s "
                    "after the launch (%.2f s after the command)\n",
            i + 1, run.ready, run.command, run.audio,
            run.audio >= 0 && run.command >= 0 ? run.audio - run.command : -1.0);
        std::fflush(stdout);
        if (run.audio < 0 || run.command < 0)
            continue;
        toAudio << run.audio;
        commandToAudio << run.audio - run.command;
        toReady << run.ready;
        toCommand << run.command;
    }
    std::printf("median over %lld runs: launch to first sound %.2f s, command carried out to "
                "first sound %.2f s, launch to player ready %.2f s, launch to command %.2f s\n",
        static_cast<long long>(toAudio.size()), median(toAudio), median(commandToAudio),
        median(toReady), median(toCommand));
    std::fflush(stdout);

    // The program started its timer helper in the throw-away home: it goes with the benchmark.
    QProcess timer;
    timer.setProcessEnvironment(env);
    timer.start(bin + QStringLiteral("/velmoraTimer"), {QStringLiteral("quit")});
    timer.waitForFinished(10000);
    launcher.sinkEvents.kill();
    launcher.sinkEvents.waitForFinished(5000);
    server.kill();
    server.waitForFinished(5000);
    return toAudio.size() == runs ? 0 : 1;
}

// The real main window playing a station: the window as the program builds it (shipped skin
// plug-in, German catalogue, the hosts and notice ports the program installs, the web panel's
// real views), against the demo run's loopback service double and stream server (endless MP3
// in real time, in a process of their own). After a warm-up it plays on for the given seconds and
// prints the CPU seconds per minute of audio, the resident memory, the repaints per second of the
// level display and of the whole window, and the web-engine processes running. It also prints
// the CPU seconds and wake-ups (voluntary context switches) of the whole process tree, the
// player and every web-engine process at any depth below it, with the wake-ups of each thread;
// and, where mpv is installed, the same figures of mpv playing the same stream over the same
// span, for comparison.
//
//   bench_window [seconds] [visible|minimised|hidden|player-only|panel-closed|headless]
//
// visible: the window as it starts, browse screen and web panel shown; player-only: the browse
// screen (and with it the web panel) hidden; minimised and hidden: the window out of sight;
// panel-closed: the window as it starts when the last run rolled the web panel up; after the
// figures the panel is opened and closed again, and the memory and web-engine processes of
// each state are printed. headless: the engine alone playing the same stream through the sound
// server, with no window, web engine or store.
// Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen) or under a real X server, e.g.
// xvfb-run -a bench_window 60.

#include "BenchHome.h"
#include "BenchWindow.h"
#include "ProcessTree.h"

#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"
#include "playback/cStream.h"
#include "playback/cStreamPlayer.h"
#include "playback/cWavOutput.h"
#include "shell/Player.h"
#include "store/Database.h"
#include "widgets/BrowserDummy.h"
#include "widgets/SpectrumAnalyzer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMetaEnum>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <ctime>
#include <unistd.h>

using namespace velmora::test;

namespace
{

constexpr int kWarmUpMs = 12000;

double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// The proportional set size in MiB: file pages shared with other processes (the web engine's
// helpers map the engine's library too) counted by share.
double proportionalMiB()
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// The resident memory now, as "total (anonymous, file-backed; proportional)".
QByteArray residentNow()
{
    return QByteArray::number(statusMiB("VmRSS"), 'f', 1) + " MiB (anonymous " +
        QByteArray::number(statusMiB("RssAnon"), 'f', 1) + ", files " +
        QByteArray::number(statusMiB("RssFile"), 'f', 1) + "; proportional " +
        QByteArray::number(proportionalMiB(), 'f', 1) + ")";
}

int webEngineProcesses()
{
    return ProcessTree::webEngineProcesses(getpid());
}

// The address of the stream the window plays (station 1), for the comparison player.
QString streamAddress()
{
    QSqlQuery query(Database::instance()->connection());
    if (query.exec(QStringLiteral("SELECT url FROM rdb_streams WHERE channel_id = 1")) &&
        query.next())
        return query.value(0).toString();
    return {};
}

// Counts paint events: those of the level display, and those of every widget of the window.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object->thread() == thread()) {
            // What the main thread is woken for: the receiver (for a timer, the timer's
            // owner) and the event's type.
            // Counted by class and type, named only when printed: the count must cost little
            // next to what it counts.
            QObject *named = object;
            if (event->type() == QEvent::Timer && object->parent() &&
                qobject_cast<QTimer *>(object))
                named = object->parent();
            ++byEvent[{named->metaObject(), int(event->type())}];
        }
        if (event->type() == QEvent::Paint) {
            ++all;
            ++byClass[{object->metaObject(), int(QEvent::Paint)}];
            if (qobject_cast<SpectrumAnalyzer *>(object))
                ++levelDisplay;
            if (object == topLevel)
                ++window;
        }
        return false;
    }
    QObject *topLevel = nullptr;
    qint64 all = 0;
    qint64 levelDisplay = 0;
    qint64 window = 0;
    using Key = QPair<const QMetaObject *, int>;
    QHash<Key, qint64> byClass;
    QHash<Key, qint64> byEvent;

    // The counts by "class" (withType false) or "class type".
    static QHash<QString, qint64> named(const QHash<Key, qint64> &counts, bool withType)
    {
        QHash<QString, qint64> out;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            QString name = QString::fromLatin1(it.key().first->className());
            if (withType)
                name += QLatin1Char(' ') +
                    QString::fromLatin1(
                        QMetaEnum::fromType<QEvent::Type>().valueToKey(it.key().second));
            out[name] += it.value();
        }
        return out;
    }
};

// The `count` largest entries of `counts`, per second of `wall`.
void printTop(const QHash<QString, qint64> &counts, int count, double wall, const char *unit)
{
    QList<QPair<qint64, QString>> sorted;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (int i = 0; i < sorted.size() && i < count; ++i)
        std::printf("  %-44s %.1f %s per second\n", qPrintable(sorted.at(i).second),
            sorted.at(i).first / wall, unit);
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A station of one stream address, for the engine alone.
class HeadlessChannel : public cChannel
{
public:
    explicit HeadlessChannel(const QString &url)
    {
        id = 1;
        auto *stream = new cStream();
        stream->url = url;
        stream->format_id = 3;
        setStreams({stream});
    }
};

// The loopback ports `pid` listens on, from the kernel's socket table.
QList<int> listeningPorts(qint64 pid)
{
    QSet<QByteArray> sockets;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
        if (target.contains(QLatin1String("socket:[")))
            sockets.insert(target.section(QLatin1Char('['), 1).chopped(1).toLatin1());
    }
    QList<int> ports;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return ports;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // "sl local rem st ... inode": listening is state 0A.
        if (f.size() > 9 && f.at(3) == "0A" && sockets.contains(f.at(9)))
            ports << f.at(1).split(':').value(1).toInt(nullptr, 16);
    }
    return ports;
}

// The engine alone, as the window plays it but with no window, web engine or store: a channel
// player playing the demo stream (of the demo server's stream server: its port is the one it
// listens on besides the service's) through a speaker on the sound server.
int runHeadless(QApplication &app, int seconds, const QProcess &server, const QUrl &service)
{
    int streamPort = 0;
    for (int port : listeningPorts(server.processId()))
        if (port != service.port())
            streamPort = port;
    if (!streamPort) {
        std::fprintf(stderr, "bench_window: the demo server's stream port was not found\n");
        return 1;
    }
    HeadlessChannel channel(QStringLiteral("http://127.0.0.1:%1/demo/1.mp3").arg(streamPort));
    cWavOutput speaker;
    auto *engine = new cChannelPlayer(false);
    QObject::connect(engine, &cChannelPlayer::InitDone, &app, [&] {
        engine->streamPlayer()->SetOutputDevice(&speaker);
        engine->PlayChannel(&channel);
    });
    engine->init();
    std::printf("mode headless (the engine alone, no window), %d s after a %d s warm-up\n", seconds,
        kWarmUpMs / 1000);
    wait(kWarmUpMs);
    const ProcessTree::Snapshot before = ProcessTree::take(getpid());
    QElapsedTimer clock;
    clock.start();
    wait(seconds * 1000);
    const double wall = clock.elapsed() / 1000.0;
    const ProcessTree::Snapshot after = ProcessTree::take(getpid());
    ProcessTree::print("engine alone", ProcessTree::difference(before, after, getpid()), wall);
    std::printf("on the sound server: %s\n", speaker.usesSoundServer() ? "yes" : "no");
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("visible");
    if (!QStringList({"visible", "minimised", "hidden", "player-only", "panel-closed", "headless"})
             .contains(mode)) {
        std::fprintf(stderr,
            "usage: bench_window [seconds] "
            "[visible|minimised|hidden|player-only|panel-closed|headless]\n");
        return 2;
    }
    BenchHome home;
    BenchWindow::prepareProcess();
    QApplication app(argc, argv);

    BenchWindow window;
    if (!window.install(TestIniValues()))
        return 1;
    // The service double and the stream server run in a process of their own (the demo run's),
    // so that their work is not counted as the window's.
    QProcess server;
    server.setProgram(
        QCoreApplication::applicationDirPath() + QStringLiteral("/velmora_demoserver"));
    server.setArguments({window.dataPath()});
    server.start();
    const QByteArray ready = server.waitForReadyRead(30000) ? server.readLine() : QByteArray();
    if (!ready.startsWith("ready")) {
        std::fprintf(stderr, "bench_window: the demo server did not start\n");
        return 1;
    }
    if (mode == QLatin1String("headless"))
        return runHeadless(app, seconds, server, QUrl(QString::fromLatin1(ready.mid(6).trimmed())));
    // Player only: the browse screen (and the web panel in it) never shows. Panel closed: the
    // panel stands rolled up as the window puts it when the last run left it so.
    Player *player = window.start(&app, &home, [&mode](Player *p) {
        if (mode == QLatin1String("player-only"))
            p->setBrowseScreenShown(false);
        if (mode == QLatin1String("panel-closed") && p->webPanel) {
            Database::instance()->SetDBSettings(
                QStringLiteral("ExtraScreenBrowserExpanded"), QStringLiteral("false"), true);
            p->webPanel->setClosed(true);
        }
    });
    if (!player)
        return 1;
    player->OnExternCall(QStringLiteral("vlradio:|channelid|1 "));

    std::printf("platform %s, mode %s, %d s after a %d s warm-up\n",
        qPrintable(QGuiApplication::platformName()), qPrintable(mode), seconds, kWarmUpMs / 1000);
    std::printf("web-engine processes at start: %d, resident %s\n", webEngineProcesses(),
        residentNow().constData());
    wait(kWarmUpMs);
    if (mode == QLatin1String("minimised"))
        player->showMinimized();
    else if (mode == QLatin1String("hidden"))
        player->hide();
    wait(1000);

    // mpv playing the same stream through the same sound server, where it is installed: a
    // figure to compare with, measured over the same span.
    QProcess mpv;
    const QString mpvProgram = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    const QString stream = streamAddress();
    if (!mpvProgram.isEmpty() && !stream.isEmpty()) {
        mpv.setProgram(mpvProgram);
        mpv.setArguments({QStringLiteral("--no-config"), QStringLiteral("--no-terminal"),
            QStringLiteral("--no-video"), QStringLiteral("--ao=pulse"), stream});
        mpv.setStandardOutputFile(QProcess::nullDevice());
        mpv.setStandardErrorFile(QProcess::nullDevice());
        mpv.start();
        if (mpv.waitForStarted(5000))
            wait(3000);
    }
    const bool comparing = mpv.state() == QProcess::Running;

    PaintCounter counter;
    counter.topLevel = player;
    app.installEventFilter(&counter);
    const ProcessTree::Snapshot tree0 = ProcessTree::take(getpid());
    const ProcessTree::Snapshot mpv0 = comparing
        ? ProcessTree::take(pid_t(mpv.processId()), true, QStringLiteral("mpv"))
        : ProcessTree::Snapshot();
    const double cpu0 = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    wait(seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    const double wall = clock.elapsed() / 1000.0;
    const ProcessTree::Snapshot tree1 = ProcessTree::take(getpid());
    const ProcessTree::Snapshot mpv1 = comparing
        ? ProcessTree::take(pid_t(mpv.processId()), true, QStringLiteral("mpv"))
        : ProcessTree::Snapshot();
    app.removeEventFilter(&counter);

    std::printf(
        "cpu: %.2f s per minute of audio (%.2f s in %.1f s)\n", cpu * 60.0 / wall, cpu, wall);
    std::printf(
        "resident: %s now, %.1f MiB at the peak\n", residentNow().constData(), statusMiB("VmHWM"));
    std::printf(
        "repaints per second: level display %.1f, window background %.1f, all widgets %.1f\n",
        counter.levelDisplay / wall, counter.window / wall, counter.all / wall);
    printTop(PaintCounter::named(counter.byClass, false), 6, wall, "repaints");
    qint64 events = 0;
    for (qint64 n : std::as_const(counter.byEvent))
        events += n;
    std::printf("events in the main thread: %.1f per second, most of them:\n", events / wall);
    printTop(PaintCounter::named(counter.byEvent, true), 10, wall, "events");
    std::printf("web-engine processes while playing: %d\n", webEngineProcesses());
    ProcessTree::print("whole tree (player and web-engine processes)",
        ProcessTree::difference(tree0, tree1, getpid()), wall);
    if (comparing)
        ProcessTree::print("mpv, same stream and span (comparison)",
            ProcessTree::difference(mpv0, mpv1, pid_t(mpv.processId())), wall, 5);
    else
        std::printf(
            "mpv: not measured (%s)\n", mpvProgram.isEmpty() ? "not installed" : "did not start");
    if (mode == QLatin1String("panel-closed") && player->webPanel) {
        player->webPanel->collapseBrowser();
        wait(kWarmUpMs);
        std::printf("web panel opened: resident %s, web-engine processes %d\n",
            residentNow().constData(), webEngineProcesses());
    }
    if (player->webPanel && player->webPanel->isVisible()) {
        player->webPanel->setClosed(true);
        wait(3000);
        std::printf("web-engine processes 3 s after the web panel closed: %d, resident %s\n",
            webEngineProcesses(), residentNow().constData());
    }
    std::fflush(stdout);

    player->hide();
    if (comparing) {
        mpv.kill();
        mpv.waitForFinished(5000);
    }
    server.kill();
    server.waitForFinished(5000);
    // Leaves without tearing the singletons down: the figures are printed.
    std::_Exit(0);
}

// The real main window playing a station: the window as the program builds it (shipped skin
// plug-in, German catalogue, the hosts and notice ports the program installs, the web panel's
// real views), against the demo run's loopback service double and stream server (endless MP3
// in real time, in a process of their own). After a warm-up it plays on for the given seconds and prints the CPU seconds per
// minute of audio, the resident memory, the repaints per second of the level display and of
// the whole window, and the web-engine processes running.
//
//   bench_window [seconds] [visible|minimised|hidden|player-only]
//
// visible: the window as it starts, browse screen and web panel shown; player-only: the browse
// screen (and with it the web panel) hidden; minimised and hidden: the window out of sight.
// Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen) or under a real X server, e.g.
// xvfb-run -a bench_window 60.

#include "BenchHome.h"
#include "TestFiles.h"

#include "core/AppConfig.h"
#include "shell/CatalogueTranslator.h"
#include "shell/Player.h"
#include "shell/PlayerHosts.h"
#include "store/Database.h"
#include "web/Browser.h"
#include "widgets/BrowserDummy.h"
#include "widgets/SpectrumAnalyzer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTimer>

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

// Processes of the web engine whose parent is this process.
int webEngineProcesses()
{
    int count = 0;
    const QString self = QString::number(getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : entries) {
        bool number = false;
        pid.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ..."; the name may hold blanks, the last ")" ends it.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.value(1) == self.toLatin1() && cmdline.readAll().contains("QtWebEngineProcess"))
            ++count;
    }
    return count;
}

// Counts paint events: those of the level display, and those of every widget of the window.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++all;
            ++byClass[QString::fromLatin1(object->metaObject()->className())];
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
    QHash<QString, qint64> byClass;
};

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("visible");
    if (!QStringList({"visible", "minimised", "hidden", "player-only"}).contains(mode)) {
        std::fprintf(stderr, "usage: bench_window [seconds] [visible|minimised|hidden|player-only]\n");
        return 2;
    }
    if (getuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    BenchHome home;
    Browser::prepareEngine();
    QApplication app(argc, argv);

    TestIniValues values;
    values.extra.insert(QStringLiteral("player/def_skin"), QStringLiteral("orvikSkin"));
    TestDataDir data(values);
    QDir().mkpath(data.path() + QStringLiteral("/skins"));
    QFile::copy(QStringLiteral(VELMORA_BUILD_DATA_DIR "/skins/liborvikSkin.so"),
        data.path() + QStringLiteral("/skins/liborvikSkin.so"));
    QDir().mkpath(data.path() + QStringLiteral("/i18n"));
    QFile::copy(QStringLiteral(VELMORA_BUILD_DATA_DIR "/i18n/vlplayer_de.qm"),
        data.path() + QStringLiteral("/i18n/vlplayer_de.qm"));
    // The service double and the stream server run in a process of their own (the demo run's),
    // so that their work is not counted as the window's.
    QProcess server;
    server.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/velmora_demoserver"));
    server.setArguments({data.path()});
    server.start();
    if (!server.waitForReadyRead(30000) || !server.readLine().startsWith("ready")) {
        std::fprintf(stderr, "bench_window: the demo server did not start\n");
        return 1;
    }
    if (!home.openStore())
        return 1;

    // As the program starts.
    QCoreApplication::setApplicationName(AppConfig::instance().playerName());
    QCoreApplication::setOrganizationName(QStringLiteral("velmora GmbH"));
    PlayerHosts::useProgramStyle();
    CatalogueTranslator::installInterfaceLanguage(CatalogueTranslator::cataloguePath(), &app);
    Browser::installAsPanelView();
    Player *player = Player::instance();
    auto *hosts = new PlayerHosts;
    player->setQuit([] {});
    if (!player->init()) {
        std::fprintf(stderr, "bench_window: the main window did not start\n");
        return 1;
    }
    if (mode == QLatin1String("player-only"))
        player->setBrowseScreenShown(false);
    player->OnExternCall(QStringLiteral("vlradio:|channelid|1 "));

    std::printf("platform %s, mode %s, %d s after a %d s warm-up\n",
        qPrintable(QGuiApplication::platformName()), qPrintable(mode), seconds, kWarmUpMs / 1000);
    std::printf("web-engine processes at start: %d\n", webEngineProcesses());
    wait(kWarmUpMs);
    if (mode == QLatin1String("minimised"))
        player->showMinimized();
    else if (mode == QLatin1String("hidden"))
        player->hide();
    wait(1000);

    PaintCounter counter;
    counter.topLevel = player;
    app.installEventFilter(&counter);
    const double cpu0 = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    wait(seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    const double wall = clock.elapsed() / 1000.0;
    app.removeEventFilter(&counter);

    std::printf("cpu: %.2f s per minute of audio (%.2f s in %.1f s)\n", cpu * 60.0 / wall, cpu,
        wall);
    std::printf("resident: %.1f MiB now, %.1f MiB at the peak\n", statusMiB("VmRSS"),
        statusMiB("VmHWM"));
    std::printf("repaints per second: level display %.1f, window background %.1f, all widgets %.1f\n",
        counter.levelDisplay / wall, counter.window / wall, counter.all / wall);
    QList<QPair<qint64, QString>> classes;
    for (auto it = counter.byClass.cbegin(); it != counter.byClass.cend(); ++it)
        classes.append({it.value(), it.key()});
    std::sort(classes.begin(), classes.end(), std::greater<>());
    for (int i = 0; i < classes.size() && i < 6; ++i)
        std::printf("  %-28s %.1f repaints per second\n", qPrintable(classes.at(i).second),
            classes.at(i).first / wall);
    std::printf("web-engine processes while playing: %d\n", webEngineProcesses());
    if (player->webPanel && player->webPanel->isVisible()) {
        player->webPanel->setClosed(true);
        wait(3000);
        std::printf("web-engine processes 3 s after the web panel closed: %d\n",
            webEngineProcesses());
    }
    std::fflush(stdout);

    player->hide();
    delete hosts;
    server.kill();
    server.waitForFinished(5000);
    // Leaves without tearing the singletons down: the figures are printed.
    std::_Exit(0);
}

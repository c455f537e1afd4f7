// The program entry: identity, single instance, main window, event loop.

#include "core/AppConfig.h"
#include "core/DetachedStart.h"
#include "core/LogCategories.h"
#include "core/PlayerHelpers.h"
#include "core/SingleInstance.h"
#include "shell/CatalogueTranslator.h"
#include "shell/DesktopOpener.h"
#include "shell/Player.h"
#include "shell/PlayerApplication.h"
#include "shell/PlayerHosts.h"
#include "shell/TerminationSignals.h"
#include "shell/myapplication.h"
#include "store/Log.h"
#include "web/Browser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTranslator>
#include <QtDebug>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace
{
// Exit codes besides 0 and the skin's 1.
constexpr int kExitBadSettings = 2;
constexpr int kExitNoInstanceLock = 3;

// Under Wayland the frameless, shaped window needs X11 (XWayland), unless the user chose.
void preferXcb(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrncmp(argv[i], "-platform=", 10) == 0)
            return;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
        qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

// The program's version, as the application object reports it.
const char kVersion[] = "3.0";

bool asksFor(int argc, char **argv, const char *option, const char *shortOption = nullptr)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], option) == 0 || (shortOption && qstrcmp(argv[i], shortOption) == 0))
            return true;
    return false;
}

// "velmora 3.0" on standard output, with no display, settings or running player needed.
int printVersion()
{
    std::printf("velmora %s\n", kVersion);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Qt ends a program whose window system cannot be reached with an abort and a hint to reinstall
// it. While the application object is made, that end is turned into the program's own words and
// exit code 1; every other message goes where it went before.
QtMessageHandler g_previousHandler = nullptr;
const char kNoDisplayText[] = QT_TRANSLATE_NOOP("velmora", "TEXT_MAIN_NO_DISPLAY");

void noDisplayHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        QTranslator catalogue;
        QString text;
        if (catalogue.load(CatalogueTranslator::cataloguePath()))
            text = catalogue.translate(CatalogueTranslator::kCatalogueContext, kNoDisplayText);
        if (text.isEmpty())
            text = QStringLiteral("velmora needs a graphical desktop, and none could be reached "
                                  "(DISPLAY or WAYLAND_DISPLAY).");
        const QByteArray line = "velmora: " + text.toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        ::_exit(1);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// The usage on standard output: needs no display, no settings and no running player.
int printUsage(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CatalogueTranslator::installCatalogue(CatalogueTranslator::cataloguePath(), &app);
    const QByteArray usage = QCoreApplication::translate("velmora", "TEXT_MAIN_USAGE").toUtf8();
    std::fwrite(usage.constData(), 1, size_t(usage.size()), stdout);
    if (!usage.endsWith('\n'))
        std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    if (asksFor(argc, argv, "--help", "-h"))
        return printUsage(argc, argv);
    if (asksFor(argc, argv, "--version"))
        return printVersion();
    preferXcb(argc, argv);
    // How the web views draw must be settled before the application exists.
    Browser::prepareEngine();
    g_previousHandler = qInstallMessageHandler(noDisplayHandler);
    myapplication app(argc, argv);
    qInstallMessageHandler(g_previousHandler);

    const QString problem = AppConfig::instance().load();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "velmora: %s\n", qPrintable(problem));
        return kExitBadSettings;
    }
    const QString playerName = AppConfig::instance().playerName();
    QCoreApplication::setApplicationName(playerName);
    QCoreApplication::setOrganizationName(QStringLiteral("velmora GmbH"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("velmora.invalid"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    PlayerHosts::useProgramStyle();
    QIcon icon;
    for (const char *size : {"512", "256", "128", "48", "32", "16"}) {
        const QString file =
            AppConfig::shippedFilePath(QStringLiteral("icons/%1.png").arg(QLatin1String(size)));
        if (QFileInfo::exists(file))
            icon.addFile(file, QSize(), QIcon::Normal, QIcon::Off);
    }
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
    CatalogueTranslator::installInterfaceLanguage(CatalogueTranslator::cataloguePath(), &app);

    // The arguments as one extern command, each followed by a blank.
    QString command;
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i)
        command += arguments.at(i) + QLatin1Char(' ');
    command = myapplication::plainSeparators(command);

    SingleInstance single(playerName);
    switch (single.claim()) {
    case SingleInstance::Role::Secondary:
        // The running player takes the command; an empty message raises its window.
        if (!SingleInstance::sendMessage(single.serverName(), command))
            std::fprintf(stderr, "velmora: the running player did not answer\n");
        return 0;
    case SingleInstance::Role::Failed:
        std::fprintf(stderr, "velmora: cannot claim the single-instance socket %s\n",
            qPrintable(single.serverName()));
        return kExitNoInstanceLock;
    case SingleInstance::Role::Primary:
        break;
    }

    // Every link, page and folder the program or the skin plug-in opens on the desktop.
    DesktopOpener desktopOpener;
    // The web panel shows its pages in real web views.
    Browser::installAsPanelView();
    // First run: the shipped database, when the installation has one, starts the store.
    const QString database =
        PlayerHelpers::getPath(PlayerHelpers::UserDataPath) + QStringLiteral("vl_db.db");
    if (!QFileInfo::exists(database)) {
        const QString shipped = AppConfig::shippedFilePath(QStringLiteral("vl_db.db"));
        if (QFileInfo::exists(shipped))
            QFile::copy(shipped, database);
    }
    // The run's subsystems in their order (log, store, recording clock), then the window with
    // every host and port of the run: the player bar's binder, the hosts the widgets, row menus
    // and the recording, podcast and cloud sides reach the window through (they show their
    // notices and questions as popups) and the browse screen's ports. They end in the reverse
    // order when `application` goes.
    std::unique_ptr<PlayerApplication> application = PlayerApplication::build();
    Player *player = application->makeWindow();
    application->takeLaterStarts(&single);
    TerminationSignals signalRoute;
    QObject::connect(&signalRoute, &TerminationSignals::terminationRequested, player,
        &Player::terminateBySignal);

    if (!application->startWindow())
        return 1;
    Log::instance()->writeToFile(QStringLiteral("argv ") + arguments.value(0));
    Log::instance()->writeToFile(
        QStringLiteral("appPath ") + QCoreApplication::applicationDirPath());

    const QString timer = QCoreApplication::applicationDirPath() + QStringLiteral("/velmoraTimer");
    if (QFileInfo(timer).isExecutable()) {
        qCDebug(lcShell) << "starting:" << timer;
        // Nothing of ours: a descriptor kept open in the long-lived helper would keep the web
        // engine's processes and the database's log alive after we end, and our standard
        // output kept open would keep a reader of it (`velmora | tee`) waiting.
        DetachedStart::start(timer);
    }
    if (!command.isEmpty())
        player->OnExternCall(command);

    QApplication::setQuitOnLastWindowClosed(false);
    const int code = app.exec();
    Log::instance()->writeToFile(QStringLiteral("exit application"));
    // Torn down in order: the web pages (the cookie file is written as they go) and their
    // profile, then the application object: what plays, every engine thread, the window, its
    // hosts, the clock, and the store's log back into its file.
    Browser::releaseAll();
    application.reset();
    return code;
}

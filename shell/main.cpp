// The program entry: identity, single instance, main window, event loop.

#include "shell/AppConfig.h"
#include "shell/CatalogueTranslator.h"
#include "shell/Player.h"
#include "shell/PlayerHelpers.h"
#include "shell/PlayerRowMenuHost.h"
#include "shell/PlayerShellLink.h"
#include "shell/SingleInstance.h"
#include "shell/TerminationSignals.h"
#include "shell/myapplication.h"
#include "store/Log.h"
#include "web/Browser.h"
#include "widgets/CloudNoticesPopups.h"
#include "widgets/PodcastQuestionsPopups.h"
#include "widgets/ProxyStyle.h"
#include "widgets/RecordingNoticesPopups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QtDebug>

#include <cstdio>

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
} // namespace

int main(int argc, char **argv)
{
    preferXcb(argc, argv);
    // The web views render through a context shared with the application's; it must be asked
    // for before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    myapplication app(argc, argv);

    const QString problem = AppConfig::instance().load();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "velmora: %s\n", qPrintable(problem));
        return kExitBadSettings;
    }
    const QString playerName = AppConfig::instance().playerName();
    QCoreApplication::setApplicationName(playerName);
    QCoreApplication::setOrganizationName(QStringLiteral("velmora GmbH"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("velmora.invalid"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.0"));
    QApplication::setStyle(new ProxyStyle(QStringLiteral("windows")));
    QIcon icon;
    for (const char *size : {"512", "256", "128", "48", "32", "16"}) {
        const QString file = AppConfig::shippedFilePath(QStringLiteral("icons/%1.png").arg(QLatin1String(size)));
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

    // The web panel shows its pages in real web views.
    Browser::installAsPanelView();
    Player *player = Player::instance();
    // First run: the shipped database, when the installation has one, starts the store.
    const QString database = PlayerHelpers::getPath(PlayerHelpers::UserDataPath) + QStringLiteral("vl_db.db");
    if (!QFileInfo::exists(database)) {
        const QString shipped = AppConfig::shippedFilePath(QStringLiteral("vl_db.db"));
        if (QFileInfo::exists(shipped))
            QFile::copy(shipped, database);
    }
    PlayerShellLink link;
    ShellLink::install(&link);
    // The recording, podcast and cloud sides show their notices and questions as popups.
    RecordingNoticesPopups recordingNotices;
    RecordingNotices::install(&recordingNotices);
    PodcastQuestionsPopups podcastQuestions;
    PodcastQuestions::install(&podcastQuestions);
    CloudNoticesPopups cloudNotices;
    CloudNotices::install(&cloudNotices);
    PlayerRowMenuHost rowMenuHost;
    RowMenuHost::install(&rowMenuHost);
    QObject::connect(&single, &SingleInstance::messageReceived, player, &Player::OnSecondStart);
    TerminationSignals signalRoute;
    QObject::connect(&signalRoute, &TerminationSignals::terminationRequested, player,
        &Player::terminateBySignal);

    if (!player->init())
        return 1;
    Log::instance()->writeToFile(QStringLiteral("argv ") + arguments.value(0));
    Log::instance()->writeToFile(QStringLiteral("appPath ") + QCoreApplication::applicationDirPath());

    const QString timer = QCoreApplication::applicationDirPath() + QStringLiteral("/velmoraTimer");
    if (QFileInfo(timer).isExecutable()) {
        qDebug() << "starting:" << timer;
        QProcess::startDetached(timer, {});
    }
    if (!command.isEmpty())
        player->OnExternCall(command);

    QApplication::setQuitOnLastWindowClosed(false);
    const int code = app.exec();
    Log::instance()->writeToFile(QStringLiteral("exit application"));
    RowMenuHost::install(nullptr);
    CloudNotices::install(nullptr);
    PodcastQuestions::install(nullptr);
    RecordingNotices::install(nullptr);
    ShellLink::install(nullptr);
    return code;
}

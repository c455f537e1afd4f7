// velmoraTimer: runs from login beside the player, starts the player in time for planned
// recordings and has the machine woken for them.

#include "core/AppConfig.h"
#include "core/LogCategories.h"
#include "core/SingleInstance.h"
#include "timer/SystemGlue.h"
#include "timer/VelmoraTimer.h"

#include <QApplication>
#include <QFileInfo>
#include <QTranslator>
#include <QtDebug>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace
{

// A message box needs a display; a start from a script without one (a "quit" before an update,
// say) still works, it only reports to the log.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return std::make_unique<QCoreApplication>(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int main(int argc, char **argv)
{
    player_name = QStringLiteral("velmora-Player");
    std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);

    // The player name of the installation settings; a missing or broken file leaves it empty.
    const QString problem = AppConfig::instance().load();
    if (!problem.isEmpty())
        qCWarning(lcTimer).noquote() << "velmoraTimer:" << problem;
    player_name = AppConfig::instance().playerName();
    const QString id = player_name + QStringLiteral("Timer");
    QCoreApplication::setApplicationName(id);

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!arguments.isEmpty()) {
        // A message for the running instance; dropped when none runs, and no instance is
        // started by it. A quit that finds no helper under this home (the socket is named after
        // the user data folder) goes to the helpers on the roster, which were started with
        // another home.
        const QString message = arguments.constFirst();
        if (SingleInstance::sendMessage(SingleInstance::serverName(id), message) ||
            !message.contains(QLatin1String("quit"), Qt::CaseInsensitive))
            return 0;
        for (const QString &name : SingleInstance::enrolled(id))
            SingleInstance::sendMessage(name, message);
        return 0;
    }

    // Removed with the player (or the player alone): nothing is left to start, so the login item
    // goes too and no later login brings this helper back.
    if (!QFileInfo(mac_player_program()).isExecutable()) {
        qCWarning(lcTimer).noquote() << "velmoraTimer: the player" << mac_player_program()
                                     << "is gone; the login item is removed and nothing is watched";
        mac_drop_autostart();
        return 0;
    }

    SingleInstance instance(id);
    switch (instance.claim()) {
    case SingleInstance::Role::Secondary:
        return 0;
    case SingleInstance::Role::Failed:
        qCWarning(lcTimer)
            << "velmoraTimer: cannot tell whether another instance runs; not starting";
        return 1;
    case SingleInstance::Role::Primary:
        break;
    }
    instance.enrol(id);
    qCDebug(lcTimer).noquote() << "velmoraTimer: listening on" << instance.serverName();

    QCoreApplication::setOrganizationName(QStringLiteral("velmora GmbH"));
    QTranslator translator;
    if (translator.load(AppConfig::dataDir() + QStringLiteral("/i18n/vlplayer_de.qm")))
        QCoreApplication::installTranslator(&translator);

    mac_register_fileNotifications(app.get());

    auto *timer = new VelmoraTimer;
    QObject::connect(
        &instance, &SingleInstance::messageReceived, timer, &VelmoraTimer::OnExternCall);

    int result = 0;
    while (!timer->quitRequested())
        result = app->exec();
    if (!timer->waitForVersionCheck(3000)) {
        // The version check still waits for the helper's answer; the normal way out would tear
        // the bus connection down under it.
        qCWarning(lcTimer) << "velmoraTimer: leaving while the version check still waits";
        std::fflush(nullptr);
        ::_exit(result);
    }
    return result;
}

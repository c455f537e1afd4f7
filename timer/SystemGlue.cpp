#include "timer/SystemGlue.h"

#include "core/DesktopEntry.h"
#include "core/LogCategories.h"
#include "core/LogindClient.h"
#include "core/SingleInstance.h"
#include "timer/SleepWatcher.h"
#include "timer/VelmoraTimer.h"
#include "timer/WakeHelperClient.h"
#include "timer/WakeHelperProtocol.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

namespace
{

// The wake-up comes this long before the planned start, so the player is up in time.
constexpr int kWakeLeadSecs = 120;

// What do_checkVersion reports the helper needs: 3 not reached (not installed, not started), 2
// a refused command, 4 another version. Installing is the root script's, so it is only logged.
constexpr int kRepairUnreachable = 3;
constexpr int kRepairCommandError = 2;
constexpr int kRepairVersion = 4;

// Lines with which a user (or a session settings tool) switched the entry off.
QStringList switchedOffLines(const QByteArray &existing)
{
    static const QRegularExpression off(
        QStringLiteral("^\\s*(Hidden\\s*=\\s*true|X-GNOME-Autostart-enabled\\s*=\\s*false)\\s*$"));
    QStringList kept;
    for (const QByteArray &line : existing.split('\n')) {
        QString text = QString::fromUtf8(line).trimmed();
        if (off.match(text).hasMatch())
            kept << text.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    }
    return kept;
}

QString autostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/autostart");
}

} // namespace

bool mac_player_da()
{
    return SingleInstance::isListening(SingleInstance::serverName(player_name));
}

bool mac_do_autostart()
{
    return mac_do_autostart(QCoreApplication::applicationFilePath());
}

bool mac_do_autostart(const QString &program)
{
    const QString folder = autostartFolder();
    const QString path = folder + QStringLiteral("/velmoraTimer.desktop");

    QByteArray existing;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            existing = file.readAll();
    }
    QString content = QStringLiteral("[Desktop Entry]\n"
                                     "Type=Application\n"
                                     "Name=velmoraTimer\n"
                                     "Exec=") +
        DesktopEntry::quotedExecArgument(QDir(program).absolutePath()) +
        // A desktop skips the entry once the program is gone (removed without velmoraTimer
        // having seen it), instead of failing to start it at every login.
        QStringLiteral("\nTryExec=") + DesktopEntry::stringValue(QDir(program).absolutePath()) +
        QStringLiteral("\nTerminal=false\nNoDisplay=true\n");
    for (const QString &line : switchedOffLines(existing))
        content += line + QLatin1Char('\n');

    const QByteArray wanted = content.toUtf8();
    if (existing == wanted)
        return false;
    QDir().mkpath(folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wanted) != wanted.size() || !file.commit()) {
        qCWarning(lcTimer) << "velmoraTimer: cannot write the login item" << path
                           << file.errorString();
        return false;
    }
    return true;
}

QString mac_player_program()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/velmora");
}

bool mac_drop_autostart()
{
    return mac_drop_autostart(QCoreApplication::applicationFilePath());
}

bool mac_drop_autostart(const QString &program)
{
    const QString path = autostartFolder() + QStringLiteral("/velmoraTimer.desktop");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString exec = DesktopEntry::mainGroup(file.readAll()).value(QStringLiteral("Exec"));
    file.close();
    if (DesktopEntry::execProgram(exec) != QDir(program).absolutePath())
        return false;
    if (!file.remove()) {
        qCWarning(lcTimer) << "velmoraTimer: cannot remove the login item" << path
                           << file.errorString();
        return false;
    }
    return true;
}

SleepWatcher *mac_register_fileNotifications(QObject *parent)
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    return new SleepWatcher(
        std::make_unique<LogindClient>(bus), std::make_unique<WakeHelperClient>(bus, 2000), parent);
}

unsigned do_wakeUp(WakeHelper &helper)
{
    qCDebug(lcTimer) << "do_wakeUp:" << (gTimer ? 1 : 0);
    const int secs = VelmoraTimer::getSecsToNextRecording();
    qCDebug(lcTimer) << "do_wakeUp: in" << secs << "secs";
    if (secs <= 0)
        return 0;
    const int lead = secs - kWakeLeadSecs;
    const unsigned wake = lead > int(WakeHelperProtocol::MinSeconds) - 1
        ? unsigned(lead)
        : WakeHelperProtocol::MinSeconds;
    // An error of the command is not acted on; a missing helper was logged by the client.
    helper.wakeUpInSecs(wake);
    return wake;
}

int do_checkVersion(WakeHelper &helper)
{
    qCDebug(lcTimer) << "do_checkVersion";
    unsigned version = 0;
    const WakeHelper::Result result = helper.getVersion(&version);
    if (result == WakeHelper::Result::Unreachable) {
        // The client has said once that the helper is missing.
        return kRepairUnreachable;
    }
    if (result == WakeHelper::Result::CommandError) {
        qCDebug(lcTimer) << "command err - fixfailure";
        InstallBAS();
        return kRepairCommandError;
    }
    qCDebug(lcTimer) << "version =" << version;
    if (version == WakeHelperProtocol::Version) {
        qCDebug(lcTimer) << "version ok";
        return 0;
    }
    qCDebug(lcTimer) << "version anders";
    InstallBAS();
    return kRepairVersion;
}

void InstallBAS()
{
    qCWarning(lcTimer) << "velmoraTimer: the wake helper needs to be installed or updated "
                          "(velmora-install-wake-helper, as root); nothing is installed from here";
}

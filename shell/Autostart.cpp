/*
 * Keeps the program's login entry as a desktop file in the autostart folder. The three mac_
 * methods pass the running executable's path to add, remove and isEntered, which recognise an
 * entry by the program its Exec line resolves to. No state is held between calls: each one reads
 * the folder anew, so changes made by the user or other programs are seen.
 */
#include "shell/Autostart.h"

#include "core/DesktopEntry.h"
#include "store/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{

// Names tried before giving up on finding one that is free or ours.
constexpr int kMaxNames = 100;

// Reads at most 1 << 20 bytes (1 MiB), which bounds the cost of a huge file in the folder. An
// unreadable file gives the same empty result as an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

// The file itself when it exists (links followed), else the path made absolute and clean.
QString identity(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// A program with a slash goes straight to identity; a bare name such as "velmora" is searched in
// PATH first. An empty result means that nothing could be resolved, and callers have to treat it
// as no match.
QString resolvedProgram(const QString &exec)
{
    const QString program = DesktopEntry::execProgram(exec);
    if (program.isEmpty())
        return QString();
    if (program.contains(QLatin1Char('/')))
        return identity(program);
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? QString() : identity(found);
}

// Gives full paths sorted by name, and an empty list when the folder does not exist. The list is
// complete before it is returned, so remove can delete files while walking through it.
QStringList entries()
{
    const QDir dir(Autostart::folder());
    QStringList paths;
    for (const QString &name :
        dir.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

QString entryName()
{
    QString name = QCoreApplication::applicationName();
    // The name stands on one line of the file.
    for (QChar &c : name) {
        // A line break in the name would end the Name line and start another key; "A\nB" becomes
        // "A B".
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("velmora") : name;
}

} // namespace

void Autostart::mac_do_autostart()
{
    add(QCoreApplication::applicationFilePath());
}

void Autostart::mac_remove_autostart()
{
    remove(QCoreApplication::applicationFilePath());
}

bool Autostart::mac_is_autostart()
{
    return isEntered(QCoreApplication::applicationFilePath());
}

QString Autostart::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/autostart");
}

// Both sides pass through identity, so an entry naming a link matches the link's target. Hidden or
// disabled entries match too; leaving those out is up to isEntered.
bool Autostart::startsProgram(const QString &path, const QString &program)
{
    const QHash<QString, QString> values = DesktopEntry::mainGroup(readFile(path));
    const QString started = resolvedProgram(values.value(QStringLiteral("Exec")));
    return !started.isEmpty() && started == identity(program);
}

QString Autostart::add(const QString &program)
{
    const QString absolute = QFileInfo(program).absoluteFilePath();
    Log::instance()->writeToFile(QStringLiteral("autostart: add ") + absolute);
    const QDir dir(folder());
    QString path;
    // Tries velmora.desktop, then velmora-2.desktop up to velmora-100.desktop. If the first starts
    // another program and the second does not exist, the second is taken. An own entry that is
    // switched off is reused as well, and since the content is written anew without the disabling
    // keys, it is active again.
    for (int n = 1; n <= kMaxNames && path.isEmpty(); ++n) {
        const QString candidate =
            dir.filePath(n == 1 ? QStringLiteral("velmora.desktop")
                                : QStringLiteral("velmora-%1.desktop").arg(n));
        if (!QFileInfo::exists(candidate) || startsProgram(candidate, absolute))
            path = candidate;
    }
    if (path.isEmpty() || !QDir().mkpath(dir.path())) {
        Log::instance()->writeToFile(
            QStringLiteral("autostart: no free entry name in ") + dir.path());
        return QString();
    }
    const QByteArray content = (QStringLiteral("[Desktop Entry]\n"
                                               "Type=Application\n"
                                               "Name=") +
        entryName() + QStringLiteral("\nExec=") + DesktopEntry::quotedExecArgument(absolute) +
        QStringLiteral("\nIcon=velmora\nTerminal=false\n"))
                                   .toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        Log::instance()->writeToFile(QStringLiteral("autostart: cannot write ") + path +
            QStringLiteral(": ") + file.errorString());
        return QString();
    }
    return path;
}

int Autostart::remove(const QString &program)
{
    int removed = 0;
    for (const QString &path : entries()) {
        if (!startsProgram(path, program))
            continue;
        Log::instance()->writeToFile(QStringLiteral("autostart: remove ") + path);
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}

bool Autostart::isEntered(const QString &program)
{
    for (const QString &path : entries()) {
        // The file is parsed here instead of through startsProgram because the disabling keys are
        // needed too. A missing key yields an empty string, which equals neither word, so the
        // entry counts as active. A disabled entry does not end the search.
        const QHash<QString, QString> values = DesktopEntry::mainGroup(readFile(path));
        if (values.value(QStringLiteral("Hidden"))
                    .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            values.value(QStringLiteral("X-GNOME-Autostart-enabled"))
                    .compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            continue;
        const QString started = resolvedProgram(values.value(QStringLiteral("Exec")));
        if (!started.isEmpty() && started == identity(program))
            return true;
    }
    return false;
}

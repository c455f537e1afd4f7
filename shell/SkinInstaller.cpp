/*
 * Chooses the path a skin plug-in is loaded from and refreshes the active copy first when the
 * shipped one should win. prepare() drives the rest: it checks the name, resolves a file name per
 * folder, loads the libraries to read their versions, compares these and copies. The functions
 * keep no state between calls, and problems travel back as text.
 */
#include "shell/SkinInstaller.h"

#include "skin_interface/SkinLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

QString SkinInstaller::libraryFileName(const QString &folder, const QString &name)
{
    if (QFileInfo(folder + name).isFile())
        return name;
    return QStringLiteral("lib") + name + QStringLiteral(".so");
}

QString SkinInstaller::nameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("no skin name");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("..")))
        return QStringLiteral("the skin name \"%1\" names a folder").arg(name);
    return QString();
}

int SkinInstaller::compareVersions(const QString &a, const QString &b)
{
    const auto parts = [](const QString &text, bool *ok) {
        QList<int> numbers;
        *ok = false;
        const QStringList split = text.split(QLatin1Char('.'));
        if (split.size() != 3)
            return numbers;
        for (const QString &p : split) {
            bool good = false;
            numbers << p.toInt(&good, 10);
            if (!good)
                return QList<int>();
        }
        *ok = true;
        return numbers;
    };
    bool okA = false;
    bool okB = false;
    const QList<int> pa = parts(a, &okA);
    const QList<int> pb = parts(b, &okB);
    // Two malformed texts compare as equal, so neither side is preferred.
    if (!okA || !okB)
        return okA == okB ? 0 : (okA ? 1 : -1);
    // The first differing part decides: for "1.10.0" against "1.9.3" the second parts are 10 and
    // 9, giving 1, where a text comparison would put "1.10.0" first.
    for (int i = 0; i < 3; ++i) {
        if (pa[i] != pb[i])
            return pa[i] < pb[i] ? -1 : 1;
    }
    return 0;
}

bool SkinInstaller::replaceFile(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(from, source.errorString());
        return false;
    }
    // QSaveFile writes a temporary file beside `to` and renames it over `to` on commit.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(to, target.errorString());
        return false;
    }
    const QByteArray bytes = source.readAll();
    // A short write counts as a failure too. The rename happens in commit(), so until that
    // succeeds `to` keeps its old contents.
    if (target.write(bytes) != bytes.size() || !target.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(to, target.errorString());
        target.cancelWriting();
        return false;
    }
    // Set after the commit, because the rename puts a new file at `to`; its permissions should
    // match the source's.
    QFile::setPermissions(to, source.permissions());
    return true;
}

QString SkinInstaller::acceptedVersion(const QString &path)
{
    // Local on purpose: the plug-in is loaded just long enough to be asked for its version.
    SkinLibrary library;
    if (!library.load(path).isEmpty())
        return QString();
    // A deep copy: the text's bytes may live in the plug-in, which is unloaded on return.
    const QString &version = library.version().version;
    return QString(version.constData(), version.size());
}

QString SkinInstaller::prepare(
    const QString &name, const QString &shippedFolder, const QString &activeFolder, QString *error)
{
    // Checked before any path is built, since the name is appended to both folders as it stands.
    const QString problem = nameProblem(name);
    if (!problem.isEmpty()) {
        *error = problem;
        return QString();
    }
    const QString fileName = libraryFileName(shippedFolder, name);
    const QString shipped = shippedFolder + fileName;
    const QString active = activeFolder + libraryFileName(activeFolder, name);
    const bool haveShipped = QFileInfo(shipped).isFile();
    const bool haveActive = QFileInfo(active).isFile();
    if (!haveShipped && !haveActive) {
        *error = QStringLiteral("the skin plug-in %1 is neither in %2 nor in %3")
                     .arg(name, activeFolder, shippedFolder);
        return QString();
    }
    // With nothing to compare against, the active copy is returned without a trial load; whether
    // it loads is left to the caller.
    if (!haveShipped)
        return active;

    const QString shippedVersion = acceptedVersion(shipped);
    // A missing active copy is enough reason to copy, even if the shipped version could not be
    // read. Otherwise an unreadable shipped version keeps the active copy.
    bool take = !haveActive;
    if (!take && !shippedVersion.isEmpty()) {
        const QString activeVersion = acceptedVersion(active);
        // Equal versions do not copy: shipped 2.1.0 over active 2.1.0 compares as 0 and leaves the
        // file alone, while 2.1.1 gives 1 and replaces it.
        take = activeVersion.isEmpty() || compareVersions(shippedVersion, activeVersion) > 0;
    }
    if (take) {
        QDir().mkpath(activeFolder);
        QString copyError;
        const QString target = activeFolder + fileName;
        if (!replaceFile(shipped, target, &copyError)) {
            // The active copy stays; without one the shipped copy is loaded where it lies.
            *error = copyError;
            // Here a usable path is returned together with a filled `error`, so callers must test
            // the path, not the error text, to see whether there is something to load.
            return haveActive ? active : shipped;
        }
        return target;
    }
    return active;
}

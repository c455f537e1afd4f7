#include "CopyFileThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "store/Log.h"

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr qint64 kCopyChunk = 1024 * 1024;

// An empty regular file (not a link): what a caller creates to reserve a name.
bool isPlaceholder(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isSymLink() && info.isFile() && info.size() == 0;
}

void log(const QString &text)
{
    Log::instance()->writeToFile(QStringLiteral("CopyFileThread: ") + text, false);
}
} // namespace

CopyFileThread::CopyFileThread(QTemporaryFile *source, const QString &target, QObject *parent)
    : QThread(parent)
    , sourceFile(source)
    , targetPath(target)
    , m_sourcePath(source ? source->fileName() : QString())
{
}

CopyFileThread::~CopyFileThread()
{
    wait();
}

void CopyFileThread::run()
{
    m_succeeded = copy();
}

bool CopyFileThread::copy()
{
    if (m_sourcePath.isEmpty() || targetPath.isEmpty()) {
        log(QStringLiteral("nothing to copy"));
        return false;
    }
    const QFileInfo target(targetPath);
    if ((target.exists() || target.isSymLink()) &&
        !(replacePlaceholder && isPlaceholder(targetPath))) {
        log(QStringLiteral("%1 exists already and is kept").arg(targetPath));
        return false;
    }
    QFile in(m_sourcePath);
    if (!in.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("cannot read %1: %2").arg(m_sourcePath, in.errorString()));
        return false;
    }
    QTemporaryFile out(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
        QStringLiteral(".XXXXXX.part"));
    if (!out.open()) {
        log(QStringLiteral("cannot write beside %1: %2").arg(targetPath, out.errorString()));
        return false;
    }
    QByteArray buffer;
    for (;;) {
        buffer = in.read(kCopyChunk);
        if (buffer.isEmpty())
            break;
        if (out.write(buffer) != buffer.size()) {
            log(QStringLiteral("writing %1 failed: %2").arg(out.fileName(), out.errorString()));
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        log(QStringLiteral("reading %1 failed: %2").arg(m_sourcePath, in.errorString()));
        return false;
    }
    // The program may power the computer off right after a download; the data must be on disk
    // before the name appears.
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        log(QStringLiteral("flushing %1 failed").arg(out.fileName()));
        return false;
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
        QFileDevice::ReadOther);
    // From here on the file is ours to move or remove: QTemporaryFile::rename would leave the
    // moved file to its auto-removal.
    const QString copied = out.fileName();
    out.setAutoRemove(false);
    out.close();
    // QFile::rename refuses an existing target, so a file that appeared meanwhile is kept too.
    // The reservation is replaced in one step, so the name is never free in between.
    const bool replaced = replacePlaceholder && isPlaceholder(targetPath) &&
        ::rename(
            QFile::encodeName(copied).constData(), QFile::encodeName(targetPath).constData()) == 0;
    if (!replaced && !QFile::rename(copied, targetPath)) {
        log(QStringLiteral("cannot move the copy to %1").arg(targetPath));
        QFile::remove(copied);
        return false;
    }
    return true;
}

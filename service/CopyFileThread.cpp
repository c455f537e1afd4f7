#include "CopyFileThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <unistd.h>

namespace {
constexpr qint64 kCopyChunk = 1024 * 1024;
}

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
        qWarning("CopyFileThread: nothing to copy");
        return false;
    }
    const QFileInfo target(targetPath);
    if (target.exists() || target.isSymLink()) {
        qWarning("CopyFileThread: %s exists already and is kept", qPrintable(targetPath));
        return false;
    }
    QFile in(m_sourcePath);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning("CopyFileThread: cannot read %s: %s", qPrintable(m_sourcePath),
                 qPrintable(in.errorString()));
        return false;
    }
    QTemporaryFile out(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                       + QStringLiteral(".XXXXXX.part"));
    if (!out.open()) {
        qWarning("CopyFileThread: cannot write beside %s: %s", qPrintable(targetPath),
                 qPrintable(out.errorString()));
        return false;
    }
    QByteArray buffer;
    for (;;) {
        buffer = in.read(kCopyChunk);
        if (buffer.isEmpty())
            break;
        if (out.write(buffer) != buffer.size()) {
            qWarning("CopyFileThread: writing %s failed: %s", qPrintable(out.fileName()),
                     qPrintable(out.errorString()));
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        qWarning("CopyFileThread: reading %s failed: %s", qPrintable(m_sourcePath),
                 qPrintable(in.errorString()));
        return false;
    }
    // The program may power the computer off right after a download; the data must be on disk
    // before the name appears.
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        qWarning("CopyFileThread: flushing %s failed", qPrintable(out.fileName()));
        return false;
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                       | QFileDevice::ReadOther);
    // From here on the file is ours to move or remove: QTemporaryFile::rename would leave the
    // moved file to its auto-removal.
    const QString copied = out.fileName();
    out.setAutoRemove(false);
    out.close();
    // QFile::rename refuses an existing target, so a file that appeared meanwhile is kept too.
    if (!QFile::rename(copied, targetPath)) {
        qWarning("CopyFileThread: cannot move the copy to %s", qPrintable(targetPath));
        QFile::remove(copied);
        return false;
    }
    return true;
}

#pragma once

#include <QString>
#include <QThread>

#include <atomic>

class QTemporaryFile;

// Moves a finished download from its temporary file to where the caller wants it, off the
// requesting thread so a large file never blocks its event loop. The copy goes into a temporary
// file beside the target that is renamed into place only when complete, so a reader never sees a
// half-written file; a file already at the target is never replaced, except the empty placeholder
// by which the caller reserved the name (replacePlaceholder), which keeps the name taken until
// the copy is in place.
// Runs in its own thread. The request object that starts it (its owner) keeps sourceFile and
// deletes it once the thread has finished; the thread only reads the file by its path, which it
// takes in the constructor. succeeded() may be read from any thread after finished().
class CopyFileThread : public QThread
{
    Q_OBJECT

public:
    // sourceFile must be closed and stay alive until the thread has finished.
    CopyFileThread(
        QTemporaryFile *sourceFile, const QString &targetPath, QObject *parent = nullptr);
    ~CopyFileThread() override;

    bool succeeded() const { return m_succeeded.load(); }

    QTemporaryFile *sourceFile;
    QString targetPath;
    // Set before start(): an empty regular file at the target is the caller's reservation and is
    // replaced by the copy.
    bool replacePlaceholder = false;

protected:
    void run() override;

private:
    bool copy();

    QString m_sourcePath;
    std::atomic<bool> m_succeeded {false};
};

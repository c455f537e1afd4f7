#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class cInternet;

// One file of a cloud recording's download: a to-file transfer of its address (the body goes to
// a temporary file), its progress, and whether it arrived whole. A file is complete only when the
// transfer ended well with a status below 400 and, when the server announced a length, exactly
// that many bytes arrived.
// Created without parent by the downloading record and freed with deleteLater(), which frees its
// request (and with it the temporary file) the same way.
//
// Thread: GUI thread.
class cFileInCloud : public QObject
{
    Q_OBJECT

public:
    enum State { Idle = 0, Downloading = 1, Failed = 2 };

    cFileInCloud();
    ~cFileInCloud() override;

    QString m_fileUrl; // as the service lists it (percent-encoded)
    qint64 m_totalSize = 0; // announced size; 0 until known (or announced as 1000 bytes or less)
    qint64 m_received = 0;
    int m_state = Idle;
    QPointer<cInternet> m_inet;

    // "..." while the size is unknown, else the share received ("50%"), or the megabytes when
    // more came than announced.
    QString getProgress() const;
    static QString progressText(qint64 received, qint64 total, const QString &unknown);
    // Whether the file arrived whole (see above); only after downloadReady().
    bool isComplete() const { return m_state == Idle && m_inet != nullptr; }
    // Moves the downloaded file to `fileName` on a copy thread of the request; the outcome comes
    // as the request's copyFinished(bool). The name is reserved by an empty file, which the copy
    // replaces. False when there is nothing to move.
    bool saveFile(const QString &fileName);

public Q_SLOTS:
    void Download();
    void ReceivedData();
    void ReceivedProgress(qint64 bytes);

Q_SIGNALS:
    void downloadReady();
    void downloadProgress(const QString &text);

private:
    QElapsedTimer m_progressClock;
};

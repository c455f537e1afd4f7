#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

class cInternet;
class QSqlQuery;

// Number of episode transfers running in the whole program; changed on the GUI thread only.
extern int anzahl_aktueller_podcast_downloads;

// One podcast episode: a row of pdb_podcast_folgen, keyed by the address of its media file
// (one row per address over all podcasts), with the state of its download.
//
// Downloads: at most MaxDownloads transfers run at once; a further request waits, asking again
// every second. The body streams into a temporary file (at most downloadLimit() bytes) that is
// moved to a name in the podcasts folder which no other file has; datei_pfad names it once the
// move has succeeded.
//
// Thread: GUI thread only.
class cPodcastFolge : public QObject
{
    Q_OBJECT

public:
    enum DownloadState {
        DownloadIdle = 0, // none, also after success or cancel
        DownloadRunning = 1, // downloading, or waiting for a free slot
        DownloadFailed = 2, // the last download failed
        DownloadCancelRequested = 3, // cancel asked for, not yet acknowledged
    };

    static constexpr int MaxDownloads = 9;
    static constexpr int RetryMs = 1000;

    cPodcastFolge();
    ~cPodcastFolge() override;

    int podcast_id = 0;
    QString titel;
    QString description;
    QString datum; // publication day, "yyyyMMdd"
    QString enclosure_url;
    QString enclosure_mime_type;
    qint64 enclosure_size = 0; // bytes, 0 = not given; media files beyond 2 GiB exist
    QString datei_pfad; // the downloaded file; empty = not downloaded
    bool schon_gehoert = false;

    DownloadState downloadState = DownloadIdle;
    qint64 bytesReceived = 0;
    // The running download (owned by its own deferred delete), or null.
    cInternet *transfer = nullptr;
    QElapsedTimer repaintClock;

    // Inserts the row, or updates the row of this enclosure_url, in a transaction of its own.
    // Whether it was stored.
    bool Save();
    // The same on a transaction the caller holds open on `db`.
    bool saveOn(QSqlDatabase db);
    // The statements Save runs (the row's values bound by bindRow), for callers that write many
    // episodes on one prepared statement.
    static QString insertSql();
    static QString updateSql();
    void bindRow(QSqlQuery &q) const;

    // "42%", or "%1 MB" when more arrived than the announced size.
    QString getProgress() const;
    // Stops a running or waiting download; with neither, nothing changes.
    void CancelDownloadEpisode();
    // The episode's podcast and row are gone: a running or waiting download is cancelled, and
    // one whose file is being moved into place already removes it again; nothing is saved.
    void abandon();
    // Removes the downloaded file (only a regular file below the podcasts folder) and forgets it.
    // False only when the file could not be removed and is still there.
    bool DeleteEpisode();

    // Whether this episode waits for a free transfer slot.
    bool isWaitingForSlot() const { return m_retry.isActive(); }

    // Largest body a download may have (4 GiB); tests lower it.
    static void setDownloadLimit(qint64 bytes);
    static qint64 downloadLimit();

    // Newer publication day first; an episode without a valid day comes after every dated one.
    bool operator<(const cPodcastFolge &other) const;

public Q_SLOTS:
    void ReceivedData();
    void ReceivedProgress(qint64 received);
    // Starts the download, or queues it behind the running ones. Does nothing while this
    // episode's own download runs or waits.
    void DownloadEpisode();

Q_SIGNALS:
    // The state or the progress text changed (at most once a second while a transfer runs); the
    // list showing the episode repaints.
    void displayChanged();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void startTransfer();
    void moveDownload(cInternet *request, int attempt);
    void copyDone(cInternet *request, const QString &name, int attempt, bool ok);
    void setState(DownloadState state);

    // The retry while waiting for a slot; a basic timer, since long feeds make thousands of
    // episodes.
    QBasicTimer m_retry;
    bool m_sizeRead = false;
    // The name reserved for the file being moved into place; empty when none.
    QString m_movingTo;
    bool m_abandoned = false;
};

// The order of a podcast's episode list (newest first, undated last).
bool myLessThan(const cPodcastFolge *a, const cPodcastFolge *b);

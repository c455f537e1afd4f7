#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class cInternet;

// One podcast episode: a row of pdb_podcast_folgen, keyed by the address of its media file
// (one row per address over all podcasts), with the state of its download.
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

    cPodcastFolge();

    int podcast_id = 0;
    QString titel;
    QString description;
    QString datum; // publication day, "yyyyMMdd"
    QString enclosure_url;
    QString enclosure_mime_type;
    int enclosure_size = 0; // bytes, 0 = not given
    QString datei_pfad; // the downloaded file; empty = not downloaded
    bool schon_gehoert = false;

    DownloadState downloadState = DownloadIdle;
    int bytesReceived = 0;
    // The running download (owned by its own deferred delete), or null.
    cInternet *transfer = nullptr;
    QElapsedTimer repaintClock;

    // Inserts the row, or updates the row of this enclosure_url. Whether it was stored.
    bool Save();

    // Newer publication day first; an episode without a valid day comes after every dated one.
    bool operator<(const cPodcastFolge &other) const;
};

// The order of a podcast's episode list (newest first, undated last).
bool myLessThan(const cPodcastFolge *a, const cPodcastFolge *b);

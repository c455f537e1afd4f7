#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>

class cInternet;

// The station-database dump: at start-up a catalogue whose time stamp (DB_Time) is more than
// 15 days old, or unknown, is replaced whole from the dump archive the service's web server
// offers; the stream-scanner installation produces that archive and places it where the web
// server publishes it.
//
// Whatever happens to the download, Do_DBDump ends with startupSynchronisationDue(), exactly once
// per call: the shell starts the start-up synchronisation run on it. The download's transfer
// time-out makes its completion always come.
//
// Thread: lives in the GUI thread; all its work runs there.
class DbDump : public QObject
{
    Q_OBJECT

public:
    // A catalogue younger than this needs no dump.
    static constexpr int MaxAgeDays = 15;
    // The largest dump file fetched.
    static constexpr qint64 DownloadLimit = 9000000;

    using Clock = std::function<QDateTime()>;

    // `pendingRequest` is the main window's slot for the one request it waits on; the download
    // occupies it from its start until Do_DBDump. Null: the object keeps a slot of its own.
    explicit DbDump(QPointer<cInternet> *pendingRequest = nullptr, QObject *parent = nullptr);

    // The local time the age check compares with (tests hand in their own).
    void setClock(Clock now);

    // "/download/db_dump/dump_<version>.zip" on the service's web server.
    static QString downloadAddress(const QString &version);
    // "dump_<version>.zip".
    static QString fileName(const QString &version);

    // Once per start: fetches the dump when the catalogue is too old, else calls Do_DBDump(-1).
    void getDBDump();

    // The producing side: exports the five tables, archives, enciphers and writes them as
    // "<user data folder>dump_<DB_VERSION>.zip", then publishes that file in the folder named by
    // the ini key scanner/dump_publish_dir (nothing is published without it). Every file is
    // written through a temporary file. False when no archive could be made; an export or table
    // file that fails stops it before anything is written or published.
    bool createDBDump();

public Q_SLOTS:
    // The end of the download (`requestId` >= 0) or no download (-1): imports a valid archive,
    // then signals startupSynchronisationDue().
    void Do_DBDump(int requestId);

Q_SIGNALS:
    void startupSynchronisationDue();

private:
    void importDownload();
    // Waits, with events running, until the main window's request slot is free.
    void waitForFreeRequestSlot();

    QPointer<cInternet> m_ownPending;
    QPointer<cInternet> *m_pending;
    Clock m_now;
};

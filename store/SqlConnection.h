#pragma once

#include <QSqlDatabase>
#include <QString>

// Opening the one store file from any thread, by the main program and the timer helper alike.
//
// Every connection gets the same durability settings: WAL (the timer helper reads the file from
// another process while the player writes), synchronous=NORMAL (a recording may be followed by a
// power-off, so OFF is too weak) and a busy time-out longer than the longest writer, so SQLite
// serialises the writers instead of answering "database is locked".
//
// Thread: stateless apart from the per-thread registry of forThread(), which each thread reads
// and writes only for itself.
class SqlConnection
{
public:
    // How long a statement waits for another connection's write lock before it fails. The
    // catalogue writers run in one transaction that may take several seconds on a slow disk.
    static constexpr int BusyTimeoutMs = 60000;

    // Adds a QSQLITE connection under `name` on `fileName`, opens it and applies the settings
    // above. The connection is returned also when it did not open (isOpen() tells).
    static QSqlDatabase open(const QString &name, const QString &fileName);

    // Adds a QSQLITE connection under `name` that only reads `fileName`, with the same busy
    // time-out. The file must exist: a missing one fails to open instead of becoming a new empty
    // database. The journal mode is the writer's to set; a reader takes the file as it is.
    static QSqlDatabase openReadOnly(const QString &name, const QString &fileName);

    // Applies WAL, synchronous=NORMAL and the busy time-out to an open connection. False when a
    // statement failed (WAL cannot be had on a read-only folder, for instance); the connection
    // still works in its previous journal mode.
    static bool configure(QSqlDatabase &db);

    // The calling thread's own connection on `fileName`, opened on first use under a name made of
    // `baseName` and a per-thread number. It is closed and removed when the thread ends (for a
    // QThread, or a thread Qt adopted, when it finishes). SQLite keeps the file descriptor of a
    // closed connection for the next one while any other connection of the process holds the
    // file, which in WAL mode every open one does: the process keeps as many descriptors of the
    // file as it ever had connections open at once. Short-lived threads should not need one.
    static QSqlDatabase forThread(const QString &baseName, const QString &fileName);

    // Removes the calling thread's connection of `baseName`, if it has one.
    static void releaseForThread(const QString &baseName);

    // Closes and removes a connection by name; the caller must hold no QSqlDatabase or QSqlQuery
    // on it any more.
    static void remove(const QString &name);

    // How long foldLogBack() waits for a reader that is inside a read at that moment.
    static constexpr int FoldWaitMs = 1000;

    // Copies every page of the write-ahead log into the database file and empties the log
    // (a truncating checkpoint), for the writer that ends its run. SQLite folds the log back by
    // itself only when the last connection of any process closes, and the timer helper keeps
    // its reading connection open for good: without this, everything the player wrote would
    // stay in the -wal file. A reader between its reads does not hold the checkpoint up; one
    // inside a read is waited for at most `waitMs`, and then the pages its snapshot allows are
    // copied all the same and only the emptying is left out. True when the log was emptied.
    static bool foldLogBack(QSqlDatabase &db, int waitMs = FoldWaitMs);
};

#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

// Takes over the favourites ("radiofa.rdb") and own stations ("user_stations.rdb") of the old
// version, once, from the first-run wizard. Both files are read with a cap, parsed and checked
// whole before anything is written; a file that is too large, unreadable or broken refuses the
// whole import. The rows then go in in one write transaction with every value bound: favourites
// only for stations the catalogue knows, own stations only when no stored one has the same name
// and stream address (so a second import adds nothing). Nothing is updated or deleted, and a
// failed statement rolls everything back. A missing file contributes nothing.
//
// Thread: GUI thread (the store's default connection).
class OldDataImport
{
    Q_DECLARE_TR_FUNCTIONS(OldDataImport)

public:
    static constexpr qint64 MaxFileBytes = 1024 * 1024;
    static constexpr int MaxNameChars = 255;
    static constexpr int MaxAddressChars = 2048;

    struct OwnStation {
        QString name;
        QString homepage;
        QString streamUrl;
        int genreId = 0;
        int formatId = 0;
    };

    struct Outcome {
        bool ok = true;
        // The file that refused the import and why (empty when it went in).
        QString file;
        QString reason;
        // Own stations left out for a stream address that is not http or https.
        int skipped = 0;
        int favouritesAdded = 0;
        int stationsAdded = 0;
    };

    // The old version's data folder, ending with "/": beside the per-user settings of the
    // desktop ($XDG_CONFIG_HOME, by default ~/.config) in "velmora-Player/". Only kind 0 exists.
    static QString getOldPath(int kind = 0);

    // Reads the whole file. False with `error` set when it cannot be read or holds more than
    // MaxFileBytes; a missing file is read as empty (`exists` false).
    static bool ReadVelmorafile(
        const QString &path, QByteArray *bytes, bool *exists = nullptr, QString *error = nullptr);

    // The value between "<tag>" and "</tag>" of a record; false when either is missing or the
    // closing tag comes first.
    static bool TagFromString(const QString &record, const QString &tag, QString *value);

    // The favourite ids of the file, each once, in file order; false with `error` for a broken
    // file (a length that is no multiple of 4, a cut pair, an id not above 0).
    static bool parseFavourites(const QByteArray &bytes, QList<int> *ids, QString *error);
    // The own stations of the file; false with `error` for a broken record. Records whose
    // stream address is not http or https are left out and counted in `skipped`.
    static bool parseOwnStations(
        const QByteArray &bytes, QList<OwnStation> *stations, int *skipped, QString *error);

    // Imports from `folder` (getOldPath() when empty) into the process-wide store and refreshes
    // the lists when something was written.
    static Outcome doImport(const QString &folder = QString());
};

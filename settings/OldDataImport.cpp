/*
 * Takes favourites and self-made stations over from two files of the old player. doImport() reads
 * both files, parses both in memory and only then hands the results to the database in a single
 * call, so an unreadable or broken file stops the import before anything is stored. A missing file
 * counts as an empty one. Each failure ends in an outcome that carries the file and the reason,
 * and the reason is logged as well.
 */
#include "settings/OldDataImport.h"

#include "browse/models/FilterManager.h"
#include "store/Database.h"
#include "store/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <QtEndian>

namespace
{

const QString kFavourites = QStringLiteral("radiofa.rdb");
const QString kOwnStations = QStringLiteral("user_stations.rdb");
const QString kRecordEnd = QStringLiteral("<UDSe>");

// Control characters (line ends included) never belong in a name or an address.
QString withoutControls(const QString &text)
{
    // The station text is read as Latin-1, so this drops the codes 0x00 to 0x1F and 0x7F to 0x9F.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control)
            out += c;
    return out;
}

// Empty reads as 0; anything but decimal digits is refused.
bool decimalField(const QString &text, int *value)
{
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = text.toInt(&ok);
    // toInt() alone would also take a sign: "+5" and "-5" convert but fail on their first
    // character, while "12x" or a number too large for an int fails in the conversion.
    return ok && text.at(0).isDigit();
}

bool isWebAddress(const QString &address)
{
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

QString OldDataImport::getOldPath(int)
{
    // Where the desktop keeps per-user settings: $XDG_CONFIG_HOME, by default ~/.config.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The closing slash is needed, because doImport() appends the file names directly. A folder
    // passed to it must end in one too.
    return folder + QStringLiteral("/velmora-Player/");
}

bool OldDataImport::ReadVelmorafile(
    const QString &path, QByteArray *bytes, bool *exists, QString *error)
{
    bytes->clear();
    const QFileInfo info(path);
    if (exists)
        *exists = info.exists();
    // No file is a success with empty bytes; `exists` is what tells it from a file that is really
    // empty.
    if (!info.exists())
        return true;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr("TEXT_SETTINGS_FIRST_IMPORT_FAIL_UNREADABLE");
        return false;
    }
    *bytes = file.read(MaxFileBytes + 1);
    // One byte more than the limit was asked for: a file of exactly MaxFileBytes passes, and a
    // larger one is noticed without reading the rest of it.
    if (bytes->size() > MaxFileBytes) {
        bytes->clear();
        if (error)
            *error = tr("TEXT_SETTINGS_FIRST_IMPORT_FAIL_TOO_LARGE");
        return false;
    }
    return true;
}

bool OldDataImport::TagFromString(const QString &record, const QString &tag, QString *value)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype start = record.indexOf(open);
    const qsizetype end = record.indexOf(close);
    // A closing tag ahead of the opening one is refused, but an empty element passes with an empty
    // value. In "<N>Jazz</N>" the tags start at 0 and 7, so the four characters from position 3
    // are taken. On failure *value is left alone.
    if (start < 0 || end < 0 || end < start + open.size())
        return false;
    *value = record.mid(start + open.size(), end - start - open.size());
    return true;
}

bool OldDataImport::parseFavourites(const QByteArray &bytes, QList<int> *ids, QString *error)
{
    ids->clear();
    if (bytes.size() % 4 != 0) {
        *error = tr("TEXT_SETTINGS_FIRST_IMPORT_FAIL_BROKEN");
        return false;
    }
    QList<qint32> values;
    // Reads each number byte by byte order of the file, whatever the machine's own order or the
    // alignment of the buffer.
    for (qsizetype at = 0; at < bytes.size(); at += 4)
        values << qFromLittleEndian<qint32>(bytes.constData() + at);
    int first = 0;
    int step = 1;
    // For example -1, 7, 0, 9, 0 has four values after the marker, so the loop reads positions 1
    // and 3 and yields 7 and 9. Without the marker every value is an id.
    if (!values.isEmpty() && values.first() == -1) {
        // The paired layout: after the marker, (id, unused) pairs, whole ones only.
        if ((values.size() - 1) % 2 != 0) {
            *error = tr("TEXT_SETTINGS_FIRST_IMPORT_FAIL_BROKEN");
            return false;
        }
        first = 1;
        step = 2;
    }
    QSet<int> seen;
    for (qsizetype i = first; i < values.size(); i += step) {
        const int id = values.at(i);
        // One bad id refuses the whole file, and the ids gathered so far are dropped so that no
        // caller sees half a list.
        if (id <= 0) {
            *error = tr("TEXT_SETTINGS_FIRST_IMPORT_FAIL_BROKEN");
            ids->clear();
            return false;
        }
        // A repeated id keeps its first place: 7, 9, 7 gives 7, 9.
        if (!seen.contains(id)) {
            seen.insert(id);
            ids->append(id);
        }
    }
    return true;
}

bool OldDataImport::parseOwnStations(
    const QByteArray &bytes, QList<OwnStation> *stations, int *skipped, QString *error)
{
    stations->clear();
    *skipped = 0;
    // The text ends at the first zero byte; whatever follows it is not parsed.
    const qsizetype zero = bytes.indexOf('\0');
    const QString text = QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
    const QStringList pieces = text.split(kRecordEnd);
    for (const QString &piece : pieces) {
        // Covers the rest after the last record end, which split() returns as a piece of its own.
        // Such pieces do not count as skipped.
        if (!piece.contains(QStringLiteral("<N>")))
            continue;
        OwnStation station;
        QString genre, format;
        if (!TagFromString(piece, QStringLiteral("N"), &station.name) ||
            !TagFromString(piece, QStringLiteral("UH"), &station.homepage) ||
            !TagFromString(piece, QStringLiteral("K"), &genre) ||
            !TagFromString(piece, QStringLiteral("US"), &station.streamUrl) ||
            !TagFromString(piece, QStringLiteral("F"), &format)) {
            *error = tr("TEXT_SETTINGS_FIRST_IMPORT_FAIL_BROKEN");
            stations->clear();
            return false;
        }
        station.name = withoutControls(station.name);
        station.homepage = withoutControls(station.homepage);
        station.streamUrl = withoutControls(station.streamUrl);
        // Checked after the control characters are gone, so a name made only of those counts as
        // empty. Homepage and stream address may be empty here, and an empty genre or format
        // becomes 0.
        if (station.name.isEmpty() || station.name.size() > MaxNameChars ||
            station.homepage.size() > MaxAddressChars ||
            station.streamUrl.size() > MaxAddressChars ||
            !decimalField(genre.trimmed(), &station.genreId) ||
            !decimalField(format.trimmed(), &station.formatId)) {
            *error = tr("TEXT_SETTINGS_FIRST_IMPORT_FAIL_BROKEN");
            stations->clear();
            return false;
        }
        // Milder than the checks above: a station without an http or https stream, an empty
        // address included, is left out and counted, and the others still go in.
        if (!isWebAddress(station.streamUrl)) {
            ++*skipped;
            continue;
        }
        stations->append(station);
    }
    return true;
}

OldDataImport::Outcome OldDataImport::doImport(const QString &folderArg)
{
    Outcome outcome;
    const QString folder = folderArg.isEmpty() ? getOldPath() : folderArg;

    // Returns a copy of the filled outcome, so each failing step below can end the import in one
    // statement.
    auto refuse = [&outcome](const QString &file, const QString &reason) {
        outcome.ok = false;
        outcome.file = file;
        outcome.reason = reason;
        Log::instance()->writeToFile(
            QStringLiteral("old data import refused: ") + file + QStringLiteral(": ") + reason);
        return outcome;
    };

    QByteArray favouriteBytes, stationBytes;
    QString error;
    if (!ReadVelmorafile(folder + kFavourites, &favouriteBytes, nullptr, &error))
        return refuse(kFavourites, error);
    if (!ReadVelmorafile(folder + kOwnStations, &stationBytes, nullptr, &error))
        return refuse(kOwnStations, error);
    QList<int> ids;
    if (!parseFavourites(favouriteBytes, &ids, &error))
        return refuse(kFavourites, error);
    QList<OwnStation> stations;
    if (!parseOwnStations(stationBytes, &stations, &outcome.skipped, &error))
        return refuse(kOwnStations, error);
    // Nothing to store is no failure, and the database is not touched. `skipped` can still be
    // above 0 when every station was left out for its address.
    if (ids.isEmpty() && stations.isEmpty())
        return outcome;

    QList<Database::ImportedStation> rows;
    for (const OwnStation &s : std::as_const(stations))
        rows.append({s.name, s.homepage, s.streamUrl, s.genreId, s.formatId});
    const bool ok = Database::instance()->ImportFavouritesAndStations(
        ids, rows, &outcome.favouritesAdded, &outcome.stationsAdded);
    if (!ok) {
        // The call was given pointers to these counts, so they are set back to 0 lest a failed
        // import report additions.
        outcome.favouritesAdded = 0;
        outcome.stationsAdded = 0;
        return refuse(kOwnStations, tr("TEXT_SETTINGS_FIRST_IMPORT_FAIL_STORE"));
    }
    // Reached only after a successful store, so the filter models are renewed with the imported
    // rows already in the database.
    FilterManager::instance()->updateModel();
    return outcome;
}

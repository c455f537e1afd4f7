/*
 * Keeps one broadcast or recording in memory, loads it from the local, cloud or web-search table
 * and saves it to pdb_sendungen. The loaders go through LoadData, which fills the fields from one
 * shared column list; Save goes through saveRow, which inserts or updates depending on the id.
 * After an insert, the cached record of the same id reads its options again, works out its start
 * and stop and has the clock updated. A cloud load sets m_isCloud, which later steers the
 * playlist, title and episode lookups. Playlist and genre text are read on demand and kept.
 */
#include "recording/cSendung.h"

#include "core/PlayerHelpers.h"
#include "playback/ServiceWebAddress.h"
#include "playback/cChannel.h"
#include "recording/RecordingControl.h"
#include "service/ServiceClock.h"
#include "store/Database.h"
#include "store/Log.h"

#include <QSqlQuery>
#include <QThread>
#include <functional>

namespace
{

// The connection is fetched anew for each query, so a statement runs on the connection of the
// thread that calls it.
QSqlQuery newQuery()
{
    return QSqlQuery(Database::instance()->connection());
}

// Texts are stored as empty text, never NULL, so that lookups by value find them again.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// The columns a load reads, in the order of the select.
const char *const LoadColumns =
    "id, channel_id, sendung_id, orig, vorschau_id, genre, datum, dauer, sendung_name, "
    "sendung_beschreibung, vorschau_headline, vorschau_beschreibung, vorschau_anzahlteile, "
    "vorschau_aktuellerteil, vorschau_darstellungsart, vorschau_istipp, inhalt_headline, "
    "inhalt_beschreibung, inhalt_interpret, inhalt_jahr, inhalt_mitwirkende, inhalt_wo, "
    "inhalt_interpretinfos, bild, bildquelle, bildfotograf, status, schon_gehoert, geschuetzt, "
    "wiederholungs_art, wiederholungs_art_details, wiederholung_tage, homepage";

// The two overloads let the generic visitor in insertColumns pick the conversion by the type of
// the column: numbers go in unchanged, texts pass through textValue.
QVariant storedValue(int value)
{
    return QVariant(value);
}

QVariant storedValue(const QString &value)
{
    return textValue(value);
}

struct Column {
    QString name;
    QVariant value;
};

// Every column an insert writes: the guide's columns, then the record's own state.
QList<Column> insertColumns(const cSendung &s)
{
    QList<Column> columns;
    s.forEachColumn([&columns](const char *name, GuideColumns::Role, const auto &value) {
        columns.append({QLatin1String(name), storedValue(value)});
    });
    columns.append({QStringLiteral("status"), s.status});
    columns.append({QStringLiteral("schon_gehoert"), s.schon_gehoert});
    columns.append({QStringLiteral("geschuetzt"), s.geschuetzt});
    return columns;
}

// An update leaves the guide's own columns (orig, the preview's id, display kind and tip flag,
// the content texts) as the guide writer stored them.
bool updateWrites(const QString &column)
{
    // A column not named here is overwritten by each update, so a new column that belongs to the
    // guide writer alone has to be added.
    static const QStringList insertOnly = {
        QStringLiteral("orig"),
        QStringLiteral("vorschau_id"),
        QStringLiteral("vorschau_darstellungsart"),
        QStringLiteral("vorschau_istipp"),
        QStringLiteral("inhalt_headline"),
        QStringLiteral("inhalt_beschreibung"),
        QStringLiteral("inhalt_interpret"),
        QStringLiteral("inhalt_jahr"),
        QStringLiteral("inhalt_mitwirkende"),
        QStringLiteral("inhalt_wo"),
        QStringLiteral("inhalt_interpretinfos"),
    };
    return !insertOnly.contains(column);
}

} // namespace

cSendung::cSendung()
    : QObject(nullptr)
{
    // The options travel with the record when it is handed to the GUI thread.
    m_settings.setParent(this);
    connect(Database::instance(), &Database::updateRecording, this, &cSendung::OnUpdateRecording);
}

// Takes the option values from an already loaded object, which saves the read of row 0 that a
// default-constructed options object makes.
cSendung::cSendung(const cRecordingSettings *defaults)
    : QObject(nullptr)
    , m_settings(defaults)
{
    m_settings.setParent(this);
    connect(Database::instance(), &Database::updateRecording, this, &cSendung::OnUpdateRecording);
}

cSendung::~cSendung()
{
    // A member cannot be deleted by its parent: take it out of the child list first.
    m_settings.setParent(nullptr);
}

// The mode chooses table and condition, and key is the matching row id or, for ModeFileName, a
// file name. Without a matching row the result is false and the column fields keep their values,
// but ModeCloud has marked the object as a cloud record by then.
bool cSendung::LoadData(LoadMode mode, const QVariant &key)
{
    QString table;
    QString condition = QStringLiteral("id = :key");
    switch (mode) {
    case ModeLocal:
        table = QStringLiteral("pdb_sendungen");
        break;
    case ModeFileName:
        table = QStringLiteral("pdb_sendungen");
        condition = QStringLiteral(
            "id = (select sendungen_id from rel_sendungen_dateien where dateiname = :key limit 1)");
        break;
    case ModeCloud:
        m_isCloud = true;
        table = QStringLiteral("pdb_cloud_recordings");
        break;
    case ModeWebsearch:
        table = QStringLiteral("pdb_websearch_sendungen");
        break;
    default:
        Log::instance()->writeToFile(
            QStringLiteral("LoadMode not handled in WHERE statement setting."));
        return false;
    }

    QSqlQuery q = newQuery();
    // Only fixed text from this file goes into the statement; the caller's key is bound.
    q.prepare(QStringLiteral("select %1 from %2 where %3")
                  .arg(QLatin1String(LoadColumns), table, condition));
    q.bindValue(QStringLiteral(":key"), key);
    if (!q.exec() || !q.next())
        return false;

    // The counter follows the order of LoadColumns. A column added or moved in only one of the two
    // places shifts the values of the fields after it.
    int c = 0;
    id = q.value(c++).toInt();
    channel_id = q.value(c++).toInt();
    sendung_id = q.value(c++).toInt();
    orig = q.value(c++).toString();
    vorschau_id = q.value(c++).toInt();
    // Goes through the setter so that a genre text kept from an earlier load is dropped.
    SetGenreId(q.value(c++).toInt());
    datum = q.value(c++).toString();
    dauer = q.value(c++).toInt();
    sendung_name = q.value(c++).toString();
    sendung_beschreibung = q.value(c++).toString();
    vorschau_headline = q.value(c++).toString();
    vorschau_beschreibung = q.value(c++).toString();
    vorschau_anzahlteile = q.value(c++).toInt();
    vorschau_aktuellerteil = q.value(c++).toInt();
    vorschau_darstellungsart = q.value(c++).toInt();
    vorschau_istipp = q.value(c++).toInt();
    inhalt_headline = q.value(c++).toString();
    inhalt_beschreibung = q.value(c++).toString();
    inhalt_interpret = q.value(c++).toString();
    inhalt_jahr = q.value(c++).toString();
    inhalt_mitwirkende = q.value(c++).toString();
    inhalt_wo = q.value(c++).toString();
    inhalt_interpretinfos = q.value(c++).toString();
    bild = q.value(c++).toString();
    bildquelle = q.value(c++).toString();
    bildfotograf = q.value(c++).toString();
    status = q.value(c++).toInt();
    schon_gehoert = q.value(c++).toInt();
    geschuetzt = q.value(c++).toInt();
    wiederholungs_art = q.value(c++).toInt();
    wiederholungs_art_details = q.value(c++).toInt();
    wiederholung_tage = parseWiederholungstage(q.value(c++).toString());
    homepage = q.value(c++).toString();
    return true;
}

bool cSendung::Load(int rowId)
{
    if (!LoadData(ModeLocal, rowId))
        return false;
    // A registered channel player for this id means that this run is doing the recording, so its
    // status must stay.
    if (status == RecordingNow && !Database::instance()->GetChannelPlayer(id) &&
        !airingStillRuns()) {
        // An earlier run ended while recording: what was written is all there is. While the
        // broadcast still runs the start-up goes on with it (SettleLeftBehindRecordings).
        MarkRecordingIncomplete();
    }
    return true;
}

// Finds the record that owns a part file. Unlike the load by id, it leaves a RecordingNow status
// as stored.
bool cSendung::Load(const QString &fileName)
{
    return LoadData(ModeFileName, fileName);
}

bool cSendung::LoadFromCloud(int rowId)
{
    return LoadData(ModeCloud, rowId);
}

// The flag makes the next save insert a new local row. It is needed because the loaded id counts
// rows of the web-search table.
bool cSendung::LoadWebsearch(int rowId)
{
    m_websearchCopy = true;
    return LoadData(ModeWebsearch, rowId);
}

// Saving a record whose status is GuideEntry also deletes the periodical rule anchored on it;
// saveRow with false as second argument keeps that rule.
bool cSendung::Save(bool notify)
{
    return saveRow(notify, true);
}

bool cSendung::saveRow(bool notify, bool unplannedEndsRule)
{
    if (m_websearchCopy) {
        // A web-search result becomes a local broadcast of its own.
        m_websearchCopy = false;
        // Without this, a result loaded from web-search row 17 would overwrite the unrelated row
        // 17 of pdb_sendungen.
        id = 0;
    }
    const bool insert = id < 1;
    QStringList names;
    QStringList placeholders;
    QStringList assignments;
    QList<Column> bound;
    // Builds the statement from the column list: for datum, an insert gets the name "datum" and
    // the placeholder ":datum", an update gets "datum = :datum". Columns that an update leaves out
    // are not bound either, since the statement has no placeholder for them.
    for (const Column &column : insertColumns(*this)) {
        const QString &name = column.name;
        if (insert) {
            names << name;
            placeholders << QLatin1Char(':') + name;
        } else if (updateWrites(column.name)) {
            assignments << name + QStringLiteral(" = :") + name;
        } else {
            continue;
        }
        bound << column;
    }

    QSqlQuery q = newQuery();
    if (insert)
        q.prepare(
            QStringLiteral("insert into pdb_sendungen (%1) values (%2)")
                .arg(names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
    else
        q.prepare(QStringLiteral("update pdb_sendungen set %1 where id = :id")
                      .arg(assignments.join(QStringLiteral(", "))));
    for (const Column &column : std::as_const(bound))
        q.bindValue(QLatin1Char(':') + column.name, column.value);
    if (!insert)
        q.bindValue(QStringLiteral(":id"), id);

    const bool ok = q.exec();
    if (ok) {
        if (insert) {
            // The new id has to be taken over before the steps below, which look up the cached
            // record, delete rules and announce the change by it.
            id = q.lastInsertId().toInt();
            q.finish();
            refreshCachedAfterInsert();
        }
        if (status == GuideEntry && unplannedEndsRule) {
            // A rule anchored on an item that is no longer planned goes with it.
            QSqlQuery rules = newQuery();
            rules.prepare(
                QStringLiteral("delete from pdb_periodical_recording where sendungen_id = :id"));
            rules.bindValue(QStringLiteral(":id"), id);
            rules.exec();
        }
    }
    if (notify) {
        Database::instance()->RecordingChanged(id);
        Database::instance()->announceListsChanged();
    }
    return ok;
}

void cSendung::refreshCachedAfterInsert()
{
    // A recording that starts right now is inserted before its engine is registered: loading
    // it into the cache at this moment would take it for one an earlier run left behind and
    // mark it recorded. Its channel player loads it once the engine is registered, and it has
    // no clock entries to re-time.
    if (status == RecordingNow)
        return;
    // The cached record is a different object from the one just saved, so it has to read the new
    // options row itself.
    cSendung *cached = Database::instance()->GetSendung(id, false);
    if (!cached)
        return;
    // A record is only touched on its own thread. From another thread the call is queued by name,
    // which requires RefreshSettings to remain a slot or an invokable method.
    if (cached->thread() == QThread::currentThread())
        cached->RefreshSettings();
    else
        QMetaObject::invokeMethod(cached, "RefreshSettings", Qt::QueuedConnection);
}

// Works out the recording window from the broadcast time and the options. With a begin of 20:00,
// dauer 3600, anfang_verlaengern 5 and ende_verlaengern 6, m_start becomes 19:55 and m_stop 21:10.
void cSendung::RefreshSettings()
{
    m_settings.Load(id);
    const QDateTime begin = PlayerHelpers::getQDateTime(datum);
    m_stop = begin.addSecs(dauer);
    Log::instance()->writeToFile(QStringLiteral("RefreshSettings id ") + QString::number(id));
    // A running recording has already begun, so changed options move only its end.
    if (status != RecordingNow)
        m_start =
            begin.addSecs(-cRecordingSettings::overtimeSeconds(m_settings.anfang_verlaengern));
    // Kept for the log line, which reports the seconds to the end of the broadcast without the
    // post-roll.
    const QDateTime airEnd = m_stop;
    m_stop = m_stop.addSecs(cRecordingSettings::overtimeSeconds(m_settings.ende_verlaengern));
    Log::instance()->writeToFile(QStringLiteral("RefreshSettings id ") + QString::number(id) +
        QStringLiteral(" stop in ") + QString::number(ServiceClock::now().secsTo(airEnd)));
    // The clock is the GUI thread's; a planned copy saved on the maintenance thread queues it.
    const int itemId = id;
    // The lambda carries the id rather than the record, so it stays valid even if this object is
    // deleted before the clock runs it.
    RecordingControl::post([itemId](RecordingControl *clock) { clock->updateRecording(itemId); });
}

// Reads the files in part order and gives each one a title. For theme "X", part 2 of 3, stored in
// two local files, the titles are "X 2/3 1/2" and "X 2/3 2/2".
void cSendung::LoadPlaylist()
{
    m_playlist.clear();
    m_playlistTitles.clear();
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("select dateiname from %1 where sendungen_id = :id order by index_nr")
                  .arg(m_isCloud ? QStringLiteral("rel_cloud_sendungen_dateien")
                                 : QStringLiteral("rel_sendungen_dateien")));
    q.bindValue(QStringLiteral(":id"), id);
    if (q.exec()) {
        const QString thema = GetThema();
        QString title = thema;
        if (vorschau_anzahlteile >= 1) {
            // A part number of 0 counts as the first part, so a series of 3 shows 1/3 rather than
            // 0/3.
            const int part = vorschau_aktuellerteil == 0 ? 1 : vorschau_aktuellerteil;
            title = thema + QLatin1Char(' ') + QString::number(part) + QLatin1Char('/') +
                QString::number(vorschau_anzahlteile);
        }
        while (q.next()) {
            m_playlist << q.value(0).toString();
            m_playlistTitles << title;
        }
    }
    const int files = m_playlist.size();
    // The file count is known only after the loop, so the numbering is a second pass. A single
    // file and cloud recordings get no file number.
    if (!m_isCloud && files >= 2) {
        for (int i = 0; i < files; ++i)
            m_playlistTitles[i] += QLatin1Char(' ') + QString::number(i + 1) + QLatin1Char('/') +
                QString::number(files);
    }
    // An empty list counts as loaded too, so GetPlaylist does not query again unless the record is
    // recording.
    m_playlistLoaded = true;
}

QStringList cSendung::GetPlaylist()
{
    // While recording the file list still grows.
    if (!m_playlistLoaded || status == RecordingNow)
        LoadPlaylist();
    return m_playlist;
}

// Stores the file under the current m_partIndex, which the caller has to set beforehand; it is not
// advanced here. Only m_playlist grows, while the titles stay as they are until the next
// LoadPlaylist.
void cSendung::AddToPlaylist(const QString &file)
{
    // The file row refers to the record by id, so a local record that was never stored has to get
    // its id first.
    if (!m_isCloud && id == 0)
        Save(true);
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("insert into %1 (sendungen_id, dateiname, index_nr) values (:id, "
                             ":file, :index)")
                  .arg(m_isCloud ? QStringLiteral("rel_cloud_sendungen_dateien")
                                 : QStringLiteral("rel_sendungen_dateien")));
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":file"), textValue(file));
    q.bindValue(QStringLiteral(":index"), m_partIndex);
    q.exec();
    m_playlist << file;
}

// Replaces the stored list: the old rows are deleted, then the files are inserted with index_nr 0,
// 1, 2 and so on. Afterwards m_partIndex stands at the last index, 2 for three files.
void cSendung::SetPlaylist(const QStringList &files)
{
    m_playlist.clear();
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral("delete from %1 where sendungen_id = :id")
                  .arg(m_isCloud ? QStringLiteral("rel_cloud_sendungen_dateien")
                                 : QStringLiteral("rel_sendungen_dateien")));
    q.bindValue(QStringLiteral(":id"), id);
    q.exec();
    q.finish();
    for (int i = 0; i < files.size(); ++i) {
        m_partIndex = i;
        AddToPlaylist(files.at(i));
    }
    m_playlistLoaded = false;
    // Reading the list back builds the titles, which AddToPlaylist does not do.
    LoadPlaylist();
}

// The display kind decides which content text names the broadcast: 2 takes the performer, while 0,
// 1 and 3 take the headline. The result is empty for other kinds and for a record without a
// sendung_id.
QString cSendung::GetThema() const
{
    if (sendung_id == 0)
        return QString();
    switch (vorschau_darstellungsart) {
    case 0:
    case 1:
    case 3:
        return inhalt_headline;
    case 2:
        return inhalt_interpret;
    default:
        return QString();
    }
}

// Takes the first name that fits: the plain sendung_name without a sendung_id, then the theme,
// then the station with the quoted name, such as Station "News". A cloud recording or an unknown
// channel falls back to the plain name.
QString cSendung::GetTitel()
{
    if (sendung_id == 0)
        return sendung_name;
    const QString thema = GetThema();
    if (!thema.isEmpty())
        return thema;
    cChannel *channel = Database::instance()->GetChannel(channel_id);
    if (!channel || m_isCloud)
        return sendung_name;
    return channel->GetSenderName() + QStringLiteral(" \"") + sendung_name + QLatin1Char('"');
}

// The kept text belongs to the old genre, so it has to go with it; GetGenreString looks it up
// again when next asked.
void cSendung::SetGenreId(int genreId)
{
    genre = genreId;
    m_genreText.clear();
}

// An empty m_genreText means not looked up yet. The text for an unknown genre is kept as well, so
// a failed lookup is not repeated until SetGenreId runs.
QString cSendung::GetGenreString()
{
    if (m_genreText.isEmpty()) {
        QSqlQuery q = newQuery();
        q.prepare(QStringLiteral("select name from define_sendung_genre where id = :id"));
        q.bindValue(QStringLiteral(":id"), genre);
        if (q.exec()) {
            while (q.next())
                m_genreText += q.value(0).toString();
        }
        if (m_genreText.isEmpty())
            m_genreText = tr("TEXT_GENRE_UNBEKANNT");
    }
    return m_genreText;
}

// Gives 0 both for a genre without a main genre and for a failed statement. The result is not
// kept, so each call runs a query.
int cSendung::GetMainGenre()
{
    QSqlQuery q = newQuery();
    q.prepare(
        QStringLiteral("select main_id from relation_sendung_genre_genre where id = :id limit 1"));
    q.bindValue(QStringLiteral(":id"), genre);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

// The bild column holds only the last part of the address; the base comes from the settings.
QString cSendung::GetBild()
{
    if (bild.isEmpty())
        return GetDefaultBild();
    return Database::instance()->GetDBSettings(QStringLiteral("SendungLogoBaseUrl"), true) + bild;
}

QString cSendung::GetDefaultBild()
{
    // This is a fixed name, not a web address, so callers have to tell the two apart.
    if (genre == 0)
        return QStringLiteral("DEF_IMAGE_NO_GENRE");
    return ServiceWebAddress::base() + QStringLiteral("/bilder/platzhalter_sendung_id") +
        QString::number(GetMainGenre()) + QStringLiteral("_60.gif");
}

// Rebuilds the list from the ids that the view's model holds for this row; an index without a
// model gives an empty list. Clearing m_folgen drops only the pointers and deletes no record.
QList<cSendung *> cSendung::GetFolgen(const QModelIndex &index)
{
    m_folgen.clear();
    const QVariantList ids = index.model() ? index.data(GroupedIdsRole).toList() : QVariantList();
    Database *db = Database::instance();
    for (const QVariant &value : ids) {
        const int folgeId = value.toInt();
        m_folgen << (m_isCloud ? db->GetCloudSendung(folgeId, false)
                               : db->GetSendung(folgeId, false));
    }
    return m_folgen;
}

// Rebuilds the episode list first, so n counts within the row of this index and not within one
// asked for earlier. An n outside the list gives null.
cSendung *cSendung::GetFolge(const QModelIndex &index, int n)
{
    GetFolgen(index);
    if (n < 0 || n >= m_folgen.size())
        return nullptr;
    return m_folgen.at(n);
}

// Lists the ids of the recordings in the same group, oldest first, as text: members 12, 9 and 15
// in order of datum give "12,9,15". Only members with status 2 count; without a group or such a
// member the result is the record's own id, so it is never empty.
QString cSendung::GetFolgenList()
{
    QSqlQuery q = newQuery();
    q.prepare(QStringLiteral(
        "select periodical_recording_id from pdb_group_recording where sendungen_id = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    if (q.exec() && q.next())
        m_groupId = q.value(0).toInt();
    // Ends the first select so that the same query object can be prepared again for the group.
    q.finish();

    QStringList ids;
    if (m_groupId != 0) {
        q.prepare(QStringLiteral("select g.sendungen_id from pdb_group_recording g join "
                                 "pdb_sendungen s on s.id = g.sendungen_id where "
                                 "g.periodical_recording_id = :group and s.status = 2 order by "
                                 "s.datum asc"));
        q.bindValue(QStringLiteral(":group"), m_groupId);
        if (q.exec()) {
            while (q.next())
                ids << q.value(0).toString();
        }
    }
    if (ids.isEmpty())
        return QString::number(id);
    return ids.join(QLatin1Char(','));
}

void cSendung::ResetFolgen()
{
    m_folgen.clear();
}

// Runs for each record whenever the database object emits updateRecording, and discards the value
// held in m_collision by setting it to -1.
void cSendung::OnUpdateRecording()
{
    m_collision = -1;
}

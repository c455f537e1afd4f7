// The reference-list writers of Database: genres, broadcast and podcast genres, countries with
// their regions, languages, station types and stream formats.

#include "store/Database.h"

#include "store/Log.h"
#include "store/RowWriter.h"
#include "store/WriteTransaction.h"
#include "store/cDefine.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace
{

// The tables of one reference list. A list without a relation table is flat.
struct DefineTables {
    const char *rows;
    const char *relation; // null for a flat list
    // When true, name_en joins the column list and entry->name_eng is bound for it. Both places
    // test this flag, so the statements and the bound values stay in step; hasSequence works the
    // same way.
    bool hasEnglishName;
    bool hasSequence;
};

const DefineTables kGenre {"define_genre", "relation_genre_genre", true, true};
const DefineTables kSendungGenre {
    "define_sendung_genre", "relation_sendung_genre_genre", true, true};
const DefineTables kPodcastGenre {
    "define_podcast_genre", "relation_podcast_genre_genre", true, true};
const DefineTables kLand {"define_land", "relation_land_land", true, true};
const DefineTables kSprache {"define_sprache", nullptr, true, true};
const DefineTables kStationTyp {"define_stationtyp", nullptr, true, false};
// The shortest form: no optional column and no links, so the statements are "insert into
// define_streamformat (id,name) values (:id,:name)" and "update define_streamformat set name=:name
// where id=:id".
const DefineTables kStreamFormat {"define_streamformat", nullptr, false, false};

void logFailure(const DefineTables &tables, const QString &what, const QString &error)
{
    // The three texts go into one arg() call, which fills all the places in a single pass. A %
    // sign inside a database error is therefore not taken for another place marker.
    Log::instance()->writeToFile(QStringLiteral("store: writing %1 failed (%2): %3")
                                     .arg(QLatin1String(tables.rows), what, error));
}

} // namespace

// Writes the list entry by entry in one transaction, and every failure returns before the commit.
// Rows whose ids are not in the list are left as they are, because nothing here deletes from the
// list table itself. A null or empty list commits without writing a row and returns true.
static bool writeDefineList(Database *store, const DefineTables &tables, QList<cDefine *> *list)
{
    QSqlDatabase db = store->connection();
    const QString table = QLatin1String(tables.rows);

    // This list drives both statements. Each name here needs a value bound under the same name
    // with a leading colon in the entry loop below.
    QStringList columns {QStringLiteral("id"), QStringLiteral("name")};
    if (tables.hasEnglishName)
        columns << QStringLiteral("name_en");
    if (tables.hasSequence)
        columns << QStringLiteral("sequence");
    QStringList placeholders;
    QStringList assignments;
    for (const QString &c : columns) {
        placeholders << QLatin1Char(':') + c;
        // The id finds the row in the update's where clause, so it is not among the assigned
        // columns.
        if (c != QLatin1String("id"))
            assignments << c + QStringLiteral("=:") + c;
    }
    const QString insertSql =
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(table, columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(',')));
    const QString updateSql = QStringLiteral("update %1 set %2 where id=:id")
                                  .arg(table, assignments.join(QLatin1Char(',')));

    WriteTransaction transaction(db);
    if (!transaction.isActive()) {
        logFailure(tables, QStringLiteral("no transaction"), db.lastError().text());
        return false;
    }
    RowWriter rows(db, insertSql, updateSql);
    if (!rows.isPrepared()) {
        logFailure(tables, QStringLiteral("prepare"), rows.errorText());
        return false;
    }

    // For a flat list these two stay unprepared; the loop leaves each entry before it would use
    // them.
    QSqlQuery unlink(db);
    QSqlQuery link(db);
    if (tables.relation) {
        const QString relation = QLatin1String(tables.relation);
        if (!unlink.prepare(QStringLiteral("delete from %1 where main_id=:id").arg(relation)) ||
            !link.prepare(QStringLiteral("insert into %1 (main_id,id) values (:main_id,:id)")
                              .arg(relation))) {
            // The || stops at the first failed prepare, so an error on unlink means link was not
            // tried yet. Otherwise the failure is link's.
            logFailure(tables, QStringLiteral("prepare"),
                unlink.lastError().isValid() ? unlink.lastError().text() : link.lastError().text());
            return false;
        }
    }

    if (list) {
        for (const cDefine *entry : *list) {
            RowWriter::Values values {{QStringLiteral(":id"), QVariant(qint64(entry->id))},
                {QStringLiteral(":name"), entry->name}};
            if (tables.hasEnglishName)
                values.append({QStringLiteral(":name_en"), entry->name_eng});
            if (tables.hasSequence)
                values.append({QStringLiteral(":sequence"), QVariant(qint64(entry->sequence))});
            if (!rows.write(values)) {
                logFailure(tables, QStringLiteral("entry %1").arg(entry->id), rows.errorText());
                return false;
            }
            if (!tables.relation)
                continue;

            // Links are replaced, not merged. If entry 4 had the sub entries 5 and 6 and now
            // brings "5,9", both old rows go and 5 and 9 are inserted. An empty rel leaves the
            // entry without sub entries. Rows in which this entry is itself the sub entry have
            // another main_id and stay.
            unlink.bindValue(QStringLiteral(":id"), QVariant(qint64(entry->id)));
            if (!unlink.exec()) {
                logFailure(tables, QStringLiteral("links of %1").arg(entry->id),
                    unlink.lastError().text());
                return false;
            }
            // Empty parts are dropped, so "3,,7," gives 3 and 7 and no message about a garbled id.
            const QStringList subIds = entry->rel.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &text : subIds) {
                bool isNumber = false;
                // The conversion fails for text such as "x7", for a negative number and for a
                // value above 4294967295. Whether a row with that id exists is not looked up here.
                const quint32 sub = text.toUInt(&isNumber, 10);
                if (!isNumber) {
                    // A garbled id cannot name an entry; the rest of the list still counts.
                    Log::instance()->writeToFile(QStringLiteral(
                        "store: %1 entry %2 names a sub entry that is no id; skipped")
                                                     .arg(QLatin1String(tables.rows))
                                                     .arg(entry->id));
                    continue;
                }
                link.bindValue(QStringLiteral(":main_id"), QVariant(qint64(entry->id)));
                // A qint64 holds the whole quint32 range, so a large id does not turn negative on
                // its way into the database.
                link.bindValue(QStringLiteral(":id"), QVariant(qint64(sub)));
                if (!link.exec()) {
                    logFailure(tables, QStringLiteral("links of %1").arg(entry->id),
                        link.lastError().text());
                    return false;
                }
            }
        }
    }
    // The statements are reset before the commit, since a statement still active on the connection
    // can keep SQLite from ending the transaction.
    rows.finish();
    unlink.finish();
    link.finish();
    if (!transaction.commit()) {
        logFailure(tables, QStringLiteral("commit"), db.lastError().text());
        return false;
    }
    return true;
}

bool Database::UpdateGenreList(QList<cDefine *> *list)
{
    return writeDefineList(this, kGenre, list);
}

bool Database::UpdateSendungGenreList(QList<cDefine *> *list)
{
    return writeDefineList(this, kSendungGenre, list);
}

bool Database::UpdatePodGenreList(QList<cDefine *> *list)
{
    return writeDefineList(this, kPodcastGenre, list);
}

// The regions arrive in entry->rel of their country and become rows of relation_land_land, with
// the country as main_id.
bool Database::UpdateLaenderList(QList<cDefine *> *list)
{
    return writeDefineList(this, kLand, list);
}

bool Database::UpdateSprachenList(QList<cDefine *> *list)
{
    return writeDefineList(this, kSprache, list);
}

// No sequence column here: the sequence of an entry is ignored, and so is its rel, as the list is
// flat.
bool Database::UpdateTypenList(QList<cDefine *> *list)
{
    return writeDefineList(this, kStationTyp, list);
}

bool Database::UpdateFormateList(QList<cDefine *> *list)
{
    return writeDefineList(this, kStreamFormat, list);
}

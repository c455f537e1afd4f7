/*
 * Checks cSendung against database tables: a test writes rows with plain SQL, loads or saves them
 * through the record, then compares the record's fields or the stored rows. One StoreInstance is
 * opened in initTestCase and shared by the tests after it, so rows, genres and settings left by
 * one test are still there for the next. Tests therefore insert under ids of their own, and those
 * that create a trigger drop it again. The RecordingControl singleton is shared in the same way:
 * its timer is stopped first, and tests that add an entry by hand remove it at their end.
 * fullValues, fill and changed supply matching values for the SQL side and the record side.
 */
#include "ListChangeSpy.h"
#include "StoreInstance.h"
#include "TestMain.h"

#include "playback/cChannelPlayer.h"
#include "recording/RecordingControl.h"
#include "recording/cSendung.h"

#include <QSignalSpy>
#include <QSqlRecord>
#include <QStandardItemModel>

#include <memory>

using velmora::test::ListChangeSpy;
using velmora::test::StoreInstance;

namespace
{

// The time of the clock's start entry for `id`; invalid when it has none.
QDateTime startEntryTime(int id)
{
    // The first entry with the id wins; a second one for the same id would go unnoticed.
    for (const control_item &item : RecordingControl::instance()->startEntries()) {
        if (item.id == id)
            return item.time;
    }
    // An invalid time equals no valid one, so a comparison with an expected time fails when the
    // entry is missing.
    return QDateTime();
}

// Every column a full insert writes, with a distinct value each.
QVariantMap fullValues()
{
    // The keys serve twice: insertRow uses them as column names and fill looks the fields up by
    // them, so a new column needs an entry here and a line in fill. The quotes and SQL text in
    // sendung_name would break a statement that pasted the value in, so its round trip shows that
    // values are bound.
    return {
        {"channel_id", 11},
        {"orig", "orig-x"},
        {"vorschau_id", 12},
        {"genre", 13},
        {"sendung_id", 14},
        {"datum", "2030-05-06T20:15:00"},
        {"dauer", 1800},
        {"sendung_name", "Name 'x' \"y\"; drop table pdb_sendungen;--"},
        {"sendung_beschreibung", "Beschreibung"},
        {"vorschau_headline", "VHeadline"},
        {"vorschau_beschreibung", "VBeschreibung"},
        {"vorschau_anzahlteile", 5},
        {"vorschau_aktuellerteil", 2},
        {"vorschau_darstellungsart", 1},
        {"vorschau_istipp", 1},
        {"inhalt_headline", "IHeadline"},
        {"inhalt_beschreibung", "IBeschreibung"},
        {"inhalt_interpret", "Interpret"},
        {"inhalt_jahr", "1999"},
        {"inhalt_mitwirkende", "Mitwirkende"},
        {"inhalt_wo", "Wo"},
        {"inhalt_interpretinfos", "Infos"},
        {"bild", "bild.jpg"},
        {"bildquelle", "Quelle"},
        {"bildfotograf", "Fotograf"},
        {"status", 1},
        {"schon_gehoert", 1},
        {"geschuetzt", 1},
        {"wiederholungs_art", 2},
        {"wiederholungs_art_details", 5},
        {"wiederholung_tage", "0,2,4"},
        {"homepage", "http://sendung/"},
    };
}

// Leaves id alone, so a fresh record stays new and a loaded one stays tied to its row. A key
// missing from the map gives an invalid QVariant, which turns into 0 or an empty text and
// overwrites the field.
void fill(cSendung &s, const QVariantMap &v)
{
    s.channel_id = v["channel_id"].toInt();
    s.orig = v["orig"].toString();
    s.vorschau_id = v["vorschau_id"].toInt();
    // Goes through the setter, while the load test compares the genre field itself.
    s.SetGenreId(v["genre"].toInt());
    s.sendung_id = v["sendung_id"].toInt();
    s.datum = v["datum"].toString();
    s.dauer = v["dauer"].toInt();
    s.sendung_name = v["sendung_name"].toString();
    s.sendung_beschreibung = v["sendung_beschreibung"].toString();
    s.vorschau_headline = v["vorschau_headline"].toString();
    s.vorschau_beschreibung = v["vorschau_beschreibung"].toString();
    s.vorschau_anzahlteile = v["vorschau_anzahlteile"].toInt();
    s.vorschau_aktuellerteil = v["vorschau_aktuellerteil"].toInt();
    s.vorschau_darstellungsart = v["vorschau_darstellungsart"].toInt();
    s.vorschau_istipp = v["vorschau_istipp"].toInt();
    s.inhalt_headline = v["inhalt_headline"].toString();
    s.inhalt_beschreibung = v["inhalt_beschreibung"].toString();
    s.inhalt_interpret = v["inhalt_interpret"].toString();
    s.inhalt_jahr = v["inhalt_jahr"].toString();
    s.inhalt_mitwirkende = v["inhalt_mitwirkende"].toString();
    s.inhalt_wo = v["inhalt_wo"].toString();
    s.inhalt_interpretinfos = v["inhalt_interpretinfos"].toString();
    s.bild = v["bild"].toString();
    s.bildquelle = v["bildquelle"].toString();
    s.bildfotograf = v["bildfotograf"].toString();
    s.status = v["status"].toInt();
    s.schon_gehoert = v["schon_gehoert"].toInt();
    s.geschuetzt = v["geschuetzt"].toInt();
    s.wiederholungs_art = v["wiederholungs_art"].toInt();
    s.wiederholungs_art_details = v["wiederholungs_art_details"].toInt();
    // The field is a list of ints, so "0,2,4" has to be parsed into {0, 2, 4} first.
    s.wiederholung_tage = cSendung::parseWiederholungstage(v["wiederholung_tage"].toString());
    s.homepage = v["homepage"].toString();
}

// The same values, changed: every text gets a suffix, every number grows.
QVariantMap changed(const QVariantMap &v)
{
    // With fullValues this turns dauer 1800 into 1801, status 1 into 2 and inhalt_jahr "1999" into
    // "1999-neu", since the year is kept as text.
    QVariantMap out;
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        // These two keys hold text with a fixed format and must be tested before the general text
        // branch: "-neu" on the end would leave neither a date nor a list of days.
        if (it.key() == QLatin1String("datum"))
            out[it.key()] = QStringLiteral("2031-01-02T03:04:05");
        else if (it.key() == QLatin1String("wiederholung_tage"))
            out[it.key()] = QStringLiteral("1,6");
        else if (it.value().typeId() == QMetaType::QString)
            out[it.key()] = it.value().toString() + QStringLiteral("-neu");
        else
            out[it.key()] = it.value().toInt() + 1;
    }
    return out;
}

} // namespace

// The broadcast record: its rows in the three tables, what its save writes, its file list and
// the texts and pictures the lists and detail pages show.
class SendungTest : public QObject
{
    Q_OBJECT

private:
    // Null until initTestCase has run, so the helpers below can't be used before that.
    std::unique_ptr<StoreInstance> m_store;

    // Reads a row straight from the table, past the record class, as column name to value. A
    // failed query and a missing row both give an empty map, whose value() calls then return null
    // variants. The table name goes into the text because SQL can't bind identifiers.
    QVariantMap row(const char *table, int id)
    {
        QSqlQuery q(m_store->db()->connection());
        q.prepare(QStringLiteral("select * from %1 where id = ?").arg(QLatin1String(table)));
        q.addBindValue(id);
        QVariantMap out;
        if (q.exec() && q.next()) {
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                out[record.fieldName(i)] = q.value(i);
        }
        return out;
    }

    // Writes a row without going through Save; columns not named in the map get the table's
    // defaults. A failing QVERIFY leaves only this helper: the test is marked as failed, but its
    // body runs on.
    void insertRow(const char *table, int id, const QVariantMap &values)
    {
        // Names, marks and binds grow in step, with id first. For id 110 and {status: 1} the
        // statement ends in "(id,status) values (?,?)", bound to 110 and 1.
        QStringList names {QStringLiteral("id")};
        QStringList marks {QStringLiteral("?")};
        QVariantList binds {id};
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            binds << it.value();
        }
        QVERIFY(m_store->exec(QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(QLatin1String(table), names.join(QLatin1Char(',')),
                                      marks.join(QLatin1Char(','))),
            binds));
    }

    // Stores the files with falling index_nr: three files get 3, 2 and 1, so the last one passed
    // comes first when sorted by index. Callers that care about the playing order pass the list
    // reversed.
    void addFiles(const char *table, int id, const QStringList &files)
    {
        for (int i = 0; i < files.size(); ++i)
            QVERIFY(m_store->exec(QStringLiteral("insert into %1 (sendungen_id, dateiname, "
                                                 "index_nr) values (?,?,?)")
                                      .arg(QLatin1String(table)),
                {id, files.at(i), files.size() - i}));
    }

private Q_SLOTS:
    // Qt Test runs this slot before the others, and skips them if it fails.
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        // The tests move entries themselves; the clock must not start anything meanwhile.
        RecordingControl::instance()->timer()->stop();
        // Channel 11 of station 1 is the pair that titles expects as "Radio Eins - Kultur".
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_stations (id, name) values (1, "
                                             "'Radio Eins')")));
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_channels (id, station_id, name, "
                                             "changetime) values (11, 1, 'Kultur', '')")));
        // New rows are numbered far above the ids the tests insert themselves.
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_sendungen (id) values (100000)")));
        // Relies on the numbering remembering the highest id used after its row is gone. A Save
        // that inserts then can't take an id such as 120, which a later test inserts itself.
        QVERIFY(m_store->exec(QStringLiteral("delete from pdb_sendungen where id = 100000")));
    }

    // Each table has its own load method on the record; the test body picks it by the table name
    // given here.
    void loadReadsEveryColumnOfEachTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("local") << "pdb_sendungen";
        QTest::newRow("cloud") << "pdb_cloud_recordings";
        QTest::newRow("web search") << "pdb_websearch_sendungen";
    }
    // The row goes in by SQL and comes back through the record, so a column that a load method
    // forgets shows up as a difference. Id 100 can be used for all three runs because each run
    // writes to another table.
    void loadReadsEveryColumnOfEachTable()
    {
        QFETCH(QString, table);
        const QVariantMap values = fullValues();
        insertRow(table.toLatin1().constData(), 100, values);
        cSendung s;
        bool loaded = false;
        if (table == QLatin1String("pdb_sendungen"))
            loaded = s.Load(100);
        else if (table == QLatin1String("pdb_cloud_recordings"))
            loaded = s.LoadFromCloud(100);
        else
            loaded = s.LoadWebsearch(100);
        QVERIFY(loaded);
        QCOMPARE(s.id, 100);
        // A second record filled from the same map gives the expected values already converted to
        // the field types.
        cSendung expected;
        fill(expected, values);
        QCOMPARE(s.channel_id, expected.channel_id);
        QCOMPARE(s.orig, expected.orig);
        QCOMPARE(s.vorschau_id, expected.vorschau_id);
        QCOMPARE(s.genre, expected.genre);
        QCOMPARE(s.sendung_id, expected.sendung_id);
        QCOMPARE(s.datum, expected.datum);
        QCOMPARE(s.dauer, expected.dauer);
        QCOMPARE(s.sendung_name, expected.sendung_name);
        QCOMPARE(s.sendung_beschreibung, expected.sendung_beschreibung);
        QCOMPARE(s.vorschau_headline, expected.vorschau_headline);
        QCOMPARE(s.vorschau_beschreibung, expected.vorschau_beschreibung);
        QCOMPARE(s.vorschau_anzahlteile, expected.vorschau_anzahlteile);
        QCOMPARE(s.vorschau_aktuellerteil, expected.vorschau_aktuellerteil);
        QCOMPARE(s.vorschau_darstellungsart, expected.vorschau_darstellungsart);
        QCOMPARE(s.vorschau_istipp, expected.vorschau_istipp);
        QCOMPARE(s.inhalt_headline, expected.inhalt_headline);
        QCOMPARE(s.inhalt_beschreibung, expected.inhalt_beschreibung);
        QCOMPARE(s.inhalt_interpret, expected.inhalt_interpret);
        QCOMPARE(s.inhalt_jahr, expected.inhalt_jahr);
        QCOMPARE(s.inhalt_mitwirkende, expected.inhalt_mitwirkende);
        QCOMPARE(s.inhalt_wo, expected.inhalt_wo);
        QCOMPARE(s.inhalt_interpretinfos, expected.inhalt_interpretinfos);
        QCOMPARE(s.bild, expected.bild);
        QCOMPARE(s.bildquelle, expected.bildquelle);
        QCOMPARE(s.bildfotograf, expected.bildfotograf);
        QCOMPARE(s.status, expected.status);
        QCOMPARE(s.schon_gehoert, expected.schon_gehoert);
        QCOMPARE(s.geschuetzt, expected.geschuetzt);
        QCOMPARE(s.wiederholungs_art, expected.wiederholungs_art);
        QCOMPARE(s.wiederholungs_art_details, expected.wiederholungs_art_details);
        // Compared with a literal list, because fill builds its own list with
        // parseWiederholungstage and an error in that parser could cancel out.
        QCOMPARE(s.wiederholung_tage, QList<int>({0, 2, 4}));
        QCOMPARE(s.homepage, expected.homepage);
        // The load method decides these flags: Load leaves both false, LoadFromCloud sets
        // m_isCloud and LoadWebsearch sets m_websearchCopy. Save depends on the second one, as the
        // web search test below shows.
        QCOMPARE(s.m_isCloud, table == QLatin1String("pdb_cloud_recordings"));
        QCOMPARE(s.m_websearchCopy, table == QLatin1String("pdb_websearch_sendungen"));
    }

    // A load that finds no row must return false before it touches the record: id stays 0, the
    // mark of an unsaved record, and text set earlier survives.
    void loadOfMissingRowChangesNothing()
    {
        cSendung s;
        s.sendung_name = QStringLiteral("keep");
        QVERIFY(!s.Load(4242));
        QCOMPARE(s.id, 0);
        QCOMPARE(s.sendung_name, QStringLiteral("keep"));
    }

    // The path is looked up in rel_sendungen_dateien, whose sendungen_id then names the row to
    // load: "/rec/a.mp3" leads to 101. A path without an entry gives false.
    void loadByFileNameFindsTheOwningRow()
    {
        insertRow("pdb_sendungen", 101, {{"sendung_name", "owner"}});
        QVERIFY(
            m_store->exec(QStringLiteral("insert into rel_sendungen_dateien (sendungen_id, "
                                         "dateiname, index_nr) values (101, '/rec/a.mp3', 0)")));
        cSendung s;
        QVERIFY(s.Load(QStringLiteral("/rec/a.mp3")));
        QCOMPARE(s.id, 101);
        cSendung none;
        QVERIFY(!none.Load(QStringLiteral("/rec/unknown.mp3")));
    }

    // A filled record still has id 0, so Save takes the insert route and puts the new row's id
    // into the record.
    void insertWritesEveryColumnButId()
    {
        cSendung s;
        fill(s, fullValues());
        QVERIFY(s.Save(false));
        QVERIFY(s.id > 0);
        const QVariantMap stored = row("pdb_sendungen", s.id);
        const QVariantMap expected = fullValues();
        // Both sides are compared as text, so an int in the map matches whatever type the driver
        // returns for the column.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(stored.value(it.key()).toString(), it.value().toString());
        // The two columns the record does not know stay empty.
        QVERIFY(stored.value(QStringLiteral("eintrags_ursprung")).isNull());
        QVERIFY(stored.value(QStringLiteral("dateiname")).isNull());
        // The 32 columns of fullValues, id and the two empty ones above make 35. A column added to
        // the table fails here until someone decides whether the insert should write it.
        QCOMPARE(stored.size(), 35);
    }

    // Every mapped field of a loaded record is changed and saved, but an update writes only part
    // of them. dauer goes from 1800 to 1801 in the table, while orig stays "orig-x" although the
    // record holds "orig-x-neu".
    void updateLeavesTheGuideColumnsAlone()
    {
        const QVariantMap original = fullValues();
        insertRow("pdb_sendungen", 102, original);
        cSendung s;
        // Loading sets id to 102, which sends the later Save down the update route instead of
        // inserting a second row.
        QVERIFY(s.Load(102));
        const QVariantMap edited = changed(original);
        fill(s, edited);
        QVERIFY(s.Save(false));
        QCOMPARE(s.id, 102);
        const QVariantMap stored = row("pdb_sendungen", 102);
        // Columns written by an insert and then left alone. A column added to the update statement
        // has to leave this list.
        const QStringList insertOnly = {"orig", "vorschau_id", "vorschau_darstellungsart",
            "vorschau_istipp", "inhalt_headline", "inhalt_beschreibung", "inhalt_interpret",
            "inhalt_jahr", "inhalt_mitwirkende", "inhalt_wo", "inhalt_interpretinfos"};
        for (auto it = original.cbegin(); it != original.cend(); ++it) {
            const QVariant want = insertOnly.contains(it.key()) ? it.value() : edited[it.key()];
            // Checked by hand so that the failure text can name the column; a plain QCOMPARE in
            // this loop would show just the two values.
            if (stored.value(it.key()).toString() != want.toString())
                QFAIL(qPrintable(
                    QStringLiteral("column %1: %2, expected %3")
                        .arg(it.key(), stored.value(it.key()).toString(), want.toString())));
        }
    }

    // Empty parts are dropped, so "1,,3" gives {1, 3}, but a part that is no number counts as 0,
    // so "x,6" gives {0, 6}. The third column differs from the first where the text is tidied on
    // its way back.
    void repeatDaysText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QString>("writtenBack");
        QTest::newRow("three days") << "0,2,4" << QList<int> {0, 2, 4} << "0,2,4";
        QTest::newRow("empty") << "" << QList<int> {} << "";
        QTest::newRow("empty part") << "1,,3" << QList<int> {1, 3} << "1,3";
        QTest::newRow("trailing comma") << "5," << QList<int> {5} << "5";
        QTest::newRow("not a number") << "x,6" << QList<int> {0, 6} << "0,6";
    }
    void repeatDaysText()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, days);
        QFETCH(QString, writtenBack);
        QCOMPARE(cSendung::parseWiederholungstage(text), days);
        QCOMPARE(cSendung::wiederholungstageText(days), writtenBack);
    }

    // A record loaded from the search table has an id of that table, so Save must not use it for
    // an update in pdb_sendungen. It inserts a new local row, takes over the new id and clears
    // m_websearchCopy.
    void websearchResultIsSavedAsNewLocalRow()
    {
        insertRow("pdb_websearch_sendungen", 103, {{"sendung_name", "web"}, {"status", 0}});
        cSendung s;
        QVERIFY(s.LoadWebsearch(103));
        // Differs from the stored 0, so the check on row 103 below can tell whether Save wrote to
        // the search table.
        s.status = 1;
        QVERIFY(s.Save(false));
        QVERIFY(!s.m_websearchCopy);
        QVERIFY(s.id > 0);
        QCOMPARE(
            row("pdb_sendungen", s.id).value("sendung_name").toString(), QStringLiteral("web"));
        QCOMPARE(row("pdb_websearch_sendungen", 103).value("status").toInt(), 0);
        const int first = s.id;
        // With the flag cleared, the second Save updates the same row and the id stays as it was.
        QVERIFY(s.Save(false)); // now an ordinary local record
        QCOMPARE(s.id, first);
    }

    // Saving with status 0 removes the record's row in pdb_periodical_recording; saving with
    // status 1 keeps it.
    void unplannedSaveDeletesItsRule_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rulesLeft");
        QTest::newRow("guide entry") << 0 << 0;
        QTest::newRow("planned") << 1 << 1;
    }
    void unplannedSaveDeletesItsRule()
    {
        QFETCH(int, status);
        QFETCH(int, rulesLeft);
        // The function runs once per data row on the same database, so a static counter gives each
        // run its own id: 110, then 111.
        static int nextId = 110;
        const int id = nextId++;
        // Both runs start from a planned row, so the difference in the rule comes from the status
        // set before Save.
        insertRow("pdb_sendungen", id, {{"status", 1}});
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_periodical_recording (sendungen_id, "
                                             "eintrag_typ) values (?, 1)"),
            {id}));
        cSendung s;
        QVERIFY(s.Load(id));
        s.status = status;
        QVERIFY(s.Save(false));
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select count(*) from pdb_periodical_recording "
                                             "where sendungen_id = ?"),
                         {id})
                     .toInt(),
            rulesLeft);
    }

    // The trigger makes the database refuse the update, so Save returns false. The argument alone
    // decides about the signals: Save(true) announces the change despite the failure, while
    // Save(false) fails silently and the count stays at 1.
    void saveTellsTheListsEvenWhenItFails()
    {
        insertRow("pdb_sendungen", 120, {{"sendung_name", "ok"}});
        QVERIFY(m_store->exec(QStringLiteral(
            "create trigger refuse_update before update on pdb_sendungen when new.sendung_name = "
            "'refused' begin select raise(abort, 'refused'); end")));
        // Both spies are set up before the save, since they count only what is emitted after their
        // creation.
        QSignalSpy changes(m_store->db(), &Database::updateRecording);
        ListChangeSpy refreshes(m_store->db());
        cSendung s;
        QVERIFY(s.Load(120));
        s.sendung_name = QStringLiteral("refused");
        QVERIFY(!s.Save(true));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(refreshes.count(), 1);
        QVERIFY(!s.Save(false));
        QCOMPARE(changes.count(), 1);
        // The store outlives this test, so the trigger has to go before later tests use the table.
        QVERIFY(m_store->exec(QStringLiteral("drop trigger refuse_update")));
        QCOMPARE(row("pdb_sendungen", 120).value("sendung_name").toString(), QStringLiteral("ok"));
    }

    // A refused insert must leave no trace: id stays 0, so a later Save would try an insert again,
    // and the clock gets neither a start nor a stop entry. The entry lists are checked as a whole,
    // so an entry left behind by an earlier test fails this one too.
    void failedInsertKeepsTheRecordNew()
    {
        QVERIFY(m_store->exec(QStringLiteral(
            "create trigger refuse_insert before insert on pdb_sendungen when new.sendung_name = "
            "'refused' begin select raise(abort, 'refused'); end")));
        cSendung s;
        s.sendung_name = QStringLiteral("refused");
        QVERIFY(!s.Save(false));
        QCOMPARE(s.id, 0);
        QVERIFY(RecordingControl::instance()->startEntries().isEmpty());
        QVERIFY(RecordingControl::instance()->stopEntries().isEmpty());
        QVERIFY(m_store->exec(QStringLiteral("drop trigger refuse_insert")));
    }

    // The database hands out its own record object for the new id, not the one that was saved.
    // After the insert that object must already carry the options and the start of the stored row,
    // here 20:00 as in datum.
    void insertReloadsTheCachedRecordsOptions()
    {
        cSendung s;
        s.status = 1;
        s.datum = QStringLiteral("2030-01-01T20:00:00");
        s.dauer = 3600;
        QVERIFY(s.Save(false));
        cSendung *cached = m_store->db()->GetSendung(s.id);
        QVERIFY(cached && cached != &s);
        QCOMPARE(cached->m_settings.sendungen_id, s.id);
        QCOMPARE(cached->m_start, QDateTime(QDate(2030, 1, 1), QTime(20, 0)));
    }

    void insertOfRunningRecordingKeepsItRunning()
    {
        // An instant recording is inserted in status 3 before its engine is registered.
        cSendung s;
        // Save has to write 3 as it stands, although no engine is known for the record yet.
        s.status = 3;
        s.datum = QStringLiteral("2030-01-01T20:00:00");
        QVERIFY(s.Save(true));
        QCOMPARE(row("pdb_sendungen", s.id).value("status").toInt(), 3);
        auto *engine = new cChannelPlayer();
        // Registered before the cached record is asked for, so the row in status 3 has its engine
        // by then.
        m_store->db()->AddChannelPlayer(s.id, engine);
        cSendung *cached = m_store->db()->GetSendung(s.id);
        QVERIFY(cached);
        QCOMPARE(cached->status, 3);
        // Taken off the register before Release, so that the database holds no pointer to an
        // engine already given up.
        m_store->db()->RemoveChannelPlayer(s.id);
        engine->Release();
    }

    // Both rows use the same options. They move a planned start from 20:00 to 19:00, whereas a
    // running recording keeps the 19:59 that the test sets.
    void optionsSetStartAndStop_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QDateTime>("start");
        QTest::newRow("planned") << 1 << QDateTime(QDate(2030, 3, 1), QTime(19, 0));
        QTest::newRow("recording keeps its start")
            << 3 << QDateTime(QDate(2030, 3, 1), QTime(19, 59));
    }
    // RefreshSettings has to read the options row, work out m_start and m_stop and move the
    // clock's entry. Three different starts, 18:00, 19:59 and 19:00, show which value ends up
    // where.
    void optionsSetStartAndStop()
    {
        QFETCH(int, status);
        QFETCH(QDateTime, start);
        static int nextId = 130;
        const int id = nextId++;
        insertRow("pdb_sendungen", id,
            {{"status", status}, {"datum", "2030-03-01T20:00:00"}, {"dauer", 3600}});
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_recording_settings values (?, 0, 9, "
                                             "6, 0, 0, 0)"),
            {id}));
        auto *engine = new cChannelPlayer();
        m_store->db()->AddChannelPlayer(id, engine);
        cSendung *cached = m_store->db()->GetSendung(id);
        QVERIFY(cached);
        // A reference to the cached object itself; changes made to a copy would not reach the
        // record that the database hands out.
        cSendung &s = *cached;
        // On the clock with an older start: the entry follows the record's new one.
        s.m_start = QDateTime(QDate(2030, 3, 1), QTime(18, 0));
        RecordingControl::instance()->addRecording(id);
        // Changes the field alone. The clock still holds 18:00 until RefreshSettings passes on the
        // result.
        s.m_start = QDateTime(QDate(2030, 3, 1), QTime(19, 59));
        s.RefreshSettings();
        QCOMPARE(s.m_settings.sendungen_id, id);
        QCOMPARE(s.m_start, start);
        // 20:00 plus 3600 seconds is 21:00, and the options add ten minutes. The stop is the same
        // for both statuses, so a running recording still takes a new end.
        QCOMPARE(s.m_stop, QDateTime(QDate(2030, 3, 1), QTime(21, 10)));
        QCOMPARE(startEntryTime(id), start);
        RecordingControl::instance()->removeRecording(id);
        m_store->db()->RemoveChannelPlayer(id);
        engine->Release();
    }

    // The worker refreshes a record of its own for row 140, and the clock's entry may change only
    // once the GUI thread handles the queued call. The expected 19:30 was set on the cached record
    // and is not the row's 20:00, so the entry follows the cached record, not the worker's.
    void clockHearsOfOptionsOnlyOnTheGuiThread()
    {
        insertRow("pdb_sendungen", 140, {{"status", 1}, {"datum", "2030-03-01T20:00:00"}});
        cSendung *cached = m_store->db()->GetSendung(140);
        QVERIFY(cached);
        const QDateTime armed(QDate(2030, 3, 1), QTime(18, 0));
        const QDateTime moved(QDate(2030, 3, 1), QTime(19, 30));
        cached->m_start = armed;
        RecordingControl::instance()->addRecording(140);
        cached->m_start = moved;
        std::unique_ptr<QThread> worker(QThread::create([]() {
            cSendung s;
            s.Load(140);
            s.RefreshSettings();
        }));
        worker->start();
        // wait blocks without running this thread's events, which keeps the queued call pending
        // for the next check. It also makes sure that the thread has ended before the pointer
        // deletes it.
        QVERIFY(worker->wait(10000));
        // Queued to the GUI thread: nothing changed before its events ran.
        QCOMPARE(startEntryTime(140), armed);
        // qWaitFor runs the event loop while it polls, and that is what delivers the queued call;
        // it gives up after five seconds.
        QVERIFY(QTest::qWaitFor([&]() { return startEntryTime(140) == moved; }, 5000));
        RecordingControl::instance()->removeRecording(140);
    }

    // With sendung_id 0 the title is the plain name and the theme is empty. Otherwise the kind
    // chooses: 2 takes the performer, 0, 1 and 3 the headline, and 4 puts station and channel
    // before the quoted name.
    void titles_data()
    {
        QTest::addColumn<int>("sendungId");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("thema");
        QTest::newRow("manual") << 0 << 0 << 11 << false << "Name"
                                << "";
        QTest::newRow("headline 0") << 5 << 0 << 11 << false << "Head"
                                    << "Head";
        QTest::newRow("headline 1") << 5 << 1 << 11 << false << "Head"
                                    << "Head";
        QTest::newRow("performer") << 5 << 2 << 11 << false << "Artist"
                                   << "Artist";
        QTest::newRow("headline 3") << 5 << 3 << 11 << false << "Head"
                                    << "Head";
        QTest::newRow("kind 4 station and name")
            << 5 << 4 << 11 << false << "Radio Eins - Kultur \"Name\""
            << "";
        // Channel 99 is in no table, so kind 4 has no station to show and falls back to the bare
        // name. A cloud record does the same even for the known channel 11.
        QTest::newRow("kind 4 unknown station") << 5 << 4 << 99 << false << "Name"
                                                << "";
        QTest::newRow("kind 4 cloud") << 5 << 4 << 11 << true << "Name"
                                      << "";
    }
    void titles()
    {
        QFETCH(int, sendungId);
        QFETCH(int, kind);
        QFETCH(int, channel);
        QFETCH(bool, cloud);
        QFETCH(QString, titel);
        QFETCH(QString, thema);
        cSendung s;
        s.sendung_id = sendungId;
        s.vorschau_darstellungsart = kind;
        s.channel_id = channel;
        s.m_isCloud = cloud;
        // Three different texts, so the result shows which field was used.
        s.sendung_name = QStringLiteral("Name");
        s.inhalt_headline = QStringLiteral("Head");
        s.inhalt_interpret = QStringLiteral("Artist");
        QCOMPARE(s.GetThema(), thema);
        QCOMPARE(s.GetTitel(), titel);
    }

    // A title is the headline, then the part of the series, then the file's number. Part 0 counts
    // as the first, giving "Head 1/5", and a single file gets no number of its own. Cloud files
    // share one title without a file number.
    void playlistTitles_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<int>("sendungId");
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("part");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("titles");
        const QStringList three {"/r/a.mp3", "/r/b.mp3", "/r/c.mp3"};
        QTest::newRow("series part 0 of 5, one file")
            << false << 5 << 5 << 0 << QStringList {"/r/a.mp3"} << QStringList {"Head 1/5"};
        QTest::newRow("series part 2 of 5, three files")
            << false << 5 << 5 << 2 << three
            << QStringList {"Head 2/5 1/3", "Head 2/5 2/3", "Head 2/5 3/3"};
        QTest::newRow("no series, three files")
            << false << 5 << 0 << 0 << three << QStringList {"Head 1/3", "Head 2/3", "Head 3/3"};
        // The headline is ignored for a manual recording and this one has no name, so only the
        // counter with its leading space remains.
        QTest::newRow("manual recording, three files")
            << false << 0 << 0 << 0 << three << QStringList {" 1/3", " 2/3", " 3/3"};
        QTest::newRow("cloud, three files")
            << true << 5 << 5 << 3 << three << QStringList {"Head 3/5", "Head 3/5", "Head 3/5"};
    }
    void playlistTitles()
    {
        QFETCH(bool, cloud);
        QFETCH(int, sendungId);
        QFETCH(int, parts);
        QFETCH(int, part);
        QFETCH(QStringList, files);
        QFETCH(QStringList, titles);
        static int nextId = 150;
        cSendung s;
        // The id is set by hand and no row is inserted for it: the file table alone is enough for
        // the playlist.
        s.id = nextId++;
        s.m_isCloud = cloud;
        s.sendung_id = sendungId;
        s.vorschau_anzahlteile = parts;
        s.vorschau_aktuellerteil = part;
        s.inhalt_headline = QStringLiteral("Head");
        // Stored in reverse: the list follows index_nr, not the order of the rows.
        QStringList reversed(files.crbegin(), files.crend());
        addFiles(cloud ? "rel_cloud_sendungen_dateien" : "rel_sendungen_dateien", s.id, reversed);
        QCOMPARE(s.GetPlaylist(), files);
        QCOMPARE(s.m_playlistTitles, titles);
        QVERIFY(s.m_playlistLoaded);
    }

    // In status 2 the first answer is kept, so the file added behind the record's back isn't seen.
    // In status 3 new parts can still arrive, so each call reads the table again and finds both
    // files.
    void playlistIsReadAgainOnlyWhileRecording()
    {
        cSendung s;
        s.id = 160;
        s.status = 2;
        addFiles("rel_sendungen_dateien", 160, {"/r/1.mp3"});
        QCOMPARE(s.GetPlaylist().size(), 1);
        QVERIFY(m_store->exec(QStringLiteral("insert into rel_sendungen_dateien (sendungen_id, "
                                             "dateiname, index_nr) values (160, '/r/2.mp3', 5)")));
        QCOMPARE(s.GetPlaylist().size(), 1);
        s.status = 3;
        QCOMPARE(s.GetPlaylist(), QStringList({"/r/1.mp3", "/r/2.mp3"}));
    }

    // A file row needs the record's id in sendungen_id, so a record with id 0 has to be saved
    // first. The part number 4 from m_partIndex becomes the file's index_nr.
    void addToPlaylistStoresANewRecordFirst()
    {
        cSendung s;
        s.sendung_name = QStringLiteral("instant");
        s.m_partIndex = 4;
        s.AddToPlaylist(QStringLiteral("/r/new_04.mp3"));
        QVERIFY(s.id > 0);
        QCOMPARE(
            row("pdb_sendungen", s.id).value("sendung_name").toString(), QStringLiteral("instant"));
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select index_nr from rel_sendungen_dateien where "
                                             "sendungen_id = ? and dateiname = "
                                             "'/r/new_04.mp3'"),
                         {s.id})
                     .toInt(),
            4);
        QCOMPARE(s.m_playlist, QStringList({"/r/new_04.mp3"}));
    }

    // The id alone doesn't tell which file table is meant; m_isCloud does, for reading and for
    // replacing.
    void setPlaylistReplacesTheStoredFiles_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::newRow("local") << false;
        QTest::newRow("cloud") << true;
    }
    void setPlaylistReplacesTheStoredFiles()
    {
        QFETCH(bool, cloud);
        const char *table = cloud ? "rel_cloud_sendungen_dateien" : "rel_sendungen_dateien";
        const int id = cloud ? 171 : 170;
        addFiles(table, id, {"/old/1.mp3", "/old/2.mp3"});
        cSendung s;
        s.id = id;
        s.m_isCloud = cloud;
        // Fills the kept list first, so that SetPlaylist has to replace it in memory as well as in
        // the table.
        QCOMPARE(s.GetPlaylist().size(), 2);
        s.SetPlaylist({"http://x/a.mp3", "http://x/b.mp3", "http://x/c.mp3"});
        QCOMPARE(s.m_playlist, QStringList({"http://x/a.mp3", "http://x/b.mp3", "http://x/c.mp3"}));
        // The two old rows had index 2 and 1. Had they survived, the column would read 0, 1, 1, 2,
        // 2 instead of 0, 1, 2.
        QCOMPARE(m_store->column(QStringLiteral("select index_nr from %1 where sendungen_id = ? "
                                                "order by index_nr")
                                     .arg(QLatin1String(table)),
                     {id}),
            QVariantList({0, 1, 2}));
        QCOMPARE(s.m_playlistTitles.size(), 3);
    }

    // The name comes from one table and the main genre from another, both looked up by the genre
    // id.
    void genreTextAndMainGenre()
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into define_sendung_genre (id, name) values "
                                             "(31, 'Hörspiel')")));
        QVERIFY(m_store->exec(QStringLiteral("insert into relation_sendung_genre_genre (id, "
                                             "main_id) values (31, 3)")));
        cSendung s;
        s.SetGenreId(31);
        QCOMPARE(s.GetGenreString(), QStringLiteral("Hörspiel"));
        QCOMPARE(s.GetMainGenre(), 3);
        // Genre 32 has no row in either table. The new id must also drop the answers found for 31,
        // or the old name would come back.
        s.SetGenreId(32);
        QCOMPARE(s.GetGenreString(), QStringLiteral("TEXT_GENRE_UNBEKANNT"));
        QCOMPARE(s.GetMainGenre(), 0);
    }

    // GetBild puts the base address from the settings before the stored path, while GetBildOrig
    // returns the path untouched. Without a picture, the genre decides on a placeholder.
    void pictures()
    {
        QVERIFY(m_store->db()->SetDBSettings(
            QStringLiteral("SendungLogoBaseUrl"), QStringLiteral("http://pics.example/"), true));
        cSendung s;
        s.bild = QStringLiteral("a/b.jpg");
        QCOMPARE(s.GetBild(), QStringLiteral("http://pics.example/a/b.jpg"));
        QCOMPARE(s.GetBildOrig(), QStringLiteral("a/b.jpg"));
        s.bild.clear();
        QCOMPARE(s.GetBild(), QStringLiteral("DEF_IMAGE_NO_GENRE"));
        // Uses the rows that genreTextAndMainGenre stored for genre 31, so this test has to run
        // after it. The main genre found there, 3, is the number in the expected file name.
        s.SetGenreId(31);
        QCOMPARE(
            s.GetBild(), QStringLiteral("http://127.0.0.1/bilder/platzhalter_sendung_id3_60.gif"));
    }

    // The group's finished recordings, status 2, are listed by their ids. Record 24 asks for the
    // list but is itself only planned, so it is left out.
    void folgenListNamesFinishedRecordingsOfTheGroup()
    {
        insertRow("pdb_sendungen", 40, {{"status", 2}, {"datum", "2030-01-03T10:00:00"}});
        insertRow("pdb_sendungen", 17, {{"status", 2}, {"datum", "2030-01-01T10:00:00"}});
        insertRow("pdb_sendungen", 23, {{"status", 2}, {"datum", "2030-01-02T10:00:00"}});
        insertRow("pdb_sendungen", 24, {{"status", 1}, {"datum", "2030-01-04T10:00:00"}});
        for (int member : {40, 17, 23, 24})
            QVERIFY(m_store->exec(QStringLiteral("insert into pdb_group_recording "
                                                 "(periodical_recording_id, sendungen_id) values "
                                                 "(9, ?)"),
                {member}));
        cSendung s;
        QVERIFY(s.Load(24));
        // The rows went in as 40, 17, 23, so the order of insertion isn't kept; 17, 23, 40 is the
        // order of their dates and here of their ids too.
        QCOMPARE(s.GetFolgenList(), QStringLiteral("17,23,40"));
        QCOMPARE(s.m_groupId, 9);

        // Without a group the list falls back to the record's own id, so it isn't empty.
        cSendung lonely;
        lonely.id = 180;
        QCOMPARE(lonely.GetFolgenList(), QStringLiteral("180"));

        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_group_recording "
                                             "(periodical_recording_id, sendungen_id) values (10, "
                                             "181)")));
        // A group exists but has no finished member. The text falls back to the own id as above,
        // yet m_groupId is still filled in.
        cSendung noFinished;
        noFinished.id = 181;
        QCOMPARE(noFinished.GetFolgenList(), QStringLiteral("181"));
        QCOMPARE(noFinished.m_groupId, 10);
    }

    // The list row carries the ids of its group under GroupedIdsRole, and GetFolgen turns each one
    // into a record.
    void folgenComeFromTheRowsGroupedIds()
    {
        insertRow("pdb_sendungen", 190, {{"sendung_name", "one"}});
        insertRow("pdb_sendungen", 191, {{"sendung_name", "two"}});
        insertRow("pdb_cloud_recordings", 190, {{"sendung_name", "cloud one"}});
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QVariantList({190, 191, 4711}), cSendung::GroupedIdsRole);

        cSendung local;
        const QList<cSendung *> folgen = local.GetFolgen(model.index(0, 0));
        QCOMPARE(folgen.size(), 3);
        // Compares pointers: the entries are the database's own records, not copies made for the
        // list.
        QCOMPARE(folgen.at(0), m_store->db()->GetSendung(190));
        QCOMPARE(folgen.at(1)->sendung_name, QStringLiteral("two"));
        // An id without a row keeps its place as a null pointer, so positions still match the ids
        // in the model. Callers have to check an entry before using it.
        QCOMPARE(folgen.at(2), nullptr);
        QCOMPARE(local.GetFolge(model.index(0, 0), 1), folgen.at(1));
        // A position past the end or below zero gives null instead of reading outside the list.
        QCOMPARE(local.GetFolge(model.index(0, 0), 3), nullptr);
        QCOMPARE(local.GetFolge(model.index(0, 0), -1), nullptr);

        // Id 190 exists in both tables under different names; m_isCloud on the asking record
        // decides which of them is read.
        cSendung cloud;
        cloud.m_isCloud = true;
        QCOMPARE(cloud.GetFolge(model.index(0, 0), 0)->sendung_name, QStringLiteral("cloud one"));

        QVERIFY(local.GetFolgen(QModelIndex()).isEmpty());
        // Fills the list again after the invalid index gave an empty one, so that ResetFolgen has
        // something to drop.
        local.GetFolgen(model.index(0, 0));
        local.ResetFolgen();
        QVERIFY(local.m_folgen.isEmpty());
    }

    // -1 stands for an answer not worked out yet. A change of recordings can alter which ones
    // overlap, so RecordingChanged has to put a stored answer back to -1. The record isn't saved,
    // so its id is the same 0 that the call passes.
    void recordingChangeForgetsTheOverlapAnswer()
    {
        cSendung s;
        QCOMPARE(s.m_collision, -1);
        s.m_collision = 1;
        m_store->db()->RecordingChanged(0);
        QCOMPARE(s.m_collision, -1);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included here, below the class definition.
VELMORA_TEST_MAIN(SendungTest)
#include "tst_sendung.moc"

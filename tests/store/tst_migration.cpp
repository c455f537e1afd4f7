/*
 * Checks how Database brings store files of schema versions 2 to 8 up to version 8 when it opens
 * them. buildStore() writes a file through a separate raw connection, and a test then opens a
 * Database on that path, which is what sets the migration going. Results are read back with
 * columns(), ids() and storedVersion(), which query the tables directly, or with GetDBSettings().
 * The raw connection has to be closed and removed before the Database opens the file. The ids and
 * values of the rows in buildStore() are shared state: the expectations in the tests are derived
 * from them.
 */
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "store/Database.h"
#include "store/MemoryCredentialStore.h"
#include "store/SettingsCodec.h"
#include "store/SqlConnection.h"
#include "store/StoreSchema.h"

#include <QSqlError>
#include <QSqlQuery>

#include <memory>
#include <optional>

using velmora::test::TempDatabase;
using velmora::test::TestDataDir;

namespace
{

// Names the raw connection that writes to the file behind the Database's back. Tests that plant a
// trigger or a view reuse the name, which works because buildStore() has removed the connection by
// then.
const QString FixtureConnection = QStringLiteral("fixture");

// Binds the values by position, so their order has to match the question marks in the statement. A
// failure is logged and returned as false. buildStore() ignores that result, so a broken fixture
// statement shows up as a warning followed by a failing comparison later in the test.
bool exec(QSqlDatabase db, const QString &statement, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(statement);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << "fixture statement failed:" << statement << q.lastError().text();
        return false;
    }
    return true;
}

// The flag true asks for the enciphered form. It has to match the true passed to decode() in
// storedVersion() and to GetDBSettings() for the same keys.
QString currentForm(const QString &value)
{
    QString stored;
    SettingsCodec::encode(value, true, &stored);
    return stored;
}

// A store file as the program of the given schema version left it: the current layout minus what
// later versions added, its settings in the form of that version, and rows that each step of the
// migration has something to do with.
void buildStore(const QString &path, int version, const QString &versionText,
    const std::optional<QString> &legacyPassword = QStringLiteral("************"))
{
    {
        // The handle lives in a block of its own because Qt wants no QSqlDatabase copy in use when
        // its connection is removed, and the removal follows right after the block.
        QSqlDatabase db = SqlConnection::open(FixtureConnection, path);
        // The statements that mention logging_data are left out for all versions, 8 included, so
        // that table is missing from the file and has to be created when the Database opens it.
        for (const QString &statement : StoreSchema::createStatements()) {
            if (!statement.contains(QLatin1String("logging_data")))
                exec(db, statement);
        }
        // Before version 5 the table had four columns. The insert at the end of this function
        // therefore passes four values below version 5 and six from there on; a mismatch would
        // make SQLite refuse the row.
        if (version < 5) {
            exec(db, QStringLiteral("drop table version_info"));
            exec(db,
                QStringLiteral("create table version_info (modul varchar(255), "
                               "version varchar(255), status int, download_url blob(1024))"));
        }
        // Seven columns here against 14 in the current layout. The test of failed steps relies on
        // the 7 to tell whether added columns were undone.
        if (version < 7) {
            exec(db, QStringLiteral("drop table pdb_periodical_recording"));
            exec(db,
                QStringLiteral("create table pdb_periodical_recording (id INTEGER primary key "
                               "AUTOINCREMENT, sendungen_id int, eintrag_typ int, sendung_id "
                               "int, anzahl_teil int, stichwort varchar(1024), genre_id int)"));
        }

        const QString insertSetting = QStringLiteral("insert into sys_val (key,value) values(?,?)");
        // Only this version mixes two kinds of value: enciphered bytes for most keys and plain
        // text for CFG_Internet_use_proxy and AUFNAHME_ORDNER. Both have to survive the
        // conversion.
        if (version == 2) {
            // Version "2" kept enciphered values as the enciphered bytes themselves.
            auto old = [](const QString &clear) {
                return QVariant(SettingsCodec::encipherRaw(clear.toUtf8()));
            };
            exec(db, insertSetting, {QStringLiteral("DB_VERSION"), old(versionText)});
            exec(db, insertSetting,
                {QStringLiteral("DB_Time"), old(QStringLiteral("20240101120000"))});
            exec(db, insertSetting, {QStringLiteral("lastVolume"), old(QStringLiteral("55"))});
            exec(db, insertSetting,
                {QStringLiteral("CFG_Internet_proxy_server"),
                    old(QString::fromUtf8("prüfer.example"))});
            // Without a value no row is written at all, while an empty string still produces a
            // row. The password test needs both cases.
            if (legacyPassword)
                exec(db, insertSetting,
                    {QStringLiteral("CFG_Internet_auth_pw"), old(*legacyPassword)});
            exec(
                db, insertSetting, {QStringLiteral("CFG_Internet_use_proxy"), QStringLiteral("1")});
            exec(db, insertSetting,
                {QStringLiteral("AUFNAHME_ORDNER"), QStringLiteral("/home/hörer/Aufnahmen")});
        } else {
            // The label comes from versionText and not from version, so a caller can give a file
            // of layout 8 the label "9". This branch writes exactly three settings rows, a number
            // that unreadableVersionRunsNoStep() counts.
            exec(db, insertSetting, {QStringLiteral("DB_VERSION"), currentForm(versionText)});
            exec(db, insertSetting,
                {QStringLiteral("lastVolume"), currentForm(QStringLiteral("55"))});
            exec(
                db, insertSetting, {QStringLiteral("CFG_Internet_use_proxy"), QStringLiteral("1")});
        }

        exec(db,
            QStringLiteral("insert into pdb_podcasts (id, titel, podcast_status) values (1, "
                           "'Abo', 1)"));
        exec(db,
            QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, enclosure_url) "
                           "values (1, 'Folge', 'http://example.invalid/1.mp3')"));
        // Broadcast 1 is the source from which rule 10 gets its channel, name, date, duration and
        // repeat fields. The gap in '1,,3' is deliberate input: the migrated rule has to read
        // '1,3'.
        exec(db,
            QStringLiteral("insert into pdb_sendungen (id, channel_id, sendung_name, datum, "
                           "dauer, wiederholungs_art, wiederholungs_art_details, "
                           "wiederholung_tage) values (1, 5, 'Morgenmagazin', "
                           "'2014-03-09T20:05:00', 3600, 2, 0, '1,,3')"));
        // Channel 0 stands for no station, so the step to "8" deletes this broadcast. It survives
        // in a file that is already at version 8.
        exec(db,
            QStringLiteral("insert into pdb_sendungen (id, channel_id, sendung_name) values "
                           "(2, 0, 'ohne Sender')"));
        // A web-search result numbered like a missing local broadcast.
        exec(db,
            QStringLiteral("insert into pdb_websearch_sendungen (id, channel_id, sendung_name) "
                           "values (99, 8, 'Suchtreffer')"));
        if (version < 7) {
            const QString rule = QStringLiteral("insert into pdb_periodical_recording (id, "
                                                "sendungen_id, eintrag_typ) values (?,?,?)");
            exec(db, rule, {10, 1, 4}); // manual repeat of broadcast 1
            // The id 99 exists among the web-search results but not in pdb_sendungen. If the
            // migration looked in the wrong table, this rule would be filled with channel 8 and
            // kept instead of being dropped.
            exec(db, rule, {11, 99, 4}); // manual repeat whose broadcast is gone
            exec(db, rule, {12, 1, 2}); // a series rule, not touched
        } else {
            const QString rule = QStringLiteral("insert into pdb_periodical_recording (id, "
                                                "sendungen_id, eintrag_typ, channel_id) values "
                                                "(?,?,?,?)");
            // A QVariant built from a bare QMetaType is null, so channel_id is stored as NULL.
            // That makes rule 20 one the step to "8" removes, while rule 21 with channel 5 stays.
            exec(db, rule, {20, 1, 4, QVariant(QMetaType(QMetaType::Int))});
            exec(db, rule, {21, 1, 4, 5});
        }
        if (version >= 5)
            exec(db,
                QStringLiteral("insert into version_info values ('0', '3.0', 0, '', 'i', 's')"));
        else
            exec(db, QStringLiteral("insert into version_info values ('0', '3.0', 0, '')"));
    }
    SqlConnection::remove(FixtureConnection);
}

QStringList columns(Database &db, const QString &table)
{
    QSqlQuery q(db.connection());
    q.exec(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'));
    QStringList out;
    while (q.next())
        out << q.value(1).toString();
    return out;
}

// Reads the first field of each row as a number, which serves for id lists and for count(*) alike.
// A select that fails gives {-1}, so a missing table cannot pass for an empty result or a count of
// 0.
QList<int> ids(Database &db, const QString &select)
{
    QSqlQuery q(db.connection());
    if (!q.exec(select))
        return {-1};
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// Reads the row itself instead of asking GetDBSettings(), and casts it to a blob so that decode()
// gets the stored bytes. The result is "-" if the row is missing or the select fails.
QString storedVersion(Database &db)
{
    QSqlQuery q(db.connection());
    q.exec(QStringLiteral("select cast(value as blob) from sys_val where key='DB_VERSION'"));
    return q.next() ? SettingsCodec::decode(q.value(0).toByteArray(), true) : QStringLiteral("-");
}

} // namespace

class MigrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The data directory is created before the configuration is loaded and stays in m_data for the
    // whole run. An empty string from load() means success here.
    void initTestCase()
    {
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
    }

    // Version 8 is included as the control case: no step has anything to do there, so the rows
    // that older files lose must still be present.
    void eachVersionReachesEight_data()
    {
        QTest::addColumn<int>("version");
        for (int v = 2; v <= 8; ++v)
            QTest::addRow("version %d", v) << v;
    }

    // Each file carries the label that fits its layout. The expectations branch on the starting
    // version, because a row is dropped only if the step that drops it still lies ahead of that
    // version.
    void eachVersionReachesEight()
    {
        QFETCH(int, version);
        TempDatabase file;
        buildStore(file.path(), version, QString::number(version));
        MemoryCredentialStore credentials;
        Database db(file.path(), &credentials);

        QCOMPARE(db.GetDBSettings(QStringLiteral("DB_VERSION"), true), QStringLiteral("8"));
        QVERIFY(columns(db, QStringLiteral("version_info")).contains(QStringLiteral("info_size")));
        QCOMPARE(columns(db, QStringLiteral("pdb_periodical_recording")).size(), 14);
        // The fixture never creates this table, so {0} shows that opening the store added it; a
        // missing table would give {-1}.
        QCOMPARE(ids(db, QStringLiteral("select count(*) from logging_data")), QList<int> {0});

        // Podcasts are rebuilt up to version "4"; episodes stay.
        const QList<int> podcasts = ids(db, QStringLiteral("select id from pdb_podcasts"));
        // Versions 2 and 3 lose podcast 1, from 4 on it is kept. The episode remains in both
        // cases, even when the podcast it refers to is gone.
        QCOMPARE(podcasts, version <= 3 ? QList<int>() : QList<int> {1});
        QCOMPARE(
            ids(db, QStringLiteral("select count(*) from pdb_podcast_folgen")), QList<int> {1});

        // Manual repeat rules and broadcasts without a station.
        const QList<int> rules = ids(db,
            QStringLiteral("select id from pdb_periodical_recording "
                           "order by id"));
        // Up to version 6, rule 10 is completed from broadcast 1, rule 11 goes because its
        // broadcast is missing, and rule 12 stays because it is of type 2. At version 7 only the
        // removal of rule 20, which has no channel, is left to do.
        if (version <= 6)
            QCOMPARE(rules, (QList<int> {10, 12}));
        else if (version == 7)
            QCOMPARE(rules, QList<int> {21});
        else
            QCOMPARE(rules, (QList<int> {20, 21}));
        QCOMPARE(ids(db, QStringLiteral("select id from pdb_sendungen order by id")),
            (version == 8 ? QList<int> {1, 2} : QList<int> {1}));

        // Rule 10 pointed at broadcast 1 through sendungen_id alone, so these values can only have
        // been copied from that broadcast.
        if (version <= 6) {
            QSqlQuery q(db.connection());
            QVERIFY(q.exec(QStringLiteral(
                "select channel_id, sendung_name, datum, dauer, wiederholungs_art, "
                "wiederholungs_art_details, wiederholung_tage from pdb_periodical_recording "
                "where id = 10")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 5);
            QCOMPARE(q.value(1).toString(), QStringLiteral("Morgenmagazin"));
            QCOMPARE(q.value(2).toString(), QStringLiteral("2014-03-09T20:05:00"));
            QCOMPARE(q.value(3).toInt(), 3600);
            QCOMPARE(q.value(4).toInt(), 2);
            QCOMPARE(q.value(5).toInt(), 0);
            QCOMPARE(q.value(6).toString(), QStringLiteral("1,3"));
            // Rule 12 refers to broadcast 1 as well but has type 2, so nothing is copied into it
            // and its channel remains NULL.
            QVERIFY(q.exec(QStringLiteral("select channel_id from pdb_periodical_recording where "
                                          "id = 12")));
            QVERIFY(q.next());
            QVERIFY(q.value(0).isNull());
        }

        // Settings of the version's own form come through.
        QCOMPARE(db.GetDBSettings(QStringLiteral("lastVolume"), true), QStringLiteral("55"));
        QVERIFY(db.GetDBSettingsBool(QStringLiteral("CFG_Internet_use_proxy")));
        if (version == 2) {
            QCOMPARE(db.GetDBSettings(QStringLiteral("DB_Time"), true),
                QStringLiteral("20240101120000"));
            QCOMPARE(db.GetDBSettings(QStringLiteral("CFG_Internet_proxy_server"), true),
                QString::fromUtf8("prüfer.example"));
            // This value was never enciphered, hence the false. Together with the proxy server
            // above, it shows that non-ASCII text survives in both forms.
            QCOMPARE(db.GetDBSettings(QStringLiteral("AUFNAHME_ORDNER"), false),
                QString::fromUtf8("/home/hörer/Aufnahmen"));
            // The legacy marker is no password: nothing reaches the credential store.
            QCOMPARE(db.GetDBSettings(Database::ProxyPasswordKey, true), QString());
            QVERIFY(!credentials.contains(Database::ProxyPasswordKey));
            QCOMPARE(ids(db,
                         QStringLiteral("select count(*) from sys_val where key = "
                                        "'CFG_Internet_auth_pw'")),
                QList<int> {0});
            // Keys the old store did not have are written as empty values.
            QCOMPARE(ids(db,
                         QStringLiteral("select count(*) from sys_val where key = 'EQ_VALUES' "
                                        "and value = ''")),
                QList<int> {1});
        }
        // Files that start at 2 or 3 also lose their podcasts, and end up with exactly one empty
        // DB_Podcast_Time row.
        if (version <= 3)
            QCOMPARE(ids(db,
                         QStringLiteral("select count(*) from sys_val where key = "
                                        "'DB_Podcast_Time' and value = ''")),
                QList<int> {1});
    }

    // The columns hasRow and legacy are separate so that a row with an empty value and no row at
    // all can be told apart. Both expect no password. The word "Kennwort" has to be carried over
    // like any other password; only the marker and the empty value are dropped.
    void version2PasswordIsCarriedOnlyWhenThereIsOne_data()
    {
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("legacy");
        QTest::addColumn<QString>("expected");
        QTest::newRow("marker") << true << QStringLiteral("************") << QString();
        QTest::newRow("real password")
            << true << QString::fromUtf8("gehe!m-ä") << QString::fromUtf8("gehe!m-ä");
        QTest::newRow("the placeholder word typed as password")
            << true << QStringLiteral("Kennwort") << QStringLiteral("Kennwort");
        QTest::newRow("empty") << true << QString() << QString();
        QTest::newRow("no row") << false << QString() << QString();
    }
    void version2PasswordIsCarriedOnlyWhenThereIsOne()
    {
        QFETCH(bool, hasRow);
        QFETCH(QString, legacy);
        QFETCH(QString, expected);
        TempDatabase file;
        // Wrapping an empty legacy string in an optional still writes a row; only nullopt leaves
        // it out.
        buildStore(file.path(), 2, QStringLiteral("2"),
            hasRow ? std::optional<QString>(legacy) : std::nullopt);
        MemoryCredentialStore credentials;
        {
            Database db(file.path(), &credentials);
            QCOMPARE(storedVersion(db), StoreSchema::version());
            QCOMPARE(db.GetDBSettings(Database::ProxyPasswordKey, true), expected);
            // The credential store has an entry exactly when a password is expected, so an empty
            // one must not leave an empty entry behind.
            QCOMPARE(credentials.contains(Database::ProxyPasswordKey), !expected.isEmpty());
            QCOMPARE(credentials.value(Database::ProxyPasswordKey), expected);
            // No row of the old form is left to be read as a password later.
            QCOMPARE(ids(db,
                         QStringLiteral("select count(*) from sys_val where key = "
                                        "'CFG_Internet_auth_pw'")),
                QList<int> {0});
        }
        // Opened again, the store asks for nothing more than it kept.
        Database again(file.path(), &credentials);
        // The first Database is closed by now and the file is at the current version. The password
        // must still be found with the same credential store, although its old row is gone.
        QCOMPARE(again.GetDBSettings(Database::ProxyPasswordKey, true), expected);
    }

    // The layout is that of version 8 but the label says "9". Opening the file resets the label to
    // "8" and touches no rows: rule 20 has no channel and would be missing if the step to "8" had
    // run.
    void unknownVersionRunsNoStep()
    {
        TempDatabase file;
        buildStore(file.path(), 8, QStringLiteral("9"));
        MemoryCredentialStore credentials;
        Database db(file.path(), &credentials);
        QCOMPARE(db.GetDBSettings(QStringLiteral("DB_VERSION"), true), QStringLiteral("8"));
        QCOMPARE(ids(db, QStringLiteral("select id from pdb_periodical_recording order by id")),
            (QList<int> {20, 21}));
        QCOMPARE(ids(db, QStringLiteral("select id from pdb_podcasts")), QList<int> {1});
    }

    void failedStepKeepsDataAndVersionAndResumes_data()
    {
        // The trigger is SQL planted in the file before the Database sees it. It makes one
        // statement inside a chosen step fail; the other columns say where the migration has to
        // stop.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("versionAfterFailure");
        QTest::addColumn<QList<int>>("rulesAfterFailure");
        QTest::addColumn<int>("ruleColumnsAfterFailure");
        // The rule update of the step to "7" fails: that step is undone, its column additions
        // included, and the store stays at "6".
        QTest::newRow("step to 7")
            << "create trigger stop before update on pdb_periodical_recording begin "
               "select raise(abort, 'refused'); end"
            << "6" << QList<int> {10, 11, 12} << 7;
        // The broadcast clean-up of the step to "8" fails: everything before it stays done.
        QTest::newRow("step to 8") << "create trigger stop before delete on pdb_sendungen begin "
                                      "select raise(abort, 'refused'); end"
                                   << "7" << QList<int> {10, 12} << 14;
    }

    // Starts at version 5 so that the step to "6" succeeds before either trigger fires. The store
    // is opened twice: once with the trigger in place, and once after it has been dropped, to
    // finish the remaining steps.
    void failedStepKeepsDataAndVersionAndResumes()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, versionAfterFailure);
        QFETCH(QList<int>, rulesAfterFailure);
        QFETCH(int, ruleColumnsAfterFailure);

        TempDatabase file;
        buildStore(file.path(), 5, QStringLiteral("5"));
        {
            QSqlDatabase raw = SqlConnection::open(FixtureConnection, file.path());
            QVERIFY(exec(raw, trigger));
        }
        SqlConnection::remove(FixtureConnection);

        MemoryCredentialStore credentials;
        {
            Database db(file.path(), &credentials);
            QCOMPARE(storedVersion(db), versionAfterFailure);
            QCOMPARE(ids(db, QStringLiteral("select id from pdb_periodical_recording order by id")),
                rulesAfterFailure);
            // SQLite rolls back schema changes along with data, so 7 columns mean the additions of
            // the step to "7" were undone, and 14 mean that step was kept.
            QCOMPARE(columns(db, QStringLiteral("pdb_periodical_recording")).size(),
                ruleColumnsAfterFailure);
            // Broadcast 2 is still there in both cases, because the step that deletes it has not
            // completed yet.
            QCOMPARE(ids(db, QStringLiteral("select id from pdb_sendungen order by id")),
                (QList<int> {1, 2}));
            QCOMPARE(ids(db, QStringLiteral("select id from pdb_podcasts")), QList<int> {1});
            QSqlQuery q(db.connection());
            // The trigger has to go before the second opening, or the same step would fail again.
            // The query and the Database both end with this block, before the file is reopened.
            QVERIFY(q.exec(QStringLiteral("drop trigger stop")));
        }
        // The next start goes on from where the failed one stopped.
        Database db(file.path(), &credentials);
        QCOMPARE(storedVersion(db), QStringLiteral("8"));
        QCOMPARE(ids(db, QStringLiteral("select id from pdb_periodical_recording order by id")),
            (QList<int> {10, 12}));
        QCOMPARE(
            ids(db, QStringLiteral("select id from pdb_sendungen order by id")), QList<int> {1});
    }

    // A version that cannot be read must not be mistaken for an old or a new store. The file
    // opens, but its tables keep the layout and the rows of version 4.
    void unreadableVersionRunsNoStep()
    {
        TempDatabase file;
        buildStore(file.path(), 4, QStringLiteral("4"));
        {
            // The settings table is something a select of its value column cannot read.
            QSqlDatabase raw = SqlConnection::open(FixtureConnection, file.path());
            QVERIFY(exec(raw, QStringLiteral("alter table sys_val rename to sys_val_saved")));
            // The view takes over the name of the settings table but has only a column x, so a
            // select of value fails although sys_val exists.
            QVERIFY(exec(raw, QStringLiteral("create view sys_val as select 1 as x")));
        }
        SqlConnection::remove(FixtureConnection);

        MemoryCredentialStore credentials;
        Database db(file.path(), &credentials);
        QVERIFY(db.isOpen());
        QVERIFY(!columns(db, QStringLiteral("version_info")).contains(QStringLiteral("info_url")));
        QCOMPARE(ids(db, QStringLiteral("select id from pdb_periodical_recording order by id")),
            (QList<int> {10, 11, 12}));
        // The three rows written by buildStore() are still in the renamed table.
        QCOMPARE(ids(db, QStringLiteral("select count(*) from sys_val_saved")), QList<int> {3});
    }

private:
    std::unique_ptr<TestDataDir> m_data;
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after it;
// without it the meta-object would be missing at link time.
VELMORA_TEST_MAIN(MigrationTest)
#include "tst_migration.moc"

#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "store/Database.h"
#include "store/MemoryCredentialStore.h"
#include "store/SqlConnection.h"
#include "store/StoreSchema.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

using velmora::test::TempDatabase;
using velmora::test::TestDataDir;

namespace
{

// Every row of every table, as text, so that two states of a file can be compared.
QStringList dump(QSqlDatabase db)
{
    QStringList out;
    QSqlQuery names(db);
    // Ordering by name makes two dumps comparable, and taking the sql text along lets a changed
    // declaration show up even where no row differs.
    names.exec(QStringLiteral("select type, name, sql from sqlite_master order by name"));
    QStringList tables;
    while (names.next()) {
        out << names.value(0).toString() + QLatin1Char('|') + names.value(1).toString() +
                QLatin1Char('|') + names.value(2).toString();
        // sqlite_master lists indexes as well; those go into the dump by their definition, but
        // have no rows to select.
        if (names.value(0).toString() == QLatin1String("table"))
            tables << names.value(1).toString();
    }
    for (const QString &table : tables) {
        QSqlQuery rows(db);
        // A table name cannot be a bound parameter, so it is joined into the statement. Without an
        // order by, rows appear in the order SQLite scans them.
        rows.exec(QStringLiteral("select * from ") + table);
        while (rows.next()) {
            QStringList fields;
            for (int i = 0; i < rows.record().count(); ++i)
                fields << rows.value(i).toString();
            out << table + QLatin1Char(':') + fields.join(QLatin1Char('|'));
        }
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for its partner, which then runs once for each row.
class SchemaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The folder is made before load() and kept in a member, so it lasts through all tests.
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
    }

    void freshFileHasEveryTableAndVersion8()
    {
        TempDatabase file;
        MemoryCredentialStore credentials;
        Database db(file.path(), &credentials);
        QVERIFY(db.isOpen());

        QSqlQuery q(db.connection());
        // SQLite keeps its own tables, such as sqlite_sequence, under the sqlite_ prefix; they do
        // not belong to the comparison.
        QVERIFY(q.exec(QStringLiteral("select name from sqlite_master where type='table' and "
                                      "name not like 'sqlite_%'")));
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        QStringList expected = StoreSchema::tableNames();
        // Counted before the search tables are added, so 52 does not include them.
        QCOMPARE(expected.size(), 52); // 51 of the store and the log's table
        expected << StoreSchema::searchTableNames();
        expected.sort();
        // Sorting both lists takes creation order out of the comparison, while a missing, extra or
        // doubled name still fails it.
        tables.sort();
        QCOMPARE(tables, expected);

        // Index names are unique within an SQLite schema, so this name can belong to one table
        // only; the check pins which one.
        QVERIFY(q.exec(QStringLiteral("select tbl_name, sql from sqlite_master where type='index' "
                                      "and name='index_channel_id'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("relation_channel_genre"));

        QCOMPARE(db.GetDBSettings(QStringLiteral("DB_VERSION"), true), QStringLiteral("8"));

        // Every table but sys_val is empty.
        for (const QString &table : StoreSchema::tableNames()) {
            // sys_val holds the DB_VERSION row that was just read, so it cannot be empty.
            if (table == QLatin1String("sys_val"))
                continue;
            QVERIFY(q.exec(QStringLiteral("select count(*) from ") + table));
            QVERIFY(q.next());
            QVERIFY2(q.value(0).toInt() == 0, qPrintable(table));
        }
    }

    void columnsAreDeclaredInOrder_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::newRow("rdb_channels")
            << "rdb_channels"
            << "id int(4),station_id int(4),name varchar(150),description varchar(255),"
               "description_en varchar(255),vl_meta_url varchar(255),creationtime timestamp,"
               "changetime timestamp,on_air_anytime int,ratingsum int,ratingcount int";
        QTest::newRow("sys_val") << "sys_val"
                                 << "key varchar(50),value blob";
        QTest::newRow("version_info")
            << "version_info"
            << "modul varchar(255),version varchar(255),status int,download_url blob(1024),"
               "info_url varchar(255),info_size varchar(255)";
        QTest::newRow("pdb_recording_settings")
            << "pdb_recording_settings"
            << "sendungen_id INTEGER,runterfahren int,anfang_verlaengern int,ende_verlaengern int,"
               "aufnahme_format int,format_setting int,schneiden int";
        QTest::newRow("rdb_recent_sender") << "rdb_recent_sender"
                                           << "id int,position INTEGER";
    }

    // Builds "name type" for each column and joins them with commas, so names, types and order are
    // checked in one comparison. An expected text must therefore have no blank after a comma.
    void columnsAreDeclaredInOrder()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        TempDatabase file;
        Database db(file.path());
        QSqlQuery q(db.connection());
        // table_info gives one row per column in table order; field 1 is the name and field 2 the
        // declared type, as in "id" and "int(4)".
        QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')));
        QStringList found;
        while (q.next())
            found << q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
        // SQLite reports the declared types in capitals.
        QCOMPARE(found.join(QLatin1Char(',')).toLower(), columns.toLower());
    }

    void broadcastTablesShareTheirLayout()
    {
        TempDatabase file;
        Database db(file.path());
        // A failed query or an unknown table gives an empty list, and two empty lists would
        // compare equal. The size check on pdb_sendungen below rules that out.
        auto layout = [&db](const QString &table) {
            QSqlQuery q(db.connection());
            q.exec(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'));
            QStringList cols;
            while (q.next())
                cols << q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
            return cols;
        };
        const QStringList sendungen = layout(QStringLiteral("pdb_sendungen"));
        QCOMPARE(sendungen.size(), 35);
        QCOMPARE(sendungen.first().toLower(), QStringLiteral("id integer"));
        QCOMPARE(sendungen.last().toLower(), QStringLiteral("geschuetzt int"));
        QCOMPARE(layout(QStringLiteral("pdb_cloud_recordings")), sendungen);
        QCOMPARE(layout(QStringLiteral("pdb_websearch_sendungen")), sendungen);
    }

    void reopeningChangesNothing()
    {
        TempDatabase file;
        MemoryCredentialStore credentials;
        QStringList before;
        {
            // The block closes the first store before the second opens the file, so the second one
            // goes through a complete opening of an existing schema.
            Database db(file.path(), &credentials);
            before = dump(db.connection());
        }
        Database again(file.path(), &credentials);
        QCOMPARE(dump(again.connection()), before);
    }

    void existingTableKeepsItsColumns()
    {
        TempDatabase file;
        {
            // The table is made over a separate connection before the store first sees the file.
            // The block ends q and raw early, because Qt expects no query or handle to be in use
            // when a connection is removed.
            QSqlDatabase raw = SqlConnection::open(QStringLiteral("raw"), file.path());
            QSqlQuery q(raw);
            QVERIFY(q.exec(QStringLiteral("create table logos (url varchar(10))")));
        }
        SqlConnection::remove(QStringLiteral("raw"));
        Database db(file.path());
        QSqlQuery q(db.connection());
        QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(logos)")));
        QStringList cols;
        while (q.next())
            cols << q.value(1).toString();
        // One column means that the store neither replaced the table nor added its own columns to
        // it.
        QCOMPARE(cols, QStringList {QStringLiteral("url")});
    }

    void everyConnectionUsesWal()
    {
        TempDatabase file;
        Database db(file.path());
        QSqlQuery q(db.connection());
        // WAL mode is recorded in the file, but synchronous and busy_timeout belong to a
        // connection, so they have to be asked for on the store's own.
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString().toLower(), QStringLiteral("wal"));
        QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1); // NORMAL
        QVERIFY(q.exec(QStringLiteral("PRAGMA busy_timeout")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), SqlConnection::BusyTimeoutMs);
    }

    void unopenableFileStillMakesAStore()
    {
        TempDatabase file;
        // A folder where the file should be: SQLite cannot open it.
        QVERIFY(QDir().mkpath(file.path()));
        MemoryCredentialStore credentials;
        Database db(file.path(), &credentials);
        // A failed open is reported by isOpen() and leaves an object that can still be called:
        // text reads give an empty string, flags read as false and writes return false.
        QVERIFY(!db.isOpen());
        QCOMPARE(db.GetDBSettings(QStringLiteral("DB_VERSION"), true), QString());
        QCOMPARE(db.GetDBSettings(QStringLiteral("skin"), false), QString());
        QVERIFY(!db.GetDBSettingsBool(QStringLiteral("CFG_Internet_use_proxy")));
        QVERIFY(!db.SetDBSettings(QStringLiteral("skin"), QStringLiteral("x"), false));
    }

private:
    std::unique_ptr<TestDataDir> m_data;
};

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// at the end.
VELMORA_TEST_MAIN(SchemaTest)
#include "tst_schema.moc"

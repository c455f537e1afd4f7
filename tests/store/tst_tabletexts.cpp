/*
 * Checks how Database writes a table to an SQL text file and reads such a text back. Exports are
 * compared byte by byte and then imported into a second store, which must end with exactly the
 * exported rows. Imports are given harmless variants that must pass and faulty texts that must be
 * refused without changing any of the five tables or the DB_Time setting. The last test covers how
 * DB_Time is worked out from the channels' change times. The test tables come from dumpTables(),
 * whose order the tests use as an index: 0 is rdb_stations, 1 rdb_channels and 2 rdb_streams.
 */
#include "DumpTexts.h"
#include "TempStore.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "core/PlayerHelpers.h"
#include "store/Database.h"
#include "store/TableText.h"

#include <QFile>

#include <memory>

using namespace velmora::test;

namespace
{

const QString Stations = QStringLiteral("rdb_stations");
// Has to match Stations, so rdb_stations must stay the first entry of dumpTables().
const QString StationColumns = QString::fromLatin1(dumpTables().at(0).columns);

// No separator is added between folder and table name, so the path from getPath has to end with
// one.
QString exportedFile(const QString &table)
{
    return PlayerHelpers::getPath(PlayerHelpers::UserDataPath) + table + QStringLiteral(".sql");
}

// A file that cannot be opened gives the text "missing", so it is not mistaken for an empty file
// in a comparison.
QByteArray readAll(const QString &path)
{
    // Opened without the text flag, because the line ends are part of what is compared and must
    // not be translated.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("missing");
    return f.readAll();
}

// The three lines before the rows, each ending in CR LF. An export adds one insertion per row and
// the COMMIT line, so an empty table gives four lines.
const QByteArray Header = "PRAGMA foreign_keys=OFF;\r\nBEGIN TRANSACTION;\r\nCREATE TABLE "
                          "rdb_stations (id int(4) primary key,name varchar(50),homepage "
                          "varchar(150),typ_id int(4),land_id int(4),region_id int(4),logo60 "
                          "varchar(255),logo190 varchar(255));\r\n";

} // namespace

// The data directory lasts for the whole run and receives the exported files, while the store is
// new for each test and each data row.
class TableTextsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<TempStore> m_store;

    Database *db() const { return m_store->db(); }

    // The five tables filled with a small catalogue and DB_Time set, the state a refused
    // import must leave alone.
    QStringList fillCatalogue()
    {
        // Goes through the import itself, with three rows for each table. If it fails, the
        // returned list ends in "fill failed" instead of the time, and the check of before.last()
        // in the caller stops the test.
        QList<Database::TableDump> dumps;
        for (int t = 0; t < dumpTables().size(); ++t)
            dumps << Database::TableDump {QString::fromLatin1(dumpTables().at(t).table),
                tableText(QString::fromLatin1(dumpTables().at(t).table),
                    QString::fromLatin1(dumpTables().at(t).columns), dumpRows(t, 3))};
        if (!db()->ImportTables(dumps, false))
            return {QStringLiteral("fill failed")};
        // Set after the import, so the known value stands whatever the import did to the setting.
        db()->SetDBSettings(QStringLiteral("DB_Time"), QStringLiteral("20200101000000"), true);
        return catalogue();
    }
    QStringList catalogue() const
    {
        QStringList all;
        for (const DumpTable &t : dumpTables())
            all << m_store->rows(QStringLiteral("select * from ") + QLatin1String(t.table));
        // DB_Time comes last, behind the rows of all tables, so one comparison covers the whole
        // state and last() gives the time.
        all << db()->GetDBSettings(QStringLiteral("DB_Time"), true);
        return all;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
    }

    void init()
    {
        m_store = std::make_unique<TempStore>();
        QVERIFY(db()->isOpen());
    }

    void cleanup() { m_store.reset(); }

    // What the producer writes for a row and what an importer makes of it again.
    void exportAndImportAgain_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QByteArray>("rowLines");
        QTest::addColumn<QStringList>("imported");
        // Every value is written in quotes, numbers as well, and NULL becomes an empty text. The
        // way back does not restore it: the homepage is empty after the import, no longer NULL.
        QTest::newRow("number, quote, NULL")
            << "insert into rdb_stations (id,name,homepage) values(1,'O''Brien',NULL)"
            << QByteArray("INSERT INTO \"rdb_stations\" VALUES('1','O''Brien','','','','','','');"
                          "\r\n")
            << QStringList {"1|O'Brien||||||"};
        // A line feed in a value is written bare, while the lines of the file end in CR LF, so one
        // row may cover several lines.
        QTest::newRow("line feed in a value")
            << "insert into rdb_stations (id,name) values(2,'first' || char(10) || 'second')"
            << QByteArray("INSERT INTO \"rdb_stations\" VALUES('2','first\nsecond','','','','',"
                          "'','');\r\n")
            << QStringList {"2|first\nsecond||||||"};
        // The first line of this row ends in a semicolon inside the value. A reader that ended
        // statements at such a line would cut the row in two.
        QTest::newRow("value line ending in a semicolon")
            << "insert into rdb_stations (id,name) values(3,'a;' || char(10) || 'b')"
            << QByteArray("INSERT INTO \"rdb_stations\" VALUES('3','a;\nb','','','','','','');"
                          "\r\n")
            << QStringList {"3|a;\nb||||||"};
        // In the file the value's quote is doubled, so the line ends in a''); and looks like the
        // end of an insertion. Only reading the doubled quote as part of the value keeps the row
        // whole.
        QTest::newRow("value line ending like an insertion")
            << "insert into rdb_stations (id,name) values(4,'a'');' || char(10) || 'b')"
            << QByteArray("INSERT INTO \"rdb_stations\" VALUES('4','a'');\nb','','','','','',"
                          "'');\r\n")
            << QStringList {"4|a');\nb||||||"};
        // Line ends inside a value must survive as they are, so neither the export nor the import
        // may even them out to one kind.
        QTest::newRow("CR LF and a bare CR in a value")
            << "insert into rdb_stations (id,name) values(6,'a' || char(13, 10) || 'b' || char(13) "
               "|| 'c')"
            << QByteArray("INSERT INTO \"rdb_stations\" VALUES('6','a\r\nb\rc','','','','','',"
                          "'');\r\n")
            << QStringList {"6|a\r\nb\rc||||||"};
        QTest::newRow("unicode") << "insert into rdb_stations (id,name) values(5,'Ö1 – ☕')"
                                 << QByteArray("INSERT INTO \"rdb_stations\" VALUES('5','Ö1 – "
                                               "☕','','','','','','');\r\n")
                                 << QStringList {"5|Ö1 – ☕||||||"};
        QTest::newRow("empty table") << QString() << QByteArray() << QStringList();
    }
    void exportAndImportAgain()
    {
        QFETCH(QString, insert);
        QFETCH(QByteArray, rowLines);
        QFETCH(QStringList, imported);
        // The "empty table" row has no insertion to run and leaves the table as it was created.
        if (!insert.isEmpty())
            m_store->exec(insert);
        QVERIFY(db()->ExportTable(Stations, StationColumns));
        const QByteArray text = readAll(exportedFile(Stations));
        QCOMPARE(text, Header + rowLines + "COMMIT;\r\n");

        // Imported into a store that held other rows: exactly the exported ones remain.
        auto other = std::make_unique<TempStore>();
        other->exec(QStringLiteral("insert into rdb_stations (id,name) values(99,'old')"));
        QVERIFY(other->db()->ImportTable(Stations, &text));
        QCOMPARE(other->rows(QStringLiteral("select * from rdb_stations")), imported);
    }

    // The old file is longer than the new text, so anything short of a full replacement would
    // leave a tail of 'z' behind the COMMIT line.
    void exportReplacesTheFileWhole()
    {
        QFile old(exportedFile(Stations));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, 'z'));
        old.close();
        QVERIFY(db()->ExportTable(Stations, StationColumns));
        QCOMPARE(readAll(exportedFile(Stations)), Header + "COMMIT;\r\n");
        // An unknown table makes the export return false, and so does a name that carries a second
        // statement.
        QVERIFY(!db()->ExportTable(QStringLiteral("no_such_table"), StationColumns));
        QVERIFY(!db()->ExportTable(QStringLiteral("rdb_stations; drop table x"), StationColumns));
    }

    // Texts a table text may hold besides its rows.
    void importAccepts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("rows");
        // The line comes without a line end, so each text below adds the kind it needs.
        const QString row = insertLine(Stations, {"7", "x", "", "", "", "", "", ""});
        QTest::newRow("DROP line") << QByteArray(Header + "DROP TABLE rdb_stations;\r\n" +
                                          row.toUtf8() + "\r\nCOMMIT;\r\n")
                                   << QStringList {"7|x||||||"};
        QTest::newRow("lone line feeds, no pragma, empty lines")
            << QByteArray("BEGIN TRANSACTION;\n\n" + row.toUtf8() + "\nCOMMIT;")
            << QStringList {"7|x||||||"};
        // A text without rows is valid and empties the table: the row 99 stored before is gone.
        QTest::newRow("four lines") << QByteArray(Header + "COMMIT;\r\n") << QStringList();
    }
    void importAccepts()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, rows);
        m_store->exec(QStringLiteral("insert into rdb_stations (id,name) values(99,'old')"));
        QVERIFY(db()->ImportTable(Stations, &text));
        QCOMPARE(m_store->rows(QStringLiteral("select * from rdb_stations")), rows);
    }

    // A text that is not exactly a table text of its table is refused whole: all five tables and
    // DB_Time stay as they were, also when the fault sits in the last text.
    void refusedDumpChangesNothing_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QByteArray>("text");
        // Gives an otherwise valid text of table t with two rows from key 50 on and the extra
        // lines added, so the extra line is the only reason to refuse it.
        auto withExtra = [](int t, const QStringList &extra) {
            return tableText(QString::fromLatin1(dumpTables().at(t).table),
                QString::fromLatin1(dumpTables().at(t).columns), dumpRows(t, 2, 50), extra);
        };
        QTest::newRow("another table's insertion")
            << 1 << withExtra(1, {insertLine("rdb_streams", dumpRows(2, 1, 77).first())});
        QTest::newRow("ATTACH") << 1 << withExtra(1, {"ATTACH DATABASE '/tmp/x.db' AS x;"});
        // The line starts with a valid insertion for the right table, so looking at its beginning
        // alone would let the second statement through.
        QTest::newRow("DROP behind a value")
            << 1
            << withExtra(1,
                   {insertLine("rdb_channels", dumpRows(1, 1, 60).first()) +
                       " DROP TABLE rdb_channels;"});
        // The value list closes early with the right count of eleven, and the comment at the end
        // makes the line finish in '); like a normal insertion. Checks of the line's start and end
        // would both pass; only reading value by value finds the second statement.
        QTest::newRow("statement hidden in a value's end")
            << 1
            << withExtra(1,
                   {"INSERT INTO \"rdb_channels\" VALUES('61','1','n','d','e','u','c',"
                    "'20140101000000','0','0','0'); DROP TABLE rdb_channels; --');"});
        // The table has two columns, so the third value is one too many.
        QTest::newRow("wrong value count")
            << 4 << withExtra(4, {insertLine("relation_channel_sprachen", {"1", "2", "3"})});
        QTest::newRow("value without quotes")
            << 4 << withExtra(4, {"INSERT INTO \"relation_channel_sprachen\" VALUES(1,'2');"});
        QTest::newRow("another kind of statement")
            << 0 << withExtra(0, {"DELETE FROM rdb_stations;"});
        QTest::newRow("another table's creation")
            << 0 << withExtra(0, {"CREATE TABLE sys_val (key,value);"});
        // The COMMIT line is taken out and the last value never closes, so the reader reaches the
        // end of the text inside a value.
        QTest::newRow("unclosed value") << 2
                                        << QByteArray(withExtra(2, {}).replace("COMMIT;\r\n", "") +
                                               "INSERT INTO "
                                               "\"rdb_streams\" "
                                               "VALUES('1','x\r\n");
        QTest::newRow("no commit") << 3 << withExtra(3, {}).replace("COMMIT;\r\n", "");
        QTest::newRow("text after the commit")
            << 3 << QByteArray(withExtra(3, {}) + "DELETE FROM relation_channel_genre;\r\n");
        // The byte FF occurs nowhere in UTF-8, so the text cannot be decoded.
        QTest::newRow("not UTF-8") << 0 << QByteArray(withExtra(0, {}).replace("name", "n\xff"));
        QTest::newRow("empty text") << 2 << QByteArray();
        // The text itself is well formed and fails only when key 5 is inserted again. Rows are
        // already in the tables by then, so this case needs a rollback and not just a check
        // beforehand.
        QTest::newRow("a row the table refuses (same key twice)")
            << 2
            << tableText("rdb_streams", QString::fromLatin1(dumpTables().at(2).columns),
                   dumpRows(2, 2, 5) + dumpRows(2, 1, 5));
    }
    void refusedDumpChangesNothing()
    {
        QFETCH(int, table);
        QFETCH(QByteArray, text);
        const QStringList before = fillCatalogue();
        QCOMPARE(before.last(), QStringLiteral("20200101000000"));
        QList<Database::TableDump> dumps;
        for (int t = 0; t < dumpTables().size(); ++t) {
            const QString name = QString::fromLatin1(dumpTables().at(t).table);
            // The other tables get valid texts with new keys from 100 on and a later change time.
            // If one of them were kept, or DB_Time moved to 2024, the comparison at the end would
            // show it.
            dumps << Database::TableDump {name,
                t == table ? text
                           : tableText(name, QString::fromLatin1(dumpTables().at(t).columns),
                                 dumpRows(t, 4, 100, QStringLiteral("20240101000000")))};
        }
        QVERIFY(!db()->ImportTables(dumps, true));
        QCOMPARE(catalogue(), before);
    }

    void dumpTimeIsTheNewestFullChangeTime_data()
    {
        QTest::addColumn<QStringList>("changetimes");
        QTest::addColumn<QString>("expected");
        // Compared as text, "2015" is greater than "20140315120000", so a plain maximum would pick
        // it. Only stamps of 14 characters count.
        QTest::newRow("two full stamps")
            << QStringList {"20140101000000", "20140315120000", "2015"} << "20140315120000";
        // Without a full stamp the time becomes empty; the value from 1999 set beforehand does not
        // stay.
        QTest::newRow("none of 14 characters") << QStringList {"2015", ""} << "";
    }
    void dumpTimeIsTheNewestFullChangeTime()
    {
        QFETCH(QStringList, changetimes);
        QFETCH(QString, expected);
        db()->SetDBSettings(QStringLiteral("DB_Time"), QStringLiteral("19990101000000"), true);
        QList<QStringList> rows;
        for (int i = 0; i < changetimes.size(); ++i)
            rows << dumpRows(1, 1, i + 1, QStringLiteral("x")).first();
        // Index 7 is the change time, the eighth column of rdb_channels; the 'x' given to dumpRows
        // is only a filler until here.
        for (int i = 0; i < changetimes.size(); ++i)
            rows[i][7] = changetimes.at(i);
        const QByteArray text = tableText(
            QStringLiteral("rdb_channels"), QString::fromLatin1(dumpTables().at(1).columns), rows);
        QVERIFY(db()->ImportTables({{QStringLiteral("rdb_channels"), text}}, true));
        QCOMPARE(db()->GetDBSettings(QStringLiteral("DB_Time"), true), expected);
        // On its own it reads the same from the table.
        db()->SetDBSettings(QStringLiteral("DB_Time"), QStringLiteral("x"), true);
        // DB_Time was overwritten with 'x' just before, so the right value can only come from this
        // call reading the stored channels.
        QVERIFY(db()->UpdateDBDump());
        QCOMPARE(db()->GetDBSettings(QStringLiteral("DB_Time"), true), expected);
    }
};

VELMORA_TEST_MAIN(TableTextsTest)
#include "tst_tabletexts.moc"

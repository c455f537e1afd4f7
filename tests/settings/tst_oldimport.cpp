/*
 * Writes small radiofa.rdb and user_stations.rdb files into the old version's folder, runs
 * OldDataImport::doImport() and reads the tables back. The favourites file is a run of 32-bit
 * numbers, the stations file a run of tagged text records, and both are built here byte by byte.
 * Each test starts without the folder, with empty favourites and own stations and with four known
 * channels. The two file tests put a good file beside the one under test, so a refusal must also
 * keep out the good file's content. The last test calls the tag reader directly.
 */
#include "SettingsTestKit.h"
#include "TestMain.h"

#include "settings/OldDataImport.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

using namespace velmora::test;

namespace
{

// Builds the content of radiofa.rdb: four bytes for each number, lowest byte first on every host,
// so 10 becomes 0A 00 00 00.
QByteArray ints(const QList<qint32> &values)
{
    QByteArray bytes;
    for (qint32 v : values) {
        char le[4];
        qToLittleEndian(v, le);
        bytes.append(le, 4);
    }
    return bytes;
}

// Builds one station record, closed by <UDSe>. The name, homepage, K, US and F come back in the
// rows the tests expect; the other tags only hold filler. The tags are not escaped, so a test can
// put < or & into a name as it stands.
QByteArray record(const QByteArray &name, const QByteArray &stream,
    const QByteArray &homepage = "http://home.example/", const QByteArray &k = "3",
    const QByteArray &f = "2")
{
    return "<N>" + name + "</N><Id>9</Id><UH>" + homepage +
        "</UH><T>x</T><R>x</R><L>x</L>"
        "<S>x</S><K>" +
        k + "</K><IN>x</IN><US>" + stream + "</US><F>" + f + "</F><UDSe>";
}

} // namespace

// The old version's favourites and own stations: what each file gives, what refuses the whole
// import, and that a refused or failed import leaves the tables exactly as they were.
class TestOldDataImport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsTestKit> m_kit;

    static QString folder() { return OldDataImport::getOldPath(); }
    // The folder path ends in a slash, so the name is simply appended. QVERIFY returns from the
    // function it stands in, which is why this one returns void. The file is closed when it goes
    // out of scope, so its bytes are on hand before the import runs.
    static void writeFile(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(folder());
        QFile file(folder() + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Sorted by id, so the expected text does not depend on the order of the import.
    QString favourites() const
    {
        return m_kit->rows(QStringLiteral("select id from rdb_favoriten order by id"))
            .join(QLatin1Char(','));
    }
    // Sorted by row id, so the expected lists follow the order in which the stations were added.
    QStringList stations() const
    {
        return m_kit->rows(QStringLiteral("select name, homepage, genre_id, format_id, stream_url "
                                          "from rdb_user_stations order by id"));
    }

private Q_SLOTS:
    void initTestCase() { m_kit = std::make_unique<SettingsTestKit>(); }
    void cleanupTestCase() { m_kit.reset(); }
    void init()
    {
        QDir(folder()).removeRecursively();
        // A table name cannot be bound as a parameter, so it is joined into the statement.
        for (const char *table : {"rdb_favoriten", "rdb_user_stations", "rdb_channels"})
            m_kit->exec(QStringLiteral("delete from ") + QLatin1String(table));
        // The import takes over only favourites whose id is a known channel. 40 and 88, used in
        // the rows below, are left out of this list on purpose of the test.
        for (int id : {10, 20, 30, 77})
            m_kit->exec(QStringLiteral("insert into rdb_channels (id, name, changetime) values (?, "
                                       "'c', '20240101000000')"),
                {id});
        // A failed check returns from failedStatementRollsBack() before its own drop, and the
        // trigger would then disturb the tests that follow.
        m_kit->exec(QStringLiteral("drop trigger if exists fail_second"));
    }

    // Beside the desktop's per-user settings, never "/".
    void oldFolder()
    {
        QCOMPARE(folder(),
            QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
                QStringLiteral("/velmora-Player/"));
    }

    void favouritesFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("after");
        // A leading -1 marks pairs of an id and a second number: (10, 77) and (20, 88). 77 is a
        // known channel, so its absence from the result shows that the second number is not taken
        // for an id.
        QTest::newRow("paired") << ints({-1, 10, 77, 20, 88}) << "" << true << "10,20";
        QTest::newRow("plain") << ints({10, 20, 30}) << "" << true << "10,20,30";
        QTest::newRow("empty") << QByteArray() << "" << true << "";
        QTest::newRow("unknown id skipped") << ints({10, 40}) << "" << true << "10";
        QTest::newRow("duplicates once") << ints({20, 20, 10}) << "" << true << "10,20";
        QTest::newRow("existing stays single") << ints({10, 20}) << "10" << true << "10,20";
        // 4 + 3 bytes is no multiple of four, so the whole file is refused although its first
        // number is complete.
        QTest::newRow("7 bytes") << ints({10}) + QByteArray(3, 'x') << "30" << false << "30";
        // After the marker, 20 lacks its second number, and the complete pair (10, 77) is not
        // imported either.
        QTest::newRow("cut pair") << ints({-1, 10, 77, 20}) << "30" << false << "30";
        // Unlike an unknown id, which is skipped, a negative one refuses the file. Only the
        // leading -1 has a meaning.
        QTest::newRow("negative id") << ints({10, -5}) << "30" << false << "30";
        // The length is a multiple of four and each number reads as 168430090, which is positive,
        // so the size is what gets this file refused.
        QTest::newRow("2 MiB") << QByteArray(2 * 1024 * 1024, '\x0a') << "30" << false << "30";
    }
    // A refusal writes nothing from either file.
    void favouritesFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, before);
        QFETCH(bool, ok);
        QFETCH(QString, after);
        if (!before.isEmpty())
            m_kit->exec(
                QStringLiteral("insert into rdb_favoriten (id) values (?)"), {before.toInt()});
        writeFile(QStringLiteral("radiofa.rdb"), bytes);
        // A good record beside every favourites file: it must arrive when the import succeeds and
        // stay out when radiofa.rdb is refused.
        writeFile(QStringLiteral("user_stations.rdb"), record("Eins", "http://a.example/s"));
        const OldDataImport::Outcome outcome = OldDataImport::doImport();
        QCOMPARE(outcome.ok, ok);
        QCOMPARE(favourites(), after);
        QCOMPARE(stations().size(), ok ? 1 : 0);
        if (!ok) {
            QCOMPARE(outcome.file, QStringLiteral("radiofa.rdb"));
            QVERIFY(!outcome.reason.isEmpty());
        }
    }

    void ownStationsFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("skipped");
        QTest::newRow("two records")
            << record("Eins", "http://a.example/s") + record("Zwei", "https://b.example/") << true
            << QStringList({"Eins|http://home.example/|3|2|http://a.example/s",
                   "Zwei|http://home.example/|3|2|https://b.example/"})
            << 0;
        // A piece with no <N> at all is passed over without being counted in skipped, and the
        // record after it is still read.
        QTest::newRow("piece without N")
            << QByteArray("<US>http://x/</US><UDSe>") + record("Eins", "http://a/") << true
            << QStringList({"Eins|http://home.example/|3|2|http://a/"}) << 0;
        QTest::newRow("< and & kept")
            << record("A & <B>", "http://a/?x=1&y=2") << true
            << QStringList({"A & <B>|http://home.example/|3|2|http://a/?x=1&y=2"}) << 0;
        // Reading stops at the zero byte, so "Zwei" is neither imported nor counted.
        QTest::newRow("zero byte ends the text")
            << record("Eins", "http://a/") + QByteArray(1, '\0') + record("Zwei", "http://b/")
            << true << QStringList({"Eins|http://home.example/|3|2|http://a/"}) << 0;
        QTest::newRow("Latin-1") << record("Caf\xe9", "http://a/") << true
                                 << QStringList(
                                        {QStringLiteral("Café|http://home.example/|3|2|http://a/")})
                                 << 0;
        // Empty numbers are stored as 0 and an empty homepage stays empty, whereas an empty name
        // refuses the file further down.
        QTest::newRow("empty K and F") << record("Eins", "http://a/", "", "", "") << true
                                       << QStringList({"Eins||0|0|http://a/"}) << 0;
        QTest::newRow("control characters dropped")
            << record("Ei\x01ns\n", "http://a/\t") << true
            << QStringList({"Eins|http://home.example/|3|2|http://a/"}) << 0;
        // An mms address costs only its own record, and this is the one case here that raises
        // skipped.
        QTest::newRow("mms skipped and counted")
            << record("Eins", "mms://a/") + record("Zwei", "http://b/") << true
            << QStringList({"Zwei|http://home.example/|3|2|http://b/"}) << 1;
        QTest::newRow("SQL in the name stays text")
            << record("x'); DROP TABLE rdb_channels;--", "http://a/") << true
            << QStringList({"x'); DROP TABLE rdb_channels;--|http://home.example/|3|2|http://a/"})
            << 0;
        // An opened <N> that is never closed refuses the import, unlike the piece without any <N>
        // above.
        QTest::newRow("missing closing tag")
            << QByteArray("<N>Eins<UH>h</UH><K>1</K><US>http://a/</US><F>1</F><UDSe>") << false
            << QStringList() << 0;
        QTest::newRow("reversed tags")
            << QByteArray("</N>Eins<N><UH>h</UH><K>1</K><US>http://a/</US><F>1</F><UDSe>") << false
            << QStringList() << 0;
        QTest::newRow("empty name") << record("", "http://a/") << false << QStringList() << 0;
        QTest::newRow("K not a number")
            << record("Eins", "http://a/", "h", "x") << false << QStringList() << 0;
        QTest::newRow("name too long")
            << record(QByteArray(256, 'n'), "http://a/") << false << QStringList() << 0;
    }
    void ownStationsFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QStringList, rows);
        QFETCH(int, skipped);
        // A good favourite beside every stations file: id 10 must be missing afterwards when
        // user_stations.rdb is refused.
        writeFile(QStringLiteral("radiofa.rdb"), ints({10}));
        writeFile(QStringLiteral("user_stations.rdb"), bytes);
        const OldDataImport::Outcome outcome = OldDataImport::doImport();
        QCOMPARE(outcome.ok, ok);
        QCOMPARE(stations(), rows);
        QCOMPARE(outcome.skipped, skipped);
        QCOMPARE(favourites(), ok ? QStringLiteral("10") : QString());
        // The four channels from init() are still there, also after the row whose name contains a
        // DROP TABLE.
        QCOMPARE(m_kit->scalar(QStringLiteral("select count(*) from rdb_channels")).toInt(), 4);
        if (!ok)
            QCOMPARE(outcome.file, QStringLiteral("user_stations.rdb"));
    }

    // The same files twice: the second run adds nothing.
    void secondImportAddsNothing()
    {
        writeFile(QStringLiteral("radiofa.rdb"), ints({10, 20}));
        writeFile(QStringLiteral("user_stations.rdb"),
            record("Eins", "http://a/") + record("Zwei", "http://b/"));
        OldDataImport::Outcome first = OldDataImport::doImport();
        QVERIFY(first.ok);
        QCOMPARE(first.stationsAdded, 2);
        QCOMPARE(first.favouritesAdded, 2);
        // Both files are unchanged, so every station and favourite in them is already in the
        // tables.
        OldDataImport::Outcome second = OldDataImport::doImport();
        QVERIFY(second.ok);
        QCOMPARE(second.stationsAdded, 0);
        QCOMPARE(second.favouritesAdded, 0);
        QCOMPARE(stations().size(), 2);
        QCOMPARE(favourites(), QStringLiteral("10,20"));
    }

    // No folder, or only one file: what there is goes in, nothing is refused.
    void missingFiles()
    {
        // init() has removed the folder, so this run finds neither file.
        QVERIFY(OldDataImport::doImport().ok);
        QCOMPARE(favourites(), QString());
        writeFile(QStringLiteral("radiofa.rdb"), ints({30}));
        QVERIFY(OldDataImport::doImport().ok);
        QCOMPARE(favourites(), QStringLiteral("30"));
    }

    // A statement failing halfway: both tables stay byte for byte as they were.
    void failedStatementRollsBack()
    {
        m_kit->exec(QStringLiteral("insert into rdb_favoriten (id) values (30)"));
        m_kit->exec(QStringLiteral(
            "insert into rdb_user_stations (name, stream_url) values ('Alt', 'http://alt/')"));
        // Counts the rows before each insert: with "Alt" stored, "Eins" sees 1 and goes in, then
        // "Zwei" sees 2 and is aborted. The import thus fails with part of its work already done.
        m_kit->exec(QStringLiteral("create trigger fail_second before insert on rdb_user_stations "
                                   "when (select count(*) from rdb_user_stations) >= 2 "
                                   "begin select raise(abort, 'refused'); end"));
        // All columns are read, so a changed value in an existing row would show as well as an
        // added or lost row.
        const QStringList favBefore =
            m_kit->rows(QStringLiteral("select * from rdb_favoriten order by id"));
        const QStringList stBefore =
            m_kit->rows(QStringLiteral("select * from rdb_user_stations order by id"));
        writeFile(QStringLiteral("radiofa.rdb"), ints({10, 20}));
        writeFile(QStringLiteral("user_stations.rdb"),
            record("Eins", "http://a/") + record("Zwei", "http://b/"));
        const OldDataImport::Outcome outcome = OldDataImport::doImport();
        QVERIFY(!outcome.ok);
        QCOMPARE(m_kit->rows(QStringLiteral("select * from rdb_favoriten order by id")), favBefore);
        QCOMPARE(
            m_kit->rows(QStringLiteral("select * from rdb_user_stations order by id")), stBefore);
        m_kit->exec(QStringLiteral("drop trigger fail_second"));
    }

    void tagFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "<N>abc</N>" << true << "abc";
        // An empty tag counts as found; the return value, not an empty text, tells it from a
        // missing one.
        QTest::newRow("empty") << "<N></N>" << true << "";
        QTest::newRow("no opening") << "abc</N>" << false << "";
        QTest::newRow("no closing") << "<N>abc" << false << "";
        // Both tags are present, but the closing one has to come after the opening one.
        QTest::newRow("reversed") << "</N>abc<N>" << false << "";
        QTest::newRow("case counts") << "<n>abc</n>" << false << "";
    }
    void tagFromString()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(QString, value);
        QString out;
        QCOMPARE(OldDataImport::TagFromString(text, QStringLiteral("N"), &out), found);
        // The output text is compared only for a found tag; nothing is asked of it otherwise.
        if (found)
            QCOMPARE(out, value);
    }
};

VELMORA_TEST_MAIN(TestOldDataImport)
#include "tst_oldimport.moc"

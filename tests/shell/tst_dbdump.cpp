/*
 * Tests the catalogue dump from both ends: fetching and importing one at start-up, and producing
 * one that a client can import again. The helpers build a dump in layers, from table texts to
 * named members, to a zip archive, to the enciphered file, and a refused case usually spoils just
 * one layer. Before each test the service is made fresh and a small catalogue with an empty time
 * stamp is loaded, so that a download is due. The outcome is judged by the start-up signal, by the
 * requests the service saw and by comparing snapshots of the tables.
 */
#include "DumpTexts.h"
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "core/PlayerHelpers.h"
#include "service/cInternet.h"
#include "shell/DbDump.h"
#include "shell/DumpArchive.h"
#include "store/CBlowFish.h"
#include "store/SettingsCodec.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

using namespace velmora::test;

namespace
{

using Members = QList<QPair<QString, QByteArray>>;

// The clock handed to DbDump, so the age of a stamp does not depend on the day the test runs.
const QDateTime Now = QDateTime(QDate(2026, 3, 1), QTime(12, 0));

// `t` is an index into dumpTables() and must lie within it; the members of a dump are named after
// their tables.
QString memberName(int t)
{
    return QString::fromLatin1(dumpTables().at(t).table) + QStringLiteral(".sql");
}

// A valid table text of `rows` rows, lengthened with empty lines (which a table text may hold)
// to exactly `size` bytes.
QByteArray member(int t, int rows, qint64 size, const QString &changetime = QString())
{
    // The ids begin at 1000, which is how validDumpReplacesTheCatalogue() recognises rows that
    // came from the dump.
    QList<QStringList> values = dumpRows(t, rows, 1000, changetime);
    // Gives one middle row of the second table a later change time than all the others, so a test
    // can tell whether the newest time was looked for across rows and tables.
    if (t == 1 && rows > 1)
        values[1][7] = QStringLiteral("20250315120000");
    QByteArray text = tableText(QString::fromLatin1(dumpTables().at(t).table),
        QString::fromLatin1(dumpTables().at(t).columns), values);
    // A text already longer than `size` is left as it is.
    if (text.size() < size)
        text.append(QByteArray(size - text.size(), '\n'));
    return text;
}

// By default each member has the smallest accepted size, so taking off a single byte is enough to
// have the dump refused.
Members validMembers(qint64 size = DumpArchive::MinMemberBytes)
{
    Members out;
    for (int t = 0; t < dumpTables().size(); ++t)
        out << qMakePair(memberName(t), member(t, 3, size, QStringLiteral("20250101000000")));
    return out;
}

// An error is only logged, and the caller gets whatever create() left in the array.
QByteArray zipOf(const Members &members)
{
    QByteArray archive;
    QString error;
    if (!DumpArchive::create(members, &archive, &error))
        qWarning() << "test archive:" << error;
    return archive;
}

// An archive whose third member inflates to `inflated` bytes of line feeds, written in pieces so
// that the test itself never holds them.
QByteArray bombArchive(qint64 inflated)
{
    QByteArray archive;
    QBuffer buffer(&archive);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    // The bomb keeps the valid names and number of members, so it differs from a good dump only in
    // what the third one holds.
    const Members valid = validMembers();
    for (int t = 0; t < valid.size(); ++t) {
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(valid.at(t).first), nullptr, 0, Z_DEFLATED,
            Z_DEFAULT_COMPRESSION);
        if (t != 2) {
            file.write(valid.at(t).second);
        } else {
            // One piece is 1 MiB, so 512 MiB takes 512 writes of the same buffer. A size that is
            // no multiple of it is rounded up to the next piece.
            const QByteArray piece(1 << 20, '\n');
            for (qint64 done = 0; done < inflated; done += piece.size())
                file.write(piece);
        }
        file.close();
    }
    zip.close();
    return archive;
}

// Enciphers with a key of the test's choice, which must hold at least 16 bytes because the cipher
// reads that many from it.
QByteArray encipheredWith(const QByteArray &key, const QByteArray &archive)
{
    QByteArray buffer = archive;
    // The cipher works on blocks of 8 bytes. An archive of 21 bytes leaves 5 over and gets 3 zero
    // bytes, making 24; one that already fits gets none.
    if (buffer.size() % 8)
        buffer.append(8 - buffer.size() % 8, '\0');
    CBlowFish cipher(reinterpret_cast<const unsigned char *>(key.constData()), 16, SBlock(0, 0));
    cipher.Encrypt(reinterpret_cast<unsigned char *>(buffer.data()),
        reinterpret_cast<unsigned char *>(buffer.data()), ulong(buffer.size()), CBlowFish::ECB);
    return buffer;
}

// Uses the program's own enciphering, so the importer can read the result; encipheredWith() makes
// the counterpart it cannot.
QByteArray dumpFile(const QByteArray &archive)
{
    return SettingsCodec::encipherRaw(archive);
}

// The highest resident memory of the process so far, in kB.
qint64 peakKb()
{
    // The kernel's high-water mark does not fall when memory is freed, so a difference of two
    // readings shows growth beyond the earlier peak.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // From "VmHWM:    10240 kB" the label of 6 characters is cut, the blanks are trimmed and
        // the first word gives 10240.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

} // namespace

// One environment serves all the tests. init() renews the service and the catalogue, but a test
// that changes another setting, such as the version, has to put it back itself.
class DbDumpTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;

    QString version() const
    {
        return ServiceTestEnvironment::setting(QStringLiteral("DB_VERSION"));
    }
    // The version is read from the settings on each call, so the path follows the setting; version
    // 12 would give dump_12.zip.
    QByteArray downloadPath() const
    {
        return QStringLiteral("/download/db_dump/dump_%1.zip").arg(version()).toUtf8();
    }

    // The catalogue as the test left it before the dump: three rows per table and an old stamp.
    void fillCatalogue()
    {
        QList<Database::TableDump> dumps;
        for (int t = 0; t < dumpTables().size(); ++t)
            dumps << Database::TableDump {QString::fromLatin1(dumpTables().at(t).table),
                tableText(QString::fromLatin1(dumpTables().at(t).table),
                    QString::fromLatin1(dumpTables().at(t).columns), dumpRows(t, 3))};
        QVERIFY(Database::instance()->ImportTables(dumps, false));
        // An empty stamp counts as out of date, so the next getDBDump() asks the service.
        ServiceTestEnvironment::setSetting(QStringLiteral("DB_Time"), QString());
    }
    // A snapshot as text, table after table, with the time stamp as the last element;
    // producedDumpDeciphersAndImportsAgain() relies on that place.
    static QStringList catalogue()
    {
        QStringList all;
        for (const DumpTable &t : dumpTables())
            all << ServiceTestEnvironment::rows(
                QStringLiteral("select * from ") + QLatin1String(t.table));
        all << ServiceTestEnvironment::setting(QStringLiteral("DB_Time"));
        return all;
    }

    // Runs the start-up check to its signal; the number of signals seen.
    int runDump()
    {
        DbDump dump;
        dump.setClock([] { return Now; });
        // The spy has to be connected before getDBDump(), which may emit the signal before it
        // returns.
        QSignalSpy due(&dump, &DbDump::startupSynchronisationDue);
        dump.getDBDump();
        // A return of 0 means that no signal came within 20 seconds.
        if (!QTest::qWaitFor([&due] { return due.count() > 0; }, 20000))
            return 0;
        // Leaves time for a second signal, so a result of 1 means exactly one and not merely the
        // first.
        QTest::qWait(50);
        return int(due.count());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A short limit lets the case without an answer end within the time runDump() waits.
        cInternet::setTransferTimeout(2000);
        QVERIFY(!version().isEmpty());
    }

    void init()
    {
        env.freshService();
        fillCatalogue();
    }

    void validDumpReplacesTheCatalogue()
    {
        env.service.onPath(downloadPath(), ServiceAnswer::plain(dumpFile(zipOf(validMembers()))));
        QCOMPARE(runDump(), 1);
        QCOMPARE(env.service.requestsForPath(downloadPath()).size(), 1);
        QCOMPARE(ServiceTestEnvironment::rows("select id from rdb_stations"),
            QStringList({"1000", "1001", "1002"}));
        QCOMPARE(ServiceTestEnvironment::rows("select count(*) from relation_channel_sprachen"),
            QStringList({"3"}));
        // The stamp becomes the newest change time found in the dump: 15 March 2025 from the one
        // row changed in member(), not the 1 January of the other rows.
        QCOMPARE(ServiceTestEnvironment::setting(QStringLiteral("DB_Time")),
            QStringLiteral("20250315120000"));
    }

    void refusedDownloadsChangeNothing_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        Members shortMember = validMembers();
        // Drops one byte at the end, so the size is what gets this member refused.
        shortMember[4].second.chop(1);
        Members sixth = validMembers();
        // The extra member is itself a full-sized valid table text; only its presence is wrong.
        sixth << qMakePair(QStringLiteral("extra.sql"), member(0, 3, 500000));
        Members missing = validMembers();
        missing.removeAt(3);
        Members renamed = validMembers();
        renamed[0].first = QStringLiteral("RDB_STATIONS.sql");
        Members inFolder = validMembers();
        inFolder[0].first = QStringLiteral("dump/rdb_stations.sql");
        Members brokenFourth = validMembers();
        // Adds a row of three values just before the commit. The three tables ahead of it are
        // good, so the case shows that nothing of them stays when a later one fails.
        brokenFourth[3].second.replace("COMMIT;",
            "INSERT INTO \"relation_channel_genre\" "
            "VALUES('1','2','3');\r\nCOMMIT;");
        Members twice = validMembers();
        twice << twice.first();
        const QByteArray otherKey = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");

        QTest::newRow("a member of 499,999 bytes")
            << ServiceAnswer::plain(dumpFile(zipOf(shortMember)));
        QTest::newRow("a sixth member") << ServiceAnswer::plain(dumpFile(zipOf(sixth)));
        QTest::newRow("a member missing") << ServiceAnswer::plain(dumpFile(zipOf(missing)));
        QTest::newRow("a member named in capitals")
            << ServiceAnswer::plain(dumpFile(zipOf(renamed)));
        QTest::newRow("a member in a folder") << ServiceAnswer::plain(dumpFile(zipOf(inFolder)));
        QTest::newRow("a member twice") << ServiceAnswer::plain(dumpFile(zipOf(twice)));
        QTest::newRow("a broken row in the fourth table")
            << ServiceAnswer::plain(dumpFile(zipOf(brokenFourth)));
        QTest::newRow("the wrong key")
            << ServiceAnswer::plain(encipheredWith(otherKey, zipOf(validMembers())));
        QTest::newRow("not enciphered") << ServiceAnswer::plain(zipOf(validMembers()));
        // The body is a complete valid dump, so the status alone has to cause the refusal.
        QTest::newRow("404") << ServiceAnswer::withStatus(404, dumpFile(zipOf(validMembers())));
        QTest::newRow("empty body") << ServiceAnswer::plain(QByteArray());
        const QByteArray whole = dumpFile(zipOf(validMembers()));
        QTest::newRow("cut short") << ServiceAnswer::plain(whole).cutAfter(whole.size() / 2);
        QTest::newRow("no answer") << ServiceAnswer::noAnswer();
        QTest::newRow("larger than the limit") << ServiceAnswer::sized(DbDump::DownloadLimit + 8);
    }
    void refusedDownloadsChangeNothing()
    {
        QFETCH(ServiceAnswer, answer);
        const QStringList before = catalogue();
        env.service.onPath(downloadPath(), answer);
        // A refused download still gives the signal once, so the start-up goes on with the old
        // catalogue.
        QCOMPARE(runDump(), 1);
        // One request also means that a failed download is not tried again.
        QCOMPARE(env.service.requestsForPath(downloadPath()).size(), 1);
        QCOMPARE(catalogue(), before);
    }

    void zipBombIsRefusedWithinTheCap()
    {
        const QByteArray bomb = dumpFile(bombArchive(qint64(512) << 20));
        // The file must stay small although its content is huge, or it would not test the limit on
        // inflating.
        QVERIFY(bomb.size() < 2 * 1024 * 1024);
        const QStringList before = catalogue();
        env.service.onPath(downloadPath(), ServiceAnswer::plain(bomb));
        // Read after the bomb has been built, so the memory used for building it does not count as
        // growth.
        const qint64 peakBefore = peakKb();
        QCOMPARE(runDump(), 1);
        QCOMPARE(catalogue(), before);
        // Inflating the member whole would take 512 MiB; the reader stops at its cap.
        QVERIFY2(peakKb() - peakBefore < 300 * 1024,
            qPrintable(QStringLiteral("peak grew by %1 kB").arg(peakKb() - peakBefore)));
    }

    void youngCatalogueFetchesNothing_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<int>("requests");
        QTest::newRow("10 days old") << Now.addDays(-10).toString("yyyyMMddhhmmss") << 0;
        // The limit lies between these two rows: counted from 1 March 2026, a stamp of 14 February
        // is still young and one of 13 February leads to a download.
        QTest::newRow("15 days old") << Now.addDays(-15).toString("yyyyMMddhhmmss") << 0;
        QTest::newRow("16 days old") << Now.addDays(-16).toString("yyyyMMddhhmmss") << 1;
        // A stamp that is no date is treated like a missing one: the dump is fetched.
        QTest::newRow("unreadable") << QStringLiteral("soon") << 1;
        QTest::newRow("empty") << QString() << 1;
    }
    void youngCatalogueFetchesNothing()
    {
        QFETCH(QString, stamp);
        QFETCH(int, requests);
        ServiceTestEnvironment::setSetting(QStringLiteral("DB_Time"), stamp);
        // A 404 is enough here, since only the number of requests matters and not what is
        // imported.
        env.service.onPath(downloadPath(), ServiceAnswer::withStatus(404));
        DbDump dump;
        dump.setClock([] { return Now; });
        QSignalSpy due(&dump, &DbDump::startupSynchronisationDue);
        dump.getDBDump();
        if (requests == 0)
            QCOMPARE(due.count(), 1); // at once, before any event ran
        QVERIFY(QTest::qWaitFor([&due] { return due.count() > 0; }, 10000));
        QTest::qWait(50);
        QCOMPARE(due.count(), 1);
        QCOMPARE(env.service.requestsForPath(downloadPath()).size(), requests);
    }

    // The version becomes part of the download path and of the file name, so one with a slash must
    // stop both directions: no request goes out and createDBDump() returns false.
    void unusableVersionFetchesAndMakesNothing()
    {
        const QString saved = version();
        ServiceTestEnvironment::setSetting(QStringLiteral("DB_VERSION"), QStringLiteral("../8"));
        DbDump dump;
        dump.setClock([] { return Now; });
        QSignalSpy due(&dump, &DbDump::startupSynchronisationDue);
        dump.getDBDump();
        // Nothing is fetched, so the signal has already been given when getDBDump() returns.
        QCOMPARE(due.count(), 1);
        QVERIFY(!dump.createDBDump());
        ServiceTestEnvironment::setSetting(QStringLiteral("DB_VERSION"), saved);
        // Gives a request sent by mistake time to reach the service before the count is taken.
        QTest::qWait(100);
        QCOMPARE(env.service.requestCount(), 0);
    }

    void downloadWaitsForTheMainWindowsRequest()
    {
        // Test and DbDump share this pointer. Being a QPointer, it turns null by itself when the
        // request it holds is deleted.
        QPointer<cInternet> pending = new cInternet;
        DbDump dump(&pending);
        dump.setClock([] { return Now; });
        QSignalSpy due(&dump, &DbDump::startupSynchronisationDue);
        env.service.onPath(downloadPath(), ServiceAnswer::withStatus(404));
        // Has to be set up before getDBDump(), so that the first request goes away after 300 ms
        // and makes room for the download.
        QTimer::singleShot(300, [&pending] { delete pending.data(); });
        dump.getDBDump();
        QVERIFY(!pending.isNull()); // now the download's
        QVERIFY(QTest::qWaitFor([&due] { return due.count() > 0; }, 10000));
        // After the signal the pointer is free again, so another request can take its place.
        QVERIFY(pending.isNull());
    }

    void producedDumpDeciphersAndImportsAgain_data()
    {
        QTest::addColumn<bool>("publish");
        QTest::newRow("published") << true;
        QTest::newRow("no publishing folder") << false;
    }
    void producedDumpDeciphersAndImportsAgain()
    {
        QFETCH(bool, publish);
        QTemporaryDir publishDir;
        TestIniValues values;
        // The port is written along with the rest, so that the download at the end of the test
        // still reaches the test service.
        values.servicePort = env.service.port();
        if (publish)
            values.extra.insert(QStringLiteral("scanner/dump_publish_dir"), publishDir.path());
        env.data.writeIni(values);
        // load() returns an error text; an empty one means that the new settings were read.
        QCOMPARE(AppConfig::instance().load(), QString());

        // A catalogue large enough to make members of the size importers accept.
        QList<Database::TableDump> dumps;
        for (int t = 0; t < dumpTables().size(); ++t)
            dumps << Database::TableDump {QString::fromLatin1(dumpTables().at(t).table),
                tableText(QString::fromLatin1(dumpTables().at(t).table),
                    QString::fromLatin1(dumpTables().at(t).columns),
                    dumpRows(t, 600, 1, QStringLiteral("20250505050505"), 1000))};
        QVERIFY(Database::instance()->ImportTables(dumps, false));
        // Taken before the dump is made, as the measure for what a client must hold after
        // importing it.
        const QStringList produced = catalogue();

        DbDump producer;
        QVERIFY(producer.createDBDump());
        const QString name = DbDump::fileName(version());
        QFile local(PlayerHelpers::getPath(0) + name);
        QVERIFY(local.open(QIODevice::ReadOnly));
        const QByteArray file = local.readAll();
        QCOMPARE(file.size() % 8, 0);
        // Checks both ways: the copy exists when a folder is configured and is absent when none
        // is.
        QCOMPARE(QFile::exists(QDir(publishDir.path()).filePath(name)), publish);
        if (publish) {
            QFile published(QDir(publishDir.path()).filePath(name));
            QVERIFY(published.open(QIODevice::ReadOnly));
            QCOMPARE(published.readAll(), file);
        }
        // The count also shows that no temporary file was left beside the published one.
        QCOMPARE(QDir(publishDir.path()).entryList(QDir::Files).size(), publish ? 1 : 0);

        // The archive ends with its end record; behind it only the padding, at most 7 zero bytes.
        const QByteArray clear = SettingsCodec::decipherRaw(file);
        // Searched from the back, because the packed data before it could hold the same four bytes
        // by chance.
        const int end = int(clear.lastIndexOf(QByteArray("PK\x05\x06", 4)));
        QVERIFY(end > 0);
        // The end record has 22 fixed bytes, and the last two give the length of the comment after
        // it, low byte first. With the record at 1000 and no comment, the archive ends at 1022 and
        // two zero bytes fill it up to 1024.
        const int comment = uchar(clear.at(end + 20)) | (uchar(clear.at(end + 21)) << 8);
        const QByteArray padding = clear.mid(end + 22 + comment);
        QVERIFY(padding.size() <= 7);
        QCOMPARE(padding, QByteArray(padding.size(), '\0'));

        // Served to a client with an older catalogue, it replaces it with the produced one.
        fillCatalogue();
        // Makes sure that the catalogue really differs first; otherwise the final comparison would
        // hold even without an import.
        QVERIFY(catalogue() != produced);
        env.service.onPath(downloadPath(), ServiceAnswer::plain(file));
        QCOMPARE(runDump(), 1);
        QStringList expected = produced;
        // The tables must equal the snapshot, but the stamp does not travel with them: the client
        // takes it from the newest change time in the dump.
        expected.last() = QStringLiteral("20250505050505");
        QCOMPARE(catalogue(), expected);
    }
};

VELMORA_TEST_MAIN(DbDumpTest)
#include "tst_dbdump.moc"

/*
 * Checks the one store object that Database::instance() hands out, and that
 * PlayerHelpers::getPath() takes its folders from settings kept in that store. initTestCase() has
 * to come first: it makes the data folder, loads the configuration and hands over the credentials
 * before a test asks for the instance. After that the tests share the same open store, so each row
 * of folderSettings() writes its own starting value and depends on no earlier row.
 */
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "core/PlayerHelpers.h"
#include "store/Database.h"
#include "store/MemoryCredentialStore.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <memory>

using velmora::test::TestDataDir;

// The process-wide store: its file in the user data folder, Qt's default connection, and the
// folder settings of the path helpers, which it serves once it is open.
class InstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
        // Must come before the first Database::instance() in this program. Only the address is
        // handed over.
        Database::setInstanceCredentialStore(&m_credentials);
    }

    void storeFileIsInTheUserDataFolder()
    {
        Database *db = Database::instance();
        QCOMPARE(Database::instance(), db);
        const QString expected =
            PlayerHelpers::getPath(PlayerHelpers::UserDataPath) + QStringLiteral("vl_db.db");
        QCOMPARE(db->fileName(), expected);
        QVERIFY(db->isOpen());
        QVERIFY(QFile::exists(expected));
        // Code that names no connection reaches the same file on the GUI thread.
        QCOMPARE(QSqlDatabase::database().databaseName(), expected);
        // Without a connection argument QSqlQuery takes Qt's default one; the count succeeds only
        // if the table sys_val is there.
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("select count(*) from sys_val")));
    }

    void folderSettings_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("storedAfter");
        const QString organisation = PlayerHelpers::organisationFolder();
        const QString home = QDir::homePath();
        // An empty value and a single character both count as unset: getPath() answers with the
        // default folder and also saves it, so `storedAfter` differs from `stored`.
        QTest::newRow("recordings unset")
            << 2 << "AUFNAHME_ORDNER"
            << "" << organisation + "/Aufnahmen/" << organisation + "/Aufnahmen/";
        QTest::newRow("recordings one character")
            << 2 << "AUFNAHME_ORDNER"
            << "/" << organisation + "/Aufnahmen/" << organisation + "/Aufnahmen/";
        // The cleaning touches the answer alone: "/rec//" comes back as "/rec/", while the setting
        // keeps both slashes.
        QTest::newRow("recordings cleaned")
            << 2 << "AUFNAHME_ORDNER" << home + "/rec//" << home + "/rec/" << home + "/rec//";
        QTest::newRow("recordings non-ascii")
            << 2 << "AUFNAHME_ORDNER" << home + QString::fromUtf8("/Mitschnitte Ü")
            << home + QString::fromUtf8("/Mitschnitte Ü/")
            << home + QString::fromUtf8("/Mitschnitte Ü");
        QTest::newRow("podcasts unset")
            << 1 << "PODCAST_ORDNER"
            << "" << organisation + "/Podcasts/" << organisation + "/Podcasts/";
        QTest::newRow("podcasts set")
            << 1 << "PODCAST_ORDNER" << home + "/pc" << home + "/pc/" << home + "/pc";
    }

    void folderSettings()
    {
        QFETCH(int, kind);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QFETCH(QString, storedAfter);
        Database *db = Database::instance();
        QVERIFY(db->SetDBSettings(key, stored, false));
        QCOMPARE(PlayerHelpers::getPath(kind), expected);
        // The folder has to exist once getPath() has returned; this function never creates it.
        QVERIFY(QDir(expected).exists());
        QCOMPARE(db->GetDBSettings(key, false), storedAfter);
        // The folders are plain settings.
        QSqlQuery q;
        q.prepare(QStringLiteral("select value from sys_val where key=?"));
        q.addBindValue(key);
        // value() may be read only after next() has moved onto a row.
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), storedAfter);
    }

private:
    std::unique_ptr<TestDataDir> m_data;
    // Outlives the store, which lives to the end of the program.
    static MemoryCredentialStore m_credentials;
};

MemoryCredentialStore InstanceTest::m_credentials;

VELMORA_TEST_MAIN(InstanceTest)
#include "tst_instance.moc"

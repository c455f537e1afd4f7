/*
 * Runs the store's Database against a new database file for each test and checks what callers rely
 * on: votes, cloud figures, list change signals, podcast plays, settings and SQLite connections.
 * init() supplies the file and the credential store; Database objects built on them are locals, so
 * they are gone before the next init() replaces what they point to. Several tests call in from a
 * second thread. Signals for such calls arrive through the GUI thread's event loop, so a test has
 * to run that loop (qWait, QTRY_COMPARE, QSignalSpy::wait) before it counts them.
 */
#include "ListChangeSpy.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "store/Database.h"
#include "store/MemoryCredentialStore.h"
#include "store/SqlConnection.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>

#include <memory>

using velmora::test::TempDatabase;
using velmora::test::TestDataDir;

class DatabaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The directory is in place before load() runs. A failed comparison in initTestCase()
        // makes Qt Test skip the test methods.
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
    }

    void init()
    {
        // The new object is built before the assignment destroys the previous test's one, so two
        // temporary databases exist for a moment.
        m_file = std::make_unique<TempDatabase>();
        m_credentials = std::make_unique<MemoryCredentialStore>();
    }

    // A vote for an id counts once per Database object: the second call for 5 returns false while
    // 6 is still free. The inner block destroys the first object, and a new one on the same file
    // accepts 5 again, so an earlier run's vote must not block a later one.
    void votesCountOncePerRun()
    {
        {
            Database db(m_file->path(), m_credentials.get());
            QVERIFY(db.SetChannelBewertet(5));
            QVERIFY(!db.SetChannelBewertet(5));
            QVERIFY(db.SetChannelBewertet(6));
            // Podcasts keep a list of their own.
            QVERIFY(db.SetPodcastBewertet(5));
            QVERIFY(!db.SetPodcastBewertet(5));
        }
        Database restarted(m_file->path(), m_credentials.get());
        QVERIFY(restarted.SetChannelBewertet(5));
    }

    void cloudFiguresStartUnknown()
    {
        Database db(m_file->path(), m_credentials.get());
        QString quota, used, planned;
        db.GetCloudStatus(quota, used, planned);
        // Unknown is the text "-1", which a caller can tell from the empty figures that
        // SetCloudStatus() also stores.
        QCOMPARE(quota, QStringLiteral("-1"));
        QCOMPARE(used, QStringLiteral("-1"));
        QCOMPARE(planned, QStringLiteral("-1"));
        QVERIFY(db.cloudPromptAllowed);
        QVERIFY(db.lastCloudScheduledUpdate.isNull());
        QVERIFY(db.lastCloudReadyUpdate.isNull());
        QVERIFY(db.lastWebsearchTime.isNull());
    }

    void emptyQuotaStoresFiguresWithoutLookingAtTheUser()
    {
        Database db(m_file->path(), m_credentials.get());
        QVERIFY(db.SetDBSettings(
            QStringLiteral("CFG_Internet_cloud_user"), QStringLiteral("neu"), true));
        // Both times are set so that a reset would show. The user setting is new to the store,
        // which resets them when a quota is given; with an empty quota the call stores the three
        // empty figures, emits its signal once and leaves the times alone.
        db.lastCloudScheduledUpdate = QDateTime::currentDateTime();
        db.lastCloudReadyUpdate = QDateTime::currentDateTime();
        QSignalSpy changed(&db, &Database::cloudStatusChanged);
        db.SetCloudStatus(QString(), QString(), QString());
        QCOMPARE(changed.count(), 1);
        QString quota, used, planned;
        db.GetCloudStatus(quota, used, planned);
        QCOMPARE(quota, QString());
        QCOMPARE(used, QString());
        QCOMPARE(planned, QString());
        QVERIFY(!db.lastCloudScheduledUpdate.isNull());
        QVERIFY(!db.lastCloudReadyUpdate.isNull());
    }

    void newCloudUserMakesListsDueAtOnce()
    {
        Database db(m_file->path(), m_credentials.get());
        QVERIFY(db.SetDBSettings(
            QStringLiteral("CFG_Internet_cloud_user"), QStringLiteral("anna"), true));
        db.SetCloudStatus(QStringLiteral("100"), QStringLiteral("10"), QStringLiteral("5"));
        // Set after the first SetCloudStatus(), which has already met "anna", so the next call
        // sees an unchanged user.
        db.lastCloudScheduledUpdate = QDateTime::currentDateTime();
        db.lastCloudReadyUpdate = QDateTime::currentDateTime();

        // The same user again keeps the times.
        db.SetCloudStatus(QStringLiteral("100"), QStringLiteral("11"), QStringLiteral("5"));
        QVERIFY(!db.lastCloudScheduledUpdate.isNull());

        QVERIFY(db.SetDBSettings(
            QStringLiteral("CFG_Internet_cloud_user"), QStringLiteral("bert"), true));
        // By the end of this call both times are null again, because the user went from "anna" to
        // "bert"; the new figures are stored as well.
        db.SetCloudStatus(QStringLiteral("200"), QStringLiteral("0"), QStringLiteral("0"));
        QVERIFY(db.lastCloudScheduledUpdate.isNull());
        QVERIFY(db.lastCloudReadyUpdate.isNull());
        QString quota, used, planned;
        db.GetCloudStatus(quota, used, planned);
        QCOMPARE(quota, QStringLiteral("200"));
    }

    void announcementsReachTheirSignals()
    {
        Database db(m_file->path(), m_credentials.get());
        QSignalSpy recording(&db, &Database::updateRecording);
        QSignalSpy eq(&db, &Database::EQ_SettingsChanged);
        db.RecordingChanged(42);
        db.EQSettingsChanged();
        QCOMPARE(recording.count(), 1);
        QCOMPARE(eq.count(), 1);
    }

    void burstOfRefreshRequestsEndsInOneRefresh()
    {
        Database db(m_file->path(), m_credentials.get());
        QSignalSpy due(&db, &Database::listsChanged);
        QElapsedTimer clock;
        clock.start();
        // Three requests go out at about 0, 1000 and 2000 ms. They have to end in a single signal,
        // timed from the last of them.
        db.prepareUpdateModels();
        QTest::qWait(1000);
        // A writer on another thread calls straight in; the request is handed to the GUI thread.
        QThread *writer = QThread::create([&db]() { db.prepareUpdateModels(); });
        writer->start();
        // wait() blocks the GUI thread without running its event loop, so the writer's request is
        // taken up in the qWait() that follows.
        QVERIFY(writer->wait(5000));
        delete writer;
        QTest::qWait(1000);
        const qint64 last = clock.elapsed();
        db.prepareUpdateModels();
        QVERIFY(due.wait(15000));
        const qint64 fired = clock.elapsed();
        // Measured from the last request. A delay counted from the first one would end about 2000
        // ms sooner and miss this bound.
        QVERIFY2(fired - last >= 4900, qPrintable(QString::number(fired - last)));
        // Gives a second, unwanted signal half a second to show up before the count.
        QTest::qWait(500);
        QCOMPARE(due.count(), 1);
        QCOMPARE(due.at(0).at(0).value<Database::Lists>(), Database::Lists::WishLists);
    }

    void listChangesAreAnnouncedOnTheGuiThread()
    {
        Database db(m_file->path(), m_credentials.get());
        velmora::test::ListChangeSpy shown(&db);
        velmora::test::ListChangeSpy rows(&db, Database::Lists::ShownRows);
        db.announceListsChanged();
        // On the GUI thread the signal is emitted inside the call, so the count is right without
        // running the event loop.
        QCOMPARE(shown.count(), 1);
        std::unique_ptr<QThread> writer(QThread::create([&db]() {
            db.announceListsChanged(Database::Lists::ShownRows);
            db.announceListsChangedShortly();
        }));
        writer->start();
        QVERIFY(writer->wait(5000));
        QCOMPARE(rows.count(), 0); // handed to the GUI thread, not emitted on the writer
        QTRY_COMPARE(rows.count(), 1);
        // One signal is from the direct call above, the other from announceListsChangedShortly()
        // on the writer.
        QTRY_COMPARE(shown.count(), 2);
        QVERIFY(shown.allOnOwnThread());
        QVERIFY(rows.allOnOwnThread());
    }

    void podcastPlaysAreQueued()
    {
        Database db(m_file->path(), m_credentials.get());
        db.AddPodcastUsage(7);
        // The same podcast again adds a second row; plays are not merged by id.
        db.AddPodcastUsage(7);
        QSqlQuery q(db.connection());
        QVERIFY(q.exec(QStringLiteral("select podcast_id from podcast_usage")));
        int rows = 0;
        while (q.next()) {
            QCOMPARE(q.value(0).toInt(), 7);
            ++rows;
        }
        QCOMPARE(rows, 2);
    }

    void uncachedPodcastIsNotInTheCache()
    {
        Database db(m_file->path(), m_credentials.get());
        QCOMPARE(db.GetPodcastFromHash(3), nullptr);
    }

    void eachThreadGetsItsOwnConnectionUntilItEnds()
    {
        Database db(m_file->path(), m_credentials.get());
        const QString guiName = db.connection().connectionName();
        QString workerName;
        QString journal;
        // The worker fills these locals through references. They are read after wait() has
        // returned, so they need no lock.
        int busy = 0;
        bool sameTwice = false;
        QThread *worker = QThread::create([&]() {
            // The handle and the query are locals of the thread function and are released before
            // the thread ends. Qt expects no QSqlDatabase copy to be left when a connection is
            // removed.
            QSqlDatabase c = db.connection();
            workerName = c.connectionName();
            sameTwice = db.connection().connectionName() == workerName;
            QSqlQuery q(c);
            if (q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next())
                journal = q.value(0).toString();
            if (q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next())
                busy = q.value(0).toInt();
        });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        QVERIFY(!workerName.isEmpty());
        QVERIFY(workerName != guiName);
        QVERIFY(sameTwice);
        QCOMPARE(journal.toLower(), QStringLiteral("wal"));
        QCOMPARE(busy, SqlConnection::BusyTimeoutMs);
        // The thread's end took its connection with it.
        QVERIFY(!QSqlDatabase::contains(workerName));
        QVERIFY(QSqlDatabase::contains(guiName));
    }

    void twoStoresInOneProcessKeepApart()
    {
        TempDatabase other;
        Database a(m_file->path(), m_credentials.get());
        Database b(other.path(), m_credentials.get());
        // Both connections belong to the same thread, so the name has to differ by store as well
        // as by thread.
        QVERIFY(a.connection().connectionName() != b.connection().connectionName());
        QVERIFY(a.SetDBSettings(QStringLiteral("skin"), QStringLiteral("A"), false));
        QVERIFY(b.SetDBSettings(QStringLiteral("skin"), QStringLiteral("B"), false));
        QCOMPARE(a.GetDBSettings(QStringLiteral("skin"), false), QStringLiteral("A"));
        QCOMPARE(b.GetDBSettings(QStringLiteral("skin"), false), QStringLiteral("B"));
    }

    // The timer helper opens the file from its main thread through the same helper; the
    // connection stays open until the program ends, and the end is orderly.
    void threadConnectionOnTheMainThread()
    {
        QSqlDatabase c = SqlConnection::forThread(QStringLiteral("main-thread"), m_file->path());
        QVERIFY(c.isOpen());
        QSqlQuery q(c);
        QVERIFY(q.exec(QStringLiteral("select 1")));
        // Asking again with the same name and path on the same thread gives the open connection,
        // not a second one.
        QCOMPARE(SqlConnection::forThread(QStringLiteral("main-thread"), m_file->path())
                     .connectionName(),
            c.connectionName());
    }

private:
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<TempDatabase> m_file;
    // Database gets this as a raw pointer, so it has to outlive the objects built with it.
    std::unique_ptr<MemoryCredentialStore> m_credentials;
};

VELMORA_TEST_MAIN(DatabaseTest)
#include "tst_database.moc"

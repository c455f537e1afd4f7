/*
 * Drives fs_maintenance against temporary folders and a test store. The quota and order steps are
 * called directly on an object whose thread isn't started, so they are done before the checks
 * begin; the tests of parallel requests and of stopping use the real thread. Quota tests set up
 * two views of a recording, its files with size and age and its rows, and read the decision from
 * both and from captured log lines. init() empties the tables, but RecordingControl and
 * ServiceClock keep their state, so the arming test clears up after itself.
 */
#include "MessageCapture.h"
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "recording/RecordingControl.h"
#include "recording/cSendung.h"
#include "recording/fs_maintenance.h"
#include "service/ServiceClock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace velmora::test;

namespace
{

constexpr qint64 kLimitKiB = 5LL * 1048576; // the first choice, 5 GB

// A sparse file of `kib` KiB, last changed `ageDays` days ago: limits of gigabytes cost no disk.
bool makeFile(const QString &path, qint64 kib, int ageDays)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(kib * 1024))
        return false;
    // A fixed moment, so that files of the same age carry the very same time.
    static const QDateTime base(QDate(2026, 6, 1), QTime(12, 0));
    // Set last, since the resize would move the time again, and while the file is still open,
    // because setFileTime() needs an open file.
    return file.setFileTime(base.addDays(-ageDays), QFileDevice::FileModificationTime);
}

} // namespace

// The storage maintenance run: the disk quota, the queue of renewal orders, the limit on
// requests at once and the stop when the application closes.
class MaintenanceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceTestEnvironment> env;
    // Counts on through the tests, so no id is handed out twice; the fixed ids 60 to 63 of the
    // arming test lie below it.
    int m_nextId = 100;

    static void exec(const QString &sql) { ServiceTestEnvironment::exec(sql); }
    static QStringList rows(const QString &sql) { return ServiceTestEnvironment::rows(sql); }

    // A recording of `files` (full paths) in state `status`.
    int addRecording(const QStringList &files, bool heard, bool kept, int status = 2)
    {
        const int id = m_nextId++;
        exec(QStringLiteral("insert into pdb_sendungen (id, channel_id, sendung_id, datum, dauer, "
                            "status, schon_gehoert, geschuetzt, sendung_name) values (%1, 77, 0, "
                            "'2027-01-01T20:00:00', 60, %2, %3, %4, 'Aufnahme')")
                 .arg(id)
                 .arg(status)
                 .arg(heard ? 1 : 0)
                 .arg(kept ? 1 : 0));
        for (int i = 0; i < files.size(); ++i) {
            QSqlQuery q(Database::instance()->connection());
            q.prepare(QStringLiteral("insert into rel_sendungen_dateien (sendungen_id, dateiname, "
                                     "index_nr) values (?, ?, ?)"));
            q.addBindValue(id);
            q.addBindValue(files.at(i));
            q.addBindValue(i);
            // QVERIFY can't be used in a function that returns a value, so a failed insert is only
            // logged here.
            if (!q.exec())
                qWarning("file row not stored");
        }
        return id;
    }

    static void setLimit(const QString &choice)
    {
        ServiceTestEnvironment::setSetting(QStringLiteral("MaxFileSystemSpace"), choice);
    }

    static bool rowExists(int id)
    {
        return rows(QStringLiteral("select count(*) from pdb_sendungen where id = %1").arg(id)) ==
            QStringList("1");
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<ServiceTestEnvironment>();
        // With its timer stopped, the recording clock doesn't act by itself on the entries the
        // arming test puts there.
        RecordingControl::instance()->timer()->stop();
        ServiceTestEnvironment::setSetting("PlayerId", QStringLiteral("pid-1"));
        ServiceTestEnvironment::setSetting("SkinId", QStringLiteral("7"));
    }

    void init()
    {
        env->freshService();
        // Rules left in pdb_periodical_recording would add renewal orders to a later test and
        // upset its request count.
        for (const char *table : {"pdb_sendungen", "pdb_periodical_recording",
                 "pdb_group_recording", "rel_sendungen_dateien", "pdb_recording_settings"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
    }

    // --- the quota step -------------------------------------------------------------------------

    void noLimit_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("0") << "0";
        QTest::newRow("nothing") << "";
        QTest::newRow("7") << "7";
        QTest::newRow("-1") << "-1";
        QTest::newRow("no number") << "viel";
    }
    void noLimit()
    {
        QFETCH(QString, choice);
        QTemporaryDir folder;
        const QString big = folder.filePath("alt.mp3");
        // Listened to, unprotected and 90 GB large, this file would have to go under the 5 GB
        // limit, so its survival shows that none applied.
        QVERIFY(makeFile(big, 90LL * 1048576, 30));
        const int id = addRecording({big}, true, false);
        setLimit(choice);
        MessageCapture capture;
        fs_maintenance run(folder.path());
        run.run_FS_space_quota_handling();
        QVERIFY(QFileInfo::exists(big));
        QVERIFY(rowExists(id));
        const QStringList lines = capture.containing(QStringLiteral("FS maintenance:"));
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(2).contains(QStringLiteral("keine BEgrenzung angegeben")));
        QVERIFY(lines.at(0).startsWith(QStringLiteral("             FS maintenance")));
    }

    // Each file: "path,KiB,age in days,owner,state"; files with the same owner form one
    // recording; the state is h (listened), u (not yet listened), p (protected), r (recording
    // now); owner "-" is a file of no recording.
    void quota_data()
    {
        // `result` counts recordings, not files, with "No" for none; `sorry` and `problem` tell
        // whether those two log lines are expected. The limit in these rows is 5 * 1048576 =
        // 5242880 KiB.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("sorry");
        QTest::addColumn<bool>("problem");

        QTest::newRow("exactly at the limit")
            << QStringList {"a.mp3,5242880,30,A,h"} << QStringList {} << "No" << false << false;
        // 6001000 KiB in all. Without a.mp3 3001000 are left, below the limit, so b.mp3 stays
        // although it was listened to as well.
        QTest::newRow("oldest listened first")
            << QStringList {"a.mp3,3000000,30,A,h", "b.mp3,3000000,20,B,h", "c.mp3,1000,10,C,h"}
            << QStringList {"a.mp3"} << "1" << false << false;
        QTest::newRow("only unlistened ones left")
            << QStringList {"a.mp3,3000000,30,A,u", "b.mp3,3000000,20,B,u"} << QStringList {"a.mp3"}
            << "1" << true << false;
        QTest::newRow("listened ones go before unlistened older ones")
            << QStringList {"a.mp3,3000000,30,A,u", "b.mp3,3000000,20,B,h"} << QStringList {"b.mp3"}
            << "1" << false << false;
        QTest::newRow("everything protected")
            << QStringList {"a.mp3,3000000,30,A,p", "b.mp3,3000000,20,B,p"} << QStringList {}
            << "No" << false << true;
        // 6000100 KiB with the file of no recording. That file is the oldest and largest but no
        // candidate; dropping a.mp3 brings the sum to 4000100.
        QTest::newRow("a file of no recording counts but stays")
            << QStringList {"zeitversatz.tmp,4000000,40,-,-", "a.mp3,2000000,30,A,h",
                   "b.mp3,100,10,B,h"}
            << QStringList {"a.mp3"} << "1" << false << false;
        // The part that is 30 days old puts the whole recording ahead of y.mp3, although x_01.mp3
        // is younger. Two files vanish, yet the result is 1.
        QTest::newRow("a recording of two parts goes whole")
            << QStringList {"x_00.mp3,2000000,30,X,h", "y.mp3,2000000,25,Y,h",
                   "x_01.mp3,2000000,20,X,h"}
            << QStringList {"x_00.mp3", "x_01.mp3"} << "1" << false << false;
        // 6242880 less 1000000 is exactly 5242880, and b.mp3 still goes. A folder that starts out
        // at this size is left alone, as the first row shows: deleting begins only above the
        // limit, but once begun it goes on until the sum is below it.
        QTest::newRow("reaching exactly the limit deletes once more")
            << QStringList {"a.mp3,1000000,30,A,h", "b.mp3,4242880,20,B,h", "c.mp3,1000000,10,C,h"}
            << QStringList {"a.mp3", "b.mp3"} << "2" << false << false;
        QTest::newRow("a running recording stays")
            << QStringList {"a.mp3,4000000,30,A,r", "b.mp3,2000000,20,B,h"} << QStringList {"b.mp3"}
            << "1" << false << false;
        QTest::newRow("the subfolder of a series rule is walked")
            << QStringList {"Serie/01_Teil.mp3,4000000,30,A,h", "b.mp3,2000000,20,B,h"}
            << QStringList {"Serie/01_Teil.mp3"} << "1" << false << false;
        QTest::newRow("equal times: descending names")
            << QStringList {"a.mp3,3000000,30,A,h", "b.mp3,3000000,30,B,h"} << QStringList {"b.mp3"}
            << "1" << false << false;
    }
    void quota()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, deleted);
        QFETCH(QString, result);
        QFETCH(bool, sorry);
        QFETCH(bool, problem);
        QTemporaryDir folder;
        // Both maps are keyed by the owner letter. The paths of a recording keep the order of the
        // specs, which becomes the index_nr of its parts.
        QMap<QString, QStringList> owners;
        QMap<QString, QString> states;
        QStringList all;
        for (const QString &spec : files) {
            const QStringList f = spec.split(',');
            const QString path = folder.filePath(f.at(0));
            QVERIFY(makeFile(path, f.at(1).toLongLong(), f.at(2).toInt()));
            all << f.at(0);
            if (f.at(3) != "-") {
                owners[f.at(3)] << path;
                states[f.at(3)] = f.at(4);
            }
        }
        QMap<QString, int> ids;
        for (auto it = owners.begin(); it != owners.end(); ++it) {
            const QString state = states.value(it.key());
            // A running recording gets status 3 but is also marked as listened to and unprotected,
            // so that its status alone keeps it from being deleted.
            ids[it.key()] = addRecording(
                it.value(), state == "h" || state == "r", state == "p", state == "r" ? 3 : 2);
        }
        setLimit("1");
        MessageCapture capture;
        fs_maintenance run(folder.path());
        run.run_FS_space_quota_handling();

        for (const QString &name : all)
            QVERIFY2(QFileInfo::exists(folder.filePath(name)) != deleted.contains(name),
                qPrintable(name));
        // A row must vanish exactly when its files do. Looking at the first file is enough, as the
        // parts of a recording go together or not at all.
        for (auto it = owners.begin(); it != owners.end(); ++it) {
            const bool gone =
                deleted.contains(QDir(folder.path()).relativeFilePath(it.value().at(0)));
            QCOMPARE(rowExists(ids.value(it.key())), !gone);
        }
        // The inner quotes are part of the logged line. If that line is missing, value(0) below
        // gives an empty string, so the comparison fails instead of reading past the list.
        const QString expected = result == "No"
            ? QStringLiteral("\"No files deleted.\"")
            : QStringLiteral("\"%1 files deleted.\"").arg(result);
        QCOMPARE(capture.containing(QStringLiteral("FS maintenance: result = ")).value(0).trimmed(),
            QStringLiteral("FS maintenance: result = ") + expected);
        QCOMPARE(!capture.containing(QStringLiteral("FS maintenance: SORRY")).isEmpty(), sorry);
        QCOMPARE(!capture.containing(QStringLiteral("FS maintenance: PROBLEM")).isEmpty(), problem);
    }

    void nothingOutsideTheFolderIsDeleted()
    {
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("fremd.mp3");
        QVERIFY(makeFile(outside, 6000000, 50));
        // A link to it is neither counted nor followed.
        QVERIFY(QFile::link(outside, folder.filePath("link.mp3")));
        const int linked = addRecording({folder.filePath("link.mp3")}, true, false);
        // A recording with one part outside the folder is skipped whole.
        const QString inside = folder.filePath("teil_00.mp3");
        QVERIFY(makeFile(inside, 4000000, 40));
        const int split = addRecording({inside, outside}, true, false);
        const QString younger = folder.filePath("jung.mp3");
        QVERIFY(makeFile(younger, 2000000, 10));
        const int plain = addRecording({younger}, true, false);
        // The folder counts 4000000 + 2000000 = 6000000 KiB, which is over the limit. The older
        // recording is ruled out by its part outside, so the youngest file is the one to go.
        setLimit("1");
        fs_maintenance run(folder.path());
        run.run_FS_space_quota_handling();
        QVERIFY(QFileInfo::exists(outside));
        QVERIFY(QFileInfo::exists(inside));
        // exists() would follow the link to its target, so the link itself is asked for.
        QVERIFY(QFileInfo(folder.filePath("link.mp3")).isSymLink());
        QVERIFY(rowExists(linked));
        QVERIFY(rowExists(split));
        QVERIFY(!QFileInfo::exists(younger));
        QVERIFY(!rowExists(plain));
    }

    // The recordings were written under a path through a link (to the folder itself, or to a
    // folder above it such as a linked home), and the quota walks the same folder.
    void folderReachedThroughALink_data()
    {
        QTest::addColumn<bool>("linkAbove");
        QTest::newRow("the folder is a link") << false;
        QTest::newRow("a folder above it is a link") << true;
    }
    void folderReachedThroughALink()
    {
        QFETCH(bool, linkAbove);
        QTemporaryDir base;
        const QString real = base.filePath("real/Aufnahmen");
        QVERIFY(QDir().mkpath(real));
        // In the first row "link" points to real/Aufnahmen and is itself the folder. In the second
        // "home" points to real, and the folder is home/Aufnahmen, an ordinary name below a link.
        const QString folder = linkAbove ? base.filePath("home/Aufnahmen") : base.filePath("link");
        QVERIFY(QFile::link(
            linkAbove ? base.filePath("real") : real, linkAbove ? base.filePath("home") : folder));
        QVERIFY(makeFile(real + "/alt.mp3", 4000000, 30));
        QVERIFY(makeFile(real + "/neu.mp3", 2000000, 10));
        // The rows hold the path through the link, while the files were made under the real one.
        // Comparing a resolved path with the stored text would find no owner for them, and nothing
        // would be deleted.
        const int old = addRecording({folder + "/alt.mp3"}, true, false);
        const int young = addRecording({folder + "/neu.mp3"}, true, false);
        setLimit("1");
        fs_maintenance run(folder);
        run.run_FS_space_quota_handling();
        QVERIFY(!QFileInfo::exists(real + "/alt.mp3"));
        QVERIFY(!rowExists(old));
        QVERIFY(QFileInfo::exists(real + "/neu.mp3"));
        QVERIFY(rowExists(young));
    }

    // --- the renewal orders ---------------------------------------------------------------------

    void queueOfRenewalOrders()
    {
        // Rule 2 is of type 1 without a sendung_id and gives no order, while rule 4, of type 3,
        // needs none and goes by its keyword. An anzahl_teil of 6 leads to 30 days, 0 and 1 lead
        // to 7.
        exec("insert into pdb_periodical_recording (id, sendungen_id, eintrag_typ, sendung_id, "
             "anzahl_teil, stichwort, genre_id) values (1, 9, 1, 500, 0, '', 0), (2, 9, 1, 0, 0, "
             "'', 0), (3, 9, 2, 600, 6, 'Reihe', 0), (4, 0, 3, 0, 1, 'Jazz', 5)");
        // This step gets by without the recordings folder, so a path that doesn't exist will do.
        fs_maintenance run(QStringLiteral("/nonexistent"));
        run.run_check_periodical_recordings();
        QStringList got;
        for (const fs_maintenance::update_auftrag &o : run.orders())
            got << QStringLiteral("%1:%2:%3:%4:%5:%6")
                       .arg(o.id)
                       .arg(int(o.kind))
                       .arg(o.sendung_id)
                       .arg(o.stichwort)
                       .arg(o.anzahl_tage)
                       .arg(o.genre_id);
        QCOMPARE(got, (QStringList {"1:1:500::7:0", "3:2:600:Reihe:30:0", "4:3:0:Jazz:7:5"}));
    }

    void atMostThreeRequestsAtOnce_data()
    {
        QTest::addColumn<int>("orders");
        QTest::newRow("five orders") << 5;
        QTest::newRow("no rules") << 0;
    }
    void atMostThreeRequestsAtOnce()
    {
        QFETCH(int, orders);
        constexpr int kAnswerMs = 300;
        for (int i = 0; i < orders; ++i)
            exec(QStringLiteral("insert into pdb_periodical_recording (sendungen_id, eintrag_typ, "
                                "sendung_id, anzahl_teil, stichwort, genre_id) values (0, 1, %1, "
                                "0, '', 0)")
                     .arg(700 + i));
        // The orders fail on purpose: a 404 must not keep the run from sending the rest. The delay
        // holds requests open long enough to overlap.
        env->service.onRequest(
            QStringLiteral("UpdateSendungen"), ServiceAnswer::withStatus(404).delayed(kAnswerMs));
        env->service.onRequest(QStringLiteral("UpdateSkinDependSendungen"),
            ServiceAnswer::withStatus(404).delayed(kAnswerMs));
        QTemporaryDir folder;
        setLimit("0");

        auto *run = new fs_maintenance(folder.path());
        int most = 0;
        qint64 lastArrival = -1;
        qint64 finishedAt = -1;
        QElapsedTimer clock;
        QTimer sampler;
        sampler.setInterval(1);
        // The sampler fires in the test's thread, driven by the qWaitFor() below, and watches the
        // run from outside. Besides the orders there is one skin request, so 5 orders make 6
        // arrivals.
        connect(&sampler, &QTimer::timeout, this, [&] {
            most = std::max(most, run->activeRequests());
            if (lastArrival < 0 && env->service.requestCount() == orders + 1)
                lastArrival = clock.elapsed();
        });
        // The context object `this` lives in the test's thread, so the lambda runs there and
        // finishedAt needs no lock.
        connect(run, &QThread::finished, this, [&] { finishedAt = clock.elapsed(); });
        clock.start();
        sampler.start();
        run->start();
        QVERIFY(QTest::qWaitFor([&] { return finishedAt >= 0; }, 20000));
        sampler.stop();
        // finished() is emitted shortly before the thread has really ended; the object may be
        // deleted only after wait() has returned.
        QVERIFY(run->wait(5000));
        QCOMPARE(env->service.requests(QStringLiteral("UpdateSkinDependSendungen")).size(), 1);
        QCOMPARE(env->service.requests(QStringLiteral("UpdateSendungen")).size(), orders);
        QVERIFY2(most <= fs_maintenance::kMaxRequests, qPrintable(QString::number(most)));
        // With 5 orders the limit must really be reached, or a run that sends one request after
        // the other would pass too. Without rules there is a single request, so this can't be
        // asked.
        if (orders > 2)
            QCOMPARE(most, fs_maintenance::kMaxRequests);
        QCOMPARE(run->activeRequests(), 0);
        // The run ends only once the last answer has come back.
        QVERIFY(lastArrival >= 0);
        // The sampler may notice the last arrival late, which shortens the measured gap: 20 ms
        // late turns 300 into 280. The 50 ms allow for that.
        QVERIFY2(finishedAt - lastArrival >= kAnswerMs - 50,
            qPrintable(QStringLiteral("%1 %2").arg(finishedAt).arg(lastArrival)));
        delete run;
    }

    void armingPassPutsEveryPlannedRecordingOnTheClock()
    {
        ServiceClock::setNow(QDateTime(QDate(2027, 1, 1), QTime(12, 0)));
        // Seen from noon on 2027-01-01, 60 and 61 are planned and still ahead. 62 has status 0 and
        // 63 lay on the evening before, so neither may be armed.
        exec("insert into pdb_sendungen (id, channel_id, datum, dauer, status) values "
             "(60, 77, '2027-01-02T20:00:00', 600, 1), (61, 77, '2027-01-03T20:00:00', 600, 1), "
             "(62, 77, '2027-01-04T20:00:00', 600, 0), (63, 77, '2026-12-31T20:00:00', 600, 1)");
        fs_maintenance::run_check_for_planned_recordings();
        QList<int> armed;
        for (const control_item &item : RecordingControl::instance()->startEntries())
            armed << item.id;
        QCOMPARE(armed, (QList<int> {60, 61}));
        // RecordingControl is one object for all the tests, and init() doesn't take entries off
        // it.
        for (int id : armed)
            RecordingControl::instance()->removeRecording(id);
        ServiceClock::setNow(QDateTime());
    }

    void closeStopsARunWaitingForAnAnswer()
    {
        env->service.onRequest(
            QStringLiteral("UpdateSkinDependSendungen"), ServiceAnswer::noAnswer());
        QTemporaryDir folder;
        setLimit("0");
        fs_maintenance::start_fs_maintenance(folder.path());
        QVERIFY(env->service.waitForRequests(1));
        QCOMPARE(fs_maintenance::runningCount(), 1);
        QElapsedTimer clock;
        clock.start();
        fs_maintenance::stopAll();
        // Taking as long as kStopWaitMs would mean that stopAll() merely ran out its waiting time
        // and the run didn't react.
        QVERIFY(clock.elapsed() < fs_maintenance::kStopWaitMs);
        QCOMPARE(fs_maintenance::runningCount(), 0);
        QTest::qWait(50); // the finished run's object deletes itself
    }
};

VELMORA_TEST_MAIN(MaintenanceTest)
#include "tst_maintenance.moc"

/*
 * Puts the cloud calls of cSendung through their paces against a test double of the service:
 * orders, changes, removals and downloads. A test writes rows into the store, registers answers at
 * env.service, calls a method of the record and then waits, because results arrive later through
 * the event loop. The outcome is read from three traces: the documents the service received, the
 * lines kept in notices.calls, and the rows and files left behind. These traces are shared by the
 * tests, so init() clears them first and a test waits out its own late results.
 */
#include "HostSlots.h"
#include "RecordedCloudNotices.h"
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "core/PlayerHelpers.h"
#include "recording/cFileInCloud.h"
#include "recording/cSendung.h"
#include "service/cInternet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>

#include <sys/resource.h>

using namespace velmora::test;

namespace
{

const QByteArray kDecl = "<?xml version=\"1.0\"?>";

// An answer with status 0 and the fixed id 991, which orderResults() expects again in the schedule
// request that follows. Status 0 alone doesn't make the order count: with a quota of 0 the same
// answer has to end in the failure popup.
QByteArray orderAnswer(const QByteArray &quota, const QByteArray &used, const QByteArray &planned)
{
    return kDecl + "<recordBroadcastResp><quota>" + quota + "</quota><used>" + used +
        "</used><planned>" + planned +
        "</planned><status>0</status><recordingId>991"
        "</recordingId></recordBroadcastResp>";
}

// Names without the folder, sorted, hidden files included, so a leftover with a leading dot shows
// up as well. An empty prefix gives the pattern "*", which matches every file.
QStringList entries(const QString &folder, const QString &prefix = QString())
{
    QDir dir(folder);
    return dir.entryList(QStringList(prefix + QLatin1Char('*')),
        QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The downloads' temporary files are named after the program.
QStringList ownTemporaryFiles()
{
    return entries(QDir::tempPath(), QCoreApplication::applicationName());
}

// Twice the limit the "full disk" row sets: against 8 MiB this answer of 16 MiB can't be written
// whole, while the 150000 bytes of the file before it still fit.
constexpr qint64 kFullDiskAnswer = 16 * 1024 * 1024;

// Lowers this process's file-size limit for its lifetime: writes past `bytes` in any file fail
// (EFBIG, with the signal ignored) as they would on a full disk. The store's files stay far
// below it.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // Ignored before the limit drops: the default action of SIGXFSZ ends the process, and
        // another thread could write past the new limit at once. With the signal ignored the write
        // returns an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the old values so that only the soft limit changes. An unprivileged process
        // that lowers its hard limit can't raise it again, and the destructor could then not
        // restore the old state.
        struct rlimit limit = m_old;
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit rises before the handler comes back; the other way round a write could meet the
    // lowered limit with the default signal action in place.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit m_old {
    };
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class CloudRecordingsTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;
    RecordedCloudNotices notices;
    // Replaced by init() for each test; deleting the old QTemporaryDir also removes what the
    // previous test downloaded.
    std::unique_ptr<QTemporaryDir> folder;

    QString recordings() const { return folder->path() + QLatin1Char('/'); }

    // A planned local broadcast (guide entry when sendung_id > 0) as the store's record.
    cSendung *planned(int id, int sendungId, int channel, int repeat = 0)
    {
        // The values serve the documents expected later: 3600 seconds from 20:00:00 give the end
        // 20300501210000, the ampersand must come out escaped, and detail 5 with the days '0,4'
        // feeds the monthly schedule in orderResults(). Status 1 is what a failed order must leave
        // unchanged.
        env.exec(QStringLiteral("insert into pdb_sendungen (id, channel_id, sendung_id, datum, "
                                "dauer, sendung_name, status, genre, wiederholungs_art, "
                                "wiederholungs_art_details, wiederholung_tage) values (%1, %2, "
                                "%3, '2030-05-01T20:00:00', 3600, 'Show & Co', 1, 0, %4, 5, "
                                "'0,4')")
                     .arg(id)
                     .arg(channel)
                     .arg(sendungId)
                     .arg(repeat));
        return Database::instance()->GetSendung(id);
    }

    // A finished cloud recording whose detail lists `files` served by the double; its title is
    // "Cloud Show <id>" unless `title` is given.
    cSendung *finished(int id, const QList<ServiceAnswer> &files, int group = 0, int status = 6,
        const QString &title = QString())
    {
        const QString name = title.isEmpty() ? QStringLiteral("Cloud Show %1").arg(id) : title;
        {
            QMutexLocker lock(&m_detailLock);
            m_titles.insert(id, name.toUtf8());
        }
        env.exec(QStringLiteral("insert into pdb_cloud_recordings (id, status, sendung_name, "
                                "datum, dauer) values (%1, %2, '%3', "
                                "'2030-05-01T20:00:00', 60)")
                     .arg(id)
                     .arg(status)
                     .arg(name));
        if (group)
            env.exec(QStringLiteral("insert into pdb_cloud_group_recording values (%1, %2)")
                         .arg(group)
                         .arg(id));
        QByteArray list;
        for (int i = 0; i < files.size(); ++i) {
            const QByteArray path = "/rec" + QByteArray::number(id) + "/f" + QByteArray::number(i);
            env.service.onPath(path, files.at(i));
            list += "<file><position>" + QByteArray::number(i) + "</position><url>" +
                env.service.url(QString::fromLatin1(path)).toUtf8() + "</url></file>";
        }
        // The handler looks the id up in the request instead of capturing it, so it can answer for
        // several recordings in one test. It takes the text behind the opening id tag up to the
        // next angle bracket, such as 61.
        env.service.onRequest("getRecordingDetail", [this](const ServiceRequest &r) {
            const QByteArray id = r.document.mid(r.document.indexOf("<id>") + 4);
            return ServiceAnswer::xml(detailFor(id.left(id.indexOf('<')).toInt()));
        });
        m_details.insert(id, list);
        cSendung *s = Database::instance()->GetCloudSendung(id);
        if (s)
            s->m_groupId = group;
        return s;
    }
    // An id unknown to the maps gives an empty title and an empty file list. The minute between
    // start and end agrees with the duration of 60 that finished() writes into the row.
    QByteArray detailFor(int id)
    {
        QMutexLocker lock(&m_detailLock);
        return kDecl + "<getRecordingDetailResp><recording><id>" + QByteArray::number(id) +
            "</id><status>2</status><title>" + m_titles.value(id) +
            "</title><startTime>20300501200000</startTime><endTime>20300501200100</endTime>"
            "<fileList>" +
            m_details.value(id) +
            "</fileList></recording><status>0</status>"
            "</getRecordingDetailResp>";
    }
    QMutex m_detailLock;
    QHash<int, QByteArray> m_details;
    QHash<int, QByteArray> m_titles;

    // Spins the event loop until the record is idle, for 20 seconds at most. A record is also idle
    // before a start and after a failure, so call this only once a download has started and check
    // its result separately.
    bool waitForDownload(cSendung *s)
    {
        return QTest::qWaitFor([s] { return !s->isDownloading(); }, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        CloudNotices::install(&notices);
        // Well below the 20 seconds of waitForDownload(), so a transfer that hangs ends as a
        // failure before the test gives up waiting.
        cInternet::setTransferTimeout(5000);
    }
    void cleanupTestCase() { resetModelSlots(); }

    void init()
    {
        env.freshService();
        notices.calls.clear();
        notices.online = true;
        {
            QMutexLocker lock(&m_detailLock);
            m_details.clear();
            m_titles.clear();
        }
        folder = std::make_unique<QTemporaryDir>();
        Database::instance()->SetDBSettings(
            QStringLiteral("AUFNAHME_ORDNER"), folder->path(), false);
        // Local and cloud tables alike, because the tests compare whole tables, such as the single
        // row in pdb_sendungen after a download.
        for (const char *table :
            {"pdb_cloud_recordings", "pdb_cloud_recording_settings", "pdb_cloud_group_recording",
                "rel_cloud_sendungen_dateien", "rel_cloud_lokale_sendung", "pdb_sendungen",
                "rel_sendungen_dateien", "pdb_group_recording", "rdb_user_stations"})
            env.exec(QStringLiteral("delete from ") + QLatin1String(table));
        env.exec("insert or replace into rdb_stations (id, name) values (33, 'Station')");
        env.exec("insert or replace into rdb_channels (id, station_id, name, changetime) values "
                 "(33, 33, 'Live', '')");
        // The address holds two traps for the order document: the ampersand needs escaping in XML,
        // and %2 must survive as plain text and not be taken for a placeholder of QString::arg().
        env.exec("insert into rdb_user_stations (id, name, stream_url) values (7, 'Mine', "
                 "'http://own/a&b%2')");
        env.setSetting("PlayerId", QStringLiteral("pid-1"));
        env.setSetting("CFG_Internet_cloud_user", QStringLiteral("u"));
        env.setSetting(Database::CloudPasswordKey, QStringLiteral("p"));
        Database::instance()->lastCloudScheduledUpdate = QDateTime();
        Database::instance()->lastCloudReadyUpdate = QDateTime();
    }

    void orderDocuments_data()
    {
        // The three forms of an order. With a guide id, that id and the start are enough. Without
        // one, channel, times, title and genre are spelled out. For a station of the user's own,
        // channel 1000007 (1000000 plus the row's id 7) turns into channelId 0 and the station's
        // address.
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("sendungId");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QByteArray>("fields");
        QTest::newRow("guide broadcast")
            << 101 << 4711 << 33 << QByteArray("<broadcastId>4711#20300501200000</broadcastId>");
        QTest::newRow("catalogue station")
            << 102 << 0 << 33
            << QByteArray("<channelId>33</channelId><url></url><startTime>20300501200000"
                          "</startTime><endTime>20300501210000</endTime><title>Show &amp; Co"
                          "</title><genreId>0</genreId>");
        QTest::newRow("own station")
            << 103 << 0 << 1000007
            << QByteArray("<channelId>0</channelId><url>http://own/a&amp;b%2</url><startTime>"
                          "20300501200000</startTime><endTime>20300501210000</endTime><title>"
                          "Show &amp; Co</title><genreId>0</genreId>");
    }
    void orderDocuments()
    {
        QFETCH(int, id);
        QFETCH(int, sendungId);
        QFETCH(int, channel);
        QFETCH(QByteArray, fields);
        env.service.onRequest("recordBroadcast", ServiceAnswer::xml(orderAnswer("0", "0", "0")));
        cSendung *s = planned(id, sendungId, channel);
        QVERIFY(s);
        s->DoCloudRecording();
        QVERIFY(env.service.waitForRequests(1));
        const QByteArray doc = env.service.requests("recordBroadcast").value(0).document;
        // One contiguous piece is looked for, so fields in another order, or anything slipped in
        // between, fail the test.
        QVERIFY2(doc.contains("<pw>p</pw>" + fields + "<OS>MAC</OS>"), doc.constData());
        // A quota of 0 brings a failure notice. Waiting for it here keeps it from landing among
        // the next test's calls.
        QTRY_COMPARE(notices.calls.size(), 1);
    }

    void orderWithoutStationSendsNothing()
    {
        cSendung *s = planned(120, 0, 999);
        s->DoCloudRecording();
        // Gives a request sent by mistake the time to arrive; without the wait a count of 0 would
        // prove little.
        QTest::qWait(100);
        QCOMPARE(env.service.requestCount(), 0);
    }

    void offlineOrderOpensTheLoginOnce()
    {
        notices.online = false;
        cSendung *s = planned(121, 4711, 33);
        s->DoCloudRecording();
        QCOMPARE(notices.calls, QStringList("login"));
        // The login's closing calls again through a signal: nothing more happens.
        QTimer closing;
        // The timer serves only to let the call come in through a signal, unlike the direct one
        // above. A second login would show as a second entry in the calls.
        closing.setSingleShot(true);
        connect(&closing, &QTimer::timeout, s, &cSendung::DoCloudRecording);
        closing.start(0);
        QTest::qWait(50);
        QCOMPARE(notices.calls, QStringList("login"));
        QCOMPARE(env.service.requestCount(), 0);
    }

    void orderResults_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<int>("status"); // of the local row afterwards
        const QString failed = QStringLiteral("popup 0 3 small TEXT_POPUP_PLANNED_IN_CLOUD_FAILED");
        QTest::newRow("accepted") << ServiceAnswer::xml(orderAnswer("36000", "30000", "6000"))
                                  << QStringLiteral(
                                         "popup 0 3 small TEXT_POPUP_PLANNED_IN_CLOUD_OK")
                                  << 0;
        // 30000 used and 7200 planned make 37200, above the quota of 36000. The "accepted" row,
        // with 6000 planned, meets the quota exactly and still gets the small popup.
        QTest::newRow("over quota")
            << ServiceAnswer::xml(orderAnswer("36000", "30000", "7200"))
            << QStringLiteral("popup 0 6 big TEXT_POPUP_PLANNED_IN_CLOUD_OK") << 0;
        QTest::newRow("quota 0") << ServiceAnswer::xml(orderAnswer("0", "0", "0")) << failed << 1;
        QTest::newRow("refused") << ServiceAnswer::xml(kDecl +
                                        "<recordBroadcastResp><status>1"
                                        "</status></recordBroadcastResp>")
                                 << failed << 1;
        // The figures in this answer would pass; the broken transfer must outweigh them.
        QTest::newRow("transport error")
            << ServiceAnswer::closedMidAnswer(orderAnswer("36000", "0", "0"), true) << failed << 1;
    }
    void orderResults()
    {
        QFETCH(ServiceAnswer, answer);
        QFETCH(QString, popup);
        QFETCH(int, status);
        // Figures from before: a failed order must not count as accepted because of them.
        Database::instance()->SetCloudStatus(
            QStringLiteral("36000"), QStringLiteral("1"), QStringLiteral("1"));
        env.service.onRequest("recordBroadcast", answer);
        env.service.onRequest(
            "changeRecording", ServiceAnswer::xml(kDecl + "<r><status>0</status></r>"));
        cSendung *s = planned(130, 0, 33, cSendung::Monthly);
        s->DoCloudRecording();
        // An accepted order also asks for the lists later ("refresh"); only popups count here.
        QTRY_VERIFY(!notices.calls.filter(QStringLiteral("popup")).isEmpty());
        const QStringList popups = notices.calls.filter(QStringLiteral("popup"));
        QCOMPARE(popups.size(), 1);
        QVERIFY2(popups.first().startsWith(popup), qPrintable(popups.first()));
        if (popup.contains(QLatin1String(" big ")))
            QVERIFY(popups.first().endsWith(QStringLiteral(
                "\n\nDie Aufnahme stößt an die Grenzen deiner Cloud. Bitte kontrolliere deinen "
                "verfügbaren Speicherplatz.")));
        // planned() stored status 1, so a failed order leaves the row as it was and an accepted
        // one turns it to 0. The row may change after the popup has come, hence the retry.
        QTRY_COMPARE(env.rows("select status from pdb_sendungen where id = 130"),
            QStringList(QString::number(status)));
        QTest::qWait(200);
        const QList<ServiceRequest> schedules = env.service.requests("changeRecording");
        if (status == 0) {
            QCOMPARE(schedules.size(), 1);
            QVERIFY(schedules[0].document.contains(
                "<id>991</id><startTime></startTime><endTime></endTime><periodic>series</periodic>"
                "<OS>MAC</OS><scheduleInformation><repetitionType>monthly</repetitionType><days>"
                "<monday>1</monday>"));
            // Detail 5 is 101 in binary: weeks 1 and 3 are set, week 2 is not.
            QVERIFY(
                schedules[0].document.contains("<week1>1</week1><week2>0</week2><week3>1</week3>"));
        } else {
            QCOMPARE(schedules.size(), 0);
        }
    }

    void changeAndRemovalResults_data()
    {
        QTest::addColumn<bool>("removal");
        QTest::addColumn<bool>("ok");
        QTest::newRow("change ok") << false << true;
        QTest::newRow("change failed") << false << false;
        QTest::newRow("delete ok") << true << true;
        QTest::newRow("delete failed") << true << false;
    }
    void changeAndRemovalResults()
    {
        QFETCH(bool, removal);
        QFETCH(bool, ok);
        env.exec("insert into pdb_cloud_recordings (id, status) values (40, 4)");
        cSendung *s = Database::instance()->GetCloudSendung(40);
        QVERIFY(s);
        const QByteArray answer =
            kDecl + (ok ? "<r><status>0</status></r>" : "<r><status>1</status></r>");
        env.service.onRequest(
            removal ? "removeRecording" : "changeRecording", ServiceAnswer::xml(answer));
        env.service.onRequest(
            "getRecordingsList", ServiceAnswer::xml(kDecl + "<x><status>0</status></x>"));
        // DeleteRecording() returns false in both removal rows, so its result doesn't tell whether
        // the service agreed; the popup does.
        if (removal)
            QVERIFY(!s->DeleteRecording());
        else
            s->changeRecording(QString(), QStringLiteral("NOW"), QString());
        QTRY_VERIFY(!notices.calls.isEmpty());
        const QString kind = removal ? QStringLiteral("DELETE") : QStringLiteral("CHANGE");
        QCOMPARE(notices.calls.first(),
            ok ? QStringLiteral("popup 0 3 small TEXT_POPUP_%1_OK_TITEL | TEXT_POPUP_%1_OK_TEXT")
                     .arg(kind)
               : QStringLiteral(
                     "popup 1 3 small TEXT_POPUP_%1_FAIL_TITEL | TEXT_POPUP_%1_FAIL_TEXT")
                     .arg(kind));
        // Time for the refresh that follows a success: two list requests then, none after a
        // failure.
        QTest::qWait(300);
        QCOMPARE(env.service.requests("getRecordingsList").size(), ok ? 2 : 0);
    }

    void changeOfALocalRecordingDoesNothing()
    {
        cSendung *s = planned(131, 0, 33);
        s->changeRecording(QString(), QStringLiteral("NOW"), QString());
        QTest::qWait(100);
        QCOMPARE(env.service.requestCount(), 0);
    }

    void downloadMakesALocalCopy_data()
    {
        QTest::addColumn<bool>("firstTaken");
        QTest::newRow("free names") << false;
        QTest::newRow("_00 taken") << true;
    }
    void downloadMakesALocalCopy()
    {
        QFETCH(bool, firstTaken);
        const int id = firstTaken ? 5 : 1;
        cSendung *s = finished(id,
            {ServiceAnswer::sized(3000), ServiceAnswer::sized(70000), ServiceAnswer::sized(5)}, 9);
        QVERIFY(s);
        const QString base = recordings() + s->FileNameFromDBEntry(nullptr);
        if (firstTaken) {
            // A file that was there before, under the name the first part would get. It must
            // neither be overwritten nor stop the download.
            QFile taken(base + QStringLiteral("_00.mp3"));
            QVERIFY(taken.open(QIODevice::WriteOnly));
            taken.write("mine");
        }
        s->downloadFilesFromCloud();
        s->downloadFilesFromCloud(); // ignored while the first runs
        QVERIFY(s->isDownloading());
        QVERIFY(waitForDownload(s));
        // A single detail request shows that the second call started nothing.
        QCOMPARE(env.service.requests("getRecordingDetail").size(), 1);
        // With _00 taken the parts are stored as _01, _02 and _03, while index_nr in the database
        // still counts 0, 1 and 2.
        const int first = firstTaken ? 1 : 0;
        QStringList names;
        for (int i = 0; i < 3; ++i)
            names << base + cSendung::partSuffix(first + i) + QStringLiteral(".mp3");
        QCOMPARE(QFileInfo(names[0]).size(), 3000);
        QCOMPARE(QFileInfo(names[1]).size(), 70000);
        QCOMPARE(QFileInfo(names[2]).size(), 5);
        if (firstTaken) {
            QFile taken(base + QStringLiteral("_00.mp3"));
            QVERIFY(taken.open(QIODevice::ReadOnly));
            QCOMPARE(taken.readAll(), QByteArray("mine"));
        }
        const QStringList local = env.rows("select id, status, sendung_name from pdb_sendungen");
        QCOMPARE(local.size(), 1);
        const QString localId = local[0].section(QLatin1Char('|'), 0, 0);
        QCOMPARE(local[0].section(QLatin1Char('|'), 1), QStringLiteral("2|Cloud Show %1").arg(id));
        QCOMPARE(env.rows("select * from rel_cloud_lokale_sendung"),
            QStringList(QString::number(id) + "|" + localId));
        // The local copy joins a group under the negated number of the cloud group, 9 becoming -9.
        QCOMPARE(env.rows("select * from pdb_group_recording"), QStringList("-9|" + localId));
        QCOMPARE(
            env.rows("select dateiname, index_nr from rel_sendungen_dateien order by index_nr"),
            QStringList({names[0] + "|0", names[1] + "|1", names[2] + "|2"}));
        QVERIFY(s->HasAlreadyBeenDownloaded());
        QCOMPARE(s->GetDownloadedSendung(), localId.toInt());
        QCOMPARE(s->id, id);
        QCOMPARE(s->status, 6);
        QVERIFY(notices.calls.contains(QStringLiteral("splash")));
        QCOMPARE(notices.calls.filter(QStringLiteral("popup")).size(), 0);
        QCOMPARE(entries(recordings()).size(), firstTaken ? 4 : 3);
    }

    void failedDownloadLeavesNothing_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<ServiceAnswer>("bad");
        QTest::newRow("404 after 500 bytes")
            << 21 << ServiceAnswer::withStatus(404, QByteArray(500, 'x'));
        QTest::newRow("cut after 200000 of 1000000")
            << 22 << ServiceAnswer::sized(1000000).cutAfter(200000);
        // The answer given here goes unused: id 23 makes the test list no file at all.
        QTest::newRow("no files") << 23 << ServiceAnswer();
        // A file-size limit on this process stands in for a full disk: every write past it
        // fails, in the download's temporary file and in the copy alike.
        QTest::newRow("full disk") << 24 << ServiceAnswer::sized(kFullDiskAnswer);
    }
    void failedDownloadLeavesNothing()
    {
        QFETCH(int, id);
        QFETCH(ServiceAnswer, bad);
        // Taken before the start, since the shared temporary folder may already hold files of this
        // program; only new ones count as leftovers.
        const QStringList tempBefore = ownTemporaryFiles();
        // The bad file stands between two good ones, so the first may have arrived when the
        // failure comes and must go again.
        cSendung *s = id == 23
            ? finished(id, {})
            : finished(id, {ServiceAnswer::sized(150000), bad, ServiceAnswer::sized(10)});
        // Held by pointer so that the limit exists for one row only and can be lifted in mid-test,
        // before the checks use the store and the disk again.
        std::unique_ptr<FileSizeLimit> fullDisk;
        if (id == 24)
            fullDisk = std::make_unique<FileSizeLimit>(kFullDiskAnswer / 2);
        s->downloadFilesFromCloud();
        QVERIFY(waitForDownload(s));
        fullDisk.reset();
        QCOMPARE(notices.calls.filter(QStringLiteral("popup")),
            QStringList("popup 0 3 small TEXT_POPUP_CLOUD_DOWNLOAD_FAILED_TITEL | "
                        "TEXT_POPUP_CLOUD_DOWNLOAD_FAILED_TEXT"));
        QTest::qWait(200); // the requests with their temporary files go
        // Neither a local row nor a link to one may remain, or the recording would pass as already
        // downloaded and hide the failure.
        QCOMPARE(env.rows("select count(*) from pdb_sendungen"), QStringList("0"));
        QCOMPARE(env.rows("select count(*) from rel_cloud_lokale_sendung"), QStringList("0"));
        QCOMPARE(entries(recordings()), QStringList());
        QCOMPARE(ownTemporaryFiles(), tempBefore);
        QVERIFY(!s->HasAlreadyBeenDownloaded());
    }

    // Members of a manual series share their title and start, so their files share a name: a
    // download ending while another one's copy of that name is still being written takes a
    // name of its own, and both arrive whole.
    void sameNamedDownloadsTakeNamesOfTheirOwn()
    {
        // Large enough that writing the copy takes a while, which opens the gap the second
        // download has to fall into.
        constexpr qint64 big = 64 * 1024 * 1024;
        cSendung *a = finished(61, {ServiceAnswer::sized(big)}, 0, 6, QStringLiteral("Serie"));
        cSendung *b = finished(62, {ServiceAnswer::sized(10)}, 0, 6, QStringLiteral("Serie"));
        QVERIFY(a && b);
        const QString base = recordings() + a->FileNameFromDBEntry(nullptr);
        QCOMPARE(recordings() + b->FileNameFromDBEntry(nullptr), base);
        // The second starts the moment the first one's file has arrived, while its copy is
        // being written.
        a->downloadFilesFromCloud();
        // The file objects appear only some time after the start, so their signal can't be
        // connected right away.
        QTRY_COMPARE(a->m_cloudFiles.size(), 1);
        connect(a->m_cloudFiles.first(), &cFileInCloud::downloadReady, b,
            &cSendung::downloadFilesFromCloud);
        QVERIFY(waitForDownload(a));
        QVERIFY(waitForDownload(b));
        QCOMPARE(notices.calls.filter(QStringLiteral("popup")), QStringList());
        QCOMPARE(env.rows("select count(*) from rel_cloud_lokale_sendung"), QStringList("2"));
        const QString first = base + QStringLiteral("_00.mp3");
        const QString second = base + QStringLiteral("_01.mp3");
        // Sorted by name, as either download may be the first to store its row.
        QCOMPARE(env.rows("select dateiname from rel_sendungen_dateien order by dateiname"),
            QStringList({first, second}));
        QCOMPARE(QFileInfo(first).size(), big);
        QCOMPARE(QFileInfo(second).size(), 10);
        QCOMPARE(entries(recordings()).size(), 2);
    }

    void unusableFolderFallsBackForThisDownload()
    {
        // A plain file will occupy this path, so no folder can be created there.
        const QString unusable = folder->path() + QStringLiteral("/not-a-folder");
        QFile blocker(unusable);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Database::instance()->SetDBSettings(QStringLiteral("AUFNAHME_ORDNER"), unusable, false);
        cSendung *s = finished(3, {ServiceAnswer::sized(10)});
        s->downloadFilesFromCloud();
        QVERIFY(waitForDownload(s));
        // The fallback lies outside the temporary directory, which therefore doesn't clean it up;
        // the test removes the downloaded file itself.
        const QString fallback = PlayerHelpers::defaultFolder(PlayerHelpers::RecordingPath);
        const QStringList files = env.rows("select dateiname from rel_sendungen_dateien");
        QCOMPARE(files.size(), 1);
        QVERIFY2(files[0].startsWith(fallback), qPrintable(files[0]));
        QVERIFY(QFile::remove(files[0]));
        // The setting keeps the unusable path: the fallback holds for this download and isn't
        // stored.
        QCOMPARE(Database::instance()->GetDBSettings(QStringLiteral("AUFNAHME_ORDNER"), false),
            unusable);
    }

    void seriesDownloadSkipsMembers()
    {
        // Of the four members of group 4 only this one may be fetched; the others each fail one
        // condition.
        cSendung *self = finished(10, {ServiceAnswer::sized(10)}, 4);
        finished(11, {ServiceAnswer::sized(10)}, 4, 9); // no stream: not downloadable
        finished(12, {ServiceAnswer::sized(10)}, 4);
        env.exec("insert into rel_cloud_lokale_sendung values (12, 999)"); // has a copy
        cSendung *busy = finished(13, {ServiceAnswer::sized(10)}, 4);
        // Set by hand to pretend a running download. No transfer will clear the flag, so the test
        // does it at the end.
        busy->m_cloudDownloading = true;
        self->downloadGroupFromCloud();
        QVERIFY(waitForDownload(self));
        QTest::qWait(200);
        QCOMPARE(env.service.requests("getRecordingDetail").size(), 1);
        // The row of 12 was inserted above; only 10 is new.
        QCOMPARE(env.rows("select sendungen_id from rel_cloud_lokale_sendung order by 1"),
            QStringList({"10", "12"}));
        busy->m_cloudDownloading = false;
    }

    void progressTexts_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << qint64(2500000) << qint64(5000000) << "50%";
        // Without a known total there is nothing to divide by, so the placeholder passed in comes
        // back.
        QTest::newRow("unknown") << qint64(2500000) << qint64(0) << "...";
        QTest::newRow("two files") << qint64(2000000) << qint64(2000000) << "100%";
        // 3145728 bytes against 2000000 announced would be more than 100%, so the amount is shown
        // instead: 3145728 / 1048576 = 3 MB.
        QTest::newRow("more than announced") << qint64(3 * 1048576) << qint64(2000000) << "3 MB";
        // 3000000000 is above 2147483647, the largest signed 32-bit value, so counting in 32 bits
        // would spoil the percentage.
        QTest::newRow("beyond 32 bits") << qint64(3000000000) << qint64(6000000000) << "50%";
    }
    void progressTexts()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(cFileInCloud::progressText(received, total, QStringLiteral("...")), text);
    }
};

VELMORA_TEST_MAIN(CloudRecordingsTest)
#include "tst_cloudrecordings.moc"

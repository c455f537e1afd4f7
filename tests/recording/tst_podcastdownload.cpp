/*
 * Runs real episode downloads through cPodcastFolge and checks where their outcome shows: in the
 * episode object, in its row in the store and in the files below the podcasts folder. A download
 * test makes a podcast row, sets a route on the server, calls DownloadEpisode and then turns the
 * event loop in waitIdle until the transfer has ended, since the call itself only starts the work.
 * Store and server are shared by the test functions, so podcast titles, and with them the folders,
 * differ between functions, and request counts are compared as differences. The global download
 * counter has to be zero again after each test, which cleanup checks.
 */
#include "StoreInstance.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "core/PlayerHelpers.h"
#include "recording/PodcastFiles.h"
#include "recording/PodcastQuestions.h"
#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using velmora::test::StoreInstance;
using velmora::test::StreamServer;

namespace
{

// Keeps the titles of the notices instead of showing them.
class KeptQuestions : public PodcastQuestions
{
public:
    // Titles in the order they were shown. linkInPlaceOfThePodcastFolderIsNotFollowed clears the
    // list first and then compares it whole, so a second notice would fail it as much as a missing
    // one.
    QStringList notices;
    void showNotice(const QString &title, const QString &) override { notices << title; }
};

} // namespace

// Episode downloads from a loopback server: at most nine at once, names that never overwrite
// another file and never take a part of the address beyond its extension, failures that leave no
// file, cancelling and deleting.
class PodcastDownloadTest : public QObject
{
    Q_OBJECT

private:
    // One store for the whole run. Rows are not cleared between tests, so queries have to name an
    // address or a podcast of their own.
    std::unique_ptr<StoreInstance> m_store;
    std::unique_ptr<StreamServer> m_server;
    KeptQuestions m_questions;
    // The last id given out. addPodcast counts up before it inserts, so the first podcast is 101.
    int m_nextPodcast = 100;

    // A podcast row of its own (so every test has a folder of its own) named `titel`.
    int addPodcast(const QString &titel)
    {
        // The number is used up even when the insert fails and -1 is returned, so an id is not
        // handed out twice.
        const int id = ++m_nextPodcast;
        if (!m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url, titel) values (?, "
                                          "'http://feed.example/', ?)"),
                {id, titel}))
            return -1;
        return id;
    }

    // Makes an episode that exists in memory only; no row is inserted for it. A non-empty
    // `address` wins over `path`, for tests that need a query, a fragment or another scheme than
    // the server's.
    std::unique_ptr<cPodcastFolge> episode(int podcast, const QByteArray &path,
        const QString &titel = QStringLiteral("Folge"), const QString &address = QString())
    {
        auto folge = std::make_unique<cPodcastFolge>();
        folge->podcast_id = podcast;
        folge->titel = titel;
        folge->enclosure_url = address.isEmpty() ? m_server->url(path).toString() : address;
        return folge;
    }

    // The path ends in a slash, so a file name can be appended directly. The title goes through
    // makeCanonicalFileName, which for example turns "../Böse/.." into "Boese".
    static QString folderOf(const QString &titel)
    {
        return PlayerHelpers::getPath(PlayerHelpers::PodcastPath) +
            PlayerHelpers::makeCanonicalFileName(titel) + QLatin1Char('/');
    }

    // Gives relative paths in sorted order, so the result can be compared with a literal list.
    // Hidden files are included to catch leftovers with a leading dot, and a folder that does not
    // exist gives an empty list.
    static QStringList filesBelow(const QString &folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    // Turns the event loop until the download is over and returns false when `ms` runs out. A
    // failed or cancelled download counts as idle too, so the caller still has to check
    // downloadState or datei_pfad.
    static bool waitIdle(const cPodcastFolge &folge, int ms = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                // All three are asked because an episode waiting for a slot already shows
                // DownloadRunning, and the end of the transfer object alone says nothing about the
                // state shown.
                return folge.transfer == nullptr && !folge.isWaitingForSlot() &&
                    folge.downloadState != cPodcastFolge::DownloadRunning;
            },
            ms);
    }

    // The time a body takes is about bytes / chunk * intervalMs: 4000 bytes in pieces of 500 every
    // 100 ms make 8 pieces, or 0.8 s.
    static StreamServer::Response slowBody(int bytes, int chunk, int intervalMs)
    {
        StreamServer::Response r = StreamServer::Response::audio(QByteArray(bytes, 's'));
        r.chunkBytes = chunk;
        r.intervalMs = intervalMs;
        return r;
    }

    // A new podcast `titel` with one stored episode served slowly (about 0.8 s) under `path`,
    // read into `list`; the episode's download is started.
    void downloadingFromTheList(
        cPodcast &list, const QString &titel, const QByteArray &path, int &podcast)
    {
        // The id comes back through a reference because QVERIFY and QCOMPARE need a function
        // returning void. A failed check leaves just this helper, so the caller must ask
        // QTest::currentTestFailed() before it uses the list.
        podcast = addPodcast(titel);
        m_server->setRoute(path, slowBody(4000, 500, 100));
        // The row is written without a datei_pfad, so LoadFolgen makes an episode that has no file
        // yet.
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, "
                                             "enclosure_url, datum) values (?, 'K', ?, "
                                             "'20130101')"),
            {podcast, m_server->url(path).toString()}));
        QVERIFY(list.Load(podcast));
        list.LoadFolgen();
        QCOMPARE(list.GetFolgen().size(), 1);
        // Only starts the download. It is still running when the helper returns, which is the
        // state its callers want to test.
        list.GetFolgen().at(0)->DownloadEpisode();
    }

    // A new podcast `titel` whose episode of `body`, served under `path`, has been downloaded;
    // null when the download did not end in time.
    std::unique_ptr<cPodcastFolge> downloaded(const QString &titel, const QByteArray &path,
        const QByteArray &body, const QString &episodeTitel = QStringLiteral("Folge"),
        qint64 size = 0)
    {
        // `size` is set before the start, because the length the server announces may replace it
        // during the transfer. A result that is not null means the download ended, not that it
        // succeeded.
        const int podcast = addPodcast(titel);
        m_server->setRoute(path, StreamServer::Response::audio(body));
        auto folge = episode(podcast, path, episodeTitel);
        folge->enclosure_size = size;
        folge->DownloadEpisode();
        if (!waitIdle(*folge))
            return nullptr;
        return folge;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        m_server = std::make_unique<StreamServer>();
        QVERIFY(m_server->isListening());
        // Hands over the address of a member, which stays valid for all tests because the test
        // object outlives them.
        PodcastQuestions::install(&m_questions);
    }

    void cleanup()
    {
        // Runs after each test function and each data row. A slot that was not given back would
        // leave fewer than nine for the tests that follow.
        QCOMPARE(anzahl_aktueller_podcast_downloads, 0);
        // failedDownloadsLeaveNoFile sets a limit. Zero is the value under which the other
        // downloads of this test run unhindered.
        cPodcastFolge::setDownloadLimit(0);
    }

    void downloadLandsInThePodcastFolder()
    {
        const int podcast = addPodcast(QStringLiteral("Hör Zu!"));
        m_server->setRoute("/plain.mp3", StreamServer::Response::audio("episode body"));
        auto folge = episode(podcast, "/plain.mp3", QStringLiteral("Erste Folge"));
        QSignalSpy changed(folge.get(), &cPodcastFolge::displayChanged);
        folge->DownloadEpisode();
        // Compared before the event loop has turned, so DownloadEpisode must set the state itself
        // and not wait for the server's answer.
        QCOMPARE(folge->downloadState, cPodcastFolge::DownloadRunning);
        QVERIFY(waitIdle(*folge));
        QCOMPARE(folge->downloadState, cPodcastFolge::DownloadIdle);
        // The blank in the title becomes an underscore, and the extension comes from the address
        // "/plain.mp3".
        const QString expected = folderOf(QStringLiteral("Hör Zu!")) + "Erste_Folge.mp3";
        QCOMPARE(folge->datei_pfad, expected);
        QFile file(expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("episode body"));
        // episode() stored nothing, so this row can only have been written by the download, with
        // the full path in it.
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select datei_pfad from pdb_podcast_folgen where "
                                             "enclosure_url = ?"),
                         {folge->enclosure_url})
                     .toString(),
            expected);
        QVERIFY(changed.size() >= 2); // started, ended
    }

    void neverMoreThanNineTransfers()
    {
        const int podcast = addPodcast(QStringLiteral("Neun"));
        // About 1.5 s each, so the first nine are still running when the others ask.
        m_server->setRoute("/slow.mp3", slowBody(3000, 200, 100));
        // The twelve addresses differ in their fragment, "#0" to "#11". A fragment is not sent to
        // the server, so one route answers them all while each episode keeps an address of its
        // own.
        std::vector<std::unique_ptr<cPodcastFolge>> folgen;
        for (int i = 0; i < 12; ++i)
            folgen.push_back(episode(podcast, "/slow.mp3", QStringLiteral("Folge %1").arg(i),
                m_server->url("/slow.mp3").toString() + QStringLiteral("#%1").arg(i)));
        for (auto &f : folgen)
            f->DownloadEpisode();
        // The counter is right as soon as the calls return: of 12 requests 9 hold a slot and 3
        // wait, without a turn of the event loop.
        QCOMPARE(anzahl_aktueller_podcast_downloads, 9);
        int waiting = 0;
        for (auto &f : folgen) {
            QCOMPARE(f->downloadState, cPodcastFolge::DownloadRunning); // waiting shows as running
            waiting += f->isWaitingForSlot() ? 1 : 0;
        }
        QCOMPARE(waiting, 3);

        QElapsedTimer clock;
        clock.start();
        // The highest count seen, sampled about every 10 ms. The later comparison with exactly 9
        // shows both that the limit holds while the queue is worked off and that it is reached.
        int most = 0;
        qint64 firstEnd = -1;
        qint64 tenthStart = -1;
        while (clock.elapsed() < 20000) {
            most = qMax(most, anzahl_aktueller_podcast_downloads);
            int done = 0;
            int waitingNow = 0;
            for (auto &f : folgen) {
                // An episode counts as done when it has a file. A failed one would never count, so
                // the loop would run its 20 s and the check of the paths after it would fail.
                done += f->datei_pfad.isEmpty() ? 0 : 1;
                waitingNow += f->isWaitingForSlot() ? 1 : 0;
            }
            if (firstEnd < 0 && done > 0)
                firstEnd = clock.elapsed();
            // Fewer than three waiting means that the first queued episode has been given a slot.
            if (tenthStart < 0 && waitingNow < 3)
                tenthStart = clock.elapsed();
            if (done == 12)
                break;
            QTest::qWait(10);
        }
        QCOMPARE(most, 9);
        for (auto &f : folgen)
            QVERIFY(!f->datei_pfad.isEmpty());
        QVERIFY(firstEnd >= 0 && tenthStart >= 0);
        // Bounds how long a freed slot may stay empty. Both marks can come from the same pass of
        // the loop, and then the difference is about zero.
        QVERIFY2(tenthStart - firstEnd <= 3000,
            qPrintable(QStringLiteral("%1 %2").arg(firstEnd).arg(tenthStart)));
        QCOMPARE(filesBelow(folderOf(QStringLiteral("Neun"))).size(), 12);
    }

    void runningDownloadRepaintsAtMostOnceASecond()
    {
        // 5000 bytes in pieces of 100 make 50 pieces, so a signal for each piece would go far
        // beyond the bound checked below.
        const int podcast = addPodcast(QStringLiteral("Takt"));
        // About 2.5 s, with progress every 50 ms.
        m_server->setRoute("/paced.mp3", slowBody(5000, 100, 50));
        auto folge = episode(podcast, "/paced.mp3");
        QSignalSpy changed(folge.get(), &cPodcastFolge::displayChanged);
        QElapsedTimer clock;
        clock.start();
        folge->DownloadEpisode();
        QVERIFY(waitIdle(*folge));
        // Whole seconds, rounded down. A run of 2.5 s gives 2 and so allows 3 + 2 + 1 = 6 signals.
        const qint64 seconds = clock.elapsed() / 1000;
        QVERIFY(!folge->datei_pfad.isEmpty());
        // Start, end, the state before the transfer, and at most one per full second between.
        QVERIFY2(changed.size() <= 3 + seconds + 1, qPrintable(QString::number(changed.size())));
        QVERIFY(changed.size() >= 3);
    }

    void sameTitleGetsNumberedNames()
    {
        const int podcast = addPodcast(QStringLiteral("Gleich"));
        m_server->setRoute("/same.mp3", StreamServer::Response::audio("same"));
        std::vector<std::unique_ptr<cPodcastFolge>> folgen;
        for (int i = 0; i < 3; ++i)
            folgen.push_back(episode(podcast, "/same.mp3", QStringLiteral("Titel"),
                m_server->url("/same.mp3").toString() + QStringLiteral("?n=%1").arg(i)));
        // Three addresses with bodies of their own, so these are three different episodes that
        // share nothing but the podcast and the title.
        m_server->setRoute("/same.mp3?n=0", StreamServer::Response::audio("0"));
        m_server->setRoute("/same.mp3?n=1", StreamServer::Response::audio("1"));
        m_server->setRoute("/same.mp3?n=2", StreamServer::Response::audio("2"));
        // One after the other first: the numbers follow in order.
        folgen[0]->DownloadEpisode();
        QVERIFY(waitIdle(*folgen[0]));
        folgen[1]->DownloadEpisode();
        QVERIFY(waitIdle(*folgen[1]));
        folgen[2]->DownloadEpisode();
        QVERIFY(waitIdle(*folgen[2]));
        // The first file takes the bare name and the next ones get three digits directly behind
        // it. The bare name sorts first because a dot comes before a digit.
        QCOMPARE(filesBelow(folderOf(QStringLiteral("Gleich"))),
            QStringList({"Titel.mp3", "Titel001.mp3", "Titel002.mp3"}));
        QCOMPARE(QFileInfo(folgen[2]->datei_pfad).fileName(), QStringLiteral("Titel002.mp3"));
    }

    void downloadsEndingTogetherGetTwoFiles()
    {
        const int podcast = addPodcast(QStringLiteral("Zugleich"));
        m_server->setRoute("/together.mp3?a", StreamServer::Response::audio("a"));
        m_server->setRoute("/together.mp3?b", StreamServer::Response::audio("b"));
        // The path argument is left empty because the full address is given.
        auto a = episode(
            podcast, "", QStringLiteral("Titel"), m_server->url("/together.mp3").toString() + "?a");
        auto b = episode(
            podcast, "", QStringLiteral("Titel"), m_server->url("/together.mp3").toString() + "?b");
        a->DownloadEpisode();
        b->DownloadEpisode();
        QVERIFY(waitIdle(*a));
        QVERIFY(waitIdle(*b));
        QVERIFY(!a->datei_pfad.isEmpty());
        QVERIFY(!b->datei_pfad.isEmpty());
        // Which of the two gets the number depends on which ends first, so the test asks only that
        // the paths differ.
        QVERIFY(a->datei_pfad != b->datei_pfad);
        QCOMPARE(filesBelow(folderOf(QStringLiteral("Zugleich"))).size(), 2);

        // Two names asked for in the same turn, before any file exists, still differ.
        const QString stem = folderOf(QStringLiteral("Zugleich")) + "Neu";
        int n1 = 0;
        int n2 = 0;
        const QString first = PodcastFiles::reserveFreeName(stem, ".mp3", &n1);
        // The first name has not been released yet, so the second call with the same stem must
        // pass over it and gives "Neu001.mp3".
        const QString second = PodcastFiles::reserveFreeName(stem, ".mp3", &n2);
        QCOMPARE(first, stem + ".mp3");
        QCOMPARE(second, stem + "001.mp3");
        // Names are given back by hand, since no download is there to use them.
        PodcastFiles::release(first);
        PodcastFiles::release(second);
    }

    void failedDownloadsLeaveNoFile_data()
    {
        // Where the row is about the status or the address, the limit is 0. An empty address means
        // the server's own.
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("address");
        QTest::newRow("404") << 404 << qint64(0) << QString();
        QTest::newRow("500") << 500 << qint64(0) << QString();
        // The answer is a plain 200, but its 50000 bytes are more than the 10000 allowed.
        QTest::newRow("over the cap") << 200 << qint64(10000) << QString();
        // The address replaces the server's, so the route set by the test is not asked at all. The
        // scheme alone must make the download fail.
        QTest::newRow("not http") << 200 << qint64(0) << QStringLiteral("file:///etc/passwd");
    }
    void failedDownloadsLeaveNoFile()
    {
        QFETCH(int, status);
        QFETCH(qint64, limit);
        QFETCH(QString, address);
        const int podcast = addPodcast(QStringLiteral("Fehler %1").arg(m_nextPodcast));
        cPodcastFolge::setDownloadLimit(limit);
        m_server->setRoute("/fail.mp3",
            StreamServer::Response::page(status, QByteArray(50000, 'f'), "audio/mpeg"));
        // Temporary downloads are named after the program.
        const QStringList ours {QCoreApplication::applicationName() + QStringLiteral(".*")};
        // The list is taken beforehand and compared later, because the system's temporary folder
        // may already hold files of that name from another run.
        const QStringList tempsBefore = QDir(QDir::tempPath()).entryList(ours, QDir::Files);
        auto folge = episode(podcast, "/fail.mp3", QStringLiteral("Kaputt"), address);
        folge->DownloadEpisode();
        QVERIFY(waitIdle(*folge));
        // A failure has a state of its own, different from the idle state that follows a success
        // or a cancel.
        QCOMPARE(folge->downloadState, cPodcastFolge::DownloadFailed);
        QCOMPARE(folge->datei_pfad, QString());
        // The slot has to be given back on failure as well, or nine failures would block the
        // downloads that come after.
        QCOMPARE(anzahl_aktueller_podcast_downloads, 0);
        QCOMPARE(
            filesBelow(PlayerHelpers::getPath(PlayerHelpers::PodcastPath) +
                PlayerHelpers::makeCanonicalFileName(QStringLiteral("Fehler %1").arg(podcast))),
            QStringList());
        // The temporary file went with the request.
        QTRY_COMPARE(QDir(QDir::tempPath()).entryList(ours, QDir::Files), tempsBefore);

        // A failed episode can be downloaded again.
        cPodcastFolge::setDownloadLimit(0);
        m_server->setRoute("/fail.mp3", StreamServer::Response::audio("now"));
        // The retry is for the server's address. A file address would be refused again, whatever
        // the route now says.
        if (!address.isEmpty())
            return;
        folge->DownloadEpisode();
        QVERIFY(waitIdle(*folge));
        // The same object goes from DownloadFailed back to DownloadIdle, so the failure leaves
        // nothing behind that stops a second try.
        QCOMPARE(folge->downloadState, cPodcastFolge::DownloadIdle);
        QVERIFY(QFile::exists(folge->datei_pfad));
    }

    void cancelling()
    {
        const int podcast = addPodcast(QStringLiteral("Abbruch"));
        // 40 pieces at 100 ms make about 4 s, so a cancel soon after the first bytes meets a
        // transfer that is still running.
        m_server->setRoute("/cancel.mp3", slowBody(20000, 500, 100));

        // Nothing running: nothing changes, and the next download starts normally.
        auto idle = episode(podcast, "/cancel.mp3", QStringLiteral("leer"));
        idle->CancelDownloadEpisode();
        QCOMPARE(idle->downloadState, cPodcastFolge::DownloadIdle);

        // Waiting for a slot: dropped, nothing is requested.
        const int before = m_server->requestCount("/cancel.mp3");
        // Writing the counter directly makes the slots look taken without nine real transfers. It
        // must be set back by hand below, or cleanup fails.
        anzahl_aktueller_podcast_downloads = cPodcastFolge::MaxDownloads;
        auto queued = episode(podcast, "/cancel.mp3", QStringLiteral("wartet"));
        queued->DownloadEpisode();
        QVERIFY(queued->isWaitingForSlot());
        queued->DownloadEpisode(); // a second request while waiting does nothing
        queued->CancelDownloadEpisode();
        QCOMPARE(queued->downloadState, cPodcastFolge::DownloadIdle);
        anzahl_aktueller_podcast_downloads = 0;
        // With the slots free again, an entry that had survived the cancel would now be started
        // and show in the request count.
        QTest::qWait(1300);
        QCOMPARE(m_server->requestCount("/cancel.mp3"), before);
        QCOMPARE(queued->transfer, nullptr);

        // Running: aborted, idle, no file.
        auto running = episode(podcast, "/cancel.mp3", QStringLiteral("läuft"));
        running->DownloadEpisode();
        // Waits for the first bytes, so that the cancel has received data to throw away and not
        // just an open request.
        QVERIFY(QTest::qWaitFor([&] { return running->bytesReceived > 0; }, 5000));
        running->DownloadEpisode(); // ignored while running
        // Still one: the second request has taken no further slot.
        QCOMPARE(anzahl_aktueller_podcast_downloads, 1);
        running->CancelDownloadEpisode();
        QVERIFY(waitIdle(*running));
        // A cancel by the user ends in the idle state, not in DownloadFailed.
        QCOMPARE(running->downloadState, cPodcastFolge::DownloadIdle);
        QCOMPARE(running->datei_pfad, QString());

        // The episode that was cancelled while nothing ran is used again. This time the cancel
        // comes right after the start, before the event loop has turned.
        idle->DownloadEpisode();
        QCOMPARE(idle->downloadState, cPodcastFolge::DownloadRunning);
        idle->CancelDownloadEpisode();
        QVERIFY(waitIdle(*idle));
        QCOMPARE(filesBelow(folderOf(QStringLiteral("Abbruch"))), QStringList());
    }

    void hostileAddressesStayInTheEpisodeFolder_data()
    {
        // `name` is the file name expected inside the podcast's folder. An empty title, date or
        // type makes the code fall back to the next source for the stem or the extension.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("datum");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("name");
        // With neither title nor date, the stem comes from the last part of the path. The slashes
        // in the query must not count, or the name would be "b".
        QTest::newRow("token in the query") << "http://h.example/media/ep.mp3?token=a/../b"
                                            << ""
                                            << ""
                                            << ""
                                            << "ep.mp3";
        // The last part of the path has no dot, so the type decides, and audio/ogg gives ".oga".
        QTest::newRow("no extension, MIME type") << "http://h.example/media/stream"
                                                 << "Titel"
                                                 << ""
                                                 << "audio/ogg"
                                                 << "Titel.oga";
        // Without a title the date is the stem, ahead of the address. With no extension and no
        // type the name ends in ".mp3".
        QTest::newRow("no extension, no type") << "http://h.example/get?id=7"
                                               << ""
                                               << "20130505"
                                               << ""
                                               << "20130505.mp3";
        // Decoded, the last part is "evil/name.m4a". Only what follows the last slash is kept.
        QTest::newRow("encoded dots and slash") << "http://h.example/%2e%2e/%2e%2e/evil%2Fname.m4a"
                                                << ""
                                                << ""
                                                << ""
                                                << "name.m4a";
        // The dot in "v1.2" belongs to a folder, so ".2/file" must not be read as an extension.
        QTest::newRow("dot in the folder only") << "http://h.example/v1.2/file"
                                                << "T"
                                                << ""
                                                << ""
                                                << "T.mp3";
        // Eleven letters after the dot are too many for an extension, so the type is used instead.
        QTest::newRow("long suffix") << "http://h.example/x.verylongext"
                                     << "T"
                                     << ""
                                     << "audio/mpeg"
                                     << "T.mp3";
    }
    void hostileAddressesStayInTheEpisodeFolder()
    {
        QFETCH(QString, address);
        QFETCH(QString, titel);
        QFETCH(QString, datum);
        QFETCH(QString, mime);
        QFETCH(QString, name);
        // The podcast's title tries to climb out of the folder as well, in addition to the
        // addresses of the rows.
        const int podcast = addPodcast(QStringLiteral("../Böse/.."));
        cPodcastFolge folge;
        folge.podcast_id = podcast;
        folge.titel = titel;
        folge.datum = datum;
        folge.enclosure_url = address;
        folge.enclosure_mime_type = mime;
        // Only names are computed here. Nothing is requested, so the addresses need no server.
        const QString path = PodcastFiles::episodeStem(folge) +
            PodcastFiles::extension(folge.enclosure_url, folge.enclosure_mime_type);
        const QString folder = folderOf(QStringLiteral("../Böse/.."));
        QVERIFY(folder.endsWith(QStringLiteral("/Boese/")));
        QCOMPARE(path, folder + name);
        // A slash left in the name would make the file's folder longer than the podcast's.
        QCOMPARE(QFileInfo(path).absolutePath() + '/', folder);
    }

    void progressText_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<QString>("text");
        // Without a size there is nothing to divide by, and the text stays at 0% however much has
        // arrived.
        QTest::newRow("no size") << qint64(0) << qint64(5000) << "0%";
        QTest::newRow("half") << qint64(400) << qint64(200) << "50%";
        QTest::newRow("all") << qint64(400) << qint64(400) << "100%";
        // More has arrived than was announced, so a percentage would be meaningless and the amount
        // is shown: 52428800 / 1048576 = 50 MB.
        QTest::newRow("wrong size") << qint64(1000) << qint64(52428800) << "50 MB";
        // Both numbers are beyond a signed 32-bit integer, so the calculation has to be done in 64
        // bits.
        QTest::newRow("beyond 2 GiB") << qint64(6000000000) << qint64(3000000000) << "50%";
    }
    void progressText()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, received);
        QFETCH(QString, text);
        cPodcastFolge folge;
        folge.enclosure_size = size;
        folge.bytesReceived = received;
        QCOMPARE(folge.getProgress(), text);
    }

    void announcedLengthReplacesTheSize_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<qint64>("size");
        // The episode starts with a size of 77. A length of 60000 replaces it, while 1000 is still
        // too small to be believed.
        QTest::newRow("large") << 60000 << qint64(60000);
        QTest::newRow("1000 or less keeps it") << 1000 << qint64(77);
    }
    void announcedLengthReplacesTheSize()
    {
        QFETCH(int, bytes);
        QFETCH(qint64, size);
        // The length is part of the path, so the two rows do not share a route.
        const auto folge =
            downloaded(QStringLiteral("Länge"), "/length" + QByteArray::number(bytes) + ".mp3",
                QByteArray(bytes, 'l'), QStringLiteral("Folge"), 77);
        QVERIFY(folge);
        QCOMPARE(folge->enclosure_size, size);
    }

    // Someone who may write in the podcasts folder put a link (or a file) where the podcast's
    // folder would be made: it is never followed, the episode goes into the podcasts folder
    // itself and the user is told.
    void linkInPlaceOfThePodcastFolderIsNotFollowed_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("link to a folder elsewhere") << "folder";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("a file") << "file";
    }
    void linkInPlaceOfThePodcastFolderIsNotFollowed()
    {
        QFETCH(QString, planted);
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString titel = QStringLiteral("Umweg ") + planted;
        QString place = folderOf(titel);
        // Without the slash the path names the entry itself, which is what the link or file has to
        // be created as.
        place.chop(1);
        // The podcasts folder may not exist yet when this test runs alone, and a link needs its
        // parent folder.
        QDir().mkpath(PlayerHelpers::getPath(PlayerHelpers::PodcastPath));
        if (planted == "folder") {
            QVERIFY(QFile::link(elsewhere.path(), place));
        } else if (planted == "dangling") {
            // The target is never created. A download that followed the link would make "nowhere",
            // which is checked below.
            QVERIFY(QFile::link(elsewhere.filePath("nowhere"), place));
        } else {
            // The file is closed at the end of this block, before the download looks at it.
            QFile file(place);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        m_questions.notices.clear();
        // The kind of obstacle is part of the episode's title because the file lands in the
        // podcasts folder itself, which the rows share.
        const auto folge = downloaded(
            titel, "/umweg.mp3", "episode body", QStringLiteral("Umweg Folge ") + planted);
        QVERIFY(folge);
        QCOMPARE(folge->downloadState, cPodcastFolge::DownloadIdle);
        QCOMPARE(folge->datei_pfad,
            PlayerHelpers::getPath(PlayerHelpers::PodcastPath) + "Umweg_Folge_" + planted + ".mp3");
        QVERIFY(QFileInfo(folge->datei_pfad).isFile());
        QVERIFY(!QFileInfo(folge->datei_pfad).isSymLink());
        QCOMPARE(filesBelow(elsewhere.path()), QStringList());
        QVERIFY(!QFileInfo::exists(elsewhere.filePath("nowhere")));
        QCOMPARE(m_questions.notices, QStringList("TEXT_POPUP_FOLDER_IS_LINK_TITEL"));
        // Tidies the shared podcasts folder. For a link, remove takes the link away and not what
        // it points to.
        QVERIFY(QFile::remove(folge->datei_pfad));
        QVERIFY(QFile::remove(place));
    }

    void deletingTheFile()
    {
        const auto folge =
            downloaded(QStringLiteral("Löschen"), "/delete.mp3", "weg", QStringLiteral("Weg"));
        QVERIFY(folge);
        const QString path = folge->datei_pfad;
        QVERIFY(QFile::exists(path));
        QVERIFY(folge->DeleteEpisode());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(folge->datei_pfad, QString());

        // Removed outside the program: forgotten all the same.
        folge->datei_pfad = path;
        QVERIFY(folge->DeleteEpisode());
        QCOMPARE(folge->datei_pfad, QString());

        // A file outside the podcasts folder is never removed.
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("keep.mp3");
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        folge->datei_pfad = outside;
        // A refusal returns false and leaves the path in place, unlike the missing file above.
        QVERIFY(!folge->DeleteEpisode());
        QVERIFY(QFile::exists(outside));
        QCOMPARE(folge->datei_pfad, outside);
    }

    // A reload of the list while an episode downloads keeps the running object for its address:
    // the list shows the download, a second request does not start another, and the file shows
    // when it ends.
    void reloadKeepsTheRunningEpisode()
    {
        const int requestsBefore = m_server->requestCount("/keep.mp3");
        cPodcast list;
        int podcast = 0;
        downloadingFromTheList(list, QStringLiteral("Behalten"), "/keep.mp3", podcast);
        if (QTest::currentTestFailed())
            return;
        // A QPointer becomes null if the reload destroys the object, so the test would fail
        // cleanly instead of reading freed memory.
        QPointer<cPodcastFolge> running = list.GetFolgen().at(0);
        list.LoadFolgen();
        QCOMPARE(list.GetFolgen().size(), 1);
        // Compares the pointers: it must be the same object, not a new one with equal fields.
        QCOMPARE(list.GetFolgen().at(0), running.data());
        QCOMPARE(list.GetFolgen().at(0)->downloadState, cPodcastFolge::DownloadRunning);
        list.GetFolgen().at(0)->DownloadEpisode(); // as the downloads after a feed reading ask
        QVERIFY(waitIdle(*running));
        // One request in all, although the download was asked for twice and the list was read
        // again in between.
        QCOMPARE(m_server->requestCount("/keep.mp3") - requestsBefore, 1);
        const QString path = list.GetFolgen().at(0)->datei_pfad;
        QVERIFY(!path.isEmpty());
        list.LoadFolgen(); // its download over, the object may go; the row names the file
        QCOMPARE(list.GetFolgen().at(0)->datei_pfad, path);
        QCOMPARE(filesBelow(folderOf(QStringLiteral("Behalten"))).size(), 1);
    }

    // An episode whose row went while it downloads is kept aside until its download has ended.
    void episodeWithoutRowLivesUntilItsDownloadEnds()
    {
        cPodcast list;
        int podcast = 0;
        downloadingFromTheList(list, QStringLiteral("Beiseite"), "/aside.mp3", podcast);
        if (QTest::currentTestFailed())
            return;
        QPointer<cPodcastFolge> running = list.GetFolgen().at(0);
        QVERIFY(m_store->exec(
            QStringLiteral("delete from pdb_podcast_folgen where podcast_id = ?"), {podcast}));
        // The list is empty at once, but the object must live on because its transfer still runs.
        list.LoadFolgen();
        QVERIFY(list.GetFolgen().isEmpty());
        QVERIFY(!running.isNull());
        QVERIFY(waitIdle(*running));
        list.LoadFolgen();
        // No event loop turns between the reload and this check, so LoadFolgen destroys the
        // finished episode within the call.
        QVERIFY(running.isNull());
    }

    // Reading the feed again while its newest episode downloads (a synchronisation run, the
    // subscription, an extern command) starts no second download and leaves no second file.
    void feedReadAgainDuringADownloadStartsNoSecond()
    {
        // With the setting empty, a reading downloads the newest episode of a subscribed podcast
        // by itself.
        QVERIFY(m_store->db()->SetDBSettings(QStringLiteral("PODCAST_SETTING"), QString(), true));
        // 12 pieces at 100 ms make about 1.2 s, time enough for the second reading to fall into
        // the download.
        m_server->setRoute("/again/ep.mp3", slowBody(6000, 500, 100));
        const QByteArray rss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>"
                               "Nochmal</title><item><title>Neu</title><pubDate>Mon, 06 May 2013 "
                               "08:00:00 GMT</pubDate><enclosure url=\"" +
            m_server->url("/again/ep.mp3").toEncoded() +
            "\" length=\"6000\" type=\"audio/mpeg\"/></item></channel></rss>";
        m_server->setRoute("/again/feed", StreamServer::Response::page(200, rss, "text/xml"));
        const int mediaBefore = m_server->requestCount("/again/ep.mp3");
        cPodcast podcast;
        // Marks the podcast as subscribed; without this the reading would start no download.
        podcast.podcast_status = 1;
        podcast.url = m_server->url("/again/feed").toString();
        // The state is checked after both readings. Still running after the second shows that the
        // readings really overlapped the download.
        for (int reading = 0; reading < 2; ++reading) {
            QSignalSpy inserted(&podcast, &cPodcast::podcastsInserted);
            podcast.LoadFromUrl();
            QVERIFY(inserted.wait(10000));
            QCOMPARE(podcast.GetFolgen().size(), 1);
            QCOMPARE(podcast.GetFolgen().at(0)->downloadState, cPodcastFolge::DownloadRunning);
        }
        QVERIFY(waitIdle(*podcast.GetFolgen().at(0)));
        QCOMPARE(m_server->requestCount("/again/ep.mp3") - mediaBefore, 1);
        QVERIFY(!podcast.GetFolgen().at(0)->datei_pfad.isEmpty());
        // A second download would have left a numbered "Neu001.mp3" beside it.
        QCOMPARE(filesBelow(folderOf(QStringLiteral("Nochmal"))), QStringList("Neu.mp3"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the output of moc has to be included
// at its end.
VELMORA_TEST_MAIN(PodcastDownloadTest)
#include "tst_podcastdownload.moc"

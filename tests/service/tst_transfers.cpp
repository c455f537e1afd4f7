/*
 * Checks the HTTP transfers of cInternet by running real requests against a scripted server double
 * on the local machine and inspecting the request object afterwards. A test scripts an answer on
 * env.service, starts a Get, waits for its completion and compares the result fields with what the
 * double sent and saw. Timeout, deadlines, proxy and configuration are process-wide state, so a
 * test that changes them affects later ones unless they are put back. Several tests keep the event
 * loop running for a while after the completion, to show that no second one follows.
 */
#include "MessageCapture.h"
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "service/cInternet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>

using namespace velmora::test;

namespace
{

// Idle limit for the transfers here. Scripted pauses are derived from it: kTimeoutMs / 3 is 200
// ms, short enough to keep a trickling answer alive, so raising or lowering this value moves those
// tests along with it.
constexpr int kTimeoutMs = 600;

// A file that cannot be opened yields a marker text instead of an empty array, so a comparison
// with an expected empty or short body cannot pass by accident.
QByteArray fileContents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Runs one plain GET to its end; the spy holds the completions seen so far.
struct Get {
    // Both spies are connected in the initialiser list, before the body starts the transfer, so no
    // signal can slip by. The limit is in bytes, and -1 means none.
    explicit Get(const QString &url, qint64 limit = -1, bool toFile = false)
        : done(&request, &cInternet::RequestComplete)
        , progress(&request, &cInternet::DownloadingProgress)
    {
        if (toFile)
            request.GetPageToFile(url, limit);
        else
            request.GetPage(url, limit);
    }
    bool wait()
    {
        // Looks at the count instead of calling QSignalSpy::wait(), which waits for a new emission
        // and would time out if the completion had already come. The 15 seconds are far above the
        // 600 ms idle limit, so a timeout is reported by the request and not by this wait.
        return QTest::qWaitFor([this] { return done.count() > 0; }, 15000);
    }

    // Has to stay ahead of the spies: members are built in declaration order, and the spies
    // connect to this object in their constructors. Destruction runs the other way round, so the
    // spies go first.
    cInternet request;
    QSignalSpy done;
    QSignalSpy progress;
};

} // namespace

// One environment serves the whole class, while init() and cleanup() run around each test function
// and each of its data rows.
class TransfersTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;

private Q_SLOTS:
    void initTestCase() { cInternet::setTransferTimeout(kTimeoutMs); }

    void init()
    {
        // Starts with a fresh service, so the request counts and indexes used below, such as
        // requests().value(0), refer to the current test or row alone.
        env.freshService();
        ServiceTestEnvironment::setProxy(false);
    }

    // Runs after the test's local Get is gone and polls until the count of live transfers is back
    // to zero. A transfer that outlives its request object therefore fails the test that started
    // it.
    void cleanup() { QTRY_COMPARE(ServiceTestEnvironment::liveTransfers(), 0); }

    void memoryTransferKeepsBodyAndHeader()
    {
        env.service.onPath("/feed.xml", ServiceAnswer::plain("<rss/>", "application/rss+xml"));
        Get get(env.service.url(QStringLiteral("/feed.xml")));
        QVERIFY(get.wait());
        // The completion signal carries the request type as its first argument.
        QCOMPARE(get.done[0][0].toInt(), int(cInternet::HttpGetRequest));
        QVERIFY(get.request.requestOk);
        QCOMPARE(get.request.responseData, QByteArray("<rss/>"));
        QCOMPARE(get.request.responseHeader.statusCode(), 200);
        QCOMPARE(get.request.responseHeader.contentType(), QStringLiteral("application/rss+xml"));
        // The body "<rss/>" has six bytes, and the last progress report below has to arrive at the
        // same number.
        QCOMPARE(get.request.responseHeader.contentLength(), qint64(6));
        QVERIFY(!get.request.tooLarge);
        QVERIFY(!get.progress.isEmpty());
        QCOMPARE(get.progress.last()[0].toLongLong(), qint64(6));
        QCOMPARE(env.service.requests().value(0).method, QByteArray("GET"));
    }

    void errorStatusIsStillAnAnswer()
    {
        env.service.onPath("/gone", ServiceAnswer::withStatus(404, "no such page"));
        Get get(env.service.url(QStringLiteral("/gone")));
        QVERIFY(get.wait());
        // requestOk says that an answer arrived whole, not that the server was content. A caller
        // that needs the page itself must look at the status code as well.
        QVERIFY(get.request.requestOk);
        QCOMPARE(get.request.responseHeader.statusCode(), 404);
        QCOMPARE(get.request.responseData, QByteArray("no such page"));
    }

    void addressIsTrimmedAndPlusSentEncoded()
    {
        // The double is scripted with the encoded path, because that is what goes over the wire:
        // "/a+b" is requested as "/a%2Bb". In the query "1+2" becomes "1%2B2", while the existing
        // "%20" stays as it is and is not encoded a second time.
        env.service.onPath("/a%2Bb", ServiceAnswer::plain("x"));
        Get get(
            QStringLiteral("  ") + env.service.url(QStringLiteral("/a+b?q=1+2&r=%20")) + "\t\n");
        QVERIFY(get.wait());
        QVERIFY(get.request.requestOk);
        QCOMPARE(env.service.requests().value(0).target, QByteArray("/a%2Bb?q=1%2B2&r=%20"));
    }

    // Counterpart of the test above: a plus sign in a typed address is encoded, but one in a
    // Location header belongs to the server's own spelling and is sent back unchanged. Index 1 is
    // the second request, the one that follows the redirect.
    void redirectTargetIsSentAsItStands()
    {
        env.service.onPath("/start", ServiceAnswer::redirect("/c+d?x=+1"));
        env.service.onPath("/c+d", ServiceAnswer::plain("end"));
        Get get(env.service.url(QStringLiteral("/start")));
        QVERIFY(get.wait());
        QVERIFY(get.request.requestOk);
        QCOMPARE(get.request.responseData, QByteArray("end"));
        QCOMPARE(env.service.requests().value(1).target, QByteArray("/c+d?x=+1"));
    }

    // Ten hops are the most that are followed; eleventhRedirectEndsTheRequest covers the step
    // beyond. The forms cover an absolute Location and two that must be resolved against the
    // current address.
    void redirectsAreFollowed_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<ServiceDouble::RedirectForm>("form");
        QTest::addColumn<int>("status");
        QTest::newRow("one, absolute") << 1 << ServiceDouble::RedirectForm::Absolute << 302;
        QTest::newRow("ten, absolute") << 10 << ServiceDouble::RedirectForm::Absolute << 302;
        QTest::newRow("ten, from the root")
            << 10 << ServiceDouble::RedirectForm::RootRelative << 301;
        QTest::newRow("ten, relative") << 10 << ServiceDouble::RedirectForm::Relative << 307;
        // A Location header is followed even when the status is 200 and not a 3xx code.
        QTest::newRow("a 200 naming a Location")
            << 3 << ServiceDouble::RedirectForm::RootRelative << 200;
    }

    void redirectsAreFollowed()
    {
        QFETCH(int, hops);
        QFETCH(ServiceDouble::RedirectForm, form);
        QFETCH(int, status);
        env.service.redirectChain("/r", hops, ServiceAnswer::plain("final"), form, status);
        Get get(env.service.url(QStringLiteral("/r")));
        QVERIFY(get.wait());
        QVERIFY(get.request.requestOk);
        QCOMPARE(get.request.responseData, QByteArray("final"));
        QCOMPARE(get.request.responseHeader.statusCode(), 200);
        QCOMPARE(get.request.redirectCount, hops);
        // The first address is requested too, so ten hops make eleven requests, the last one for
        // "/r/10". The intermediate answers must not raise a completion of their own, hence the
        // single one expected at the end.
        QCOMPARE(env.service.requestCount(), hops + 1);
        QCOMPARE(env.service.requests().last().path, "/r/" + QByteArray::number(hops));
        QCOMPARE(get.done.count(), 1);
    }

    // With a chain of eleven, the start and ten followed redirects give eleven requests. The
    // answer of "/r/10" points to "/r/11", which is no longer fetched, so that last 302 with its
    // header and body is what the request ends with.
    void eleventhRedirectEndsTheRequest()
    {
        env.service.redirectChain("/r", 11, ServiceAnswer::plain("never"));
        Get get(env.service.url(QStringLiteral("/r")));
        QVERIFY(get.wait());
        QVERIFY(!get.request.requestOk);
        QCOMPARE(get.request.responseHeader.statusCode(), 302);
        QCOMPARE(get.request.responseHeader.value(QStringLiteral("Location")),
            env.service.url(QStringLiteral("/r/11")));
        QCOMPARE(get.request.responseData, QByteArray("moved"));
        QCOMPARE(env.service.requestCount(), 11);
        // Leaves time for a late second completion or a further hop to show up.
        QTest::qWait(100);
        QCOMPARE(get.done.count(), 1);
    }

    // A redirect may lead only to an http or https address with a host. Other targets end the
    // request as failed, with the 302 still readable in the header and no further request made.
    void redirectToOtherSchemeIsNotFollowed_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::newRow("file") << QByteArray("file:///etc/passwd");
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/x");
        QTest::newRow("program scheme") << QByteArray("vlradio://quit");
        QTest::newRow("javascript") << QByteArray("javascript:alert(1)");
        QTest::newRow("no host") << QByteArray("http:///nohost");
    }

    void redirectToOtherSchemeIsNotFollowed()
    {
        QFETCH(QByteArray, location);
        env.service.onPath("/r", ServiceAnswer::redirect(location));
        Get get(env.service.url(QStringLiteral("/r")));
        QVERIFY(get.wait());
        QVERIFY(!get.request.requestOk);
        QCOMPARE(get.request.responseHeader.statusCode(), 302);
        QCOMPARE(env.service.requestCount(), 1);
        QTest::qWait(50);
        QCOMPARE(get.done.count(), 1);
    }

    // Covers addresses that must be turned down before anything is sent: foreign schemes, the
    // program's own commands, a missing scheme, and blank text, which is empty once trimmed.
    void onlyHttpAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x";
        QTest::newRow("program command") << "vlradio|quit";
        QTest::newRow("no scheme") << "www.example.org/list.pls";
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
    }

    void onlyHttpAddressesAreFetched()
    {
        QFETCH(QString, address);
        Get get(address);
        // Reported from the event loop, never from inside the call.
        QCOMPARE(get.done.count(), 0);
        QVERIFY(get.wait());
        QVERIFY(!get.request.requestOk);
        // No answer was received, so the header stays invalid. This tells a refused address apart
        // from a failed redirect, where the header holds the 302.
        QVERIFY(!get.request.responseHeader.isValid());
        QTest::qWait(50);
        QCOMPARE(get.done.count(), 1);
        QCOMPARE(env.service.requestCount(), 0);
    }

    void httpsIsFetchedWithTransportSecurity()
    {
        // The double speaks no TLS: the handshake fails, which shows the address was fetched
        // as https and not as plain http.
        const int before = env.service.connectionCount();
        Get get(QStringLiteral("https://127.0.0.1:%1/x").arg(env.service.port()));
        QVERIFY(get.wait());
        QVERIFY(!get.request.requestOk);
        // A new connection shows that the address was accepted and tried. Together with the
        // absence of a readable request for "/x" it rules out both an early refusal and plain
        // http.
        QVERIFY(env.service.connectionCount() > before);
        QCOMPARE(env.service.requestsForPath("/x").size(), 0);
    }

    // The limit is inclusive: 200000 bytes pass a limit of 200000, and 200001 do not. Zero is a
    // real limit that admits just an empty body, unlike -1, which switches the check off.
    void byteLimits_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("no limit") << qint64(300000) << qint64(-1) << false << false;
        QTest::newRow("exactly at the limit") << qint64(200000) << qint64(200000) << false << false;
        QTest::newRow("one byte over") << qint64(200001) << qint64(200000) << false << true;
        QTest::newRow("small, at the limit") << qint64(10) << qint64(10) << false << false;
        QTest::newRow("small, one over") << qint64(11) << qint64(10) << false << true;
        QTest::newRow("limit 0, empty body") << qint64(0) << qint64(0) << false << false;
        QTest::newRow("limit 0, one byte") << qint64(1) << qint64(0) << false << true;
        QTest::newRow("to file, no limit") << qint64(1000000) << qint64(-1) << true << false;
    }

    void byteLimits()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(bool, toFile);
        QFETCH(bool, tooLarge);
        env.service.onPath("/body", ServiceAnswer::sized(size));
        Get get(env.service.url(QStringLiteral("/body")), limit, toFile);
        QVERIFY(get.wait());
        QCOMPARE(get.request.tooLarge, tooLarge);
        // In these rows the size limit is the sole reason to fail, so the two flags have to be
        // opposites.
        QCOMPARE(get.request.requestOk, !tooLarge);
        if (!tooLarge && !toFile)
            QCOMPARE(get.request.responseData.size(), int(size));
        if (toFile) {
            QCOMPARE(get.request.bytesReceived, size);
            // The size is read from disk by name and without a flush by the test, so the transfer
            // must have written out its buffered bytes by the time it reports completion.
            QCOMPARE(QFileInfo(get.request.tempFile->fileName()).size(), size);
        }
        QTest::qWait(50);
        QCOMPARE(get.done.count(), 1);
    }

    // A body in chunked transfer encoding, in many small chunks, arrives whole in memory and in
    // a file, read a buffer at a time.
    void chunkedBodyArrivesWhole_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("in memory") << false;
        QTest::newRow("to a file") << true;
    }
    void chunkedBodyArrivesWhole()
    {
        QFETCH(bool, toFile);
        // 3145745 bytes, which is no multiple of the 40000 byte pieces: 78 full ones leave a rest
        // of 25745, so a lost or repeated tail would show. The 4 MiB limit given below lies above
        // this size and must not trigger.
        ServiceAnswer answer = ServiceAnswer::sized(3 * 1024 * 1024 + 17);
        answer.inChunks().trickled(40000, 0);
        env.service.onPath("/chunked", answer);
        Get get(env.service.url(QStringLiteral("/chunked")), 4 * 1024 * 1024, toFile);
        QVERIFY(get.wait());
        QVERIFY(get.request.requestOk);
        QVERIFY(!get.request.tooLarge);
        QCOMPARE(get.request.bytesReceived, qint64(answer.body.size()));
        if (toFile) {
            // The file is still open in the request. Bytes in its write buffer would be missing
            // for fileContents(), which opens the same file a second time by name.
            get.request.tempFile->flush();
            QCOMPARE(fileContents(get.request.tempFile->fileName()), answer.body);
        } else {
            QVERIFY(get.request.responseData == answer.body);
        }
    }

    // Shows the two stages of a download to a file. The transfer fills a temporary file and leaves
    // responseData empty; WriteToFile() then brings that file to its target in the background and
    // reports the result through copyFinished.
    void toFileTransferIsMovedIntoPlace()
    {
        const ServiceAnswer body = ServiceAnswer::sized(300000);
        env.service.onPath("/episode.mp3", body);
        QTemporaryDir dir;
        Get get(env.service.url(QStringLiteral("/episode.mp3")), -1, true);
        QVERIFY(get.wait());
        QVERIFY(get.request.requestOk);
        QVERIFY(get.request.responseData.isEmpty());
        qint64 last = 0;
        // Progress may repeat a value but must not go back, and it has to end at the full 300000
        // bytes.
        for (const QList<QVariant> &p : std::as_const(get.progress)) {
            QVERIFY(p[0].toLongLong() >= last);
            last = p[0].toLongLong();
        }
        QCOMPARE(last, qint64(300000));
        QSignalSpy copied(&get.request, &cInternet::copyFinished);
        const QString target = dir.filePath(QStringLiteral("episode.mp3"));
        get.request.WriteToFile(target);
        // The request gives up its temporary file as soon as WriteToFile() returns, before the
        // copy is finished. Code that still needs its name must take it beforehand.
        QVERIFY(!get.request.tempFile);
        QVERIFY(copied.wait(10000));
        QCOMPARE(copied[0][0].toBool(), true);
        QCOMPARE(fileContents(target), body.body);
        // Hidden files are listed as well, so a partial file left under a dotted name beside the
        // target would be noticed.
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"episode.mp3"});
    }

    void redirectedToFileTransferKeepsOnlyTheFinalBody()
    {
        // This answer carries a body next to its Location. If the temporary file were not emptied
        // between the hops, the result would begin with "REDIRECT BODY".
        env.service.onPath(
            "/r", ServiceAnswer::plain("REDIRECT BODY").withHeader("Location", "/f"));
        env.service.onPath("/f", ServiceAnswer::plain("final body"));
        QTemporaryDir dir;
        Get get(env.service.url(QStringLiteral("/r")), -1, true);
        QVERIFY(get.wait());
        QVERIFY(get.request.requestOk);
        QSignalSpy copied(&get.request, &cInternet::copyFinished);
        get.request.WriteToFile(dir.filePath(QStringLiteral("out")));
        QVERIFY(copied.wait(10000));
        QCOMPARE(fileContents(dir.filePath(QStringLiteral("out"))), QByteArray("final body"));
    }

    // The two ways to fail covered here are a target that already exists, which is not
    // overwritten, and a target folder that is missing, which is not created.
    void failingCopyIsReportedAndKeepsExistingFile_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("target exists") << true;
        QTest::newRow("target folder missing") << false;
    }

    void failingCopyIsReportedAndKeepsExistingFile()
    {
        QFETCH(bool, targetExists);
        env.service.onPath("/file", ServiceAnswer::plain("new content"));
        QTemporaryDir dir;
        QString target = dir.filePath(QStringLiteral("missing/sub/file"));
        if (targetExists) {
            target = dir.filePath(QStringLiteral("file"));
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content");
        }
        Get get(env.service.url(QStringLiteral("/file")), -1, true);
        QVERIFY(get.wait());
        // Taken now because the request no longer holds the temporary file after WriteToFile().
        // The name is needed at the end to show that a failed copy removes the temporary file too.
        const QString temporary = get.request.tempFile->fileName();
        QSignalSpy copied(&get.request, &cInternet::copyFinished);
        get.request.WriteToFile(target);
        QVERIFY(copied.wait(10000));
        QCOMPARE(copied[0][0].toBool(), false);
        if (targetExists)
            QCOMPARE(fileContents(target), QByteArray("old content"));
        else
            QVERIFY(!QFile::exists(target));
        // Neither failure may leave anything behind: the folder holds the old file in one row and
        // nothing in the other, not even the "missing" folder's file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            targetExists ? QStringList {"file"} : QStringList {});
        QVERIFY(!QFile::exists(temporary));
    }

    void copyWithoutDownloadIsReportedAsFailed()
    {
        cInternet request;
        QSignalSpy copied(&request, &cInternet::copyFinished);
        QTemporaryDir dir;
        request.WriteToFile(dir.filePath(QStringLiteral("x")));
        // QSignalSpy::wait() counts only emissions that happen while it waits, so this also
        // requires the failure to be reported from the event loop and not from inside
        // WriteToFile().
        QVERIFY(copied.wait(5000));
        QCOMPARE(copied[0][0].toBool(), false);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x"))));
    }

    void missingTemporaryFolderFailsTheTransfer()
    {
        // A temporary folder that is a plain file: nothing can be created in it.
        QTemporaryFile notAFolder;
        QVERIFY(notAFolder.open());
        // Remembered separately from the value, since qgetenv() returns an empty array both for an
        // unset variable and for an empty one, and the two must be restored differently.
        const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray before = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
        env.service.onPath("/file", ServiceAnswer::plain("x"));
        Get get(env.service.url(QStringLiteral("/file")), -1, true);
        // Restored right after the start and before the first check that could leave the function.
        // That is early enough because the temporary file is opened while GetPageToFile() runs.
        if (wasSet)
            qputenv("TMPDIR", before);
        else
            qunsetenv("TMPDIR");
        QVERIFY(get.wait());
        QVERIFY(!get.request.requestOk);
        // The temporary file comes first: when it cannot be created, the server is not contacted
        // at all.
        QCOMPARE(env.service.requestCount(), 0);
        QTest::qWait(50);
        QCOMPARE(get.done.count(), 1);
    }

    void abortEndsTransferAtOnce_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("memory") << false;
        QTest::newRow("to file") << true;
    }

    void abortEndsTransferAtOnce()
    {
        QFETCH(bool, toFile);
        // 400000 bytes in pieces of 60000 make seven pieces with 150 ms between them. After the
        // first progress report most of the body is still to come, and the pauses stay below the
        // idle limit, so the abort is what ends the transfer.
        env.service.onPath("/slow", ServiceAnswer::sized(400000).trickled(60000, 150));
        Get get(env.service.url(QStringLiteral("/slow")), -1, toFile);
        QVERIFY(QTest::qWaitFor([&] { return get.progress.count() > 0; }, 10000));
        get.request.DownloadAbbrechen();
        // Checked with no event loop in between: DownloadAbbrechen() emits the completion before
        // it returns. Callers must be ready for their handler to run inside the call.
        QCOMPARE(get.done.count(), 1);
        QVERIFY(!get.request.requestOk);
        QVERIFY(!get.request.transfer);
        if (toFile) {
            // What came so far stays in the temporary file; nothing is copied by itself.
            QVERIFY(get.request.tempFile);
            QVERIFY(get.request.bytesReceived < 400000);
        }
        // A second abort finds no transfer and must stay quiet. The wait that follows covers two
        // more of the server's pauses, in which late data could arrive.
        get.request.DownloadAbbrechen();
        QTest::qWait(300);
        QCOMPARE(get.done.count(), 1);
    }

    void silentServerTimesOutButSlowDownloadGoesOn()
    {
        env.service.onPath("/silent", ServiceAnswer::noAnswer());
        // Four pieces of 500 bytes, 200 ms apart. Each one restarts the 600 ms idle timer, so the
        // transfer survives although the whole of it may take longer than that limit. The silent
        // request runs at the same time and gets no data to restart its timer.
        env.service.onPath("/slow", ServiceAnswer::sized(2000).trickled(500, kTimeoutMs / 3));
        Get silent(env.service.url(QStringLiteral("/silent")));
        Get slow(env.service.url(QStringLiteral("/slow")));
        QVERIFY(silent.wait());
        QVERIFY(slow.wait());
        QVERIFY(!silent.request.requestOk);
        QVERIFY(slow.request.requestOk);
        QCOMPARE(slow.request.responseData.size(), 2000);
    }

    // A reply whose body could not be decompressed comes with status 200 and Qt's content
    // error: a broken transfer, never a whole download.
    void undecompressableBodyFails_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("in memory") << false;
        QTest::newRow("to a file") << true;
    }
    void undecompressableBodyFails()
    {
        QFETCH(bool, toFile);
        // The body is 4000 plain letters under a header that claims gzip, so decompression has
        // nothing valid to work on.
        env.service.onPath("/episode.gz",
            ServiceAnswer::plain(QByteArray(4000, 'x'), "audio/mpeg")
                .withHeader("Content-Encoding", "gzip"));
        Get get(env.service.url(QStringLiteral("/episode.gz")), -1, toFile);
        QVERIFY(get.wait());
        QVERIFY(!get.request.requestOk);
    }

    // A download whose answer announces more than the disk holds stops at the announcement.
    void announcedSizeBeyondTheFreeSpaceIsRefused()
    {
        // The double's own length header is removed first, so that the invented one of 10^18 bytes
        // stands alone. Ten bytes every 200 ms stretch the real body over nearly two seconds,
        // which leaves room to stop before its end.
        env.service.onPath("/huge.mp3",
            ServiceAnswer::plain(QByteArray(100, 'x'))
                .withoutContentLength()
                .withHeader("Content-Length", "1000000000000000000")
                .trickled(10, kTimeoutMs / 3));
        Get get(env.service.url(QStringLiteral("/huge.mp3")), -1, true);
        QVERIFY(get.wait());
        QVERIFY(get.request.noSpace);
        QVERIFY(!get.request.requestOk);
        // Fewer than the 100 bytes actually on offer shows that the announcement stopped the
        // transfer, not the end of the data.
        QVERIFY(get.request.bytesReceived < 100);
    }

    // One byte now and then restarts the idle timer, not the overall deadline.
    void tricklingAnswerMeetsTheOverallDeadline_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("in memory") << false;
        QTest::newRow("to a file") << true;
    }
    void tricklingAnswerMeetsTheOverallDeadline()
    {
        QFETCH(bool, toFile);
        cInternet::setTransferDeadlines(1500, 1500);
        // 200 single bytes at 200 ms each would need about 40 seconds, far more than the 15 that
        // wait() allows. Only the 1500 ms deadline can end this transfer in time.
        env.service.onPath("/trickle", ServiceAnswer::sized(200).trickled(1, kTimeoutMs / 3));
        QElapsedTimer clock;
        clock.start();
        Get get(env.service.url(QStringLiteral("/trickle")), -1, toFile);
        const bool ended = get.wait();
        // Reset before the first QVERIFY, because a failing check returns at once and would leave
        // the short deadlines in force for the tests after it.
        cInternet::setTransferDeadlines(0, 0);
        QVERIFY(ended);
        QVERIFY(!get.request.requestOk);
        // The lower bound shows that the 600 ms idle limit did not end the transfer. It sits 100
        // ms below the deadline, as a coarse Qt timer may fire up to 5 percent early, here 75 ms.
        QVERIFY(clock.elapsed() >= 1400);
        QVERIFY(get.request.bytesReceived + get.request.responseData.size() < 200);
    }

    // A service answer that does not end is cut at the cap of its kind.
    void endlessServiceAnswerIsCut()
    {
        // The cap is asked from the class, so the test follows if it changes; three times as much
        // is certain to exceed it.
        const qint64 cap = cInternet::serviceAnswerLimit(cInternet::StdResponseRequest);
        env.service.onRequest("NewsletterAbo", ServiceAnswer::sized(cap * 3));
        cInternet request;
        QSignalSpy done(&request, &cInternet::RequestComplete);
        request.SendNewsletterAbo(QStringLiteral("hoerer@example.invalid"));
        QVERIFY(done.wait(15000));
        QVERIFY(request.tooLarge);
        QVERIFY(!request.requestOk);
    }

    // An installation that names https reaches the service over TLS: the double speaks none,
    // so the handshake fails and nothing is sent in the clear.
    void serviceGoesOverHttpsWhenConfigured()
    {
        TestIniValues values;
        values.servicePort = env.service.port();
        values.extra.insert(QStringLiteral("service/scheme"), QStringLiteral("https"));
        env.data.writeIni(values);
        QCOMPARE(AppConfig::instance().load(), QString());
        QCOMPARE(AppConfig::instance().serviceUrl(QStringLiteral("/p")).scheme(),
            QStringLiteral("https"));
        // Has to exist before the request starts, since the address the request logs is what the
        // last check looks for.
        MessageCapture capture;
        cInternet request;
        QSignalSpy done(&request, &cInternet::RequestComplete);
        request.SendNewsletterAbo(QStringLiteral("hoerer@example.invalid"));
        const bool ended = done.wait(15000);
        // The configuration is put back before any result is checked, since a failing check would
        // leave the https scheme in place for later tests.
        values.extra.clear();
        env.data.writeIni(values);
        QCOMPARE(AppConfig::instance().load(), QString());
        QVERIFY(ended);
        QVERIFY(!request.requestOk);
        QCOMPARE(env.service.requestCount(), 0);
        QCOMPARE(capture
                     .containing(QStringLiteral("https://127.0.0.1:%1/interfaces/player_interface")
                                     .arg(env.service.port()))
                     .size(),
            1);
    }

    void cutDownloadFails_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("with length") << true;
        QTest::newRow("without length") << false;
    }

    void cutDownloadFails()
    {
        QFETCH(bool, withLength);
        ServiceAnswer answer = ServiceAnswer::sized(5000).cutAfter(1000);
        // With a length header the missing 4000 bytes reveal the cut. Without it nothing
        // contradicts the 1000 that came, so the same cut counts as success.
        if (!withLength)
            answer.withoutContentLength();
        env.service.onPath("/cut", answer);
        Get get(env.service.url(QStringLiteral("/cut")));
        QVERIFY(get.wait());
        // Without a length the end of the connection is the end of the body.
        QCOMPARE(get.request.requestOk, !withLength);
        if (!withLength)
            QCOMPARE(get.request.responseData.size(), 1000);
    }

    void secondTransferDropsTheFirstSilently()
    {
        env.service.onPath("/slow", ServiceAnswer::plain("first").delayed(300));
        env.service.onPath("/fast", ServiceAnswer::plain("second"));
        Get get(env.service.url(QStringLiteral("/slow")));
        // Makes sure that the first request has reached the server. Otherwise the second GetPage()
        // could replace it before it was sent, and the test would not cover an answer under way.
        QVERIFY(env.service.waitForRequests(1));
        get.request.GetPage(env.service.url(QStringLiteral("/fast")), -1);
        QVERIFY(get.wait());
        // Longer than the 300 ms by which the first answer is delayed, so that a stray "first"
        // would have had time to arrive and spoil the result.
        QTest::qWait(500);
        QCOMPARE(get.done.count(), 1);
        QCOMPARE(get.request.responseData, QByteArray("second"));
    }

    void transfersGoThroughConfiguredProxy_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("required");
        QTest::addColumn<bool>("ok");
        QTest::newRow("open proxy") << ""
                                    << ""
                                    << "" << true;
        // The password contains a colon, which HTTP Basic credentials also use between name and
        // password, so it must come through undivided.
        QTest::newRow("proxy with credentials") << "anna"
                                                << "s3cr:t"
                                                << "anna" << true;
        QTest::newRow("wrong password") << "anna"
                                        << "guess"
                                        << "anna" << false;
        QTest::newRow("credentials missing") << ""
                                             << ""
                                             << "anna" << false;
    }

    void transfersGoThroughConfiguredProxy()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, required);
        QFETCH(bool, ok);
        env.service.requireProxyCredentials(required, QStringLiteral("s3cr:t"));
        env.service.onPath("/via", ServiceAnswer::plain("proxied"));
        ServiceTestEnvironment::setProxy(
            true, QStringLiteral("127.0.0.1"), env.service.port(), user, password);
        // The address does not resolve: only the proxy can answer it.
        Get get(QStringLiteral("http://stations.invalid/via"));
        QVERIFY(get.wait());
        QCOMPARE(get.request.requestOk, ok);
        const QList<ServiceRequest> seen = env.service.requests();
        QVERIFY(!seen.isEmpty());
        // The full address in the request line is the form a client uses towards a proxy. It is
        // expected in the failing rows too: the proxy was asked and turned the request down.
        QCOMPARE(seen.last().target, QByteArray("http://stations.invalid/via"));
        if (ok)
            QCOMPARE(get.request.responseData, QByteArray("proxied"));
    }

    void serviceRequestsGoThroughConfiguredProxy()
    {
        TestIniValues values;
        values.serviceHost = QStringLiteral("service.invalid");
        // Writes a second configuration whose service host does not resolve, so an answer can come
        // through the proxy alone.
        TestDataDir data(values);
        QCOMPARE(AppConfig::instance().load(), QString());
        ServiceTestEnvironment::setProxy(true, QStringLiteral("127.0.0.1"), env.service.port());
        env.service.onRequest("Probe", ServiceAnswer::xml("<?xml version=\"1.0\"?><ok/>"));
        cInternet request;
        QSignalSpy done(&request, &cInternet::RequestComplete);
        request.startServiceRequest(
            cInternet::UpdateChannelRequest, QStringLiteral("<?xml version=\"1.0\"?><Probe/>"));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        // Goes back to the environment's own configuration before the result is examined.
        QCOMPARE(AppConfig::instance().load(env.data.iniPath()), QString());
        QVERIFY(request.requestOk);
        QCOMPARE(request.responseData, QByteArray("<?xml version=\"1.0\"?><ok/>"));
        QCOMPARE(env.service.requests().value(0).target,
            QByteArray("http://service.invalid:80/interfaces/player_interface"));
    }

    void proxyOffMeansDirect()
    {
        ServiceTestEnvironment::setProxy(true, QStringLiteral("127.0.0.1"), 9);
        // Host and port stay filled in and just the switch is off, which must be enough to bypass
        // the proxy. The request line then holds a bare path instead of a full address.
        ServiceTestEnvironment::setProxy(false, QStringLiteral("127.0.0.1"), 9);
        env.service.onPath("/direct", ServiceAnswer::plain("direct"));
        Get get(env.service.url(QStringLiteral("/direct")));
        QVERIFY(get.wait());
        QVERIFY(get.request.requestOk);
        QVERIFY(!env.service.requests().value(0).isAbsoluteForm());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it; without that include the meta-object would be missing at link time.
VELMORA_TEST_MAIN(TransfersTest)
#include "tst_transfers.moc"

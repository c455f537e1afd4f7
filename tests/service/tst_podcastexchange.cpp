/*
 * Runs whole podcast exchanges through cInternet against a service double, then reads the
 * database, the settings and the sent documents to see what changed. run() starts a request
 * through a member pointer and counts its signals, while folgenPage() and folgeElement() build the
 * episode answers. init() puts tables, stamps and the page limit back first, because they outlive
 * a single test. The tests hold an exchange to all or nothing: rows and stamp move together after
 * a complete answer, and neither moves after a broken one. The last two follow written episodes
 * into a podcast already held in memory.
 */
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "recording/cPodcast.h"
#include "service/cInternet.h"
#include "store/CatalogueRows.h"

#include <QThread>

using namespace velmora::test;

namespace
{

// Being a QByteArray, it makes every `kDecl + "..."` below a byte array concatenation; two plain
// literals could not be added.
const QByteArray kDecl = "<?xml version=\"1.0\"?>";

// An empty stamp leaves the timestamp element out altogether instead of sending an empty one, so a
// page can say nothing about the stamp. The folgen bytes go in unescaped and must already be
// well-formed elements.
QByteArray folgenPage(int page, int more, const QByteArray &folgen, const QByteArray &stamp = {})
{
    return kDecl + "<UpdatePodFolgenResp>" +
        (stamp.isEmpty() ? QByteArray() : "<timestamp>" + stamp + "</timestamp>") + "<Page>" +
        QByteArray::number(page) + "</Page><MorePages>" + QByteArray::number(more) +
        "</MorePages>" + folgen + "</UpdatePodFolgenResp>";
}

// The size is text rather than an int, so a caller can pass a value beyond 32 bits. The url is put
// into the attribute as it stands, so it must not hold quotes or a bare ampersand.
QByteArray folgeElement(int podcast, const QByteArray &url, const QByteArray &size = "100")
{
    return "<FOLGE pod_id=\"" + QByteArray::number(podcast) +
        "\" datum=\"2013-05-05\" titel=\"T\" description=\"D\" enc_url=\"" + url +
        "\" enc_size=\"" + size + "\" enc_mime_typ=\"audio/mpeg\"/>";
}

// What one exchange sent on its way.
struct Signals {
    int downloadComplete = 0;
    // Stays -1 until a DownloadComplete arrives, so a missing signal cannot pass for one of type
    // 0.
    int lastDownloadComplete = -1;
};

} // namespace

// The podcast directory and the paged episode list against the service double: what is sent,
// what is written, which stamps move, and what a cut answer leaves.
class PodcastExchangeTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;

    // The connection is made before the start call, so a signal sent during the start is counted
    // too. The lambda writes through seen, which therefore has to outlive the exchange; the tests
    // keep it on their own stack.
    ExchangeOutcome run(void (cInternet::*start)(), Signals *seen)
    {
        return runExchange([start, seen](cInternet *request) {
            QObject::connect(request, &cInternet::DownloadComplete, [seen](int type) {
                ++seen->downloadComplete;
                seen->lastDownloadComplete = type;
            });
            (request->*start)();
        });
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so every row
    // starts from empty podcast tables and the same two stamps. Player id P&1 holds an ampersand
    // to make the escaping in the sent document visible.
    void init()
    {
        env.freshService();
        env.exec(QStringLiteral("delete from pdb_podcasts"));
        env.exec(QStringLiteral("delete from pdb_podcast_folgen"));
        env.exec(QStringLiteral("delete from relation_podcast_genre"));
        env.setSetting(QStringLiteral("PlayerId"), QStringLiteral("P&1"));
        env.setSetting(QStringLiteral("DB_PodcastFolgen_Time"), QStringLiteral("20130101"));
        env.setSetting(QStringLiteral("DB_Podcast_Time"), QStringLiteral("old"));
        // The limits are static and would carry over from pageCapEndsTheExchange(), which lowers
        // the first one to 3.
        cInternet::setCataloguePageLimits(0, -1);
    }

    void directoryIsWrittenAndStamped()
    {
        // Podcast 9 exists beforehand and is named in the answer's second deleted element, where
        // the trailing comma must not get in the way. Podcast 1 is named in the first deleted
        // element but also arrives as a URL, and it is expected to be there afterwards.
        env.exec(QStringLiteral("insert into pdb_podcasts (id, url) values (9, 'gone')"));
        env.service.onRequest(QStringLiteral("UpdatePodcast"),
            ServiceAnswer::xml(kDecl +
                "<UpdatePodcastResp><timestamp>20240101</timestamp>"
                "<URL id=\"1\" channel_id=\"2\" sprache=\"3\" genre=\"3,,7\" "
                "datum_eingetragen=\"2013-01-01\" bild_url=\"http://logo/1\" description=\"d\" "
                "title=\"Tom &amp;amp; Jerry\" homepage=\"http://home/1\" autor=\"A\">"
                "http://feed/1</URL><URL>http://feed/bare</URL>"
                "<deleted>1,2</deleted><deleted>9,</deleted></UpdatePodcastResp>"));
        Signals seen;
        const ExchangeOutcome out = run(&cInternet::UpdatePodcasts, &seen);
        QCOMPARE(out.completions, 1);
        QVERIFY(out.ok);
        QVERIFY(out.freedItself);
        QCOMPARE(seen.downloadComplete, 1);
        QCOMPARE(seen.lastDownloadComplete, int(cInternet::UpdatePodcastsRequest));
        // The bare URL has no attributes, so it is stored with id 0, empty texts and
        // DEF_IMAGE_NO_GENRE as its logo. The title is unescaped twice: XML parsing turns
        // &amp;amp; into &amp;, and the stored text has a plain &.
        QCOMPARE(env.rows(QStringLiteral("select id, url, titel, channel_id, sprache_id, logo, "
                                         "autor, podcast_status from pdb_podcasts order by id")),
            QStringList({"0|http://feed/bare||0|0|DEF_IMAGE_NO_GENRE||0",
                "1|http://feed/1|Tom & Jerry|2|3|http://logo/1|A|0"}));
        // The genre list "3,,7" gives two rows; the empty entry between the commas is skipped and
        // does not become genre 0.
        QCOMPARE(env.rows(QStringLiteral("select genre_id from relation_podcast_genre where "
                                         "podcast_id = 1 order by genre_id")),
            QStringList({"3", "7"}));
        QCOMPARE(env.setting(QStringLiteral("DB_Podcast_Time")), QStringLiteral("20240101"));

        // The request asked for the whole directory, without an id.
        const QList<ServiceRequest> sent = env.service.requests(QStringLiteral("UpdatePodcast"));
        QCOMPARE(sent.size(), 1);
        // The Timestamp element is empty although init() stored "old": the directory request does
        // not pass the stored stamp on.
        QCOMPARE(sent.at(0).document,
            QByteArray("<?xml version=\"1.0\"?><UpdatePodcast><Timestamp></Timestamp><OS>MAC</OS>"
                       "</UpdatePodcast>"));
    }

    void failedDirectoryKeepsEverything_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        QTest::addColumn<int>("downloadComplete");
        const QByteArray whole = kDecl +
            "<UpdatePodcastResp><timestamp>new</timestamp><URL id=\"1\">http://feed/1</URL>"
            "<deleted>5</deleted></UpdatePodcastResp>";
        // Dropping 25 bytes takes the 20 of the closing root tag and 5 of the closing deleted tag.
        // The timestamp and the URL element are still whole, so a handler that wrote while reading
        // would already have stored them.
        QTest::newRow("cut") << ServiceAnswer::cutXml(whole, whole.size() - 25) << 0;
        QTest::newRow("empty") << ServiceAnswer::emptyBody() << 0;
        QTest::newRow("garbage") << ServiceAnswer::garbage() << 0;
        QTest::newRow("server error") << ServiceAnswer::serverError() << 0;
    }
    void failedDirectoryKeepsEverything()
    {
        QFETCH(ServiceAnswer, answer);
        QFETCH(int, downloadComplete);
        // Podcast 5 is the one the cut answer asks to delete, so its survival shows that deletions
        // wait for the complete document as well.
        env.exec(QStringLiteral("insert into pdb_podcasts (id, url) values (5, 'kept')"));
        env.service.onRequest(QStringLiteral("UpdatePodcast"), answer);
        Signals seen;
        const ExchangeOutcome out = run(&cInternet::UpdatePodcasts, &seen);
        QCOMPARE(out.completions, 1);
        QVERIFY(!out.ok);
        QCOMPARE(seen.downloadComplete, downloadComplete);
        QCOMPARE(
            env.rows(QStringLiteral("select id, url from pdb_podcasts")), QStringList({"5|kept"}));
        QCOMPARE(env.setting(QStringLiteral("DB_Podcast_Time")), QStringLiteral("old"));
    }

    void threePagesAreOneWrite()
    {
        env.exec(QStringLiteral("insert into pdb_podcasts (id, url, podcast_status) values "
                                "(1, 'a', 1)"));
        // The three answers are given out in order. Their page numbers jump from 4 to 7 to 8, so
        // the requests show whether the next page is taken from the answer or from a counter of
        // the client's own.
        env.service.onRequest(QStringLiteral("UpdatePodFolgen"),
            QList<ServiceAnswer>({ServiceAnswer::xml(folgenPage(4, 1, folgeElement(1, "e1"))),
                ServiceAnswer::xml(
                    folgenPage(7, 1, folgeElement(1, "e2", "5000000000"), "20240202")),
                // Without a Page element the next page would be 1; this one ends the list.
                ServiceAnswer::xml(folgenPage(8, 0, folgeElement(1, "e3")))}));
        Signals seen;
        const ExchangeOutcome out = run(&cInternet::UpdatePodcastFolgen, &seen);
        QCOMPARE(out.completions, 1);
        QVERIFY(out.ok);
        QVERIFY(out.freedItself);
        // One signal stands for the whole exchange, not one for each page.
        QCOMPARE(seen.downloadComplete, 1);
        QCOMPARE(seen.lastDownloadComplete, int(cInternet::UpdatePodcastFolgenRequest));
        // The size 5000000000 does not fit into 32 bits and would come back changed if it passed
        // through an int on its way. All episodes arrive with schon_gehoert at 0.
        QCOMPARE(env.rows(QStringLiteral("select enclosure_url, enclosure_size, schon_gehoert "
                                         "from pdb_podcast_folgen order by enclosure_url")),
            QStringList({"e1|100|0", "e2|5000000000|0", "e3|100|0"}));
        // Only the middle page carried a stamp. The last page has none and must not wipe it.
        QCOMPARE(env.setting(QStringLiteral("DB_PodcastFolgen_Time")), QStringLiteral("20240202"));

        const QList<ServiceRequest> sent = env.service.requests(QStringLiteral("UpdatePodFolgen"));
        QCOMPARE(sent.size(), 3);
        QStringList pages;
        for (const ServiceRequest &r : sent)
            pages << cInternet::getXMLTag(QString::fromUtf8(r.document), QStringLiteral("Page"));
        // The first request asks for page 0, and each later one for the answered number plus one:
        // 4 gives 5, 7 gives 8.
        QCOMPARE(pages, QStringList({"0", "5", "8"}));
        // Every page asks from the stored stamp, the id escaped once.
        QVERIFY(sent.at(2).document.contains("<PId>P&amp;1</PId><Timestamp>20130101</Timestamp>"));
    }

    void firstRequestAndMissingPageNumber()
    {
        // An empty stamp stands for a list that was never fetched; the request then carries an
        // empty Timestamp element, not a missing one.
        env.setSetting(QStringLiteral("DB_PodcastFolgen_Time"), QString());
        env.service.onRequest(QStringLiteral("UpdatePodFolgen"),
            QList<ServiceAnswer>(
                {ServiceAnswer::xml(kDecl + "<UpdatePodFolgenResp><MorePages>1</MorePages>" +
                     folgeElement(1, "p1") + "</UpdatePodFolgenResp>"),
                    ServiceAnswer::xml(folgenPage(1, 0, folgeElement(1, "p2")))}));
        Signals seen;
        QVERIFY(run(&cInternet::UpdatePodcastFolgen, &seen).ok);
        const QList<ServiceRequest> sent = env.service.requests(QStringLiteral("UpdatePodFolgen"));
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.at(0).document.contains("<Timestamp></Timestamp><Page>0</Page>"));
        // The first answer had no Page element, so its number counts as 0 and the next request
        // asks for 1.
        QVERIFY(sent.at(1).document.contains("<Page>1</Page>"));
        // No page carried a stamp: the one sent is stored again.
        QCOMPARE(env.setting(QStringLiteral("DB_PodcastFolgen_Time")), QString());
        QCOMPARE(env.rows(QStringLiteral("select count(*) from pdb_podcast_folgen")),
            QStringList({"2"}));
    }

    void cutOrUnreadablePageWritesNothing_data()
    {
        QTest::addColumn<ServiceAnswer>("second");
        QTest::addColumn<int>("downloadComplete");
        const QByteArray page = folgenPage(2, 0, folgeElement(1, "e2"), "new");
        // Ten bytes less cuts only into the closing root tag. The episode and the stamp "new" are
        // complete by then, so only the missing end can tell that the page is broken.
        QTest::newRow("cut") << ServiceAnswer::cutXml(page, page.size() - 10) << 1;
        QTest::newRow("not deciphered") << ServiceAnswer::garbage() << 1;
        // DownloadComplete is expected when a page arrived with content that could not be used, as
        // in the two rows above, but not for an empty body or a broken transfer. The directory
        // differs: there none of the failures sends it.
        QTest::newRow("empty") << ServiceAnswer::emptyBody() << 0;
        QTest::newRow("closed midway") << ServiceAnswer::closedMidAnswer(page, true) << 0;
    }
    void cutOrUnreadablePageWritesNothing()
    {
        QFETCH(ServiceAnswer, second);
        QFETCH(int, downloadComplete);
        // The first page is whole, has an episode and a stamp, and announces more. Both have to be
        // held back until the last page is in, or the failed second page would leave half a list
        // under a new stamp.
        env.service.onRequest(QStringLiteral("UpdatePodFolgen"),
            QList<ServiceAnswer>(
                {ServiceAnswer::xml(folgenPage(1, 1, folgeElement(1, "e1"), "new")), second}));
        Signals seen;
        const ExchangeOutcome out = run(&cInternet::UpdatePodcastFolgen, &seen);
        QCOMPARE(out.completions, 1);
        QVERIFY(!out.ok);
        QCOMPARE(seen.downloadComplete, downloadComplete);
        QCOMPARE(env.rows(QStringLiteral("select count(*) from pdb_podcast_folgen")),
            QStringList({"0"}));
        QCOMPARE(env.setting(QStringLiteral("DB_PodcastFolgen_Time")), QStringLiteral("20130101"));
    }

    void pageCapEndsTheExchange()
    {
        // With a limit of 3 the exchange stops after the third request.
        cInternet::setCataloguePageLimits(3, -1);
        // A single answer is repeated for each request. It always calls itself page 1 with more to
        // come, so without the limit the client would ask for page 2 without end.
        env.service.onRequest(QStringLiteral("UpdatePodFolgen"),
            ServiceAnswer::xml(folgenPage(1, 1, folgeElement(1, "again"))));
        Signals seen;
        const ExchangeOutcome out = run(&cInternet::UpdatePodcastFolgen, &seen);
        QCOMPARE(out.completions, 1);
        // Reaching the limit counts as a failure, so the three pages already received are dropped
        // and the stamp stays. The next run then asks from the same point again.
        QVERIFY(!out.ok);
        QCOMPARE(env.service.requests(QStringLiteral("UpdatePodFolgen")).size(), 3);
        QCOMPARE(env.rows(QStringLiteral("select count(*) from pdb_podcast_folgen")),
            QStringList({"0"}));
        QCOMPARE(env.setting(QStringLiteral("DB_PodcastFolgen_Time")), QStringLiteral("20130101"));
    }

    void writtenEpisodesResetTheCachedCounts()
    {
        env.exec(QStringLiteral("insert into pdb_podcasts (id, url, podcast_status) values "
                                "(40, 'a', 1)"));
        cPodcast *cached = Database::instance()->GetPodcast(40);
        QVERIFY(cached);
        // This call is more than a check: it makes the podcast count its episodes and keep the
        // result. Without it the count would first be made after the write, and the test would
        // pass even if nothing reset it.
        QVERIFY(!cached->HasNewFolgen());
        env.service.onRequest(QStringLiteral("UpdatePodFolgen"),
            ServiceAnswer::xml(folgenPage(1, 0, folgeElement(40, "n1"))));
        Signals seen;
        QVERIFY(run(&cInternet::UpdatePodcastFolgen, &seen).ok);
        // Stored as 0 by the service's writer, counted as unheard.
        QVERIFY(cached->HasNewFolgen());
    }

    void countsAreResetOnTheGuiThread()
    {
        env.exec(QStringLiteral("insert into pdb_podcasts (id, url, podcast_status) values "
                                "(41, 'a', 1)"));
        cPodcast *cached = Database::instance()->GetPodcast(41);
        QVERIFY(cached);
        // Fills the cached count with 0, which the checks below need as their starting point.
        QVERIFY(!cached->HasNewFolgen());
        EpisodeRow folge;
        folge.podcast_id = 41;
        folge.enclosure_url = QStringLiteral("http://e/threaded");
        const QList<EpisodeRow> list {folge};
        bool ok = false;
        // The lambda holds list and ok by reference, so the thread has to end before this function
        // does. The wait also makes ok readable here without a lock.
        QThread *writer = QThread::create(
            [&list, &ok] { ok = Database::instance()->UpdatePodcastFolgenList(list); });
        writer->start();
        // wait() blocks this thread without running its event loop, so a reset queued for the GUI
        // thread cannot have been delivered when it returns.
        QVERIFY(writer->wait(10000));
        delete writer;
        QVERIFY(ok);
        // The writer's thread left the cached podcast alone; the GUI thread resets it.
        QCOMPARE(cached->newFolgenCount, 0);
        // QTRY_COMPARE runs the event loop, which delivers the reset. The value -1 marks the count
        // as unknown, and the next HasNewFolgen() counts again.
        QTRY_COMPARE(cached->newFolgenCount, -1);
        QVERIFY(cached->HasNewFolgen());
    }
};

VELMORA_TEST_MAIN(PodcastExchangeTest)
#include "tst_podcastexchange.moc"

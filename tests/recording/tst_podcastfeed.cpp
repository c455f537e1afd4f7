/*
 * Gives feeds to cPodcast in two ways and compares the object with the rows in pdb_podcasts and
 * pdb_podcast_folgen afterwards. Where the fetch matters, the text is served by the StreamServer,
 * and fetch calls LoadFromUrl and waits for one of the two closing signals; where only the reading
 * matters, the text goes straight to ParseRSS, which needs no server. item and feed build the
 * small documents most of this relies on. The store is shared, so init empties both tables before
 * each test function and data row, which lets tests count whole tables. PODCAST_SETTING is not
 * reset by init: a test that changes it puts it back to empty itself.
 */
#include "HostSlots.h"
#include "StoreInstance.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "core/PlayerHelpers.h"
#include "recording/PodcastQuestions.h"
#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <memory>

using velmora::test::resetModelSlots;
using velmora::test::StoreInstance;
using velmora::test::StreamServer;

namespace
{

// Answers the unsubscribe question as told and keeps the notices it was shown.
class ScriptedQuestions : public PodcastQuestions
{
public:
    // Cancel is the default, so a question that a test did not expect changes nothing.
    UnsubscribeAnswer answer = CancelUnsubscribe;
    // Lets a test tell a question answered with cancel from one that was never asked.
    int asked = 0;
    QStringList notices;

    UnsubscribeAnswer askUnsubscribe(const QString &, const QString &) override
    {
        ++asked;
        return answer;
    }
    void showNotice(const QString &title, const QString &) override { notices << title; }
};

// The arguments are put in as they are, so markup characters in them must already be escaped.
// `extra` goes before the enclosure, and an empty `pubDate` still writes the element, just without
// text.
QByteArray item(const QByteArray &url, const QByteArray &title = "Folge",
    const QByteArray &pubDate = "Sun, 05 May 2013 08:00:00 GMT", const QByteArray &extra = "")
{
    return "<item><title>" + title + "</title><pubDate>" + pubDate + "</pubDate>" + extra +
        "<enclosure url=\"" + url + "\" length=\"1234\" type=\"audio/mpeg\"/></item>";
}

// Joins bytes and converts nothing: the caller has to see to it that the title's bytes fit the
// charset in `declaration`. The channel's own fields come before the items.
QByteArray feed(const QByteArray &items, const QByteArray &title = "Der Podcast",
    const QByteArray &declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
{
    return declaration + "<rss version=\"2.0\"><channel><title>" + title +
        "</title><link>http://home.example/</link><description>Beschreibung</description>"
        "<image><url>http://home.example/logo.png</url></image>" +
        items + "</channel></rss>";
}

} // namespace

// Feeds: fetched from a loopback server, read in the charset they declare, their new items
// stored once, hostile and broken feeds refused; subscribing and unsubscribing.
class PodcastFeedTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StoreInstance> m_store;
    std::unique_ptr<StreamServer> m_server;
    ScriptedQuestions m_questions;

    // Sets the route and returns the full address, ready for podcast.url. `location` is for an
    // answer that also names another address.
    QString serve(const QByteArray &path, const QByteArray &body, const QByteArray &location = {})
    {
        StreamServer::Response r = StreamServer::Response::page(200, body, "application/rss+xml");
        r.location = location;
        m_server->setRoute(path, r);
        return m_server->url(path).toString();
    }

    // Fetches the podcast's feed; true when it was read and stored.
    static bool fetch(cPodcast &podcast)
    {
        // Both spies are set up before LoadFromUrl, so a signal sent during the call itself is not
        // missed.
        QSignalSpy inserted(&podcast, &cPodcast::podcastsInserted);
        QSignalSpy failed(&podcast, &cPodcast::podcastsFaild);
        podcast.LoadFromUrl();
        if (!QTest::qWaitFor([&] { return inserted.size() + failed.size() > 0; }, 15000))
            qWarning("the feed fetch did not end");
        // Exactly one success and no failure. A timeout also gives false, and then just the
        // warning tells it from a feed that was refused.
        return inserted.size() == 1 && failed.isEmpty();
    }

    // Counts in the store and not in the object's list, so it shows what was really written.
    int episodeRows(int podcastId)
    {
        return m_store
            ->scalar(QStringLiteral("select count(*) from pdb_podcast_folgen where podcast_id = ?"),
                {podcastId})
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        m_server = std::make_unique<StreamServer>();
        QVERIFY(m_server->isListening());
        PodcastQuestions::install(&m_questions);
    }
    void cleanupTestCase() { resetModelSlots(); }

    void init()
    {
        // Data rows of one function run on the same test object, so the answers and notices of the
        // row before have to go.
        m_questions.answer = PodcastQuestions::CancelUnsubscribe;
        m_questions.asked = 0;
        m_questions.notices.clear();
        // Empty tables let tests ask for counts without a condition, and let the same example
        // addresses be used by many of them.
        QVERIFY(m_store->exec(QStringLiteral("delete from pdb_podcast_folgen")));
        QVERIFY(m_store->exec(QStringLiteral("delete from pdb_podcasts")));
    }

    void charsetComesFromTheDeclaration_data()
    {
        QTest::addColumn<QByteArray>("declaration");
        QTest::addColumn<QString>("titel");
        // The byte E4 opens a sequence of three bytes in UTF-8, but an "s" follows. The decoder
        // puts the replacement character U+FFFD in its place.
        const QString replaced = QStringLiteral("K\uFFFDse");
        QTest::newRow("ISO-8859-1 double-quoted")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") << "Käse";
        // A charset in single quotes is not picked up, although XML allows them; the text is then
        // decoded as UTF-8.
        QTest::newRow("single-quoted reads as UTF-8")
            << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?>") << replaced;
        QTest::newRow("unknown name reads as UTF-8")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such-set\"?>") << replaced;
        QTest::newRow("no declaration reads as UTF-8") << QByteArray() << replaced;
    }
    void charsetComesFromTheDeclaration()
    {
        QFETCH(QByteArray, declaration);
        QFETCH(QString, titel);
        // The title in Latin-1 bytes: only the declared charset reads it right.
        const QByteArray body = feed(item("http://e.example/k.mp3"), "K\xe4se", declaration);
        cPodcast podcast;
        podcast.url = serve("/charset", body);
        // A wrongly decoded letter is no reason to refuse the feed: the fetch succeeds in all four
        // rows.
        QVERIFY(fetch(podcast));
        QCOMPARE(podcast.titel, titel);
        // A podcast that comes in by its address gets an id above 1000000. Unsubscribing treats
        // such podcasts differently, see unsubscribingAnOwnPodcastRemovesItsRows.
        QVERIFY(podcast.id > 1000000);
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select titel from pdb_podcasts where id = ?"),
                         {podcast.id})
                     .toString(),
            titel);
    }

    // Feeds as publishers and their hosting tools write them, fetched and read whole: HTML's
    // named references in the texts, CDATA sections, the charsets they declare (or a byte-order
    // mark), enclosures without a length, and items that a broken generator nested.
    void publisherFeedsAreRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QStringList>("episodes"); // newest first
        QTest::addColumn<QString>("firstDescription"); // of the newest episode; null: not checked
        QTest::addColumn<QList<qint64>>("sizes");
        // Joined in by name, because a no-break space cannot be told from a blank in the expected
        // texts.
        const QString nbsp = QStringLiteral("\u00a0");
        QTest::newRow("HTML entities")
            << "html-entities.xml"
            << QStringLiteral("B\u00e4ckerei") + nbsp + "&" + nbsp +
                QStringLiteral("S\u00f6hne \u2013 Der Podcast")
            << QStringList({QStringLiteral("Folge 2: Cr\u00e8me br\u00fbl\u00e9e & mehr"),
                   QStringLiteral("Folge 1: Sauerteig & Geduld")})
            << QStringLiteral("\u201eS\u00fc\u00df\u201c ist Pflicht") + nbsp +
                QStringLiteral("\u2013 \u20ac") + nbsp + QStringLiteral("5 \u00bd") + nbsp +
                QStringLiteral("Pfund Rest")
            << QList<qint64>({31457280, 28311552});
        // What looks like markup inside a CDATA section is text, so "<Schlaf>" and the whole HTML
        // list must arrive unchanged.
        QTest::newRow("CDATA")
            << "cdata.xml" << QStringLiteral("Nachtschicht & Morgengrauen")
            << QStringList({QStringLiteral("#12 \u2013 Wenn <Schlaf> fehlt"),
                   QStringLiteral("#11 \u2013 Kaffee & Tee")})
            << QStringLiteral("<p>Shownotes:</p><ul><li><a href=\"https://a.example.net/?x=1&y=2\">"
                              "Link</a></li></ul>")
            << QList<qint64>({1234567, 7654321});
        QTest::newRow("ISO-8859-1")
            << "latin1.xml" << QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln")
            << QStringList({QStringLiteral("Die Stra\u00dfe der Tr\u00e4ume")}) << QString()
            << QList<qint64>({1000000});
        // The low and high quotes and the dash have codes from 80 to 9F in windows-1252, where
        // ISO-8859-1 has control characters. This row fails if the two charsets are treated as
        // one.
        QTest::newRow("windows-1252")
            << "windows-1252.xml" << QStringLiteral("\u201eZwischenrufe\u201c \u2013 Das Magazin")
            << QStringList({QStringLiteral("\u201eGeld\u201c \u2013 was bleibt?")}) << QString()
            << QList<qint64>({2000000});
        // The title also holds a character beyond U+FFFF, which takes two QChars.
        QTest::newRow("UTF-8 with byte-order mark")
            << "utf8-bom.xml"
            << QStringLiteral("\u65e5\u672c\u8a9e\u30e9\u30b8\u30aa \u2013 "
                              "\u0420\u0430\u0434\u0438\u043e \U0001F399")
            << QStringList({QStringLiteral("\u00c9pisode sp\u00e9cial \U0001F3B5")}) << QString()
            << QList<qint64>({3000000});
        // A missing length, an empty one and a zero all end as 0, and the episodes are stored
        // nevertheless.
        QTest::newRow("enclosures without length")
            << "no-length.xml" << QStringLiteral("Ohne L\u00e4nge")
            << QStringList({"Kein Attribut", "Leeres Attribut", "Null"}) << QString()
            << QList<qint64>({0, 0, 0});
        // Four items nested in different depths become four episodes, each with the size of its
        // own enclosure.
        QTest::newRow("nested items")
            << "nested-items.xml" << QStringLiteral("Verschachtelt")
            << QStringList({QStringLiteral("Au\u00dfen"), "Innen", "Ganz innen", "Daneben"})
            << QString() << QList<qint64>({100, 200, 300, 400});
    }
    void publisherFeedsAreRead()
    {
        QFETCH(QString, file);
        QFETCH(QString, titel);
        QFETCH(QStringList, episodes);
        QFETCH(QString, firstDescription);
        QFETCH(QList<qint64>, sizes);
        // The macro must be a string literal, as it is joined with the next one while compiling.
        QFile fixture(QStringLiteral(VELMORA_TEST_FIXTURES "/feeds/") + file);
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        cPodcast podcast;
        podcast.url = serve("/publisher/" + file.toUtf8(), fixture.readAll());
        QVERIFY2(fetch(podcast), qPrintable(podcast.lastErrorMessage));
        QCOMPARE(podcast.titel, titel);
        QStringList titles;
        QList<qint64> stored;
        // Titles and sizes are collected in list order, so the comparison checks the sorting along
        // with the contents.
        for (const cPodcastFolge *f : podcast.GetFolgen()) {
            titles << f->titel;
            stored << f->enclosure_size;
        }
        QCOMPARE(titles, episodes);
        QCOMPARE(stored, sizes);
        QCOMPARE(episodeRows(podcast.id), int(episodes.size()));
        // A null string means not checked. An empty one would demand an empty description.
        if (!firstDescription.isNull())
            QCOMPARE(podcast.GetFolgen().first()->description, firstDescription);
    }

    // The references that stand for markup characters stay characters, in texts and in
    // attribute values alike.
    void htmlReferencesOfMarkupCharactersStayText()
    {
        cPodcast podcast;
        podcast.url = QStringLiteral("http://feed.example/markup");
        // XML itself knows the names lt, amp and quot in lower case only; the capital forms are
        // HTML's. Replaced by bare characters before parsing, "&LT;b&GT;" would open an element
        // and break the document.
        QVERIFY(podcast.ParseRSS(QString::fromUtf8(
            feed("<item><title>&LT;b&GT; &AMP; &QUOT;x&QUOT;</title><enclosure "
                 "url=\"http://e.example/m.mp3?a=1&AMP;b=&auml;\" type=\"audio/mpeg\"/></item>",
                "Zeichen&nbsp;&amp;&nbsp;Co"))));
        QCOMPARE(podcast.titel, QStringLiteral("Zeichen\u00a0&\u00a0Co"));
        QCOMPARE(podcast.GetFolgen().size(), 1);
        QCOMPARE(podcast.GetFolgen().first()->titel, QStringLiteral("<b> & \"x\""));
        // "&AMP;" becomes the "&" between two parameters and "&auml;" the letter itself, not an
        // encoded form of it.
        QCOMPARE(podcast.GetFolgen().first()->enclosure_url,
            QStringLiteral("http://e.example/m.mp3?a=1&b=\u00e4"));
    }

    void feedStoresNewItemsOnce()
    {
        // Seven items, two rows: the third repeats an address, two have a scheme that is not http,
        // one has no enclosure and one an enclosure without an address.
        const QByteArray items = item("http://e.example/1.mp3", "Eins") +
            item("http://e.example/2.mp3", "Zwei", "Mon, 06 May 2013 08:00:00 GMT") +
            item("http://e.example/1.mp3", "Eins doppelt") + // same address: one row
            item("ftp://e.example/3.mp3", "ftp") + item("file:///etc/passwd", "Datei") +
            "<item><title>ohne Anhang</title></item>" +
            "<item><title>ohne Adresse</title><enclosure length=\"5\"/></item>";
        cPodcast podcast;
        podcast.url = serve("/twice", feed(items));
        QVERIFY(fetch(podcast));
        QCOMPARE(episodeRows(podcast.id), 2);
        QCOMPARE(podcast.GetFolgen().size(), 2);
        QCOMPARE(podcast.GetFolgen().at(0)->titel, QStringLiteral("Zwei")); // newest first
        QCOMPARE(podcast.homepage, QStringLiteral("http://home.example/"));
        QCOMPARE(podcast.description, QStringLiteral("Beschreibung"));
        QCOMPARE(podcast.logo, QStringLiteral("http://home.example/logo.png"));

        // Reading the same feed again with the same object finds both addresses and the podcast
        // known, so neither table grows.
        QVERIFY(fetch(podcast));
        QCOMPARE(episodeRows(podcast.id), 2);
        QCOMPARE(m_store->scalar(QStringLiteral("select count(*) from pdb_podcasts")).toInt(), 1);
    }

    void anotherPodcastsEnclosureIsSkipped()
    {
        // Podcast 77 has no row of its own. The address alone, stored under another podcast_id, is
        // enough to have the item skipped.
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, "
                                             "enclosure_url) values (77, 'fremd', "
                                             "'http://e.example/shared.mp3')")));
        cPodcast podcast;
        podcast.url = serve("/shared",
            feed(item("http://e.example/shared.mp3") + item("http://e.example/own.mp3", "eigen")));
        QVERIFY(fetch(podcast));
        QCOMPARE(episodeRows(podcast.id), 1);
        // The other podcast's episode stays where it is and is not moved to the one being read.
        QCOMPARE(episodeRows(77), 1);
        QCOMPARE(
            podcast.GetFolgen().at(0)->enclosure_url, QStringLiteral("http://e.example/own.mp3"));
    }

    void itemFields_data()
    {
        QTest::addColumn<QByteArray>("length");
        QTest::addColumn<qint64>("size");
        QTest::newRow("number") << QByteArray("1234") << qint64(1234);
        // 5000000000 is more than 4294967295, the largest unsigned 32-bit number, and must survive
        // both the object and the column.
        QTest::newRow("beyond 32 bits") << QByteArray("5000000000") << qint64(5000000000);
        // Text that is no number gives 0. The item is kept, since the size is not needed to
        // download it.
        QTest::newRow("not a number") << QByteArray("gross") << qint64(0);
    }
    void itemFields()
    {
        QFETCH(QByteArray, length);
        QFETCH(qint64, size);
        const QByteArray items = "<item><title>T</title><description>D</description>"
                                 "<enclosure url=\"http://e.example/len.mp3\" length=\"" +
            length + "\" type=\"audio/x-m4a\"/></item>";
        cPodcast podcast;
        podcast.url = serve("/fields", feed(items));
        QVERIFY(fetch(podcast));
        // value(0) gives null for an empty list, so a missing episode is reported by the next
        // check, where at(0) would stop the program.
        const cPodcastFolge *folge = podcast.GetFolgen().value(0);
        QVERIFY(folge);
        QCOMPARE(folge->enclosure_size, size);
        QCOMPARE(folge->enclosure_mime_type, QStringLiteral("audio/x-m4a"));
        QCOMPARE(folge->description, QStringLiteral("D"));
        // Month and day 00 are no real date. Compared as text, the value comes before each real
        // day from 2000 on.
        QCOMPARE(folge->datum, QStringLiteral("20000000")); // no pubDate
        QVERIFY(!folge->schon_gehoert);
        // Needs no condition, as init left the table empty and this feed has one item.
        QCOMPARE(m_store->scalar(QStringLiteral("select enclosure_size from pdb_podcast_folgen"))
                     .toLongLong(),
            size);
    }

    void oversizeFeedIsRetriedThroughItsLocation_data()
    {
        QTest::addColumn<int>("retrySize");
        QTest::addColumn<bool>("read");
        QTest::newRow("small retry") << 0 << true;
        // The description alone is 200001 bytes, so the second answer is over its limit whatever
        // the rest of the feed adds.
        QTest::newRow("retry over 200000 bytes") << 200001 << false;
    }
    void oversizeFeedIsRetriedThroughItsLocation()
    {
        QFETCH(int, retrySize);
        QFETCH(bool, read);
        QByteArray retry = feed(item("http://e.example/retry.mp3"));
        if (retrySize > 0)
            retry = feed(item("http://e.example/retry.mp3", "x", "Sun, 05 May 2013 08:00:00 GMT",
                "<description>" + QByteArray(retrySize, 'x') + "</description>"));
        // The route for the second address must exist before the fetch starts, as the fetch goes
        // there on its own.
        serve("/retry", retry);
        const int retriesBefore = m_server->requestCount("/retry");
        cPodcast podcast;
        // 5000001 blanks are too much to be accepted, and the answer names "/retry" as its
        // location. The fetch then asks there once.
        podcast.url = serve("/big", QByteArray(5000001, ' '), "/retry");
        QCOMPARE(fetch(podcast), read);
        // One request in both rows: a second answer that is too large is not tried again.
        QCOMPARE(m_server->requestCount("/retry") - retriesBefore, 1);
        // Request and retry mark are cleared after success and failure alike, so the next fetch
        // starts afresh and has its own retry.
        QCOMPARE(podcast.feedRequest, nullptr);
        QVERIFY(!podcast.redirectTried);
        // A failed fetch must not leave a podcast row without episodes behind.
        if (read)
            QCOMPARE(podcast.GetFolgen().size(), 1);
        else
            QCOMPARE(
                m_store->scalar(QStringLiteral("select count(*) from pdb_podcasts")).toInt(), 0);
    }

    void unreachableOrForeignAddressFails_data()
    {
        QTest::addColumn<QString>("url");
        // A leading slash marks a path on the test server, where no route is set for it. The other
        // rows are used as the address unchanged.
        QTest::newRow("no route") << QStringLiteral("/missing");
        QTest::newRow("file address") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("empty") << QString();
    }
    void unreachableOrForeignAddressFails()
    {
        QFETCH(QString, url);
        cPodcast podcast;
        podcast.url =
            url.startsWith(QLatin1Char('/')) ? m_server->url(url.toUtf8()).toString() : url;
        QVERIFY(!fetch(podcast));
        // The id is given when the podcast is stored, so 0 means that nothing was written.
        QCOMPARE(podcast.id, 0);
        QCOMPARE(podcast.feedRequest, nullptr);
    }

    void oneFetchAtATime()
    {
        StreamServer::Response slow =
            StreamServer::Response::page(200, feed(item("http://e.example/slow.mp3")), "text/xml");
        // Small pieces with pauses keep the first fetch busy for several turns of the event loop.
        slow.chunkBytes = 64;
        slow.intervalMs = 20;
        m_server->setRoute("/slow", slow);
        cPodcast podcast;
        podcast.url = m_server->url("/slow").toString();
        QSignalSpy inserted(&podcast, &cPodcast::podcastsInserted);
        podcast.LoadFromUrl();
        podcast.LoadFromUrl(); // ignored: the first still runs
        QVERIFY(inserted.wait(15000));
        // Leaves time for a second result to arrive; without the wait, a second fetch that ends
        // later would go unnoticed.
        QTest::qWait(200);
        QCOMPARE(inserted.size(), 1);
        // An absolute count works here because no other test asks for this path.
        QCOMPARE(m_server->requestCount("/slow"), 1);
    }

    void fetchAskedFromAnotherThreadRunsHere()
    {
        cPodcast podcast;
        podcast.url = serve("/threaded", feed(item("http://e.example/threaded.mp3")));
        QSignalSpy inserted(&podcast, &cPodcast::podcastsInserted);
        // The thread runs just this call and has no event loop, so an answer from the network
        // could not be delivered in it. LoadFromUrl has to hand the work to the podcast's own
        // thread.
        QThread *caller = QThread::create([&podcast] { podcast.LoadFromUrl(); });
        caller->start();
        // This thread is blocked while it waits, so the call must return without needing an answer
        // from here. The thread must also have ended before it is deleted.
        QVERIFY(caller->wait(5000));
        delete caller;
        QVERIFY(inserted.wait(15000));
        QCOMPARE(podcast.GetFolgen().size(), 1);
        QCOMPARE(podcast.feedRequest, nullptr);
    }

    void brokenFeedsAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        // An empty message means that the text comes from the XML parser and is not compared word
        // for word.
        QTest::addColumn<QString>("message");
        // Well-formed XML with a channel in it, but the root is not "rss", so the error is about
        // the structure.
        QTest::newRow("no rss") << "<?xml version=\"1.0\"?><feed><channel><title>t</title>"
                                   "</channel></feed>"
                                << "No RSS element found in the XML tree.";
        QTest::newRow("no channel")
            << "<rss><title>t</title></rss>"
            << "No channel element found in the RSS element of the XML tree.";
        // The title is closed by the channel's end tag, which the parser itself reports along with
        // a line.
        QTest::newRow("malformed") << "<rss><channel><title>t</channel></rss>" << QString();
    }
    void brokenFeedsAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        cPodcast podcast;
        podcast.url = QStringLiteral("http://feed.example/broken");
        QVERIFY(!podcast.ParseRSS(text));
        QCOMPARE(podcast.id, 0);
        QCOMPARE(m_store->scalar(QStringLiteral("select count(*) from pdb_podcasts")).toInt(), 0);
        if (message.isEmpty()) {
            QVERIFY(!podcast.lastErrorMessage.isEmpty());
            QVERIFY(podcast.lastErrorLine > 0);
            // errorHandler carries the same line as text.
            QCOMPARE(podcast.errorHandler.line, QString::number(podcast.lastErrorLine));
        } else {
            QCOMPARE(podcast.lastErrorMessage, message);
            // An error in the structure belongs to no single line, so the number stays 0.
            QCOMPARE(podcast.lastErrorLine, 0);
            QCOMPARE(podcast.errorHandler.message, message);
        }
        // The next reading starts with an empty record.
        QVERIFY(podcast.ParseRSS(QString::fromUtf8(feed(QByteArray()))));
        // A channel without items is a valid feed, and a successful reading has to clear what the
        // failed one left in both records.
        QCOMPARE(podcast.lastErrorMessage, QString());
        QCOMPARE(podcast.errorHandler.line, QString());
    }

    // What some hosts send: a line break, blanks or a byte-order mark before the declaration.
    void declarationAfterWhiteSpaceOrByteOrderMark_data()
    {
        QTest::addColumn<QByteArray>("before");
        // XML allows nothing before the declaration, so a strict parser refuses such a text unless
        // the beginning is cut off first.
        QTest::newRow("line break") << QByteArray("\n");
        QTest::newRow("blanks and tabs") << QByteArray("\r\n  \t\n");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("line break, then byte-order mark") << QByteArray("\n\xEF\xBB\xBF");
        QTest::newRow("byte-order mark, then line break") << QByteArray("\xEF\xBB\xBF\r\n");
    }
    void declarationAfterWhiteSpaceOrByteOrderMark()
    {
        QFETCH(QByteArray, before);
        // Latin-1 as declared, so the declaration must still be found and obeyed.
        const QByteArray body = before +
            feed(item("http://e.example/ws.mp3"), "K\xe4se",
                "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
        cPodcast podcast;
        podcast.url = serve("/leading", body);
        QVERIFY2(fetch(podcast), qPrintable(podcast.lastErrorMessage));
        // The mark says UTF-8 and the declaration says ISO-8859-1. The letter comes out right only
        // if the declaration wins.
        QCOMPARE(podcast.titel, QStringLiteral("K\u00e4se"));
        QCOMPARE(episodeRows(podcast.id), 1);
    }

    // The podcast's name and description are the channel's own; an episode's stay the episode's.
    void channelFieldsAreItsOwn_data()
    {
        // Set on the object before the reading, as if the podcast were already known by that name.
        QTest::addColumn<QString>("known"); // the podcast's name before the reading
        QTest::addColumn<QByteArray>("channel");
        QTest::addColumn<QString>("titel"); // %1: the feed's address
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("logo");
        const QByteArray episode = "<item><title>Episode</title><description>Folgentext"
                                   "</description><enclosure url=\"http://e.example/own.mp3\" "
                                   "type=\"audio/mpeg\"/></item>";
        // The episode has a title but the channel has none, so the podcast is named after its
        // address and not after the episode.
        QTest::newRow("title only in an item")
            << QString() << episode << "%1" << QString() << QString();
        // The image's title is passed over as well, while its address is still used as the logo.
        QTest::newRow("title only in the image")
            << QString()
            << "<image><title>Bild</title><url>http://home.example/l.png</url></image>" + episode
            << "%1" << QString() << "http://home.example/l.png";
        QTest::newRow("own title after the items")
            << QString() << episode + "<title>Eigener Titel</title>"
            << "Eigener Titel" << QString() << QString();
        // A title of blanks counts as none, so the address is used here too.
        QTest::newRow("empty own title")
            << QString() << "<title> </title>" + episode << "%1" << QString() << QString();
        // A known name comes before the address as a substitute. A title in the channel would
        // replace it, as readingKeepsTheSubscriptionAndRatings shows.
        QTest::newRow("a known name stays") << QStringLiteral("Aus dem Katalog") << episode
                                            << "Aus dem Katalog" << QString() << QString();
        QTest::newRow("own description after the items")
            << QString() << episode + "<title>T</title><description>Kanal</description>"
            << "T"
            << "Kanal" << QString();
        // An image inside an item belongs to the episode, so the podcast's logo stays empty.
        QTest::newRow("an item's image is no logo")
            << QString()
            << QByteArray("<title>T</title><item><image><url>http://e.example/ep.png</url>"
                          "</image><enclosure url=\"http://e.example/own.mp3\"/></item>")
            << "T" << QString() << QString();
    }
    void channelFieldsAreItsOwn()
    {
        QFETCH(QString, known);
        QFETCH(QByteArray, channel);
        QFETCH(QString, titel);
        QFETCH(QString, description);
        QFETCH(QString, logo);
        cPodcast podcast;
        podcast.url = QStringLiteral("http://feed.example/own.xml");
        podcast.titel = known;
        QVERIFY2(
            podcast.ParseRSS(QString::fromUtf8("<rss><channel>" + channel + "</channel></rss>")),
            qPrintable(podcast.lastErrorMessage));
        // Fills the address into the rows that expect it. The test for "%1" is needed because arg
        // warns when the text has no place for its argument.
        const QString expected =
            titel.contains(QLatin1String("%1")) ? titel.arg(podcast.url) : titel;
        QCOMPARE(podcast.titel, expected);
        QCOMPARE(podcast.description, description);
        QCOMPARE(podcast.logo, logo);
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select titel from pdb_podcasts where id = ?"),
                         {podcast.id})
                     .toString(),
            expected);
        QCOMPARE(podcast.GetFolgen().size(), 1);
        // The row with an image in its item builds its own item without title and description, so
        // these two checks do not apply to it.
        if (channel.contains("Folgentext")) {
            QCOMPARE(podcast.GetFolgen().first()->titel, QStringLiteral("Episode"));
            QCOMPARE(podcast.GetFolgen().first()->description, QStringLiteral("Folgentext"));
        }
    }

    // A nested item's fields belong to it, not to the item around it.
    void nestedItemFieldsAreTheirOwn()
    {
        cPodcast podcast;
        podcast.url = QStringLiteral("http://feed.example/nested");
        // The outer enclosure follows the end of the inner item. The reader has to return to the
        // outer item there, and not go on with the inner one or stop.
        QVERIFY(podcast.ParseRSS(QString::fromUtf8(
            feed("<item><item><title>Innen</title><enclosure url=\"http://e.example/in.mp3\"/>"
                 "</item><enclosure url=\"http://e.example/out.mp3\"/></item>"))));
        QMap<QString, QString> titles;
        for (const cPodcastFolge *f : podcast.GetFolgen())
            titles.insert(f->enclosure_url, f->titel);
        QCOMPARE(titles.value(QStringLiteral("http://e.example/in.mp3")), QStringLiteral("Innen"));
        // The outer item has no title and must not take over "Innen".
        QCOMPARE(titles.value(QStringLiteral("http://e.example/out.mp3")), QString(""));
        // value() also gives an empty string for an unknown address, so this count is what proves
        // that the outer episode exists.
        QCOMPARE(titles.size(), 2);
    }

    // An episode's media is its sound or film, not the picture beside it.
    void mediaEnclosureIsChosen_data()
    {
        QTest::addColumn<QByteArray>("enclosures");
        QTest::addColumn<QString>("url");
        QTest::newRow("picture first, then audio")
            << QByteArray("<enclosure url=\"http://e.example/cover.jpg\" type=\"image/jpeg\"/>"
                          "<enclosure url=\"http://e.example/ep.mp3\" type=\"audio/mpeg\"/>")
            << "http://e.example/ep.mp3";
        // Without a type the extension decides, and it is looked for in front of the query. The
        // query stays part of the stored address.
        QTest::newRow("without types: by the address")
            << QByteArray("<enclosure url=\"http://e.example/cover.jpg?size=big\"/>"
                          "<enclosure url=\"http://e.example/ep.m4a?token=1\"/>")
            << "http://e.example/ep.m4a?token=1";
        // The address has no extension at all, so the type alone has to mark the second enclosure
        // as media.
        QTest::newRow("video") << QByteArray("<enclosure url=\"http://e.example/c.png\" "
                                             "type=\"image/png\"/><enclosure "
                                             "url=\"http://e.example/ep\" type=\"video/mp4\"/>")
                               << "http://e.example/ep";
        // Types are compared without regard to case, and of two sound files the first one wins.
        QTest::newRow("audio first stays")
            << QByteArray("<enclosure url=\"http://e.example/a.mp3\" type=\"Audio/MPEG\"/>"
                          "<enclosure url=\"http://e.example/b.ogg\" type=\"audio/ogg\"/>")
            << "http://e.example/a.mp3";
        // When no enclosure is sound or film, the first is taken, so the item still becomes an
        // episode.
        QTest::newRow("no sound: the first")
            << QByteArray("<enclosure url=\"http://e.example/a.pdf\" type=\"application/pdf\"/>"
                          "<enclosure url=\"http://e.example/b.jpg\"/>")
            << "http://e.example/a.pdf";
        // The type is right, but with no address there is nothing to download, so the search goes
        // on to the next enclosure.
        QTest::newRow("without address, then audio")
            << QByteArray("<enclosure type=\"audio/mpeg\"/>"
                          "<enclosure url=\"http://e.example/c.mp3\" type=\"audio/mpeg\"/>")
            << "http://e.example/c.mp3";
    }
    void mediaEnclosureIsChosen()
    {
        QFETCH(QByteArray, enclosures);
        QFETCH(QString, url);
        cPodcast podcast;
        podcast.url = QStringLiteral("http://feed.example/media");
        QVERIFY(podcast.ParseRSS(
            QString::fromUtf8(feed("<item><title>Mit Bild</title>" + enclosures + "</item>"))));
        // However many enclosures an item has, it gives one episode.
        QCOMPARE(podcast.GetFolgen().size(), 1);
        QCOMPARE(podcast.GetFolgen().first()->enclosure_url, url);
        QCOMPARE(episodeRows(podcast.id), 1);
    }

    void relativeEnclosureIsTheFeeds_data()
    {
        QTest::addColumn<QString>("feedUrl");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("url"); // empty: skipped
        // A relative address is resolved against this one. "example.mp3" replaces "feed.xml" and
        // keeps "/show/", while a leading slash starts again at the host.
        const QString feedUrl = QStringLiteral("http://feeds.example/show/feed.xml");
        QTest::newRow("beside the feed") << feedUrl << "example.mp3"
                                         << "http://feeds.example/show/example.mp3";
        QTest::newRow("from the root") << feedUrl << "/media/ep.mp3"
                                       << "http://feeds.example/media/ep.mp3";
        QTest::newRow("up a folder") << feedUrl << "../all/ep.mp3"
                                     << "http://feeds.example/all/ep.mp3";
        // The scheme is the feed's, here https, and the host is the enclosure's.
        QTest::newRow("without scheme")
            << QStringLiteral("https://feeds.example/f") << "//cdn.example/ep.mp3"
            << "https://cdn.example/ep.mp3";
        // The blanks at both ends are cut off, the one in the name is kept and encoded as %20.
        QTest::newRow("blanks around, blank inside") << feedUrl << " ep 5.mp3 "
                                                     << "http://feeds.example/show/ep%205.mp3";
        // The address is complete, so nothing is resolved, and ftp is not accepted.
        QTest::newRow("another scheme") << feedUrl << "ftp://cdn.example/ep.mp3" << QString();
    }
    void relativeEnclosureIsTheFeeds()
    {
        QFETCH(QString, feedUrl);
        QFETCH(QString, written);
        QFETCH(QString, url);
        cPodcast podcast;
        podcast.url = feedUrl;
        QVERIFY(podcast.ParseRSS(QString::fromUtf8(feed("<item><title>R</title><enclosure url=\"" +
            written.toUtf8() + "\" type=\"audio/mpeg\"/></item>"))));
        // A skipped item does not make the reading fail: ParseRSS has already returned true.
        if (url.isEmpty()) {
            QCOMPARE(podcast.GetFolgen().size(), 0);
            return;
        }
        QCOMPARE(podcast.GetFolgen().size(), 1);
        QCOMPARE(podcast.GetFolgen().first()->enclosure_url, url);
    }

    // Blanks around addresses, the logo and titles are no part of them; an episode stored with
    // blanks around its address (by an earlier version) is not stored a second time.
    void blanksAroundAddressesAndTitlesAreDropped()
    {
        // Stored under podcast 77 with blanks around the address, while the feed below names the
        // same address without them.
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, "
                                             "enclosure_url) values (77, 'alt', "
                                             "' http://e.example/old.mp3 ')")));
        const QByteArray text = "<rss><channel><title>  Der Titel \n</title><link> "
                                "http://home.example/ </link><image><url>\n    "
                                "http://home.example/logo.png\n</url></image>"
                                "<item><title> Folge 1 </title><enclosure url=\"  "
                                "http://e.example/b.mp3 \" type=\"audio/mpeg\"/></item>"
                                "<item><title>Alt</title><enclosure "
                                "url=\"http://e.example/old.mp3\"/></item></channel></rss>";
        cPodcast podcast;
        podcast.url = QStringLiteral("http://feed.example/blanks");
        QVERIFY(podcast.ParseRSS(QString::fromUtf8(text)));
        QCOMPARE(podcast.titel, QStringLiteral("Der Titel"));
        QCOMPARE(podcast.homepage, QStringLiteral("http://home.example/"));
        QCOMPARE(podcast.logo, QStringLiteral("http://home.example/logo.png"));
        QCOMPARE(
            m_store
                ->scalar(QStringLiteral("select logo from pdb_podcasts where id = ?"), {podcast.id})
                .toString(),
            QStringLiteral("http://home.example/logo.png"));
        // Just the new episode is listed. The other address counts as known once its blanks are
        // ignored, and so stays with podcast 77.
        QCOMPARE(podcast.GetFolgen().size(), 1);
        QCOMPARE(
            podcast.GetFolgen().first()->enclosure_url, QStringLiteral("http://e.example/b.mp3"));
        QCOMPARE(podcast.GetFolgen().first()->titel, QStringLiteral("Folge 1"));
        // The row inserted above and the new episode.
        QCOMPARE(
            m_store->scalar(QStringLiteral("select count(*) from pdb_podcast_folgen")).toInt(), 2);

        // The same feed without the blanks adds nothing.
        QVERIFY(podcast.ParseRSS(QString::fromUtf8(QByteArray(text).replace("  http", "http"))));
        QCOMPARE(
            m_store->scalar(QStringLiteral("select count(*) from pdb_podcast_folgen")).toInt(), 2);
    }

    void billionLaughsFailsQuickly()
    {
        // Each entity repeats the one before ten times: l1 is 10 times "ha", l2 is 100 times, and
        // l10 would be 10 to the power of 10 times, about 20 thousand million characters.
        QByteArray dtd = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY l0 \"ha\">";
        for (int i = 1; i <= 10; ++i)
            dtd += "<!ENTITY l" + QByteArray::number(i) + " \"" +
                QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
        dtd += "]><rss><channel><title>&l10;</title></channel></rss>";
        cPodcast podcast;
        podcast.url = QStringLiteral("http://feed.example/laughs");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!podcast.ParseRSS(QString::fromUtf8(dtd)));
        // Expanding the text would take far longer than a second, so the time shows that the
        // reading gives up early.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!podcast.lastErrorMessage.isEmpty());
        QCOMPARE(m_store->scalar(QStringLiteral("select count(*) from pdb_podcasts")).toInt(), 0);
    }

    void storingFailsWhole()
    {
        // A trigger refuses the second episode: neither the podcast nor the first episode stays.
        QVERIFY(m_store->exec(QStringLiteral(
            "create trigger refuse_second before insert on pdb_podcast_folgen when "
            "new.enclosure_url = 'http://e.example/b.mp3' begin select raise(abort, 'refused'); "
            "end")));
        cPodcast podcast;
        podcast.url = QStringLiteral("http://feed.example/refused");
        // The result is kept in a variable and checked after the trigger is gone. A failed check
        // leaves the function, and the trigger would then stay in the shared store.
        const bool read = podcast.ParseRSS(QString::fromUtf8(
            feed(item("http://e.example/a.mp3") + item("http://e.example/b.mp3"))));
        QVERIFY(m_store->exec(QStringLiteral("drop trigger refuse_second")));
        QVERIFY(!read);
        // The insert of the podcast was undone, so the object must not keep an id that no row has.
        QCOMPARE(podcast.id, 0);
        QCOMPARE(m_store->scalar(QStringLiteral("select count(*) from pdb_podcasts")).toInt(), 0);
        QCOMPARE(
            m_store->scalar(QStringLiteral("select count(*) from pdb_podcast_folgen")).toInt(), 0);
    }

    void itemDates_data()
    {
        QTest::addColumn<QString>("pubDate");
        QTest::addColumn<QString>("datum");
        // "Mai" is the German name and 13 is read as 2013.
        QTest::newRow("German month, two-digit year") << "Sun, 05 Mai 13 08:00:00 +0200"
                                                      << "20130505";
        QTest::newRow("four-digit year") << "Sun, 05 Feb 1995 08:00:00 GMT"
                                         << "19950205";
        // The turning point for years of two digits: from 70 on they belong to the 1900s, up to 69
        // to the 2000s.
        QTest::newRow("70 is 1970") << "Thu, 01 Jan 70 00:00:00 GMT"
                                    << "19700101";
        QTest::newRow("69 is 2069") << "Tue, 31 Dec 69 00:00:00 GMT"
                                    << "20691231";
        // German month, a weekday of two letters and no time zone.
        QTest::newRow("German October") << "Mo, 07 Okt 2013 10:00:00"
                                        << "20131007";
        // The weekday may be missing and the month may be in lower case.
        QTest::newRow("no weekday") << "07 dec 2012 10:00:00"
                                    << "20121207";
        QTest::newRow("missing") << ""
                                 << "20000000";
        QTest::newRow("garbage") << "irgendwann"
                                 << "20000000";
        QTest::newRow("ISO 8601, UTC") << "2003-12-13T18:30:02Z"
                                       << "20031213";
        QTest::newRow("ISO 8601, offset") << "2003-12-13T18:30:02+01:00"
                                          << "20031213";
        // In UTC this is already 04:30 on the 14th. The day is taken from the text and not
        // converted.
        QTest::newRow("ISO 8601, the day as written") << "2003-12-13T23:30:02-05:00"
                                                      << "20031213";
        QTest::newRow("ISO 8601, fractions and blanks") << " 2013-05-05T08:00:00.250Z "
                                                        << "20130505";
        QTest::newRow("ISO 8601, day only") << "2013-05-05"
                                            << "20130505";
        // The form is right, but there is no month 13, so the result is the same as for a missing
        // date.
        QTest::newRow("ISO 8601, no such day") << "2013-13-45T08:00:00Z"
                                               << "20000000";
    }
    void itemDates()
    {
        QFETCH(QString, pubDate);
        QFETCH(QString, datum);
        QCOMPARE(cPodcast::ParseRSSDateFormat(pubDate), datum);
    }

    void undatedEpisodesSortLast()
    {
        cPodcast podcast;
        podcast.url = QStringLiteral("http://feed.example/dates");
        // The items are out of order and in three ways of writing a date. Their keys are 20000000,
        // 20121231, 20130505 and 20130115, and the list is sorted from the highest down.
        QVERIFY(
            podcast.ParseRSS(QString::fromUtf8(feed(item("http://e.example/none.mp3", "ohne", "") +
                item("http://e.example/old.mp3", "alt", "Mon, 31 Dec 2012 08:00:00 GMT") +
                item("http://e.example/new.mp3", "neu", "Sun, 05 Mai 13 08:00:00 +0200") +
                item("http://e.example/iso.mp3", "iso", "2013-01-15T10:00:00Z")))));
        QStringList titles;
        for (const cPodcastFolge *f : podcast.GetFolgen())
            titles << f->titel;
        QCOMPARE(titles, QStringList({"neu", "iso", "alt", "ohne"}));
    }

    void automaticDownloadsFollowTheSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("downloads");
        // An empty setting acts like its own value: of the two episodes just the newest is
        // downloaded.
        QTest::newRow("missing: the newest") << QString() << 1 << 1;
        QTest::newRow("1: all") << QStringLiteral("1") << 1 << 2;
        QTest::newRow("2: none") << QStringLiteral("2") << 1 << 0;
        // The setting asks for all episodes, but the podcast is not subscribed, and that goes
        // first.
        QTest::newRow("not subscribed") << QStringLiteral("1") << 0 << 0;
    }
    void automaticDownloadsFollowTheSetting()
    {
        QFETCH(QString, setting);
        QFETCH(int, status);
        QFETCH(int, downloads);
        QVERIFY(m_store->db()->SetDBSettings(QStringLiteral("PODCAST_SETTING"), setting, true));
        m_server->setRoute("/auto/new.mp3", StreamServer::Response::audio(QByteArray(3000, 'n')));
        m_server->setRoute("/auto/old.mp3", StreamServer::Response::audio(QByteArray(3000, 'o')));
        // "neu" is one day younger than "alt", which has the default date of item, so it is clear
        // which one is the newest.
        const QByteArray items = item(m_server->url("/auto/new.mp3").toEncoded(), "neu",
                                     "Mon, 06 May 2013 08:00:00 GMT") +
            item(m_server->url("/auto/old.mp3").toEncoded(), "alt");
        cPodcast podcast;
        podcast.podcast_status = status;
        podcast.url = serve("/auto", feed(items, "Auto"));
        QVERIFY(fetch(podcast));
        // The counter is also zero when nothing is to be downloaded, so the short wait after it
        // gives an unwanted download time to show.
        QTRY_VERIFY_WITH_TIMEOUT(anzahl_aktueller_podcast_downloads == 0, 10000);
        QTest::qWait(200);
        int withFile = 0;
        for (const cPodcastFolge *f : podcast.GetFolgen())
            withFile += f->datei_pfad.isEmpty() ? 0 : 1;
        QCOMPARE(withFile, downloads);
        // With one file, it has to be the one of the first episode in the list, the newest.
        if (downloads == 1)
            QVERIFY(!podcast.GetFolgen().at(0)->datei_pfad.isEmpty());
        // init does not touch the setting, so it would otherwise carry over to the next row and
        // the next test.
        QVERIFY(m_store->db()->SetDBSettings(QStringLiteral("PODCAST_SETTING"), QString(), true));
    }

    void subscribingFetches()
    {
        cPodcast podcast;
        podcast.url = serve("/abo", feed(item("http://e.example/abo.mp3")));
        // The value 2 stops automatic downloads, so subscribing does not ask for the episode's
        // address.
        QVERIFY(m_store->db()->SetDBSettings(QStringLiteral("PODCAST_SETTING"), "2", true));
        QSignalSpy inserted(&podcast, &cPodcast::podcastsInserted);
        // The podcast is not subscribed, so the toggle subscribes it. Status and notice are there
        // when the call returns, while the fetch it starts goes on in the event loop.
        podcast.ToggleAbo();
        QCOMPARE(podcast.podcast_status, 1);
        QCOMPARE(m_questions.notices, QStringList({"TEXT_POPUP_PODABO_OK_TITEL"}));
        QVERIFY(inserted.wait(15000));
        // The toggle came before the podcast had a row, so the new row has to take the status over
        // from the object.
        QCOMPARE(
            m_store
                ->scalar(QStringLiteral("select podcast_status from pdb_podcasts where id = ?"),
                    {podcast.id})
                .toInt(),
            1);
        QVERIFY(m_store->db()->SetDBSettings(QStringLiteral("PODCAST_SETTING"), QString(), true));
    }

    void unsubscribing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fileKept");
        QTest::addColumn<QString>("notice");
        QTest::newRow("yes: files removed") << int(PodcastQuestions::DeleteFiles) << 0 << false
                                            << "TEXT_POPUP_PODABO_OFF_DELETE_OK_TITEL";
        QTest::newRow("no: files kept") << int(PodcastQuestions::KeepFiles) << 0 << true
                                        << "TEXT_POPUP_PODABO_OFF_KEEP_OK_TITEL";
        // An empty notice means that none is expected, and the row and the file stay as they are.
        QTest::newRow("cancel: stays subscribed")
            << int(PodcastQuestions::CancelUnsubscribe) << 1 << true << QString();
    }
    void unsubscribing()
    {
        QFETCH(int, answer);
        QFETCH(int, status);
        QFETCH(bool, fileKept);
        QFETCH(QString, notice);
        const QString folder = PlayerHelpers::getPath(PlayerHelpers::PodcastPath) + "abo/";
        QVERIFY(QDir().mkpath(folder));
        const QString inside = folder + "folge.mp3";
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("fremd.mp3");
        // Each file is closed at the end of its pass, so both exist on disk before the podcast is
        // loaded.
        for (const QString &path : {inside, outside}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // The id is below 1000000, so this is not an own podcast, and its row stays after
        // unsubscribing with status 0.
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url, podcast_status) "
                                             "values (500, 'http://feed.example/500', 1)")));
        // Both episodes claim a file, one inside the podcasts folder and one outside. The second
        // checks that a path from the store is not enough to have a file deleted.
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, "
                                             "enclosure_url, datei_pfad, datum) values (500, "
                                             "'http://e.example/in.mp3', ?, '20130101'), (500, "
                                             "'http://e.example/out.mp3', ?, '20120101')"),
            {inside, outside}));
        cPodcast podcast;
        QVERIFY(podcast.Load(500));
        podcast.LoadFolgen();
        // The test data holds the answer as a plain int, so it is turned back here.
        m_questions.answer = PodcastQuestions::UnsubscribeAnswer(answer);
        // The podcast is subscribed, so this time the toggle asks before it does anything.
        podcast.ToggleAbo();
        QCOMPARE(m_questions.asked, 1);
        QCOMPARE(podcast.podcast_status, status);
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select podcast_status from pdb_podcasts where "
                                             "id = 500"))
                     .toInt(),
            status);
        QCOMPARE(QFile::exists(inside), fileKept);
        QVERIFY(QFile::exists(outside)); // never outside the podcasts folder
        // When the file goes, its path goes from the row too. When it is kept, the row still names
        // it.
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select datei_pfad from pdb_podcast_folgen where "
                                             "enclosure_url = 'http://e.example/in.mp3'"))
                     .toString(),
            fileKept ? inside : QString(""));
        QCOMPARE(m_questions.notices, notice.isEmpty() ? QStringList() : QStringList({notice}));
        // The row that removes the file has nothing left here, and the result is not checked.
        QFile::remove(inside);
    }

    void unsubscribingAnOwnPodcastRemovesItsRows()
    {
        cPodcast podcast;
        podcast.podcast_status = 1;
        // Keeps the reading of the subscribed podcast from downloading its episode.
        QVERIFY(m_store->db()->SetDBSettings(QStringLiteral("PODCAST_SETTING"), "2", true));
        podcast.url = QStringLiteral("http://feed.example/own");
        QVERIFY(podcast.ParseRSS(QString::fromUtf8(feed(item("http://e.example/own1.mp3")))));
        QVERIFY(podcast.id > 1000000);
        QCOMPARE(episodeRows(podcast.id), 1);
        // Keeping the files does not keep the rows: for an own podcast both tables are cleared in
        // any case.
        m_questions.answer = PodcastQuestions::KeepFiles;
        podcast.ToggleAbo();
        QCOMPARE(m_store->scalar(QStringLiteral("select count(*) from pdb_podcasts")).toInt(), 0);
        QCOMPARE(episodeRows(podcast.id), 0);

        // Added again, the feed shows its episode.
        cPodcast again;
        again.url = podcast.url;
        QVERIFY(again.ParseRSS(QString::fromUtf8(feed(item("http://e.example/own1.mp3")))));
        // A row left over from the removed podcast would still hold the address, and the item
        // would be skipped as another podcast's.
        QCOMPARE(again.GetFolgen().size(), 1);
        QVERIFY(m_store->db()->SetDBSettings(QStringLiteral("PODCAST_SETTING"), QString(), true));
    }

    // A reading runs beside the window: it writes the feed's address and what the feed says,
    // never the subscription or the ratings, which the user or the service may change meanwhile.
    void readingKeepsTheSubscriptionAndRatings()
    {
        QVERIFY(m_store->exec(QStringLiteral(
            "insert into pdb_podcasts (id, url, titel, podcast_status, ratingsum, ratingcount) "
            "values (1000009, 'http://feed.example/beside', 'Alt', 1, 6, 2)")));
        // The object now holds status 1 and the ratings 6 and 2. Writing these back would undo the
        // update that follows.
        cPodcast podcast;
        QVERIFY(podcast.Load(1000009));
        // Unsubscribed and rated in the store since the podcast was loaded.
        QVERIFY(
            m_store->exec(QStringLiteral("update pdb_podcasts set podcast_status = 0, "
                                         "ratingsum = 10, ratingcount = 3 where id = 1000009")));
        QVERIFY(
            podcast.ParseRSS(QString::fromUtf8(feed(item("http://e.example/beside.mp3"), "Neu"))));
        // The new title and the episode count come from the reading, the status 0 and the ratings
        // 10 and 3 from the update.
        QCOMPARE(m_store->column(QStringLiteral("select titel || '|' || podcast_status || '|' || "
                                                "ratingsum || '|' || ratingcount || '|' || "
                                                "folgen_count from pdb_podcasts")),
            QVariantList({QStringLiteral("Neu|0|10|3|1")}));
    }

    // A feed of more new items than one reading stores: the newest are stored first, the older
    // ones with the next reading; nothing stored before goes, neither a row nor its file.
    void longFeedStoresTheNewestItemsFirst()
    {
        QVERIFY(m_store->db()->SetDBSettings(QStringLiteral("PODCAST_SETTING"), "2", true));
        cPodcast podcast;
        podcast.url = QStringLiteral("http://feed.example/long");
        // The first reading stores the one episode that the long feed later no longer contains.
        QVERIFY(podcast.ParseRSS(QString::fromUtf8(feed(item("http://e.example/kept.mp3")))));
        const QString folder = PlayerHelpers::getPath(PlayerHelpers::PodcastPath) + "long/";
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "kept.mp3";
        {
            // The inner block closes the file, so it is complete before its path is written to the
            // row.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        QVERIFY(m_store->exec(
            QStringLiteral("update pdb_podcast_folgen set datei_pfad = ? where enclosure_url = "
                           "'http://e.example/kept.mp3'"),
            {file}));

        // Days in shuffled order, a few items without one; the stored item is gone from it.
        const int cap = cPodcast::MaxNewEpisodesPerRead;
        // 1000 dated items more than one reading stores, so the second reading has something left
        // to do.
        const int dated = cap + 1000;
        const QDate first(2000, 1, 1);
        QByteArray items;
        for (int k = 0; k < dated; ++k) {
            // Multiplying by the prime 7919 and taking the remainder visits each day once in mixed
            // order, as long as `dated` is no multiple of it. The 64-bit product avoids an
            // overflow.
            const int day = int(qint64(k) * 7919 % dated);
            items += "<item><pubDate>" + first.addDays(day).toString(Qt::ISODate).toLatin1() +
                "</pubDate><enclosure url=\"http://e.example/d" + QByteArray::number(day) +
                ".mp3\"/></item>";
            // Adds an undated item at 0, 1000, 2000 and so on. The count dated / 1000 used below
            // is exact while the cap is a multiple of 1000.
            if (k % 1000 == 0)
                items += "<item><enclosure url=\"http://e.example/u" + QByteArray::number(k) +
                    ".mp3\"/></item>";
        }
        QVERIFY(podcast.ParseRSS(QString::fromUtf8(feed(items))));
        // The episode from the first reading plus a full cap of new ones: the limit is for new
        // items and not for the podcast as a whole.
        QCOMPARE(episodeRows(podcast.id), 1 + cap);
        // The newest days, down to the cap.
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select min(datum) from pdb_podcast_folgen where "
                                             "podcast_id = ? and enclosure_url like '%/d%'"),
                         {podcast.id})
                     .toString(),
            first.addDays(dated - cap).toString(QStringLiteral("yyyyMMdd")));
        // Undated items come after all dated ones, so none of them has a place in the first
        // reading.
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select count(*) from pdb_podcast_folgen where "
                                             "enclosure_url like '%/u%'"))
                     .toInt(),
            0);
        // The count covers all rows of the podcast and not just those added by this reading, in
        // the object as well as in its row.
        QCOMPARE(podcast.GetFolgenCount(), 1 + cap);
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select folgen_count from pdb_podcasts where id = ?"),
                         {podcast.id})
                     .toInt(),
            1 + cap);

        // The next reading brings the rest, undated ones last.
        QVERIFY(podcast.ParseRSS(QString::fromUtf8(feed(items))));
        // The kept episode, each day and each undated item. The items stored by the reading before
        // are recognised and take nothing from the cap.
        QCOMPARE(episodeRows(podcast.id), 1 + dated + dated / 1000);
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select datei_pfad from pdb_podcast_folgen where "
                                             "enclosure_url = 'http://e.example/kept.mp3'"))
                     .toString(),
            file);
        QVERIFY(QFile::exists(file));
        QFile::remove(file);
        QVERIFY(m_store->db()->SetDBSettings(QStringLiteral("PODCAST_SETTING"), QString(), true));
    }

    // A fetched feed as long as the fetch allows is read and stored off the window's thread: a
    // timer there keeps its pace meanwhile (the bound is generous for loaded machines; the
    // benchmark measures the real gap).
    void windowAnswersWhileALongFeedIsRead()
    {
        QVERIFY(m_store->db()->SetDBSettings(QStringLiteral("PODCAST_SETTING"), "2", true));
        QByteArray items;
        items.reserve(int(cPodcast::FeedLimit));
        // Short items without title or date give as many episodes as possible in the allowed size,
        // each with its own address.
        for (int k = 0; items.size() < int(cPodcast::FeedLimit) - 200; ++k)
            items += "<item><enclosure url=\"http://e.example/" + QByteArray::number(k) +
                ".mp3\"/></item>";
        // Cuts off the last item again, as the channel's own text still has to be added around the
        // items.
        const QByteArray body = feed(items.left(items.lastIndexOf("<item>")));
        // A feed over the limit would be refused, and the test would then measure nothing.
        QVERIFY(body.size() <= cPodcast::FeedLimit);
        cPodcast podcast;
        podcast.url = serve("/long", body);
        QSignalSpy inserted(&podcast, &cPodcast::podcastsInserted);
        QSignalSpy failed(&podcast, &cPodcast::podcastsFaild);
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longestGap = 0;
        QTimer ticks;
        ticks.setInterval(10);
        // The timer lives in this thread, so its slot can run only when the event loop turns.
        // Reading the feed here would show as one long gap between two ticks.
        connect(&ticks, &QTimer::timeout, this, [&] {
            const qint64 now = clock.elapsed();
            longestGap = qMax(longestGap, now - last);
            last = now;
        });
        // The clock starts first and `last` is 0, so the time up to the first tick counts as a gap
        // too.
        clock.start();
        ticks.start();
        podcast.LoadFromUrl();
        QVERIFY(QTest::qWaitFor([&] { return inserted.size() + failed.size() > 0; }, 60000));
        ticks.stop();
        QCOMPARE(inserted.size(), 1);
        // The feed holds more items than one reading stores, so exactly the cap is expected.
        QCOMPARE(episodeRows(podcast.id), cPodcast::MaxNewEpisodesPerRead);
        qInfo("longest pause of the window's timer: %lld ms", longestGap);
        QVERIFY2(longestGap < 1500, qPrintable(QStringLiteral("%1 ms").arg(longestGap)));
        QVERIFY(m_store->db()->SetDBSettings(QStringLiteral("PODCAST_SETTING"), QString(), true));
    }

    // An own podcast unsubscribed while its episode downloads: the download ends without a
    // file, and no episode row comes back under the removed podcast.
    void unsubscribingAnOwnPodcastMidDownloadLeavesNoRow_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("files removed") << int(PodcastQuestions::DeleteFiles);
        QTest::newRow("files kept") << int(PodcastQuestions::KeepFiles);
    }
    void unsubscribingAnOwnPodcastMidDownloadLeavesNoRow()
    {
        QFETCH(int, answer);
        // The empty setting makes the fetch start the download of the one episode that the test
        // then interrupts.
        QVERIFY(m_store->db()->SetDBSettings(QStringLiteral("PODCAST_SETTING"), QString(), true));
        // 40 pieces at 100 ms make about 4 s, so the episode is still loading when the podcast is
        // unsubscribed.
        StreamServer::Response slow = StreamServer::Response::audio(QByteArray(20000, 'e'));
        slow.chunkBytes = 500;
        slow.intervalMs = 100;
        m_server->setRoute("/own/ep.mp3", slow);
        const QByteArray media = m_server->url("/own/ep.mp3").toEncoded();
        cPodcast podcast;
        podcast.podcast_status = 1;
        podcast.url = serve("/own/feed", feed(item(media, "Eigene Folge"), "Eigenes"));
        QVERIFY(fetch(podcast));
        QVERIFY(podcast.id > 1000000);
        QCOMPARE(podcast.GetFolgen().size(), 1);
        // Waits for a real transfer, because the test is about one that is broken off and not
        // about an episode still in the queue.
        QTRY_VERIFY(podcast.GetFolgen().at(0)->transfer != nullptr);
        m_questions.answer = PodcastQuestions::UnsubscribeAnswer(answer);
        podcast.ToggleAbo();
        QTRY_VERIFY_WITH_TIMEOUT(anzahl_aktueller_podcast_downloads == 0, 10000);
        // Gives a late write at the end of the download time to happen, so that a row that comes
        // back is seen.
        QTest::qWait(300);
        QCOMPARE(episodeRows(podcast.id), 0);
        // Asks by address as well, since a row written back under another podcast_id would escape
        // the count before.
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select count(*) from pdb_podcast_folgen where "
                                             "enclosure_url = ?"),
                         {QString::fromUtf8(media)})
                     .toInt(),
            0);
        const QString folder = PlayerHelpers::getPath(PlayerHelpers::PodcastPath);
        // The folder may never have been made; its list is then empty too, which is as good a
        // result. Even with the answer to keep files, an unfinished one must not stay.
        QCOMPARE(QDir(folder + QStringLiteral("Eigenes")).entryList(QDir::Files), QStringList());
    }
};

VELMORA_TEST_MAIN(PodcastFeedTest)
#include "tst_podcastfeed.moc"

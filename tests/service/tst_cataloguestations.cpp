/*
 * Runs catalogue requests of cInternet against a scripted service and compares the documents sent,
 * the outcome reported and the rows and settings left in the database. A test composes answers
 * from the small XML builders, registers them with env, runs the request through runExchange and
 * then queries the store. The rule behind the fault tests is all or nothing: an answer that fails
 * on any page or in any writer must leave rows, links and stamps as they were. env, the threading
 * mode and the limits of cInternet outlive a single test, so init puts them back to a known state
 * each time.
 */
#include "MessageCapture.h"
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "service/CatalogueAnswer.h"
#include "service/cInternet.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

using namespace velmora::test;

namespace
{

// Used on both sides: answers begin with it, and the request documents are expected to begin with
// it too.
const QByteArray kDecl = "<?xml version=\"1.0\"?>";

// The name, address and logo derive from the id, so an expected row can be written down directly:
// se(1) is stored as "1|Sender 1|1.png". One arg call replaces each occurrence of %1.
QByteArray se(int id)
{
    return QStringLiteral("<Se><Id>%1</Id><N>Sender %1</N><U>http://home/%1</U><Logo>%1.png</Logo>"
                          "<T>1</T><L>2</L></Se>")
        .arg(id)
        .toUtf8();
}

// The station id equals the channel id, so ch(2) belongs to se(2). Genres are passed as the raw
// list text, so "4,5" should give two link rows for the channel.
QByteArray ch(int id, const QByteArray &genres = "1")
{
    return QStringLiteral("<Ch><Id>%1</Id><SId>%1</SId><N>Kanal %1</N><Tx>t</Tx><Tx_ENG>e</Tx_ENG>"
                          "<S>3</S><G>%2</G><TimeCreated>20230101000000</TimeCreated>"
                          "<TimeChanged>20240101000000</TimeChanged></Ch>")
        .arg(id)
        .arg(QString::fromUtf8(genres))
        .toUtf8();
}

// Unlike in ch, the parent is given separately, so several streams can share a channel: st(1, 1)
// and st(2, 1) both belong to channel 1.
QByteArray st(int id, int channel)
{
    return QStringLiteral(
        "<St><U>http://stream/%1</U><Id>%1</Id><CId>%2</CId><F>3</F><Q>128</Q></St>")
        .arg(id)
        .arg(channel)
        .toUtf8();
}

// The defaults describe a complete answer of one page. Tests also fill the struct by position, as
// in Page {1, 1, header, stations, channels, streams}, so the order of the fields must not change.
struct Page {
    int page = 1;
    int more = 0;
    QByteArray header;
    QByteArray stations, channels, streams;

    // Sections come out in the fixed order stations, channels, streams, and their content goes in
    // unescaped. Tests rely on that: they add deleted blocks, or close a section and open another
    // one inside the text.
    QByteArray document() const
    {
        return kDecl + "<UpdateDBResp>" + header + "<Page>" + QByteArray::number(page) +
            "</Page><MorePages>" + QByteArray::number(more) + "</MorePages><Stations>" + stations +
            "</Stations><Channels>" + channels + "</Channels><Streams>" + streams +
            "</Streams></UpdateDBResp>";
    }
};

// The document with its root element renamed: whole, but the answer of some other exchange.
QByteArray underAnotherRoot(QByteArray document)
{
    // The pattern starts without the angle bracket so that it matches the opening and the closing
    // tag alike. Renaming both keeps the document well formed, and the root name is then the sole
    // thing wrong with it. The parameter is a copy, so the caller's document stays as it is.
    return document.replace("UpdateDBResp>", "UpdateListenResp>");
}

// A whole one-page catalogue answer: stations 1 and 2, channels 1 and 2, streams 1 to 3.
QByteArray wholeCatalogue()
{
    // more keeps its default of 0, so one request completes the exchange.
    Page p;
    p.header = "<Timestamp>20240501000000</Timestamp><SenderlogoBaseUrl>http://logos/"
               "</SenderlogoBaseUrl><SendunglogoBaseUrl>http://pics/</SendunglogoBaseUrl>";
    p.stations = se(1) + se(2);
    p.channels = ch(1) + ch(2);
    p.streams = st(1, 1) + st(2, 1) + st(3, 2);
    return p.document();
}

// A whole one-page answer of 30 stations, channels and streams: enough for every writer to
// report progress while it writes.
Page thirtyOfEach()
{
    // The Page is returned and not its bytes, so that a test can append to a section before
    // composing the document. Each channel has two genres, which also gives the rollback tests
    // link rows to look for.
    Page p;
    p.header = "<Timestamp>20240901000000</Timestamp><SenderlogoBaseUrl>http://new-logos/"
               "</SenderlogoBaseUrl>";
    for (int i = 1; i <= 30; ++i) {
        p.stations += se(i);
        p.channels += ch(i, "1,2");
        p.streams += st(i, i);
    }
    return p;
}

// Each test runs the answer both ways: parsed on a thread of its own beside the writers, and
// parsed and written in turns on the request's thread.
void addThreadingColumn()
{
    QTest::addColumn<int>("threading");
}

// Adds two rows per case, one for each threading mode. The mode is streamed first, so threading
// must be the first column of the table, and fill then appends the remaining columns in their
// declared order. fill is called at once, so lambdas may capture local variables by reference.
void addThreadingRows(const char *name, const std::function<void(QTestData &)> &fill)
{
    for (const auto &[mode, label] :
        {std::pair {CatalogueAnswer::Threading::Separate, "parse thread"},
            std::pair {CatalogueAnswer::Threading::Inline, "one thread"}}) {
        // The mode travels as an int because that is the type of the column; the tests cast it
        // back to CatalogueAnswer::Threading.
        QTestData &row = QTest::addRow("%s, %s", name, label) << int(mode);
        fill(row);
    }
}

} // namespace

class CatalogueStationsTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;

    // Compares the store with the baseline set by init: station 77 alone, no channels or streams,
    // the old stamp and the old logo address. Genre links are not covered, so the rollback tests
    // query them separately. A failing QCOMPARE returns from this helper but not from the calling
    // test, which is marked as failed and carries on.
    void expectNothingWritten()
    {
        QCOMPARE(env.rows("select id,name from rdb_stations"), QStringList("77|old"));
        QCOMPARE(env.rows("select count(*) from rdb_channels"), QStringList("0"));
        QCOMPARE(env.rows("select count(*) from rdb_streams"), QStringList("0"));
        QCOMPARE(env.setting("DB_Time"), QStringLiteral("20240101000000"));
        QCOMPARE(env.setting("SenderLogoBaseUrl"), QStringLiteral("http://old-logos/"));
    }

private Q_SLOTS:
    // QtTest calls this before each test and before each data row. The static settings are
    // restored here because a test that changes them does not put them back itself.
    void init()
    {
        CatalogueAnswer::setThreading(CatalogueAnswer::Threading::Auto);
        env.freshService();
        cInternet::setTransferTimeout(30000);
        // The first number caps the pages of one exchange, the second the repeats after empty
        // answers. A cap of 4 ends pageCapFails after four requests; a bound of 3 ends
        // emptyAnswersUpToTheBoundFail after the first request and three repeats.
        cInternet::setCataloguePageLimits(1000, 5);
        for (const char *table : {"rdb_stations", "rdb_channels", "rdb_streams",
                 "relation_channel_genre", "relation_channel_sprachen"})
            env.exec(QStringLiteral("delete from ") + QLatin1String(table));
        // This row is the witness for existing data: a successful update has to leave it beside
        // the new stations, and a failed one has to leave it alone.
        env.exec("insert into rdb_stations (id,name) values (77,'old')");
        env.setSetting("PlayerId", QStringLiteral("pid-1"));
        env.setSetting("DB_Time", QStringLiteral("20240101000000"));
        env.setSetting("PlayerVersion", QStringLiteral("3.03.7"));
        env.setSetting("SkinId", QStringLiteral("7"));
        env.setSetting("SenderLogoBaseUrl", QStringLiteral("http://old-logos/"));
        env.setSetting("SendungLogoBaseUrl", QStringLiteral("http://old-pics/"));
    }

    // The player id holds the five characters that XML escapes and one letter outside ASCII. With
    // no stored stamp the Timestamp element is still sent, but empty.
    void firstPageDocument()
    {
        // Every value goes in once escaped; the document is UTF-8.
        env.setSetting("PlayerId", QStringLiteral("p&<1>\"'\u00fc"));
        env.setSetting("DB_Time", QString());
        env.service.onRequest("UpdateDB", ServiceAnswer::xml(wholeCatalogue()));
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateDB(); });
        QVERIFY(out.ok);
        QCOMPARE(out.type, 0);
        const QList<ServiceRequest> seen = env.service.requests("UpdateDB");
        QCOMPARE(seen.size(), 1);
        // The letter is expected as its two UTF-8 bytes, c3 bc. The hex escape ends at the bracket
        // that follows, since that is no hex digit. Version and skin belong to this first page,
        // and further pages leave them out.
        QCOMPARE(seen[0].document,
            kDecl +
                "<UpdateDB><PId>p&amp;&lt;1&gt;&quot;&apos;\xc3\xbc</PId><Page>1</Page>"
                "<Timestamp></Timestamp><PlayerVersion>3.03.7</PlayerVersion>"
                "<SkinId>7</SkinId><OS>MAC</OS></UpdateDB>");
    }

    // Covers deletion together with insertion. Station 5 and channel 6 are stored beforehand and
    // must go, while channel 1 is listed and deleted in the same answer, so the result shows that
    // the deletion is applied after the insertion.
    void catalogueIsWrittenWithItsStamps()
    {
        env.exec("insert into rdb_stations (id,name) values (5,'gone')");
        env.exec("insert into rdb_channels (id,changetime) values (6,'c')");
        Page p;
        p.header = "<Timestamp>20240501000000</Timestamp><SenderlogoBaseUrl>http://logos/"
                   "</SenderlogoBaseUrl>";
        p.stations = se(1) + "<deleted><id>5</id></deleted>";
        p.channels = ch(1, "4,5") + "<deleted><id>6</id><id>1</id></deleted>";
        p.streams = st(1, 1);
        env.service.onRequest("UpdateDB", ServiceAnswer::xml(p.document()));
        QSignalSpy progress(Database::instance(), &Database::updateProgress);
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateDB(); });
        QVERIFY(out.ok);
        // The catalogue request deletes its own object after completion, whereas UpdateChannel
        // leaves its object to the caller, as singleChannel checks.
        QVERIFY(out.freedItself);
        QCOMPARE(out.completions, 1);
        QCOMPARE(env.rows("select id,name,logo60 from rdb_stations order by id"),
            QStringList({"1|Sender 1|1.png", "77|old|"}));
        // The channel both listed and deleted is gone; its links stay with the rows they link.
        QCOMPARE(env.rows("select count(*) from rdb_channels"), QStringList("0"));
        QCOMPARE(
            env.rows("select channel_id,genre_id from relation_channel_genre order by genre_id"),
            QStringList({"1|4", "1|5"}));
        QCOMPARE(env.rows("select id,channel_id,url from rdb_streams"),
            QStringList("1|1|http://stream/1"));
        QCOMPARE(env.setting("DB_Time"), QStringLiteral("20240501000000"));
        QCOMPARE(env.setting("SenderLogoBaseUrl"), QStringLiteral("http://logos/"));
        // An answer without one keeps the stored address.
        QCOMPARE(env.setting("SendungLogoBaseUrl"), QStringLiteral("http://old-pics/"));
    }

    // A whole answer nested far deeper than any real one, after stations and channels that
    // read well: refused as such, and nothing of it reaches the store.
    void deeplyNestedAnswerIsRefusedAndWritesNothing_data()
    {
        QTest::addColumn<int>("threading");
        addThreadingRows("10000 deep", [](QTestData &) {});
    }
    void deeplyNestedAnswerIsRefusedAndWritesNothing()
    {
        QFETCH(int, threading);
        CatalogueAnswer::setThreading(CatalogueAnswer::Threading(threading));
        Page p;
        p.header = "<Timestamp>20240501000000</Timestamp><SenderlogoBaseUrl>http://logos/"
                   "</SenderlogoBaseUrl>";
        p.stations = se(1) + se(2);
        p.channels = ch(1) + ch(2);
        // As many tags are closed as were opened, so the document is well formed and depth is the
        // one reason to refuse it. 10000 levels are far beyond the limit of 1000 named in the
        // expected message.
        p.streams =
            st(1, 1) + QByteArray("<x>").repeated(10000) + QByteArray("</x>").repeated(10000);
        env.service.onRequest("UpdateDB", ServiceAnswer::xml(p.document()));
        // The capture must exist before the exchange starts, or the refusal would be logged
        // unseen.
        MessageCapture capture;
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateDB(); });
        QCOMPARE(out.completions, 1);
        QVERIFY(!out.ok);
        const QStringList refused = capture.containing(QStringLiteral("answer refused"));
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().contains(QStringLiteral("nested deeper than 1000")),
            qPrintable(refused.first()));
        // An answer refused for its depth must not be logged as cut as well, since the two are
        // different failures.
        QVERIFY(capture.containing(QStringLiteral("incomplete answer")).isEmpty());
        expectNothingWritten();
    }

    // A missing stamp overwrites the stored one with empty text, unlike a missing logo address,
    // which keeps the old value. The next first page would then send an empty Timestamp element.
    void answerWithoutTimestampClearsTheStamp()
    {
        Page p;
        p.stations = se(1);
        env.service.onRequest("UpdateDB", ServiceAnswer::xml(p.document()));
        QVERIFY(runExchange([](cInternet *r) { r->UpdateDB(); }).ok);
        QCOMPARE(env.setting("DB_Time"), QString());
    }

    // Three pages carry three different stamps, and the one on the last page must end up stored.
    // Neither "first" nor "second" may show up in a later request or in the settings.
    void pagesAreCollectedAndWrittenOnce()
    {
        Page p1 {1, 1, "<Timestamp>first</Timestamp>", se(1), ch(1), st(1, 1)};
        Page p2 {2, 1, "<Timestamp>second</Timestamp>", se(2), ch(2), st(2, 2)};
        Page p3 {3, 0, "<Timestamp>20240601000000</Timestamp>", se(3), ch(3), st(3, 3)};
        env.service.onRequest("UpdateDB",
            QList<ServiceAnswer> {ServiceAnswer::xml(p1.document()),
                ServiceAnswer::xml(p2.document()), ServiceAnswer::xml(p3.document())});
        qint64 lastCount = 0;
        int progressSignals = 0;
        const ExchangeOutcome out = runExchange([&](cInternet *r) {
            // The signal reports a running total over the whole exchange, so each of the three
            // values must exceed the one before, even across a page change. It is connected before
            // UpdateDB starts so that the first page is counted too.
            QObject::connect(r, &cInternet::DownloadingProgress, [&](qint64 n) {
                QVERIFY(n > lastCount);
                lastCount = n;
                ++progressSignals;
            });
            r->UpdateDB();
        });
        QVERIFY(out.ok);
        QCOMPARE(progressSignals, 3);
        const QList<ServiceRequest> seen = env.service.requests("UpdateDB");
        QCOMPARE(seen.size(), 3);
        // Further pages carry the first page's time and neither version nor skin.
        QCOMPARE(seen[1].document,
            kDecl +
                "<UpdateDB><PId>pid-1</PId><Page>2</Page><Timestamp>"
                "20240101000000</Timestamp><OS>MAC</OS></UpdateDB>");
        QCOMPARE(seen[2].document,
            kDecl +
                "<UpdateDB><PId>pid-1</PId><Page>3</Page><Timestamp>"
                "20240101000000</Timestamp><OS>MAC</OS></UpdateDB>");
        QCOMPARE(env.rows("select id from rdb_stations order by id"),
            QStringList({"1", "2", "3", "77"}));
        QCOMPARE(env.rows("select id from rdb_channels order by id"), QStringList({"1", "2", "3"}));
        QCOMPARE(env.rows("select id from rdb_streams order by id"), QStringList({"1", "2", "3"}));
        QCOMPARE(env.setting("DB_Time"), QStringLiteral("20240601000000"));
    }

    void emptyAnswerIsAskedForAgain()
    {
        Page p {1, 0, "<Timestamp>20240701000000</Timestamp>", se(1), ch(1), st(1, 1)};
        // The service hands out the listed answers in order, one per request: first the empty
        // body, then the page.
        env.service.onRequest("UpdateDB",
            QList<ServiceAnswer> {ServiceAnswer::emptyBody(), ServiceAnswer::xml(p.document())});
        QVERIFY(runExchange([](cInternet *r) { r->UpdateDB(); }).ok);
        const QList<ServiceRequest> seen = env.service.requests("UpdateDB");
        QCOMPARE(seen.size(), 2);
        // The page after the last one parsed: none was, so page 1 again, as a further page.
        QCOMPARE(seen[1].document,
            kDecl +
                "<UpdateDB><PId>pid-1</PId><Page>1</Page><Timestamp>"
                "20240101000000</Timestamp><OS>MAC</OS></UpdateDB>");
        QCOMPARE(env.setting("DB_Time"), QStringLiteral("20240701000000"));
    }

    // A single registered answer serves each request, so every reply is empty. With a bound of 3
    // the first request and three repeats make four, after which the exchange fails without
    // touching the store.
    void emptyAnswersUpToTheBoundFail()
    {
        cInternet::setCataloguePageLimits(1000, 3);
        env.service.onRequest("UpdateDB", ServiceAnswer::emptyBody());
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateDB(); });
        QVERIFY(!out.ok);
        QCOMPARE(out.completions, 1);
        QCOMPARE(env.service.requests("UpdateDB").size(), 4);
        expectNothingWritten();
    }

    // The service keeps announcing another page, so without the cap the exchange would not end.
    // Four pages were read well, yet none of their stations may be stored, because the catalogue
    // is incomplete.
    void pageCapFails()
    {
        cInternet::setCataloguePageLimits(4, 5);
        env.service.onRequest("UpdateDB", [](const ServiceRequest &request) {
            // Takes the single character after the six characters of "<Page>". One digit is
            // enough, since the cap of 4 keeps page numbers below 10. Answering with the requested
            // number makes each page the one expected.
            const QByteArray page = request.document.mid(request.document.indexOf("<Page>") + 6, 1);
            return ServiceAnswer::xml(Page {page.toInt(), 1, "<Timestamp>never</Timestamp>",
                se(page.toInt()), {}, {}}.document());
        });
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateDB(); });
        QVERIFY(!out.ok);
        QCOMPARE(env.service.requests("UpdateDB").size(), 4);
        expectNothingWritten();
    }

    void faultyAnswerWritesNothing_data()
    {
        QTest::addColumn<QList<ServiceAnswer>>("answers");
        // This page announces another one, so the rows that start with it fail on their second
        // answer. They show that a page already read well is not written when a later one is lost.
        const ServiceAnswer good =
            ServiceAnswer::xml(Page {1, 1, {}, se(1), ch(1), st(1, 1)}.document());
        const QByteArray last = wholeCatalogue();
        QTest::newRow("garbage") << QList<ServiceAnswer> {ServiceAnswer::garbage()};
        QTest::newRow("cut document")
            << QList<ServiceAnswer> {ServiceAnswer::cutXml(last, last.size() - 20)};
        QTest::newRow("bytes before the declaration")
            << QList<ServiceAnswer> {ServiceAnswer::bytesBeforeDeclaration(last)};
        QTest::newRow("server error") << QList<ServiceAnswer> {ServiceAnswer::serverError()};
        QTest::newRow("closed mid-answer, with length")
            << QList<ServiceAnswer> {ServiceAnswer::closedMidAnswer(last, true)};
        QTest::newRow("closed mid-answer, without length")
            << QList<ServiceAnswer> {ServiceAnswer::closedMidAnswer(last, false)};
        QTest::newRow("no answer") << QList<ServiceAnswer> {ServiceAnswer::noAnswer()};
        QTest::newRow("another root")
            << QList<ServiceAnswer> {ServiceAnswer::xml(underAnotherRoot(last))};
        QTest::newRow("second page under another root")
            << QList<ServiceAnswer> {good, ServiceAnswer::xml(underAnotherRoot(last))};
        QTest::newRow("second page garbled")
            << QList<ServiceAnswer> {good, ServiceAnswer::garbage()};
        QTest::newRow("second page cut")
            << QList<ServiceAnswer> {good, ServiceAnswer::cutXml(last, last.size() / 2)};
        QTest::newRow("second page lost")
            << QList<ServiceAnswer> {good, ServiceAnswer::serverError()};
    }
    void faultyAnswerWritesNothing()
    {
        QFETCH(QList<ServiceAnswer>, answers);
        // The row without an answer ends by timeout, so the value set in init is shortened to keep
        // the test quick.
        cInternet::setTransferTimeout(500);
        env.service.onRequest("UpdateDB", answers);
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateDB(); });
        // A failure, too, must be reported exactly once, with the type of the request, and the
        // object must still free itself.
        QCOMPARE(out.completions, 1);
        QCOMPARE(out.type, 0);
        QVERIFY(!out.ok);
        QVERIFY(out.freedItself);
        expectNothingWritten();
    }

    // Twelve rows: four bad ids for each of three kinds. 2147483648 is 2^31, one above the largest
    // signed 32-bit number, so the limit here is lower than for the reference lists, whose ids
    // reach 4294967295. Cut to 32 bits, 4294967297 would become 1 and hit the good record with
    // that id.
    void recordWhoseIdIsNoIdIsLeftOut_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("id");
        for (const char *kind : {"station", "channel", "stream"}) {
            for (const char *id : {"4294967297", "2147483648", "-1", "x"})
                QTest::addRow("%s %s", kind, id) << QString::fromLatin1(kind) << QByteArray(id);
        }
    }
    void recordWhoseIdIsNoIdIsLeftOut()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, id);
        // Two bad records in a row: neither may become a row, nor overwrite the other.
        Page p;
        p.header = "<Timestamp>20240501000000</Timestamp>";
        p.stations = se(1) + se(2);
        p.channels = ch(1) + ch(2);
        p.streams = st(1, 1) + st(2, 1) + st(3, 2);
        const QByteArray bad = "<Id>" + id + "</Id>";
        // Within a pair the station id comes once before and once after the name, and the stream
        // id once after and once before the address. The outcome must not depend on whether other
        // fields were read before the id. Good records stand on both sides of the pair to show
        // that reading continues.
        if (kind == QLatin1String("station"))
            p.stations =
                se(1) + "<Se>" + bad + "<N>Eins</N></Se><Se><N>Zwei</N>" + bad + "</Se>" + se(2);
        else if (kind == QLatin1String("channel"))
            p.channels = ch(1) + "<Ch>" + bad + "<SId>1</SId><N>Eins</N></Ch><Ch>" + bad +
                "<N>Zwei</N></Ch>" + ch(2);
        else
            p.streams = st(1, 1) + "<St><U>http://bad/1</U>" + bad + "<CId>1</CId></St><St>" + bad +
                "<U>http://bad/2</U></St>" + st(2, 1) + st(3, 2);
        // The id is logged as it was sent, not as a converted number, so "x" and 4294967297 appear
        // unchanged.
        const QString logged = QStringLiteral("answer: %1 with the id [%2] is left out")
                                   .arg(kind, QString::fromLatin1(id));
        // QtTest fails the test if an expected message does not arrive, so two registrations
        // demand a log line for each bad record. The text is escaped because its square brackets
        // would otherwise form a character class.
        for (int i = 0; i < 2; ++i)
            QTest::ignoreMessage(
                QtDebugMsg, QRegularExpression(QRegularExpression::escape(logged)));
        env.service.onRequest("UpdateDB", ServiceAnswer::xml(p.document()));
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateDB(); });
        // A bad record does not fail the answer: the good records are stored and the stamp moves
        // on.
        QVERIFY(out.ok);
        QCOMPARE(env.rows("select id,name from rdb_stations order by id"),
            QStringList({"1|Sender 1", "2|Sender 2", "77|old"}));
        QCOMPARE(env.rows("select id,name from rdb_channels order by id"),
            QStringList({"1|Kanal 1", "2|Kanal 2"}));
        QCOMPARE(env.rows("select id,url from rdb_streams order by id"),
            QStringList({"1|http://stream/1", "2|http://stream/2", "3|http://stream/3"}));
        QCOMPARE(env.setting("DB_Time"), QStringLiteral("20240501000000"));
    }

    // The trigger makes the insertion into the last of the three tables fail. The stamp must stay
    // old, because a new one would tell the service that this client already has the rows that
    // were refused.
    void failedWriterKeepsTheStamps()
    {
        env.exec("create trigger refuseStreams before insert on rdb_streams "
                 "begin select raise(abort, 'refused'); end");
        env.service.onRequest("UpdateDB", ServiceAnswer::xml(wholeCatalogue()));
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateDB(); });
        // Dropped before the checks, since a failing check returns at once and would leave the
        // trigger in place for the tests that follow.
        env.exec("drop trigger refuseStreams");
        QVERIFY(!out.ok);
        QCOMPARE(env.rows("select count(*) from rdb_streams"), QStringList("0"));
        QCOMPARE(env.setting("DB_Time"), QStringLiteral("20240101000000"));
        QCOMPARE(env.setting("SenderLogoBaseUrl"), QStringLiteral("http://old-logos/"));
    }

    // The sections of the last page are written while it is read: an answer that turns out cut
    // or unusable after its writers ran leaves the store as it was.
    void unusableAnswerAfterWrittenSectionsWritesNothing_data()
    {
        addThreadingColumn();
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QList<int>>("phasesWritten");
        const QByteArray whole = thirtyOfEach().document();
        // 300 bytes from the start of Channels ends inside the second channel. The stations are
        // complete by then, so phase 0 has reported progress and phase 1 has not.
        addThreadingRows("cut after the stations", [&](QTestData &row) {
            row << whole.left(whole.indexOf("<Channels>") + 300) << QList<int> {0};
        });
        // The same distance into Streams ends inside the fifth stream, when stations and channels
        // have both been written.
        addThreadingRows("cut after the stations and channels", [&](QTestData &row) {
            row << whole.left(whole.indexOf("<Streams>") + 300) << QList<int> {0, 1};
        });
        // The added text closes Streams, opens a second Channels section and reopens Streams, so
        // the closing tag from document() still matches. The document is well formed; the order of
        // its sections is what makes it unusable.
        Page late = thirtyOfEach();
        late.streams += "</Streams><Channels>" + ch(99) + "</Channels><Streams>";
        addThreadingRows("a channel after the streams", [&](QTestData &row) {
            row << late.document() << QList<int> {0, 1};
        });
        // The page first says that no more pages follow, and a nested element says otherwise after
        // the records. By then earlier sections have been written as those of the last page, so
        // the answer has to be given up.
        Page announced = thirtyOfEach();
        announced.streams += "</Streams><UpdateDBResp><MorePages>1</MorePages></UpdateDBResp>"
                             "<Streams>";
        addThreadingRows("more pages announced after the records", [&](QTestData &row) {
            row << announced.document() << QList<int> {0, 1};
        });
    }
    void unusableAnswerAfterWrittenSectionsWritesNothing()
    {
        QFETCH(int, threading);
        QFETCH(QByteArray, answer);
        QFETCH(QList<int>, phasesWritten);
        CatalogueAnswer::setThreading(CatalogueAnswer::Threading(threading));
        QList<int> phases;
        const auto connection = connect(
            Database::instance(), &Database::updateProgress, this, [&phases](int phase, int) {
                // Writers report progress repeatedly, so each phase is noted at its first report.
                // The list then shows which writers ran and in what order.
                if (!phases.contains(phase))
                    phases << phase;
            });
        env.service.onRequest("UpdateDB", ServiceAnswer::xml(answer));
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateDB(); });
        // The lambda refers to the local list, so the connection has to end before the test
        // returns.
        disconnect(connection);
        QVERIFY(!out.ok);
        // Proves that the writers had really begun. Without this check, the unchanged store could
        // just as well mean that nothing was ever written and no rollback was tested.
        QCOMPARE(phases, phasesWritten);
        expectNothingWritten();
        QCOMPARE(env.rows("select count(*) from relation_channel_genre"), QStringList("0"));
    }

    // A writer that fails takes the rows of the writers before it with it.
    void failedWriterRollsBackTheEarlierWriters_data()
    {
        addThreadingColumn();
        QTest::addColumn<QString>("table");
        // Stations are not in this list because no writer runs before theirs. With rdb_channels
        // the stations must be rolled back, with rdb_streams the stations and the channels.
        for (const char *table : {"rdb_channels", "rdb_streams"})
            addThreadingRows(table, [table](QTestData &row) { row << QString::fromLatin1(table); });
    }
    void failedWriterRollsBackTheEarlierWriters()
    {
        QFETCH(int, threading);
        QFETCH(QString, table);
        CatalogueAnswer::setThreading(CatalogueAnswer::Threading(threading));
        // The trigger refuses the first row of the chosen table, after the earlier writers have
        // put in their thirty records.
        env.exec(QStringLiteral("create trigger refuseRows before insert on %1 begin select "
                                "raise(abort, 'refused'); end")
                     .arg(table));
        env.service.onRequest("UpdateDB", ServiceAnswer::xml(thirtyOfEach().document()));
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateDB(); });
        env.exec("drop trigger refuseRows");
        QVERIFY(!out.ok);
        expectNothingWritten();
        // Links are written along with the channels, so they have to vanish with them when the
        // streams fail.
        QCOMPARE(env.rows("select count(*) from relation_channel_genre"), QStringList("0"));
    }

    void pagedAnswerIsWrittenAsOne_data()
    {
        addThreadingColumn();
        addThreadingRows("three pages", [](QTestData &) {});
    }
    void pagedAnswerIsWrittenAsOne()
    {
        QFETCH(int, threading);
        CatalogueAnswer::setThreading(CatalogueAnswer::Threading(threading));
        // A station of the last page deleted by the first page comes back (deleted first); a
        // channel listed on the first page and deleted on the last is gone (deleted last).
        Page p1 {1, 1, "<Timestamp>first</Timestamp>", se(1) + "<deleted><id>3</id></deleted>",
            ch(1, "4") + ch(2), st(1, 1)};
        // Channel 1 appears again with other genres. The later listing must replace the links of
        // the first page, so 5 and 6 remain and 4 is gone.
        Page p2 {2, 1, {}, se(2), ch(1, "5,6"), st(2, 2)};
        Page p3 {3, 0, "<Timestamp>20240601000000</Timestamp>", se(3),
            ch(3) + "<deleted><id>2</id></deleted>", st(3, 3)};
        env.service.onRequest("UpdateDB",
            QList<ServiceAnswer> {ServiceAnswer::xml(p1.document()),
                ServiceAnswer::xml(p2.document()), ServiceAnswer::xml(p3.document())});
        QVERIFY(runExchange([](cInternet *r) { r->UpdateDB(); }).ok);
        QCOMPARE(env.rows("select id from rdb_stations order by id"),
            QStringList({"1", "2", "3", "77"}));
        QCOMPARE(env.rows("select id from rdb_channels order by id"), QStringList({"1", "3"}));
        QCOMPARE(env.rows("select channel_id, genre_id from relation_channel_genre where "
                          "channel_id = 1 order by rowid"),
            QStringList({"1|5", "1|6"}));
        QCOMPARE(env.rows("select id from rdb_streams order by id"), QStringList({"1", "2", "3"}));
        QCOMPARE(env.setting("DB_Time"), QStringLiteral("20240601000000"));
    }

    // Two requests run on one thread, and the test forces the answer of the second to arrive while
    // the first is still being written. The recorded events then show whether its handling waited.
    void secondAnswerOfTheThreadWaitsForTheWriter()
    {
        // The reference lists are answered while the catalogue writer runs: they are handled
        // after it, and both lists and both stamps end up stored.
        Page p;
        p.header = "<Timestamp>20240801000000</Timestamp>";
        for (int i = 1; i <= 30; ++i) {
            p.stations += se(i);
            p.channels += ch(i);
            p.streams += st(i, i);
        }
        env.service.onRequest("UpdateDB", ServiceAnswer::xml(p.document()));
        env.service.onRequest("UpdateListen",
            ServiceAnswer::xml(kDecl +
                "<UpdateListenResp><Genre><timestamp>g9</timestamp><item>"
                "<id>1</id><name>Pop</name></item></Genre></UpdateListenResp>")
                .delayed(150));
        env.setSetting("DB_Genre_Time", QStringLiteral("g0"));

        QStringList events;
        bool listenAnsweredDuringWriter = false;
        const auto connection = connect(
            Database::instance(), &Database::updateProgress, this, [&](int phase, int percent) {
                // The list is empty at the first progress report alone, so the writer is held just
                // once. The wait ends when the service has seen the other request, or after 5000
                // ms. The further 600 ms exceed the 150 ms delay of that answer, leaving it time
                // to arrive.
                if (events.isEmpty()) {
                    // Hold the writer until the other answer has surely arrived.
                    QElapsedTimer t;
                    t.start();
                    while (env.service.requests("UpdateListen").isEmpty() && t.elapsed() < 5000)
                        QThread::msleep(10);
                    QThread::msleep(600);
                    listenAnsweredDuringWriter = !env.service.requests("UpdateListen").isEmpty();
                }
                events << QStringLiteral("progress %1 %2").arg(phase).arg(percent);
            });

        auto *catalogue = new cInternet;
        auto *lists = new cInternet;
        QList<int> done;
        connect(catalogue, &cInternet::RequestComplete, this, [&](int t) {
            done << t;
            events << QStringLiteral("complete %1").arg(t);
        });
        connect(lists, &cInternet::RequestComplete, this, [&](int t) {
            done << t;
            events << QStringLiteral("complete %1").arg(t);
        });
        // The lists request is started first but must complete second, so the order checked below
        // cannot simply come from the order of the calls.
        lists->UpdateListen();
        catalogue->UpdateDB();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 15000);
        disconnect(connection);

        // Without this check the test could pass although the two answers never overlapped.
        QVERIFY(listenAnsweredDuringWriter);
        QCOMPARE(done, (QList<int> {0, 1}));
        // The lists must complete as the very last event, so no progress of the catalogue writer
        // may follow it.
        QCOMPARE(events.indexOf(QStringLiteral("complete 1")), events.size() - 1);
        QCOMPARE(env.rows("select count(*) from rdb_streams"), QStringList("30"));
        QCOMPARE(env.rows("select id,name from define_genre"), QStringList("1|Pop"));
        QCOMPARE(env.setting("DB_Time"), QStringLiteral("20240801000000"));
        QCOMPARE(env.setting("DB_Genre_Time"), QStringLiteral("g9"));
        // init does not empty this table, so the test removes its own row.
        env.exec("delete from define_genre");
    }

    // Asks for channel 42 but is answered with channel 2, and what is stored follows the answer.
    // Stream 9 is there beforehand so that the deleted block has something to remove.
    void singleChannel()
    {
        env.exec("insert into rdb_streams (id,channel_id) values (9,2)");
        Page p;
        p.header =
            "<Timestamp>20990101000000</Timestamp><SenderlogoBaseUrl>http://x/</SenderlogoBaseUrl>";
        p.stations = se(2);
        p.channels = ch(2);
        p.streams = st(4, 2) + "<deleted><id>9</id></deleted>";
        const QByteArray answer = p.document();
        env.service.onRequest("UpdateChannel", ServiceAnswer::xml(answer));
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateChannel(42); });
        QVERIFY(out.ok);
        QCOMPARE(out.type, 15);
        // This request does not delete itself, and the raw answer can still be read from it
        // afterwards.
        QVERIFY(!out.freedItself);
        QCOMPARE(out.responseData, answer);
        QCOMPARE(env.service.requests("UpdateChannel").value(0).document,
            kDecl +
                "<UpdateChannel><PId>pid-1</PId><ChannelId>42</ChannelId><OS>MAC</OS>"
                "</UpdateChannel>");
        QCOMPARE(env.rows("select id from rdb_channels"), QStringList("2"));
        QCOMPARE(env.rows("select id from rdb_streams"), QStringList("4"));
        // One channel is no catalogue run: the stamps stay.
        QCOMPARE(env.setting("DB_Time"), QStringLiteral("20240101000000"));
        QCOMPARE(env.setting("SenderLogoBaseUrl"), QStringLiteral("http://old-logos/"));
    }

    // The first row differs from the catalogue request: an empty body is a plain failure here and
    // not a reason to ask again.
    void singleChannelFaults_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        const QByteArray doc = wholeCatalogue();
        QTest::newRow("empty") << ServiceAnswer::emptyBody();
        QTest::newRow("garbage") << ServiceAnswer::garbage();
        QTest::newRow("cut") << ServiceAnswer::cutXml(doc, doc.size() - 30);
        QTest::newRow("closed mid-answer") << ServiceAnswer::closedMidAnswer(doc, true);
        QTest::newRow("another root") << ServiceAnswer::xml(underAnotherRoot(doc));
    }
    void singleChannelFaults()
    {
        QFETCH(ServiceAnswer, answer);
        env.service.onRequest("UpdateChannel", answer);
        const ExchangeOutcome out = runExchange([](cInternet *r) { r->UpdateChannel(1); });
        QCOMPARE(out.completions, 1);
        QCOMPARE(out.type, 15);
        QVERIFY(!out.ok);
        QVERIFY(!out.freedItself);
        // Exactly one request, whatever the fault: a single channel is not retried.
        QCOMPARE(env.service.requests("UpdateChannel").size(), 1);
        expectNothingWritten();
    }
};

VELMORA_TEST_MAIN(CatalogueStationsTest)
#include "tst_cataloguestations.moc"

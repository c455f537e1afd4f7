/*
 * Runs the scanner over a small catalogue whose addresses lead to a local stream server, and
 * checks the XML reports that reach a local service. Initialisation lays out the stream routes
 * once, and the setup before each test renews the service, then writes its port and the tester
 * limit to the ini. A test then fills the tables and lets the scanner work, either through the
 * shared helper or by hand where it needs the scanner itself. The dump and quit hooks tell a test
 * how far a run has come. Verdicts are read back from the posted reports, and the stream server's
 * request counts show which addresses were tried and how often.
 */
#include "AudioFixtures.h"
#include "ServiceTestEnvironment.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "playback/cTestMaster.h"
#include "service/cInternet.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QXmlStreamReader>

#include <memory>

using namespace velmora::test;

namespace
{

const QByteArray ReportPath("/interfaces/scanner_interface");

// One row for setCatalogue. The path is relative to the local stream server, and the id comes back
// as streamId in the reports, which is how a test finds a stream's verdict.
struct CatalogueStream {
    int id;
    QByteArray path;
    int format;
};

// One reported item as the service reads it.
using Item = QMap<QString, QString>;

// Collects the text of each element under the name of the element opened last. A parse error also
// ends the loop, since the reader then counts as at its end. It is turned into an additional item
// with the key "error", so a broken report changes the item count a test compares instead of
// passing as a shorter list.
QList<Item> itemsOf(const QByteArray &document)
{
    QList<Item> items;
    QXmlStreamReader xml(document);
    Item current;
    QString field;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            field = xml.name().toString();
            if (field == QLatin1String("item"))
                current.clear();
        } else if (xml.isCharacters() && !field.isEmpty()) {
            // Appended and not assigned, because the reader may hand over the text of one element
            // in several pieces.
            current[field] += xml.text().toString();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("item"))
                items << current;
            // Without this, white space between two elements would be added to the field that has
            // just closed.
            field.clear();
        }
    }
    if (xml.hasError())
        items << Item {{QStringLiteral("error"), xml.errorString()}};
    return items;
}

// The System filter matters for /proc/self/fd: descriptors of sockets and pipes are links without
// a real target, which the listing would otherwise leave out. The descriptor opened for the
// listing itself is counted too, alike in both counts a test compares.
int countEntries(const QString &dir)
{
    return int(QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

} // namespace

class StreamScannerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceTestEnvironment> env;
    std::unique_ptr<StreamServer> streams;
    EncodedAudio mp3;
    EncodedAudio aac;

    // Writes the ini for the service as it is now, so it has to follow freshService. A null value
    // leaves the key out altogether, which an empty string would not. A failed comparison in here
    // returns from this helper, while the calling test goes on.
    void setMaxTester(const QString &value)
    {
        TestIniValues values;
        values.servicePort = env->service.port();
        values.modus = QStringLiteral("STREAMSCANNER");
        if (!value.isNull())
            values.extra.insert(QStringLiteral("player/MAX_TESTER"), value);
        env->data.writeIni(values);
        QCOMPARE(AppConfig::instance().load(), QString());
    }

    // Replaces the whole catalogue with one channel that owns the given streams. The stream server
    // must be running, as the stored addresses are made from its own.
    void setCatalogue(const QList<CatalogueStream> &list)
    {
        ServiceTestEnvironment::exec(QStringLiteral("delete from rdb_streams"));
        ServiceTestEnvironment::exec(QStringLiteral("delete from rdb_channels"));
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into rdb_channels (id,name,changetime) values(1,'c','20240101000000')"));
        for (const CatalogueStream &s : list) {
            ServiceTestEnvironment::exec(
                QStringLiteral("insert into rdb_streams (id,channel_id,url,format_id) "
                               "values(%1,1,'%2',%3)")
                    .arg(s.id)
                    .arg(streams->url(s.path).toString())
                    .arg(s.format));
        }
    }

    // What the hooks saw of a run. A reportsAtDump of -1 means the dump was never made; scan's
    // wait for a further report then ends at once, since even no report is more than -1.
    struct Run {
        int dumps = 0;
        int quits = 0;
        int reportsAtDump = -1;
    };

    // Shortens the scanner's waits so that a run fits into a test. The tester limit of 2500 ms
    // lies below the 5000 ms and 8000 ms set for the endless and stalling routes, so a tester's
    // time is up before the server's is.
    static cTestMaster::Timing shortTiming()
    {
        cTestMaster::Timing timing;
        timing.secondMs = 100;
        timing.firstTickMs = 500;
        timing.testerLimitMs = 2500;
        timing.quitDelayMs = 300;
        return timing;
    }

    // Runs a whole scan to its quit.
    Run scan(const cTestMaster::Timing &timing = shortTiming())
    {
        // Declared ahead of the scanner, whose hooks hold a reference to it: locals are destroyed
        // in reverse order, so the counters outlast the scanner.
        Run run;
        cTestMaster scanner;
        scanner.setTiming(timing);
        // Notes how many reports have arrived at the moment of the dump. With two batches in by
        // then, the wait at the end of scan lasts until a third report is there.
        scanner.setDumpHook([&run, this] {
            ++run.dumps;
            run.reportsAtDump = int(env->service.requestsForPath(ReportPath).size());
        });
        scanner.setQuitHook([&run] { ++run.quits; });
        scanner.Init_Test();
        // Started from the event loop, so the run begins inside the wait below. Tests that look at
        // the scanner right after the start call StartTest directly instead.
        QTimer::singleShot(0, &scanner, &cTestMaster::StartTest);
        // A timeout merely warns, since a helper that returns a value cannot use the checking
        // macros. Callers have to look at quits to notice a run that did not end.
        if (!QTest::qWaitFor([&run] { return run.quits > 0; }, 120000))
            qWarning("the scan did not end in time");
        // The final report has been posted; its answer comes back.
        if (!QTest::qWaitFor(
                [this, &run] {
                    return env->service.requestsForPath(ReportPath).size() > run.reportsAtDump;
                },
                5000))
            qWarning("the final report did not arrive");
        return run;
    }

    // Entries count from zero: entryPath(12, 10) is /list12/entry10.mp3, the eleventh entry of the
    // longer playlist.
    static QByteArray entryPath(int entries, int i)
    {
        return "/list" + QByteArray::number(entries) + "/entry" + QByteArray::number(i) + ".mp3";
    }
    // Which entries of a playlist were played.
    QList<bool> entriesPlayed(int entries) const
    {
        QList<bool> played;
        for (int i = 0; i < entries; ++i)
            played << (streams->requestCount(entryPath(entries, i)) > 0);
        return played;
    }

    // Keeps one inner list per request, so that batch sizes can be checked. A report without items
    // gives an empty list.
    QList<QList<Item>> reports() const
    {
        QList<QList<Item>> out;
        for (const ServiceRequest &r : env->service.requestsForPath(ReportPath))
            out << itemsOf(r.body);
        return out;
    }

private Q_SLOTS:
    // Sets up what lasts for the whole test class. The stream server and its request counts carry
    // on from one test to the next, whereas the service is renewed before each.
    void initTestCase()
    {
        env = std::make_unique<ServiceTestEnvironment>();
        streams = std::make_unique<StreamServer>(600000);
        mp3 = AudioFixtures::encodeMp3(1.5);
        aac = AudioFixtures::encodeAdts(1.5);
        QVERIFY(mp3.ok && aac.ok);
        streams->setRoute("/live.mp3", StreamServer::Response::audio(mp3.bytes));
        streams->setRoute("/live.aac", StreamServer::Response::audio(aac.bytes, "audio/aac"));
        // Entries play on like a station, so a tester never reaches the next entry by itself.
        StreamServer::Response endless = StreamServer::Response::audio(mp3.bytes);
        endless.endless = true;
        endless.maxMs = 5000;
        // The two lengths lie on either side of the eleven entries a scan goes through: one list
        // is played to its end, the other is left before its last entry.
        for (int entries : {3, 12}) {
            for (int i = 0; i < entries; ++i)
                streams->setRoute(entryPath(entries, i), endless);
        }
        StreamServer::Response stall = StreamServer::Response::audio(mp3.bytes);
        stall.stallAfter = 0;
        stall.maxMs = 8000;
        streams->setRoute("/stall.mp3", stall);
        for (int entries : {3, 12}) {
            QByteArray list;
            for (int i = 0; i < entries; ++i)
                list += streams->url(entryPath(entries, i)).toEncoded() + "\n";
            streams->setRoute("/list" + QByteArray::number(entries) + ".m3u",
                StreamServer::Response::page(200, list, "audio/x-mpegurl"));
        }
    }

    // The order counts: the answer has to be registered with the renewed service, and setMaxTester
    // writes that service's port. Eight testers are the default that single tests override.
    void init()
    {
        env->freshService();
        env->service.onPath(ReportPath, ServiceAnswer::plain("ok", "text/plain"));
        setMaxTester(QStringLiteral("8"));
    }

    void cleanupTestCase() { streams.reset(); }

    // The streams of a catalogue get their verdicts, the working ones are reported with their
    // figures, and the end of the run produces the dump, then quits.
    void scanReportsWorkingStreams()
    {
        // The request counts checked at the end are totals since the server's start. A later test
        // fetches /missing.mp3 as well, so this one has to stay ahead of it; Qt Test runs the
        // slots in the order of their declaration.
        setCatalogue(
            {{1, "/live.mp3", 3}, {2, "/live.aac", 0}, {3, "/missing.mp3", 3}, {4, "/stall.mp3", 3},
                {5, "/list12.m3u", 3}, {6, "/list3.m3u", 3}, {7, "/skipped.mp3", 1}});
        const Run run = scan();
        QCOMPARE(run.dumps, 1);
        QCOMPARE(run.quits, 1);
        // The dump is made once the final report is on its way.
        QCOMPARE(run.reportsAtDump + 1, int(env->service.requestsForPath(ReportPath).size()));

        QHash<QString, Item> byStream;
        for (const QList<Item> &report : reports()) {
            for (const Item &item : report) {
                // Checked before the insert, which would silently replace the earlier item of the
                // same stream.
                QVERIFY2(!byStream.contains(item.value("streamId")), "a stream reported twice");
                byStream.insert(item.value("streamId"), item);
            }
        }
        // Streams 1, 2, 5 and 6 are left: 3 gets an error answer, 4 stalls and 7 has the format
        // that is not scanned.
        QCOMPARE(QStringList(byStream.keys()).size(), 4);
        QCOMPARE(byStream.value("1").value("format"), QStringLiteral("MP3"));
        QCOMPARE(byStream.value("1").value("url"), streams->url("/live.mp3").toString());
        QCOMPARE(byStream.value("1").value("sr"), QStringLiteral("44100"));
        QCOMPARE(byStream.value("1").value("nc"), QStringLiteral("2"));
        QVERIFY(byStream.value("1").value("abr").toInt() > 0);
        QCOMPARE(byStream.value("2").value("format"), QStringLiteral("AAC"));
        // The 12-entry playlist is tested entry by entry up to the eleventh, which is reported
        // as reached through a playlist; the 3-entry one up to its last entry, reported plainly.
        QCOMPARE(byStream.value("5").value("format"), QStringLiteral("MP3 PL"));
        QCOMPARE(byStream.value("5").value("url"), streams->url(entryPath(12, 10)).toString());
        // Entries 0 to 10 played and entry 11 not, which agrees with the reported address of entry
        // 10.
        QList<bool> played(11, true);
        played << false;
        QCOMPARE(entriesPlayed(12), played);
        QCOMPARE(byStream.value("6").value("format"), QStringLiteral("MP3"));
        QCOMPARE(byStream.value("6").value("url"), streams->url(entryPath(3, 2)).toString());
        QCOMPARE(entriesPlayed(3), QList<bool>({true, true, true}));
        // Failed and stalled streams are tried once more, then the run ends; format 1 is left out.
        // An error answer is not fetched once more as a playlist: one request per try.
        QCOMPARE(streams->requestCount("/missing.mp3"), 2);
        QCOMPARE(streams->requestCount("/stall.mp3"), 2);
        QCOMPARE(streams->requestCount("/skipped.mp3"), 0);
    }

    // The values 1 and 12 are taken as they are, while 0, 100 and an absent key all give 70. The
    // rows do not pin down where between 12 and 100 a value stops being accepted. With a limit of
    // 1, no stream is requested before the first tick.
    void testerLimitFromTheIni_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("testerBeforeFirstTick");
        QTest::newRow("1") << "1" << 1 << false;
        QTest::newRow("0") << "0" << 70 << true;
        QTest::newRow("100") << "100" << 70 << true;
        QTest::newRow("missing") << QString() << 70 << true;
        QTest::newRow("12") << "12" << 12 << true;
    }
    void testerLimitFromTheIni()
    {
        QFETCH(QString, value);
        QFETCH(int, limit);
        QFETCH(bool, testerBeforeFirstTick);
        setMaxTester(value);
        setCatalogue({{1, "/live.mp3", 3}});
        // Earlier tests and rows have fetched the same address, so just the increase since here
        // says something about this run.
        const int before = streams->requestCount("/live.mp3");
        cTestMaster::Timing timing = shortTiming();
        // Puts the first tick after the 1000 ms wait below, so a request seen at the end of that
        // wait was made without a tick.
        timing.firstTickMs = 1500;
        Run run;
        cTestMaster scanner;
        scanner.setTiming(timing);
        scanner.setDumpHook([&run] { ++run.dumps; });
        scanner.setQuitHook([&run] { ++run.quits; });
        scanner.Init_Test();
        scanner.StartTest();
        QCOMPARE(scanner.max_instances, limit);
        QTest::qWait(1000);
        QCOMPARE(streams->requestCount("/live.mp3") > before, testerBeforeFirstTick);
        QVERIFY(QTest::qWaitFor([&run] { return run.quits > 0; }, 30000));
        // Whatever the limit, the stream has been fetched by the end of the run; the rows differ
        // in when that happens.
        QCOMPARE(streams->requestCount("/live.mp3") > before, true);
        QCOMPARE(run.dumps, 1);
    }

    // Results go out 50 per tick while the run lasts; the rest with the final report.
    void resultsGoOutInBatches()
    {
        setMaxTester(QStringLiteral("40"));
        QList<CatalogueStream> list;
        for (int i = 1; i <= 120; ++i)
            list << CatalogueStream {i, "/live.mp3", 3};
        setCatalogue(list);
        const Run run = scan();
        QCOMPARE(run.quits, 1);
        QList<int> sizes;
        QSet<QString> ids;
        for (const QList<Item> &report : reports()) {
            sizes << int(report.size());
            for (const Item &item : report)
                ids.insert(item.value("streamId"));
        }
        QCOMPARE(sizes, QList<int>({50, 50, 20}));
        // The batch sizes add up to 120 items, so 120 different ids mean that no stream was lost
        // or sent twice.
        QCOMPARE(ids.size(), 120);
    }

    // Every report's request goes once its answer is in: the scanner's batches and final report
    // as much as the live check's reports of played streams.
    void reportRequestsAreFreedOnceAnswered_data()
    {
        QTest::addColumn<bool>("liveCheck");
        QTest::newRow("scan run") << false;
        QTest::newRow("live check") << true;
    }
    void reportRequestsAreFreedOnceAnswered()
    {
        QFETCH(bool, liveCheck);
        setCatalogue({{1, "/live.mp3", 3}});
        cTestMaster scanner;
        if (liveCheck) {
            // The live check needs no started run: an item is added and sent at once, which makes
            // one report per round and two in all.
            for (int i = 1; i <= 2; ++i) {
                cTestItem item;
                item.stream_id = i;
                item.url = streams->url("/live.mp3").toString();
                item.format = QStringLiteral("MP3");
                scanner.addManuelTestItem(item);
                scanner.SlotSendManuellData();
            }
        } else {
            scanner.setTiming(shortTiming());
            scanner.setDumpHook([] {});
            scanner.setQuitHook([] {});
            scanner.Init_Test();
            scanner.StartTest();
            QVERIFY(QTest::qWaitFor([&scanner] { return scanner.finished(); }, 30000));
        }
        // Reports must have arrived before the children are counted. Without this wait the count
        // of zero below could be met before any request had been made.
        QTRY_VERIFY(!env->service.requestsForPath(ReportPath).isEmpty());
        if (liveCheck)
            QTRY_COMPARE(env->service.requestsForPath(ReportPath).size(), 2);
        // The requests are children of the scanner, so one that is not freed after its answer
        // would still be found here.
        QTRY_COMPARE(scanner.findChildren<cInternet *>().size(), 0);
    }

    // The report as the service reads it: the address escaped as it expects, every other text
    // well-formed.
    void reportText_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "http://a/b"
                               << "MP3"
                               << "<?xml version=\"1.0\"?><Streamscanner><item><streamId>7"
                                  "</streamId><url>http://a/b</url><format>MP3</format>"
                                  "<bandbreite>128</bandbreite><nc>2</nc><abr>127</abr>"
                                  "<sr>44100</sr></item></Streamscanner>";
        // In the address, &, < and the double quote become entities while > stays as it is, and
        // the backslash with its apostrophe comes out as two backslashes and an apostrophe. In the
        // format, > and the apostrophe become entities too.
        QTest::newRow("escapes")
            << "http://a/?x=1&y=<\"\\'>"
            << "A&B<C>'\""
            << "<?xml version=\"1.0\"?><Streamscanner><item><streamId>7</streamId><url>"
               "http://a/?x=1&amp;y=&lt;&quot;\\\\'></url><format>A&amp;B&lt;C&gt;&apos;&quot;"
               "</format><bandbreite>128</bandbreite><nc>2</nc><abr>127</abr><sr>44100</sr>"
               "</item></Streamscanner>";
    }
    // Bandwidth and abr differ by one, so a mix-up of the two fields would show. An empty list
    // still gives a complete document, with a root element and no items.
    void reportText()
    {
        QFETCH(QString, url);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        cTestItem item;
        item.stream_id = 7;
        item.url = url;
        item.format = format;
        item.bandwidth = 128;
        item.abr = 127;
        item.nc = 2;
        item.sr = 44100;
        QCOMPARE(cTestMaster::reportText({item}), expected);
        QCOMPARE(cTestMaster::reportText({}),
            QStringLiteral("<?xml version=\"1.0\"?><Streamscanner></Streamscanner>"));
    }

    void statusLines()
    {
        cTestMaster scanner;
        // Connected before Init_Test, so texts sent during the setup are recorded too.
        QSignalSpy texts(&scanner, &cTestMaster::statusTexts);
        setCatalogue({{1, "/live.mp3", 3}, {2, "/live.aac", 0}});
        scanner.setTiming(shortTiming());
        scanner.setQuitHook([] {});
        scanner.setDumpHook([] {});
        scanner.Init_Test();
        scanner.StartTest();
        // Read before the event loop has run again, so this text has to be sent from within
        // StartTest itself.
        QCOMPARE(texts.last().at(0).toString(), QStringLiteral("erzeuge tester-Instanzen..."));
        QVERIFY(QTest::qWaitFor([&scanner] { return scanner.finished(); }, 30000));
        // The last tick before the end: both streams judged, the clock in its form.
        static const QRegularExpression clockLine(
            QStringLiteral("^Bisher: \\d\\d:\\d\\d:\\d\\d - ToGo: \\d\\d:\\d\\d:\\d\\d$"));
        QStringList ticks;
        // The third text tells the tick updates from the other messages, as it has the clock's
        // form there. The first two are joined with " / " to be compared as one line.
        for (const auto &args : texts) {
            if (clockLine.match(args.at(2).toString()).hasMatch())
                ticks << args.at(0).toString() + " / " + args.at(1).toString();
        }
        QVERIFY2(ticks.contains("Streams: 0 (2) MP3: 2 | 0 WMA: 0 | 0 / TestInstanzen: 0 | 2 "
                                "(0) (0) Rückmeldungen - Durchlauf: 1"),
            qPrintable(ticks.join("\n")));
        QStringList seconds;
        for (const auto &args : texts)
            seconds << args.at(1).toString();
        QVERIFY(seconds.contains(QStringLiteral("Stelle Daten zusammen...")));
        // Waited for, because finished() can already be true before this last text is sent.
        QTRY_COMPARE(texts.last().at(1).toString(), QStringLiteral("Daten Übertragen"));
    }

    // A run leaves no tester thread and no open descriptor behind.
    void threadsAndDescriptorsEndWhereTheyBegan()
    {
        setCatalogue({{1, "/live.mp3", 3}, {2, "/missing.mp3", 3}});
        scan(); // the first run makes the request machinery's own lasting objects
        // Lets what the first run left behind wind down. A thread or descriptor still closing
        // would raise the starting figures, and the counts after the second run could then never
        // equal them.
        QTest::qWait(500);
        const int threads = countEntries(QStringLiteral("/proc/self/task"));
        const int descriptors = countEntries(QStringLiteral("/proc/self/fd"));
        env->freshService();
        env->service.onPath(ReportPath, ServiceAnswer::plain("ok", "text/plain"));
        const Run run = scan();
        QCOMPARE(run.quits, 1);
        // Polled for up to ten seconds, since threads and descriptors may go a little after the
        // quit.
        QTRY_COMPARE_WITH_TIMEOUT(countEntries(QStringLiteral("/proc/self/task")), threads, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            countEntries(QStringLiteral("/proc/self/fd")), descriptors, 10000);
    }

    // A scanner that goes away in the middle of a run stops its testers and waits for them,
    // however their streams behave.
    void destroyedMidRunLeavesNoTester()
    {
        StreamServer::Response stall = StreamServer::Response::audio(mp3.bytes);
        stall.stallAfter = 0;
        stall.maxMs = 2000;
        streams->setRoute("/stall-short.mp3", stall);
        // Leaves threads of earlier tests time to end before the starting count is taken.
        QTest::qWait(2500);
        const int threads = countEntries(QStringLiteral("/proc/self/task"));
        // Two rows share one address that no other test uses, so its total reaches two once both
        // have been requested.
        setCatalogue({{1, "/stall-short.mp3", 3}, {2, "/stall-short.mp3", 3}});
        {
            cTestMaster scanner;
            scanner.setTiming(shortTiming());
            scanner.setDumpHook([] {});
            scanner.setQuitHook([] {});
            scanner.Init_Test();
            scanner.StartTest();
            // The block is left as soon as both requests are in, so the scanner's destructor runs
            // while the streams are still stalling.
            QTRY_COMPARE(streams->requestCount("/stall-short.mp3"), 2);
        }
        QTRY_COMPARE_WITH_TIMEOUT(countEntries(QStringLiteral("/proc/self/task")), threads, 10000);
    }
};

VELMORA_TEST_MAIN(StreamScannerTest)
#include "tst_streamscanner.moc"

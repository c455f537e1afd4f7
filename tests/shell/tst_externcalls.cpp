#include "MessageCapture.h"
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "recording/RecordingControl.h"
#include "recording/cPodcast.h"
#include "service/cInternet.h"
#include "shell/ExternCallQueue.h"
#include "shell/ExternCallTarget.h"
#include "shell/ExternCommand.h"

#include <QSignalSpy>

using namespace velmora::test;

namespace
{

using Source = ExternCommand::Source;

// The main window as the commands see it: every call is written down.
class RecordingTarget : public ExternCallTarget
{
public:
    bool ready = true;
    bool navigationTree = true;
    bool recording = false;
    // The user's answer to a question, and how long a play takes to begin (0: at once).
    bool answer = true;
    int playStartsAfterMs = 0;
    bool playPending = false;
    QStringList calls;
    QPointer<cInternet> slot;
    QList<QPointer<cPodcast>> podcasts;

    bool isReadyForExternCalls() override { return ready; }
    void raiseWindow() override { calls << QStringLiteral("raise"); }
    void emitSplashTimer(int seconds) override
    {
        calls << QStringLiteral("splash(%1)").arg(seconds);
    }
    void playChannel(int channelId) override
    {
        calls << QStringLiteral("playChannel(%1)").arg(channelId);
        if (playStartsAfterMs > 0) {
            // Like the window: a later play replaces the station of one not yet begun.
            playPending = true;
            pendingChannel = channelId;
            QTimer::singleShot(playStartsAfterMs, &timerContext, [this] {
                if (!playPending)
                    return;
                playPending = false;
                calls << QStringLiteral("started(%1)").arg(pendingChannel);
            });
        }
    }
    bool isPlayPending() override { return playPending; }
    bool confirmCommand(const QString &, const QString &text) override
    {
        calls << QStringLiteral("ask(") + text + QLatin1Char(')');
        return answer;
    }
    void pressRecordButton() override { calls << QStringLiteral("record"); }
    void playUrl(const QString &url, const QString &title) override
    {
        calls << QStringLiteral("playUrl(") + url + QLatin1Char(',') + title + QLatin1Char(')');
    }
    void closeWindow() override { calls << QStringLiteral("close"); }
    bool isRecording() override { return recording; }
    bool selectNavItem(int menu, int child) override
    {
        if (!navigationTree)
            return false;
        calls << QStringLiteral("nav(%1,%2)").arg(menu).arg(child);
        return true;
    }
    void showPopup(const QString &title, const QString &, PopupKind kind) override
    {
        calls << (kind == PopupKind::Notice ? QStringLiteral("notice(")
                                            : QStringLiteral("warning(")) +
                title + QLatin1Char(')');
    }
    void showDetails(int sendungId) override
    {
        calls << QStringLiteral("details(%1)").arg(sendungId);
    }
    void watchNewPodcast(cPodcast *podcast) override
    {
        podcasts << podcast;
        calls << QStringLiteral("newPodcast");
    }
    QPointer<cInternet> &pendingRequestSlot() override { return slot; }

private:
    int pendingChannel = 0;
    QObject timerContext;
};

const QString kAskRecord = QStringLiteral("ask(TEXT_POPUP_EXTERN_FRAGE_AUFNAHME)");
const QString kAskTimer = QStringLiteral("ask(TEXT_POPUP_EXTERN_FRAGE_TIMER)");
const QString kAskPodcast = QStringLiteral("ask(TEXT_POPUP_EXTERN_FRAGE_PODCAST)");
const QString kAskQuit = QStringLiteral("ask(TEXT_POPUP_EXTERN_FRAGE_BEENDEN)");
const QString kAskSleep = QStringLiteral("ask(TEXT_POPUP_EXTERN_FRAGE_RUHEZUSTAND)");
const QString kAskFavourite = QStringLiteral("ask(TEXT_POPUP_EXTERN_FRAGE_FAVORIT)");

const QString kLongTitle = QString(10000, QLatin1Char('x'));

QByteArray guideAnswer(int sendungId, int channel)
{
    return "<?xml version=\"1.0\"?><SucheSendungResp><item ch_id=\"" + QByteArray::number(channel) +
        "\" send_id=\"" + QByteArray::number(sendungId) +
        "\" orig=\"o\"><zeit datum=\"203005012000\" dauer=\"3600\"/><sendung name=\"Found\"/>"
        "</item><Page>0</Page><MorePages>0</MorePages></SucheSendungResp>";
}

const QByteArray kEmptySearch =
    "<?xml version=\"1.0\"?><SucheSendungResp><Page>0</Page><MorePages>0</MorePages>"
    "</SucheSendungResp>";

} // namespace

// The extern commands: what reaches the main window for each text, what they refuse, the order
// they run in, and what the timer, stream row, favourite and podcast commands leave in the store.
class ExternCallsTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;
    std::unique_ptr<RecordingTarget> m_target;
    std::unique_ptr<ExternCallQueue> m_queue;

    // Hands `text` over and waits until it has been dealt with.
    bool run(const QString &text, Source source = Source::Local)
    {
        QSignalSpy done(m_queue.get(), &ExternCallQueue::commandDone);
        m_queue->OnExternCall(text, source);
        return done.wait(10000);
    }

    // The planned rows of pdb_sendungen as "name|datum|dauer|status|channel".
    QStringList planned()
    {
        return env.rows("select sendung_name, datum, dauer, status, channel_id from pdb_sendungen "
                        "where status = 1 order by id");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The clock must not start recordings of the planned rows while the tests look at them.
        RecordingControl::instance()->timer()->stop();
        env.exec("insert into rdb_stations (id, name) values (1, 'Radio Eins')");
        env.exec("insert into rdb_channels (id, station_id, name, changetime) values "
                 "(7, 1, 'Kultur', '')");
        env.exec("insert into rdb_streams (id, channel_id, url, format_id, quality) values "
                 "(55, 7, 'http://127.0.0.1:9/kultur', 3, 1)");
        env.setSetting("PODCAST_SETTING", "2");
    }

    void init()
    {
        env.freshService();
        env.exec("delete from pdb_sendungen");
        env.exec("delete from rdb_favoriten");
        m_target = std::make_unique<RecordingTarget>();
        m_queue = std::make_unique<ExternCallQueue>(m_target.get());
        m_queue->setDelays(10, 10, 10);
    }

    void cleanup()
    {
        m_queue.reset();
        m_target.reset();
    }

    void commands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("source");
        QTest::addColumn<QStringList>("calls");
        const int local = int(Source::Local);
        const int web = int(Source::WebPage);
        const QString stream = QStringLiteral("http://127.0.0.1:9/s");
        const QStringList raised {QStringLiteral("raise")};

        QTest::newRow("channel") << "vlradio|channelid|1234" << local
                                 << QStringList {"raise", "playChannel(1234)"};
        QTest::newRow("encoded, mixed case, slash")
            << "vlradio%7CChannelID%7C12/34" << local << QStringList {"raise", "playChannel(1234)"};
        QTest::newRow("lower-case encoding")
            << "vlradio%7cchannelid%7c1234" << local << QStringList {"raise", "playChannel(1234)"};
        QTest::newRow("command line blank")
            << "vlradio|channelid|1234 " << local << QStringList {"raise", "playChannel(1234)"};
        QTest::newRow("scheme is case-sensitive") << "VLRADIO|channelid|1234" << local << raised;
        QTest::newRow("plain argument") << "--verbose " << local << raised;
        QTest::newRow("splash without time waits") << "vlradio|splash" << local << raised;
        QTest::newRow("record") << "vlradio|recordchannel|7" << local
                                << QStringList {"raise", kAskRecord, "playChannel(7)", "record"};
        QTest::newRow("record from a page") << "vlradio|recordchannel|7" << web
                                            << QStringList {"raise", "playChannel(7)", "record"};
        QTest::newRow("custom url, four fields")
            << "vlradio|CUSTOMURL|" + stream + "|x" << local << raised;
        QTest::newRow("custom url, five fields")
            << "vlradio|CUSTOMURL|" + stream + "|x|My Title " << local
            << QStringList {"raise", "playUrl(" + stream + ",My Title)"};
        QTest::newRow("custom url from a page") << "vlradio|CUSTOMURL|" + stream +
                "|x|T" << web << QStringList {"raise", "playUrl(" + stream + ",T)"};
        QTest::newRow("title with control characters") << "vlradio|CUSTOMURL|" + stream +
                "|x|A\x01"
                "B\tC\x7f" << local << QStringList {"raise", "playUrl(" + stream + ",ABC)"};
        QTest::newRow("title of 10000 characters")
            << "vlradio|CUSTOMURL|" + stream + "|x|" + kLongTitle << local
            << QStringList {"raise", "playUrl(" + stream + "," + kLongTitle.left(200) + ")"};
        QTest::newRow("file address")
            << "vlradio|CUSTOMURL|file:///etc/passwd|x|t" << local << raised;
        QTest::newRow("ftp address")
            << "vlradio|CUSTOMURL|ftp://127.0.0.1/x|x|t" << local << raised;
        QTest::newRow("address without host")
            << "vlradio|CUSTOMURL|http:///x|x|t" << local << raised;
        QTest::newRow("address too long")
            << "vlradio|CUSTOMURL|http://127.0.0.1/" + QString(3000, QLatin1Char('a')) + "|x|t"
            << local << raised;
        QTest::newRow("podcast from a file")
            << "vlradio|podcast|file:///etc/passwd" << local << raised;
        QTest::newRow("id with letters") << "vlradio|channelid|12abc" << local << raised;
        QTest::newRow("negative id") << "vlradio|channelid|-5" << local << raised;
        QTest::newRow("zero id") << "vlradio|channelid|0" << local << raised;
        QTest::newRow("huge id") << "vlradio|channelid|99999999999999999999" << local << raised;
        QTest::newRow("just above int") << "vlradio|channelid|2147483648" << local << raised;
        QTest::newRow("arabic digits") << "vlradio|channelid|\u0661\u0662" << local << raised;
        QTest::newRow("empty id") << "vlradio|channelid|" << local << raised;
        QTest::newRow("quit") << "vlradio|quit" << local
                              << QStringList {"raise", kAskQuit, "close"};
        QTest::newRow("quit from a page") << "vlradio|quit" << web << raised;
        QTest::newRow("sleep from a page") << "vlradio|SystemToSleep" << web << raised;
        QTest::newRow("sleep") << "vlradio|SystemToSleep" << local
                               << QStringList {"raise", kAskSleep, "close"};
        QTest::newRow("first word decides")
            << "vlradio|timer-channelid|7" << local << QStringList {"raise", "playChannel(7)"};
        QTest::newRow("timer with too few fields")
            << "vlradio|timer|a|7|20300501200000" << local << raised;
        QTest::newRow("timer time of 13 digits")
            << "vlradio|timer|a|7|2030050120000|20300501210000" << local << raised;
        QTest::newRow("timer on 31 February")
            << "vlradio|timer|a|7|20300231200000|20300231210000" << local << raised;
        QTest::newRow("timer over a month")
            << "vlradio|timer|a|7|20300501200000|20300601200000" << local << raised;
        QTest::newRow("timer with a bad station")
            << "vlradio|timer|a|7x|20300501200000|20300501210000" << local << raised;
        // The end a year before the start stays before it after the midnight day is added.
        QTest::newRow("timer ending a year before its start")
            << "vlradio|timer|a|7|20300501200000|20290501210000" << local << raised;
        QTest::newRow("timer ending as it starts")
            << "vlradio|timer|a|7|20300501200000|20300501200000" << local << raised;
    }

    void commands()
    {
        QFETCH(QString, text);
        QFETCH(int, source);
        QFETCH(QStringList, calls);
        QVERIFY(run(text, Source(source)));
        // Delayed parts (record button, sleep close) come 10 ms on.
        QTest::qWait(100);
        QCOMPARE(m_target->calls, calls);
        QCOMPARE(env.service.requestCount(), 0);
    }

    void refusalsAreLoggedCutAndClean()
    {
        MessageCapture capture;
        QVERIFY(
            run(QStringLiteral("vlradio|quit|\r\nforged line") + QString(5000, QLatin1Char('q')),
                Source::WebPage));
        const QStringList seen = capture.containing(QStringLiteral("OnExternCallInt"));
        QCOMPARE(seen.size(), 2);
        QVERIFY(!seen.first().contains(QLatin1Char('\n')));
        QVERIFY(!seen.first().contains(QLatin1Char('\r')));
        // The debug output puts the line in quotes.
        QVERIFY(seen.first().toUtf8().size() <= 1024 + int(qstrlen("OnExternCallInt")) + 2);
        QVERIFY(seen.first().toUtf8().size() > 1000);
        QVERIFY(seen.last().contains(QLatin1String("refused")));
    }

    void splashActsAtOnceBeforeStartUp()
    {
        m_target->ready = false;
        m_queue->OnExternCall(QStringLiteral("vlradio|splash|20"));
        QCOMPARE(m_target->calls, QStringList {"splash(20)"});
        m_queue->OnExternCall(QStringLiteral("vlradio|splash|2/0"));
        QCOMPARE(m_target->calls, QStringList({"splash(20)", "splash(20)"}));
        m_queue->OnExternCall(QStringLiteral("vlradio|splash|x"));
        QCOMPARE(m_target->calls.size(), 2);
    }

    void commandsWaitForStartUpAndKeepTheirOrder()
    {
        m_target->ready = false;
        QSignalSpy done(m_queue.get(), &ExternCallQueue::commandDone);
        m_queue->OnExternCall(QStringLiteral("vlradio|channelid|1"));
        QTest::qWait(10);
        m_queue->OnExternCall(QStringLiteral("vlradio|channelid|2"));
        m_queue->OnExternCall(QStringLiteral("vlradio|splash|5"));
        QTest::qWait(350);
        QCOMPARE(m_target->calls, QStringList {"splash(5)"});
        QCOMPARE(m_queue->waiting(), 2);
        m_target->ready = true;
        QTRY_COMPARE(done.size(), 2);
        QTest::qWait(200);
        QCOMPARE(done.size(), 2);
        QCOMPARE(m_target->calls,
            QStringList({"splash(5)", "raise", "playChannel(1)", "raise", "playChannel(2)"}));
    }

    void twoCommandsTenMillisecondsApartBothRunOnce()
    {
        QSignalSpy done(m_queue.get(), &ExternCallQueue::commandDone);
        m_queue->OnExternCall(QStringLiteral("vlradio|channelid|1"));
        QTest::qWait(10);
        m_queue->OnExternCall(QStringLiteral("vlradio|channelid|2"));
        QTRY_COMPARE(done.size(), 2);
        QTest::qWait(200);
        QCOMPARE(
            m_target->calls, QStringList({"raise", "playChannel(1)", "raise", "playChannel(2)"}));
    }

    // A page in any browser can hand the desktop a "vlradio" link: what would subscribe,
    // record, plan, quit or close for sleep asks first, and a "no" leaves everything as it was.
    void declinedQuestionsChangeNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("question");
        QTest::newRow("record") << "vlradio|recordchannel|7" << kAskRecord;
        QTest::newRow("timer") << "vlradio|timer|Abend|7|20300501200000|20300501210000"
                               << kAskTimer;
        QTest::newRow("podcast") << "vlradio|podcast|http://127.0.0.1:9/feed-hostile"
                                 << kAskPodcast;
        QTest::newRow("quit") << "vlradio|quit" << kAskQuit;
        QTest::newRow("sleep") << "vlradio%7CSystemToSleep" << kAskSleep;
        QTest::newRow("favourite") << "vlradio|ADDTOFAV|7" << kAskFavourite;
    }
    void declinedQuestionsChangeNothing()
    {
        QFETCH(QString, text);
        QFETCH(QString, question);
        m_target->answer = false;
        MessageCapture capture;
        QVERIFY(run(text));
        QTest::qWait(100);
        QCOMPARE(m_target->calls, QStringList({"raise", question}));
        QCOMPARE(env.service.requestCount(), 0);
        QCOMPARE(env.rows("select id from pdb_sendungen"), QStringList());
        QCOMPARE(env.rows("select id from pdb_podcasts where url like '%hostile%'"), QStringList());
        QCOMPARE(env.rows("select id from rdb_favoriten where id = 7"), QStringList());
        QCOMPARE(capture.containing(QStringLiteral("declined by the user")).size(), 1);
    }

    // Two play commands a moment apart while the window takes a while to begin each play: the
    // second waits until the first has begun, so each station plays, once, in order.
    void playCommandsAMomentApartEachPlayOnce()
    {
        m_target->playStartsAfterMs = 50;
        QSignalSpy done(m_queue.get(), &ExternCallQueue::commandDone);
        m_queue->OnExternCall(QStringLiteral("vlradio|channelid|1"));
        QTest::qWait(10);
        m_queue->OnExternCall(QStringLiteral("vlradio|channelid|2"));
        QTRY_COMPARE(done.size(), 2);
        QTest::qWait(200);
        QCOMPARE(done.size(), 2);
        QCOMPARE(m_target->calls,
            QStringList({"raise", "playChannel(1)", "started(1)", "raise", "playChannel(2)",
                "started(2)"}));
    }

    // An address with a user name and password, or a key in its query, plays as given but
    // reaches the log only as the engine logs addresses.
    void addressSecretsStayOutOfTheLog_data()
    {
        QTest::addColumn<QString>("text");
        const QString address =
            QStringLiteral("http://hoerer:geheim@127.0.0.1:9/s?token=schluessel");
        QTest::newRow("stream address") << "vlradio|CUSTOMURL|" + address + "|x|T";
        QTest::newRow("encoded separators") << "vlradio%7CCUSTOMURL%7C" + address + "%7Cx%7CT";
        QTest::newRow("podcast") << "vlradio|podcast|" + address;
    }
    void addressSecretsStayOutOfTheLog()
    {
        QFETCH(QString, text);
        m_target->answer = false;
        MessageCapture capture;
        const QString logged = ExternCommand::loggable(text);
        QVERIFY(logged.contains(QStringLiteral("http://127.0.0.1:9/s?token=")));
        QVERIFY(run(text));
        QStringList lines = capture.containing(QStringLiteral("OnExternCall"));
        QVERIFY(!lines.isEmpty());
        lines << logged;
        for (const QString &line : std::as_const(lines)) {
            QVERIFY2(!line.contains(QStringLiteral("geheim")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("hoerer")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("schluessel")), qPrintable(line));
        }
        if (text.contains(QStringLiteral("CUSTOMURL"))) {
            QCOMPARE(m_target->calls,
                QStringList(
                    {"raise", "playUrl(http://hoerer:geheim@127.0.0.1:9/s?token=schluessel,T)"}));
        }
    }

    void sleepKeepsTheWindowWhileRecording()
    {
        m_target->recording = true;
        MessageCapture capture;
        QVERIFY(run(QStringLiteral("vlradio|SystemToSleep")));
        QTest::qWait(100);
        QCOMPARE(m_target->calls, QStringList({"raise", kAskSleep}));
        QCOMPARE(capture.containing(QStringLiteral("Recording active -> kein suspend")).size(), 1);
    }

    void sleepClosesOnlyAfterItsDelay()
    {
        m_queue->setDelays(10, 300, 10);
        QVERIFY(run(QStringLiteral("vlradio|SystemToSleep")));
        QTest::qWait(100);
        QCOMPARE(m_target->calls, QStringList({"raise", kAskSleep}));
        QTRY_COMPARE(m_target->calls, QStringList({"raise", kAskSleep, "close"}));
    }

    void timerFoundBySearchIsPlanned()
    {
        env.service.onRequest("SucheSendung", ServiceAnswer::xml(guideAnswer(4711, 7)));
        QVERIFY(run(QStringLiteral("vlradio|timer|Abend|7|20300501200000|20300501210000")));
        const QStringList rows =
            env.rows("select id, sendung_id, status from pdb_sendungen where sendung_id = 4711");
        QCOMPARE(rows.size(), 1);
        const QString id = rows.first().section(QLatin1Char('|'), 0, 0);
        QCOMPARE(rows.first(), id + "|4711|1");
        QVERIFY(m_target->slot.isNull());
        QTRY_COMPARE(m_target->calls,
            QStringList({"raise", kAskTimer, "nav(11,13)", "notice(TEXT_POPUP_TIMER_OK_TITEL)",
                "details(" + id + ")"}));
        bool onClock = false;
        for (const control_item &entry : RecordingControl::instance()->startEntries())
            onClock = onClock || entry.id == id.toInt();
        QVERIFY(onClock);
    }

    void timerOverMidnightBecomesAManualEntryOfTheNextDay()
    {
        env.service.onRequest("SucheSendung", ServiceAnswer::serverError());
        MessageCapture capture;
        QVERIFY(run(QStringLiteral("vlradio|timer|Nacht|7|20300501230000|20300501010000")));
        const QList<ServiceRequest> sent = env.service.requests("SucheSendung");
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().document.contains("<timestamp_bis>20300502010000</timestamp_bis>"));
        QCOMPARE(planned(), QStringList {"Nacht|2030-05-01T23:00:00|7201|1|7"});
        QCOMPARE(capture.containing(QStringLiteral("Status Code: 500 RequestOK: ")).size(), 1);
        QVERIFY(m_target->slot.isNull());
    }

    void manualEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("row");
        QTest::newRow("command line blank") << "vlradio|timer|Jazz|7|20300501200000|20300501210000 "
                                            << "Jazz|2030-05-01T20:00:00|3601|1|7";
        QTest::newRow("empty title")
            << "vlradio|timer||7|20300501200000|20300501210000"
            << "Radio Eins - Kultur, 20:00 Uhr|2030-05-01T20:00:00|3601|1|7";
        QTest::newRow("decoded title") << "vlradio|timer|Rock%20%2B%20Pop|7|20300501200000|"
                                          "20300501210000"
                                       << "Rock   Pop|2030-05-01T20:00:00|3601|1|7";
        QTest::newRow("title of 10000 characters")
            << "vlradio|timer|" + kLongTitle + "|7|20300501200000|20300501210000"
            << kLongTitle.left(200) + "|2030-05-01T20:00:00|3601|1|7";
        QTest::newRow("control characters")
            << "vlradio|timer|a\x1b[31mb|7|20300501200000|20300501210000"
            << "a[31mb|2030-05-01T20:00:00|3601|1|7";
    }

    void manualEntries()
    {
        QFETCH(QString, text);
        QFETCH(QString, row);
        env.service.onRequest("SucheSendung", ServiceAnswer::xml(kEmptySearch));
        QVERIFY(run(text));
        QCOMPARE(planned(), QStringList {row});
        QCOMPARE(m_target->calls.mid(0, 4),
            QStringList({"raise", kAskTimer, "nav(11,13)", "notice(TEXT_POPUP_TIMER_OK_TITEL)"}));
    }

    void timerForAnUnknownStationWarns()
    {
        env.service.onRequest("SucheSendung", ServiceAnswer::xml(kEmptySearch));
        QVERIFY(run(QStringLiteral("vlradio|timer|x|8|20300501200000|20300501210000")));
        QCOMPARE(planned(), QStringList());
        QCOMPARE(m_target->calls,
            QStringList({"raise", kAskTimer, "warning(TEXT_POPUP_TIMER_FAIL_TITEL)"}));
        QVERIFY(m_target->slot.isNull());
    }

    void withoutNavigationTreeNothingIsShown()
    {
        m_target->navigationTree = false;
        env.service.onRequest("SucheSendung", ServiceAnswer::xml(kEmptySearch));
        QVERIFY(run(QStringLiteral("vlradio|timer|x|7|20300501200000|20300501210000")));
        QTest::qWait(50);
        QCOMPARE(planned().size(), 1);
        QCOMPARE(m_target->calls, QStringList({"raise", kAskTimer}));
    }

    void timerWaitsForTheRequestSlotAndHoldsTheQueue()
    {
        env.service.onRequest("SucheSendung", ServiceAnswer::xml(kEmptySearch));
        auto *other = new cInternet;
        m_target->slot = other;
        QSignalSpy done(m_queue.get(), &ExternCallQueue::commandDone);
        m_queue->OnExternCall(QStringLiteral("vlradio|timer|x|7|20300501200000|20300501210000"));
        m_queue->OnExternCall(QStringLiteral("vlradio|channelid|3"));
        QTest::qWait(350);
        QCOMPARE(env.service.requestCount(), 0);
        QCOMPARE(done.size(), 0);
        QCOMPARE(m_target->calls, QStringList({"raise", kAskTimer}));
        delete other;
        QTRY_COMPARE(done.size(), 2);
        QCOMPARE(env.service.requests("SucheSendung").size(), 1);
        // The channel command came after the timer's outcome.
        QVERIFY(m_target->calls.indexOf(QStringLiteral("playChannel(3)")) >
            m_target->calls.indexOf(QStringLiteral("notice(TEXT_POPUP_TIMER_OK_TITEL)")));
    }

    void streamRowPlaysUnderTheStationsName()
    {
        QVERIFY(run(QStringLiteral("vlradio|StreamId|5/5")));
        QCOMPARE(m_target->calls,
            QStringList({"raise", "playUrl(http://127.0.0.1:9/kultur,Radio Eins - Kultur)"}));
        m_target->calls.clear();
        QVERIFY(run(QStringLiteral("vlradio|StreamId|56")));
        QCOMPARE(m_target->calls, QStringList {"raise"});
    }

    void favouriteIsAddedOnce_data()
    {
        QTest::addColumn<int>("source");
        QTest::newRow("from the desktop") << int(Source::Local);
        QTest::newRow("from a web page") << int(Source::WebPage);
    }

    void favouriteIsAddedOnce()
    {
        QFETCH(int, source);
        QVERIFY(run(QStringLiteral("vlradio|ADDTOFAV|7"), Source(source)));
        QCOMPARE(env.rows("select id from rdb_favoriten"), QStringList {"7"});
        QCOMPARE(m_target->calls,
            QStringList(
                {"raise", kAskFavourite, "nav(0,1)", "notice(TEXT_POPUP_FAVADD_OK_TITEL)"}));
        m_target->calls.clear();
        QVERIFY(run(QStringLiteral("vlradio|ADDTOFAV|7")));
        QVERIFY(run(QStringLiteral("vlradio|ADDTOFAV|8")));
        QCOMPARE(env.rows("select id from rdb_favoriten"), QStringList {"7"});
        QCOMPARE(m_target->calls, QStringList({"raise", "raise"}));
    }

    void knownPodcastIsOnlyShown()
    {
        const QString feed = env.service.url(QStringLiteral("/feed-known"));
        env.exec(QStringLiteral("insert into pdb_podcasts (id, url, titel, podcast_status) "
                                "values (31, '%1', 'Known', 1)")
                     .arg(feed));
        QVERIFY(run(QStringLiteral("vlradio|podcast|  ") + feed + QStringLiteral("  ")));
        QCOMPARE(m_target->calls, QStringList({"raise", kAskPodcast, "nav(6,9)"}));
        // The feed is not fetched again (a report of an earlier command may still arrive).
        QTest::qWait(100);
        QVERIFY(env.service.requestsForPath("/feed-known").isEmpty());
    }

    void newPodcastIsFetchedAndSubscribed()
    {
        const QByteArray rss = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\">"
                               "<channel><title>Neu</title><item><title>Eins</title>"
                               "<enclosure url=\"http://127.0.0.1:9/1.mp3\" type=\"audio/mpeg\"/>"
                               "<pubDate>Sun, 05 May 2030 08:00:00 +0200</pubDate></item>"
                               "</channel></rss>";
        env.service.onPath("/feed-new", ServiceAnswer::plain(rss, "application/rss+xml"));
        const QString feed = env.service.url(QStringLiteral("/feed-new"));
        QVERIFY(run(QStringLiteral("vlradio|podcast|") + feed));
        QCOMPARE(m_target->calls, QStringList({"raise", kAskPodcast, "newPodcast"}));
        QCOMPARE(m_target->podcasts.size(), 1);
        QPointer<cPodcast> podcast = m_target->podcasts.first();
        QVERIFY(podcast);
        QSignalSpy inserted(podcast.data(), &cPodcast::podcastsInserted);
        QVERIFY(inserted.wait(10000));
        QCOMPARE(env.rows(QStringLiteral("select podcast_status from pdb_podcasts where url = '%1'")
                              .arg(feed)),
            QStringList {"1"});
    }
};

VELMORA_TEST_MAIN(ExternCallsTest)
#include "tst_externcalls.moc"

// What the detail pages reach without a stand-in: the real dialogs and fold-out lists the
// default DetailDialogs opens, a running local recording stopped from the broadcast page, and a
// cloud recording deleted from the cloud page at the service.

#include "HostSlots.h"

#include "../../dialogs/DialogTestKit.h"
#include "../../recording/RecordingKit.h"
#include "AudioFixtures.h"
#include "DetailTestKit.h"
#include "RecordedCloudNotices.h"
#include "StreamServer.h"

#include "browse/views/BroadcastDetailView.h"
#include "browse/views/CloudDetailView.h"
#include "browse/views/DetailContentWidget.h"
#include "browse/views/PodcastsDetailView.h"
#include "dialogs/AufnahmeEinstellungen.h"
#include "dialogs/BroadcastSeqWidget.h"
#include "dialogs/ManuellAufnahme.h"
#include "dialogs/NewCategory.h"
#include "dialogs/NewPodcasts.h"
#include "dialogs/NewStation.h"
#include "dialogs/PodcastSeqWidget.h"
#include "dialogs/RecommendStation.h"
#include "dialogs/RegularRecording.h"
#include "playback/cChannel.h"
#include "recording/cPodcast.h"
#include "service/ServiceClock.h"
#include "widgets/SeqZeile.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace velmora::test;

namespace
{

// The channel row in initTestCase takes this number both as its id and as its station_id, so a
// broadcast's channel_id of 33 leads straight to the station.
constexpr int Station = 33;
constexpr int OwnStationRow = 7;
// These three rows live in pdb_sendungen with fixed ids below 700, where m_nextId starts counting,
// so broadcast() cannot hand out the same number again.
constexpr int ManualRecording = 501;
constexpr int GuideRecording = 502;
constexpr int SecondEpisode = 503;
constexpr int CloudOrder = 601;
constexpr int CatalogueCast = 42;
// The own podcast's dialog is opened on this row, the catalogue one serves the category and
// recommendation dialogs. Both rows come from the same insert and differ only in their id.
constexpr int OwnCast = 1000001;

// Actions are found by these text keys, so a label has to carry the key itself and not a
// translated word.
const QString Stop = QStringLiteral("TEXT_OPTIONS_REC_STOP_DET");
const QString Delete = QStringLiteral("TEXT_OPTIONS_DELETE");

// Start times are taken relative to the service clock, so the planned rows lie in the future
// whenever the tests run. The pattern is the one the fixed dates use, such as 2030-05-01T20:15:00.
QString inAnHour()
{
    return ServiceClock::now().addSecs(3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The rows of a fold-out list as "left|right|id|enabled".
QStringList lines(SeqWidget *list)
{
    // The enabled flag goes through arg() as a number: 1 for a row that can be clicked, 0 for one
    // that cannot. A podcast's head line thus reads "Pod||0|1", with nothing between the bars
    // where the right label is empty.
    QStringList out;
    for (SeqZeile *row : list->rows())
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(row->leftLabel()->text(), row->rightLabel()->text())
                   .arg(row->id())
                   .arg(row->isRowEnabled());
    return out;
}

// Clicks the answer `text` of the question titled `title` once it shows (inside its loop).
void answerWhenAsked(QObject *context, const QString &title, const QString &text)
{
    // Has to be called before the click that raises the question, because that click does not
    // return until the question is answered. The timer keeps firing inside the question's own
    // event loop and finds the popup there. It belongs to `context`, so if the question never
    // comes it goes on polling until that object is destroyed.
    auto *poll = new QTimer(context);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, title, text] {
        const QList<PlayerPopup *> shown = DialogTestKit::popups(title);
        // Not shown yet: the next tick, 20 ms later, looks again.
        if (shown.isEmpty())
            return;
        for (Label *label : shown.last()->findChildren<Label *>()) {
            if (label->text() == text) {
                // The timer is stopped before the click, since handling the click may run events
                // and a second tick would then answer twice. It is released with deleteLater()
                // because this code runs in its own timeout. The return afterwards matters too:
                // the click may take the popup and the labels being looped over with it.
                poll->stop();
                poll->deleteLater();
                QTest::mouseClick(label, Qt::LeftButton);
                return;
            }
        }
    });
    poll->start();
}

} // namespace

// Runs the detail pages and their dialogs against a real database, a local stream server and a
// scripted service. initTestCase writes the rows that tests share and installs the notice
// recorders once; init gives each test a fresh page host and recording folder, and cleanup removes
// windows before the objects they lean on. Tests that change rows create their own through
// broadcast() or with ids of their own, so the shared rows stay as they were for the data-driven
// dialog tests.
class TestDetailDialogs : public QObject
{
    Q_OBJECT

private:
    // The kit lasts for the whole run and supplies the popup parent and the service environment.
    // The host and the folder below are replaced for each test.
    std::unique_ptr<DialogTestKit> m_kit;
    std::unique_ptr<RecordingPageHost> m_host;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Both recorders are installed by address, so they are members and live as long as the test
    // object rather than a single test.
    RecordedCloudNotices m_cloud;
    KeptNotices m_notices;
    // Never set back between tests: rows of earlier tests stay in the database, and a repeated
    // number would overwrite one of them through "insert or replace".
    int m_nextId = 700;

    static void exec(const QString &sql) { ServiceTestEnvironment::exec(sql); }
    // A query without rows gives an empty string instead of reading past the end, so a retrying
    // comparison can call this before the row exists.
    static QString scalar(const QString &sql)
    {
        const QStringList rows = ServiceTestEnvironment::rows(sql);
        return rows.isEmpty() ? QString() : rows.first();
    }

    // A broadcast row of the station; `sendungId` 0 makes it a manually planned one.
    int broadcast(
        int status, int sendungId, const QString &datum, int teil = 0, int teile = 0, int id = 0)
    {
        // 0 asks for the next free number. A caller that names an id gets exactly that one,
        // replacing a row that already has it.
        if (id == 0)
            id = m_nextId++;
        // The id is also written into the name, which lets a test predict it: row 501 is called
        // "Show 501". Each row lasts 3600 seconds.
        exec(QStringLiteral("insert or replace into pdb_sendungen (id, channel_id, sendung_id, "
                            "datum, dauer, sendung_name, status, genre, vorschau_aktuellerteil, "
                            "vorschau_anzahlteile) values (%1, %2, %3, '%4', 3600, 'Show %1', "
                            "%5, 0, %6, %7)")
                 .arg(id)
                 .arg(Station)
                 .arg(sendungId)
                 .arg(datum)
                 .arg(status)
                 .arg(teil)
                 .arg(teile));
        return id;
    }

    // For GuideRecording, group 0 gives {502} and group 1 gives {502, 503}, two rows with the same
    // sendung_id. The test uses the same function to open the dialog and to check its ids, so both
    // sides agree on the order.
    static QList<int> optionIds(int id, int group)
    {
        return group ? QList<int> {id, SecondEpisode} : QList<int> {id};
    }

    // Opens `dialog` through the default DetailDialogs over the popup parent; `kind` is the
    // category or recommendation kind, the edited timer, the group or the cloud flag.
    QObject *openDialog(const QString &dialog, int id, int kind)
    {
        DetailDialogs *dialogs = DetailDialogs::current();
        QWidget *parent = m_kit->popupParent;
        if (dialog == QLatin1String("category"))
            return dialogs->openNewCategory(id, kind, parent);
        if (dialog == QLatin1String("recommend"))
            return dialogs->openRecommend(id, kind, parent);
        if (dialog == QLatin1String("timer"))
            return dialogs->openManuellAufnahme(id, kind, parent);
        // No callback is passed here; ownStationSavedReachesThePage covers that argument.
        if (dialog == QLatin1String("station"))
            return dialogs->openNewStation(id, parent, {});
        if (dialog == QLatin1String("podcast"))
            return dialogs->openNewPodcasts(id, parent);
        if (dialog == QLatin1String("options"))
            return dialogs->openAufnahmeEinstellungen(optionIds(id, kind), kind != 0, parent);
        if (dialog == QLatin1String("repeat"))
            return dialogs->openRegularRecording(id, kind != 0, parent);
        // An unknown name also ends up here. missingItemsOpenNothingThatStays accepts null as a
        // result, so the names in its rows must match the strings above exactly.
        return nullptr;
    }

    // A failing check leaves only this helper, not the test that called it. The caller therefore
    // has to ask currentTestFailed() before going on.
    template<typename Dialog> static void checkItemAndKind(QObject *opened, int id, int kind)
    {
        auto *d = qobject_cast<Dialog *>(opened);
        QVERIFY(d);
        QCOMPARE(d->itemId(), id);
        QCOMPARE(int(d->kind()), kind);
    }

    // The page is handed to the host before the caller sets an id, and cleanup() deletes it
    // through that same pointer. Callers must not delete it themselves.
    template<typename Page> Page *newPage()
    {
        auto *page = new Page(m_kit->popupParent);
        page->initialize();
        page->resize(480, 380);
        m_host->page = page;
        page->show();
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_kit = std::make_unique<DialogTestKit>();
        // Set before the first inAnHour() below, which reads this clock.
        ServiceClock::setNow(QDateTime());
        cInternet::setTransferTimeout(5000);
        RecordingNotices::install(&m_notices);
        CloudNotices::install(&m_cloud);
        exec(QStringLiteral("insert or replace into rdb_stations (id, name) values (%1, 'Station')")
                 .arg(Station));
        exec(QStringLiteral("insert or replace into rdb_channels (id, station_id, name, "
                            "changetime) values (%1, %1, 'Live', '')")
                 .arg(Station));
        // Own stations have a table of their own. The name and stream address written here are
        // what the own station dialog must show in its fields.
        exec(QStringLiteral("insert or replace into rdb_user_stations (id, name, homepage, "
                            "genre_id, format_id, stream_url) values (%1, 'Mine', "
                            "'http://mine.example', 0, 0, 'http://mine.example/live')")
                 .arg(OwnStationRow));
        // The first row has sendung_id 0 and so counts as planned by hand. The other two share
        // sendung_id 5 and can stand together as a group.
        broadcast(1, 0, inAnHour(), 0, 0, ManualRecording);
        broadcast(1, 5, inAnHour(), 0, 0, GuideRecording);
        broadcast(1, 5, inAnHour(), 0, 0, SecondEpisode);
        exec(QStringLiteral("insert or replace into pdb_cloud_recordings (id, status, "
                            "sendung_name, datum, dauer) values (%1, 4, 'Ordered', '%2', 3600)")
                 .arg(CloudOrder)
                 .arg(inAnHour()));
        for (int id : {CatalogueCast, OwnCast})
            exec(QStringLiteral("insert or replace into pdb_podcasts (id, titel, url, homepage, "
                                "podcast_status) values (%1, ' Cast %1 ', "
                                "'http://feed.example/%1.xml', '', 1)")
                     .arg(id));
    }
    void cleanupTestCase()
    {
        resetHostSlots();
        m_kit.reset();
    }
    void init()
    {
        m_kit->clearRecords();
        m_host = std::make_unique<RecordingPageHost>();
        m_host->popups = m_kit->popupParent;
        // Recordings go into a folder of their own for each test, which disappears with its
        // contents in cleanup().
        m_folder = std::make_unique<QTemporaryDir>();
        Database::instance()->SetDBSettings(
            QStringLiteral("AUFNAHME_ORDNER"), m_folder->path(), false);
        m_cloud.calls.clear();
    }
    void cleanup()
    {
        DialogTestKit::closeAllPopups();
        // Deleting one popup can delete others nested in it, and findChildren() lists those as
        // well. The guarded pointers turn null in that case, and deleting null does nothing, so no
        // popup is deleted twice.
        QList<QPointer<PopupWidget>> dialogs;
        for (PopupWidget *dialog : m_kit->popupParent->findChildren<PopupWidget *>())
            dialogs << dialog;
        for (const QPointer<PopupWidget> &dialog : dialogs)
            delete dialog.data();
        // The page goes first, as its pointer is read from the host and it may still call the host
        // while closing. The folder goes last, after anything that could use a file in it.
        delete m_host->page;
        m_host.reset();
        m_folder.reset();
    }

    // The meaning of `kind` depends on the dialog, and its numbers do not carry over: a podcast is
    // 3 for the category dialog but 2 for the recommendation. For the timer it is 0 for a new one
    // or the id of the row to edit.
    void defaultOpensTheRealDialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("kind"); // category/recommend kind, edited item, group, cloud
        QTest::newRow("category of a station") << "category" << Station << 0;
        QTest::newRow("category of a recording") << "category" << GuideRecording << 2;
        QTest::newRow("category of a podcast") << "category" << CatalogueCast << 3;
        QTest::newRow("recommend a station") << "recommend" << Station << 0;
        QTest::newRow("recommend a broadcast") << "recommend" << GuideRecording << 1;
        QTest::newRow("recommend a podcast") << "recommend" << CatalogueCast << 2;
        QTest::newRow("new timer") << "timer" << Station << 0;
        QTest::newRow("edit a timer") << "timer" << Station << ManualRecording;
        QTest::newRow("own station") << "station" << OwnStationRow << 0;
        QTest::newRow("own podcast") << "podcast" << OwnCast << 0;
        QTest::newRow("options of one") << "options" << GuideRecording << 0;
        QTest::newRow("options of a group") << "options" << GuideRecording << 1;
        QTest::newRow("repeat a local timer") << "repeat" << ManualRecording << 0;
        QTest::newRow("repeat a cloud order") << "repeat" << CloudOrder << 1;
    }
    void defaultOpensTheRealDialogs()
    {
        QFETCH(QString, dialog);
        QFETCH(int, id);
        QFETCH(int, kind);
        // A guarded pointer, because a dialog may delete itself later. The check after the wait
        // then sees null and not a dangling address.
        QPointer<QObject> opened = openDialog(dialog, id, kind);
        QVERIFY(opened);
        if (dialog == QLatin1String("category")) {
            checkItemAndKind<NewCategory>(opened, id, kind);
        } else if (dialog == QLatin1String("recommend")) {
            checkItemAndKind<RecommendStation>(opened, id, kind);
        } else if (dialog == QLatin1String("timer")) {
            auto *d = qobject_cast<ManuellAufnahme *>(opened);
            QVERIFY(d);
            QCOMPARE(d->stationId(), id);
            // A new timer carries only the station and no item. When editing, `kind` is the id of
            // the row, so 501 must bring up item 501 with "Show 501" in the name field.
            if (kind == 0) {
                QVERIFY(!d->item());
            } else {
                QVERIFY(d->item());
                QCOMPARE(d->item()->id, kind);
                QCOMPARE(d->nameField()->text(), QStringLiteral("Show %1").arg(kind));
            }
        } else if (dialog == QLatin1String("station")) {
            auto *d = qobject_cast<NewStation *>(opened);
            QVERIFY(d);
            QCOMPARE(d->nameField()->text(), QStringLiteral("Mine"));
            QCOMPARE(d->streamField()->text(), QStringLiteral("http://mine.example/live"));
        } else if (dialog == QLatin1String("podcast")) {
            auto *d = qobject_cast<NewPodcasts *>(opened);
            QVERIFY(d);
            QCOMPARE(d->urlField()->text(), QStringLiteral("http://feed.example/%1.xml").arg(id));
        } else if (dialog == QLatin1String("options")) {
            auto *d = qobject_cast<AufnahmeEinstellungen *>(opened);
            QVERIFY(d);
            QCOMPARE(d->ids(), optionIds(id, kind));
            QCOMPARE(d->isGroup(), kind != 0);
        } else if (dialog == QLatin1String("repeat")) {
            auto *d = qobject_cast<RegularRecording *>(opened);
            QVERIFY(d);
            QCOMPARE(d->itemId(), id);
            QCOMPARE(d->isCloudRecording, kind != 0);
        }
        // Checks failed inside checkItemAndKind() return here as if nothing had happened, so the
        // test has to stop itself.
        if (QTest::currentTestFailed())
            return;
        auto *widget = qobject_cast<PopupWidget *>(opened.data());
        QVERIFY(widget);
        QCOMPARE(widget->parentWindow(), m_kit->popupParent);
        // Still there once control is back: the item exists, so nothing closes it.
        QTest::qWait(50);
        QVERIFY(opened);
        QVERIFY(widget->isVisible());
        grabWidget(widget);
    }

    // Each row gives a kind or an id that nothing matches: no such category or recommendation, no
    // station 999, no broadcast 98765.
    void missingItemsOpenNothingThatStays_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("kind");
        QTest::newRow("category of an unknown kind") << "category" << Station << 7;
        QTest::newRow("recommend of an unknown kind") << "recommend" << Station << -1;
        QTest::newRow("timer of a missing station") << "timer" << 999 << 0;
        QTest::newRow("timer editing a missing item") << "timer" << Station << 98765;
        QTest::newRow("options of a missing item") << "options" << 98765 << 0;
    }
    void missingItemsOpenNothingThatStays()
    {
        QFETCH(QString, dialog);
        QFETCH(int, id);
        QFETCH(int, kind);
        QPointer<QObject> opened = openDialog(dialog, id, kind);
        // Two outcomes are fine: nothing was created, which is null at once, or a dialog was
        // created and closes itself once events run. The retry allows for the second.
        QTRY_VERIFY(opened.isNull());
    }

    void ownStationSavedReachesThePage()
    {
        int changes = 0;
        QPointer<QObject> opened = DetailDialogs::current()->openNewStation(
            OwnStationRow, m_kit->popupParent, [&changes] { ++changes; });
        auto *d = qobject_cast<NewStation *>(opened);
        QVERIFY(d);
        QCOMPARE(changes, 0);
        // The signal is emitted by hand in place of filling in and saving the form, so only the
        // path from the dialog to the callback is tested.
        Q_EMIT d->stationChanged();
        QCOMPARE(changes, 1);
        delete d;
        // The dialog's end ends the connection as well.
        QCOMPARE(changes, 1);
    }

    // `part` is the line being shown: 0 for the head row, otherwise the number of a real episode,
    // with purged ones not counted.
    void broadcastListIsTheRealOne_data()
    {
        QTest::addColumn<bool>("series");
        QTest::addColumn<int>("part");
        QTest::newRow("row shown") << false << 0;
        QTest::newRow("second real episode shown") << false << 2;
        QTest::newRow("series, first episode shown") << true << 1;
    }
    void broadcastListIsTheRealOne()
    {
        QFETCH(bool, series);
        QFETCH(int, part);
        PlaceholderTranslator texts;
        // The head and the two episodes share sendung_id 5. In a series the episodes are labelled
        // by their part, here 1 of 3 and 3 of 3.
        const int head = broadcast(2, 5, QStringLiteral("2030-04-30T20:15:00"), 1, 3);
        if (series)
            exec(QStringLiteral("insert into pdb_group_recording (periodical_recording_id, "
                                "sendungen_id) values (%1, %2)")
                     .arg(900 + head)
                     .arg(head));
        const int first = broadcast(2, 5, QStringLiteral("2030-05-01T20:15:00"), 1, 3);
        const int third = broadcast(2, 5, QStringLiteral("2030-05-03T20:15:00"), 3, 3);
        Database *db = Database::instance();
        cSendung *row = db->GetSendung(head, false);
        // Confirms the setup before the list is built: the group row alone turns the head into a
        // series, and the expected texts below depend on it.
        QCOMPARE(row->IsRegelmaessigeSendung(), series ? 2 : 0);
        cSendung *one = db->GetSendung(first, false);
        cSendung *three = db->GetSendung(third, false);
        // The null entry stands for the purged episode between the two real ones. The list is
        // created without a parent, so the unique_ptr owns it.
        std::unique_ptr<SeqWidget> list(
            DetailDialogs::current()->broadcastSequence(row, part, {one, nullptr, three}, 300));
        QVERIFY(qobject_cast<BroadcastSeqWidget *>(list.get()));
        // The purged entry has no line and no number: line 2 is the third entry.
        const QString line = QStringLiteral("%1|%2|%3|%4");
        // With part 2 and no series the lines end in "|0|1", "01.05.|1|1" and "03.05.|2|0": the
        // line being shown is the one that cannot be clicked. A series titles the head with
        // GetTitel() and the episodes by part; otherwise the head uses sendung_name and the
        // episodes GetTitel().
        QCOMPARE(lines(list.get()),
            QStringList({line.arg(series ? row->GetTitel() : row->sendung_name, QString())
                             .arg(0)
                             .arg(part != 0),
                line.arg(series ? QStringLiteral("part 1 of 3") : one->GetTitel(),
                        QStringLiteral("01.05."))
                    .arg(1)
                    .arg(part != 1),
                line.arg(series ? QStringLiteral("part 3 of 3") : three->GetTitel(),
                        QStringLiteral("03.05."))
                    .arg(2)
                    .arg(part != 2)}));
        // 300 is the width passed to broadcastSequence(), and no row may be allowed to grow beyond
        // it.
        for (SeqZeile *row : list->rows())
            QVERIFY(row->maximumWidth() <= 300);
    }

    void podcastListIsTheRealOne()
    {
        const int id = 1000050;
        exec(QStringLiteral("insert or replace into pdb_podcasts (id, titel, url, homepage, "
                            "podcast_status) values (%1, ' Pod ', 'http://feed.example/p.xml', "
                            "'', 1)")
                 .arg(id));
        // The episodes are stored oldest first, while the list must show the newest first. The
        // date doubles as title and file name, so 20230301 has to appear as "F20230301" with
        // 01.03.2023 on the right.
        for (const char *datum : {"20230101", "20230301"})
            exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, "
                                "enclosure_url, datum, schon_gehoert, datei_pfad) values (%1, "
                                "'F%2', 'http://e/%2.mp3', '%2', 0, '')")
                     .arg(id)
                     .arg(QString::fromLatin1(datum)));
        cPodcast *podcast = Database::instance()->GetPodcast(id);
        QVERIFY(podcast);
        std::unique_ptr<SeqWidget> list(DetailDialogs::current()->podcastSequence(podcast, 1, 300));
        QVERIFY(qobject_cast<PodcastSeqWidget *>(list.get()));
        // The title is stored with a space on either side and must come out trimmed. Episode 1 is
        // the one shown, so its line is the disabled one.
        QCOMPARE(lines(list.get()),
            QStringList({QStringLiteral("Pod||0|1"), QStringLiteral("F20230301|01.03.2023|1|0"),
                QStringLiteral("F20230101|01.01.2023|2|1")}));
    }

    void pageAfterAPurgedEpisodeShowsTheRightOne()
    {
        PlaceholderTranslator texts;
        const int head = broadcast(2, 5, QStringLiteral("2030-04-30T20:15:00"));
        const int first = broadcast(2, 5, QStringLiteral("2030-05-01T20:15:00"));
        const int third = broadcast(2, 5, QStringLiteral("2030-05-03T20:15:00"));
        // The list's second episode was purged: the lists paint two lines, the second is `third`.
        m_host->setList({head}, {{head, {first, 424242, third}}});
        auto *page = newPage<BroadcastDetailView>();
        // Position 2 means the second episode that still exists. Counting the raw entries would
        // land on 424242, which has no row.
        page->SetId(head, 2);
        QVERIFY(page->shownBroadcast());
        QCOMPARE(page->shownBroadcast()->id, third);
        SeqWidget *list = page->contentWidget()->sequenceWidget();
        QVERIFY(qobject_cast<BroadcastSeqWidget *>(list));
        // One head line and two real episodes; the purged id leaves no gap. The shown episode sits
        // at index 2 and is therefore disabled.
        QCOMPARE(list->rows().size(), 3);
        QVERIFY(!list->rows().at(2)->isRowEnabled());
        QCOMPARE(list->rows().at(2)->rightLabel()->text(), QStringLiteral("03.05."));
        // Past the real episodes the page shows nothing.
        page->SetId(head, 3);
        // The host's list does hold three entries, so a page counting raw entries would show
        // `third` here.
        QVERIFY(!page->shownBroadcast());
    }

    void runningRecordingStopsFromThePage()
    {
        PlaceholderTranslator texts;
        const EncodedAudio mp3 = AudioFixtures::encodeMp3(2.0);
        QVERIFY(mp3.ok);
        StreamServer server;
        StreamServer::Response paced = StreamServer::Response::audio(mp3.bytes, "audio/mpeg");
        paced.endless = true;
        paced.bytesPerSecond = 16000; // 128 kbit/s, real time
        // The stream must outlast the check that the file has stopped growing. Even if each wait
        // up to there ran to its limit, that is 20 + 5 + 1.5 + 10 + 5 + 5 + 0.8, about 47 seconds,
        // still under these 60.
        paced.maxMs = 60000;
        server.setRoute("/live", paced);
        // Earlier streams of the channel are removed, so the local server is the only address a
        // recording can use.
        exec(QStringLiteral("delete from rdb_streams where channel_id = %1").arg(Station));
        exec(QStringLiteral("insert into rdb_streams (id, channel_id, url, format_id, quality) "
                            "values (%1, %2, '%3', 3, 100)")
                 .arg(Station * 10)
                 .arg(Station)
                 .arg(server.url("/live").toString()));
        // The broadcast starts now, so the timer has nothing to wait for. It lasts an hour, far
        // longer than the test, so the recording can end only through the click on the page.
        const int id =
            broadcast(1, 5, ServiceClock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        exec(QStringLiteral("insert or replace into pdb_recording_settings (sendungen_id, "
                            "runterfahren, anfang_verlaengern, ende_verlaengern, "
                            "aufnahme_format, format_setting, schneiden) values (%1, 0, 0, 0, 0, "
                            "0, 0)")
                 .arg(id));
        cSendung *item = Database::instance()->GetSendung(id);
        // The settings row was written just above, so the item reads it in before its timer
        // starts. `item` comes from the database and is not deleted here; its status is watched
        // through the same pointer until the end.
        item->RefreshSettings();
        item->StartTimer();
        QTRY_VERIFY_WITH_TIMEOUT(item->status == cSendung::RecordingNow, 20000);
        // Some sound in the file before the stop.
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount("/live") > 0, 5000);
        // At 16000 bytes per second this lets roughly 24000 bytes arrive, enough for the later
        // check that the file is not empty.
        QTest::qWait(1500);

        // Opened only once the recording runs, so the page offers the stop action from the start.
        auto *page = newPage<BroadcastDetailView>();
        page->SetId(id, 0);
        QCOMPARE(statusLine(page), QStringLiteral("272 TEXT_STATUS_RECON"));
        Label *stop = actionLabel(page, Stop);
        QVERIFY(stop);
        QTest::mouseClick(stop, Qt::LeftButton);

        // The item, its database row and the channel player are each waited for separately, since
        // they need not change at the same moment. The stored status must become 2, as in the
        // finished rows other tests create.
        QTRY_VERIFY_WITH_TIMEOUT(item->status == cSendung::Recorded, 10000);
        QTRY_COMPARE(
            scalar(QStringLiteral("select status from pdb_sendungen where id = %1").arg(id)),
            QStringLiteral("2"));
        QTRY_COMPARE(Database::instance()->GetChannelPlayer(id), nullptr);
        const QStringList files = ServiceTestEnvironment::rows(
            QStringLiteral("select dateiname from rel_sendungen_dateien where sendungen_id = %1")
                .arg(id));
        // Exactly one file must be linked to the recording; first() below relies on there being
        // one.
        QCOMPARE(files.size(), 1);
        const qint64 size = QFileInfo(files.first()).size();
        QVERIFY2(size > 0, qPrintable(files.first()));
        // Closed: the stream still runs at the server, but nothing writes any more.
        QTest::qWait(800);
        // A recording still being written would have grown by about 12800 bytes during the 800 ms
        // wait. Reading the whole file next must give the same length as well.
        QCOMPARE(QFileInfo(files.first()).size(), size);
        QVERIFY(AudioFixtures::readFile(files.first()).size() == size);
        // The page followed: the recording now offers what a finished one does.
        QTRY_VERIFY(actionLabel(page, Delete));
        // Checked after the wait for the delete action, when the page has already rebuilt its
        // actions for the new status.
        QVERIFY(!actionLabel(page, Stop));
        QVERIFY(m_notices.countdowns.isEmpty());
    }

    void cloudRecordingDeletedAtTheService()
    {
        const QByteArray decl = "<?xml version=\"1.0\"?>";
        const int id = 640;
        exec(QStringLiteral("insert or replace into pdb_cloud_recordings (id, status, "
                            "sendung_name, datum, dauer) values (%1, 6, 'Cloud Show', "
                            "'2030-05-01T20:00:00', 60)")
                 .arg(id));
        ServiceTestEnvironment &env = *m_kit->env;
        env.setSetting(QStringLiteral("PlayerId"), QStringLiteral("pid-1"));
        env.setSetting(QStringLiteral("CFG_Internet_cloud_user"), QStringLiteral("u"));
        env.setSetting(Database::CloudPasswordKey, QStringLiteral("p"));
        // Both update times start out unset, whatever earlier tests left in them.
        Database::instance()->lastCloudScheduledUpdate = QDateTime();
        Database::instance()->lastCloudReadyUpdate = QDateTime();
        // The answers must be in place before the click below, which sets off the requests.
        env.service.onRequest(
            "removeRecording", ServiceAnswer::xml(decl + "<r><status>0</status></r>"));
        // The lists the service sends back no longer hold the recording.
        env.service.onRequest(
            "getRecordingsList", ServiceAnswer::xml(decl + "<x><status>0</status></x>"));

        m_host->setList({id});
        auto *page = newPage<CloudDetailView>();
        page->SetId(id, 0);
        // The list's only row: no neighbour to step to.
        page->nextButton()->setEnabled(false);
        page->backButton()->setEnabled(false);
        Label *remove = actionLabel(page, Delete);
        QVERIFY(remove);
        // Armed before the click, because the question holds up mouseClick() until somebody
        // answers it.
        answerWhenAsked(
            this, QStringLiteral("TEXT_POPUP_DELETE_TITEL"), QStringLiteral("TEXT_POPUP_JA"));
        QTest::mouseClick(remove, Qt::LeftButton);

        // One confirmed question must lead to exactly one request, and it has to carry the id of
        // this recording.
        QTRY_COMPARE_WITH_TIMEOUT(env.service.requests("removeRecording").size(), 1, 10000);
        QCOMPARE(element(env.service.requests("removeRecording").first().document, "id"),
            QString::number(id));
        // The local row goes only after the service has had its say, so the count is polled until
        // it reads 0.
        QTRY_COMPARE_WITH_TIMEOUT(
            scalar(
                QStringLiteral("select count(*) from pdb_cloud_recordings where id = %1").arg(id)),
            QStringLiteral("0"), 10000);
        // Neither this notice nor the return to the list is waited for: both must have happened by
        // the time the row is gone. init() emptied the recorded calls, so the notice can only come
        // from this test.
        QVERIFY(m_cloud.calls.contains(QStringLiteral(
            "popup 0 3 small TEXT_POPUP_DELETE_OK_TITEL | TEXT_POPUP_DELETE_OK_TEXT")));
        // The page left the deleted recording for the list.
        QVERIFY(m_host->calls.contains(QStringLiteral("list")));
    }
};

VELMORA_TEST_MAIN(TestDetailDialogs)
#include "moc_DetailTestKit.cpp"
#include "tst_detaildialogs.moc"

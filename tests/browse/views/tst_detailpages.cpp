// The station and podcast detail pages: the actions each state offers, ratings, home pages,
// deleting an own station, subscribing and playing.

#include "DetailTestKit.h"

#include "../models/ModelsTestKit.h"

#include "browse/views/ChannelDetailView.h"
#include "browse/views/DetailContentWidget.h"
#include "browse/views/DetailInfoWidget.h"
#include "browse/views/DetailPageFactory.h"
#include "browse/views/PodcastsDetailView.h"
#include "recording/PodcastQuestions.h"
#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"

#include <QDesktopServices>
#include <QMouseEvent>

using namespace velmora::test;

namespace
{

// Answers the unsubscribe question without a dialog and notes that it was asked. It installs
// itself on construction and puts null back on destruction, so a test just keeps one as a local
// variable. Two at a time would not work: the first to go would remove the other as well.
class ScriptedPodcastQuestions : public PodcastQuestions
{
public:
    ScriptedPodcastQuestions() { PodcastQuestions::install(this); }
    ~ScriptedPodcastQuestions() override { PodcastQuestions::install(nullptr); }
    UnsubscribeAnswer askUnsubscribe(const QString &, const QString &) override
    {
        asked << QStringLiteral("unsubscribe");
        // Runs while the page's slot is still waiting for the answer, which lets a test delete the
        // page in the middle of that slot.
        if (duringQuestion)
            duringQuestion();
        // This answer still unsubscribes: the podcast's status is 0 afterwards.
        return KeepFiles;
    }
    void showNotice(const QString &, const QString &) override { }
    QStringList asked;
    std::function<void()> duringQuestion;
};

} // namespace

// Runs station and podcast pages against one store that lasts for the whole class, while the page
// fixture is set up and torn down around each test. A test writes its rows, calls SetId with an id
// and a part, and then uses the page's labels or slots. Results are read from the labels, from the
// calls noted by host and dialogs, and from the store. Rows stay in the store between tests, so
// the helpers hand out new ids. QObject has to be the first base class for moc.
class TestDetailPages : public QObject, public PageFixture
{
    Q_OBJECT

private:
    std::unique_ptr<StoreInstance> m_store;
    // Qt Test runs the tests on one object, so both counters go on across tests and data rows and
    // no id is used twice.
    int m_nextOwnStation = 1;
    int m_nextPodcast = 500;

    // An own station; its list id.
    int ownStation(const QString &homepage = QString())
    {
        const int id = m_nextOwnStation++;
        m_store->exec(
            QStringLiteral("insert into rdb_user_stations (id, name, homepage, genre_id, "
                           "format_id, stream_url) values (?, ?, ?, 0, 0, 'http://s.example/a')"),
            {id, QStringLiteral("Mine %1").arg(id), homepage});
        // Pages know an own station by its row id plus this offset. Tests that look into
        // rdb_user_stations subtract it again.
        return cChannel::OwnStationOffset + id;
    }

    // A podcast with `episodes` episodes (newest first: day 30, 29, ...); the second one
    // downloaded when `secondDownloaded`.
    int podcast(bool subscribed, int episodes, bool own = false, bool secondDownloaded = false,
        const QString &description = QStringLiteral("about"), const QString &homepage = QString())
    {
        // The id is all that sets an own podcast apart here; the rest of the row is the same. A
        // counter at 500 gives 1000500 for an own one and 500 for another.
        const int id = own ? 1000000 + m_nextPodcast++ : m_nextPodcast++;
        // The title is stored with a blank at each end, so that a test can see the page trim it.
        m_store->exec(
            QStringLiteral("insert into pdb_podcasts (id, url, titel, description, homepage, "
                           "podcast_status, ratingsum, ratingcount, autor) values "
                           "(?, '', ?, ?, ?, ?, 0, 0, 'Anna')"),
            {id, QStringLiteral(" Cast %1 ").arg(id), description, homepage, subscribed ? 1 : 0});
        // Titles count from 1 and i from 0: i = 1 is "Episode 2", dated 20240129, and the one that
        // can be downloaded. The day is 30 - i, so more than 30 episodes would give no valid
        // dates.
        for (int i = 0; i < episodes; ++i) {
            m_store->exec(
                QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, description, "
                               "enclosure_url, datei_pfad, schon_gehoert, datum) values "
                               "(?, ?, 'ep', ?, ?, 0, ?)"),
                {id, QStringLiteral("Episode %1").arg(i + 1),
                    QStringLiteral("http://feed.example/%1/%2.mp3").arg(id).arg(i),
                    secondDownloaded && i == 1 ? QStringLiteral("/tmp/velmora-test-episode.mp3")
                                               : QString(),
                    QStringLiteral("202401%1").arg(30 - i, 2, 10, QLatin1Char('0'))});
        }
        return id;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Filled once and not reset between tests, so a test that depends on a table's state has
        // to set that state itself.
        m_store = std::make_unique<StoreInstance>();
        fillLastHeardCatalogue(m_store->db());
    }
    void init() { setUpPages(); }
    void cleanup() { tearDownPages(); }

    void stationActionsFollowKindAndFavourite_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("favourite");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("stars");
        QTest::newRow("catalogue")
            << false << false
            << QStringList {"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_FAVADD", "TEXT_OPTIONS_TIMER"}
            << true;
        QTest::newRow("catalogue favourite")
            << false << true
            << QStringList {"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_FAVDEL", "TEXT_OPTIONS_KATEGORIE",
                   "TEXT_OPTIONS_TIMER"}
            << true;
        // An own station is expected to offer the favourite's actions although the test adds no
        // favourites row for it.
        QTest::newRow("own") << true << true
                             << QStringList {"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_FAVDEL",
                                    "TEXT_OPTIONS_KATEGORIE", "TEXT_OPTIONS_TIMER",
                                    "TEXT_OPTIONS_DELETE", "TEXT_OPTIONS_SETTINGS_DET"}
                             << false;
    }
    void stationActionsFollowKindAndFavourite()
    {
        QFETCH(bool, own);
        QFETCH(bool, favourite);
        // A data row before this one may have left station 101 among the favourites.
        m_store->exec(QStringLiteral("delete from rdb_favoriten"));
        if (favourite && !own)
            m_store->exec(QStringLiteral("insert into rdb_favoriten (id) values (101)"));
        auto *page = newPage<ChannelDetailView>();
        // A catalogue page first: the own station's page must not keep its stars.
        page->SetId(101, 0);
        const int id = own ? ownStation() : 101;
        page->SetId(id, 0);
        QTEST(actionTexts(page), "actions");
        QTEST(page->infoWidget()->starsActive(), "stars");
        const QList<Label *> labels = page->infoWidget()->labels();
        Label *recommend = nullptr;
        for (Label *label : labels) {
            // The recommend label is picked out by its tooltip, among the labels of the info
            // widget and not those of the action columns.
            if (label->toolTip() == QLatin1String("TEXT_OPTIONS_TOOL_EMPFEHLEN_STATION"))
                recommend = label;
        }
        QVERIFY(recommend);
        QCOMPARE(recommend->isEnabled(), !own);
        // Clicked in both cases: the disabled label of an own station must give 0 calls, the
        // enabled one exactly 1.
        QTest::mouseClick(recommend, Qt::LeftButton);
        QCOMPARE(dialogs->calls.filter(QStringLiteral("recommend")).size(), own ? 0 : 1);
        grabWidget(page);
    }

    void starsShowTheRoundedAverage_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("sum");
        QTest::addColumn<int>("votes");
        QTest::addColumn<int>("rating");
        // The sum divided by the votes, rounded to whole stars: 14 / 4 = 3.5 gives 4, and 7 / 3 =
        // 2.33 gives 2. Without votes there is nothing to divide by and the rating is 0.
        QTest::newRow("3.5 goes up") << 102 << 14 << 4 << 4;
        QTest::newRow("no votes") << 103 << 0 << 0 << 0;
        QTest::newRow("2.33 goes down") << 104 << 7 << 3 << 2;
        QTest::newRow("one vote of five") << 105 << 5 << 1 << 5;
    }
    void starsShowTheRoundedAverage()
    {
        QFETCH(int, channel);
        QFETCH(int, sum);
        QFETCH(int, votes);
        // Written before the page is made, so that SetId finds the new numbers. Each data row uses
        // a station of its own.
        m_store->exec(
            QStringLiteral("update rdb_channels set ratingsum = ?, ratingcount = ? where id = ?"),
            {sum, votes, channel});
        auto *page = newPage<ChannelDetailView>();
        page->SetId(channel, 0);
        QTEST(page->infoWidget()->rating(), "rating");
        QCOMPARE(page->infoWidget()->voteCount(), votes);
    }

    void voteOnTheStarsIsStoredOnce()
    {
        auto *page = newPage<ChannelDetailView>();
        page->show();
        page->visibleContent(true);
        page->SetId(101, 0);
        DetailInfoWidget *info = page->infoWidget();
        // Read from the page and not assumed, since the store is shared with the other tests.
        const int before = info->voteCount();
        const QRect stars = info->starRect();
        QVERIFY(stars.width() > 0);
        // Five stars with gaps of 2 pixels and no gap after the last, so (width + 2) / 5 is the
        // step from star to star. At a width of 98 the step is 20, and the third star begins 40 to
        // the right; + 1 lands inside it.
        const QPoint third(stars.left() + (stars.width() + 2) / 5 * 2 + 1, stars.center().y());
        QCOMPARE(info->starAt(third.x()), 3);
        QTest::mouseMove(info, third);
        QTRY_COMPARE(info->hoverStars(), 3);
        QVERIFY(info->tooltip());
        QCOMPARE(info->tooltip()->text(), QStringLiteral("%1 votes").arg(before));
        QTest::mouseClick(info, Qt::LeftButton, {}, third);
        QCOMPARE(info->voteCount(), before + 1);
        // The count has to rise in the table as well, not just on the widget.
        QCOMPARE(
            m_store->scalar(QStringLiteral("select ratingcount from rdb_channels where id = 101"))
                .toInt(),
            before + 1);
        QVERIFY(dialogs->calls.contains(
            QStringLiteral("notice 0 TEXT_POPUP_VOTE_OK_TITEL | TEXT_POPUP_VOTE_OK_TEXT")));
        // A second click on the same star must not count again: the number stays at before + 1.
        QTest::mouseClick(info, Qt::LeftButton, {}, third);
        QCOMPARE(info->voteCount(), before + 1);
        // Leaving the stars closes the tooltip and clears the hover stars.
        const QPoint outside(info->width() - 2, info->height() - 2);
        // Makes sure that the corner is really off the stars; otherwise the wait below could not
        // succeed.
        QVERIFY(!stars.contains(outside));
        QTest::mouseMove(info, outside);
        QTRY_COMPARE(info->hoverStars(), 0);
    }

    // The pointer leaving the page over the stars leaves no star lit; the vote count shows
    // beside the stars on their right, clear of the logo and the texts.
    void starsGoDarkWhenThePointerLeavesThePage()
    {
        auto *page = newPage<ChannelDetailView>();
        page->show();
        page->visibleContent(true);
        page->SetId(101, 0);
        DetailInfoWidget *info = page->infoWidget();
        const QRect stars = info->starRect();
        // One step from the left edge, plus one pixel, is inside the second star.
        const QPoint second(stars.left() + (stars.width() + 2) / 5 + 1, stars.center().y());
        QTest::mouseMove(info, second);
        QTRY_COMPARE(info->hoverStars(), 2);
        QVERIFY(info->tooltip());
        // The tooltip may have another parent or be a window of its own. Going through global
        // coordinates puts it into those of the info widget, where it can be compared with the
        // stars.
        const QRect tip(
            info->mapFromGlobal(info->tooltip()->mapToGlobal(QPoint())), info->tooltip()->size());
        QVERIFY2(tip.left() > stars.right(),
            qPrintable(
                QStringLiteral("%1 over stars ending at %2").arg(tip.left()).arg(stars.right())));
        // The middle line of the stars has to run through the tooltip, so it stands beside them
        // and neither above nor below.
        QVERIFY(tip.top() <= stars.center().y() && stars.center().y() <= tip.bottom());
        QEvent leave(QEvent::Leave);
        // sendEvent delivers at once, so the hover stars can be compared without waiting. The
        // tooltip may take a turn of the event loop to close.
        QCoreApplication::sendEvent(info, &leave);
        QCOMPARE(info->hoverStars(), 0);
        QTRY_VERIFY(!info->tooltip() || !info->tooltip()->isVisible());
    }

    void voteTooltipCountsTheVotes_data()
    {
        QTest::addColumn<int>("votes");
        QTest::addColumn<QString>("text");
        // Exactly one vote has a text of its own; zero uses the same form as several.
        QTest::newRow("one") << 1 << "TEXT_VOTE_INFO_EINZAHL";
        QTest::newRow("none") << 0 << "0 votes";
        QTest::newRow("several") << 7 << "7 votes";
    }
    void voteTooltipCountsTheVotes()
    {
        QFETCH(int, votes);
        const int id = podcast(false, 0);
        // The sum is three times the votes, so the average is 3 for any count above zero: 21 / 7 =
        // 3. With no votes the rating has to be 0.
        m_store->exec(
            QStringLiteral("update pdb_podcasts set ratingsum = ?, ratingcount = ? where id = ?"),
            {votes * 3, votes, id});
        auto *page = newPage<PodcastsDetailView>();
        page->show();
        page->visibleContent(true);
        page->SetId(id, 0);
        DetailInfoWidget *info = page->infoWidget();
        // From outside onto the stars: a pointer resting there from the row before moves not.
        QTest::mouseMove(info, QPoint(info->width() - 2, info->height() - 2));
        QTest::mouseMove(info, info->starRect().center());
        QTRY_VERIFY(info->tooltip());
        QTEST(info->tooltip()->text(), "text");
        QCOMPARE(info->rating(), votes ? 3 : 0);
    }

    void homePagesOpenOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("homepage");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("web") << "https://radio.example/home"
                             << QStringList {"https://radio.example/home"};
        QTest::newRow("local file") << "file:///etc/passwd" << QStringList();
        QTest::newRow("script") << "javascript:alert(1)" << QStringList();
        QTest::newRow("ftp") << "ftp://files.example/x" << QStringList();
    }
    void homePagesOpenOnlyWebAddresses()
    {
        QFETCH(QString, homepage);
        UrlCatcher catcher;
        auto *station = newPage<ChannelDetailView>();
        // The address is stored as it is, so the choice of what may be opened is left to the
        // page's slot.
        station->SetId(ownStation(homepage), 0);
        station->slotGoHome();
        auto *podcastPage = newPage<PodcastsDetailView>();
        podcastPage->SetId(podcast(false, 0, false, false, QStringLiteral("x"), homepage), 0);
        podcastPage->slotHome();
        QFETCH(QStringList, opened);
        // Both pages report to the same catcher, so a web address is expected twice, once from
        // each. For the other schemes the list stays empty.
        QCOMPARE(catcher.opened, opened + opened);
    }

    void favouriteToggleTellsAndRebuilds()
    {
        // Station 102 has to start outside the favourites, because the same slot adds or removes
        // depending on the present state.
        m_store->exec(QStringLiteral("delete from rdb_favoriten"));
        auto *page = newPage<ChannelDetailView>();
        page->SetId(102, 0);
        page->slotAddToFavorites();
        QVERIFY(dialogs->calls.contains(
            QStringLiteral("notice 0 TEXT_POPUP_FAVADD_OK_TITEL | TEXT_POPUP_FAVADD_OK_TEXT")));
        // The label is looked up without another SetId, so the slot itself has to rebuild the
        // actions.
        QVERIFY(actionLabel(page, QStringLiteral("TEXT_OPTIONS_FAVDEL")));
        page->slotAddToFavorites();
        QVERIFY(dialogs->calls.contains(
            QStringLiteral("notice 0 TEXT_POPUP_FAVDEL_OK_TITEL | TEXT_POPUP_FAVDEL_OK_TEXT")));
        QVERIFY(actionLabel(page, QStringLiteral("TEXT_OPTIONS_FAVADD")));
    }

    void deletingAnOwnStationNeedsAYes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes") << 1 << true;
        QTest::newRow("no") << 0 << false;
        // A question closed without a choice counts as a no; only the answer 1 deletes.
        QTest::newRow("closed") << int(DetailDialogs::NoAnswer) << false;
    }
    void deletingAnOwnStationNeedsAYes()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        const int id = ownStation();
        auto *page = newPage<ChannelDetailView>();
        page->SetId(id, 0);
        // Set before the slot runs, since the slot asks and uses the answer within the same call.
        dialogs->answers = {answer};
        page->slotDeleteChannel();
        QCOMPARE(dialogs->calls.first(), QStringLiteral("ask 5 TEXT_POPUP_DELETE_STATION_TEXT"));
        const bool gone =
            m_store
                ->scalar(QStringLiteral("select count(*) from rdb_user_stations where id = ?"),
                    {id - cChannel::OwnStationOffset})
                .toInt() == 0;
        QCOMPARE(gone, deleted);
        // The return to the list and the notice have to go along with the deletion. After a no,
        // neither may appear.
        QCOMPARE(host->calls.contains(QStringLiteral("list")), deleted);
        QCOMPARE(dialogs->calls.contains(QStringLiteral(
                     "notice 0 TEXT_POPUP_DELETE_OK_TITEL | TEXT_POPUP_DELETE_STATION_OK_TEXT")),
            deleted);
    }

    void pageGoneDuringTheQuestionDoesNothing()
    {
        const int id = ownStation();
        QPointer<ChannelDetailView> page = newPage<ChannelDetailView>();
        page->SetId(id, 0);
        dialogs->answers = {1};
        // The answer is yes, but the page is gone by the time it arrives. The slot has to notice
        // this before touching its members: the station stays and the host hears nothing.
        dialogs->duringQuestion = [&page] { delete page.data(); };
        page->slotDeleteChannel();
        QVERIFY(page.isNull());
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select count(*) from rdb_user_stations where id = ?"),
                         {id - cChannel::OwnStationOffset})
                     .toInt(),
            1);
        QCOMPARE(host->calls, QStringList());
    }

    void stationPlaysByListId()
    {
        const int id = ownStation();
        auto *page = newPage<ChannelDetailView>();
        page->SetId(id, 0);
        QTest::mouseClick(actionLabel(page, QStringLiteral("TEXT_OPTIONS_LISTEN")), Qt::LeftButton);
        // Playing uses the list id, offset included, while the settings dialog below gets the
        // plain row id. For row 1 that is OwnStationOffset + 1 and then 1.
        QCOMPARE(host->calls, QStringList {QStringLiteral("playChannel %1").arg(id)});
        page->slotPreferences();
        QCOMPARE(dialogs->calls.last(),
            QStringLiteral("station %1").arg(id - cChannel::OwnStationOffset));
    }

    void podcastActionsFollowSubscriptionPartAndDownload_data()
    {
        QTest::addColumn<bool>("subscribed");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("episodeState"); // downloaded, downloading, idle
        QTest::addColumn<bool>("own");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("status");
        const QString listen = QStringLiteral("TEXT_OPTIONS_LISTEN");
        const QString abo = QStringLiteral("TEXT_OPTIONS_PODABO");
        const QString aboNo = QStringLiteral("TEXT_OPTIONS_PODABO_NO");
        const QString category = QStringLiteral("TEXT_OPTIONS_KATEGORIE");
        const QString subscribedStatus = QStringLiteral("264 TEXT_STATUS_PODABO");
        // Part 0 is the podcast itself and part n its nth episode. Downloading all goes with part
        // 0, downloading one with an episode, and both need a subscription.
        QTest::newRow("part 0, not subscribed")
            << false << 0 << "idle" << false << QStringList {listen, abo} << "";
        QTest::newRow("part 0, subscribed")
            << true << 0 << "idle" << false
            << QStringList {listen, aboNo, category, "TEXT_OPTIONS_POD_DOWNLOAD_ALL"}
            << subscribedStatus;
        QTest::newRow("episode idle, subscribed")
            << true << 1 << "idle" << false
            << QStringList {listen, aboNo, category, "TEXT_OPTIONS_DOWNLOAD_PODCAST_FOLGE"}
            << subscribedStatus;
        QTest::newRow("episode idle, not subscribed")
            << false << 1 << "idle" << false << QStringList {listen, abo} << "";
        // A running download can be cancelled without a subscription, although starting one is not
        // offered then.
        QTest::newRow("episode downloading")
            << false << 1 << "downloading" << false
            << QStringList {listen, abo, "TEXT_OPTIONS_TOOL_CANCEL_DOWNLOAD_PODCAST_FOLGE"} << "";
        QTest::newRow("episode 2 downloaded")
            << true << 2 << "downloaded" << false
            << QStringList {listen, aboNo, category, "TEXT_OPTIONS_TOOL_DELETE_PODCAST_FOLGE"}
            << subscribedStatus;
        QTest::newRow("own podcast")
            << true << 0 << "idle" << true
            << QStringList {listen, aboNo, category, "TEXT_OPTIONS_POD_DOWNLOAD_ALL",
                   "TEXT_OPTIONS_SETTINGS"}
            << subscribedStatus;
        // Part 9 of 3 episodes names no episode. The page still has to come up, with the podcast's
        // actions and no download entry.
        QTest::newRow("part beyond the episodes")
            << true << 9 << "idle" << false << QStringList {listen, aboNo, category}
            << subscribedStatus;
    }
    void podcastActionsFollowSubscriptionPartAndDownload()
    {
        QFETCH(bool, subscribed);
        QFETCH(int, part);
        QFETCH(QString, episodeState);
        QFETCH(bool, own);
        const int id = podcast(subscribed, 3, own, episodeState == QLatin1String("downloaded"));
        cPodcast *cast = Database::instance()->GetPodcast(id);
        QVERIFY(cast);
        // The episodes have to be loaded before the state of one can be changed below.
        cast->LoadFolgenCached();
        QCOMPARE(cast->GetFolgen().size(), 3);
        // This state is set in memory and not written to the store, so the page has to work on the
        // same episode objects. Parts count from 1 and the list from 0, so this needs a part of at
        // least 1.
        if (episodeState == QLatin1String("downloading"))
            cast->GetFolgen().at(part - 1)->downloadState = cPodcastFolge::DownloadRunning;
        auto *page = newPage<PodcastsDetailView>();
        page->SetId(id, part);
        QTEST(actionTexts(page), "actions");
        QTEST(statusLine(page), "status");
        QCOMPARE(page->infoWidget()->starsActive(), !own);
        QVERIFY(page->contentWidget()->sequenceWidget());
        grabWidget(page);
    }

    void podcastFactsAndNamesByPart()
    {
        const int id = podcast(true, 3);
        auto *page = newPage<PodcastsDetailView>();
        page->SetId(id, 0);
        QStringList facts;
        for (Label *label : page->infoWidget()->labels())
            facts << label->wholeText();
        // The podcast shows the date of its newest episode with a short year: 20240130 becomes
        // 30.01.24. An episode shows its own with the full year, so part 2 gives 29.01.2024.
        QVERIFY2(facts.contains(QStringLiteral("DATUM 30.01.24")),
            qPrintable(facts.join(QLatin1Char('|'))));
        QVERIFY(facts.contains(QStringLiteral("AUTHOR Anna")));
        // The stored title has blanks around it, and the page has to show it without them.
        QCOMPARE(page->contentWidget()->nameLabel()->accessibleName(),
            QStringLiteral("Cast %1").arg(id));
        page->SetId(id, 2);
        facts.clear();
        for (Label *label : page->infoWidget()->labels())
            facts << label->wholeText();
        QVERIFY(facts.contains(QStringLiteral("FOLGE_DATUM 29.01.2024")));
        QCOMPARE(page->contentWidget()->nameLabel()->accessibleName(), QStringLiteral("Episode 2"));
        // A podcast without episodes has no date and no fold-out list.
        page->SetId(podcast(true, 0), 0);
        for (Label *label : page->infoWidget()->labels())
            QVERIFY(!label->wholeText().startsWith(QLatin1String("DATUM")));
        QVERIFY(!page->contentWidget()->sequenceWidget());
    }

    // A feed's author is shown as the text it is: markup in it is never run, and a background
    // it names is never read (the first opening of such a page ran out of memory on it).
    void hostileAuthorIsShownAsText()
    {
        const int id = podcast(true, 1);
        const QString author = QStringLiteral("<table background=\"file:///dev/zero\">Anna");
        // The author goes into the row and into the object in memory, so the page gets it
        // whichever of the two it reads.
        m_store->exec(
            QStringLiteral("update pdb_podcasts set autor = ? where id = ?"), {author, id});
        Database::instance()->GetPodcast(id)->autor = author;
        auto *page = newPage<PodcastsDetailView>();
        page->SetId(id, 0);
        page->resize(560, 400);
        page->show();
        // Without this flag the test would pass even if no author label existed, since the loop
        // would then check nothing.
        bool shown = false;
        for (Label *label : page->infoWidget()->labels()) {
            if (!label->wholeText().contains(QLatin1String("AUTHOR")))
                continue;
            shown = true;
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // The markup has to be there unchanged: it is shown as characters, not stripped.
            QVERIFY(label->wholeText().contains(author));
        }
        QVERIFY(shown);
        // Grabbing makes the page paint its labels, so the author's text is really laid out and
        // drawn and not merely stored.
        QVERIFY(!page->grab().isNull());
    }

    void podcastPlaysFromTheShownEpisode_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("index");
        QTest::newRow("part 0") << 0 << 0;
        // The play list counts from 0, so part 3 starts at index 2. Part 0 has no episode of its
        // own and starts with the first.
        QTest::newRow("part 3") << 3 << 2;
    }
    void podcastPlaysFromTheShownEpisode()
    {
        QFETCH(int, part);
        QFETCH(int, index);
        const int id = podcast(true, 3);
        auto *page = newPage<PodcastsDetailView>();
        page->SetId(id, part);
        page->slotPlay();
        QCOMPARE(host->calls, QStringList {QStringLiteral("playPodcast %1 %2").arg(id).arg(index)});
    }

    void feedDescriptionShowsNoPicture()
    {
        const int id = podcast(false, 0, false, false,
            QStringLiteral("<p>News<img src=\"file:///home/user/.ssh/id_rsa\"></p><a "
                           "href=\"file:///etc\">x</a>"));
        auto *page = newPage<PodcastsDetailView>();
        page->SetId(id, 0);
        const QString shown = page->contentWidget()->textLabel()->text();
        // Looks for the tag alone, in upper or lower case; the words around the picture have to
        // survive, as the next check shows.
        QVERIFY2(!shown.contains(QLatin1String("<img"), Qt::CaseInsensitive), qPrintable(shown));
        QVERIFY(shown.contains(QLatin1String("News")));
        QVERIFY(!page->contentWidget()->textLabel()->openExternalLinks());
    }

    void unsubscribingFollowsTheQuestion_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("action");
        // In the search list the page stays and its action turns into subscribing. Under my
        // podcasts the page goes back to the list, and its actions are left as they were.
        QTest::newRow("search list shows the new state")
            << int(FilterManager::SearchPodcastsGroup) << QStringList() << "TEXT_OPTIONS_PODABO";
        QTest::newRow("my podcasts moves on") << int(FilterManager::MyPodcastsGroup)
                                              << QStringList {"list"} << "TEXT_OPTIONS_PODABO_NO";
    }
    void unsubscribingFollowsTheQuestion()
    {
        QFETCH(int, group);
        ScriptedPodcastQuestions questions;
        host->group = FilterManager::Group(group);
        const int id = podcast(true, 1);
        auto *page = newPage<PodcastsDetailView>();
        page->SetId(id, 0);
        // With both arrows off, showNextItemIfPossible has no row to move to, so moving on shows
        // up as the host's "list" call.
        page->nextButton()->setEnabled(false);
        page->backButton()->setEnabled(false);
        page->slotSubscribe();
        QCOMPARE(questions.asked, QStringList {QStringLiteral("unsubscribe")});
        QCOMPARE(Database::instance()->GetPodcast(id)->podcast_status, 0);
        QTEST(host->calls, "calls");
        // Index 1 is the subscription entry, right after listening.
        QTEST(actionTexts(page).value(1), "action");
    }

    void pageGoneDuringTheUnsubscribeQuestion()
    {
        ScriptedPodcastQuestions questions;
        // In this group a page that is still there would move on after the answer, so an empty
        // call list means something.
        host->group = FilterManager::MyPodcastsGroup;
        const int id = podcast(true, 1);
        QPointer<PodcastsDetailView> page = newPage<PodcastsDetailView>();
        page->SetId(id, 0);
        questions.duringQuestion = [&page] { delete page.data(); };
        page->slotSubscribe();
        QVERIFY(page.isNull());
        QCOMPARE(host->calls, QStringList());
    }

    void factoryMakesThePageOfEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("className");
        QTest::newRow("stations") << 0 << "ChannelDetailView";
        QTest::newRow("broadcasts") << 1 << "BroadcastDetailView";
        // Broadcasts and recordings share one page class; kind 5 has none and gives null, which
        // the test turns into an empty name.
        QTest::newRow("recordings") << 2 << "BroadcastDetailView";
        QTest::newRow("cloud") << 3 << "CloudDetailView";
        QTest::newRow("podcasts") << 4 << "PodcastsDetailView";
        QTest::newRow("none") << 5 << "";
    }
    void factoryMakesThePageOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, className);
        // The page has both an owner here and the window as parent. That does not delete it twice:
        // the pointer goes first, at the end of the test, and the page then leaves its parent.
        std::unique_ptr<DetailView> page(DetailPageFactory::create(kind, window.get()));
        QCOMPARE(
            page ? QString::fromLatin1(page->metaObject()->className()) : QString(), className);
        if (page)
            QVERIFY(page->functionWidget() && page->nextButton());
    }
};

// As in the other test, the generated .moc has to come after the class, because Q_OBJECT is used
// inside a .cpp file.
VELMORA_TEST_MAIN(TestDetailPages)
#include "moc_DetailTestKit.cpp"
#include "tst_detailpages.moc"

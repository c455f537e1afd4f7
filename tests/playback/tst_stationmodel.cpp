/*
 * Checks how cChannel and cStream read catalogue rows from a store, which answers they keep and
 * which they ask for again, and what favourites, votes and plays write and report. The tests share
 * one store set up in initTestCase(), and Qt Test runs them in the order they are declared, so
 * rows and settings left by one are there for the next and channel ids are not reused.
 * ListChangeSpy counts the refreshes of the shown lists; m_reports collects the reports and is
 * emptied before each test.
 */
#include "HostSlots.h"
#include "ListChangeSpy.h"
#include "RecordedReports.h"
#include "StoreInstance.h"
#include "TestMain.h"

#include "playback/ServiceReports.h"
#include "playback/cChannel.h"
#include "playback/cSender.h"
#include "playback/cStream.h"
#include "playback/cUserDefinedStation.h"

#include <QSignalSpy>

#include <memory>

using velmora::test::ListChangeSpy;
using velmora::test::RecordedReports;
using velmora::test::resetModelSlots;
using velmora::test::StoreInstance;

// The catalogue side of the station model: channels, broadcasters and streams as the lists,
// detail pages and the engine read them, and the user's marks on them.
class StationModelTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StoreInstance> m_store;
    RecordedReports m_reports;

    // A failed QVERIFY in these helpers leaves only the helper, not the calling test, which goes
    // on without the row although it already counts as failed.
    void addStation(int id, const QString &name, const QString &logo, int typ = 0, int land = 0)
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_stations (id, name, homepage, "
                                             "typ_id, land_id, logo60) values (?,?,?,?,?,?)"),
            {id, name, QStringLiteral("http://home/%1").arg(id), typ, land, logo}));
    }
    void addChannel(int id, int station, const QString &name, int sum = 0, int count = 0)
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_channels (id, station_id, name, "
                                             "description, changetime, ratingsum, ratingcount) "
                                             "values (?,?,?,?,'',?,?)"),
            {id, station, name, QStringLiteral("about %1").arg(name), sum, count}));
    }
    // The address is stored with a blank at each end, so a test can tell whether reading trims it.
    void addStream(int id, int channel, int format, int quality)
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_streams (id, channel_id, url, "
                                             "format_id, quality) values (?,?,?,?,?)"),
            {id, channel, QStringLiteral(" http://s/%1 ").arg(id), format, quality}));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        ServiceReports::install(&m_reports);
        // Station 1 has logo, type and country; station 2 has none of them, which sends its
        // channels to the placeholder logo.
        addStation(1, QStringLiteral("Radio Eins"), QStringLiteral("abc.gif"), 3, 49);
        addStation(2, QStringLiteral("Welle Zwei"), QString());
        QVERIFY(m_store->exec(QStringLiteral("insert into define_stationtyp (id, name) values "
                                             "(3, 'Public')")));
        QVERIFY(m_store->exec(QStringLiteral("insert into define_land (id, name) values "
                                             "(49, 'Deutschland')")));
    }

    void init() { m_reports.reports.clear(); }

    // Sum and count differ, so a mix-up of the two shows. Homepage, type and country are those of
    // station 1, the last two looked up by its ids 3 and 49.
    void loadFillsChannelAndBroadcaster()
    {
        addChannel(10, 1, QStringLiteral("Kultur"), 35, 10);
        cChannel channel;
        QVERIFY(channel.Load(10));
        QCOMPARE(channel.id, 10);
        QCOMPARE(channel.name, QStringLiteral("Kultur"));
        QCOMPARE(channel.description, QStringLiteral("about Kultur"));
        QCOMPARE(channel.ratingsum, 35);
        QCOMPARE(channel.ratingcount, 10);
        QCOMPARE(channel.station_id, 0); // only the service's list sets it
        QVERIFY(channel.sender());
        QCOMPARE(channel.sender()->id, 1);
        QCOMPARE(channel.sender()->name, QStringLiteral("Radio Eins"));
        QCOMPARE(channel.GetHomepage(), QStringLiteral("http://home/1"));
        QCOMPARE(channel.GetTypString(), QStringLiteral("Public"));
        QCOMPARE(channel.GetLand(), QStringLiteral("Deutschland"));
    }

    // A failed Load() leaves the object as it was: the id stays 0, a name set before survives and
    // no broadcaster is attached.
    void loadOfMissingRowFailsAndChangesNothing()
    {
        cChannel channel;
        channel.name = QStringLiteral("before");
        QVERIFY(!channel.Load(4711));
        QCOMPARE(channel.id, 0);
        QCOMPARE(channel.name, QStringLiteral("before"));
        QVERIFY(!channel.sender());
    }

    // The channel name is left out when it is spelled "Live". The comparison minds case, so "live"
    // is joined like another name.
    void senderNameJoinsBroadcasterAndChannel_data()
    {
        QTest::addColumn<QString>("channelName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("live") << "Live"
                              << "Radio Eins";
        QTest::newRow("named") << "Jazz"
                               << "Radio Eins - Jazz";
        QTest::newRow("live lower case") << "live"
                                         << "Radio Eins - live";
    }
    void senderNameJoinsBroadcasterAndChannel()
    {
        QFETCH(QString, channelName);
        QFETCH(QString, expected);
        // The function runs once per data row on the same store, so the static counter gives the
        // rows ids 20, 21 and 22.
        static int nextId = 20;
        const int id = nextId++;
        addChannel(id, 1, channelName);
        cChannel channel;
        QVERIFY(channel.Load(id));
        QCOMPARE(channel.GetSenderName(), expected);
    }

    // The getters must cope with a channel that has no broadcaster object: the sender name becomes
    // a fixed text, the other texts are empty. The logo is the placeholder for main genre 0; only
    // its end is compared, which leaves the host open.
    void unloadedChannelHasNoBroadcasterTexts()
    {
        cChannel channel;
        QCOMPARE(channel.GetSenderName(), QStringLiteral("nicht geladen !!!!"));
        QCOMPARE(channel.GetHomepage(), QString());
        QCOMPARE(channel.GetTypString(), QString());
        QCOMPARE(channel.GetLand(), QString());
        QVERIFY(
            channel.GetLogo().endsWith(QStringLiteral("/bilder/platzhalter_sender_id0_60.gif")));
    }

    // Rows go in as 64, 128, 96, so neither insertion order nor ascending order yields the
    // expected 128, 96, 64. Stream 303 has the highest quality, 320, but format 1, and would come
    // first if the format were not filtered.
    void streamsOfFormat3ComeBestFirst()
    {
        addChannel(30, 1, QStringLiteral("Streams"));
        addStream(301, 30, 3, 64);
        addStream(302, 30, 3, 128);
        addStream(303, 30, 1, 320);
        addStream(304, 30, 3, 96);
        cChannel channel;
        QVERIFY(channel.Load(30));
        const QList<cStream *> streams = channel.GetStreams();
        QCOMPARE(streams.size(), 3);
        QCOMPARE(streams.at(0)->quality, 128);
        QCOMPARE(streams.at(1)->quality, 96);
        QCOMPARE(streams.at(2)->quality, 64);
        QCOMPARE(streams.at(0)->id, 302);
        QCOMPARE(streams.at(0)->channel_id, 30);
        QCOMPARE(streams.at(0)->format_id, 3);
        QCOMPARE(streams.at(0)->url, QStringLiteral(" http://s/302 ")); // kept as stored
        // Kept: the same records again, even after the rows went.
        QVERIFY(m_store->exec(QStringLiteral("delete from rdb_streams where channel_id = 30")));
        QCOMPARE(channel.GetStreams(), streams);
    }

    // An empty result is not kept, unlike a filled one. Stream 311 has format 1 and is passed
    // over; once 312 arrives with format 3, the same object finds it without another Load().
    void channelWithoutPlayableStreamsAsksAgain()
    {
        addChannel(31, 1, QStringLiteral("Later"));
        addStream(311, 31, 1, 128);
        cChannel channel;
        QVERIFY(channel.Load(31));
        QVERIFY(channel.GetStreams().isEmpty());
        addStream(312, 31, 3, 64);
        const QList<cStream *> streams = channel.GetStreams();
        QCOMPARE(streams.size(), 1);
        QCOMPARE(streams.at(0)->id, 312);
    }

    void streamLoadReadsItsRow()
    {
        addChannel(32, 1, QStringLiteral("One"));
        addStream(321, 32, 3, 48);
        cStream stream;
        stream.Load(321);
        QCOMPARE(stream.id, 321);
        QCOMPARE(stream.channel_id, 32);
        QCOMPARE(stream.quality, 48);
        // cStream::Load() sets the id even when the row is missing, so the id alone does not show
        // that a stream was read.
        cStream missing;
        missing.Load(999);
        QCOMPARE(missing.id, 999);
        QCOMPARE(missing.url, QString());
        QCOMPARE(missing.quality, 0);
    }

    // Base address and file name are put together as they are, so a base ending in "base" and the
    // file "abc.gif" give "baseabc.gif". A base meant as a directory has to end in a slash. A
    // stored logo also wins over the text passed to GetLogo().
    void logoJoinsBaseAddressAndFileWithoutSeparator()
    {
        QVERIFY(m_store->db()->SetDBSettings(QStringLiteral("SenderLogoBaseUrl"),
            QStringLiteral("http://logos.example/base"), true));
        addChannel(40, 1, QStringLiteral("Logo"));
        cChannel channel;
        QVERIFY(channel.Load(40));
        QCOMPARE(channel.GetLogo(), QStringLiteral("http://logos.example/baseabc.gif"));
        QCOMPARE(channel.GetLogo(QStringLiteral("7")),
            QStringLiteral("http://logos.example/baseabc.gif"));
    }

    // Channel 41 leads to genre 120, and that to main genre 12, hence id12 in the placeholder. A
    // text passed to GetLogo() takes the place of the number, so "x" gives idx. The logo base
    // address left by the test before plays no part in it.
    void missingLogoGivesPlaceholderWithMainGenre()
    {
        addChannel(41, 2, QStringLiteral("NoLogo"));
        QVERIFY(m_store->exec(QStringLiteral("insert into relation_channel_genre (channel_id, "
                                             "genre_id) values (41, 120)")));
        QVERIFY(m_store->exec(QStringLiteral("insert into relation_genre_genre (id, main_id) "
                                             "values (120, 12)")));
        cChannel channel;
        QVERIFY(channel.Load(41));
        QCOMPARE(channel.GetMainGenre(), 12);
        QCOMPARE(channel.GetLogo(),
            QStringLiteral("http://127.0.0.1/bilder/platzhalter_sender_id12_60.gif"));
        QCOMPARE(channel.GetLogo(QStringLiteral("x")),
            QStringLiteral("http://127.0.0.1/bilder/platzhalter_sender_idx_60.gif"));
    }

    // Zero stands for not found and is not cached, so a genre assigned after the first call is
    // still picked up: channel 42 leads to genre 121 and that to 5.
    void mainGenreZeroIsAskedAgain()
    {
        addChannel(42, 2, QStringLiteral("Genreless"));
        cChannel channel;
        QVERIFY(channel.Load(42));
        QCOMPARE(channel.GetMainGenre(), 0);
        QVERIFY(m_store->exec(QStringLiteral("insert into relation_channel_genre (channel_id, "
                                             "genre_id) values (42, 121)")));
        QVERIFY(m_store->exec(QStringLiteral("insert into relation_genre_genre (id, main_id) "
                                             "values (121, 5)")));
        QCOMPARE(channel.GetMainGenre(), 5);
        // Cached once found.
        QVERIFY(m_store->exec(QStringLiteral("delete from relation_genre_genre where id = 121")));
        QCOMPARE(channel.GetMainGenre(), 5);
    }

    void genreAndLanguageTextsAreJoinedAndCached()
    {
        addChannel(43, 1, QStringLiteral("Texts"));
        QVERIFY(m_store->exec(QStringLiteral("insert into define_genre (id, name) values (501, "
                                             "'Jazz'), (502, 'Blues')")));
        QVERIFY(m_store->exec(QStringLiteral("insert into relation_channel_genre (channel_id, "
                                             "genre_id) values (43, 501), (43, 502)")));
        QVERIFY(m_store->exec(QStringLiteral("insert into define_sprache (id, name) values (7, "
                                             "'Deutsch'), (8, 'Englisch')")));
        QVERIFY(m_store->exec(QStringLiteral("insert into relation_channel_sprachen (channel_id, "
                                             "sprachen_id) values (43, 7), (43, 8)")));
        cChannel channel;
        QVERIFY(channel.Load(43));
        const QStringList genres = channel.GetGenreString().split(QStringLiteral(" | "));
        // Compared as a set, so the test does not depend on the order of the joined names.
        QCOMPARE(QSet<QString>(genres.begin(), genres.end()),
            QSet<QString>({QStringLiteral("Jazz"), QStringLiteral("Blues")}));
        const QStringList languages = channel.GetSprachenString().split(QStringLiteral(" | "));
        QCOMPARE(languages.size(), 2);
        QVERIFY(m_store->exec(QStringLiteral("delete from relation_channel_genre where channel_id "
                                             "= 43")));
        // Both genres are still named though their rows are gone. Genre changes in the store do
        // not reach a channel object that has already built its text.
        QCOMPARE(channel.GetGenreString().split(QStringLiteral(" | ")).size(), 2);
    }

    // Places are kept per channel and main genre. The present place 3 and the last place 5 differ,
    // so reading the wrong table shows; main genre 12 has no row in either table and gives 0.
    void chartPlacesAreZeroWhenNotCharted()
    {
        addChannel(44, 1, QStringLiteral("Charts"));
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_topsender_platzierung (channel_id, "
                                             "main_genre_id, platzierung) values (44, 0, 3)")));
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_topsender_last_entry_platzierung "
                                             "(channel_id, main_genre_id, platzierung) values "
                                             "(44, 0, 5)")));
        cChannel channel;
        QVERIFY(channel.Load(44));
        QCOMPARE(channel.GetTopPlatzierung(0), 3);
        QCOMPARE(channel.GetLastTopPlatzierung(0), 5);
        QCOMPARE(channel.GetTopPlatzierung(12), 0);
        QCOMPARE(channel.GetLastTopPlatzierung(12), 0);
    }

    // Empty parts are skipped and a part that is no number becomes 0, so "x,4," gives 0 and 4.
    // SetGenre() adds to the list, so filling the same object twice doubles its entries unless the
    // caller clears the list first.
    void setGenreAppendsWithoutClearing()
    {
        cChannel channel;
        channel.SetGenre(QStringLiteral("3,,17"));
        QCOMPARE(channel.genres, QList<int>({3, 17}));
        channel.SetGenre(QStringLiteral("3,,17"));
        QCOMPARE(channel.genres, QList<int>({3, 17, 3, 17}));
        channel.SetSprache(QStringLiteral("x,4,"));
        QCOMPARE(channel.sprachen, QList<int>({0, 4}));
    }

    // Each toggle writes or removes the row, sends one report with the new state as 1 or 0, and
    // refreshes the lists once. The spy is made after Load(), so it counts the toggles alone.
    void favouriteToggledTwiceIsAsBeforeWithTwoReports()
    {
        addChannel(50, 1, QStringLiteral("Fav"));
        cChannel channel;
        QVERIFY(channel.Load(50));
        ListChangeSpy refreshes(m_store->db());
        QVERIFY(!channel.isInFavorites());
        channel.ioFavorites();
        QVERIFY(channel.isInFavorites());
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select count(*) from rdb_favoriten where id = "
                                             "50"))
                     .toInt(),
            1);
        channel.ioFavorites();
        QVERIFY(!channel.isInFavorites());
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select count(*) from rdb_favoriten where id = "
                                             "50"))
                     .toInt(),
            0);
        QCOMPARE(m_reports.reports,
            QStringList({QStringLiteral("favourite 50 1"), QStringLiteral("favourite 50 0")}));
        QCOMPARE(refreshes.count(), 2);
    }

    // The first vote turns 35 and 10 into 39 and 11, in the object and in the row. The second is
    // dropped: neither the sums nor the reports change, yet the call returns true, so its result
    // does not tell whether a vote was counted.
    void voteCountsOncePerRun()
    {
        addChannel(60, 1, QStringLiteral("Vote"), 35, 10);
        cChannel channel;
        QVERIFY(channel.Load(60));
        QVERIFY(channel.AddNewRating(4));
        QCOMPARE(channel.ratingsum, 39);
        QCOMPARE(channel.ratingcount, 11);
        QCOMPARE(m_store->scalar(QStringLiteral("select ratingsum from rdb_channels where id = 60"))
                     .toInt(),
            39);
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select ratingcount from rdb_channels where id = "
                                             "60"))
                     .toInt(),
            11);
        QVERIFY(channel.AddNewRating(5)); // still true
        QCOMPARE(channel.ratingsum, 39);
        QCOMPARE(channel.ratingcount, 11);
        QCOMPARE(m_store->scalar(QStringLiteral("select ratingsum from rdb_channels where id = 60"))
                     .toInt(),
            39);
        QCOMPARE(m_reports.reports, QStringList({QStringLiteral("vote 60 4")}));
    }

    // In SQL, null + 3 is null, so rating columns that were never filled have to count as 0 for
    // the row to end up with sum 3 and count 1.
    void voteOnRowWithoutRatingColumnsCounts()
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_channels (id, station_id, name, "
                                             "changetime) values (61, 1, 'Null', '')")));
        cChannel channel;
        QVERIFY(channel.Load(61));
        channel.AddNewRating(3);
        QCOMPARE(m_store->scalar(QStringLiteral("select ratingsum from rdb_channels where id = 61"))
                     .toInt(),
            3);
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select ratingcount from rdb_channels where id = "
                                             "61"))
                     .toInt(),
            1);
    }

    // Playing 7, 9, 7 leaves 9 and 7: a repeated channel moves to the highest position instead of
    // getting a second row, while refresh and report still happen on each of the three plays. The
    // exact list holds because no test before this one plays a channel; one that does has to come
    // later or clear the table.
    void recentListPutsLastPlayedOnTop()
    {
        addChannel(7, 1, QStringLiteral("Seven"));
        addChannel(9, 1, QStringLiteral("Nine"));
        cChannel *seven = m_store->db()->GetChannel(7);
        cChannel *nine = m_store->db()->GetChannel(9);
        QVERIFY(seven && nine);
        ListChangeSpy refreshes(m_store->db());
        seven->AddToRecentSenderList();
        nine->AddToRecentSenderList();
        seven->AddToRecentSenderList();
        QCOMPARE(m_store->column(QStringLiteral("select id from rdb_recent_sender order by "
                                                "position")),
            QVariantList({9, 7}));
        QCOMPARE(cChannel::GetRecentChannel(), seven);
        QCOMPARE(refreshes.count(), 3);
        QCOMPARE(m_reports.reports,
            QStringList({QStringLiteral("played 7"), QStringLiteral("played 9"),
                QStringLiteral("played 7")}));
    }

    // For an own station GetRecentChannel() makes a new object that the caller has to delete,
    // hence the unique_ptr. For a catalogue channel it returns the store's own object, as the test
    // before shows, so callers must tell the two apart before deleting. The store knows station 5
    // as 1000000 + 5.
    void recentOwnStationIsHandedOutAsNewObject()
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_user_stations (id, name, homepage, "
                                             "genre_id, format_id, stream_url) values (5, 'Mine', "
                                             "'', 0, 1, 'http://mine/stream')")));
        cUserDefinedStation station;
        QVERIFY(station.Load(5));
        station.AddToRecentSenderList();
        std::unique_ptr<cChannel> recent(cChannel::GetRecentChannel());
        QVERIFY(recent);
        QCOMPARE(recent->GetChannelType(), 1);
        QCOMPARE(recent->id, 5);
        QVERIFY(recent.get() != m_store->db()->GetChannel(1000005));
        QVERIFY(m_reports.reports.isEmpty()); // own stations are never reported
    }

    // An empty table and an entry with id 0 both give a null pointer, so callers have to check
    // before use.
    void recentListWithoutRowsGivesNone()
    {
        QVERIFY(m_store->exec(QStringLiteral("delete from rdb_recent_sender")));
        QCOMPARE(cChannel::GetRecentChannel(), nullptr);
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_recent_sender (id) values (0)")));
        QCOMPARE(cChannel::GetRecentChannel(), nullptr);
    }

    void cleanupTestCase() { resetModelSlots(); }
};

VELMORA_TEST_MAIN(StationModelTest)
#include "tst_stationmodel.moc"

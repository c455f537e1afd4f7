/*
 * Exercises cPodcast and cPodcastFolge against the rows of a test store: rows are inserted by SQL
 * or through Save, then the objects are loaded, changed and compared with what the tables hold.
 * One store and one report recorder serve the whole run, and Qt Test calls the slots in the order
 * they are declared, so rows left by one test are still there for the next. Tests mostly stay
 * apart by using their own podcast ids, such as 10, 20 or 30. Two places depend on order: the
 * numbering test expects the first own ids to be still free, and the heard-mark position test
 * reuses podcast 30 from the test before it.
 */
#include "HostSlots.h"
#include "RecordedReports.h"
#include "StoreInstance.h"
#include "TestMain.h"

#include "playback/ServiceReports.h"
#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"

#include <memory>

using velmora::test::RecordedReports;
using velmora::test::resetModelSlots;
using velmora::test::StoreInstance;

// The row side of podcasts and their episodes: loading, saving and numbering own podcasts, the
// episode list newest first, heard marks and ratings.
class PodcastTest : public QObject
{
    Q_OBJECT

private:
    // Created once in initTestCase and never emptied between tests, so a new test needs podcast
    // ids and episode addresses that no other test uses.
    std::unique_ptr<StoreInstance> m_store;
    // Its address is handed to ServiceReports::install, so it has to stay in place while reports
    // can still be sent. It gathers reports over the whole run, not per test.
    RecordedReports m_reports;

    // Writes an episode row directly, bypassing cPodcastFolge::Save, so a test can choose the
    // stored form of the heard mark (0, "false" or "true") and of the date. Without a titel the
    // address doubles as the title.
    void addEpisode(int podcast, const QString &url, const QString &datum, const QVariant &heard,
        const QString &titel = QString(), const QString &pfad = QString())
    {
        // A failing QVERIFY leaves only this helper: the test is marked as failed, but its caller
        // carries on with the next line.
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, "
                                             "enclosure_url, datum, schon_gehoert, datei_pfad) "
                                             "values (?,?,?,?,?,?)"),
            {podcast, titel.isNull() ? url : titel, url, datum, heard, pfad}));
    }
    // Reads the stored row past cPodcast, so that Save is not checked by means of Load. Positions
    // follow the select list: 0 is folgen_count, 9 podcast_status, 12 ratingsum and 13
    // ratingcount. A missing row or a failed query gives an empty list, on which at() must not be
    // called.
    QVariantList podcastRow(int id)
    {
        QSqlQuery q(m_store->db()->connection());
        q.prepare(QStringLiteral("select folgen_count, url, titel, description, homepage, "
                                 "channel_id, sprache_id, logo, creationtime, podcast_status, "
                                 "zuletzt_aktualisiert, autor, ratingsum, ratingcount from "
                                 "pdb_podcasts where id = ?"));
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            return {};
        QVariantList out;
        // The bound of 14 must match the number of selected columns; a new column goes at the end,
        // or the positions used by the tests shift.
        for (int i = 0; i < 14; ++i)
            out << q.value(i);
        return out;
    }

private Q_SLOTS:
    // Qt Test calls this once before the first test, not before each one.
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        ServiceReports::install(&m_reports);
    }

    void loadReadsTheRow()
    {
        QVERIFY(m_store->exec(QStringLiteral(
            "insert into pdb_podcasts (id, folgen_count, url, titel, description, homepage, "
            "channel_id, sprache_id, logo, creationtime, podcast_status, zuletzt_aktualisiert, "
            "ratingsum, ratingcount, autor) values (10, 99, 'http://feed/10', 'Titel', 'Text', "
            "'http://home/', 4, 7, 'http://logo/', '2013-01-01', 1, '2013-02-02', 6, 2, "
            "'Autorin')")));
        cPodcast podcast;
        QVERIFY(podcast.Load(10));
        QCOMPARE(podcast.id, 10);
        QCOMPARE(podcast.url, QStringLiteral("http://feed/10"));
        QCOMPARE(podcast.titel, QStringLiteral("Titel"));
        QCOMPARE(podcast.description, QStringLiteral("Text"));
        QCOMPARE(podcast.homepage, QStringLiteral("http://home/"));
        QCOMPARE(podcast.channel_id, 4);
        QCOMPARE(podcast.sprache_id, 7);
        QCOMPARE(podcast.logo, QStringLiteral("http://logo/"));
        QCOMPARE(podcast.creationtime, QStringLiteral("2013-01-01"));
        QCOMPARE(podcast.podcast_status, 1);
        QCOMPARE(podcast.zuletzt_aktualisiert, QStringLiteral("2013-02-02"));
        QCOMPARE(podcast.autor, QStringLiteral("Autorin"));
        QCOMPARE(podcast.ratingsum, 6);
        QCOMPARE(podcast.ratingcount, 2);
        QCOMPARE(podcast.folgen_count, -1); // the stored count is not taken over
        // The row claims 99 episodes, but none are stored for podcast 10, so the answer has to
        // come from the episode table.
        QCOMPARE(podcast.GetFolgenCount(), 0);
    }

    void loadOfMissingRowFails()
    {
        cPodcast podcast;
        podcast.titel = QStringLiteral("keep");
        // A failed load leaves id at 0, not at the requested 11, and does not touch fields set
        // beforehand.
        QVERIFY(!podcast.Load(11));
        QCOMPARE(podcast.id, 0);
        QCOMPARE(podcast.titel, QStringLiteral("keep"));
    }

    // Has to run before any other test saves a podcast without an id, because it expects exactly
    // 1000001 and 1000002. Podcast 10 already exists here, which shows that low ids do not
    // influence the numbering.
    void ownPodcastsAreNumberedAbove1000000()
    {
        cPodcast first;
        first.url = QStringLiteral("http://own/1");
        QVERIFY(first.Save(false));
        QCOMPARE(first.id, 1000001);
        cPodcast second;
        second.url = QStringLiteral("http://own/2");
        QVERIFY(second.Save(false));
        QCOMPARE(second.id, 1000002);
        // Leaves a gap after 1000002. The next id is 1000051, so numbering continues from the
        // highest id instead of filling the gap with 1000003.
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url) values (1000050, "
                                             "'x')")));
        cPodcast third;
        QVERIFY(third.Save(false));
        QCOMPARE(third.id, 1000051);
    }

    void saveRoundTripsItsColumns()
    {
        cPodcast podcast;
        podcast.url = QStringLiteral("http://feed/own");
        podcast.titel = QStringLiteral("Eigen");
        podcast.description = QStringLiteral("Beschreibung");
        podcast.homepage = QStringLiteral("http://home/own");
        podcast.channel_id = 3;
        podcast.sprache_id = 8;
        podcast.creationtime = QStringLiteral("c");
        podcast.podcast_status = 1;
        podcast.zuletzt_aktualisiert = QStringLiteral("z");
        podcast.autor = QStringLiteral("a");
        podcast.ratingsum = 50; // not written: the rating columns keep their defaults
        QVERIFY(podcast.Save(false));
        const QVariantList stored = podcastRow(podcast.id);
        // Covers positions 0 to 11. The logo was never set, yet the row holds the placeholder
        // name, and folgen_count is 0 because no episode exists so far.
        QCOMPARE(stored.mid(0, 12),
            QVariantList({0, QStringLiteral("http://feed/own"), QStringLiteral("Eigen"),
                QStringLiteral("Beschreibung"), QStringLiteral("http://home/own"), 3, 8,
                QStringLiteral("DEF_IMAGE_NO_GENRE"), QStringLiteral("c"), 1, QStringLiteral("z"),
                QStringLiteral("a")}));
        // Null, not 50: Save leaves ratingsum out of the insert altogether.
        QVERIFY(stored.at(12).isNull());

        cPodcast loaded;
        QVERIFY(loaded.Load(podcast.id));
        QCOMPARE(loaded.logo, QStringLiteral("DEF_IMAGE_NO_GENRE"));
        loaded.titel = QStringLiteral("Geändert");
        loaded.podcast_status = 0;
        // Added behind the back of the loaded object, which has not read any episodes. The 1
        // expected below can therefore only come from counting rows during Save.
        addEpisode(podcast.id, QStringLiteral("http://e/1.mp3"), QStringLiteral("20130101"),
            QStringLiteral("false"));
        // The object carries the id it was loaded with, so this save changes the existing row;
        // reading the same id again shows the new title and status.
        QVERIFY(loaded.Save(false));
        const QVariantList updated = podcastRow(podcast.id);
        QCOMPARE(updated.at(0).toInt(), 1); // the episode count is counted, not copied
        QCOMPARE(updated.at(2).toString(), QStringLiteral("Geändert"));
        QCOMPARE(updated.at(9).toInt(), 0);
    }

    void episodesLoadNewestFirstUndatedLast()
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url) values (20, "
                                             "'http://feed/20')")));
        // The rows go in out of date order and with mixed date forms: dashed, missing and plain.
        // Sorted, 20130505 comes before 20121231, and the episode without a date comes last.
        addEpisode(20, QStringLiteral("http://e/20a"), QStringLiteral("2012-12-31"), 0);
        addEpisode(20, QStringLiteral("http://e/20b"), QString(), QStringLiteral("false"));
        addEpisode(
            20, QStringLiteral("http://e/20c"), QStringLiteral("20130505"), QStringLiteral("true"));
        // Belongs to another podcast and has the latest date of all, so it would show up in first
        // place if the list were not limited to podcast 20.
        addEpisode(21, QStringLiteral("http://e/21a"), QStringLiteral("20140101"), 0);
        cPodcast podcast;
        QVERIFY(podcast.Load(20));
        QVERIFY(podcast.folgenDirty);
        podcast.LoadFolgenCached();
        QVERIFY(!podcast.folgenDirty);
        const QList<cPodcastFolge *> folgen = podcast.GetFolgen();
        QCOMPARE(folgen.size(), 3);
        QCOMPARE(folgen.at(0)->enclosure_url, QStringLiteral("http://e/20c"));
        QCOMPARE(folgen.at(1)->enclosure_url, QStringLiteral("http://e/20a"));
        QCOMPARE(folgen.at(1)->datum, QStringLiteral("20121231")); // dashes removed
        QCOMPARE(folgen.at(2)->enclosure_url, QStringLiteral("http://e/20b"));
        QCOMPARE(folgen.at(0)->podcast_id, 20);
        QVERIFY(folgen.at(0)->schon_gehoert);
        QVERIFY(!folgen.at(1)->schon_gehoert);
        QVERIFY(!folgen.at(2)->schon_gehoert);
        QCOMPARE(podcast.GetFolgenCount(), 3);
        // Cached: a second call does not reload.
        podcast.LoadFolgenCached();
        // The lists hold pointers, so this compares the identity of the episode objects, not their
        // contents.
        QCOMPARE(podcast.GetFolgen(), folgen);
    }

    void onlyEpisodesSavedUnheardCountAsNew()
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url) values (30, "
                                             "'http://feed/30')")));
        addEpisode(30, QStringLiteral("http://e/30a"), QStringLiteral("20130101"), 0);
        cPodcast podcast;
        QVERIFY(podcast.Load(30));
        // The service's writer stores 0, this class "false": both count as unheard.
        QVERIFY(podcast.HasNewFolgen());
        podcast.LoadFolgen();
        // Rewrites the mark from the 0 inserted above into the form this class stores. The reset
        // that follows forces a fresh count, so the second check really tests the rewritten value.
        QVERIFY(podcast.GetFolgen().at(0)->Save());
        podcast.ResetHasNewFolgen();
        QVERIFY(podcast.HasNewFolgen());
        // The argument is a position in the loaded list, not an episode id, so LoadFolgen has to
        // come first. No reset is needed afterwards: HasNewFolgen already answers false on the
        // next line.
        podcast.SetSchonGehoert(0);
        QVERIFY(!podcast.HasNewFolgen());
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select schon_gehoert from pdb_podcast_folgen "
                                             "where enclosure_url = 'http://e/30a'"))
                     .toString(),
            QStringLiteral("true"));
        // The count is kept until someone says the episodes changed.
        QVERIFY(m_store->exec(QStringLiteral("update pdb_podcast_folgen set schon_gehoert = "
                                             "'false' where podcast_id = 30")));
        QVERIFY(!podcast.HasNewFolgen());
        podcast.ResetHasNewFolgen();
        QVERIFY(podcast.HasNewFolgen());
        QVERIFY(m_store->exec(QStringLiteral("update pdb_podcast_folgen set schon_gehoert = "
                                             "'true' where podcast_id = 30")));
    }

    void heardMarkIgnoresPositionsOutsideTheList_data()
    {
        // Podcast 30 has one episode, so 0 is the only valid position: 1 is just past the end and
        // -1 lies before the start.
        QTest::addColumn<int>("index");
        QTest::newRow("count") << 1;
        QTest::newRow("negative") << -1;
    }
    void heardMarkIgnoresPositionsOutsideTheList()
    {
        QFETCH(int, index);
        cPodcast podcast;
        // Needs the podcast and the episode inserted by the previous test; run on its own, this
        // load finds no row.
        QVERIFY(podcast.Load(30));
        podcast.LoadFolgen();
        QCOMPARE(podcast.GetFolgen().size(), 1);
        podcast.SetSchonGehoert(index); // must neither crash nor change anything
        QCOMPARE(podcast.GetFolgen().size(), 1);
    }

    void playlistPrefersDownloadedFiles()
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url) values (40, "
                                             "'http://feed/40')")));
        addEpisode(40, QStringLiteral("http://e/40a"), QStringLiteral("20130102"), 0,
            QStringLiteral("Neu"), QStringLiteral("/p/neu.mp3"));
        addEpisode(40, QStringLiteral("http://e/40b"), QStringLiteral("20130101"), 0,
            QStringLiteral("Alt"));
        cPodcast podcast;
        QVERIFY(podcast.Load(40));
        podcast.LoadFolgen();
        // The newer episode has a datei_pfad and is listed by that path, the older one has none
        // and falls back to its enclosure_url. playlistTitles runs parallel to the playlist, so
        // entry 0 names entry 0.
        QCOMPARE(podcast.GetPlaylist(), QStringList({"/p/neu.mp3", "http://e/40b"}));
        QCOMPARE(podcast.playlistTitles, QStringList({"Neu", "Alt"}));
    }

    void ratingCountsOncePerRun()
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url, ratingsum, "
                                             "ratingcount) values (50, 'x', 6, 2)")));
        cPodcast podcast;
        QVERIFY(podcast.Load(50));
        // The first rating turns 6 from 2 votes into 10 from 3.
        QVERIFY(podcast.AddNewRating(4));
        QCOMPARE(podcast.ratingsum, 10);
        QCOMPARE(podcast.ratingcount, 3);
        // A repeated rating still returns true but is dropped; counting it would give 15 from 4
        // votes.
        QVERIFY(podcast.AddNewRating(5));
        QCOMPARE(podcast.ratingsum, 10);
        QCOMPARE(podcastRow(50).mid(12), QVariantList({10, 3}));
        // The exact comparison shows that the dropped rating was not reported. It also means that
        // no test declared earlier may cause a report, since the recorder is shared.
        QCOMPARE(m_reports.reports, QStringList({QStringLiteral("podcast 50 4")}));
    }

    void textsAndPicture()
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into define_podcast_genre (id, name) values "
                                             "(1, 'Wissen'), (2, 'Kultur')")));
        QVERIFY(m_store->exec(QStringLiteral("insert into relation_podcast_genre (podcast_id, "
                                             "genre_id) values (60, 1), (60, 2)")));
        QVERIFY(m_store->exec(QStringLiteral("insert into define_sprache (id, name) values (7, "
                                             "'Deutsch')")));
        cPodcast podcast;
        // No row exists for podcast 60. The id and sprache_id set by hand are enough, because the
        // texts are looked up in the genre and language tables.
        podcast.id = 60;
        podcast.sprache_id = 7;
        const QStringList genres = podcast.GetGenreString().split(QStringLiteral(" | "));
        // Compared as sets, so the test does not depend on the order in which the genres come
        // back.
        QCOMPARE(QSet<QString>(genres.begin(), genres.end()),
            QSet<QString>({QStringLiteral("Wissen"), QStringLiteral("Kultur")}));
        QCOMPARE(podcast.GetSprachenString(), QStringLiteral("Deutsch"));
        QCOMPARE(podcast.GetBild(), QStringLiteral("DEF_IMAGE_NO_GENRE"));
        podcast.logo = QStringLiteral("http://logo/");
        QCOMPARE(podcast.GetBild(), QStringLiteral("http://logo/"));

        // With nothing to look up, the two texts differ: a podcast without genres gets a
        // placeholder text, an unknown language an empty string.
        cPodcast unknown;
        unknown.id = 61;
        unknown.sprache_id = 99;
        QCOMPARE(unknown.GetGenreString(), QStringLiteral("TEXT_GENRE_UNBEKANNT"));
        QCOMPARE(unknown.GetSprachenString(), QString());
        // The empty part between the commas is skipped and does not become a genre 0.
        unknown.SetGenre(QStringLiteral("4,,9"));
        QCOMPARE(unknown.genreIds, QList<int>({4, 9}));
    }

    void episodeSaveInsertsThenUpdatesByAddress()
    {
        cPodcastFolge folge;
        folge.podcast_id = 70;
        folge.titel = QStringLiteral("Folge");
        folge.description = QStringLiteral("Text");
        folge.enclosure_url = QStringLiteral("http://e/70.mp3");
        folge.enclosure_mime_type = QStringLiteral("audio/mpeg");
        folge.enclosure_size = 1234;
        folge.datum = QStringLiteral("20130505");
        QVERIFY(folge.Save());
        // The address stays the same while the podcast changes from 70 to 71. The second save must
        // still find the first row, so enclosure_url alone identifies an episode.
        folge.podcast_id = 71;
        folge.datei_pfad = QStringLiteral("/p/70.mp3");
        folge.schon_gehoert = true;
        QVERIFY(folge.Save());
        QSqlQuery q(m_store->db()->connection());
        QVERIFY(
            q.exec(QStringLiteral("select podcast_id, titel, description, enclosure_size, "
                                  "enclosure_mime_type, datei_pfad, schon_gehoert, datum from "
                                  "pdb_podcast_folgen where enclosure_url = 'http://e/70.mp3'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 71);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Folge"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Text"));
        QCOMPARE(q.value(3).toInt(), 1234);
        QCOMPARE(q.value(4).toString(), QStringLiteral("audio/mpeg"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("/p/70.mp3"));
        // The heard mark is stored as the text "true", not as the number 1.
        QCOMPARE(q.value(6).toString(), QStringLiteral("true"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("20130505"));
        QVERIFY(!q.next()); // one row per address
    }

    void saveWithEpisodesSavesTheLoadedList()
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url) values (80, "
                                             "'http://feed/80')")));
        addEpisode(80, QStringLiteral("http://e/80a"), QStringLiteral("20130101"), 0);
        cPodcast podcast;
        QVERIFY(podcast.Load(80));
        // Save(true) writes the episodes held in memory, so the list has to be loaded before one
        // of them can be changed and saved. The stored title was the address until then, as
        // addEpisode got no titel.
        podcast.LoadFolgen();
        podcast.GetFolgen().at(0)->titel = QStringLiteral("renamed");
        QVERIFY(podcast.Save(true));
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select titel from pdb_podcast_folgen where "
                                             "enclosure_url = 'http://e/80a'"))
                     .toString(),
            QStringLiteral("renamed"));
    }

    // Each row gives the expected answer for both argument orders. False in both directions means
    // the two episodes rank equally.
    void episodeOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("aFirst");
        QTest::addColumn<bool>("bFirst");
        QTest::newRow("later day first") << "20130505"
                                         << "20121231" << true << false;
        QTest::newRow("same day unordered") << "20130505"
                                            << "20130505" << false << false;
        // "20000000" counts as having no date. As a plain string comparison the row would give the
        // same answer; the "two undated" row is the one that sets it equal to an empty date.
        QTest::newRow("undated last") << "20000000"
                                      << "20121231" << false << true;
        QTest::newRow("empty last") << ""
                                    << "20121231" << false << true;
        QTest::newRow("two undated") << ""
                                     << "20000000" << false << false;
    }
    void episodeOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, aFirst);
        QFETCH(bool, bFirst);
        cPodcastFolge first;
        first.datum = a;
        cPodcastFolge second;
        second.datum = b;
        // Asking both ways round guards the rule sorting relies on: two episodes must never each
        // claim to come before the other.
        QCOMPARE(myLessThan(&first, &second), aFirst);
        QCOMPARE(myLessThan(&second, &first), bFirst);
    }

    // Runs once after the last test, while m_store and m_reports still exist, since both are
    // members of the test object.
    void cleanupTestCase() { resetModelSlots(); }
};

VELMORA_TEST_MAIN(PodcastTest)
#include "tst_podcast.moc"

/*
 * Runs UpdatePodcastList() and UpdatePodcastFolgenList() against a temporary store and compares
 * the tables afterwards. A test puts the stored state in place with plain SQL, builds the incoming
 * list with podcast() or folge(), calls one of the two writers and reads the outcome through
 * rows(). Because init() and cleanup() replace the store around each test and each data row, no
 * test depends on what another one left. The tests of failure plant a trigger that refuses one
 * chosen row, then check that nothing of the whole call remains.
 */
#include "TempStore.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "store/CatalogueRows.h"
#include "store/Database.h"

#include <memory>

using velmora::test::TempStore;
using velmora::test::TestDataDir;

namespace
{

PodcastRow podcast(
    int id, const QString &genres = QString(), const QString &titel = QStringLiteral("P"))
{
    PodcastRow p;
    p.id = id;
    p.url = QStringLiteral("http://feed/%1").arg(id);
    p.titel = titel;
    p.description = QStringLiteral("a &amp; b");
    p.homepage = QStringLiteral("http://home/%1").arg(id);
    p.channel_id = 4;
    p.sprache_id = 7;
    p.creationtime = QStringLiteral("2013-01-01");
    p.autor = QStringLiteral("Autorin");
    p.genreIds = catalogueIdList(genres);
    return p;
}

// The fixed field values recur in the expected rows of episodeFieldsAndOneRowPerAddress(). The
// size is 64 bits wide because one test passes a value beyond the 32-bit range.
EpisodeRow folge(int podcastId, const QString &url, qint64 size = 100)
{
    EpisodeRow f;
    f.podcast_id = podcastId;
    f.titel = QStringLiteral("T");
    f.description = QStringLiteral("D");
    f.datum = QStringLiteral("2013-05-05");
    f.enclosure_url = url;
    f.enclosure_size = size;
    f.enclosure_mime_type = QStringLiteral("audio/mpeg");
    return f;
}

} // namespace

// The podcast directory and episode list writers: rows and links as the service sends them, the
// columns a stored podcast keeps, pruning and heard marks of unsubscribed podcasts, one row per
// episode address, and all or nothing.
class PodcastWritersTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataDir> m_data;
    // Replaced by init() for each test and each data row, and released by cleanup(), so it never
    // outlives the data directory in m_data.
    std::unique_ptr<TempStore> m_store;

    // Gives one string per result row with the fields joined by '|'. NULL shows as empty text, so
    // it cannot be told from an empty string here.
    QStringList rows(const QString &sql) { return m_store->rows(sql); }

private Q_SLOTS:
    // The data directory has to exist before the configuration is loaded; an empty result from
    // load() means success.
    void initTestCase()
    {
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
    }
    void init()
    {
        m_store = std::make_unique<TempStore>();
        QVERIFY(m_store->db()->isOpen());
    }
    void cleanup() { m_store.reset(); }

    // With no podcasts and no ids to delete, the call succeeds and the stored podcast stays. Being
    // absent from the list is no reason for deletion.
    void emptyDirectoryChangesNothing()
    {
        m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url) values (1, 'x')"));
        QVERIFY(m_store->db()->UpdatePodcastList({}, QString()));
        QCOMPARE(rows(QStringLiteral("select id, url from pdb_podcasts")), QStringList({"1|x"}));
    }

    // The title and the description are treated differently: "Tom &amp; <b>Jerry</b>" becomes "Tom
    // & Jerry", while the entity in the description is kept. A podcast without a logo gets the
    // default image name, and the list "3,,7" gives two genre links, its empty part being skipped.
    void newPodcastRow()
    {
        QList<PodcastRow> list;
        list << podcast(10, QStringLiteral("3,,7"), QStringLiteral("Tom &amp; <b>Jerry</b>"));
        QVERIFY(m_store->db()->UpdatePodcastList(list, QString()));
        QCOMPARE(rows(QStringLiteral(
                     "select id, folgen_count, url, titel, description, homepage, channel_id, "
                     "sprache_id, logo, creationtime, podcast_status, zuletzt_aktualisiert, "
                     "ratingsum, ratingcount, autor from pdb_podcasts")),
            QStringList({"10|0|http://feed/10|Tom & Jerry|a &amp; b|http://home/10|4|7|"
                         "DEF_IMAGE_NO_GENRE|2013-01-01|0|0|0|0|Autorin"}));
        QCOMPARE(rows(QStringLiteral("select podcast_id, genre_id from relation_podcast_genre "
                                     "order by genre_id")),
            QStringList({"10|3", "10|7"}));
    }

    // The directory replaces address, title and logo, while subscription status, last update and
    // ratings keep their stored values. The episode count follows neither source: the stored 99
    // becomes 2, the number of episodes found for podcast 20.
    void storedPodcastKeepsItsOwnColumns()
    {
        m_store->exec(QStringLiteral(
            "insert into pdb_podcasts (id, folgen_count, url, titel, podcast_status, "
            "zuletzt_aktualisiert, ratingsum, ratingcount, logo) values (20, 99, 'old', 'Alt', 1, "
            "'z', 6, 2, 'old.png')"));
        m_store->exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, enclosure_url) "
                                     "values (20, 'e1'), (20, 'e2')"));
        // The link to genre 1 must be replaced by the one to genre 5, not joined by it.
        m_store->exec(QStringLiteral("insert into relation_podcast_genre values (20, 1)"));
        QList<PodcastRow> list;
        list << podcast(20, QStringLiteral("5"), QStringLiteral("Neu"));
        list.last().logo = QStringLiteral("new.png");
        QVERIFY(m_store->db()->UpdatePodcastList(list, QString()));
        QCOMPARE(
            rows(QStringLiteral("select folgen_count, url, titel, logo, podcast_status, "
                                "zuletzt_aktualisiert, ratingsum, ratingcount from pdb_podcasts")),
            QStringList({"2|http://feed/20|Neu|new.png|1|z|6|2"}));
        QCOMPARE(rows(QStringLiteral("select genre_id from relation_podcast_genre")),
            QStringList({"5"}));

        // Without genres, the links go.
        QList<PodcastRow> again;
        again << podcast(20);
        QVERIFY(m_store->db()->UpdatePodcastList(again, QString()));
        QCOMPARE(rows(QStringLiteral("select count(*) from relation_podcast_genre")),
            QStringList({"0"}));
    }

    // The deletion list is text with ids separated by commas. Empty parts and parts that are not
    // numbers are skipped without stopping the rest: "x,6" still deletes 6.
    void deletedIds_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("5 and 7, trailing comma") << "5,7," << QStringList({"6"});
        QTest::newRow("empty parts") << ",,7,,5" << QStringList({"6"});
        QTest::newRow("unknown id") << "99" << QStringList({"5", "6", "7"});
        QTest::newRow("not a number skipped") << "x,6" << QStringList({"5", "7"});
        QTest::newRow("none") << "" << QStringList({"5", "6", "7"});
    }
    // The podcast list is empty, so any change comes from the deletion ids alone.
    void deletedIds()
    {
        QFETCH(QString, deleted);
        QFETCH(QStringList, left);
        m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url) values (5, 'a'), "
                                     "(6, 'b'), (7, 'c')"));
        // Podcasts 5 and 7 have one link and one episode each. Both counts must stay at 2 in all
        // data rows, even where these podcasts are deleted.
        m_store->exec(QStringLiteral("insert into relation_podcast_genre values (5, 1), (7, 1)"));
        m_store->exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, enclosure_url) "
                                     "values (5, 'e5'), (7, 'e7')"));
        QList<PodcastRow> list;
        QVERIFY(m_store->db()->UpdatePodcastList(list, deleted));
        QCOMPARE(rows(QStringLiteral("select id from pdb_podcasts order by id")), left);
        // Their links and episodes stay.
        QCOMPARE(rows(QStringLiteral("select count(*) from relation_podcast_genre")),
            QStringList({"2"}));
        QCOMPARE(
            rows(QStringLiteral("select count(*) from pdb_podcast_folgen")), QStringList({"2"}));
    }

    // Podcast 30 with genre 1 could be written without trouble; the trigger refuses only the genre
    // 13 of podcast 31. Both tables must still be empty, so the rows of the first podcast have to
    // be undone as well.
    void failedDirectoryWritesNothing()
    {
        m_store->exec(QStringLiteral(
            "create trigger refuse_link before insert on relation_podcast_genre when "
            "new.genre_id = 13 begin select raise(abort, 'refused'); end"));
        QList<PodcastRow> list;
        list << podcast(30, QStringLiteral("1")) << podcast(31, QStringLiteral("13"));
        QVERIFY(!m_store->db()->UpdatePodcastList(list, QStringLiteral("5")));
        QCOMPARE(rows(QStringLiteral("select count(*) from pdb_podcasts")), QStringList({"0"}));
        QCOMPARE(rows(QStringLiteral("select count(*) from relation_podcast_genre")),
            QStringList({"0"}));
    }

    // The marking happens even if no episode arrives. Podcast 1 has status 0, so e1 becomes heard;
    // podcast 2 is subscribed, so e2 does not. Episode e3 belongs to podcast 3, which has no row,
    // and is left alone: the marking needs a stored podcast with status 0.
    void emptyEpisodeListMarksUnsubscribedHeard()
    {
        m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url, podcast_status) values "
                                     "(1, 'a', 0), (2, 'b', 1)"));
        m_store->exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, enclosure_url, "
                                     "schon_gehoert) values (1, 'e1', 0), (2, 'e2', 0), (3, 'e3', "
                                     "0)"));
        QList<EpisodeRow> list;
        QVERIFY(m_store->db()->UpdatePodcastFolgenList(list));
        QCOMPARE(rows(QStringLiteral("select enclosure_url, schon_gehoert from pdb_podcast_folgen "
                                     "order by enclosure_url")),
            QStringList({"e1|1", "e2|0", "e3|0"}));
    }

    void unsubscribedPodcastsArePruned()
    {
        m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url, podcast_status) values "
                                     "(1, 'a', 0)"));
        // The file path decides what is pruned. NULL and the empty string both count as not
        // downloaded, so two of these three rows go.
        m_store->exec(QStringLiteral(
            "insert into pdb_podcast_folgen (podcast_id, enclosure_url, datei_pfad, schon_gehoert) "
            "values (1, 'kept', '/p/kept.mp3', 0), (1, 'nopath', NULL, 0), (1, 'emptypath', '', "
            "0)"));
        QList<EpisodeRow> list;
        // Neither new episode has a file path, so "first" falls to the same pruning as the stored
        // rows. The one that remains ends up as not heard, unlike the downloaded episode.
        list << folge(1, QStringLiteral("first")) << folge(1, QStringLiteral("second"));
        QVERIFY(m_store->db()->UpdatePodcastFolgenList(list));
        // Only the later one of the list stays, with the downloaded one, now heard.
        QCOMPARE(rows(QStringLiteral("select enclosure_url, schon_gehoert from pdb_podcast_folgen "
                                     "order by enclosure_url")),
            QStringList({"kept|1", "second|0"}));
    }

    // Podcast 2 is subscribed, so nothing is pruned and the handling of repeated addresses can be
    // seen alone. The stored row wins over the incoming one: its title stays NULL and its heard
    // mark and path survive.
    void episodeFieldsAndOneRowPerAddress()
    {
        m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url, podcast_status) values "
                                     "(2, 'b', 1)"));
        m_store->exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, enclosure_url, "
                                     "schon_gehoert, datei_pfad) values (2, 'stored', 1, '/p/s')"));
        QList<EpisodeRow> list;
        // The address "big" comes twice, first with 5000000000 and then with 100. The first one is
        // kept, and its size, being above 4294967295, must not be cut to 32 bits. The episode of
        // podcast 9 is stored although that podcast has no row.
        list << folge(2, QStringLiteral("stored")) << folge(2, QStringLiteral("big"), 5000000000)
             << folge(2, QStringLiteral("big")) << folge(9, QStringLiteral("orphan"));
        QVERIFY(m_store->db()->UpdatePodcastFolgenList(list));
        QCOMPARE(rows(QStringLiteral(
                     "select podcast_id, titel, description, datum, enclosure_url, "
                     "enclosure_size, enclosure_mime_type, schon_gehoert, datei_pfad from "
                     "pdb_podcast_folgen order by enclosure_url")),
            QStringList({"2|T|D|2013-05-05|big|5000000000|audio/mpeg|0|",
                "9|T|D|2013-05-05|orphan|100|audio/mpeg|0|", "2||||stored|||1|/p/s"}));
    }

    // An address is its text without the blanks around it, also against a row an earlier
    // version stored with them: no episode is stored twice for a blank.
    void episodeAddressesAreTrimmed()
    {
        m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url, podcast_status) values "
                                     "(2, 'b', 1)"));
        // The stored address has a leading blank and a trailing newline. It must match the
        // incoming clean address, so no second row is added.
        m_store->exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, enclosure_url, "
                                     "schon_gehoert) values (2, ' http://e/old.mp3\n', 1)"));
        QList<EpisodeRow> list;
        list << folge(2, QStringLiteral("http://e/old.mp3"))
             << folge(2, QStringLiteral("  http://e/new.mp3 "))
             << folge(2, QStringLiteral("http://e/new.mp3"));
        QVERIFY(m_store->db()->UpdatePodcastFolgenList(list));
        // The old row is not rewritten and keeps its blanks, whereas the new address is stored
        // trimmed. The old one sorts first because a blank comes before 'h'.
        QCOMPARE(rows(QStringLiteral("select enclosure_url from pdb_podcast_folgen order by "
                                     "enclosure_url")),
            QStringList({" http://e/old.mp3\n", "http://e/new.mp3"}));
    }

    void progressLines_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("lines");
        // The percentages are cut, not rounded, and fit a line after every 20 episodes: 20 * 100 /
        // 45 gives 44 and 40 * 100 / 45 gives 88. With 19 episodes no such line is due, but the
        // closing line appears even for an empty list.
        QTest::newRow("45") << 45
                            << QStringList({"Update Podcasts Folge: 44 %",
                                   "Update Podcasts Folge: 88 %", "Update Podcasts Folge: fertig"});
        QTest::newRow("19") << 19 << QStringList({"Update Podcasts Folge: fertig"});
        QTest::newRow("none") << 0 << QStringList({"Update Podcasts Folge: fertig"});
    }
    void progressLines()
    {
        QFETCH(int, count);
        QFETCH(QStringList, lines);
        QList<EpisodeRow> list;
        // No podcast row exists for id 1 in this store, so the episodes are not pruned as those of
        // an unsubscribed podcast would be, and all of them are counted at the end.
        for (int i = 0; i < count; ++i)
            list << folge(1, QStringLiteral("e%1").arg(i));
        // The expected lines have to be announced before the call. Qt Test fails the test if an
        // announced message does not arrive, so this checks the output and does not merely silence
        // it.
        for (const QString &line : lines)
            QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
        QVERIFY(m_store->db()->UpdatePodcastFolgenList(list));
        QCOMPARE(rows(QStringLiteral("select count(*) from pdb_podcast_folgen")),
            QStringList({QString::number(count)}));
    }

    // The stored episode belongs to a podcast with status 0 and has no file path, so a completed
    // run would mark it as heard or delete it. Finding it unchanged shows that this work was
    // undone too.
    void failedEpisodeListWritesNothing()
    {
        m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url, podcast_status) values "
                                     "(1, 'a', 0)"));
        m_store->exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, enclosure_url, "
                                     "schon_gehoert) values (1, 'old', 0)"));
        // The trigger lets "good" through and refuses "bad", so the failure comes after one insert
        // has already succeeded.
        m_store->exec(
            QStringLiteral("create trigger refuse_episode before insert on pdb_podcast_folgen when "
                           "new.enclosure_url = 'bad' begin select raise(abort, 'refused'); end"));
        QList<EpisodeRow> list;
        list << folge(5, QStringLiteral("good")) << folge(5, QStringLiteral("bad"));
        QVERIFY(!m_store->db()->UpdatePodcastFolgenList(list));
        // Neither the marking, the pruning nor the first insert stays.
        QCOMPARE(
            rows(QStringLiteral("select enclosure_url, schon_gehoert from pdb_podcast_folgen")),
            QStringList({"old|0"}));
    }
};

VELMORA_TEST_MAIN(PodcastWritersTest)
#include "tst_podcastwriters.moc"

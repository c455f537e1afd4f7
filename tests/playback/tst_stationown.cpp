/*
 * Checks cUserDefinedStation against a store: saving and loading its row, its single stream, its
 * logo and genre texts, and its entry in the recent list. The object and its table use the plain
 * row id, while GetChannel() and rdb_recent_sender use that id plus 1000000. The tests share one
 * store and run in the order they are declared, so they look rows up by id or compare counts with
 * an earlier count. Reports are not emptied between tests, so a test that compares them clears
 * them first.
 */
#include "HostSlots.h"
#include "ListChangeSpy.h"
#include "RecordedReports.h"
#include "StoreInstance.h"
#include "TestMain.h"

#include "playback/ServiceReports.h"
#include "playback/cStream.h"
#include "playback/cUserDefinedStation.h"

#include <QSignalSpy>

#include <memory>

using velmora::test::ListChangeSpy;
using velmora::test::RecordedReports;
using velmora::test::resetModelSlots;
using velmora::test::StoreInstance;

// Own stations: the addresses the user entered, their rows and how the rest of the program sees
// them (ids above 999999, always a favourite, never reported).
class StationOwnTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StoreInstance> m_store;
    RecordedReports m_reports;

    // Gives the columns in the order name, homepage, genre, format, address, which the expected
    // lists have to follow. A missing row and a failed query both give an empty list.
    QVariantList row(int id)
    {
        QSqlQuery q(m_store->db()->connection());
        q.prepare(QStringLiteral("select name, homepage, genre_id, format_id, stream_url from "
                                 "rdb_user_stations where id = ?"));
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            return {};
        return {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        ServiceReports::install(&m_reports);
    }

    // Save() on an object with id 0 inserts a row and takes over its id, with which a second
    // object then reads all the fields back.
    void firstSaveInsertsAndTakesRowId()
    {
        cUserDefinedStation station;
        station.name = QStringLiteral("Küchenradio");
        station.homepage = QStringLiteral("http://kueche.example/");
        station.stream_url = QStringLiteral("http://kueche.example/live.mp3");
        station.format_id = 3;
        station.genre_id = 77;
        QVERIFY(station.Save());
        QVERIFY(station.id > 0);
        QCOMPARE(row(station.id),
            QVariantList({QStringLiteral("Küchenradio"), QStringLiteral("http://kueche.example/"),
                77, 3, QStringLiteral("http://kueche.example/live.mp3")}));

        cUserDefinedStation loaded;
        QVERIFY(loaded.Load(station.id));
        QCOMPARE(loaded.id, station.id);
        QCOMPARE(loaded.GetSenderName(), station.name);
        QCOMPARE(loaded.GetHomepage(), station.homepage);
        QCOMPARE(loaded.stream_url, station.stream_url);
        QCOMPARE(loaded.format_id, 3);
        QCOMPARE(loaded.genre_id, 77);
    }

    // Once the object has an id, Save() writes to that row and the count stays the same. Homepage
    // and format were never set and are stored as an empty text and 0.
    void laterSaveUpdatesTheSameRow()
    {
        cUserDefinedStation station;
        station.name = QStringLiteral("First");
        QVERIFY(station.Save());
        const int rows =
            m_store->scalar(QStringLiteral("select count(*) from rdb_user_stations")).toInt();
        station.name = QStringLiteral("Second");
        station.stream_url = QStringLiteral("http://second/");
        station.genre_id = 3;
        QVERIFY(station.Save());
        QCOMPARE(m_store->scalar(QStringLiteral("select count(*) from rdb_user_stations")).toInt(),
            rows);
        QCOMPARE(row(station.id),
            QVariantList({QStringLiteral("Second"), QStringLiteral(""), 3, 0,
                QStringLiteral("http://second/")}));
    }

    // A new station announces the shown lists once (the favourites' tree may gain its own
    // stations' entry); saving it again does not.
    void newStationAnnouncesTheShownLists()
    {
        ListChangeSpy refreshes(m_store->db());
        cUserDefinedStation station;
        station.name = QStringLiteral("Neu");
        QVERIFY(station.Save());
        QCOMPARE(refreshes.count(), 1);
        QVERIFY(refreshes.allOnOwnThread());
        station.name = QStringLiteral("Umbenannt");
        QVERIFY(station.Save());
        QCOMPARE(refreshes.count(), 1);
    }

    // Object and store agree on a missing row: Load() fails with the id left at 0, and the store
    // gives a null pointer for 1009999.
    void loadOfMissingRowFails()
    {
        cUserDefinedStation station;
        QVERIFY(!station.Load(9999));
        QCOMPARE(station.id, 0);
        QCOMPARE(m_store->db()->GetChannel(1000000 + 9999), nullptr);
    }

    // A station with row id 12 is asked for as 1000012, but the object handed back carries 12
    // again. Whoever takes the id from the object has to add the offset before going back to the
    // store; channel type 1 tells when.
    void storeSeesOwnStationsAboveTheOffset()
    {
        cUserDefinedStation station;
        station.name = QStringLiteral("Outside");
        QVERIFY(station.Save());
        cChannel *channel = m_store->db()->GetChannel(1000000 + station.id);
        QVERIFY(channel);
        QCOMPARE(channel->GetChannelType(), 1);
        QCOMPARE(channel->id, station.id);
        QCOMPARE(channel->GetSenderName(), QStringLiteral("Outside"));
        // Row 0 is no station.
        QCOMPARE(m_store->db()->GetChannel(1000000), nullptr);
    }

    // The stream is made from stream_url without a Save(), and its id and format stay 0. A second
    // call gives the same cStream pointer, not a new object.
    void oneStreamWithTheStoredAddress()
    {
        cUserDefinedStation station;
        station.stream_url = QStringLiteral("http://one/");
        const QList<cStream *> streams = station.GetStreams();
        QCOMPARE(streams.size(), 1);
        QCOMPARE(streams.at(0)->url, QStringLiteral("http://one/"));
        QCOMPARE(streams.at(0)->id, 0);
        QCOMPARE(streams.at(0)->format_id, 0);
        QCOMPARE(station.GetStreams(), streams);
    }

    // Genre 0 and genre 601, which has no entry in relation_genre_genre, end in 95; genre 602
    // leads to main genre 14.
    void placeholderLogoFallsBackToGenre95_data()
    {
        QTest::addColumn<int>("genre");
        QTest::addColumn<QString>("number");
        QTest::newRow("no genre") << 0 << "95";
        QTest::newRow("genre without main genre") << 601 << "95";
        QTest::newRow("genre with main genre") << 602 << "14";
    }
    void placeholderLogoFallsBackToGenre95()
    {
        QFETCH(int, genre);
        QFETCH(QString, number);
        // The function runs once per data row, so the insert must tolerate a row that is already
        // there.
        m_store->exec(QStringLiteral("insert or ignore into relation_genre_genre (id, main_id) "
                                     "values (602, 14)"));
        // Set to show that it is not used: an own station gets the placeholder even with a logo
        // base address, and the "33" passed below has no effect either.
        QVERIFY(m_store->db()->SetDBSettings(
            QStringLiteral("SenderLogoBaseUrl"), QStringLiteral("http://never/"), true));
        cUserDefinedStation station;
        station.genre_id = genre;
        const QString expected = QStringLiteral("http://127.0.0.1/bilder/platzhalter_sender_id") +
            number + QStringLiteral("_60.gif");
        QCOMPARE(station.GetLogo(), expected);
        QCOMPARE(station.GetLogo(QStringLiteral("33")), expected);
    }

    void genreTextNamesTheGenreOrUnknown()
    {
        m_store->exec(QStringLiteral("insert into define_genre (id, name) values (603, 'Pop')"));
        cUserDefinedStation station;
        station.genre_id = 603;
        QCOMPARE(station.GetGenreString(), QStringLiteral("Pop"));
        // The text follows genre_id when it changes on the same object. Genre 604 has no name in
        // the store, which gives the text key instead.
        station.genre_id = 604;
        QCOMPARE(station.GetGenreString(), QStringLiteral("TEXT_GENRE_UNBEKANNT"));
    }

    // Holds for a station that was never saved, so the answer does not depend on a stored row.
    void alwaysFavouriteWithoutType()
    {
        cUserDefinedStation station;
        QVERIFY(station.isInFavorites());
        QCOMPARE(station.GetTypString(), QString());
        QCOMPARE(station.GetChannelType(), 1);
    }

    // Two plays leave one entry, under 1000500. Unlike a catalogue channel, an own station neither
    // reports the play nor refreshes the lists.
    void recentListUsesOutsideIdWithoutReportOrRefresh()
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_user_stations (id, name) values "
                                             "(500, 'Recent')")));
        cUserDefinedStation station;
        QVERIFY(station.Load(500));
        ListChangeSpy refreshes(m_store->db());
        m_reports.reports.clear();
        station.AddToRecentSenderList();
        station.AddToRecentSenderList();
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select count(*) from rdb_recent_sender where id = "
                                             "1000500"))
                     .toInt(),
            1);
        QCOMPARE(m_reports.reports, QStringList());
        QCOMPARE(refreshes.count(), 0);
    }

    // The recent entry is stored under 1000505, not 505, and has to go with the station; otherwise
    // the list would name a station that no longer exists.
    void deleteRemovesRowAndRecentEntry()
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_user_stations (id, name) values "
                                             "(505, 'Gone')")));
        cUserDefinedStation station;
        QVERIFY(station.Load(505));
        station.AddToRecentSenderList();
        // Made after the station was played, so the count covers the deletion alone.
        ListChangeSpy refreshes(m_store->db());
        QVERIFY(station.DeleteStation());
        QCOMPARE(row(505), QVariantList());
        QCOMPARE(m_store
                     ->scalar(QStringLiteral("select count(*) from rdb_recent_sender where id = "
                                             "1000505"))
                     .toInt(),
            0);
        QCOMPARE(refreshes.count(), 1);
        // The object stays usable with its owner.
        QCOMPARE(station.GetSenderName(), QStringLiteral("Gone"));
    }

    void cleanupTestCase() { resetModelSlots(); }
};

VELMORA_TEST_MAIN(StationOwnTest)
#include "tst_stationown.moc"

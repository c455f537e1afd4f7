/*
 * Runs the three catalogue writers of Database, for broadcasters, channels and streams, against a
 * temporary SQLite store and reads the tables back to check what they left. Small builders make
 * records from an id; a writer gets a list of them plus a comma-separated text of ids to delete,
 * and the stored rows come back as strings with '|' between the columns. Each test starts on a new
 * store, so the tests share only the data directory and the configuration set up once. The search
 * index test writes the same catalogue into two stores, in whole lists and record by record, and
 * expects the same outcome.
 */
#include "TempStore.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "store/CatalogueRows.h"
#include "store/Database.h"

#include <QSignalSpy>
#include <QSqlQuery>

#include <memory>

using velmora::test::TempStore;
using velmora::test::TestDataDir;

namespace
{

BroadcasterRow station(int id, const QString &name = QStringLiteral("S"))
{
    BroadcasterRow s;
    s.id = id;
    s.name = name;
    s.homepage = QStringLiteral("http://h/") + QString::number(id);
    s.logo60 = QStringLiteral("l%1.png").arg(id);
    s.typ_id = 2;
    s.land_id = 3;
    return s;
}

// Channel n belongs to broadcaster n * 10, so channel 2 hangs on broadcaster 20; writeCatalogue
// and writeUpdate rely on this to connect the two lists. The change time has a filled default
// because the writer stores no row for a channel without one.
ChannelRow channel(int id, const QString &genres = QString(), const QString &languages = QString(),
    const QString &changed = QStringLiteral("20240101000000"))
{
    ChannelRow c;
    c.id = id;
    c.station_id = id * 10;
    c.name = QStringLiteral("C%1").arg(id);
    c.description = QStringLiteral("d");
    c.description_en = QStringLiteral("e");
    c.creationtime = QStringLiteral("20230101000000");
    c.changetime = changed;
    // Genres and languages are passed as comma-separated ids, "7,8" for two links, and an empty
    // text means a channel without links.
    c.genres = catalogueIdList(genres);
    c.sprachen = catalogueIdList(languages);
    return c;
}

// The channel id is passed separately from the stream's own id, so a test can make a stream that
// moves to another channel or has none.
StreamRow stream(int id, int channelId, int quality = 128)
{
    StreamRow s;
    s.id = id;
    s.channel_id = channelId;
    s.url = QStringLiteral("http://s/%1").arg(id);
    s.format_id = 3;
    s.quality = quality;
    return s;
}

using Progress = QList<QPair<int, int>>;

// A catalogue for the word index: broadcasters 10, 20, 30 with channels 1, 2, 3, names with
// umlauts and capitals among them.
void writeCatalogue(Database *db, bool oneByOne)
{
    // The capital umlaut and the sharp s are there for the folding checks: the search test looks
    // for them in small letters.
    const QStringList stations = {QStringLiteral("Erste Welle"),
        QString::fromUtf8("\u00dcBERALL Funk"), QStringLiteral("Radio Drei")};
    const QStringList channels = {
        QStringLiteral("Live"), QString::fromUtf8("Gr\u00fc\u00dfe"), QStringLiteral("Jazz")};
    QList<BroadcasterRow> s;
    QList<ChannelRow> c;
    for (int i = 0; i < 3; ++i) {
        // Position i gives broadcaster (i + 1) * 10 and channel i + 1, which matches the
        // station_id that channel() works out. Without that match a broadcaster's name would lead
        // to no channel in indexHits.
        s << station((i + 1) * 10, stations.at(i));
        c << channel(i + 1, QStringLiteral("4"), QStringLiteral("5"));
        c.last().name = channels.at(i);
        c.last().description = QStringLiteral("Musik %1").arg(i + 1);
    }
    // A failing QVERIFY leaves only this helper, not the test that called it, so the caller has to
    // ask QTest::currentTestFailed() before it goes on.
    if (!oneByOne) {
        QVERIFY(db->UpdateSenderList(s, QString()));
        QVERIFY(db->UpdateChannelList(c, QString()));
        return;
    }
    // The broadcaster goes in before its channel in each round. Only the first round meets empty
    // tables; the later ones write into tables that already hold rows.
    for (int i = 0; i < 3; ++i) {
        QList<BroadcasterRow> one = {s.at(i)};
        QList<ChannelRow> other = {c.at(i)};
        QVERIFY(db->UpdateSenderList(one, QString()));
        QVERIFY(db->UpdateChannelList(other, QString()));
    }
}

// The service's next answer: broadcaster 20 renamed, 30 and channel 3 deleted, 40 with channel
// 4 new, channel 1 renamed and given a new description.
void writeUpdate(Database *db, bool oneByOne)
{
    // Broadcaster 20 loses the word "überall" here while channel 1 gains it in its description
    // below. A search for it must therefore move from channel 2 to channel 1, which shows both
    // that the old entry went and that the new one came.
    QList<BroadcasterRow> s;
    s << station(20, QStringLiteral("Gruss Funk")) << station(40, QStringLiteral("Neue Welle"));
    QList<ChannelRow> c;
    c << channel(1, QStringLiteral("4")) << channel(4, QStringLiteral("4"));
    c.first().name = QStringLiteral("LIVE Eins");
    c.first().description = QString::fromUtf8("\u00fcberall");
    c.last().name = QStringLiteral("Neu");
    if (!oneByOne) {
        QVERIFY(db->UpdateSenderList(s, QStringLiteral("30")));
        QVERIFY(db->UpdateChannelList(c, QStringLiteral("3")));
        return;
    }
    // The deletions go along with the first record only, so both ways of writing delete each id
    // once and must end in the same catalogue.
    for (int i = 0; i < 2; ++i) {
        QList<BroadcasterRow> one = {s.at(i)};
        QList<ChannelRow> other = {c.at(i)};
        QVERIFY(db->UpdateSenderList(one, i == 0 ? QStringLiteral("30") : QString()));
        QVERIFY(db->UpdateChannelList(other, i == 0 ? QStringLiteral("3") : QString()));
    }
}

// The ids a word finds in the word indexes, the way the search asks them (every trigram of the
// word): channels whose name or description holds them, and the channels of broadcasters whose
// name holds them.
QStringList indexHits(const TempStore &store, const QString &word)
{
    // The word "live" becomes "liv" AND "ive". A word of n characters gives n - 2 trigrams, so it
    // needs at least three characters to give any.
    QStringList trigrams;
    // The double quotes make each trigram a string for the full text query, so a blank within it,
    // as in "k 2", is searched for and does not separate two terms.
    for (qsizetype i = 0; i + 3 <= word.size(); ++i)
        trigrams << QLatin1Char('"') + word.mid(i, 3) + QLatin1Char('"');
    // The outer single quotes make the whole query one SQL literal. The word goes in as it is, so
    // it must not hold quote marks itself.
    const QString match =
        QLatin1Char('\'') + trigrams.join(QStringLiteral(" AND ")) + QLatin1Char('\'');
    // A broadcaster hit is turned into channel ids through station_id, and the union drops an id
    // that both indexes find: "NEU" meets channel 4 by its own name and by that of broadcaster 40,
    // yet gives one row.
    return store.rows(QStringLiteral("select rowid from rdb_channel_search where "
                                     "rdb_channel_search match ") +
        match +
        QStringLiteral(" union select id from rdb_channels where station_id in (select rowid "
                       "from rdb_station_search where rdb_station_search match ") +
        match + QStringLiteral(") order by 1"));
}

} // namespace

// Qt calls init() and cleanup() around each row of a data-driven test too, so no data row sees
// what another one wrote.
class StationWritersTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataDir> m_data;
    // Declared after m_data and therefore destroyed before it, so the store goes first if
    // cleanup() did not already remove it.
    std::unique_ptr<TempStore> m_store;
    // Runs one writer and returns its progress signals in order as pairs of phase and percentage.
    // The phase is 0 for broadcasters, 1 for channels and 2 for streams.
    Progress progressOf(const std::function<bool()> &write)
    {
        // The spy has to exist before the writer runs, as it records only signals sent after it
        // was connected.
        QSignalSpy spy(m_store->db(), &Database::updateProgress);
        const bool ok = write();
        Progress out;
        for (const auto &args : spy)
            out << qMakePair(args.at(0).toInt(), args.at(1).toInt());
        // A failed write adds a pair that no expected list holds. Otherwise a writer that failed
        // without a signal would pass the rows that expect no progress.
        if (!ok)
            out << qMakePair(-1, -1);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The data directory is set up before the configuration is loaded; an empty text from
        // load() counts as success.
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
    }

    void init()
    {
        m_store = std::make_unique<TempStore>();
        QVERIFY(m_store->db()->isOpen());
    }

    void cleanup() { m_store.reset(); }

    void progressEveryTenthRecord_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("count");
        QTest::addColumn<Progress>("expected");
        // An empty list must succeed and stay silent, with no percentage worked out from a count
        // of zero.
        QTest::newRow("no broadcasters") << 0 << 0 << Progress();
        // Nine records never reach the tenth, so the writer sends nothing, not even a closing 100.
        QTest::newRow("9 broadcasters") << 0 << 9 << Progress();
        // The only signal comes at record 10: 10 * 100 / 15 is 66.67, cut down to 66. The end of
        // the list sends no further one.
        QTest::newRow("15 broadcasters") << 0 << 15 << Progress({{0, 66}});
        // Records 10 and 20 of 25 give 40 and 80; the last five pass without a signal.
        QTest::newRow("25 channels") << 1 << 25 << Progress({{1, 40}, {1, 80}});
        QTest::newRow("10 streams") << 2 << 10 << Progress({{2, 100}});
    }
    void progressEveryTenthRecord()
    {
        QFETCH(int, phase);
        QFETCH(int, count);
        QFETCH(Progress, expected);
        QList<BroadcasterRow> stations;
        QList<ChannelRow> channels;
        QList<StreamRow> streams;
        // The ids start at 1 because a record with id 0 would be left out by the writers. All
        // three lists are filled, though each data row hands only one of them to its writer.
        for (int i = 1; i <= count; ++i) {
            stations << station(i);
            channels << channel(i, "1", "2");
            streams << stream(i, i);
        }
        Progress got;
        if (phase == 0)
            got = progressOf([&] { return m_store->db()->UpdateSenderList(stations, QString()); });
        else if (phase == 1)
            got = progressOf([&] { return m_store->db()->UpdateChannelList(channels, QString()); });
        else
            got = progressOf([&] { return m_store->db()->UpdateStreamList(streams, QString()); });
        QCOMPARE(got, expected);
    }

    // Columns the records do not carry get set values in a new row: region 0, the large logo
    // 'logo190', on_air_anytime 1, and zeros for the rating totals and the last three stream
    // columns.
    void newRowsGetTheFixedValues()
    {
        QList<BroadcasterRow> stations;
        // Both kinds of quote mark and an umlaut in the name must arrive unchanged in the table.
        stations << station(1, QStringLiteral("O'Neil \"Radio\" \u00c4"));
        QList<ChannelRow> channels;
        channels << channel(2, "5", "6");
        QList<StreamRow> streams;
        streams << stream(3, 2);
        QVERIFY(m_store->db()->UpdateSenderList(stations, QString()));
        QVERIFY(m_store->db()->UpdateChannelList(channels, QString()));
        QVERIFY(m_store->db()->UpdateStreamList(streams, QString()));
        QCOMPARE(m_store->rows("select * from rdb_stations"),
            QStringList(
                QStringLiteral("1|O'Neil \"Radio\" \u00c4|http://h/1|2|3|0|l1.png|logo190")));
        // The columns are named because one is left out, the one between description_en and
        // creationtime that the next test fills with 'meta'.
        QCOMPARE(m_store->rows("select id,station_id,name,description,description_en,creationtime,"
                               "changetime,on_air_anytime,ratingsum,ratingcount from rdb_channels"),
            QStringList("2|20|C2|d|e|20230101000000|20240101000000|1|0|0"));
        QCOMPARE(
            m_store->rows("select * from rdb_streams"), QStringList("3|2|http://s/3|3|128|0|0|0"));
    }

    // The counterpart for rows already stored. The large logo, the 'meta' column, the rating
    // totals and the last three stream columns survive, while the rest takes the new values. The
    // region falls from 9 to 0 and on_air_anytime rises from 0 to 1, so the writer sets those two
    // in old rows as well.
    void storedRowsKeepWhatTheListDoesNotCarry()
    {
        m_store->exec("insert into rdb_stations values (1,'old','h',1,1,9,'o.png','big.png')");
        m_store->exec("insert into rdb_channels values (2,1,'old','d','e','meta','c','c',0,17,4)");
        m_store->exec("insert into rdb_streams values (3,1,'http://old',1,1,250,'c','c')");
        QList<BroadcasterRow> stations;
        stations << station(1);
        QList<ChannelRow> channels;
        channels << channel(2);
        QList<StreamRow> streams;
        // The stored stream belongs to channel 1 and has quality 1, so the result shows that an
        // update also moves a stream to another channel.
        streams << stream(3, 2, 64);
        QVERIFY(m_store->db()->UpdateSenderList(stations, QString()));
        QVERIFY(m_store->db()->UpdateChannelList(channels, QString()));
        QVERIFY(m_store->db()->UpdateStreamList(streams, QString()));
        QCOMPARE(m_store->rows("select * from rdb_stations"),
            QStringList("1|S|http://h/1|2|3|0|l1.png|big.png"));
        // The rating totals stay with the channel: they come with the rating lists.
        QCOMPARE(m_store->rows("select * from rdb_channels"),
            QStringList("2|20|C2|d|e|meta|20230101000000|20240101000000|1|17|4"));
        QCOMPARE(
            m_store->rows("select * from rdb_streams"), QStringList("3|2|http://s/3|3|64|250|c|c"));
    }

    // The text of ids to delete is read part by part. Empty parts and parts that are not numbers
    // are passed over without failing the call, and the valid ids beside them still count.
    void deletedIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("commas around") << ",12,,34," << QStringList({"56"});
        QTest::newRow("unknown id") << "99" << QStringList({"12", "34", "56"});
        // Only 34 goes. The last part would delete every row if it reached the SQL as written, and
        // it must not be read as id 1 either.
        QTest::newRow("garbage skipped") << "x,34,1 or 1=1" << QStringList({"12", "56"});
        QTest::newRow("empty") << "" << QStringList({"12", "34", "56"});
    }
    void deletedIds()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, left);
        // The same three ids stand in all three tables, so one text and one expected list serve
        // all the writers.
        for (const char *id : {"12", "34", "56"}) {
            m_store->exec(
                QStringLiteral("insert into rdb_stations (id,name) values (%1,'s')").arg(id));
            m_store->exec(
                QStringLiteral("insert into rdb_channels (id,changetime) values (%1,'c')").arg(id));
            m_store->exec(QStringLiteral("insert into rdb_streams (id) values (%1)").arg(id));
        }
        // With empty lists the writers have nothing to store, so what is left in the tables shows
        // the deletion alone.
        QList<BroadcasterRow> noStations;
        QList<ChannelRow> noChannels;
        QList<StreamRow> noStreams;
        QVERIFY(m_store->db()->UpdateSenderList(noStations, text));
        QVERIFY(m_store->db()->UpdateChannelList(noChannels, text));
        QVERIFY(m_store->db()->UpdateStreamList(noStreams, text));
        QCOMPARE(m_store->rows("select id from rdb_stations order by id"), left);
        QCOMPARE(m_store->rows("select id from rdb_channels order by id"), left);
        QCOMPARE(m_store->rows("select id from rdb_streams order by id"), left);
    }

    // Id 1 is both listed and deleted for each writer, so the order inside the writer decides:
    // broadcaster 1 and stream 1 are there at the end, channel 1 is not.
    void listedAndDeletedAtOnce()
    {
        // Broadcasters and streams lose their deleted rows before the list is written, channels
        // after it.
        QList<BroadcasterRow> stations;
        stations << station(1);
        QList<ChannelRow> channels;
        channels << channel(1, "4");
        QList<StreamRow> streams;
        streams << stream(1, 1);
        // Stream 9 belongs to channel 1, which is deleted below. With the new stream 1 it makes
        // the expected count of 2, so deleting a channel takes no streams along.
        m_store->exec("insert into rdb_streams (id,channel_id) values (9,1)");
        QVERIFY(m_store->db()->UpdateSenderList(stations, "1"));
        QVERIFY(m_store->db()->UpdateChannelList(channels, "1"));
        QVERIFY(m_store->db()->UpdateStreamList(streams, "1"));
        QCOMPARE(m_store->rows("select count(*) from rdb_stations"), QStringList("1"));
        QCOMPARE(m_store->rows("select count(*) from rdb_channels"), QStringList("0"));
        QCOMPARE(m_store->rows("select count(*) from rdb_streams"), QStringList("2"));
        // A deleted channel's links and streams stay.
        QCOMPARE(m_store->rows("select channel_id,genre_id from relation_channel_genre"),
            QStringList("1|4"));
    }

    // A listed channel loses all its old links and gets those of its record, so channel 1, listed
    // without any, ends with none. Channel 5 is not in the list and keeps its links.
    void linksAreRebuiltFromTheList()
    {
        m_store->exec("insert into relation_channel_genre values (1,8)");
        m_store->exec("insert into relation_channel_sprachen values (1,9)");
        m_store->exec("insert into relation_channel_genre values (5,8)");
        m_store->exec("insert into relation_channel_sprachen values (5,9)");
        QList<ChannelRow> channels;
        // Channel 2 comes twice, and the links of its last record replace those of the first
        // instead of adding to them: genre 6 stays, 3 and 4 go. The repeated genre in "3,3" must
        // not make the call fail.
        channels << channel(1) << channel(2, "3,3", "4") << channel(2, "6", "7,8");
        QVERIFY(m_store->db()->UpdateChannelList(channels, QString()));
        QCOMPARE(m_store->rows("select channel_id,genre_id from relation_channel_genre "
                               "order by channel_id,genre_id"),
            QStringList({"2|6", "5|8"}));
        QCOMPARE(m_store->rows("select channel_id,sprachen_id from relation_channel_sprachen "
                               "order by channel_id,sprachen_id"),
            QStringList({"2|7", "2|8", "5|9"}));
    }

    // Only the channel row is left out. The genre link of channel 1 is written all the same,
    // unlike that of a record without an id, which loses its links too.
    void channelWithoutChangeTimeIsSkipped()
    {
        QList<ChannelRow> channels;
        channels << channel(1, "4", "5", QString()) << channel(2, "6");
        QVERIFY(m_store->db()->UpdateChannelList(channels, QString()));
        QCOMPARE(m_store->rows("select id from rdb_channels"), QStringList("2"));
        QCOMPARE(m_store->rows("select channel_id,genre_id from relation_channel_genre "
                               "order by channel_id"),
            QStringList({"1|4", "2|6"}));
    }

    // A record that came without an id (read as 0) would be stored as station 0: it is left
    // out, with its links, and the records around it are stored.
    void recordWithoutIdIsSkipped()
    {
        QList<BroadcasterRow> stations;
        // Negative ids are treated like 0. The valid record stands last, so a writer that stopped
        // at the first bad one would store nothing.
        stations << station(0) << station(-4) << station(10);
        QList<ChannelRow> channels;
        channels << channel(0, "4", "5") << channel(1, "6", "7") << channel(-2, "8");
        QList<StreamRow> streams;
        // A stream needs both ids: 0 is refused as its own id and 11 because its channel is 0, so
        // only 12 is stored.
        streams << stream(0, 1) << stream(11, 0) << stream(12, 1);
        QVERIFY(m_store->db()->UpdateSenderList(stations, QString()));
        QVERIFY(m_store->db()->UpdateChannelList(channels, QString()));
        QVERIFY(m_store->db()->UpdateStreamList(streams, QString()));
        QCOMPARE(m_store->rows("select id from rdb_stations"), QStringList("10"));
        QCOMPARE(m_store->rows("select id from rdb_channels"), QStringList("1"));
        QCOMPARE(m_store->rows("select channel_id,genre_id from relation_channel_genre"),
            QStringList("1|6"));
        QCOMPARE(m_store->rows("select channel_id,sprachen_id from relation_channel_sprachen"),
            QStringList("1|7"));
        QCOMPARE(m_store->rows("select id,channel_id from rdb_streams"), QStringList("12|1"));
    }

    // The writers keep the station search's word indexes exactly in step with the catalogue:
    // written in one call per list into an empty store (the indexes built once) or record by
    // record (each row noted and indexed), then updated either way. The indexes hold the rows
    // of the catalogue and nothing else, nothing is left noted, and a word finds the same
    // channels in both.
    void searchIndexHoldsTheCatalogue_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("hits");
        QTest::newRow("written: channel name") << false << "live" << QStringList("1");
        QTest::newRow("written: umlaut in capitals, folded")
            << false << QString::fromUtf8("\u00fcber") << QStringList("2");
        QTest::newRow("written: sharp s")
            << false << QString::fromUtf8("gr\u00fc\u00df") << QStringList("2");
        QTest::newRow("written: description") << false << "musik" << QStringList({"1", "2", "3"});
        QTest::newRow("updated: renamed broadcaster, new name")
            << true << "gruss" << QStringList("2");
        // The word has moved: broadcaster 20 no longer holds it, but the new description of
        // channel 1 does. A leftover entry would give channel 2 as well.
        QTest::newRow("updated: renamed broadcaster, old name gone")
            << true << QString::fromUtf8("\u00fcberall") << QStringList("1");
        QTest::newRow("updated: renamed channel") << true << "eins" << QStringList("1");
        QTest::newRow("updated: deleted broadcaster and channel")
            << true << "drei" << QStringList();
        // The hit comes from broadcaster 40, "Neue Welle"; the channel's own name "Neu" lacks the
        // trigram "eue".
        QTest::newRow("updated: new broadcaster") << true << "neue" << QStringList("4");
        QTest::newRow("updated: new channel, case folded") << true << "NEU" << QStringList("4");
        // The trigram "k 2" with its blank is what tells "Musik 2" from the other numbered
        // descriptions.
        QTest::newRow("updated: unchanged description") << true << "musik 2" << QStringList("2");
    }
    void searchIndexHoldsTheCatalogue()
    {
        QFETCH(bool, update);
        QFETCH(QString, word);
        QFETCH(QStringList, hits);
        // The store from init() is written in whole lists, this second one record by record.
        TempStore single;
        for (TempStore *store : {m_store.get(), &single}) {
            const bool oneByOne = store == &single;
            writeCatalogue(store->db(), oneByOne);
            if (update)
                writeUpdate(store->db(), oneByOne);
            // The helpers' QVERIFY returns only from the helper, so without this check the
            // comparisons would run on a half-written catalogue.
            if (QTest::currentTestFailed())
                return;
            // The index text is name and description joined by ' | ', with an empty text for NULL.
            // Comparing all rows finds entries that are absent, outdated or left over, which a
            // search for one word could miss.
            QCOMPARE(store->rows("select rowid, searched from rdb_channel_search order by 1"),
                store->rows("select id, coalesce(name,'') || ' | ' || coalesce(description,'') "
                            "from rdb_channels order by 1"));
            QCOMPARE(store->rows("select rowid, searched from rdb_station_search order by 1"),
                store->rows("select id, name from rdb_stations order by 1"));
            QCOMPARE(store->rows("select count(*) from rdb_search_pending"), QStringList("0"));
            QCOMPARE(indexHits(*store, word), hits);
        }
        // The writers put back the triggers and indexes they lifted for the batch.
        QCOMPARE(single.rows("select name from sqlite_master where type in ('index', 'trigger') "
                             "order by 1"),
            m_store->rows("select name from sqlite_master where type in ('index', 'trigger') "
                          "order by 1"));
        // A store that was never written gives the reference. The SQL text is compared too, so a
        // trigger put back under its old name with another body would be noticed.
        TempStore untouched;
        QCOMPARE(untouched.rows("select type, name, tbl_name, sql from sqlite_master where type "
                                "in ('index', 'trigger') order by 2"),
            m_store->rows("select type, name, tbl_name, sql from sqlite_master where type in "
                          "('index', 'trigger') order by 2"));
    }

    // A statement of the same connection still reading keeps the writer from dropping the
    // indexes of an empty table: it writes with them in place and succeeds.
    void aReadingStatementLeavesTheIndexesInPlace()
    {
        // The table needs a row, as a statement without one would be done at once and hold nothing
        // up.
        m_store->exec("insert into rdb_favoriten values (1)");
        QSqlQuery reading(m_store->sql());
        QVERIFY(reading.exec("select id from rdb_favoriten"));
        // The statement now stands on its row and stays active until finish(). SQLite refuses to
        // drop an index while a statement of the same connection is active.
        QVERIFY(reading.next());
        QList<BroadcasterRow> stations;
        stations << station(1, QStringLiteral("Eins"));
        QVERIFY(m_store->db()->UpdateSenderList(stations, QString()));
        reading.finish();
        QCOMPARE(m_store->rows("select name from rdb_stations"), QStringList("Eins"));
        // The last name is the index SQLite makes by itself for the primary key. The other three
        // are the ones a writer could have dropped, and they must all still be there.
        QCOMPARE(m_store->rows("select name from sqlite_master where tbl_name = 'rdb_stations' "
                               "and type in ('index', 'trigger') order by 1"),
            QStringList({"index_stations_name", "rdb_stations_search_insert",
                "rdb_stations_search_update", "sqlite_autoindex_rdb_stations_1"}));
    }

    // A writer works in one transaction: when a statement fails it returns false and the tables
    // are as before, including what earlier records of the list had already changed.
    void failedStatementRollsTheWriterBack()
    {
        m_store->exec("insert into rdb_channels values (1,1,'old','d','e','meta','c','c',0,1,1)");
        m_store->exec("insert into relation_channel_genre values (1,8)");
        // The trigger lets ordinary languages through and refuses only 666, so the failure comes
        // at a chosen record.
        m_store->exec("create trigger refuse before insert on relation_channel_sprachen "
                      "when new.sprachen_id = 666 begin select raise(abort, 'refused'); end");
        QList<ChannelRow> channels;
        // Channel 1 is written first and would get a new name and genre 2; channel 3 then fails on
        // its language. Channel 1 must have its old name and genre 8 back, and the deletion of id
        // 1 must not remain either.
        channels << channel(1, "2") << channel(3, "4", "666");
        QVERIFY(!m_store->db()->UpdateChannelList(channels, "1"));
        QCOMPARE(m_store->rows("select id,name from rdb_channels"), QStringList("1|old"));
        QCOMPARE(m_store->rows("select * from relation_channel_genre"), QStringList("1|8"));

        // This trigger fires on updates only. Stream 4 is new and goes in, stream 5 exists and is
        // refused, and then stream 4 has to disappear again.
        m_store->exec("create trigger refuseStream before update on rdb_streams "
                      "begin select raise(abort, 'refused'); end");
        m_store->exec("insert into rdb_streams (id,url) values (5,'kept')");
        QList<StreamRow> streams;
        streams << stream(4, 1) << stream(5, 1);
        QVERIFY(!m_store->db()->UpdateStreamList(streams, QString()));
        QCOMPARE(m_store->rows("select id,url from rdb_streams"), QStringList("5|kept"));
    }

    void writersLeaveTheReadersMapAsItWas()
    {
        // The writers write without the memory map; the searches after them read through it.
        auto mapSize = [this] {
            // The size of the memory map is a setting of the single connection, so it is asked on
            // the one the writers use.
            QSqlQuery q(m_store->db()->connection());
            return q.exec(QStringLiteral("PRAGMA mmap_size")) && q.next() ? q.value(0).toLongLong()
                                                                          : -1;
        };
        const qint64 before = mapSize();
        // Without this check a failed query, read as -1 each time, or a map switched off from the
        // start would pass the comparisons below.
        QVERIFY(before > 0);
        QList<BroadcasterRow> stations;
        stations << station(1);
        QVERIFY(m_store->db()->UpdateSenderList(stations, QString()));
        QCOMPARE(mapSize(), before);
        // The failing path is checked as well: a writer that returns early after an error must
        // also restore the map.
        m_store->exec("create trigger refuse before insert on rdb_streams "
                      "begin select raise(abort, 'refused'); end");
        QList<StreamRow> streams;
        streams << stream(4, 1);
        QVERIFY(!m_store->db()->UpdateStreamList(streams, QString()));
        QCOMPARE(mapSize(), before);
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so the moc output has to be included below, or
// its meta object would not be found at link time.
VELMORA_TEST_MAIN(StationWritersTest)
#include "tst_stationwriters.moc"

#include "ListFixtures.h"
#include "TestMain.h"

#include "browse/models/ChannelLastHeardFilterModel.h"
#include "browse/models/ChannelSearchFilterModel.h"
#include "browse/models/SearchWords.h"
#include "browse/models/StationSearchIndex.h"
#include "store/MemoryCredentialStore.h"
#include "store/SqlConnection.h"
#include "store/StoreSchema.h"

using namespace velmora::test;

namespace
{

QMap<int, QString> indexed(
    const QSqlDatabase &db, const QString &index = QStringLiteral("rdb_channel_search"))
{
    QMap<int, QString> out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("select rowid, searched from ") + index);
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString());
    return out;
}

// The ids the station search lists for `text`, sorted.
QList<int> listedIds(const QString &text)
{
    ModelUnderTest m(FilterManager::SearchChannelGroup);
    m.model->setSearchString(text);
    if (m.listFailed())
        return {-1};
    QList<int> listed = m.ids();
    std::sort(listed.begin(), listed.end());
    return listed;
}

// The ids the search's plain LIKE clause lists for `text` without the index, sorted.
QList<int> plainIds(StoreInstance &store, const QString &text)
{
    ModelUnderTest m(FilterManager::SearchChannelGroup);
    const QString base =
        static_cast<ChannelSearchFilterModel *>(m.model.get())->getListSelectString();
    const QString plainClause = ChannelLastHeardFilterModel::stationLikeClause(text, true);
    QList<int> plain;
    for (const QVariant &id :
        store.column(base + QStringLiteral(" where ") + plainClause + " order by 1"))
        plain << id.toInt();
    return plain;
}

// Opens the store file `path`: its word indexes then hold broadcaster 1 and channel 2 as
// given, and nothing is left noted.
void expectIndexedOnOpening(
    const QString &path, const QString &stationText, const QString &channelText)
{
    MemoryCredentialStore credentials;
    Database reopened(path, &credentials);
    QVERIFY(reopened.isOpen());
    QCOMPARE(indexed(reopened.connection()).value(2), channelText);
    QCOMPARE(
        indexed(reopened.connection(), QStringLiteral("rdb_station_search")).value(1), stationText);
    QSqlQuery q(reopened.connection());
    QVERIFY(q.exec("select count(*) from rdb_search_pending"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

} // namespace

// The station search's word index: kept in step with the catalogue by the catalogue writers,
// rows written otherwise noted by the store's triggers and indexed when the store opens, built
// for stores that had none, and never changing what the search lists.
class SearchIndexTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        fillSearchCatalogue(m_store->db());
    }

    // The catalogue writers index what they write before they commit: the search finds a
    // broadcaster under its new name at once, and only a row written by a plain statement (the
    // fixture's description of channel 103) waits, noted, for the next opening.
    void catalogueWritersIndexAtOnce()
    {
        auto noted = [this](int kind) {
            QList<int> out;
            for (const QVariant &id : m_store->column(
                     "select id from rdb_search_pending where kind = ? order by id", {kind}))
                out << id.toInt();
            return out;
        };
        QCOMPARE(noted(0), QList<int>({103}));
        QCOMPARE(noted(1), QList<int>());
        QCOMPARE(
            indexed(m_store->db()->connection()).value(104), QString::fromUtf8("Gr\u00fcn FM | d"));
        QCOMPARE(indexed(m_store->db()->connection(), QStringLiteral("rdb_station_search")).keys(),
            QList<int>({1010, 1020, 1030, 1040, 1050}));

        auto rename = [this](const QString &name) {
            BroadcasterRow s;
            s.id = 1020;
            s.name = name;
            s.typ_id = 7;
            s.land_id = 6;
            return m_store->db()->UpdateSenderList({s}, QString());
        };
        QVERIFY(rename(QStringLiteral("Fels Funk")));
        QCOMPARE(
            indexed(m_store->db()->connection(), QStringLiteral("rdb_station_search")).value(1020),
            QStringLiteral("Fels Funk"));
        QCOMPARE(noted(1), QList<int>());
        QCOMPARE(listedIds(QStringLiteral("fels")), QList<int>({102}));
        QVERIFY(rename(QStringLiteral("Rock Radio")));
        QCOMPARE(listedIds(QStringLiteral("fels")), QList<int>());
    }

    void openingIndexesTheNotedRows()
    {
        TempDatabase file;
        MemoryCredentialStore credentials;
        {
            Database db(file.path(), &credentials);
            QVERIFY(db.isOpen());
            QSqlQuery q(db.connection());
            QVERIFY(q.exec("insert into rdb_stations (id, name) values (1, 'Neu Funk')"));
            QVERIFY(q.exec("insert into rdb_channels (id, station_id, name, description, "
                           "changetime) values (2, 1, 'Neu', 'heute', '')"));
            // Written again unchanged: nothing more to note.
            QVERIFY(q.exec("update rdb_channels set name = 'Neu' where id = 2"));
            QVERIFY(q.exec("select count(*) from rdb_search_pending"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 2);
            QVERIFY(indexed(db.connection()).isEmpty());
        }
        expectIndexedOnOpening(
            file.path(), QStringLiteral("Neu Funk"), QStringLiteral("Neu | heute"));
    }

    void sameStationsAsThePlainClause_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text :
            {"rock", "radio rock", "Rockl", "deutsch", "privat", "oester", "schlager",
                "\xc3\xbc"
                "berall",
                "GR\xc3\x9cN", "roc%nd", "r_ck", "funk d", "englisch pop", "nichts da", "'quote",
                "ckig"}) {
            QTest::newRow(text) << QString::fromUtf8(text);
        }
    }
    void sameStationsAsThePlainClause()
    {
        QFETCH(QString, text);
        QCOMPARE(listedIds(text), plainIds(*m_store, text));
        // Long words without wildcards are narrowed by the index.
        ModelUnderTest m(FilterManager::SearchChannelGroup);
        m.model->setSearchString(text);
        const QStringList words = SearchWords::words(text);
        const bool anyLong =
            std::any_of(words.begin(), words.end(), [](const QString &w) { return w.size() >= 3; });
        QCOMPARE(m.model->likeClause().contains(QStringLiteral("rdb_channel_search")), anyLong);
    }

    void anOlderStoreGainsTheIndex()
    {
        TempDatabase file;
        {
            QSqlDatabase db = SqlConnection::open(QStringLiteral("older"), file.path());
            QSqlQuery q(db);
            for (const QString &statement : StoreSchema::createStatements()) {
                if (!statement.contains(QLatin1String("_search")))
                    QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
            }
            QVERIFY(q.exec("insert into rdb_stations (id, name) values (1, 'Alt Funk')"));
            QVERIFY(q.exec("insert into rdb_channels (id, station_id, name, description, "
                           "changetime) values (2, 1, 'Alt', 'frueher', '')"));
            QVERIFY(
                q.exec("select count(*) from sqlite_master where name in ('rdb_channel_search', "
                       "'rdb_station_search')"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        expectIndexedOnOpening(
            file.path(), QStringLiteral("Alt Funk"), QStringLiteral("Alt | frueher"));
    }

    // The same searches on rows the index holds (written before an index build, as every row
    // is after a restart): only there does the index narrow, so only there can it lose a hit.
    // Some names hold what a search text makes hard: a word that grows in capitals, a "%", a
    // "_". Runs last: it renames rows of the catalogue.
    void indexedRowsListWhatTheClauseLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        const QList<int> none;
        QTest::newRow("sharp s, found in capitals")
            << QString::fromUtf8("gr\u00fc\u00dfe") << QList<int> {104};
        QTest::newRow("capitals as written")
            << QString::fromUtf8("GR\u00dcSSE") << QList<int> {104};
        QTest::newRow("umlaut in capitals")
            << QString::fromUtf8("\u00dcBERALL") << QList<int> {103};
        QTest::newRow("plain word, genre too") << "rock" << QList<int> {102, 103, 104};
        QTest::newRow("channel description") << "rockig" << QList<int> {103};
        QTest::newRow("percent alone") << "%" << QList<int> {103};
        QTest::newRow("percent in a word") << "100%" << QList<int> {103};
        QTest::newRow("percent as a wildcard") << "j%r" << none;
        QTest::newRow("underscore alone") << "_" << QList<int> {101};
        QTest::newRow("underscore as a wildcard") << "liv_" << none;
        QTest::newRow("underscore in a word") << "live_eins" << QList<int> {101};
    }
    void indexedRowsListWhatTheClauseLists()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        static bool built = false;
        if (!built) {
            QVERIFY(m_store->exec(QString::fromUtf8(
                "update rdb_stations set name = 'GR\u00dcSSE AUS WIEN' where id = 1040")));
            QVERIFY(m_store->exec("update rdb_channels set name = 'Schlager 100%' where id = 103"));
            QVERIFY(m_store->exec("update rdb_channels set name = 'Live_Eins' where id = 101"));
            // The index build of a store's opening.
            for (const QString &statement : StoreSchema::createStatements()) {
                if (statement.contains(QLatin1String("search")))
                    QVERIFY(m_store->exec(statement));
            }
            QCOMPARE(m_store->scalar("select count(*) from rdb_search_pending").toInt(), 0);
            QCOMPARE(indexed(m_store->db()->connection()).value(103),
                QStringLiteral("Schlager 100% | rockig"));
            built = true;
        }
        QCOMPARE(listedIds(text), expected);
        QCOMPARE(plainIds(*m_store, text), expected);
    }
};

VELMORA_TEST_MAIN(SearchIndexTest)
#include "tst_searchindex.moc"

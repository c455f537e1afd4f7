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

QMap<int, QString> indexed(const QSqlDatabase &db)
{
    QMap<int, QString> out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("select rowid, searched from rdb_channel_search"));
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString());
    return out;
}

} // namespace

// The station search's word index: kept in step with the catalogue writers by the store's
// triggers, built for stores that had none, and never changing what the search lists.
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

    void writersKeepTheIndexInStep()
    {
        QSqlDatabase db = m_store->db()->connection();
        QMap<int, QString> rows = indexed(db);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.value(102), QStringLiteral("Rockland | Rock Radio | d"));
        QCOMPARE(rows.value(103), QString::fromUtf8("Schlagerwelle | \u00dcBERALL Funk | rockig"));

        // A renamed station renames its channels' entries.
        OwnedList<cSender> stations;
        auto *s = new cSender;
        s->id = 1020;
        s->name = QStringLiteral("Fels Funk");
        s->typ_id = 7;
        s->land_id = 6;
        stations << s;
        QVERIFY(m_store->db()->UpdateSenderList(&stations, QString()));
        QCOMPARE(indexed(db).value(102), QStringLiteral("Rockland | Fels Funk | d"));

        // A channel written before its station gets the station's name when it arrives.
        OwnedList<cChannel> channels;
        auto *c = new cChannel;
        c->id = 106;
        c->station_id = 1060;
        c->name = QStringLiteral("Spaet");
        c->description = QStringLiteral("nachts");
        c->changetime = QStringLiteral("20240101000000");
        channels << c;
        QVERIFY(m_store->db()->UpdateChannelList(&channels, QString()));
        QCOMPARE(indexed(db).value(106), QStringLiteral("Spaet |  | nachts"));
        OwnedList<cSender> late;
        auto *l = new cSender;
        l->id = 1060;
        l->name = QStringLiteral("Nachtfunk");
        late << l;
        QVERIFY(m_store->db()->UpdateSenderList(&late, QString()));
        QCOMPARE(indexed(db).value(106), QStringLiteral("Spaet | Nachtfunk | nachts"));

        // Deleted channels leave the index.
        QVERIFY(m_store->db()->UpdateChannelList(nullptr, QStringLiteral("106")));
        QVERIFY(!indexed(db).contains(106));
        QCOMPARE(indexed(db).size(), 5);

        // Restore the fixture's name.
        s = new cSender;
        s->id = 1020;
        s->name = QStringLiteral("Rock Radio");
        s->typ_id = 7;
        s->land_id = 6;
        OwnedList<cSender> back;
        back << s;
        QVERIFY(m_store->db()->UpdateSenderList(&back, QString()));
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
        ModelUnderTest m(FilterManager::SearchChannelGroup);
        m.model->setSearchString(text);
        QVERIFY(!m.listFailed());
        QList<int> listed = m.ids();
        std::sort(listed.begin(), listed.end());

        const QString base =
            static_cast<ChannelSearchFilterModel *>(m.model.get())->getListSelectString();
        const QString plainClause = ChannelLastHeardFilterModel::stationLikeClause(text, true);
        QList<int> plain;
        for (const QVariant &id :
            m_store->column(base + QStringLiteral(" where ") + plainClause + " order by 1"))
            plain << id.toInt();
        QCOMPARE(listed, plain);
        // Long words without wildcards are narrowed by the index.
        const QStringList words = SearchWords::words(text);
        const bool anyLong = std::any_of(words.begin(), words.end(), [](const QString &w) {
            return w.size() >= 3 && !w.contains('%') && !w.contains('_');
        });
        QCOMPARE(m.model->likeClause().contains(QStringLiteral("rdb_channel_search")), anyLong);
    }

    void anOlderStoreGainsTheIndex()
    {
        TempDatabase file;
        {
            QSqlDatabase db = SqlConnection::open(QStringLiteral("older"), file.path());
            QSqlQuery q(db);
            for (const QString &statement : StoreSchema::createStatements()) {
                if (!statement.contains(QLatin1String("rdb_channel_search")))
                    QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
            }
            QVERIFY(q.exec("insert into rdb_stations (id, name) values (1, 'Alt Funk')"));
            QVERIFY(q.exec("insert into rdb_channels (id, station_id, name, description, "
                           "changetime) values (2, 1, 'Alt', 'frueher', '')"));
            QVERIFY(q.exec("select count(*) from sqlite_master where name like "
                           "'rdb_channel_search%'"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        MemoryCredentialStore credentials;
        Database reopened(file.path(), &credentials);
        QVERIFY(reopened.isOpen());
        QCOMPARE(
            indexed(reopened.connection()).value(2), QStringLiteral("Alt | Alt Funk | frueher"));
    }
};

VELMORA_TEST_MAIN(SearchIndexTest)
#include "tst_searchindex.moc"

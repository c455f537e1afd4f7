/*
 * Crosses each filter group with a list of awkward search texts and runs the resulting selects
 * against a filled store. Two fresh models get the same click per row, one then the awkward text
 * and the other x repeated to the same length, which serves as the pattern for the first. Store
 * and skin hooks are set up once and shared by all rows, which works because no row may alter the
 * store.
 */
#include "ListFixtures.h"
#include "TestMain.h"

#include "browse/models/BroadcastMyFilterModel.h"
#include "browse/models/BroadcastProgramTipFilterModel.h"
#include "browse/models/StatementSplitter.h"

using namespace velmora::test;

// Whatever is typed into the search line of any list, it stays a search word: every model's
// list and tree selects keep their form, run without error and change nothing in the store.
class HostileSearchTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    std::unique_ptr<SkinHooks> m_hooks;

    static QStringList hostileTexts()
    {
        // The texts aim at different steps: quotes end an SQL literal, ; and ## are the separators
        // StatementSplitter is asked to cut at, %1 is a QString::arg marker, % and _ are LIKE
        // wildcards. QString keeps the leading NUL because it stores its length.
        return {QStringLiteral("'"), QStringLiteral("';--"), QStringLiteral("a;b"),
            QStringLiteral("##SEQ##x"), QStringLiteral("##x##DELETE/**/FROM/**/rdb_channels##"),
            QStringLiteral("%1"), QStringLiteral("1live"), QStringLiteral("%"), QStringLiteral("_"),
            QString(QChar(0)) + QStringLiteral("Rock"), QString(5000, QLatin1Char('x')),
            QStringLiteral("x' or '1'='1"), QStringLiteral("\")); drop table rdb_channels; --")};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        Database *db = m_store->db();
        fillSearchCatalogue(db);
        fillBroadcastGenres(db);
        const int a = addBroadcast(db, "Konzert", 101, 21, localStart(0), cSendung::Planned);
        const int b = addBroadcast(db, "Konzert", 101, 21, localStart(1), cSendung::Recorded);
        QVERIFY(a && b);
        linkToRule(*m_store, 7, {a, b});
        QVERIFY(addCloudRecording(*m_store, 1, "Wolke", 22, localStart(2), 4));
        QVERIFY(addCloudRecording(*m_store, 2, "Wolke", 22, localStart(-2), 6));

        m_hooks = std::make_unique<SkinHooks>();
        m_hooks->parameters.insert("channel_list", "101,102");
        // The podcast select ends in where 1, so it is valid alone and can still take an and
        // condition.
        m_hooks->skinSelects = {
            {FilterManager::SkinDependSearchChannelGroup,
                "select rdb_channels.id as id from rdb_channels join rdb_stations on "
                "rdb_stations.id = rdb_channels.station_id "},
            {FilterManager::SkinDependFavoriteChannelGroup,
                "select rdb_channels.id as id, rdb_stations.name as stat_name, "
                "rdb_channels.name as ch_name, 0 as seq from rdb_channels join rdb_stations on "
                "rdb_stations.id = rdb_channels.station_id "},
            {FilterManager::SkinDependMyBroadcastGroup,
                BroadcastMyFilterModel().getListSelectString()},
            {FilterManager::SkinDependProgramTipBroadcastGroup,
                BroadcastProgramTipFilterModel().getListSelectString()},
            {FilterManager::SkinDependSearchPodcastsGroup, "select id from pdb_podcasts where 1 "},
        };
    }
    void cleanupTestCase() { m_hooks.reset(); }

    void everyModelKeepsEveryWordAWord_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("text");
        // Groups run from 1 to GroupCount inclusive. Rows are named by index since a text may be
        // 5000 characters long or hold a NUL: group 3, text 7 is the % in group 3.
        for (int group = 1; group <= FilterManager::GroupCount; ++group) {
            const QStringList texts = hostileTexts();
            for (qsizetype i = 0; i < texts.size(); ++i) {
                QTest::addRow("group %d, text %d", group, int(i)) << group << texts.at(i);
            }
        }
    }
    void everyModelKeepsEveryWordAWord()
    {
        QFETCH(int, group);
        QFETCH(QString, text);
        // Taken before either model exists, so the comparison at the end also covers what the
        // models run while they are built.
        const QByteArray before = storeDigest(m_store->db()->connection());

        // The same model with a harmless word of the same length, for the form.
        ModelUnderTest benign {FilterManager::Group(group)};
        benign.click("0");
        benign.model->setSearchString(QString(text.size(), QLatin1Char('x')));
        const QString plain = benign.model->currentListModelSelect();

        ModelUnderTest m {FilterManager::Group(group)};
        m.click("0");
        m.model->setSearchString(text);
        const QString select = m.model->currentListModelSelect();
        for (const QString &separator : {QStringLiteral(";"), QStringLiteral("##")}) {
            // Only the number of pieces is compared, as the words differ. For a;b the pattern word
            // is xxx, so a cut at the typed ; would give one piece more than plain has.
            QCOMPARE(StatementSplitter::split(select, separator).size(),
                StatementSplitter::split(plain, separator).size());
        }
        QVERIFY2(!m.listFailed(), qPrintable(m.list->lastError().text()));
        // Without a single select emitted, the error check above would have nothing to report.
        QVERIFY(!m.selects.isEmpty());
        if (!m.model->treeSelect().isEmpty()) {
            QSqlQuery tree(m_store->db()->connection());
            QVERIFY2(tree.exec(m.model->treeSelect()), qPrintable(tree.lastError().text()));
        }
        QCOMPARE(storeDigest(m_store->db()->connection()), before);
    }
};

VELMORA_TEST_MAIN(HostileSearchTest)
#include "tst_hostilesearch.moc"

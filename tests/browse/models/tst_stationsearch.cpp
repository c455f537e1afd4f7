#include "ListFixtures.h"
#include "TestMain.h"

#include "browse/models/ChannelLastHeardFilterModel.h"
#include "browse/models/ChannelSearchFilterModel.h"
#include "browse/models/ListModelSelect.h"
#include "browse/models/StatementSplitter.h"

using namespace velmora::test;

// The station search on a real store: what a sequence of clicks leaves at the top of the tree
// and in the list, when the relevance sequence starts, and in which order it lists.
class StationSearchTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    std::unique_ptr<ModelUnderTest> m_m;

    // Whether the last short text's list read the kept ordered rows (1) or read them anew (0).
    int gate() const { return m_store->scalar("select ok from temp._temp_order_gate").toInt(); }

    QString base() const
    {
        return static_cast<ChannelSearchFilterModel *>(m_m->model.get())->getListSelectString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        fillSearchCatalogue(m_store->db());
    }
    void init() { m_m = std::make_unique<ModelUnderTest>(FilterManager::SearchChannelGroup); }
    void cleanup() { m_m.reset(); }

    void startsWithTheFourCategoriesAndEveryStation()
    {
        QCOMPARE(m_m->names(),
            QStringList({"TEXT_FILTER_GENRE", "TEXT_FILTER_COUNTRY", "TEXT_FILTER_LANGUAGE",
                "TEXT_FILTER_TYPE"}));
        QCOMPARE(m_m->model->currentRow(), -1);
        // Every station in the order of the names, read from the ordered rows kept for typing.
        const ListModelSelect parsed = ListModelSelect::parse(m_m->model->currentListModelSelect());
        QVERIFY(parsed.isSequence);
        QCOMPARE(parsed.steps.last().statement,
            QStringLiteral("select id from temp._temp_order as h order by rowid"));
        // Channel 105 has no stream of format 3.
        QCOMPARE(m_m->ids(), QList<int>({101, 104, 102, 103}));
    }

    void clickSequences_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("root");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QList<int>>("stations");
        const QStringList categories = {
            "TEXT_FILTER_GENRE", "TEXT_FILTER_COUNTRY", "TEXT_FILTER_LANGUAGE", "TEXT_FILTER_TYPE"};
        auto with = [&](int position, const QString &name) {
            QStringList out = categories;
            out[position] = name;
            return out;
        };
        QTest::newRow("open genre: groups of stations with streams")
            << QStringList({"0"}) << categories << QStringList({"Pop", "Rock"})
            << QList<int>({101, 104, 102, 103});
        QTest::newRow("genre group: itself and its members")
            << QStringList({"0", "0/0"}) << with(0, "Pop") << QStringList({"Schlager"})
            << QList<int>({101, 103});
        QTest::newRow("genre member") << QStringList({"0", "0/0", "0/0"}) << with(0, "Schlager")
                                      << QStringList() << QList<int>({103});
        QTest::newRow("member's all cell: the group returns")
            << QStringList({"0", "0/0", "0/0", "0:1"}) << with(0, "Pop")
            << QStringList({"Schlager"}) << QList<int>({101, 103});
        QTest::newRow("group's all cell: the category returns")
            << QStringList({"0", "0/0", "0/0", "0:1", "0:1"}) << categories
            << QStringList({"Pop", "Rock"}) << QList<int>({101, 104, 102, 103});
        QTest::newRow("language") << QStringList({"2", "2/1"}) << with(2, "Englisch")
                                  << QStringList() << QList<int>({102});
        QTest::newRow("a language narrows the genre groups")
            << QStringList({"2", "2/1", "0"}) << with(2, "Englisch") << QStringList({"Rock"})
            << QList<int>({102});
        QTest::newRow("country group, then its member")
            << QStringList({"1", "1/0", "1/1"}) << with(1, "Oesterreich") << QStringList()
            << QList<int>({102});
        QTest::newRow("a country member narrows the genre groups")
            << QStringList({"1", "1/0", "1/1", "0"}) << with(1, "Oesterreich")
            << QStringList({"Rock"}) << QList<int>({102});
        QTest::newRow("station types sorted without umlauts")
            << QStringList({"3"}) << categories << QStringList({"Oeffentlich", "Privatsender"})
            << QList<int>({101, 104, 102, 103});
        QTest::newRow("type and genre together")
            << QStringList({"3", "3/1", "0", "0/1"})
            << QStringList({"Rock", "TEXT_FILTER_COUNTRY", "TEXT_FILTER_LANGUAGE", "Privatsender"})
            << QStringList() << QList<int>({104, 102});
    }
    void clickSequences()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, root);
        QFETCH(QStringList, values);
        QFETCH(QList<int>, stations);
        for (const QString &cell : clicks) {
            m_m->click(cell);
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(m_m->names(), root);
        QCOMPARE(m_m->names(m_m->model->currentRow()), values);
        QVERIFY(!m_m->listFailed());
        QCOMPARE(m_m->ids(), stations);
    }

    void searchThresholds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("chooseLanguage");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("scoredSelects");
        QTest::newRow("blanks only: the kept ordered list") << "   " << false << "ordered" << 0;
        QTest::newRow("blanks with a language: the two whole-text scores")
            << "   " << true << "sequence" << 2;
        QTest::newRow("two letters: the kept ordered list, tested")
            << "ro" << false << "where" << 0;
        QTest::newRow("three letters: relevance") << "roc" << false << "sequence" << 9;
        QTest::newRow("two words") << "rock radio" << false << "sequence" << 15;
    }
    void searchThresholds()
    {
        QFETCH(QString, text);
        QFETCH(bool, chooseLanguage);
        QFETCH(QString, form);
        QFETCH(int, scoredSelects);
        if (chooseLanguage) {
            m_m->click("2");
            m_m->click("2/0");
        }
        m_m->model->setSearchString(text);
        const QString select = m_m->model->currentListModelSelect();
        const ListModelSelect parsed = ListModelSelect::parse(select);
        if (form == QLatin1String("ordered") || form == QLatin1String("where")) {
            QVERIFY(parsed.isSequence);
            const QString result = parsed.steps.last().statement;
            QVERIFY(result.startsWith("select id from temp._temp_order as h"));
            QCOMPARE(result.contains(" where "), form == QLatin1String("where"));
            QCOMPARE(select.count("case when "), scoredSelects);
        } else {
            QVERIFY(parsed.isSequence);
            QVERIFY(select.startsWith("##SEQ##drop table if exists temp._temp_table"));
            // The scoring terms: two for the whole text, six per word (three for the
            // broadcaster's name, one for the channel's, two for the genre's), and with words
            // one that leaves the genre links unread when no genre scores.
            QCOMPARE(select.count("case when "), scoredSelects);
        }
        QVERIFY(!m_m->listFailed());
    }

    void relevanceOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("stations");
        // "rock": Rock Radio begins with it (20, and more), Grün FM's genre is it (50 + 2),
        // channel 103 only has it in its description (no score: last).
        QTest::newRow("scored first, unscored last") << "rock" << QList<int>({102, 104, 103});
        QTest::newRow("both words") << "rock radio" << QList<int>({102});
        QTest::newRow("lower umlaut finds the upper one")
            << QString::fromUtf8("\u00fcberall") << QList<int>({103});
        QTest::newRow("upper umlaut finds the lower one")
            << QString::fromUtf8("GR\u00dcN") << QList<int>({104});
    }
    void relevanceOrder()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, stations);
        const QByteArray before = storeDigest(m_store->db()->connection());
        m_m->model->setSearchString(text);
        QVERIFY(ListModelSelect::parse(m_m->selects.last()).isSequence);
        QVERIFY2(!m_m->listFailed(), qPrintable(m_m->list->lastError().text()));
        QCOMPARE(m_m->ids(), stations);
        // The scores live in the connection's temporary table: the store file is untouched.
        QCOMPARE(storeDigest(m_store->db()->connection()), before);
        QCOMPARE(
            m_store->scalar("select count(*) from sqlite_master where name like '%temp_table%'")
                .toInt(),
            0);
        QCOMPARE(m_store
                     ->scalar("select count(*) from temp.sqlite_master where name = "
                              "'_temp_table'")
                     .toInt(),
            1);
    }

    // Each listed channel's points, worked out by hand: the whole text in the broadcaster's
    // name 10 (equal +10); per word in it 5, at its start +20, then equal +10 or followed by a
    // blank +7; in the channel's name 4; per linked genre holding it 2, equal to it +50 (equal
    // compares case and all, LIKE does not).
    void scores_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("points");
        QTest::newRow("one word") << "rock"
                                  << "102:48 103:0 104:2";
        QTest::newRow("the genre's own spelling") << "Rock"
                                                  << "102:98 103:0 104:52";
        QTest::newRow("two words, the text itself nowhere") << "radio rock"
                                                            << "102:43";
        QTest::newRow("a word equal to a channel's name") << "live"
                                                          << "101:4";
        QTest::newRow("the text equal to the broadcaster's name") << "Rock Radio"
                                                                  << "102:113";
        QTest::newRow("no genre scores, equal compares case") << "natur"
                                                              << "104:35";
    }
    void scores()
    {
        QFETCH(QString, text);
        QFETCH(QString, points);
        m_m->model->setSearchString(text);
        QVERIFY2(!m_m->listFailed(), qPrintable(m_m->list->lastError().text()));
        QStringList got;
        for (const QVariant &row : m_store->column(
                 QStringLiteral("select id || ':' || relevanz from temp._temp_table order by id")))
            got << row.toString();
        QCOMPARE(got.join(QLatin1Char(' ')), points);
    }

    // Texts too short to score list what the plain select lists, in its order: every channel
    // of the base select meeting the chosen values and the text, ordered by the broadcaster's and
    // the channel's names.
    void shortTextsListAsThePlainSelect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        for (const char *text :
            {"", "r", "ro", "o", "RA", "\xc3\xbc", "\xc3\x9c", "%", "_", "x", "'", "d"}) {
            QTest::newRow(text) << QString::fromUtf8(text) << QString();
            QTest::newRow(QByteArray(text) + " with a language")
                << QString::fromUtf8(text) << QStringLiteral("2/0");
        }
    }
    void shortTextsListAsThePlainSelect()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        if (!language.isEmpty()) {
            m_m->click("2");
            m_m->click(language);
        }
        m_m->model->setSearchString(text);
        QVERIFY2(!m_m->listFailed(), qPrintable(m_m->list->lastError().text()));
        QStringList conditions;
        if (!language.isEmpty())
            conditions << "rdb_channels.id in ( select channel_id from relation_channel_sprachen "
                          "where sprachen_id = 9 )";
        const QString like = ChannelLastHeardFilterModel::stationLikeClause(text, true);
        if (!like.isEmpty())
            conditions << like;
        QList<int> plain;
        for (const QVariant &id : m_store->column(base() +
                 (conditions.isEmpty()
                         ? QString()
                         : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "))) +
                 " order by rdb_stations.name collate NOCASE,rdb_channels.name collate NOCASE"))
            plain << id.toInt();
        QCOMPARE(m_m->ids(), plain);
    }

    // The kept order is the store's: a broadcaster renamed by the catalogue writer moves in the
    // list at the next keystroke, and another list's rows are never taken for this one's.
    void keptOrderFollowsTheStore()
    {
        m_m->model->setSearchString(QStringLiteral("r"));
        QCOMPARE(m_m->ids(), QList<int>({101, 104, 102, 103}));
        m_m->model->setSearchString(QStringLiteral("ra"));
        QCOMPARE(gate(), 1);
        auto rename = [this](int id, const QString &name, int type, int country) {
            BroadcasterRow s;
            s.id = id;
            s.name = name;
            s.typ_id = type;
            s.land_id = country;
            return m_store->db()->UpdateSenderList({s}, QString());
        };
        QVERIFY(rename(1040, QStringLiteral("Alpen Natur"), 7, 5));
        m_m->model->setSearchString(QStringLiteral("r"));
        QCOMPARE(gate(), 0);
        QCOMPARE(m_m->ids(), QList<int>({104, 101, 102, 103}));
        // The language's list keeps rows of its own.
        m_m->click("2");
        m_m->click("2/1");
        QCOMPARE(gate(), 0);
        QCOMPARE(m_m->ids(), QList<int>({102}));
        QVERIFY(rename(1040, QStringLiteral("Natur"), 7, 5));
    }

    void searchWhileCategoryOpenReloadsIt()
    {
        m_m->click("0");
        m_m->model->setSearchString(QStringLiteral("englisch"));
        QCOMPARE(m_m->model->currentRow(), 0);
        QCOMPARE(m_m->names(0), QStringList({"Rock"}));
        // A click on the open category closes it: a new text then leaves the lists empty.
        m_m->click("0");
        m_m->model->setSearchString(QStringLiteral("deutsch"));
        QCOMPARE(m_m->model->currentRow(), -1);
        QCOMPARE(m_m->names(0), QStringList());
        QCOMPARE(m_m->ids(), QList<int>({101, 104, 103}));
    }

    void equalSelectsAreEmittedOnce()
    {
        m_m->model->setSearchString(QStringLiteral("ro"));
        const int emitted = m_m->selects.size();
        m_m->model->setSearchString(QStringLiteral("ro"));
        QCOMPARE(m_m->selects.size(), emitted);
        m_m->click("1");
        m_m->model->modelChanged();
        QCOMPARE(m_m->selects.size(), emitted + 1);
    }

    void skinDependWithoutSelectListsNothing()
    {
        SkinHooks hooks;
        ModelUnderTest skin(FilterManager::SkinDependSearchChannelGroup);
        skin.model->setSearchString(QStringLiteral("rock"));
        skin.click("0");
        QCOMPARE(skin.selects.last(), AbstractFilterModel::emptySelect());
        QVERIFY(!skin.listFailed());
        QCOMPARE(skin.ids(), QList<int>());
        QCOMPARE(skin.names(0), QStringList());

        hooks.skinSelects.insert(FilterManager::SkinDependSearchChannelGroup,
            QStringLiteral("select rdb_channels.id as id from rdb_channels join rdb_stations on "
                           "rdb_stations.id = rdb_channels.station_id "));
        skin.model->setSearchString(QStringLiteral("funk"));
        QVERIFY(!skin.listFailed());
        QCOMPARE(skin.ids(), QList<int>({103}));

        // Typing on over the skin's select narrows to the kept hits as well.
        skin.model->setSearchString(QStringLiteral("rock"));
        QCOMPARE(skin.ids(), QList<int>({102, 104, 103}));
        skin.model->setSearchString(QStringLiteral("rock ra"));
        QVERIFY(!skin.listFailed());
        QCOMPARE(m_store->scalar("select ok from temp._temp_hits_gate").toInt(), 1);
        // ("ÜBERALL" holds "ra" too.)
        QCOMPARE(skin.ids(), QList<int>({102, 103}));
        QVERIFY(m_store->exec(QStringLiteral("drop table if exists temp._temp_hits_state")));
        skin.list->setQuery(
            skin.model->currentListModelSelect(), FilterManager::SkinDependSearchChannelGroup);
        QCOMPARE(m_store->scalar("select ok from temp._temp_hits_gate").toInt(), 0);
        QCOMPARE(skin.ids(), QList<int>({102, 103}));
    }
};

VELMORA_TEST_MAIN(StationSearchTest)
#include "tst_stationsearch.moc"

/*
 * Feeds query texts to a ListModel and checks the rows, signals, episode lists and spoken texts
 * that come out. One store, filled in initTestCase(), serves the whole run, while init() and
 * cleanup() give each test a new model with a model tester attached. A text goes in through
 * setQuery() together with a group, and the model takes it when that group is the one set by
 * setGroup(), so the group has to be set first. Tests that add broadcasts, recordings or extra
 * episodes delete them again, because later tests read the same tables.
 */
#include "ModelsTestKit.h"
#include "TestMain.h"

#include "browse/models/ListModel.h"
#include "recording/cSendung.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

using namespace velmora::test;

namespace
{

// The group set on every new model. Its number is 6, which is why the signal test expects "empty
// 6" and the station row of the spoken descriptions uses 6.
const FilterManager::Group kStations = FilterManager::LastHeardChannelGroup;

// Reads the ids behind one row through EpisodesRole. An invalid value and a valid empty list both
// come back as an empty list here, so a test that must tell them apart checks isValid() on the
// data itself.
QList<int> episodes(const ListModel &list, int row)
{
    QList<int> out;
    const QVariant value = list.data(list.index(row, 0), ListModel::EpisodesRole);
    for (const QVariant &id : value.toList())
        out << id.toInt();
    return out;
}

} // namespace

// The result list: which texts it runs, how it runs the three forms, the lazily read episode
// lists and what it tells the filter pane.
class ListModelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    // Members are destroyed in reverse order, so the tester goes before the list it watches and
    // the list before the store.
    std::unique_ptr<ListModel> m_list;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

private Q_SLOTS:
    void initTestCase()
    {
        // The models built in init() are not handed a store, so it is created here, ahead of the
        // first of them.
        m_store = std::make_unique<StoreInstance>();
        fillLastHeardCatalogue(m_store->db());
        // A table of the test's own for the episode select: channel 101 has two episodes, 103 has
        // one and 102 has none, which covers the filled and the empty case.
        QVERIFY(
            m_store->exec(QStringLiteral("create table episodes (list_id int, episode_id int)")));
        QVERIFY(m_store->exec(
            QStringLiteral("insert into episodes values (101, 1), (101, 2), (103, 3)")));
    }

    void init()
    {
        m_list = std::make_unique<ListModel>();
        // Needed before any query: a text given for a group other than the model's own is dropped
        // without a signal.
        m_list->setGroup(kStations);
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        // The tester holds a plain pointer to the model and is connected to it, so it has to go
        // first.
        m_tester.reset();
        m_list.reset();
    }

    // A text with a single select gives rows but no episode select. The four rows must be complete
    // as soon as setQuery() returns, with nothing left for fetchMore(), because the count signal
    // reports them as the whole result.
    void plainSelectFetchesEveryRow()
    {
        QSignalSpy counts(m_list.get(), &ListModel::newResultCount);
        QSignalSpy empties(m_list.get(), &ListModel::emptyResult);
        m_list->setQuery(
            QStringLiteral("select id from rdb_recent_sender order by position desc Limit 50"),
            kStations);
        QCOMPARE(listIds(*m_list), QList<int>({104, 103, 102, 101}));
        QVERIFY(!m_list->canFetchMore());
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.at(0).at(0).toInt(), 4);
        QCOMPARE(empties.count(), 0);
        QCOMPARE(episodes(*m_list, 2), QList<int>());
        // Without an episode select the role still answers with a valid, empty list. The
        // comparison above would also pass for an invalid value.
        QVERIFY(m_list->data(m_list->index(2, 0), ListModel::EpisodesRole).isValid());
    }

    void textOfAnotherGroupIsIgnored()
    {
        m_list->setQuery(QStringLiteral("select id from rdb_channels"), kStations);
        // The spies start after the first query, so they count only what the second one causes.
        QSignalSpy counts(m_list.get(), &ListModel::newResultCount);
        QSignalSpy resets(m_list.get(), &QAbstractItemModel::modelReset);
        // Had this text been run, the list would hold one row. The five channels still being there
        // shows that it was dropped before touching the model.
        m_list->setQuery(QStringLiteral("select 1"), FilterManager::TopChannelGroup);
        QCOMPARE(counts.count(), 0);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(m_list->rowCount(), 5);
    }

    // The part after the semicolon is kept as the episode select and run with the row's id in
    // place of the "?". Rows 0, 1 and 2 are channels 101, 102 and 103, giving {1, 2}, an empty
    // list and {3}.
    void episodeListsAreReadOncePerRowUntilTheNextSelect()
    {
        const QString text =
            QStringLiteral("select id from rdb_channels order by id;"
                           "select episode_id from episodes where list_id = ? order by episode_id");
        m_list->setQuery(text, kStations);
        QCOMPARE(m_list->episodeSelect(),
            QStringLiteral(
                "select episode_id from episodes where list_id = ? order by episode_id"));
        QCOMPARE(episodes(*m_list, 0), QList<int>({1, 2}));
        QCOMPARE(episodes(*m_list, 2), QList<int>({3}));
        QCOMPARE(episodes(*m_list, 1), QList<int>());
        // Row 0 has been read already, so the new episode 9 must stay unseen until the next
        // setQuery().
        QVERIFY(m_store->exec(QStringLiteral("insert into episodes values (101, 9)")));
        QCOMPARE(episodes(*m_list, 0), QList<int>({1, 2})); // kept
        // The text is unchanged, yet it has to run again and drop the kept lists; a shortcut for
        // equal texts would leave episode 9 out.
        m_list->setQuery(text, kStations);
        QCOMPARE(episodes(*m_list, 0), QList<int>({1, 2, 9}));
        QVERIFY(m_store->exec(QStringLiteral("delete from episodes where episode_id = 9")));
        // Row 9 lies beyond the five rows, so the answer is an invalid value, unlike the valid
        // empty list of a row without episodes.
        QVERIFY(!m_list->data(m_list->index(9, 0), ListModel::EpisodesRole).isValid());
    }

    // The two selects fail independently: an error in the episode select leaves the five rows
    // standing and shows only as an empty list when a row is asked for.
    void failingEpisodeSelectGivesAnEmptyList()
    {
        m_list->setQuery(
            QStringLiteral("select id from rdb_channels;select nothing from nowhere"), kStations);
        QCOMPARE(m_list->rowCount(), 5);
        QCOMPARE(episodes(*m_list, 0), QList<int>());
    }

    // The second step is not SQL and fails, but the third must still run, since the result reads
    // the table it creates. That table is a temporary one, visible only on the connection that
    // made it, so steps and result have to share a connection. Of the channels 101 to 105 the
    // condition "id > 102" leaves three.
    void sequenceRunsEveryStepThenTheResult()
    {
        QSignalSpy counts(m_list.get(), &ListModel::newResultCount);
        QSignalSpy resets(m_list.get(), &QAbstractItemModel::modelReset);
        m_list->setQuery(
            QStringLiteral("##SEQ##drop table if exists _step_table"
                           "##SEQ##this is no statement"
                           "##SEQ##create temp table _step_table as select id from rdb_channels "
                           "where id > 102"
                           "##RESULT##select id from _step_table order by id desc"),
            kStations);
        QCOMPARE(listIds(*m_list), QList<int>({105, 104, 103}));
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.at(0).at(0).toInt(), 3);
        // Only the result reset the view.
        QCOMPARE(resets.count(), 1);
    }

    void sequenceWithoutResultIsEmpty()
    {
        // Fills the list first, so that the zero rows below prove a clearing and not just an
        // untouched new model.
        m_list->setQuery(QStringLiteral("select id from rdb_channels"), kStations);
        QSignalSpy empties(m_list.get(), &ListModel::emptyResult);
        // The step alone would yield one row. Rows come only from the part after ##RESULT##, so
        // here the list is emptied and reports it.
        m_list->setQuery(QStringLiteral("##SEQ##select 1"), kStations);
        QCOMPARE(m_list->rowCount(), 0);
        QCOMPARE(empties.count(), 1);
    }

    // Separators inside quotes belong to the text. Cutting at the quoted semicolon or ##SEQ##
    // would leave broken statements and an error; run whole, the select matches channel 102
    // through its last condition.
    void literalWithSeparatorsRunsAsOneSelect()
    {
        m_list->setQuery(QStringLiteral("select id from rdb_channels where name like '%;%' or "
                                        "name like '%##SEQ##%' or name like '%Rock%'"),
            kStations);
        QVERIFY(!m_list->lastError().isValid());
        QCOMPARE(listIds(*m_list), QList<int>({102}));
        QCOMPARE(m_list->episodeSelect(), QString());
    }

    // Three ways to end up without rows: a select that matches nothing, one that fails and no
    // select at all. They must look the same to the receivers.
    void emptyResultComesBeforeTheCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no rows") << "select id from rdb_channels where id < 0";
        QTest::newRow("failing select") << "select id from no_such_table";
        QTest::newRow("empty text") << "";
    }
    void emptyResultComesBeforeTheCount()
    {
        QFETCH(QString, text);
        // Both signals write into one list because their relative order is what counts; two
        // separate spies would show only how often each one came.
        QStringList order;
        connect(m_list.get(), &ListModel::emptyResult, this, [&](FilterManager::Group group) {
            order << QStringLiteral("empty %1").arg(int(group));
        });
        connect(m_list.get(), &ListModel::newResultCount, this,
            [&](int count) { order << QStringLiteral("count %1").arg(count); });
        m_list->setQuery(text, kStations);
        QCOMPARE(order, QStringList({"empty 6", "count 0"}));
        QCOMPARE(m_list->rowCount(), 0);
    }

    // A loaded picture is announced as one dataChanged over the whole list, here rows 0 to 4, and
    // not for a single row. A picture for another group changes nothing, and no layoutChanged is
    // sent, since the rows keep their places.
    void pictureRepaintsTheRowsOfItsGroup()
    {
        m_list->setQuery(QStringLiteral("select id from rdb_channels"), kStations);
        QSignalSpy changes(m_list.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy layouts(m_list.get(), &QAbstractItemModel::layoutChanged);
        m_list->imageLoaded(
            QStringLiteral("http://pictures/1.png"), FilterManager::TopChannelGroup);
        QCOMPARE(changes.count(), 0);
        m_list->imageLoaded(QStringLiteral("http://pictures/1.png"), kStations);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toModelIndex(), m_list->index(0, 0));
        QCOMPARE(changes.at(0).at(1).toModelIndex(), m_list->index(4, 0));
        QCOMPARE(layouts.count(), 0);
    }

    // Walks one broadcast through its states: status 1 counts as programmed, status 2 as a
    // recording, and neither counts as both. The first two checks need empty tables, so this test
    // relies on the others having removed their rows.
    void defaultHooksAskTheStore()
    {
        BrowseScreenHooks *hooks = BrowseScreenHooks::current();
        QVERIFY(!hooks->hasProgrammDefined());
        QVERIFY(!hooks->hasRecordings());
        QVERIFY(
            m_store->exec(QStringLiteral("insert into pdb_sendungen (id, status) values (1, 1)")));
        QVERIFY(hooks->hasProgrammDefined());
        QVERIFY(!hooks->hasRecordings());
        QVERIFY(m_store->exec(QStringLiteral("update pdb_sendungen set status = 2 where id = 1")));
        QVERIFY(!hooks->hasProgrammDefined());
        QVERIFY(hooks->hasRecordings());
        // An entry in this table is enough for hasProgrammDefined(), even though the only
        // broadcast now has status 2.
        QVERIFY(m_store->exec(QStringLiteral(
            "insert into pdb_periodical_recording (eintrag_typ, stichwort) values (3, 'x')")));
        QVERIFY(hooks->hasProgrammDefined());
        QVERIFY(m_store->exec(QStringLiteral("delete from pdb_sendungen")));
        QVERIFY(m_store->exec(QStringLiteral("delete from pdb_periodical_recording")));
        QCOMPARE(
            hooks->getSkinDependNaviSelect(FilterManager::SkinDependSearchChannelGroup), QString());
    }

    void spokenBroadcastTitles()
    {
        QVERIFY(m_store->exec(QStringLiteral(
            "insert into pdb_sendungen (id, channel_id, sendung_id, datum, dauer, status, "
            "sendung_name, vorschau_headline) values (50, 104, 7, '2026-01-02T10:00:00', 3600, 0, "
            "'Nachtfahrt', 'Durch die Nacht')")));
        cSendung *broadcast = m_store->db()->GetSendung(50);
        QVERIFY(broadcast);
        // Sets the group before the text, as the model would otherwise drop the query, then
        // returns what the first row says. The same broadcast 50 is spoken differently depending
        // on the group and on whether the row has episodes.
        const auto spoken = [this](FilterManager::Group group, const QString &text) {
            m_list->setGroup(group);
            m_list->setQuery(text, group);
            return m_list->data(m_list->index(0, 0), Qt::AccessibleTextRole).toString();
        };
        // A row with episodes names its station and the broadcast.
        QCOMPARE(spoken(FilterManager::MyBroadcastGroup,
                     QStringLiteral("select 50;select id from pdb_sendungen where id = ?")),
            QString::fromUtf8("TXT_SENDUNG Natur - Grün FM \"Nachtfahrt\""));
        // A programme tip without episodes speaks its headline.
        QCOMPARE(spoken(FilterManager::ProgramTipBroadcastGroup, QStringLiteral("select 50")),
            QStringLiteral("TXT_SENDUNG Durch die Nacht"));
        QCOMPARE(spoken(FilterManager::MyRecordingGroup, QStringLiteral("select 50")),
            QStringLiteral("TXT_AUFNAHME ") + broadcast->GetTitel());
        QVERIFY(m_store->exec(QStringLiteral("delete from pdb_sendungen")));
    }

    // Cloud rows are read from the cloud table: a local broadcast of the same number is another
    // item.
    void spokenCloudRows_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken"); // %1: the cloud recording's title
        QTest::newRow("finished") << int(FilterManager::CloudRecordingGroup)
                                  << QStringLiteral("select 60")
                                  << QStringLiteral("TXT_AUFNAHME %1");
        QTest::newRow("planned") << int(FilterManager::CloudPlannedRecordingGroup)
                                 << QStringLiteral("select 60")
                                 << QStringLiteral("TXT_AUFNAHME %1");
        // The second select finds the cloud row itself, so the row has an episode and is spoken
        // with the quoted name. The inserted cloud row has no channel, and no station is named.
        QTest::newRow("grouped row")
            << int(FilterManager::CloudRecordingGroup)
            << QStringLiteral("select 60;select id from pdb_cloud_recordings where id = ?")
            << QStringLiteral("TXT_AUFNAHME \"Wolkenfahrt\"");
        // Number 61 exists only among the local broadcasts. Speaking "Lokal" would mean the wrong
        // table was read; the general name of the list is expected instead.
        QTest::newRow("only a local namesake")
            << int(FilterManager::CloudRecordingGroup) << QStringLiteral("select 61")
            << QStringLiteral("Aufnahmen");
    }
    void spokenCloudRows()
    {
        QFETCH(int, group);
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        QVERIFY(m_store->exec(QStringLiteral(
            "insert into pdb_sendungen (id, channel_id, sendung_id, datum, dauer, status, "
            "sendung_name) values (60, 104, 7, '2026-01-02T10:00:00', 3600, 2, 'Lokal'), "
            "(61, 104, 7, '2026-01-02T10:00:00', 3600, 2, 'Lokal')")));
        QVERIFY(m_store->exec(
            QStringLiteral("insert into pdb_cloud_recordings (id, status, sendung_id, "
                           "sendung_name) values (60, 6, 0, 'Wolkenfahrt')")));
        cSendung *cloud = m_store->db()->GetCloudSendung(60);
        QVERIFY(cloud);
        m_list->setGroup(FilterManager::Group(group));
        m_list->setQuery(text, FilterManager::Group(group));
        // The spoken text is kept and compared only after the deletes. A failing QCOMPARE leaves
        // the function at once, and the rows left behind would collide with the inserts of the
        // next data row.
        const QString said = m_list->data(m_list->index(0, 0), Qt::AccessibleTextRole).toString();
        QVERIFY(m_store->exec(QStringLiteral("delete from pdb_sendungen")));
        QVERIFY(m_store->exec(QStringLiteral("delete from pdb_cloud_recordings")));
        // Only texts with a placeholder go through arg(), which prints a warning when there is
        // none to replace.
        QCOMPARE(
            said, spoken.contains(QLatin1String("%1")) ? spoken.arg(cloud->GetTitel()) : spoken);
    }

    // The groups are given as plain numbers and cast in the test. Id 999 belongs to no item, so
    // those rows must fall back to the general name of their list, which differs by group.
    void spokenDescriptions_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("station") << 6 << 104
                                 << QString::fromUtf8("TXT_SENDER Natur - Gr\u00fcn FM");
        QTest::newRow("live channel") << 3 << 101 << "TXT_SENDER Eins Radio";
        QTest::newRow("missing station") << 1 << 999 << "Senderliste";
        QTest::newRow("missing broadcast") << 8 << 999 << "Sendungen";
        QTest::newRow("missing search result") << 23 << 999 << "Sendungen";
        QTest::newRow("missing recording") << 15 << 999 << "Aufnahmen";
        QTest::newRow("missing podcast") << 21 << 999 << "Podcasts";
    }
    void spokenDescriptions()
    {
        QFETCH(int, group);
        QFETCH(int, id);
        QFETCH(QString, text);
        m_list->setGroup(FilterManager::Group(group));
        // A select without a table always yields one row with the given id, so a row can exist
        // whose item the store does not know.
        m_list->setQuery(QStringLiteral("select %1").arg(id), FilterManager::Group(group));
        QCOMPARE(m_list->data(m_list->index(0, 0), Qt::AccessibleTextRole).toString(), text);
    }
};

VELMORA_TEST_MAIN(ListModelTest)
#include "tst_listmodel.moc"

#include "ListFixtures.h"
#include "TestMain.h"

#include "browse/models/RecordingFilterModel.h"
#include "browse/models/StatementSplitter.h"

using namespace velmora::test;

// The recording and cloud lists on a real store: series rows, status sets, order, and the
// current category found again by kind and id.
class RecordingListsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    int m_single = 0; // a recording of no rule, whose id is also the series rule's id
    QList<int> m_series; // three recordings of that rule
    int m_unheard = 0;
    int m_running = 0;
    QList<int> m_planned; // planned, latest first as written
    QList<int> m_ready; // cloud recordings in states 6 to 14
    QList<int> m_cloudPlanned; // in states 4, 5, 15, 16

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        Database *db = m_store->db();
        fillSearchCatalogue(db);
        fillBroadcastGenres(db);
        m_single =
            addBroadcast(db, "Einzeln", 101, 22, localStart(-1), cSendung::Recorded, 3600, 0, 1);
        for (int i = 0; i < 3; ++i) {
            m_series << addBroadcast(
                db, "Folge", 102, 21, localStart(-5 + i), cSendung::Recorded, 3600, 0, 1);
        }
        m_unheard = addBroadcast(db, "Neu", 103, 21, localStart(-2), cSendung::Recorded);
        m_running =
            addBroadcast(db, "Jetzt", 104, 22, localStart(0), cSendung::RecordingNow, 3600, 0, 1);
        for (int days : {9, 3, 6})
            m_planned << addBroadcast(db, "Geplant", 101, 22, localStart(days), cSendung::Planned);
        QVERIFY(!m_series.contains(0) && !m_planned.contains(0) && m_single && m_unheard);
        // The rule's id equals the single recording's id: its row must stay its own.
        linkToRule(*m_store, m_single, m_series);

        // A user category and a broadcast genre with the same id (20).
        QVERIFY(m_store->exec("insert into define_user_genre (id, name) values (20, 'Lieblinge')"));
        QVERIFY(
            m_store->exec("insert into relation_sendung_user_genre values (?, 20)", {m_single}));

        int id = 700;
        for (int status = 4; status <= 16; ++status) {
            const bool ready = status >= 6 && status <= 14;
            QVERIFY(addCloudRecording(*m_store, ++id, QStringLiteral("Wolke %1").arg(status), 22,
                localStart(ready ? -status : status), status));
            (ready ? m_ready : m_cloudPlanned) << id;
        }
        linkToRule(*m_store, 77, {m_cloudPlanned.at(0), m_cloudPlanned.at(1)},
            QStringLiteral("pdb_cloud_group_recording"));
    }

    void myRecordingsOneRowPerSeries()
    {
        ModelUnderTest m(FilterManager::MyRecordingGroup);
        QCOMPARE(m.names(), QStringList({"TEXT_FILTER_RECORD_ALL", "Lieblinge", "Musik", "Sport"}));
        m.model->currentListModelSelect();
        QVERIFY(!m.listFailed());
        // Newest first; the series row is named by its newest recording.
        QCOMPARE(m.ids(), QList<int>({m_running, m_single, m_unheard, m_series.at(2)}));
        QCOMPARE(m.episodes(3), m_series);
        QCOMPARE(m.episodes(1), QList<int>());
        // Every emission also for an unchanged select.
        const int emitted = m.selects.size();
        m.model->createQueryListModel();
        QCOMPARE(m.selects.size(), emitted + 1);
        // One row per recording for the bulk delete.
        QSqlQuery all(m_store->db()->connection());
        QVERIFY(all.exec(static_cast<RecordingFilterModel *>(m.model.get())->ungroupedSelect()));
        int rows = 0;
        while (all.next())
            ++rows;
        QCOMPARE(rows, 6);
    }

    void categoryFoundAgainByKindAndId()
    {
        ModelUnderTest m(FilterManager::MyRecordingGroup);
        m.click("2"); // the genre Musik, id 20 like the category Lieblinge
        QCOMPARE(m.ids(), QList<int>({m_unheard, m_series.at(2)}));
        m.model->modelChanged();
        QCOMPARE(m.model->currentRow(), 2);
        m.click("1");
        QCOMPARE(m.ids(), QList<int>({m_single}));
        m.model->clicked(QModelIndex());
        QCOMPARE(m.model->currentRow(), 0);
    }

    void newRecordingsAreTheUnheard()
    {
        ModelUnderTest m(FilterManager::NewRecordingGroup);
        m.model->currentListModelSelect();
        QCOMPARE(m.ids(), QList<int>({m_unheard}));
    }

    void plannedEarliestFirst()
    {
        ModelUnderTest m(FilterManager::PlannedRecordingGroup);
        m.model->currentListModelSelect();
        QCOMPARE(m.ids(), QList<int>({m_planned.at(1), m_planned.at(2), m_planned.at(0)}));
        QCOMPARE(m.names(), QStringList({"TEXT_FILTER_RECORD_ALL", "Sport"}));
    }

    void cloudStates_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("ready");
        QTest::newRow("finished: 6 to 14, newest first") << 17 << true;
        QTest::newRow("planned: 4, 5, 15, 16, earliest first") << 18 << false;
    }
    void cloudStates()
    {
        QFETCH(int, group);
        QFETCH(bool, ready);
        ModelUnderTest m {FilterManager::Group(group)};
        m.model->currentListModelSelect();
        QVERIFY(!m.listFailed());
        QList<int> expected = ready ? m_ready : m_cloudPlanned;
        if (!ready) {
            // The two of cloud series 77 give one row, named by the earlier.
            expected.removeAt(1);
        }
        QCOMPARE(m.ids(), expected);
        QCOMPARE(m.names(), QStringList({"TEXT_FILTER_RECORD_ALL", "Sport"}));
        if (!ready) {
            QList<int> episodes = m.episodes(0);
            std::sort(episodes.begin(), episodes.end());
            QCOMPARE(episodes, QList<int>({m_cloudPlanned.at(0), m_cloudPlanned.at(1)}));
        }
        m.model->setSearchString(QStringLiteral("wolke 1"));
        QVERIFY(!m.listFailed());
        for (int id : m.ids())
            QVERIFY(expected.contains(id));
    }

    void withoutRecordingsOnlyTheAllItem()
    {
        ModelUnderTest m(FilterManager::MyRecordingGroup);
        m.model->setSearchString(QStringLiteral("gibtsnicht"));
        QCOMPARE(m.names(), QStringList({"TEXT_FILTER_RECORD_ALL"}));
        QCOMPARE(m.ids(), QList<int>());
        QCOMPARE(StatementSplitter::split(m.selects.last(), ";").size(), 2);
    }
};

VELMORA_TEST_MAIN(RecordingListsTest)
#include "tst_recordinglists.moc"

/*
 * Drives the one FilterManager of the process through its slots, its view and its models, and
 * watches the signals it sends on. The manager keeps its state for the whole run, so the order of
 * the tests matters: the first ones need it without a view, groupBeforeViewIsIgnored hands the
 * view over, and later ones rely on models made before them. Fake models count what the manager
 * does to them, RecordingHooks notes the hints it asks for, and signal spies count what it
 * announces. The last test closes the loop with a ListModel and a line edit.
 */
#include "FakeFilterModel.h"
#include "ModelsTestKit.h"
#include "TestMain.h"

#include "browse/models/ChannelLastHeardFilterModel.h"
#include "browse/models/FilterManager.h"
#include "browse/models/FilterModelFactory.h"
#include "browse/models/ListModel.h"
#include "store/Database.h"
#include "widgets/ImageManager.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSignalSpy>
#include <QThread>
#include <QTreeView>

#include <memory>

using namespace velmora::test;

namespace
{

using Group = FilterManager::Group;

// Null for a group whose model has not been made yet and for the stations heard last, whose model
// is the real one; callers that loop over the groups have to allow for that.
FakeFilterModel *fake(Group group)
{
    return dynamic_cast<FakeFilterModel *>(FilterManager::instance()->model(group));
}

} // namespace

// The switch of the browse panel on a real tree view: the refresh calls every writer of stored
// data makes, the group switch, the click rules, the hints over empty lists and the search line's
// round trip. Every group but the stations heard last gets a store-free model.
class FilterManagerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    // Installs itself as the screen's hooks on construction and takes itself out on destruction,
    // so it has to live as long as the tests that cause hints.
    std::unique_ptr<RecordingHooks> m_hooks;
    std::unique_ptr<QTreeView> m_view;

    // Shows `group` after another one, as the filter pane never asks for the group it shows.
    void showAnew(Group group)
    {
        FilterManager *manager = FilterManager::instance();
        // The detour has to differ from the wanted group, hence the second choice when the
        // favourites are wanted. It is a full switch with signals of its own, so spies belong
        // after the call unless they should count it.
        const Group other = group == FilterManager::FavoriteChannelGroup
            ? FilterManager::NewChannelGroup
            : FilterManager::FavoriteChannelGroup;
        manager->setGroup(other);
        manager->setGroup(group);
    }

private Q_SLOTS:
    // The makers are put in before any group is shown, because a model is made at the first switch
    // to its group and kept from then on; a maker set later would come too late for it.
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        fillLastHeardCatalogue(m_store->db());
        m_hooks = std::make_unique<RecordingHooks>();
        m_view = std::make_unique<QTreeView>();
        m_view->resize(300, 400);
        m_view->show();
        // Groups are numbered from 1, with GroupCount itself being the last one.
        for (int group = 1; group <= FilterManager::GroupCount; ++group) {
            if (group != FilterManager::LastHeardChannelGroup)
                FilterModelFactory::setMaker(Group(group), [group] {
                    auto *model = new FakeFilterModel(group);
                    // The tester is a child of the model and goes with it. Until then it checks
                    // each change the model announces and reports a broken rule as a failure of
                    // the running test.
                    new QAbstractItemModelTester(
                        model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
                    return model;
                });
        }
    }

    void cleanupTestCase()
    {
        // An empty maker removes the fake one, so the factory keeps no function of this test.
        for (int group = 1; group <= FilterManager::GroupCount; ++group)
            FilterModelFactory::setMaker(Group(group), {});
    }

    // Runs first: a writer thread may be the first to ask for the manager.
    void firstUseFromAnotherThreadLivesInGuiThread()
    {
        // Written by the worker and read after wait() has returned, so the two threads do not
        // touch it at the same time.
        FilterManager *created = nullptr;
        std::unique_ptr<QThread> worker(
            QThread::create([&created]() { created = FilterManager::instance(); }));
        worker->start();
        // The GUI thread blocks here without handling events. Creating the manager must therefore
        // not depend on an answer from this thread, or the wait would run into its five seconds.
        QVERIFY(worker->wait(5000));
        QVERIFY(created);
        QCOMPARE(created->thread(), QThread::currentThread());
    }

    void oneManagerForTheRun()
    {
        FilterManager *manager = FilterManager::instance();
        QVERIFY(manager);
        QCOMPARE(FilterManager::instance(), manager);
        QCOMPARE(manager->thread(), QThread::currentThread());
        // No group is current until one is set with a view in place; the tests up to the one that
        // sets the view count on this.
        QCOMPARE(manager->currentGroup(), FilterManager::NoGroup);
    }

    // The two requests stay apart: one asks for the model to be renewed, the other for the rows to
    // be read again, and neither may set off the other.
    void refreshCallsAreAnnouncedOnce()
    {
        FilterManager *manager = FilterManager::instance();
        QSignalSpy models(manager, &FilterManager::modelUpdateRequested);
        QSignalSpy lists(manager, &FilterManager::listRefreshRequested);
        manager->updateModel();
        QCOMPARE(models.count(), 1);
        QCOMPARE(lists.count(), 0);
        manager->slotRefreshListModel();
        QCOMPARE(models.count(), 1);
        QCOMPARE(lists.count(), 1);
    }

    void storeAnnouncementsReachTheLists_data()
    {
        QTest::addColumn<Database::Lists>("lists");
        QTest::addColumn<int>("models");
        QTest::addColumn<int>("rows");
        QTest::newRow("shown group") << Database::Lists::Shown << 1 << 0;
        QTest::newRow("shown rows") << Database::Lists::ShownRows << 0 << 1;
    }

    // The store's announcement must arrive as exactly one of the two requests: a changed group
    // renews the model, changed rows refresh the list.
    void storeAnnouncementsReachTheLists()
    {
        QFETCH(Database::Lists, lists);
        FilterManager *manager = FilterManager::instance();
        QSignalSpy models(manager, &FilterManager::modelUpdateRequested);
        QSignalSpy rows(manager, &FilterManager::listRefreshRequested);
        m_store->db()->announceListsChanged(lists);
        // QTEST takes the expected value from the data column by its type, so the count is cast to
        // the int declared there.
        QTEST(int(models.count()), "models");
        QTEST(int(rows.count()), "rows");
    }

    void callsFromAnotherThreadArriveOnTheGuiThread()
    {
        FilterManager *manager = FilterManager::instance();
        QList<QThread *> announcedOn;
        // A direct connection runs the lambda on whichever thread emits. The default kind would
        // move it to this object's thread and hide an emission from the worker.
        connect(
            manager, &FilterManager::modelUpdateRequested, this,
            [&]() { announcedOn << QThread::currentThread(); }, Qt::DirectConnection);
        connect(
            manager, &FilterManager::listRefreshRequested, this,
            [&]() { announcedOn << QThread::currentThread(); }, Qt::DirectConnection);
        std::unique_ptr<QThread> worker(QThread::create([manager]() {
            manager->updateModel();
            manager->slotRefreshListModel();
        }));
        worker->start();
        QVERIFY(worker->wait(5000));
        QVERIFY(announcedOn.isEmpty()); // queued, not run on the worker
        // wait() handled no events, so both calls are still queued; they are delivered while this
        // loop runs.
        QVERIFY(QTest::qWaitFor([&]() { return announcedOn.size() == 2; }, 5000));
        QCOMPARE(announcedOn.at(0), QThread::currentThread());
        QCOMPARE(announcedOn.at(1), QThread::currentThread());
        // The lambdas hold a reference to the local list, and the manager outlives it.
        disconnect(manager, nullptr, this, nullptr);
    }

    // Without a view a switch leaves no trace: no signal, no current group and no model made. The
    // view is set at the end, and the tests that follow depend on it.
    void groupBeforeViewIsIgnored()
    {
        FilterManager *manager = FilterManager::instance();
        QSignalSpy groups(manager, &FilterManager::groupChanged);
        QSignalSpy selects(manager, &FilterManager::selectChanged);
        manager->setGroup(FilterManager::LastHeardChannelGroup);
        QCOMPARE(groups.count(), 0);
        QCOMPARE(selects.count(), 0);
        QCOMPARE(manager->currentGroup(), FilterManager::NoGroup);
        QVERIFY(!manager->model(FilterManager::LastHeardChannelGroup));
        manager->setView(m_view.get());
    }

    void switchAnnouncesTheGroupBeforeItsSelects()
    {
        FilterManager *manager = FilterManager::instance();
        QStringList order;
        connect(manager, &FilterManager::groupChanged, this,
            [&](Group group) { order << QStringLiteral("group %1").arg(int(group)); });
        // Group and select go into the same list, so that their order can be compared and not just
        // their number.
        connect(
            manager, &FilterManager::selectChanged, this, [&](const QString &select, Group group) {
                order << QStringLiteral("select %1 ").arg(int(group)) + select;
            });
        manager->setGroup(FilterManager::LastHeardChannelGroup);
        AbstractFilterModel *model = manager->model(FilterManager::LastHeardChannelGroup);
        QVERIFY(qobject_cast<ChannelLastHeardFilterModel *>(model));
        QCOMPARE(manager->currentModel(), model);
        QCOMPARE(m_view->model(), model);
        QAbstractItemModelTester tester(
            model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first switch is checked loosely, for the group coming first and for more than one
        // entry after it; the exact sequence is compared on the second switch.
        QVERIFY(order.size() >= 3);
        QCOMPARE(order.first(), QStringLiteral("group 6"));

        // Back to a group already made: its cached select, then the fresh one.
        manager->setGroup(FilterManager::FavoriteChannelGroup);
        // What the detour over the favourites announced is thrown away, leaving the switch back as
        // the sole content.
        order.clear();
        manager->setGroup(FilterManager::LastHeardChannelGroup);
        const QString select =
            QStringLiteral("select id from rdb_recent_sender order by position desc");
        // The group comes first, so a receiver knows whose select follows. The kept select then
        // arrives unlimited, and the fresh one ends in Limit 50.
        QCOMPARE(order,
            QStringList({"group 6", "select 6 " + select, "select 6 " + select + " Limit 50"}));
        QCOMPARE(manager->model(FilterManager::LastHeardChannelGroup), model);
        // The show-all row is chosen, and its name spans both columns.
        QCOMPARE(m_view->currentIndex(), model->index(0, 0));
        QVERIFY(m_view->isFirstColumnSpanned(1, QModelIndex()));
        // Ends the lambdas that write into the local list before it goes out of scope.
        disconnect(manager, nullptr, this, nullptr);
    }

    void eachModelIsMadeAndConnectedOnce()
    {
        FilterManager *manager = FilterManager::instance();
        manager->setGroup(FilterManager::FavoriteChannelGroup);
        FakeFilterModel *favourites = fake(FilterManager::FavoriteChannelGroup);
        QVERIFY(favourites);
        showAnew(FilterManager::FavoriteChannelGroup);
        QCOMPARE(fake(FilterManager::FavoriteChannelGroup), favourites);
        QSignalSpy selects(manager, &FilterManager::selectChanged);
        // One change of the model gives one relayed select. If the second visit had connected the
        // model again, there would be two.
        favourites->modelChanged();
        QCOMPARE(selects.count(), 1);
        QCOMPARE(selects.at(0).at(1).value<Group>(), FilterManager::FavoriteChannelGroup);
    }

    // A maker may return null. The group then becomes current all the same, the tree is emptied
    // and no select goes out; a click and an update in that state must do nothing.
    void groupWithoutModelShowsAnEmptyTree()
    {
        FilterManager *manager = FilterManager::instance();
        const Group group = FilterManager::SkinDependProgramTipBroadcastGroup;
        FilterModelFactory::setMaker(group, [] { return nullptr; });
        QSignalSpy selects(manager, &FilterManager::selectChanged);
        manager->setGroup(group);
        QCOMPARE(manager->currentGroup(), group);
        QVERIFY(!manager->currentModel());
        QVERIFY(!m_view->model());
        QCOMPARE(selects.count(), 0);
        manager->slotClicked(); // nothing to click on
        manager->updateModel();
        // The failed attempt is not remembered, so with a maker back in place a later switch makes
        // the model that the following tests need for this group.
        FilterModelFactory::setMaker(group, [] { return new FakeFilterModel(13); });
        // Leaves the group, so that showing it later is a real switch.
        manager->setGroup(FilterManager::FavoriteChannelGroup);
        QCOMPARE(m_view->model(), manager->model(FilterManager::FavoriteChannelGroup));
    }

    void rowIsResetOnlyForSomeGroups_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("reset");
        for (int group = 1; group <= FilterManager::GroupCount; ++group) {
            // Groups that forget the chosen row when they are shown again; the others come back
            // with the choice the user left.
            const bool reset = QList<int>({1, 2, 8, 9, 12, 13, 20, 23}).contains(group);
            QTest::addRow("group %d", group) << group << reset;
        }
    }
    void rowIsResetOnlyForSomeGroups()
    {
        QFETCH(int, group);
        QFETCH(bool, reset);
        FilterManager *manager = FilterManager::instance();
        showAnew(Group(group));
        AbstractFilterModel *model = manager->model(Group(group));
        QVERIFY(model);
        // Row 1 is chosen on the model directly, so the second visit has something to forget or to
        // keep.
        model->clicked(model->index(1, 0));
        QCOMPARE(model->currentRow(), 1);
        // The counter runs on through the whole test run, so the difference is compared. The real
        // model has no counter and is left out of that check.
        const int closedBefore = fake(Group(group)) ? fake(Group(group))->categoriesClosed : 0;
        showAnew(Group(group));
        QCOMPARE(model->currentRow(), reset ? -1 : 1);
        // Groups 1 and 2 also close their categories on return, once per visit; the other groups
        // that lose their row do not.
        if (FakeFilterModel *f = fake(Group(group)))
            QCOMPARE(f->categoriesClosed - closedBefore, group <= 2 ? 1 : 0);
    }

    // A click on a category opens or closes it and a click on a leaf filters. The view's signals
    // are emitted by hand, so no mouse position is involved.
    void clickRules()
    {
        FilterManager *manager = FilterManager::instance();
        showAnew(FilterManager::NewChannelGroup);
        FakeFilterModel *model = fake(FilterManager::NewChannelGroup);
        QSignalSpy selects(manager, &FilterManager::selectChanged);
        const QModelIndex category = model->index(1, 0);
        // Earlier tests may have left the category open, which would turn the first click into a
        // closing one.
        m_view->collapseAll();
        m_hooks->calls.clear();

        Q_EMIT m_view->clicked(category); // a closed category opens, nothing is filtered
        QVERIFY(m_view->isExpanded(category));
        QCOMPARE(selects.count(), 0);
        Q_EMIT m_view->clicked(category); // an open one closes and clears the choice
        QVERIFY(!m_view->isExpanded(category));
        QCOMPARE(model->currentRow(), -1);
        QCOMPARE(selects.count(), 0);
        // Activating a row, as the keyboard does, has to work like clicking it.
        Q_EMIT m_view->activated(model->index(2, 0)); // a leaf filters
        QCOMPARE(model->currentRow(), 2);
        QCOMPARE(selects.count(), 1);
        // The fake model writes its group, row and search text into the select, which shows that
        // row 2 was in force when it was built.
        QCOMPARE(
            selects.at(0).at(0).toString(), QStringLiteral("select 7 where row = 2 and text = ''"));
        // The calls were last cleared before all three clicks, so this also proves that opening
        // and closing a category leave the hint alone.
        QCOMPARE(m_hooks->calls, QStringList({"hideEmptyList"}));
        QCOMPARE(m_view->currentIndex(), model->index(2, 0));
    }

    // A spanned first column covers the second one. Row 1 carries its show-all link there and must
    // not span; the top rows without a link and the child row do.
    void onlyRowsWithoutShowAllLinkSpanBothColumns()
    {
        showAnew(FilterManager::NewChannelGroup);
        AbstractFilterModel *model = FilterManager::instance()->currentModel();
        QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("TEXT_FILTER_ALL"));
        QVERIFY(m_view->isFirstColumnSpanned(0, QModelIndex()));
        QVERIFY(!m_view->isFirstColumnSpanned(1, QModelIndex()));
        QVERIFY(m_view->isFirstColumnSpanned(2, QModelIndex()));
        QVERIFY(m_view->isFirstColumnSpanned(0, model->index(1, 0)));
    }

    // The leaf is chosen in the model, yet the view shows neither a current row nor a selection,
    // unlike the group in clickRules, where the chosen row becomes current.
    void choiceIsNotSelectedInSearchGroups()
    {
        FilterManager *manager = FilterManager::instance();
        showAnew(FilterManager::MyBroadcastGroup);
        FakeFilterModel *model = fake(FilterManager::MyBroadcastGroup);
        Q_EMIT m_view->clicked(model->index(2, 0));
        QCOMPARE(model->currentRow(), 2);
        QVERIFY(!m_view->currentIndex().isValid());
        QVERIFY(m_view->selectionModel()->selectedIndexes().isEmpty());
        Q_UNUSED(manager);
    }

    // Which of the two hints appears depends on the group, on what the hooks answer and, for group
    // 16, on the row. Group 8 with nothing planned gives the first help and with something planned
    // the empty-list hint; group 15 asks about recordings in the same way.
    void hintOverAnEmptyList_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("programmDefined");
        QTest::addColumn<bool>("recordings");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("hint");
        QTest::newRow("own broadcasts, nothing planned")
            << 8 << false << false << 0 << "firstHelp 8";
        QTest::newRow("own broadcasts, planned") << 8 << true << false << 0 << "emptyList 8";
        QTest::newRow("running now, planned") << 10 << true << false << 0 << "emptyList 10";
        QTest::newRow("wish lists, two rows") << 11 << false << false << 0 << "emptyList 11";
        QTest::newRow("programme tips") << 12 << false << false << 0 << "emptyList 12";
        // Recordings exist here and the first help still comes: group 14 does not switch hints as
        // group 15 does.
        QTest::newRow("my recordings") << 14 << false << true << 0 << "firstHelp 14";
        QTest::newRow("new recordings, none") << 15 << false << false << 0 << "firstHelp 15";
        QTest::newRow("new recordings, some") << 15 << false << true << 0 << "emptyList 15";
        QTest::newRow("planned, first row") << 16 << false << false << 0 << "firstHelp 16";
        // Differs from the line above just in its row: row 0 gives the first help, row 2 the
        // empty-list hint.
        QTest::newRow("planned, other row") << 16 << false << false << 2 << "emptyList 16";
        QTest::newRow("cloud") << 17 << false << false << 0 << "emptyList 17";
        QTest::newRow("cloud planned") << 18 << false << false << 0 << "emptyList 18";
        QTest::newRow("podcast search") << 19 << false << false << 0 << "emptyList 19";
        QTest::newRow("web search") << 23 << false << false << 0 << "emptyList 23";
        // Both answers are true and the first help still appears, so for this group neither fact
        // matters.
        QTest::newRow("station search") << 1 << true << true << 0 << "firstHelp 1";
        QTest::newRow("last heard") << 6 << false << false << 0 << "firstHelp 6";
        QTest::newRow("skin broadcasts") << 9 << true << false << 0 << "firstHelp 9";
        QTest::newRow("top podcasts") << 21 << false << false << 0 << "firstHelp 21";
    }
    void hintOverAnEmptyList()
    {
        QFETCH(int, group);
        QFETCH(bool, programmDefined);
        QFETCH(bool, recordings);
        QFETCH(int, row);
        QFETCH(QString, hint);
        FilterManager *manager = FilterManager::instance();
        showAnew(Group(group));
        manager->model(Group(group))->setCurrentRow(row);
        m_hooks->programmDefined = programmDefined;
        m_hooks->recordings = recordings;
        // Switching and setting the row may have called the hooks already; what counts is what the
        // empty result causes.
        m_hooks->calls.clear();
        // Another group's empty list shows nothing over this one.
        manager->slotEmptyResult(
            group == 3 ? FilterManager::NewChannelGroup : FilterManager::FavoriteChannelGroup);
        QCOMPARE(m_hooks->calls, QStringList());
        manager->slotEmptyResult(Group(group));
        // The whole list is compared, so a second hint or a hide call would fail as well.
        QCOMPARE(m_hooks->calls, QStringList({hint}));
    }

    // The same group gives the empty-list hint when nothing is typed; with a text in the search
    // line the empty result is the text's doing and no hint appears.
    void emptySearchResultShowsNoHint()
    {
        FilterManager *manager = FilterManager::instance();
        showAnew(FilterManager::ProgramTipBroadcastGroup);
        manager->slotLineEditTextChanged(QStringLiteral("xyz"));
        m_hooks->calls.clear();
        manager->slotEmptyResult(FilterManager::ProgramTipBroadcastGroup);
        QCOMPARE(m_hooks->calls, QStringList());
        // The model is kept for the run, so the text is taken out again.
        manager->slotLineEditTextChanged(QString());
    }

    void signalsOfAHiddenModelAreDropped()
    {
        FilterManager *manager = FilterManager::instance();
        showAnew(FilterManager::FavoriteChannelGroup);
        // Made when an earlier test showed this group; this test does not make it.
        FakeFilterModel *hidden = fake(FilterManager::MyBroadcastGroup);
        QVERIFY(hidden);
        QSignalSpy selects(manager, &FilterManager::selectChanged);
        QSignalSpy texts(manager, &FilterManager::searchStringChanged);
        QSignalSpy errors(manager, &FilterManager::searchStringError);
        const QModelIndex shownCategory = m_view->model()->index(1, 0);
        // Compared with its own earlier state, since the category may be open or closed at this
        // point.
        const bool expandedBefore = m_view->isExpanded(shownCategory);
        Q_EMIT hidden->selectChanged(QStringLiteral("select 8"));
        Q_EMIT hidden->searchStringChanged(QStringLiteral("x"));
        Q_EMIT hidden->searchStringError();
        Q_EMIT hidden->itemExpanded(hidden->index(1, 0));
        QCOMPARE(selects.count() + texts.count() + errors.count(), 0);
        QCOMPARE(m_view->isExpanded(shownCategory), expandedBefore);
        // The cross-check: the same signal from the shown model does get through, so the zeros
        // above come from the filter on the group and not from a missing connection.
        FakeFilterModel *shown = fake(FilterManager::FavoriteChannelGroup);
        Q_EMIT shown->searchStringError();
        QCOMPARE(errors.count(), 1);
    }

    // Three outcomes: a rebuild with a select when the group is shown, a rebuild without one when
    // it is hidden, and nothing at all. Groups 2 and 9 stay untouched even while shown, and 24
    // lies beyond the last group and must be ignored.
    void updateOfAGroup_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("updated");
        QTest::addColumn<int>("rebuilds");
        QTest::addColumn<int>("selects");
        QTest::newRow("skin stations, shown") << 2 << 2 << 0 << 0;
        QTest::newRow("skin favourites") << 4 << 4 << 1 << 1;
        QTest::newRow("wish lists, hidden") << 8 << 11 << 1 << 0;
        QTest::newRow("skin broadcasts") << 9 << 9 << 0 << 0;
        QTest::newRow("outside the groups") << 3 << 24 << 0 << 0;
    }
    void updateOfAGroup()
    {
        QFETCH(int, shown);
        QFETCH(int, updated);
        QFETCH(int, rebuilds);
        QFETCH(int, selects);
        FilterManager *manager = FilterManager::instance();
        showAnew(FilterManager::WishListBroadcastGroup); // makes the wish-list model
        showAnew(Group(shown));
        // Fetched after the switches, when the model surely exists if the group has one. For 24 it
        // is null and both counts are taken as 0.
        FakeFilterModel *target = fake(Group(updated));
        const int before = target ? target->clicks : 0;
        // Created after the switches, so their selects are not counted; what remains is what the
        // update itself sends.
        QSignalSpy relayed(manager, &FilterManager::selectChanged);
        manager->updateModel(Group(updated));
        QCOMPARE((target ? target->clicks : 0) - before, rebuilds);
        QCOMPARE(relayed.count(), selects);
    }

    void wishListRefreshAndWorkerUpdatesLandOnTheGuiThread()
    {
        FilterManager *manager = FilterManager::instance();
        FakeFilterModel *wishLists = fake(FilterManager::WishListBroadcastGroup);
        QVERIFY(wishLists);
        const int before = wishLists->clicks;
        // The store's signal is emitted on this thread and handled at once, so the count is
        // compared without waiting.
        Q_EMIT m_store->db()->listsChanged(Database::Lists::WishLists);
        QCOMPARE(wishLists->clicks, before + 1);
        std::unique_ptr<QThread> worker(QThread::create(
            [manager]() { manager->updateModel(FilterManager::WishListBroadcastGroup); }));
        worker->start();
        QVERIFY(worker->wait(5000));
        // The worker's request is queued for the GUI thread and runs once this macro handles
        // events; before + 2 covers the rebuild above and this one.
        QTRY_COMPARE(wishLists->clicks, before + 2);
        QCOMPARE(wishLists->clickThreads.last(), QThread::currentThread());
    }

    void wishListSwitchTellsTheListId()
    {
        FilterManager *manager = FilterManager::instance();
        showAnew(FilterManager::WishListBroadcastGroup);
        QSignalSpy ids(manager, &FilterManager::currentWishListIndexChanged);
        Q_EMIT m_view->clicked(manager->currentModel()->index(2, 0));
        QVERIFY(!ids.isEmpty());
        // The last announcement is read, as the switch to the group may already have sent one for
        // another row.
        QCOMPARE(ids.last().at(0).toInt(), 20);
    }

    void picturesAndRefreshesReachTheListOfTheGroupShown()
    {
        FilterManager *manager = FilterManager::instance();
        manager->setGroup(FilterManager::LastHeardChannelGroup);
        // Choosing the show-all row settles which select is current, so the refresh below has a
        // known text to repeat.
        manager->currentModel()->clicked(manager->currentModel()->index(0, 0));
        QSignalSpy pictures(manager, &FilterManager::imageLoaded);
        // Emitted by hand: no picture is fetched, and the manager has to pass the address on
        // together with the group shown.
        Q_EMIT ImageManager::instance()->imageLoaded(QStringLiteral("http://p/1.png"));
        QCOMPARE(pictures.count(), 1);
        QCOMPARE(pictures.at(0).at(0).toString(), QStringLiteral("http://p/1.png"));
        QCOMPARE(pictures.at(0).at(1).value<Group>(), FilterManager::LastHeardChannelGroup);
        QSignalSpy selects(manager, &FilterManager::selectChanged);
        manager->slotRefreshListModel();
        QCOMPARE(selects.count(), 1);
        // A refresh sends the current select a single time and without the limit that the switch
        // to this group adds.
        QCOMPARE(selects.at(0).at(0).toString(),
            QStringLiteral("select id from rdb_recent_sender order by position desc"));
    }

    // Works on the group the previous test left on screen. Changed data resets the model once and
    // announces an empty search text once, so that the line edit can follow.
    void dataChangedEmptiesTheSearchLine()
    {
        FilterManager *manager = FilterManager::instance();
        QSignalSpy texts(manager, &FilterManager::searchStringChanged);
        QSignalSpy resets(manager->currentModel(), &QAbstractItemModel::modelReset);
        manager->slotDataChanged();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(texts.count(), 1);
        QCOMPARE(texts.at(0).at(0).toString(), QString());
    }

    // The search line of the filter pane, as the pane wires it: a text nothing matches loses
    // its last characters until the list has rows again.
    void searchWithoutResultShrinksToTheLongestMatchingPrefix()
    {
        FilterManager *manager = FilterManager::instance();
        // Goes by way of another group, so that the second call is a real switch and not a request
        // for the group already shown.
        manager->setGroup(FilterManager::FavoriteChannelGroup);
        manager->setGroup(FilterManager::LastHeardChannelGroup);
        ListModel list;
        list.setGroup(FilterManager::LastHeardChannelGroup);
        connect(manager, &FilterManager::selectChanged, &list, &ListModel::setQuery);
        QLineEdit line;
        // Queued both ways, because the two form a circle: a typed text sets the model's search,
        // and a shortened text comes back to the line. Direct calls would change the line from
        // within its own textChanged signal; queued, each cut waits for the event loop.
        connect(manager, &FilterManager::searchStringChanged, &line, &QLineEdit::setText,
            Qt::QueuedConnection);
        connect(&line, &QLineEdit::textChanged, manager, &FilterManager::slotLineEditTextChanged,
            Qt::QueuedConnection);
        QSignalSpy errors(manager, &FilterManager::searchStringError);
        QSignalSpy counts(&list, &ListModel::newResultCount);

        // Cut one character at a time: Rockxyz, Rockxy and Rockx find nothing and raise an error
        // each, which makes the three below. Rock matches channel 102 and, by its genre, channel
        // 104, hence the two rows.
        line.setText(QStringLiteral("Rockxyz"));
        AbstractFilterModel *model = manager->currentModel();
        QTRY_COMPARE_WITH_TIMEOUT(model->searchString(), QStringLiteral("Rock"), 10000);
        QCOMPARE(line.text(), QStringLiteral("Rock"));
        QCOMPARE(errors.count(), 3);
        QCOMPARE(list.rowCount(), 2);
        // Gives any event still queued the time to run, to show that the text rests at the match
        // and is not cut further.
        QTest::qWait(100);
        QCOMPARE(model->searchString(), QStringLiteral("Rock"));

        line.setText(QString());
        QTRY_COMPARE(model->searchString(), QString());
        // With the text gone, the four stations heard are listed again.
        QCOMPARE(list.rowCount(), 4);
        // At least one count for each text tried: the three without a match, Rock and the empty
        // one make five.
        QVERIFY(counts.count() >= 5);
        disconnect(manager, nullptr, &list, nullptr);
        disconnect(manager, nullptr, &line, nullptr);
    }
};

VELMORA_TEST_MAIN(FilterManagerTest)
#include "tst_filtermanager.moc"

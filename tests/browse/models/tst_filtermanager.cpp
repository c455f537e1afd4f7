#include "TestMain.h"

#include "browse/models/FilterManager.h"

#include <QSignalSpy>
#include <QThread>

#include <memory>

// The refresh calls every writer of stored data makes: one announcement per call, always on the
// GUI thread, whichever thread called.
class FilterManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs first: a writer thread may be the first to ask for the manager.
    void firstUseFromAnotherThreadLivesInGuiThread()
    {
        FilterManager *created = nullptr;
        std::unique_ptr<QThread> worker(
            QThread::create([&created]() { created = FilterManager::instance(); }));
        worker->start();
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
        QCOMPARE(manager->currentGroup(), FilterManager::NoGroup);
    }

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

    void callsFromAnotherThreadArriveOnTheGuiThread()
    {
        FilterManager *manager = FilterManager::instance();
        QList<QThread *> announcedOn;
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
        QVERIFY(QTest::qWaitFor([&]() { return announcedOn.size() == 2; }, 5000));
        QCOMPARE(announcedOn.at(0), QThread::currentThread());
        QCOMPARE(announcedOn.at(1), QThread::currentThread());
        disconnect(manager, nullptr, this, nullptr);
    }
};

VELMORA_TEST_MAIN(FilterManagerTest)
#include "tst_filtermanager.moc"

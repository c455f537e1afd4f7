/*
 * Checks the caches of the store and its registry of recording engines, using rows written
 * straight into the test database. A test inserts rows, asks for objects and compares the
 * pointers, because the identity of an object matters here and not just its content. All tests
 * share one store, so rows and cached objects stay from one test to the next, and tests keep to
 * ids of their own. Engines are counted by reference and vanish some time after the last release,
 * so tests watch them through a QPointer and process events until it turns null.
 */
#include "CrossThreadSpy.h"
#include "StoreInstance.h"
#include "TempStore.h"
#include "TestMain.h"

#include "playback/EngineRegistry.h"
#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"
#include "recording/LiveObjects.h"
#include "recording/cPodcast.h"
#include "recording/cSendung.h"

#include <QPointer>
#include <QThread>

#include <memory>

using velmora::test::CrossThreadSpy;
using velmora::test::StoreInstance;
using velmora::test::TempStore;

// The store hands out one object per id and kind for the run, keeps the kinds apart, gives
// every cached object to the GUI thread, and holds one reference per registered recording engine.
class CachesTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and created once in initTestCase. A new test needs ids that no other
    // test uses for the same kind, or it may meet an object cached earlier.
    std::unique_ptr<StoreInstance> m_store;

    void addChannel(int id)
    {
        // A failed QVERIFY leaves only this helper. The test goes on and usually fails again at
        // its first lookup, so the first message is the one to read. The same holds for the other
        // two insert helpers.
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_channels (id, station_id, name, "
                                             "changetime) values (?, 0, ?, '')"),
            {id, QStringLiteral("channel %1").arg(id)}));
    }
    void addBroadcast(const char *table, int id, const QString &name, int status = 0)
    {
        // A placeholder cannot stand for a table name, so the name is put into the text and the
        // values are bound. The web-search and cloud tables take the same columns, which lets one
        // helper serve all three.
        QVERIFY(m_store->exec(QStringLiteral("insert into %1 (id, channel_id, sendung_id, datum, "
                                             "dauer, sendung_name, status) values (?, 1, 0, "
                                             "'2030-01-01T20:00:00', 60, ?, ?)")
                                  .arg(QLatin1String(table)),
            {id, name, status}));
    }
    void addPodcast(int id)
    {
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_podcasts (id, url, titel) values "
                                             "(?, 'http://feed/', ?)"),
            {id, QStringLiteral("podcast %1").arg(id)}));
    }

    // Waits until `object` is gone, processing events; false after `ms`.
    static bool waitForDeletion(const QPointer<QObject> &object, int ms = 5000)
    {
        // The QPointer turns null when the object is destroyed. qWaitFor tests the condition first
        // and then processes events, so an object that is already gone costs no waiting, and a
        // deferred deletion gets its chance to run.
        return QTest::qWaitFor([&]() { return object.isNull(); }, ms);
    }

private Q_SLOTS:
    void initTestCase() { m_store = std::make_unique<StoreInstance>(); }

    void channelIsOneObjectPerId()
    {
        addChannel(100);
        cChannel *first = m_store->db()->GetChannel(100);
        QVERIFY(first);
        QCOMPARE(m_store->db()->GetChannel(100), first);
        // Kept for the run, even after its row went.
        QVERIFY(m_store->exec(QStringLiteral("delete from rdb_channels where id = 100")));
        // The row no longer exists, so a new load would find nothing. Getting the same pointer
        // proves that the cache answered without asking the table.
        QCOMPARE(m_store->db()->GetChannel(100), first);
    }

    // A lookup that finds no row must not be remembered as a result. Otherwise channel 101, added
    // after the first question, would stay unknown for the rest of the run.
    void failedLoadCachesNothing()
    {
        QCOMPARE(m_store->db()->GetChannel(101), nullptr);
        addChannel(101);
        cChannel *later = m_store->db()->GetChannel(101);
        QVERIFY(later);
        QCOMPARE(later->id, 101);
    }

    // Numbers above 999999 lead to the user's own stations, less 1000000: 1000001 finds row 1 of
    // that table. The object then carries the id 1 and not the number asked for, so its id alone
    // does not lead back to it; the channel type has to be considered too.
    void ownStationRangeStartsAbove999999()
    {
        addChannel(999999);
        QVERIFY(m_store->exec(QStringLiteral("insert into rdb_user_stations (id, name) values (1, "
                                             "'own')")));
        cChannel *catalogue = m_store->db()->GetChannel(999999);
        QVERIFY(catalogue);
        QCOMPARE(catalogue->GetChannelType(), 0);
        cChannel *own = m_store->db()->GetChannel(1000001);
        QVERIFY(own);
        QCOMPARE(own->GetChannelType(), 1);
        QCOMPARE(own->id, 1);
        // This number would be own station 0, for which there is no row. It must not fall back to
        // the catalogue.
        QCOMPARE(m_store->db()->GetChannel(1000000), nullptr);
    }

    void podcastIsCachedAndFromHashNeverLoads()
    {
        addPodcast(200);
        // The row exists already, yet the answer is null, because this call looks only into the
        // cache. The order matters: once GetPodcast has run, the same question finds the object.
        QCOMPARE(m_store->db()->GetPodcastFromHash(200), nullptr);
        cPodcast *podcast = m_store->db()->GetPodcast(200);
        QVERIFY(podcast);
        QCOMPARE(m_store->db()->GetPodcast(200), podcast);
        QCOMPARE(m_store->db()->GetPodcastFromHash(200), podcast);
        QCOMPARE(m_store->db()->GetPodcast(201), nullptr);
        // Asked after the failed load, to show that it left no entry behind.
        QCOMPARE(m_store->db()->GetPodcastFromHash(201), nullptr);
    }

    void broadcastIsOneObjectPerId()
    {
        addBroadcast("pdb_sendungen", 300, QStringLiteral("local"));
        cSendung *first = m_store->db()->GetSendung(300);
        QVERIFY(first);
        QCOMPARE(first->sendung_name, QStringLiteral("local"));
        QCOMPARE(m_store->db()->GetSendung(300), first);
        QCOMPARE(m_store->db()->GetSendung(300, true), first); // a cached object still answers
    }

    // With the second argument true, an object that is not cached is loaded for this caller alone
    // and is not entered. Each such call makes another object, until an ordinary call has cached
    // one.
    void noCacheLoadsAreNotCached()
    {
        addBroadcast("pdb_sendungen", 301, QStringLiteral("loose"));
        cSendung *a = m_store->db()->GetSendung(301, true);
        cSendung *b = m_store->db()->GetSendung(301, true);
        QVERIFY(a && b);
        // Both objects are still alive here, so different addresses really mean two objects and
        // not memory used again.
        QVERIFY(a != b);
        cSendung *cached = m_store->db()->GetSendung(301);
        QVERIFY(cached != a && cached != b);
        // The argument stops an object from being entered, not the cache from being asked. Once an
        // entry exists, it wins.
        QCOMPARE(m_store->db()->GetSendung(301, true), cached);
    }

    void removedRecordingIsLoadedAnew()
    {
        addBroadcast("pdb_sendungen", 302, QStringLiteral("before"));
        cSendung *old = m_store->db()->GetSendung(302);
        QVERIFY(m_store->exec(QStringLiteral("update pdb_sendungen set sendung_name = 'after' "
                                             "where id = 302")));
        // The update went past the cache, so the loaded object still shows the old name. A cached
        // broadcast does not follow its row by itself.
        QCOMPARE(m_store->db()->GetSendung(302)->sendung_name, QStringLiteral("before"));
        // Removing takes the entry out but leaves the object alive, since others may still hold
        // the pointer. The next lookup makes a second object from the current row.
        m_store->db()->RemoveRecordingFromHash(302);
        cSendung *fresh = m_store->db()->GetSendung(302);
        QVERIFY(fresh && fresh != old);
        QCOMPARE(fresh->sendung_name, QStringLiteral("after"));
        QCOMPARE(old->sendung_name, QStringLiteral("before")); // not deleted
    }

    void broadcastFallsBackToWebsearch()
    {
        addBroadcast("pdb_websearch_sendungen", 400, QStringLiteral("found on the web"));
        // Only the web-search table has this id. The local lookup finds nothing of its own and
        // turns to that table, and the object it returns is marked as a copy from there.
        cSendung *viaLocal = m_store->db()->GetSendung(400);
        QVERIFY(viaLocal);
        QVERIFY(viaLocal->m_websearchCopy);
        QCOMPARE(viaLocal->sendung_name, QStringLiteral("found on the web"));
        // The object must be the one the web-search lookup uses as well, although the local lookup
        // loaded it first.
        QCOMPARE(m_store->db()->GetWebsearchSendung(400), viaLocal);
        QCOMPARE(m_store->db()->GetSendung(400), viaLocal);
    }

    void websearchNeverAnswersForLocalId()
    {
        // The web-search table numbers its rows in a series of its own: the same id may belong
        // to a different broadcast in each table.
        addBroadcast("pdb_websearch_sendungen", 401, QStringLiteral("web"));
        // The web-search object is cached before the local row exists, which is the hard order: a
        // fallback that looked at this cache before the local table would hand out the wrong
        // broadcast below.
        cSendung *web = m_store->db()->GetWebsearchSendung(401);
        QVERIFY(web);
        addBroadcast("pdb_sendungen", 401, QStringLiteral("local"));
        cSendung *local = m_store->db()->GetSendung(401);
        QVERIFY(local);
        QVERIFY(local != web);
        QCOMPARE(local->sendung_name, QStringLiteral("local"));
        QVERIFY(!local->m_websearchCopy);
        QCOMPARE(m_store->db()->GetWebsearchSendung(401), web);
    }

    // Here both rows exist before either is loaded, and the local one is asked for first. Neither
    // lookup may answer with the object of the other.
    void localIdAndWebsearchIdStayApartInEitherOrder()
    {
        addBroadcast("pdb_sendungen", 402, QStringLiteral("local"));
        addBroadcast("pdb_websearch_sendungen", 402, QStringLiteral("web"));
        cSendung *local = m_store->db()->GetSendung(402);
        cSendung *web = m_store->db()->GetWebsearchSendung(402);
        QVERIFY(local && web && local != web);
        QCOMPARE(local->sendung_name, QStringLiteral("local"));
        QCOMPARE(web->sendung_name, QStringLiteral("web"));
    }

    void missingEverywhereIsNull()
    {
        QCOMPARE(m_store->db()->GetSendung(403), nullptr);
        QCOMPARE(m_store->db()->GetWebsearchSendung(403), nullptr);
        QCOMPARE(m_store->db()->GetCloudSendung(403), nullptr);
    }

    void cloudCacheIsSeparate()
    {
        addBroadcast("pdb_sendungen", 500, QStringLiteral("local"));
        addBroadcast("pdb_cloud_recordings", 500, QStringLiteral("cloud"), 6);
        cSendung *cloud = m_store->db()->GetCloudSendung(500);
        QVERIFY(cloud);
        QVERIFY(cloud->m_isCloud);
        QCOMPARE(cloud->sendung_name, QStringLiteral("cloud"));
        QCOMPARE(m_store->db()->GetCloudSendung(500), cloud);
        cSendung *local = m_store->db()->GetSendung(500);
        QVERIFY(local && local != cloud);
        QVERIFY(!local->m_isCloud);

        // This object lives on the stack and is never loaded from a row. It shows that
        // AddToCloudHash replaces an existing entry.
        cSendung replacement;
        m_store->db()->AddToCloudHash(500, &replacement);
        QCOMPARE(m_store->db()->GetCloudSendung(500), &replacement);
        // The entry has to be put back before the test ends, because replacement is destroyed then
        // and the cache would be left with a pointer to it.
        m_store->db()->AddToCloudHash(500, cloud);
        QCOMPARE(m_store->db()->GetCloudSendung(500), cloud);
    }

    // Loads each kind on a worker thread and checks that the objects belong to the GUI thread
    // afterwards. If they stayed with the worker, their queued calls and timers would have no
    // event loop once it ended.
    void objectsLoadedOnAnotherThreadBelongToTheGuiThread()
    {
        addBroadcast("pdb_sendungen", 600, QStringLiteral("worker"));
        addPodcast(601);
        addBroadcast("pdb_cloud_recordings", 602, QStringLiteral("cloud"), 6);
        cSendung *sendung = nullptr;
        cPodcast *podcast = nullptr;
        cSendung *cloud = nullptr;
        cSendung *loose = nullptr;
        addBroadcast("pdb_sendungen", 603, QStringLiteral("loose"));
        std::unique_ptr<QThread> worker(QThread::create([&]() {
            sendung = m_store->db()->GetSendung(600);
            podcast = m_store->db()->GetPodcast(601);
            cloud = m_store->db()->GetCloudSendung(602);
            loose = m_store->db()->GetSendung(603, true);
        }));
        worker->start();
        // The GUI thread is blocked here and processes no events. The hand-over therefore cannot
        // wait for it, or this call would run into its ten seconds.
        QVERIFY(worker->wait(10000));
        QVERIFY(sendung && podcast && cloud && loose);
        QCOMPARE(sendung->thread(), QThread::currentThread());
        // Checked separately, because moveToThread takes only an object's children along, and a
        // member is not a child unless it was given the object as parent.
        QCOMPARE(sendung->m_settings.thread(), QThread::currentThread());
        QCOMPARE(podcast->thread(), QThread::currentThread());
        QCOMPARE(cloud->thread(), QThread::currentThread());
        // Objects kept out of the cache are handed over as well.
        QCOMPARE(loose->thread(), QThread::currentThread());
        QCOMPARE(m_store->db()->GetSendung(600), sendung);
        QCOMPARE(m_store->db()->GetPodcast(601), podcast);
    }

    // Four threads ask for the same 20 broadcasts while none of them is cached. Two threads may
    // miss the same id at once, and both must still end up with one object.
    void threadsMissingTogetherShareOneObject()
    {
        for (int i = 0; i < 20; ++i)
            addBroadcast("pdb_sendungen", 700 + i, QStringLiteral("race"));
        constexpr int Threads = 4;
        QList<cSendung *> seen[Threads];
        std::vector<std::unique_ptr<QThread>> workers;
        for (int t = 0; t < Threads; ++t) {
            // The index t is captured by value because the loop goes on changing it. Each thread
            // appends only to its own list, so the lists need no lock, and they are read only
            // after all threads have ended.
            workers.emplace_back(QThread::create([&, t]() {
                for (int i = 0; i < 20; ++i)
                    seen[t] << m_store->db()->GetSendung(700 + i);
            }));
            workers.back()->start();
        }
        for (auto &worker : workers)
            QVERIFY(worker->wait(20000));
        for (int t = 1; t < Threads; ++t)
            QCOMPARE(seen[t], seen[0]);
        // Asks the store once more: the object handed to the threads must also be the one left in
        // the cache, not one that a later load has replaced.
        for (int i = 0; i < 20; ++i)
            QCOMPARE(m_store->db()->GetSendung(700 + i), seen[0].at(i));
    }

    // Status 3 with no registered engine means that nothing is recording any more, so loading
    // turns it into 2.
    void recordingLeftRunningBecomesRecorded()
    {
        addBroadcast("pdb_sendungen", 800, QStringLiteral("left behind"), 3);
        cSendung *sendung = m_store->db()->GetSendung(800);
        QVERIFY(sendung);
        QCOMPARE(sendung->status, 2);
        // Reads the table itself, to show that the new status was written back and not only set in
        // the object.
        QCOMPARE(m_store->scalar(QStringLiteral("select status from pdb_sendungen where id = 800"))
                     .toInt(),
            2);
    }

    void runningRecordingWithEngineStaysRunning()
    {
        addBroadcast("pdb_sendungen", 801, QStringLiteral("running"), 3);
        auto *engine = new cChannelPlayer();
        QPointer<QObject> watch(engine);
        // The engine has to be registered before the broadcast is loaded, since the status is
        // judged during loading. With an engine present, both the object and the row keep 3.
        m_store->db()->AddChannelPlayer(801, engine);
        cSendung *sendung = m_store->db()->GetSendung(801);
        QVERIFY(sendung);
        QCOMPARE(sendung->status, 3);
        QCOMPARE(m_store->scalar(QStringLiteral("select status from pdb_sendungen where id = 801"))
                     .toInt(),
            3);
        m_store->db()->RemoveChannelPlayer(801);
        QVERIFY(!watch.isNull()); // the creator's reference still holds it
        engine->Release();
        QVERIFY(waitForDeletion(watch));
    }

    // A new engine starts with one reference, its creator's. Registering adds one and the test
    // adds another, which makes three; the two releases then leave the registry as the only
    // holder.
    void registryHoldsOneReference()
    {
        auto *engine = new cChannelPlayer();
        engine->init();
        QPointer<QObject> watch(engine);
        QCOMPARE(m_store->db()->GetChannelPlayer(900), nullptr);
        m_store->db()->AddChannelPlayer(900, engine);
        QCOMPARE(m_store->db()->GetChannelPlayer(900), engine);
        QCOMPARE(engine->AddRef(), 3); // creator, registry, this test
        QCOMPARE(engine->Release(), 2);
        QCOMPARE(engine->Release(), 1); // the creator lets go: the registry keeps it alive
        // Processes events for a moment, so that a deletion wrongly started by the releases would
        // happen before the next checks.
        QTest::qWait(200);
        QVERIFY(!watch.isNull());
        QVERIFY(engine->isRunning());
        QVERIFY(!engine->stopRequested());

        // This gives up the last reference, so removing an entry can by itself stop a running
        // engine and delete it.
        m_store->db()->RemoveChannelPlayer(900);
        QCOMPARE(m_store->db()->GetChannelPlayer(900), nullptr);
        QVERIFY(waitForDeletion(watch));
        // A second removal finds nothing to release.
        m_store->db()->RemoveChannelPlayer(900);
    }

    void replacedEntryIsReleased()
    {
        // Re-registering a broadcast must not leave the engine it replaces playing for the run.
        auto *first = new cChannelPlayer();
        auto *second = new cChannelPlayer();
        QPointer<QObject> watchFirst(first);
        m_store->db()->AddChannelPlayer(901, first);
        // Replacing the entry releases the first engine, from two references to one, and raises
        // the second from one to two.
        m_store->db()->AddChannelPlayer(901, second);
        QCOMPARE(m_store->db()->GetChannelPlayer(901), second);
        QCOMPARE(first->Release(), 0); // only the creator's reference was left
        QVERIFY(waitForDeletion(watchFirst));
        // The same engine registered again keeps a single registry reference.
        m_store->db()->AddChannelPlayer(901, second);
        // Three references are the creator's, the registry's and the one just taken. A registry
        // that counted the repeated registration would bring it to four.
        QCOMPARE(second->AddRef(), 3);
        QCOMPARE(second->Release(), 2);
        m_store->db()->RemoveChannelPlayer(901);
        QCOMPARE(second->Release(), 0);
    }

    void lastReleaseEndsTheThreadAndDeletes()
    {
        auto *engine = new cChannelPlayer();
        // Both may come from the engine's own thread.
        CrossThreadSpy ready(engine, &cChannelPlayer::InitDone);
        // The spies are set up before init, because the engine may send its signals as soon as its
        // thread runs.
        CrossThreadSpy stops(engine, &cChannelPlayer::Stop_Playing);
        engine->init();
        // The signal may have arrived before the waiting begins. Then no second one follows, and
        // the count decides.
        QVERIFY(ready.wait(5000) || ready.count() == 1);
        QPointer<QObject> watch(engine);
        QCOMPARE(engine->AddRef(), 2);
        QCOMPARE(engine->AddRef(), 3);
        QCOMPARE(engine->Release(), 2);
        QCOMPARE(engine->Release(), 1);
        QVERIFY(!engine->stopRequested());
        QCOMPARE(engine->Release(), 0);
        // The engine can still be read after the last release, which only asks the thread to stop.
        // The object goes later, while the test processes events.
        QVERIFY(engine->stopRequested());
        QVERIFY(stops.count() >= 1);
        QVERIFY(waitForDeletion(watch));
    }

    // Without init there is no thread whose end could trigger the deletion, so the last release
    // has to see to it in another way.
    void engineThatNeverRanIsDeletedToo()
    {
        auto *engine = new cChannelPlayer();
        QPointer<QObject> watch(engine);
        QCOMPARE(engine->Release(), 0);
        QVERIFY(waitForDeletion(watch));
    }

    void storeCallsReachTheStoresOwnOwners()
    {
        addBroadcast("pdb_sendungen", 1000, QStringLiteral("owned"));
        cSendung *sendung = m_store->db()->GetSendung(1000);
        QVERIFY(sendung);
        QCOMPARE(LiveObjects::of(m_store->db()).sendung(1000), sendung);
        QCOMPARE(LiveObjects::of(m_store->db()).cachedSendung(1000), sendung);

        auto *engine = new cChannelPlayer();
        QPointer<QObject> watch(engine);
        // Enters the engine at the registry and reads it through the store, then removes it
        // through the store and asks the registry. Both ways must reach the same list.
        EngineRegistry::of(m_store->db()).add(1000, engine);
        QCOMPARE(m_store->db()->GetChannelPlayer(1000), engine);
        QVERIFY(m_store->db()->ChannelPlayerIds().contains(1000));
        m_store->db()->RemoveChannelPlayer(1000);
        QCOMPARE(EngineRegistry::of(m_store->db()).engine(1000), nullptr);
        QCOMPARE(engine->Release(), 0);
        QVERIFY(waitForDeletion(watch));
    }

    void everyStoreObjectHasOwnersOfItsOwn()
    {
        addBroadcast("pdb_sendungen", 1001, QStringLiteral("shared row"));
        cSendung *ours = m_store->db()->GetSendung(1001);
        QVERIFY(ours);
        // Created outside the inner block, so the test keeps a reference while the second store
        // comes and goes.
        auto *engine = new cChannelPlayer();
        QPointer<QObject> watch(engine);
        {
            TempStore other;
            QVERIFY(&LiveObjects::of(other.db()) != &LiveObjects::of(m_store->db()));
            QVERIFY(&EngineRegistry::of(other.db()) != &EngineRegistry::of(m_store->db()));
            // The rows come from the process-wide store either way; the objects do not.
            cSendung *theirs = other.db()->GetSendung(1001);
            QVERIFY(theirs && theirs != ours);
            QCOMPARE(other.db()->GetSendung(1001), theirs);
            other.db()->AddChannelPlayer(1001, engine);
            QCOMPARE(m_store->db()->GetChannelPlayer(1001), nullptr);
            QCOMPARE(other.db()->GetChannelPlayer(1001), engine);
            // Gives back the reference of the second store. Only the creator's is left, so the
            // release at the end must return 0.
            other.db()->RemoveChannelPlayer(1001);
        } // its owners go with it; what they handed out stays
        QCOMPARE(m_store->db()->GetSendung(1001), ours);
        QVERIFY(!watch.isNull());
        QCOMPARE(engine->Release(), 0);
        QVERIFY(waitForDeletion(watch));
    }

    void liveObjectsStandAloneHandOverToTheirHome()
    {
        // A plain object of its own: its cache is not the store's, and what another thread loads
        // belongs to the thread of its home.
        addBroadcast("pdb_sendungen", 1002, QStringLiteral("own cache"));
        QObject home;
        // Declared after its home, so it is destroyed first and never outlives the object it
        // refers to.
        LiveObjects own(&home);
        cSendung *loaded = nullptr;
        std::unique_ptr<QThread> worker(QThread::create([&]() { loaded = own.sendung(1002); }));
        worker->start();
        QVERIFY(worker->wait(10000));
        QVERIFY(loaded);
        QCOMPARE(loaded->thread(), home.thread());
        QCOMPARE(own.sendung(1002), loaded);
        QCOMPARE(own.cachedSendung(1002), loaded);
        // Nobody has asked the store for this id yet. The lookup that never loads shows that the
        // separate cache left nothing in the store's own.
        QCOMPARE(m_store->db()->GetSendungFromHash(1002), nullptr);
        QVERIFY(m_store->db()->GetSendung(1002) != loaded);
    }

    void podcastAndCloudCachesAnswerTheStoreWriters()
    {
        addPodcast(1003);
        cPodcast *podcast = m_store->db()->GetPodcast(1003);
        QVERIFY(podcast);
        QCOMPARE(m_store->db()->GetPodcastFromHash(1003), podcast);
        addBroadcast("pdb_cloud_recordings", 1004, QStringLiteral("cloud"), 6);
        cSendung *cloud = m_store->db()->GetCloudSendung(1004);
        QVERIFY(cloud);
        // Empties the cache without deleting what was in it. The old object is still alive, so the
        // different address below proves a new load.
        m_store->db()->ClearCloudHash();
        cSendung *again = m_store->db()->GetCloudSendung(1004);
        QVERIFY(again && again != cloud);
        QCOMPARE(cloud->sendung_name, QStringLiteral("cloud")); // the old one lives on
    }

    void releaseOnTheEngineThreadEndsIt()
    {
        auto *engine = new cChannelPlayer();
        engine->init();
        QPointer<QObject> watch(engine);
        // The timer runs the slot in the thread the engine object belongs to. The test never calls
        // Release itself, so the slot has to give up the creator's reference and still end the
        // thread cleanly enough for the object to be deleted.
        QTimer::singleShot(0, engine, &cChannelPlayer::slotDelete);
        QVERIFY(waitForDeletion(watch));
    }
};

VELMORA_TEST_MAIN(CachesTest)
#include "tst_caches.moc"

#include "TestMain.h"

#include "playback/MemoryArenas.h"

#include <QtTest>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

class MemoryArenasTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Threads that allocate at the same time, as the engine's do after each reconnect, make no
    // arena of their own once the process has limited them.
    void threadsAllocatingAtOnceMakeNoNewArena()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("the sanitizer's allocator stands in for the C library's");
#endif
        QVERIFY(MemoryArenas::limit());
        const int before = MemoryArenas::count();
        QVERIFY(before >= 1);

        constexpr int kThreads = 8;
        std::mutex mutex;
        std::condition_variable allocated;
        int holding = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&] {
                std::vector<void *> blocks;
                for (int n = 0; n < 64; ++n)
                    blocks.push_back(std::malloc(size_t(256 + 64 * n)));
                // Every thread holds its blocks until all have allocated.
                std::unique_lock<std::mutex> lock(mutex);
                ++holding;
                allocated.notify_all();
                allocated.wait(lock, [&] { return holding == kThreads; });
                lock.unlock();
                for (void *block : blocks)
                    std::free(block);
            });
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            allocated.wait(lock, [&] { return holding == kThreads; });
        }
        const int during = MemoryArenas::count();
        for (std::thread &thread : threads)
            thread.join();

        QCOMPARE(during, before);
    }
};

VELMORA_TEST_MAIN(MemoryArenasTest)
#include "tst_memoryarenas.moc"

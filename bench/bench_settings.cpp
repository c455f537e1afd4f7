// Settings store: reads from the cache, reads that go to the file, and writes, plain and
// enciphered; prints the time per operation. Run from the build tree (build/bin/bench_settings).

#include "BenchStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace
{

// Hands the loop index to the operation, which builds its own key from it, so the string building
// and the std::function call are part of the measured time. The count is the divisor for the last
// column and must be above zero.
void report(const char *what, int count, const std::function<void(int)> &operation)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i)
        operation(i);
    const double ns = double(clock.nsecsElapsed());
    // 50 ms over 2000 operations prints as 25.00 us/op.
    std::printf("%-34s %8d ops %10.1f ms %10.2f us/op\n", what, count, ns / 1e6, ns / 1e3 / count);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BenchStore store;
    if (!store.open())
        return 1;
    Database &db = store.database();

    constexpr int Keys = 2000;
    constexpr int CachedReads = 200000;
    const QString value = QStringLiteral("/home/nutzer/Aufnahmen/Sendung ü");
    auto key = [](const char *prefix, int i) { return QLatin1String(prefix) + QString::number(i); };

    report("write, plain", Keys, [&](int i) { db.SetDBSettings(key("plain_", i), value, false); });
    report(
        "write, enciphered", Keys, [&](int i) { db.SetDBSettings(key("enc_", i), value, true); });
    // Needs the pass before it: the same 2000 keys are written again, so each one already has a
    // value.
    report("overwrite, enciphered", Keys,
        [&](int i) { db.SetDBSettings(key("enc_", i), value, true); });
    report(
        "read from disk, plain", Keys, [&](int i) { db.GetDBSettings(key("plain_", i), false); });
    report(
        "read from disk, enciphered", Keys, [&](int i) { db.GetDBSettings(key("enc_", i), true); });
    // The modulo keeps the index within the keys written above: 200000 reads go round the 2000
    // keys 100 times, and index 2001 reads plain_1.
    report("read from cache, plain", CachedReads,
        [&](int i) { db.GetDBSettings(key("plain_", i % Keys), false); });
    report("read from cache, enciphered", CachedReads,
        [&](int i) { db.GetDBSettings(key("enc_", i % Keys), true); });
    // No pass writes this prefix.
    report(
        "read of a missing key", Keys, [&](int i) { db.GetDBSettings(key("missing_", i), true); });
    return 0;
}

/*
 * Puts one Database under load from four threads while a second process works with the same file.
 * Each worker writes settings, inserts rows and runs transactions, recording in its own
 * WorkerResult what it believes was stored. A Barrier lines the workers up for the first 40 rounds
 * so that they write the same new key together. After all threads and the process have ended, the
 * test compares those tallies with the tables and reads the last settings through a second
 * Database.
 */
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "store/Database.h"
#include "store/MemoryCredentialStore.h"
#include "store/WriteTransaction.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QWaitCondition>

#include <memory>

using velmora::test::TempDatabase;
using velmora::test::TestDataDir;

namespace
{

constexpr int Threads = 4;
// A minimum, not an exact duration: a worker stops only when it has both passed this time and
// finished all raced rounds.
constexpr int RunMs = 3000;
// Rounds in which all threads write the same new key at the same moment.
constexpr int RacedRounds = 40;

// Lets all threads go at once, round after round.
class Barrier
{
public:
    // The count must match the number of threads calling arrive(); with fewer, those that came
    // would wait forever.
    explicit Barrier(int count)
        : m_count(count)
    {
    }

    void arrive()
    {
        QMutexLocker lock(&m_mutex);
        // Each waiter remembers the generation it arrived in. The last arrival has already reset
        // m_waiting, and a fast thread may be back for the next round, so only a changed
        // generation reliably says that this round was released.
        const int generation = m_generation;
        if (++m_waiting == m_count) {
            m_waiting = 0;
            ++m_generation;
            m_wake.wakeAll();
            return;
        }
        // A condition variable can wake without cause, so the check is repeated after each wait.
        while (generation == m_generation)
            m_wake.wait(&m_mutex);
    }

private:
    // Guards m_waiting and m_generation; wait() releases it while a thread sleeps, which lets the
    // others arrive.
    QMutex m_mutex;
    QWaitCondition m_wake;
    int m_count;
    int m_waiting = 0;
    int m_generation = 0;
};

// Written by one worker alone and read by the test only after that thread has been joined, so it
// needs no lock.
struct WorkerResult {
    int rounds = 0;
    int rowsInserted = 0;
    int rowsSeen = 0;
    QString lastOwnValue;
    QStringList errors;
};

// Failures are collected as text and the loop carries on. Leaving early during the raced rounds
// would keep the other threads stuck at the barrier.
void work(Database &db, int index, Barrier &barrier, WorkerResult &out)
{
    const QString ownKey = QStringLiteral("worker_%1").arg(index);
    QElapsedTimer clock;
    clock.start();
    int round = 0;
    while (round < RacedRounds || clock.elapsed() < RunMs) {
        ++round;
        // Even rounds store the value encrypted and odd ones plain, so the same key keeps
        // switching form. The read below has to pass the same flag.
        const bool encrypted = round % 2 == 0;
        // Thread 2 writes "2-5 ä" in round 5; the umlaut also tests that text outside ASCII
        // survives.
        const QString value = QStringLiteral("%1-%2 ä").arg(index).arg(round);

        if (round <= RacedRounds) {
            barrier.arrive();
            if (!db.SetDBSettings(QStringLiteral("raced_%1").arg(round), value, false))
                out.errors << QStringLiteral("raced write %1 failed").arg(round);
        }

        // No other thread uses this key, so the read must return exactly the value just written.
        if (!db.SetDBSettings(ownKey, value, encrypted))
            out.errors << QStringLiteral("own write %1 failed").arg(round);
        const QString back = db.GetDBSettings(ownKey, encrypted);
        if (back != value)
            out.errors << QStringLiteral("own read %1 gave %2").arg(round).arg(back);
        out.lastOwnValue = value;
        db.GetDBSettings(QStringLiteral("raced_1"), false);

        // A Qt SQL connection may be used only in the thread that created it, so the worker asks
        // for it here instead of being handed one.
        QSqlDatabase connection = db.connection();
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral("insert into listen_time (stream_id, von, bis, url, "
                                      "durationconnect) values (?,?,?,?,?)"));
        insert.addBindValue(index);
        insert.addBindValue(QStringLiteral("20240101120000"));
        insert.addBindValue(QStringLiteral("20240101130000"));
        insert.addBindValue(QStringLiteral("http://example.invalid/%1").arg(round));
        insert.addBindValue(round);
        if (insert.exec())
            ++out.rowsInserted;
        else
            out.errors << QStringLiteral("insert: ") + insert.lastError().text();

        // A read-then-write, as writers do it.
        {
            // A SQLite transaction that reads first and writes later can be refused when another
            // connection writes in between. The count before the insert creates that situation.
            WriteTransaction transaction(connection);
            QSqlQuery q(connection);
            bool ok = transaction.isActive() &&
                q.exec(QStringLiteral("select count(*) from podcast_usage")) && q.next();
            q.finish();
            ok = ok &&
                q.exec(QStringLiteral("insert into podcast_usage (podcast_id) values (%1)")
                           .arg(index));
            ok = ok && transaction.commit();
            if (!ok)
                out.errors << QStringLiteral("transaction: ") + q.lastError().text();
        }

        QSqlQuery count(connection);
        // Only this worker inserts rows with its index as stream_id, so the last count must equal
        // its own rowsInserted.
        if (count.exec(QStringLiteral("select count(*) from listen_time where stream_id = %1")
                           .arg(index)) &&
            count.next())
            out.rowsSeen = count.value(0).toInt();
        else
            out.errors << QStringLiteral("count: ") + count.lastError().text();
    }
    out.rounds = round;
}

} // namespace

class ConcurrencyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
    }

    void fourThreadsAndASecondProcess()
    {
        TempDatabase file;
        MemoryCredentialStore credentials;
        // Locals are destroyed in reverse order, so the database goes before the credentials it
        // points to and the file it uses.
        Database db(file.path(), &credentials);
        QVERIFY(db.isOpen());

        QProcess reader;
        // The process is given half a second more than the workers' minimum time, and the threads
        // start only once it is running.
        reader.start(
            QStringLiteral(STORE_READER_PROCESS), {file.path(), QString::number(RunMs + 500)});
        QVERIFY(reader.waitForStarted(10000));

        Barrier barrier(Threads);
        WorkerResult results[Threads];
        QList<QThread *> threads;
        for (int i = 0; i < Threads; ++i) {
            // The index is copied because the loop variable changes; the other captures are
            // references and stay valid because every thread is joined below.
            threads << QThread::create(
                [&db, i, &barrier, &results]() { work(db, i, barrier, results[i]); });
            threads.last()->start();
        }
        for (QThread *t : std::as_const(threads)) {
            QVERIFY(t->wait(60000));
            delete t;
        }

        QVERIFY(reader.waitForFinished(30000));
        const QString readerOutput = QString::fromLocal8Bit(reader.readAllStandardOutput());
        QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0,
            qPrintable(readerOutput));
        qDebug().noquote() << "second process:" << readerOutput.trimmed();

        int totalRows = 0;
        int totalRounds = 0;
        for (int i = 0; i < Threads; ++i) {
            qDebug() << "thread" << i << "rounds" << results[i].rounds;
            // Errors are checked first, as the row totals are only meaningful when every step
            // succeeded.
            QVERIFY2(results[i].errors.isEmpty(), qPrintable(results[i].errors.join('\n')));
            QCOMPARE(results[i].rowsSeen, results[i].rowsInserted);
            totalRows += results[i].rowsInserted;
            totalRounds += results[i].rounds;
        }

        // Nothing was lost: every row, every last value, one row per raced key.
        QSqlQuery q(db.connection());
        QVERIFY(q.exec(QStringLiteral("select count(*) from listen_time")) && q.next());
        QCOMPARE(q.value(0).toInt(), totalRows);
        QVERIFY(q.exec(QStringLiteral("select count(*) from podcast_usage")) && q.next());
        // Each round without errors commits one podcast_usage row, so the rows must equal the
        // rounds of all threads together.
        QCOMPARE(q.value(0).toInt(), totalRounds);
        // All four threads wrote raced_1 in the same round, yet it may have one row only. With the
        // distinct count below, this proves exactly 40 raced rows.
        QVERIFY(q.exec(QStringLiteral("select key, count(*) from sys_val where key like 'raced_%' "
                                      "group by key having count(*) > 1")));
        QVERIFY2(!q.next(), "a raced key has more than one row");
        QVERIFY(q.exec(QStringLiteral("select count(distinct key) from sys_val where key like "
                                      "'raced_%'")) &&
            q.next());
        QCOMPARE(q.value(0).toInt(), RacedRounds);
        q.finish();

        // A new object on the same file shows that the values were really stored and not just
        // remembered by the first one.
        Database fresh(file.path(), &credentials);
        for (int i = 0; i < Threads; ++i) {
            // The last round decides the form: after 41 rounds the value is plain, after 42 it is
            // encrypted.
            const bool encrypted = results[i].rounds % 2 == 0;
            QCOMPARE(fresh.GetDBSettings(QStringLiteral("worker_%1").arg(i), encrypted),
                results[i].lastOwnValue);
        }
    }

private:
    std::unique_ptr<TestDataDir> m_data;
};

VELMORA_TEST_MAIN(ConcurrencyTest)
#include "tst_concurrency.moc"

// The player's store file holds what the player wrote once the player closed it, though the
// timer helper keeps its reading connection open all the while: the player's close folds the
// write-ahead log back, and neither the running helper nor a reader in the middle of a read
// keeps the pages out of the file. What the file holds is read from a copy of the file alone,
// without its -wal beside it.

#include "TestFiles.h"
#include "TestMain.h"

#include "core/PlayerHelpers.h"
#include "store/Database.h"
#include "store/SqlConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>

using velmora::test::TestDataDir;
using velmora::test::TestIniValues;

namespace
{

constexpr int kRows = 300;

// Writes the rows of a table of its own through the player's store on `file` and closes the
// store as the player's run ends.
bool writeAndClose(const QString &file)
{
    Database player(file);
    if (!player.isOpen())
        return false;
    QSqlQuery q(player.connection());
    if (!q.exec(QStringLiteral("create table closing_rows (n int, text varchar(200))")))
        return false;
    for (int n = 0; n < kRows; ++n) {
        q.prepare(QStringLiteral("insert into closing_rows values (?, ?)"));
        q.addBindValue(n);
        q.addBindValue(QString(150, QLatin1Char('a' + n % 26)));
        if (!q.exec())
            return false;
    }
    return true;
}

// The rows the database file alone holds: copied without its log and read from the copy.
int rowsInTheFileAlone(const QString &file)
{
    QTemporaryDir aside;
    const QString copy = aside.filePath(QStringLiteral("alone.db"));
    if (!QFile::copy(file, copy))
        return -1;
    int rows = -1;
    {
        QSqlDatabase db = SqlConnection::openReadOnly(QStringLiteral("file-alone"), copy);
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("select count(*) from closing_rows")) && q.next())
            rows = q.value(0).toInt();
    }
    SqlConnection::remove(QStringLiteral("file-alone"));
    return rows;
}

qint64 logSize(const QString &file)
{
    return QFileInfo(file + QStringLiteral("-wal")).size();
}

// Whether process `pid` holds a descriptor on a file whose path ends with `suffix`.
bool holdsFile(qint64 pid, const QString &suffix)
{
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &entry :
        QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        if (QFile::symLinkTarget(folder + QLatin1Char('/') + entry).endsWith(suffix))
            return true;
    }
    return false;
}

} // namespace

class TestStoreClose : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;
    std::unique_ptr<TestDataDir> m_data;
    QString m_file;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void init()
    {
        TestIniValues values;
        values.playerName = QStringLiteral("closing-Player");
        m_data = std::make_unique<TestDataDir>(values);
        m_file = PlayerHelpers::getPath(PlayerHelpers::UserDataPath, values.playerName) +
            QStringLiteral("vl_db.db");
        QFile::remove(m_file);
        QFile::remove(m_file + QStringLiteral("-wal"));
        QFile::remove(m_file + QStringLiteral("-shm"));
        // The store of the first start, which the helper finds.
        {
            Database first(m_file);
            QVERIFY(first.isOpen());
        }
        QVERIFY(QFileInfo::exists(m_file));
    }

    void cleanup() { m_data.reset(); }

    // The real helper, as the player starts it, reads the store every few seconds with its one
    // connection; the player writes and ends.
    void fileHoldsTheRowsWhileTheHelperRuns()
    {
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELMORA_DATA_DIR"), m_data->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // No logind, no wake helper: the machine's own system bus is never reached.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + m_runtime.path() + QStringLiteral("/no-system-bus"));
        helper.setProcessEnvironment(env);
        helper.setProcessChannelMode(QProcess::MergedChannels);
        helper.setStandardOutputFile(QProcess::nullDevice());
        helper.start(QStringLiteral(VELMORA_TIMER_PROGRAM));
        QVERIFY(helper.waitForStarted(10000));
        const qint64 pid = helper.processId();
        // It has read the store once it holds the log's index beside the file.
        QTRY_VERIFY_WITH_TIMEOUT(holdsFile(pid, QStringLiteral("vl_db.db-shm")), 20000);

        QVERIFY(writeAndClose(m_file));
        QCOMPARE(helper.state(), QProcess::Running);
        QCOMPARE(rowsInTheFileAlone(m_file), kRows);
        // The helper was between its reads: the log was emptied too.
        QCOMPARE(logSize(m_file), qint64(0));

        helper.kill();
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(rowsInTheFileAlone(m_file), kRows);
    }

    // A reader in the middle of a read lets the pages be copied; only the log stays as long.
    void readerInsideAReadLeavesThePagesToTheFile()
    {
        const QString name = QStringLiteral("reading-now");
        {
            QSqlDatabase reader = SqlConnection::openReadOnly(name, m_file);
            QVERIFY(reader.isOpen());
            auto player = std::make_unique<Database>(m_file);
            QVERIFY(player->isOpen());
            {
                QSqlQuery q(player->connection());
                QVERIFY(
                    q.exec(QStringLiteral("create table closing_rows (n int, text varchar(200))")));
                for (int n = 0; n < kRows; ++n) {
                    q.prepare(QStringLiteral("insert into closing_rows values (?, ?)"));
                    q.addBindValue(n);
                    q.addBindValue(QString(150, QLatin1Char('x')));
                    QVERIFY(q.exec());
                }
            }
            // The reader's read begins after the writes and is still open when the player ends.
            QSqlQuery reading(reader);
            QVERIFY(reading.exec(QStringLiteral("select n from closing_rows")));
            QVERIFY(reading.next());
            player.reset();
            QCOMPARE(rowsInTheFileAlone(m_file), kRows);
            QVERIFY(logSize(m_file) > 0);
        }
        SqlConnection::remove(name);
    }
};

VELMORA_TEST_MAIN(TestStoreClose)
#include "tst_storeclose.moc"

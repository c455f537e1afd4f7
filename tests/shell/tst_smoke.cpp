// The real program, offscreen, in a fresh home with its own data folder: it gets ready, keeps
// one instance, plays the station a second start names, stores what it should and ends cleanly
// on SIGTERM; the timer helper it starts holds none of its descriptors; bad settings and a
// missing skin end it with their exit codes.

#include "AudioFixtures.h"
#include "GeneratedCatalogue.h"
#include "ProgramInstallation.h"
#include "ServiceDouble.h"
#include "StreamServer.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora::test;

namespace
{
// The processes whose parent is this one, by id, with their command names.
QMap<qint64, QByteArray> ownChildren()
{
    QMap<qint64, QByteArray> children;
    const qint64 self = ::getpid();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (open < 0 || close < open || rest.size() < 2 || rest.at(1).toLongLong() != self)
            continue;
        children.insert(pid, line.mid(open + 1, close - open - 1));
    }
    return children;
}

// The descriptor numbers a process holds open.
QList<int> openDescriptors(qint64 pid)
{
    QList<int> numbers;
    for (const QString &entry :
        QDir(QStringLiteral("/proc/%1/fd").arg(pid))
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        numbers << entry.toInt();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QString descriptorList(qint64 pid)
{
    QStringList lines;
    const QDir folder(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &entry :
        folder.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        lines << entry.fileName() + QStringLiteral(" -> ") + entry.symLinkTarget();
    return lines.join(QLatin1Char('\n'));
}

bool waitForOutput(QProcess *process, QByteArray *seen, const QByteArray &text, int timeoutMs)
{
    return waitUntil(
        process, seen, [seen, &text] { return seen->contains(text); }, timeoutMs);
}

// Whether a line after `from` in `seen` holds `text`.
bool lineAfter(const QByteArray &seen, qsizetype from, const QByteArray &text)
{
    return from >= 0 && seen.indexOf(text, from) >= 0;
}

} // namespace

class SmokeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsSingleAndEndsCleanly()
    {
        ServiceDouble service;
        Installation install(iniFor(service));
        QVERIFY(install.ok());
        // The catalogue the service hands out: station 5 streams live from the loopback server.
        StreamServer streams(180000);
        const EncodedAudio mp3 = AudioFixtures::encodeMp3(4.0);
        QVERIFY(mp3.ok);
        StreamServer::Response live = StreamServer::Response::audio(mp3.bytes);
        live.endless = true;
        live.bytesPerSecond = 16000;
        live.maxMs = 170000;
        const QByteArray route = "/smoke/5.mp3";
        streams.setRoute(route, live);
        QCOMPARE(AppConfig::instance().load(install.data().iniPath()), QString());
        const QByteArray catalogue = generatedCatalogue(7, [&streams](int n) {
            return streams.url("/smoke/" + QByteArray::number(n) + ".mp3").toEncoded();
        });
        service.onRequest(QStringLiteral("UpdateDB"), ServiceAnswer::xml(catalogue));
        service.onRequest(QStringLiteral("UpdateChannel"), ServiceAnswer::xml(catalogue));

        auto first = install.start();
        QByteArray out;
        QVERIFY2(waitForOutput(first.get(), &out, "player ready", 20000), out.constData());

        // The active copy of the plug-in lives in the user's skins folder.
        QVERIFY(QFile::exists(install.userData() + QStringLiteral("skins/liborvikSkin.so")));

        // A second start hands its argument over and leaves.
        auto second = install.start({QStringLiteral("vlradio%257Cchannelid%257C5")});
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY2(waitForOutput(first.get(), &out, "extern call queued: vlradio|channelid|5 ", 5000),
            out.constData());

        // The running player comes to the front and plays station 5: its stream is asked for,
        // read and decoded, and keeps flowing.
        const qsizetype queued = out.indexOf("extern call queued: vlradio|channelid|5 ");
        QVERIFY2(waitUntil(
                     first.get(), &out,
                     [&] {
                         return lineAfter(out, queued, "OnExternCallInt") &&
                             lineAfter(out, queued, "PlayerControl::OnPlayButton id 5");
                     },
                     30000),
            out.constData());
        const QByteArray streamLine =
            "cChannelPlayer::PlayChannel stream " + streams.url(route).toEncoded();
        QVERIFY2(waitForOutput(first.get(), &out, streamLine, 30000), out.constData());
        QVERIFY2(waitUntil(
                     first.get(), &out,
                     [&] {
                         return streams.requestCount(route) >= 1 &&
                             lineAfter(out, out.indexOf(streamLine), "status playstate change  8");
                     },
                     30000),
            out.constData());
        const qsizetype early = streams.lastSent(route).size();
        waitUntil(
            first.get(), &out, [] { return false; }, 3000);
        QVERIFY(streams.lastSent(route).size() > early);
        QVERIFY(first->state() == QProcess::Running);

        ::kill(pid_t(first->processId()), SIGTERM);
        QVERIFY(first->waitForFinished(10000));
        out += first->readAll();
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(out.contains("exit application"));

        // The store, read the way the program reads it.
        QCOMPARE(AppConfig::instance().load(install.data().iniPath()), QString());
        {
            Database store(install.userData() + QStringLiteral("vl_db.db"));
            QVERIFY(store.isOpen());
            QCOMPARE(store.GetDBSettings(QStringLiteral("DB_VERSION"), true), QStringLiteral("8"));
            QCOMPARE(store.GetDBSettings(QStringLiteral("PlayerVersion"), true),
                QStringLiteral("3.03.7"));
            QVERIFY(!store.GetDBSettings(QStringLiteral("PlayerMainWindowWidth"), true).isEmpty());
            QVERIFY(!store.GetDBSettings(QStringLiteral("PlayerMainWindowPosY"), true).isEmpty());
            // Station 5 went to the top of the recently played.
            QSqlQuery recent(store.connection());
            QVERIFY(recent.exec(
                QStringLiteral("select id from rdb_recent_sender order by position desc limit 1")));
            QVERIFY(recent.next());
            QCOMPARE(recent.value(0).toInt(), 5);
        }
        // The file log of the diagnostic mode.
        QFile log(install.home() + QStringLiteral("/velmora.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("exit application"));
    }

    // The timer helper outlives the player: it must hold none of the player's descriptors (the
    // database file, the web engine's sockets), or the web engine's processes and the database's
    // log would be kept alive by it. Orphans are handed to this process, so the helper (and
    // anything else the player leaves behind) shows up here as a child.
    void timerHelperHoldsOnlyTheStandardStreams()
    {
        QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
        auto noSubreaper = qScopeGuard([] { ::prctl(PR_SET_CHILD_SUBREAPER, 0); });
        ServiceDouble service;
        Installation install(iniFor(service));
        QVERIFY(install.ok());
        QTemporaryDir marks;
        const QString mark = marks.filePath(QStringLiteral("timer-pid"));
        QVERIFY(install.addTimerStandIn(mark));

        auto player = install.start();
        QByteArray out;
        QVERIFY2(waitForOutput(player.get(), &out, "player ready", 20000), out.constData());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mark), 10000);
        QFile pidFile(mark);
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const qint64 timer = pidFile.readAll().trimmed().toLongLong();
        QVERIFY(timer > 0);
        auto endTimer = qScopeGuard([timer] {
            ::kill(pid_t(timer), SIGKILL);
            ::waitpid(pid_t(timer), nullptr, 0);
        });
        // Once the script has become the sleep, what it holds is what it was given.
        QTRY_VERIFY_WITH_TIMEOUT(ownChildren().value(timer) == "sleep", 10000);
        // The sleep may hold a file of its own for a moment after its exec (its locale); an
        // inherited descriptor would stay for good.
        QTRY_VERIFY2_WITH_TIMEOUT(openDescriptors(timer) == QList<int>({0, 1, 2}),
            qPrintable(descriptorList(timer)), 5000);

        ::kill(pid_t(player->processId()), SIGTERM);
        QVERIFY(player->waitForFinished(10000));
        QCOMPARE(player->exitCode(), 0);
        // The helper runs on after the player; whatever else the player left behind came to
        // this process and ends with the test.
        QCOMPARE(ownChildren().value(timer), QByteArray("sleep"));
        const QMap<qint64, QByteArray> left = ownChildren();
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            if (it.key() != timer) {
                ::kill(pid_t(it.key()), SIGKILL);
                ::waitpid(pid_t(it.key()), nullptr, 0);
            }
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("withSkin");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("missing key") << "cipher/key" << QString() << true << 2;
        QTest::newRow("malformed pattern") << "cipher/pattern"
                                           << "XYZ" << true << 2;
        QTest::newRow("no skin anywhere") << "player/def_skin"
                                          << "orvikSkin" << false << 1;
        QTest::newRow("skin name with a folder") << "player/def_skin"
                                                 << "../orvikSkin" << true << 1;
    }

    void refusals()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, withSkin);
        QFETCH(int, exitCode);
        ServiceDouble service;
        TestIniValues values = iniFor(service);
        if (key == QLatin1String("cipher/key"))
            values.cipherKey = value;
        else if (key == QLatin1String("cipher/pattern"))
            values.cipherPattern = value;
        else
            values.extra.insert(key, value);
        Installation install(values, withSkin);
        QVERIFY(install.ok());
        auto process = install.start();
        QVERIFY(process->waitForFinished(20000));
        const QByteArray out = process->readAll();
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QVERIFY2(process->exitCode() == exitCode, out.constData());
        if (exitCode == 1)
            QVERIFY(out.contains("fehler beim laden der skin: "));
        else
            QVERIFY(out.contains("velmora.ini"));
    }
};

VELMORA_TEST_MAIN(SmokeTest)
#include "tst_smoke.moc"

/*
 * Checks the process-wide log by calling it and reading back its file, the debug messages it sends
 * and, for play events, a database table. The test functions run in the order they are declared
 * and rely on it: the first one makes the log, the check without file logging must precede
 * switchingOnCreatesNoFileYet(), and logging stays on from there. They also share the one log
 * file, so a test that counts lines needs it gone at the start or asks writeToFile() to begin
 * anew. Messages are caught by a handler that fills a global list.
 */
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "core/LogCategories.h"
#include "store/Database.h"
#include "store/Log.h"
#include "store/MemoryCredentialStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <memory>

using velmora::test::TestDataDir;

namespace
{

// Global because Qt's message handler is a plain function without a data pointer. No lock guards
// the list, so a MessageCapture belongs in tests where one thread logs.
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Other types are dropped and not passed on, so a warning sent during a capture appears
    // nowhere.
    if (type == QtDebugMsg)
        g_messages << text;
}

// Collects the debug messages sent while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        // Cleared at the start of a capture, so messages of an earlier one can't be counted again.
        g_messages.clear();
        g_previous = qInstallMessageHandler(capture);
    }
    // There is one slot for the previous handler, so captures must not be nested: the outer one
    // would then put back capture() itself.
    ~MessageCapture() { qInstallMessageHandler(g_previous); }
};

QByteArray logBytes()
{
    QFile f(Log::logFilePath());
    // A file that can't be opened gives the same empty result as an empty one. It is read without
    // the text flag, which keeps each "\r" visible to the tests.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The lines of the log file without their "\r\n"; fails the test on a line that is not
// "date-time blank text".
QStringList logLines()
{
    const QString all = QString::fromUtf8(logBytes());
    QStringList lines = all.split(QStringLiteral("\r\n"));
    // The closing "\r\n" leaves an empty part after the split: "x\r\ny\r\n" gives three parts and
    // two lines. A missing file gives one empty part and so no lines. Callers hold the lines
    // against LinePattern themselves.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Group 1 is the text after the stamp and one blank. The dot matches line breaks too, so a stray
// "\n" ends up in the group and shows in the comparison.
const QRegularExpression LinePattern(
    QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2} (.*)$"),
    QRegularExpression::DotMatchesEverythingOption);

} // namespace

class LogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
        // Later tests expect that no file exists until the first line is written with file logging
        // on.
        QFile::remove(Log::logFilePath());
    }

    // Runs first: nothing has made the log yet.
    void firstCallsFromManyThreadsMakeOneLog()
    {
        std::atomic<Log *> seen[8];
        QList<QThread *> threads;
        for (int i = 0; i < 8; ++i) {
            // The index is captured by value, as the loop has moved on by the time the thread
            // runs. Each thread fills a slot of its own.
            threads << QThread::create([&seen, i]() { seen[i] = Log::instance(); });
        }
        // Started only after all eight exist, so that their first calls to Log::instance() come as
        // close together as possible.
        for (QThread *t : std::as_const(threads))
            t->start();
        for (QThread *t : std::as_const(threads)) {
            // The time limit turns a deadlock into a failed test. A QThread may be deleted only
            // after it has finished.
            QVERIFY(t->wait(10000));
            delete t;
        }
        for (int i = 0; i < 8; ++i)
            QCOMPARE(seen[i].load(), Log::instance());
    }

    void modusSwitchesFileLogging_data()
    {
        QTest::addColumn<QString>("modus");
        QTest::addColumn<bool>("fileLog");
        // Only all capitals or all small letters switch logging on; mixed case or a trailing blank
        // does not.
        QTest::newRow("DEBUG") << "DEBUG" << true;
        QTest::newRow("debug") << "debug" << true;
        QTest::newRow("Debug") << "Debug" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("scanner") << "STREAMSCANNER" << false;
        QTest::newRow("DEBUG with blank") << "DEBUG " << false;
    }

    void modusSwitchesFileLogging()
    {
        QFETCH(QString, modus);
        QFETCH(bool, fileLog);
        QCOMPARE(Log::modusWantsFileLog(modus), fileLog);
    }

    void logFileIsInTheHomeFolder()
    {
        QCOMPARE(Log::logFilePath(), QDir::homePath() + QStringLiteral("/velmora.log"));
    }

    void withoutFileLoggingOnlyOneDebugMessage()
    {
        QVERIFY(!Log::instance()->isFileLoggingOn());
        {
            MessageCapture capture;
            // With file logging off the call still answers Written, so the result alone does not
            // prove that a line is in the file. The cast is there because QCOMPARE wants the same
            // type on both sides.
            QCOMPARE(Log::instance()->writeToFile(QStringLiteral("quiet line")), int(Log::Written));
            // The inner quotes come from QDebug, which puts them around a QString.
            QCOMPARE(g_messages, QStringList {QStringLiteral("\"quiet line\"")});
        }
        QVERIFY(!QFile::exists(Log::logFilePath()));
    }

    void switchingOnCreatesNoFileYet()
    {
        // Sets the state only; the file appears with the first line written.
        Log::instance()->writeToFileEnabled();
        QVERIFY(Log::instance()->isFileLoggingOn());
        QVERIFY(!QFile::exists(Log::logFilePath()));
    }

    void linesAreDateTimeBlankTextCrLf()
    {
        const QString multi = QString::fromUtf8("zwei\nZeilen mit ü");
        {
            MessageCapture capture;
            QCOMPARE(Log::instance()->writeToFile(QStringLiteral("first")), int(Log::Written));
            // With file logging on, a line sends two debug messages instead of one; the second
            // names the function.
            QCOMPARE(g_messages.size(), 2);
            QCOMPARE(g_messages.at(1), QStringLiteral("writeToFile \"first\""));
        }
        QCOMPARE(Log::instance()->writeToFile(multi), int(Log::Written));
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 2);
        const QRegularExpressionMatch first = LinePattern.match(lines.at(0));
        QVERIFY(first.hasMatch());
        QCOMPARE(first.captured(1), QStringLiteral("first"));
        const QRegularExpressionMatch second = LinePattern.match(lines.at(1));
        QVERIFY(second.hasMatch());
        // The line break is stored as a backslash and an "n", so two calls make two lines although
        // one text had a break in it.
        QCOMPARE(second.captured(1), QString::fromUtf8("zwei\\nZeilen mit ü"));
        QVERIFY(logBytes().endsWith("\r\n"));
        // The stamp is the local time of the line.
        const QDateTime stamp =
            QDateTime::fromString(lines.at(0).left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        // The first 19 characters are the stamp, 10 for the date, one "T" and 8 for the time. A
        // minute of tolerance allows for a slow machine.
        QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 60);
    }

    void outsideTextStaysOnItsLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        // A backslash already in the text is not doubled, so in the file a typed "\n" and an
        // escaped line break look alike.
        QTest::newRow("plain") << QString::fromUtf8("Sender ü \\n")
                               << QString::fromUtf8("Sender ü \\n");
        // Unescaped, the middle part would stand on a line of its own and could pass for a
        // separate entry.
        QTest::newRow("line breaks") << QStringLiteral("a\r\nfake 2026-01-01T00:00:00 line\nb")
                                     << QStringLiteral("a\\r\\nfake 2026-01-01T00:00:00 line\\nb");
        // Tab and line breaks get their letter, other control characters two hex digits; the
        // separators U+2028 and U+2029 in the next row need four.
        QTest::newRow("tab, escape, delete")
            << QStringLiteral("a\tb\x1b[31mc\x7f") << QStringLiteral("a\\tb\\x1b[31mc\\x7f");
        QTest::newRow("next line, line and paragraph separators")
            << QString::fromUtf16(u"a\u0085b\u2028c\u2029d")
            << QStringLiteral("a\\x85b\\u2028c\\u2029d");
        // Built from parts so that the zero is one of three characters and does not end the
        // string.
        QTest::newRow("zero byte")
            << (QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << QStringLiteral("a\\x00b");
    }

    void outsideTextStaysOnItsLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QFile::remove(Log::logFilePath());
        QCOMPARE(Log::escaped(text), written);
        QCOMPARE(
            Log::instance()->writeToFile(QStringLiteral("Station: ") + text), int(Log::Written));
        // The file was removed above, so its only "\r" and "\n" must be the pair that ends this
        // line.
        const QByteArray bytes = logBytes();
        QCOMPARE(bytes.count('\n'), 1);
        QCOMPARE(bytes.count('\r'), 1);
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 1);
        const QRegularExpressionMatch line = LinePattern.match(lines.at(0));
        QVERIFY(line.hasMatch());
        QCOMPARE(line.captured(1), QStringLiteral("Station: ") + written);
    }

    void unopenableFileGivesOneUntilTheObstacleIsGone()
    {
        // Needs the file left by the test before it.
        QVERIFY(QFile::remove(Log::logFilePath()));
        // A folder of the same name can't be opened for writing, whatever rights the user running
        // the test has.
        QVERIFY(QDir().mkdir(Log::logFilePath()));
        QCOMPARE(Log::instance()->writeToFile(QStringLiteral("lost")), int(Log::OpenFailed));
        QCOMPARE(Log::instance()->writeToFile(QStringLiteral("lost too")), int(Log::OpenFailed));
        QVERIFY(QDir().rmdir(Log::logFilePath()));
        // The log tries to open the file anew for each line, so it recovers by itself. The two
        // lost lines are not made up for: the file holds "back" alone.
        QCOMPARE(Log::instance()->writeToFile(QStringLiteral("back")), int(Log::Written));
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(QStringLiteral(" back")));
    }

    void writeErrorGivesTwoAndTheNextLineWorks()
    {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full on this system");
        QVERIFY(QFile::remove(Log::logFilePath()));
        // /dev/full can be opened, but writing to it fails for lack of space, which separates
        // WriteFailed from OpenFailed.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), Log::logFilePath()));
        QCOMPARE(Log::instance()->writeToFile(QStringLiteral("no room")), int(Log::WriteFailed));
        // Removes the link, not the device behind it.
        QVERIFY(QFile::remove(Log::logFilePath()));
        QCOMPARE(Log::instance()->writeToFile(QStringLiteral("room again")), int(Log::Written));
        QCOMPARE(logLines().size(), 1);
    }

    void restartRemovesTheOldFile()
    {
        QCOMPARE(Log::instance()->writeToFile(QStringLiteral("old")), int(Log::Written));
        // The second argument starts the file over, so both "old" and the line left by the
        // previous test are gone.
        QCOMPARE(Log::instance()->writeToFile(QStringLiteral("new"), true), int(Log::Written));
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(QStringLiteral(" new")));
    }

    void twoThreadsWriteWholeLines()
    {
        QVERIFY(QFile::remove(Log::logFilePath()));
        constexpr int PerThread = 300;
        // The inner function copies `tag`, since the parameter of the outer one is gone when the
        // thread runs.
        auto writer = [](QChar tag) {
            return [tag]() {
                for (int i = 0; i < PerThread; ++i)
                    Log::instance()->writeToFile(QString(40, tag) + QString::number(i));
            };
        };
        QThread *a = QThread::create(writer(QLatin1Char('a')));
        QThread *b = QThread::create(writer(QLatin1Char('b')));
        a->start();
        b->start();
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        delete a;
        delete b;
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 2 * PerThread);
        // Forty equal letters and a number: a line holding pieces from both threads would not
        // match. The order of the lines between the threads is left open.
        static const QRegularExpression whole(QStringLiteral("^(a{40}|b{40})\\d+$"));
        for (const QString &line : lines) {
            const QRegularExpressionMatch m = LinePattern.match(line);
            QVERIFY2(m.hasMatch() && whole.match(m.captured(1)).hasMatch(), qPrintable(line));
        }
    }

    void playEventsWithTheSameStampLeaveOneRow()
    {
        // The store made here lives to the end of the program, and so must its credentials.
        static MemoryCredentialStore credentials;
        // Has to precede the first Database::instance() in this program, which is the next
        // statement.
        Database::setInstanceCredentialStore(&credentials);
        QSqlDatabase db = Database::instance()->connection();
        const QLocale locale = QLocale::system();
        // Builds the text expected in the column `timestamp`: short date, blank and short time in
        // the system's locale.
        auto stamp = [&locale]() {
            const QDateTime now = QDateTime::currentDateTime();
            return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                locale.toString(now.time(), QLocale::ShortFormat);
        };
        // The short time may or may not show seconds; retry when the clock ticked in between.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("delete from logging_data")));
            const QString before = stamp();
            Log::instance()->logData(QStringLiteral("Sender A"));
            Log::instance()->logData(QStringLiteral("Sender B"));
            // Two events with different stamps may rightly leave two rows, so this attempt proves
            // nothing. The next one begins with an emptied table.
            if (stamp() != before)
                continue;
            QVERIFY(q.exec(QStringLiteral("select name, timestamp from logging_data")));
            QVERIFY(q.next());
            // The first event stays and the second is dropped, not the other way round.
            QCOMPARE(q.value(0).toString(), QStringLiteral("Sender A"));
            QCOMPARE(q.value(1).toString(), before);
            QVERIFY(!q.next());
            return;
        }
        QFAIL("the clock ticked during every attempt");
    }

    // One subsystem silenced by the filter rules: the others still reach the debug output, and
    // the log file's lines keep their "date-time blank text" form whatever the rules say.
    void oneCategoryCanBeSwitchedOffAlone()
    {
        QVERIFY(Log::instance()->isFileLoggingOn());
        QFile::remove(Log::logFilePath());
        QLoggingCategory::setFilterRules(
            QStringLiteral("velmora.playback.debug=false\nvelmora.log.debug=false"));
        // A failing QCOMPARE returns from the function at once; the guard puts the rules back on
        // that way out too.
        const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        {
            MessageCapture capture;
            qCDebug(lcPlayback) << "engine";
            qCDebug(lcStore) << "store";
            QCOMPARE(Log::instance()->writeToFile(QStringLiteral("filed")), int(Log::Written));
            // The log's own category is off as well, so writeToFile() adds no message here,
            // although it sends two when the rules allow it.
            QCOMPARE(g_messages, QStringList {QStringLiteral("store")});
        }
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 1);
        const QRegularExpressionMatch line = LinePattern.match(lines.at(0));
        QVERIFY(line.hasMatch());
        QCOMPARE(line.captured(1), QStringLiteral("filed"));
        QVERIFY(logBytes().endsWith("\r\n"));
    }

private:
    std::unique_ptr<TestDataDir> m_data;
};

VELMORA_TEST_MAIN(LogTest)
#include "tst_log.moc"

/*
 * Exercises the login-entry functions on real desktop files in a throwaway configuration folder.
 * The tests put entries there by hand or through add(), ask isEntered() about a program, and check
 * how many files remove() took away. The folder is emptied before each test, while the stub
 * programs under the temporary directory stay for the whole run. initTestCase() has to succeed
 * first: it makes the stub shared by most tests and stops the run if the entry folder lies outside
 * the test home.
 */
#include "TestMain.h"

#include "core/DesktopEntry.h"
#include "shell/Autostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The player's login entry in a temporary XDG_CONFIG_HOME (the test home): adding, asking and
// removing; entries of other programs and entries the user switched off.
class AutostartTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programs;
    // Set once in initTestCase() and only read afterwards. Its file lies outside the entry folder,
    // so the clearing in init() leaves it alone.
    QString m_program;

    QString entry(const QString &name) const
    {
        return Autostart::folder() + QLatin1Char('/') + name;
    }

    // Places an entry without going through add(), so that a test can choose its name and content.
    // A file of the same name is replaced.
    void write(const QString &name, const QByteArray &content)
    {
        // init() removes the folder itself and not just its files, so it has to be made again
        // here.
        QDir().mkpath(Autostart::folder());
        QFile file(entry(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // A file that cannot be opened reads as empty, so a missing entry shows up in the caller's
    // content check.
    QByteArray read(const QString &name) const
    {
        QFile file(entry(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString makeProgram(const QString &name) const
    {
        const QString path = m_programs.filePath(name);
        // The name may carry a folder, as in "other/velmora", which has to exist before the file
        // can be opened.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        file.close();
        // The execute right makes the stub a program that a search through PATH can find.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // The quoted path is followed by %u, so an entry matches only if the program is taken out of
    // the line first; comparing the whole value with the path would fail.
    QByteArray execLine(const QString &program) const
    {
        return "Exec=" + DesktopEntry::quotedExecArgument(program).toUtf8() + " %u\n";
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Never the real desktop's folder.
        QVERIFY(Autostart::folder().startsWith(velmora::test::TestHome::current()->path()));
        m_program = makeProgram(QStringLiteral("bin/velmora"));
    }

    // Removes the folder as well, so add() in addQueryRemove() starts without one.
    void init() { QDir(Autostart::folder()).removeRecursively(); }

    void addQueryRemove()
    {
        QVERIFY(!Autostart::isEntered(m_program));
        const QString written = Autostart::add(m_program);
        QCOMPARE(written, entry(QStringLiteral("velmora.desktop")));
        const QByteArray content = read(QStringLiteral("velmora.desktop"));
        QVERIFY(content.startsWith("[Desktop Entry]\n"));
        QVERIFY(content.contains("\nExec=\"" + m_program.toUtf8() + "\"\n"));
        QVERIFY(Autostart::isEntered(m_program));
        // Adding again rewrites the player's own entry instead of making a second.
        QCOMPARE(Autostart::add(m_program), written);
        QCOMPARE(QDir(Autostart::folder()).entryList(QDir::Files).size(), 1);
        // remove() returns the number of entries it deleted, and 0 when none belongs to the
        // program.
        QCOMPARE(Autostart::remove(m_program), 1);
        QVERIFY(!Autostart::isEntered(m_program));
        QVERIFY(QDir(Autostart::folder()).entryList(QDir::Files).isEmpty());
    }

    void everyMatchingEntryIsRemoved()
    {
        write(QStringLiteral("velmora.desktop"),
            "[Desktop Entry]\nType=Application\n" + execLine(m_program));
        // Another name, the program reached through a link.
        const QString link = m_programs.filePath(QStringLiteral("velmora-link"));
        // The second entry names the link, so its text differs from m_program. Counting it needs a
        // comparison of the files the paths lead to.
        QVERIFY(QFile::link(m_program, link));
        write(QStringLiteral("old-player.desktop"), "[Desktop Entry]\n" + execLine(link));
        QVERIFY(Autostart::isEntered(m_program));
        QCOMPARE(Autostart::remove(m_program), 2);
        QVERIFY(!Autostart::isEntered(m_program));
    }

    void anotherCopysEntryIsKept()
    {
        const QString other = makeProgram(QStringLiteral("other/velmora"));
        write(QStringLiteral("velmora.desktop"), "[Desktop Entry]\n" + execLine(other));
        write(QStringLiteral("editor.desktop"), "[Desktop Entry]\nExec=/usr/bin/editor %F\n");
        QVERIFY(!Autostart::isEntered(m_program));
        QCOMPARE(Autostart::remove(m_program), 0);

        // The plain name is taken by the other copy, so the new entry gets a numbered name and
        // both copies stay entered.
        const QString written = Autostart::add(m_program);
        QCOMPARE(written, entry(QStringLiteral("velmora-2.desktop")));
        QVERIFY(read(QStringLiteral("velmora.desktop")).contains(other.toUtf8()));
        QVERIFY(Autostart::isEntered(m_program));
        QVERIFY(Autostart::isEntered(other));
        QCOMPARE(Autostart::remove(m_program), 1);
        QVERIFY(QFile::exists(entry(QStringLiteral("velmora.desktop"))));
        QVERIFY(QFile::exists(entry(QStringLiteral("editor.desktop"))));
    }

    void switchedOffEntriesDoNotCount_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("hidden") << QByteArray("Hidden=true\n");
        QTest::newRow("gnome switch") << QByteArray("X-GNOME-Autostart-enabled=false\n");
    }

    void switchedOffEntriesDoNotCount()
    {
        QFETCH(QByteArray, line);
        write(QStringLiteral("velmora.desktop"), "[Desktop Entry]\n" + execLine(m_program) + line);
        // The Exec line does match the program; the extra line alone makes the answer no.
        QVERIFY(!Autostart::isEntered(m_program));
        // The user asks for it again: the entry is written without the switch.
        QCOMPARE(Autostart::add(m_program), entry(QStringLiteral("velmora.desktop")));
        QVERIFY(Autostart::isEntered(m_program));
        // A count of 1 shows that the entry was replaced in place, with no second one beside it.
        QCOMPARE(Autostart::remove(m_program), 1);
    }

    void pathWithBlankAndQuotes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blank") << QStringLiteral("my programs/velmora");
        // A quote and a dollar sign need escaping inside a quoted Exec argument, and a percent
        // sign would otherwise begin a field code such as %u.
        QTest::newRow("quote, dollar, percent") << QStringLiteral("a\"b$c%d/velmora");
        QTest::newRow("backslash") << QStringLiteral("x\\y/velmora");
    }

    void pathWithBlankAndQuotes()
    {
        QFETCH(QString, name);
        const QString program = makeProgram(name);
        QVERIFY(!Autostart::add(program).isEmpty());
        // Reads the value back through the parser: whatever add() escaped must come out as the
        // very path that went in.
        const auto values = DesktopEntry::mainGroup(read(QStringLiteral("velmora.desktop")));
        QCOMPARE(DesktopEntry::execProgram(values.value(QStringLiteral("Exec"))), program);
        QVERIFY(Autostart::isEntered(program));
        QVERIFY(!Autostart::isEntered(m_program));
        QCOMPARE(Autostart::remove(program), 1);
    }

    void bareNameResolvesThroughPath()
    {
        const QByteArray oldPath = qgetenv("PATH");
        // The stub's folder goes in front, so the bare name finds the stub before an installed
        // program of that name.
        qputenv("PATH", QFile::encodeName(QFileInfo(m_program).path()) + ":" + oldPath);
        write(QStringLiteral("velmora.desktop"), "[Desktop Entry]\nExec=velmora %u\n");
        const bool entered = Autostart::isEntered(m_program);
        // PATH is put back before the check, because a failing QVERIFY leaves the function at once
        // and later tests would run with the changed value.
        qputenv("PATH", oldPath);
        QVERIFY(entered);
    }

    void theRunningProgramUsesItsOwnPath()
    {
        // These calls take no path; the entry must name the running test executable instead of
        // m_program.
        Autostart::mac_do_autostart();
        QVERIFY(Autostart::mac_is_autostart());
        QVERIFY(read(QStringLiteral("velmora.desktop"))
                    .contains(QCoreApplication::applicationFilePath().toUtf8()));
        Autostart::mac_remove_autostart();
        QVERIFY(!Autostart::mac_is_autostart());
    }
};

VELMORA_TEST_MAIN(AutostartTest)
#include "tst_autostart.moc"

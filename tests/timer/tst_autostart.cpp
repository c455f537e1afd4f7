/*
 * Checks the login item, a desktop entry under XDG_CONFIG_HOME, byte for byte: how program paths
 * are quoted, when the entry is written, replaced, left alone or dropped. Each test begins with
 * the whole configuration folder removed, calls mac_do_autostart() or mac_drop_autostart() with a
 * program path, and reads the file back from disk. The returned bool tells whether the call
 * changed the entry, and the inode backs that up when nothing should have been written.
 */
#include "TestHome.h"
#include "TestMain.h"

#include "core/DesktopEntry.h"
#include "timer/SystemGlue.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace
{

QString entryPath()
{
    return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
        QStringLiteral("/autostart/velmoraTimer.desktop");
}

// A missing entry and an empty one both read as an empty array, so a comparison with expected()
// fails for either.
QByteArray readEntry()
{
    QFile file(entryPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeEntry(const QByteArray &text)
{
    // The folder is gone after init(), and opening a file for writing does not create it.
    QDir().mkpath(QFileInfo(entryPath()).path());
    QFile file(entryPath());
    // QVERIFY leaves only this helper: the failure is recorded, but the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// The same number before and after a call shows that no new file took the entry's place; the
// content could not tell, as a rewrite would give the same bytes. 0 stands for a missing entry.
ino_t inode()
{
    struct stat st;
    return ::stat(QFile::encodeName(entryPath()).constData(), &st) == 0 ? st.st_ino : 0;
}

// The entry for a program whose path needs no escapes: its quoted Exec word without the quotes
// is the TryExec value.
QByteArray expected(const QByteArray &exec, const QByteArray &extra = QByteArray())
{
    // For the 23 bytes of "/usr/bin/velmoraTimer" with its quotes, mid(1, 21) gives the bare path.
    // Text in extra has to bring its own newline.
    return "[Desktop Entry]\nType=Application\nName=velmoraTimer\nExec=" + exec +
        "\nTryExec=" + exec.mid(1, exec.size() - 2) + "\nTerminal=false\nNoDisplay=true\n" + extra;
}

} // namespace

class TestAutostart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QDir(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))).removeRecursively(); }

    void quoting_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/velmoraTimer")
                               << QStringLiteral("\"/usr/bin/velmoraTimer\"");
        QTest::newRow("blank") << QStringLiteral("/home/a b/velmoraTimer")
                               << QStringLiteral("\"/home/a b/velmoraTimer\"");
        // Two layers of escaping: a quote, dollar or backtick gets a backslash inside the quoted
        // argument, and the entry's string rule then doubles that backslash, so the file holds two
        // before each.
        QTest::newRow("quote and dollar")
            << QStringLiteral("/x/\"q\"$HOME`t`/velmoraTimer")
            << QStringLiteral("\"/x/\\\\\"q\\\\\"\\\\$HOME\\\\`t\\\\`/velmoraTimer\"");
        // The same two layers turn one backslash into two and then into four.
        QTest::newRow("backslash") << QStringLiteral("/x\\y/velmoraTimer")
                                   << QStringLiteral("\"/x\\\\\\\\y/velmoraTimer\"");
        // A single percent sign would begin a field code in Exec, so it is doubled; no backslash
        // is involved.
        QTest::newRow("percent") << QStringLiteral("/100%/velmoraTimer")
                                 << QStringLiteral("\"/100%%/velmoraTimer\"");
    }

    void quoting()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(DesktopEntry::quotedExecArgument(program), exec);
    }

    void writtenOnceAndLeftAlone()
    {
        QVERIFY(mac_do_autostart(QStringLiteral("/opt/velmora/bin/velmoraTimer")));
        QCOMPARE(readEntry(), expected("\"/opt/velmora/bin/velmoraTimer\""));
        const ino_t first = inode();
        QVERIFY(first != 0);
        QVERIFY(!mac_do_autostart(QStringLiteral("/opt/velmora/bin/velmoraTimer")));
        QCOMPARE(inode(), first);
        // Another installation's path replaces the entry.
        QVERIFY(mac_do_autostart(QStringLiteral("/usr/bin/velmoraTimer")));
        QCOMPARE(readEntry(), expected("\"/usr/bin/velmoraTimer\""));
    }

    void ownExecutableByDefault()
    {
        QVERIFY(mac_do_autostart());
        // expected() fits here as long as the test program's own path needs no escapes.
        const QByteArray exec =
            DesktopEntry::quotedExecArgument(QCoreApplication::applicationFilePath()).toUtf8();
        QCOMPARE(readEntry(), expected(exec));
        QVERIFY(QFileInfo(QCoreApplication::applicationFilePath()).isAbsolute());
    }

    void switchedOffStaysOff_data()
    {
        QTest::addColumn<QByteArray>("userLine");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("hidden") << QByteArray("Hidden=true") << QByteArray("Hidden=true\n");
        // The line comes back without the blanks, so the setting is understood and written anew,
        // not copied.
        QTest::newRow("hidden, blanks")
            << QByteArray("Hidden = true") << QByteArray("Hidden=true\n");
        QTest::newRow("gnome off") << QByteArray("X-GNOME-Autostart-enabled=false")
                                   << QByteArray("X-GNOME-Autostart-enabled=false\n");
        // Hidden=false switches nothing off, so it is not carried over.
        QTest::newRow("hidden false") << QByteArray("Hidden=false") << QByteArray();
    }

    void switchedOffStaysOff()
    {
        QFETCH(QByteArray, userLine);
        QFETCH(QByteArray, kept);
        // The old Exec differs from the program passed below, which forces a rewrite; the user's
        // line has to survive it.
        writeEntry(
            "[Desktop Entry]\nType=Application\nName=velmoraTimer\nExec=/old/velmoraTimer\n" +
            userLine + "\n");
        QVERIFY(mac_do_autostart(QStringLiteral("/opt/velmora/bin/velmoraTimer")));
        QCOMPARE(readEntry(), expected("\"/opt/velmora/bin/velmoraTimer\"", kept));
        const ino_t written = inode();
        // The carried line counts as part of the wanted content, so a second call finds nothing to
        // change.
        QVERIFY(!mac_do_autostart(QStringLiteral("/opt/velmora/bin/velmoraTimer")));
        QCOMPARE(inode(), written);
    }

    // The entry names the helper for TryExec too, so a desktop skips it once the helper is gone.
    void tryExecNamesTheProgramUnquoted()
    {
        // The blank and the backslash need escapes, so expected() cannot be used; both values are
        // parsed back to the plain path instead.
        QVERIFY(mac_do_autostart(QStringLiteral("/home/a b/x\\y/velmoraTimer")));
        const QHash<QString, QString> group = DesktopEntry::mainGroup(readEntry());
        QCOMPARE(
            group.value(QStringLiteral("TryExec")), QStringLiteral("/home/a b/x\\y/velmoraTimer"));
        QCOMPARE(DesktopEntry::execProgram(group.value(QStringLiteral("Exec"))),
            QStringLiteral("/home/a b/x\\y/velmoraTimer"));
    }

    // Only an entry that starts this helper is removed.
    void dropRemovesOnlyItsOwnEntry()
    {
        QVERIFY(!mac_drop_autostart(QStringLiteral("/opt/velmora/bin/velmoraTimer")));
        QVERIFY(mac_do_autostart(QStringLiteral("/usr/bin/velmoraTimer")));
        QVERIFY(!mac_drop_autostart(QStringLiteral("/opt/velmora/bin/velmoraTimer")));
        QVERIFY(QFileInfo::exists(entryPath()));
        QVERIFY(mac_drop_autostart(QStringLiteral("/usr/bin/velmoraTimer")));
        QVERIFY(!QFileInfo::exists(entryPath()));
    }

    void unwritableFolderIsLogged()
    {
        const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
        QDir().mkpath(config);
        // A file where the folder should be.
        QFile blocker(config + QStringLiteral("/autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Has to be set before the call; the test also fails if no such warning comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("login item")));
        QVERIFY(!mac_do_autostart(QStringLiteral("/opt/velmora/bin/velmoraTimer")));
    }
};

VELMORA_TEST_MAIN(TestAutostart)
#include "tst_autostart.moc"

// The active copy of a skin plug-in against the shipped one: which wins, how it is replaced,
// and what is refused.

#include "TestMain.h"

#include "shell/SkinInstaller.h"
#include "skin_interface/SkinLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/fsuid.h>
#include <unistd.h>

namespace
{
// The dots become underscores: "3.03.7" gives libtinyskin_3_03_7.so in the folder set at build
// time.
QString tiny(const QString &version)
{
    QString suffix = version;
    suffix.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral(VELMORA_TINY_SKIN_DIR "/libtinyskin_%1.so").arg(suffix);
}

// An empty result means that the loader refused the file, as load() returns an error text and an
// empty one on success.
QString loadedVersion(const QString &path)
{
    SkinLibrary library;
    if (!library.load(path).isEmpty())
        return QString();
    const QString &v = library.version().version;
    // Copies of a QString share their buffer. Building one from the characters gives the caller
    // text that does not depend on the library object, which ends here.
    return QString(v.constData(), v.size());
}

// While it lives, this thread's file access is checked as for an unprivileged user, also when
// the test runs as root (who passes every permission check otherwise): as root the file-system
// identity becomes nobody's, which drops the file capabilities until it is switched back.
class UnprivilegedFileAccess
{
public:
    UnprivilegedFileAccess()
    {
        // Any other user is already subject to the permission checks, so nothing is switched and
        // m_ok stays true.
        if (::geteuid() != 0)
            return;
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        // Called with an invalid id, both only answer the identity in force.
        m_switched = ::setfsuid(uid_t(-1)) == kNobody;
        // Both identities must have changed for the test to mean anything. m_switched is kept
        // apart, so the destructor restores the user even when the group did not change.
        m_ok = m_switched && ::setfsgid(gid_t(-1)) == kNobody;
    }
    ~UnprivilegedFileAccess()
    {
        if (m_switched) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    // A copy's destructor would switch the identity back while the original is still meant to hold
    // it.
    UnprivilegedFileAccess(const UnprivilegedFileAccess &) = delete;
    UnprivilegedFileAccess &operator=(const UnprivilegedFileAccess &) = delete;

    bool isOk() const { return m_ok; }

private:
    static constexpr unsigned int kNobody = 65534;
    bool m_switched = false;
    bool m_ok = true;
};

// A shipped and an active folder below one temporary root, removed together with it. Both paths
// end in a slash, so file names are appended directly.
struct Folders {
    QTemporaryDir root;
    QString shipped() const { return root.path() + QStringLiteral("/shipped/"); }
    QString active() const { return root.path() + QStringLiteral("/active/"); }
    bool put(const QString &version, const QString &folder)
    {
        // No version means no file and no folder either, so prepare() also meets an active folder
        // that does not exist yet.
        if (version.isEmpty())
            return true;
        QDir().mkpath(folder);
        // The target name is the same for every version, as prepare() looks for it. QFile::copy
        // does not overwrite, so a second put() into the same folder returns false.
        return QFile::copy(tiny(version), folder + QStringLiteral("libtinySkin.so"));
    }
};
} // namespace

class SkinInstallerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versions_data()
    {
        QTest::addColumn<QString>("shipped");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("loads");
        QTest::newRow("older shipped is kept out") << "3.02.9"
                                                   << "3.03.7"
                                                   << "3.03.7";
        // As text "3.10.0" sorts before "3.9.9", because 1 comes before 9; as numbers 10 beats 9.
        QTest::newRow("numbers, not text") << "3.10.0"
                                           << "3.9.9"
                                           << "3.10.0";
        QTest::newRow("equal kept") << "3.03.7"
                                    << "3.03.7"
                                    << "3.03.7";
        QTest::newRow("newer shipped replaces") << "3.03.7"
                                                << "3.02.9"
                                                << "3.03.7";
        QTest::newRow("missing active taken from shipped") << "3.03.7"
                                                           << ""
                                                           << "3.03.7";
        // 4.0.0 is the higher number, but the loader refuses it, so the number alone does not
        // decide.
        QTest::newRow("refused active replaced") << "3.03.7"
                                                 << "4.0.0"
                                                 << "3.03.7";
        // A shipped version of two parts is refused and must not push out a working active copy.
        QTest::newRow("refused shipped leaves active") << "3.03"
                                                       << "3.02.9"
                                                       << "3.02.9";
    }

    void versions()
    {
        QFETCH(QString, shipped);
        QFETCH(QString, active);
        QFETCH(QString, loads);
        Folders f;
        QVERIFY(f.put(shipped, f.shipped()));
        QVERIFY(f.put(active, f.active()));
        QString error;
        const QString path =
            SkinInstaller::prepare(QStringLiteral("tinySkin"), f.shipped(), f.active(), &error);
        // Whichever version wins, the path is that of the active copy, never the shipped one.
        QCOMPARE(path, f.active() + QStringLiteral("libtinySkin.so"));
        QCOMPARE(loadedVersion(path), loads);
        // No temporary file is left beside the active copy.
        QCOMPARE(QDir(f.active()).entryList(QDir::Files),
            QStringList {QStringLiteral("libtinySkin.so")});
    }

    void refusedByTheLoader_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("major differs") << "4.0.0";
        QTest::newRow("two parts") << "3.03";
    }

    // Such a copy is prepared, but the loader refuses it, so the caller tries its next name.
    void refusedByTheLoader()
    {
        QFETCH(QString, version);
        SkinLibrary library;
        QVERIFY(!library.load(tiny(version)).isEmpty());
        QVERIFY(!library.isLoaded());
    }

    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        // The second part decides, 2 against 3; the larger last part, 9 against 7, no longer
        // counts.
        QTest::newRow("part three") << "3.02.9"
                                    << "3.03.7" << -1;
        QTest::newRow("ten after nine") << "3.10.0"
                                        << "3.9.9" << 1;
        // Parts compare as numbers, so the leading zero in 03 makes no difference.
        QTest::newRow("equal") << "3.03.7"
                               << "3.3.7" << 0;
        // "4.0" lacks a third part and loses to a well-formed version although 4 is more than 3.
        QTest::newRow("malformed is smaller") << "4.0"
                                              << "3.03.7" << -1;
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        QCOMPARE(SkinInstaller::compareVersions(a, b), result);
    }

    void readOnlyActiveFolder()
    {
        Folders f;
        // The shipped copy is the newer one, so prepare() has a reason to write into the active
        // folder.
        QVERIFY(f.put(QStringLiteral("3.03.7"), f.shipped()));
        QVERIFY(f.put(QStringLiteral("3.02.9"), f.active()));
        // Everyone may read the folders; nobody may write into the active one.
        const auto readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
            QFileDevice::ExeOther;
        // QTemporaryDir makes its folder for the owner only; without these rights the switched
        // identity could not even reach the folders below.
        QVERIFY(QFile::setPermissions(f.root.path(), readable | QFileDevice::WriteOwner));
        QVERIFY(QFile::setPermissions(f.active(), readable));
        QString error;
        QString path;
        {
            // The block limits the switch to the probe and prepare(); the old identity is back
            // before the permissions are changed again.
            UnprivilegedFileAccess unprivileged;
            if (!unprivileged.isOk())
                QSKIP("root cannot take an unprivileged file-system identity here");
            // Proves the premise first: if this file could be created, a later success of the copy
            // would say nothing.
            QVERIFY2(!QFile(f.active() + QStringLiteral("probe")).open(QIODevice::WriteOnly),
                "the active folder stays writable");
            path =
                SkinInstaller::prepare(QStringLiteral("tinySkin"), f.shipped(), f.active(), &error);
        }
        // Comes before the checks, which may return early, so that the temporary folder can be
        // cleared away in any case.
        QVERIFY(QFile::setPermissions(f.active(), readable | QFileDevice::WriteOwner));
        // The copy failed and says so; the old active copy is still there and used.
        QVERIFY(!error.isEmpty());
        QCOMPARE(path, f.active() + QStringLiteral("libtinySkin.so"));
        QCOMPARE(loadedVersion(path), QStringLiteral("3.02.9"));
        QCOMPARE(QDir(f.active()).entryList(QDir::Files),
            QStringList {QStringLiteral("libtinySkin.so")});
    }

    void failedCopyKeepsActive()
    {
        Folders f;
        QVERIFY(f.put(QStringLiteral("3.03.7"), f.active()));
        const QByteArray before = [&] {
            QFile file(f.active() + QStringLiteral("libtinySkin.so"));
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        QString error;
        // The source does not exist, as the shipped folder was never filled. The failure must
        // leave the target alone.
        QVERIFY(!SkinInstaller::replaceFile(f.shipped() + QStringLiteral("missing.so"),
            f.active() + QStringLiteral("libtinySkin.so"), &error));
        QVERIFY(!error.isEmpty());
        QFile file(f.active() + QStringLiteral("libtinySkin.so"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Comparing all bytes also catches a target that was cut short or emptied, not just one
        // that is gone.
        QCOMPARE(file.readAll(), before);
    }

    // The name becomes part of a file name, so one with a path in it could lead out of the skin
    // folders.
    void namesWithFoldersRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << "sub/tinySkin";
        QTest::newRow("dots") << "..";
        QTest::newRow("parent") << "../tinySkin";
        QTest::newRow("empty") << "";
    }

    void namesWithFoldersRefused()
    {
        QFETCH(QString, name);
        Folders f;
        QVERIFY(f.put(QStringLiteral("3.03.7"), f.shipped()));
        QString error;
        // Refusal shows in two ways, an empty path and an error text, so a caller can both detect
        // and report it.
        QCOMPARE(SkinInstaller::prepare(name, f.shipped(), f.active(), &error), QString());
        QVERIFY(!error.isEmpty());
    }
};

VELMORA_TEST_MAIN(SkinInstallerTest)
#include "tst_skininstaller.moc"

// The active copy of a skin plug-in against the shipped one: which wins, how it is replaced,
// and what is refused.

#include "TestMain.h"

#include "shell/SkinInstaller.h"
#include "skin_interface/SkinLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{
QString tiny(const QString &version)
{
    QString suffix = version;
    suffix.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral(VELMORA_TINY_SKIN_DIR "/libtinyskin_%1.so").arg(suffix);
}

QString loadedVersion(const QString &path)
{
    SkinLibrary library;
    if (!library.load(path).isEmpty())
        return QString();
    const QString &v = library.version().version;
    return QString(v.constData(), v.size());
}

struct Folders {
    QTemporaryDir root;
    QString shipped() const { return root.path() + QStringLiteral("/shipped/"); }
    QString active() const { return root.path() + QStringLiteral("/active/"); }
    bool put(const QString &version, const QString &folder)
    {
        if (version.isEmpty())
            return true;
        QDir().mkpath(folder);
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
        QTest::newRow("older shipped is kept out") << "3.02.9" << "3.03.7" << "3.03.7";
        QTest::newRow("numbers, not text") << "3.10.0" << "3.9.9" << "3.10.0";
        QTest::newRow("equal kept") << "3.03.7" << "3.03.7" << "3.03.7";
        QTest::newRow("newer shipped replaces") << "3.03.7" << "3.02.9" << "3.03.7";
        QTest::newRow("missing active taken from shipped") << "3.03.7" << "" << "3.03.7";
        QTest::newRow("refused active replaced") << "3.03.7" << "4.0.0" << "3.03.7";
        QTest::newRow("refused shipped leaves active") << "3.03" << "3.02.9" << "3.02.9";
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
        QCOMPARE(path, f.active() + QStringLiteral("libtinySkin.so"));
        QCOMPARE(loadedVersion(path), loads);
        // No temporary file is left beside the active copy.
        QCOMPARE(QDir(f.active()).entryList(QDir::Files), QStringList {QStringLiteral("libtinySkin.so")});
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
        QTest::newRow("part three") << "3.02.9" << "3.03.7" << -1;
        QTest::newRow("ten after nine") << "3.10.0" << "3.9.9" << 1;
        QTest::newRow("equal") << "3.03.7" << "3.3.7" << 0;
        QTest::newRow("malformed is smaller") << "4.0" << "3.03.7" << -1;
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
        QVERIFY(f.put(QStringLiteral("3.03.7"), f.shipped()));
        QVERIFY(f.put(QStringLiteral("3.02.9"), f.active()));
        QVERIFY(QFile::setPermissions(f.active(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (QFile(f.active() + QStringLiteral("probe")).open(QIODevice::WriteOnly))
            QSKIP("the folder stays writable (running as root)");
        QString error;
        const QString path =
            SkinInstaller::prepare(QStringLiteral("tinySkin"), f.shipped(), f.active(), &error);
        // The copy failed and says so; the old active copy is still there and used.
        QVERIFY(!error.isEmpty());
        QCOMPARE(path, f.active() + QStringLiteral("libtinySkin.so"));
        QCOMPARE(loadedVersion(path), QStringLiteral("3.02.9"));
        QFile::setPermissions(f.active(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
        QVERIFY(!SkinInstaller::replaceFile(f.shipped() + QStringLiteral("missing.so"),
            f.active() + QStringLiteral("libtinySkin.so"), &error));
        QVERIFY(!error.isEmpty());
        QFile file(f.active() + QStringLiteral("libtinySkin.so"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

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
        QCOMPARE(SkinInstaller::prepare(name, f.shipped(), f.active(), &error), QString());
        QVERIFY(!error.isEmpty());
    }
};

VELMORA_TEST_MAIN(SkinInstallerTest)
#include "tst_skininstaller.moc"

#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

class TestHomeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void homeAndXdgFoldersAreTemporary()
    {
        const QString root = velmora::test::TestHome::current()->path();
        QVERIFY(QDir::homePath().startsWith(root));
        QVERIFY(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).startsWith(root));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                    .startsWith(root));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                    .startsWith(root));
    }

    void dataDirIsSetAndRestored()
    {
        const QByteArray before = qgetenv("VELMORA_DATA_DIR");
        {
            velmora::test::TestIniValues values;
            values.extra.insert(QStringLiteral("cipher/pattern"), QString());
            velmora::test::TestDataDir data(values);
            QCOMPARE(qgetenv("VELMORA_DATA_DIR"), QFile::encodeName(data.path()));
            QSettings ini(data.iniPath(), QSettings::IniFormat);
            QCOMPARE(ini.value(QStringLiteral("player/name")).toString(),
                QStringLiteral("velmora-Player"));
            QVERIFY(!ini.contains(QStringLiteral("cipher/pattern")));
        }
        QCOMPARE(qgetenv("VELMORA_DATA_DIR"), before);
    }
};

VELMORA_TEST_MAIN(TestHomeTest)
#include "tst_testhome.moc"

/*
 * Checks the temporary surroundings that tests run in: the names in the environment, the home and
 * XDG folders, and the data folder variable. The names are captured by a member initialiser, since
 * a slot would run too late to notice what was added while the test object already existed. The
 * folder checks compare against the root of the current temporary home.
 */
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

using velmora::test::environmentNames;

class TestHomeTest : public QObject
{
    Q_OBJECT

    // The environment's variables when the test object was made.
    const QStringList m_namesAtStart = environmentNames();

private Q_SLOTS:
    // Nothing joins the environment once the test object exists: its members may run threads,
    // and a variable added under their getenv crashes the program.
    void nothingJoinsTheEnvironmentAfterTheTestObject()
    {
        QCOMPARE(environmentNames(), m_namesAtStart);
    }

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
        // The inner block ends the life of the data folder object, so the last comparison sees
        // what its destructor put back.
        const QByteArray before = qgetenv("VELMORA_DATA_DIR");
        {
            velmora::test::TestIniValues values;
            values.extra.insert(QStringLiteral("cipher/pattern"), QString());
            velmora::test::TestDataDir data(values);
            QCOMPARE(qgetenv("VELMORA_DATA_DIR"), QFile::encodeName(data.path()));
            QSettings ini(data.iniPath(), QSettings::IniFormat);
            QCOMPARE(ini.value(QStringLiteral("player/name")).toString(),
                QStringLiteral("velmora-Player"));
            // contains() tells an absent key from one stored without text, which value() would
            // not.
            QVERIFY(!ini.contains(QStringLiteral("cipher/pattern")));
        }
        QCOMPARE(qgetenv("VELMORA_DATA_DIR"), before);
    }
};

VELMORA_TEST_MAIN(TestHomeTest)
#include "tst_testhome.moc"

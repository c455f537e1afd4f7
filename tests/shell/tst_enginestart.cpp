// The start of the web engine leaves the process environment as it was: by then the catalogue
// writer, the network, the sound and the credential store's D-Bus threads run and read it, and a
// variable added under their getenv crashes the program (glibc moves its table of variables).
// The program prepares the engine before the application exists, as this test's main does.

#include "../web/WebTestMain.h"

#include <QWebEngineProfile>

using velmora::test::environmentNames;

class EngineStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void engineStartAddsNothingToTheEnvironment()
    {
        const QStringList before = environmentNames();
        {
            // The first profile starts the engine.
            QWebEngineProfile profile;
            QVERIFY(!profile.httpUserAgent().isEmpty());
        }
        QCOMPARE(environmentNames(), before);
    }
};

VELMORA_WEB_TEST_MAIN(EngineStartTest)
#include "tst_enginestart.moc"

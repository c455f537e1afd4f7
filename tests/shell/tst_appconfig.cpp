/*
 * Checks the process-wide configuration object by writing ini files and reading the values back
 * through its getters. A typical test fills a TestIniValues, lets a TestDataDir put it on disk and
 * calls load(), which returns empty text on success and an error text otherwise. The loaded values
 * and the cipher's key pattern are shared by the whole process, so what one test loads is still
 * there when the next begins. Qt Test runs the slots in declaration order, and the first one needs
 * a process in which nothing has been loaded. The later tests cover defaults, rejected values and
 * the mapping of file names onto the data directory.
 */
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "playback/ServiceWebAddress.h"
#include "store/CBlowFish.h"

#include <QCoreApplication>
#include <QDir>

using velmora::test::TestDataDir;
using velmora::test::TestIniValues;

class AppConfigTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs first: nothing has loaded the configuration in this process yet.
    void nothingIsConfiguredBeforeLoading()
    {
        // The getters can be called before any load: texts read as empty and the port as 80, the
        // same fallback a loaded file without a port gets.
        QVERIFY(!AppConfig::instance().isLoaded());
        QVERIFY(!CBlowFish::hasKeyPattern());
        QVERIFY(AppConfig::instance().cipherKey().isEmpty());
        QCOMPARE(AppConfig::instance().servicePort(), 80);
        QCOMPARE(AppConfig::instance().playerName(), QString());
    }

    void loadsTheInstallationValues()
    {
        // Port 8080 differs from the fallback 80, so a getter that ignored the file would be
        // noticed.
        TestIniValues values;
        values.modus = QStringLiteral("DEBUG");
        values.servicePort = 8080;
        TestDataDir data(values);
        AppConfig &config = AppConfig::instance();
        QCOMPARE(config.load(), QString());
        QVERIFY(config.isLoaded());
        QCOMPARE(config.playerName(), QStringLiteral("velmora-Player"));
        QCOMPARE(config.modus(), QStringLiteral("DEBUG"));
        QCOMPARE(config.serviceHost(), QStringLiteral("127.0.0.1"));
        QCOMPARE(config.servicePort(), 8080);
        // The getters hand out decoded bytes, not the ini text: 32 hex digits become 16 bytes, and
        // the pattern's 4 digits become 2.
        QCOMPARE(config.cipherKey(), QByteArray::fromHex("0F1E2D3C4B5A69788796A5B4C3D2E1F0"));
        QCOMPARE(config.cipherPattern(), QByteArray::fromHex("5AC3"));
    }

    void loadingConfiguresTheCipher()
    {
        // The pattern is static and survives from earlier loads. Without clearing it, the
        // hasKeyPattern() check below would pass even if load() never set it.
        CBlowFish::clearKeyPattern();
        TestDataDir data;
        QCOMPARE(AppConfig::instance().load(), QString());
        QVERIFY(CBlowFish::hasKeyPattern());
        const QByteArray key = AppConfig::instance().cipherKey();
        // The key is passed exactly as configured. The pattern is not an argument: it reaches the
        // cipher only through the static state that load() filled.
        CBlowFish cipher(reinterpret_cast<const unsigned char *>(key.constData()),
            static_cast<unsigned long>(key.size()), SBlock(0, 0));
        // Blowfish works on blocks of 8 bytes, so one block is the smallest input. It is encrypted
        // in place, with the same buffer as source and target.
        unsigned char block[8] = {};
        cipher.Encrypt(block, block, 8, CBlowFish::ECB);
        // Standard Blowfish under the key XORed with 5A C3, computed independently.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(block), 8).toHex().toUpper(),
            QByteArray("B27EB588390857FA"));
    }

    void shippedIniLoads()
    {
        // An explicit path makes load() read that file instead of the one in the data directory.
        // For the cipher only the lengths are checked, 16 and 2 bytes, so the shipped values may
        // change without touching this test.
        const QString shipped = QStringLiteral(VELMORA_BUILD_DATA_DIR "/velmora.ini");
        QCOMPARE(AppConfig::instance().load(shipped), QString());
        QCOMPARE(AppConfig::instance().playerName(), QStringLiteral("velmora-Player"));
        QCOMPARE(AppConfig::instance().cipherKey().size(), 16);
        QCOMPARE(AppConfig::instance().cipherPattern().size(), 2);
    }

    void missingPortReadsAs80()
    {
        TestIniValues values;
        // A missing port is not an error, unlike a port that is present but unusable, which makes
        // load() fail in badCipherOrPortIsReported.
        values.extra.insert(QStringLiteral("service/port"), QString());
        TestDataDir data(values);
        QCOMPARE(AppConfig::instance().load(), QString());
        QCOMPARE(AppConfig::instance().servicePort(), 80);
    }

    // The service address follows the scheme the installation names; https takes 443 unless a
    // port is given.
    void serviceAddressFollowsTheScheme_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("webBase");
        // The two columns treat the port differently: the service URL spells out even a default
        // port, while the web base leaves it out when it is the scheme's default, here 80 and in
        // the https row 443.
        QTest::newRow("none") << QString() << QString() << "http://127.0.0.1:80/p"
                              << "http://127.0.0.1";
        QTest::newRow("http") << "http"
                              << "8080"
                              << "http://127.0.0.1:8080/p"
                              << "http://127.0.0.1:8080";
        QTest::newRow("https") << "https" << QString() << "https://127.0.0.1:443/p"
                               << "https://127.0.0.1";
        // The scheme is accepted in any case and comes out in lower case; a port that is not the
        // scheme's default appears in both addresses.
        QTest::newRow("https in capitals, own port") << "HTTPS"
                                                     << "8443"
                                                     << "https://127.0.0.1:8443/p"
                                                     << "https://127.0.0.1:8443";
    }
    void serviceAddressFollowsTheScheme()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, port);
        QFETCH(QString, address);
        QFETCH(QString, webBase);
        TestIniValues values;
        values.extra.insert(QStringLiteral("service/scheme"), scheme);
        values.extra.insert(QStringLiteral("service/port"), port);
        TestDataDir data(values);
        QCOMPARE(AppConfig::instance().load(), QString());
        QCOMPARE(AppConfig::instance().serviceUrl(QStringLiteral("/p")).toString(), address);
        // base() takes no argument, so it has to follow the configuration just loaded; calling it
        // before load() would give the previous row's address.
        QCOMPARE(ServiceWebAddress::base(), webBase);
    }

    void otherKeysAreRead()
    {
        TestIniValues values;
        values.extra.insert(QStringLiteral("player/use_local"), QStringLiteral("1"));
        values.extra.insert(QStringLiteral("player/def_skin"), QStringLiteral("liborvikSkin"));
        values.extra.insert(QStringLiteral("player/MAX_TESTER"), QStringLiteral("12"));
        values.extra.insert(
            QStringLiteral("browser/URL"), QStringLiteral("http://127.0.0.1/panel"));
        values.extra.insert(QStringLiteral("browser/splash"), QStringLiteral("http://127.0.0.1/s"));
        TestDataDir data(values);
        AppConfig &config = AppConfig::instance();
        QCOMPARE(config.load(), QString());
        // Numbers and switches from these keys come back as plain text, "1" and "12"; converting
        // them is left to the caller.
        QCOMPARE(config.useLocal(), QStringLiteral("1"));
        QCOMPARE(config.defSkin(), QStringLiteral("liborvikSkin"));
        QCOMPARE(config.maxTester(), QStringLiteral("12"));
        QCOMPARE(config.browserUrl(), QStringLiteral("http://127.0.0.1/panel"));
        QCOMPARE(config.browserSplash(), QStringLiteral("http://127.0.0.1/s"));
        // Asking for a key the file does not have yields empty text rather than an error.
        QCOMPARE(config.value(QStringLiteral("player/nothing")), QString());
    }

    void missingKeysReadAsEmptyText()
    {
        TestIniValues values;
        values.extra.insert(QStringLiteral("player/name"), QString());
        values.extra.insert(QStringLiteral("player/modus"), QString());
        values.extra.insert(QStringLiteral("service/host"), QString());
        TestDataDir data(values);
        AppConfig &config = AppConfig::instance();
        QCOMPARE(config.load(), QString());
        QCOMPARE(config.playerName(), QString());
        QCOMPARE(config.modus(), QString());
        QCOMPARE(config.serviceHost(), QString());
        // otherKeysAreRead loaded a skin name into the same object earlier. Reading empty text
        // here shows that a successful load replaces the old values instead of merging into them.
        QCOMPARE(config.defSkin(), QString());
    }

    void rawValuesKeepTheirText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("expected");
        // Qt's own ini reading splits an unquoted value at its commas into a list, so the address
        // has to be kept whole: the text after "x=1" must not get lost.
        QTest::newRow("commas") << QByteArray("URL=http://127.0.0.1/a?x=1,2")
                                << QStringLiteral("http://127.0.0.1/a?x=1,2");
        QTest::newRow("quoted") << QByteArray("URL=\"http://127.0.0.1/a?x=1,2\"")
                                << QStringLiteral("http://127.0.0.1/a?x=1,2");
        // The literal is split after \xA4 because a hex escape takes in every hex digit that
        // follows, and the "d" of "dio" is one. The bytes C3 A4 are UTF-8 for U+00E4.
        QTest::newRow("utf-8") << QByteArray("URL=R\xC3\xA4"
                                             "dio")
                               << QStringLiteral(u"R\u00e4dio");
    }

    void rawValuesKeepTheirText()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, expected);
        TestDataDir data;
        // The raw text needs the cipher section too, since load() refuses a file without key or
        // pattern. The tested line comes last so that it falls under [browser] and is read as
        // browser/URL.
        data.writeRawIni(
            "[cipher]\nkey=0F1E2D3C4B5A69788796A5B4C3D2E1F0\npattern=5AC3\n[browser]\n" + line +
            "\n");
        QCOMPARE(AppConfig::instance().load(), QString());
        QCOMPARE(AppConfig::instance().browserUrl(), expected);
    }

    void badCipherOrPortIsReported_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString k = QStringLiteral("cipher/key");
        const QString p = QStringLiteral("cipher/pattern");
        const QString port = QStringLiteral("service/port");
        // The key must be exactly 32 hex digits and the pattern exactly 4, so the rows sit one
        // digit to either side.
        QTest::newRow("key missing") << k << QString();
        QTest::newRow("key empty") << k << QStringLiteral("");
        QTest::newRow("key 31 digits") << k << QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F");
        QTest::newRow("key 33 digits") << k << QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F01");
        QTest::newRow("key not hex") << k << QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1FG");
        // This text is 32 characters long with a blank in place of one digit, so a length check
        // alone would let it through. QByteArray::fromHex would skip the blank without complaint.
        QTest::newRow("key with blank") << k << QStringLiteral("0F1E2D3C4B5A6978 796A5B4C3D2E1F0");
        QTest::newRow("pattern missing") << p << QString();
        QTest::newRow("pattern 3 digits") << p << QStringLiteral("5AC");
        QTest::newRow("pattern 5 digits") << p << QStringLiteral("5AC31");
        QTest::newRow("pattern not hex") << p << QStringLiteral("5AX3");
        QTest::newRow("port not a number") << port << QStringLiteral("http");
        // 0 and 65536 lie just outside the usable range of a 16-bit port number, 1 to 65535.
        QTest::newRow("port 0") << port << QStringLiteral("0");
        QTest::newRow("port too large") << port << QStringLiteral("65536");
        QTest::newRow("scheme ftp") << QStringLiteral("service/scheme") << QStringLiteral("ftp");
    }

    void badCipherOrPortIsReported()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);

        // A good load first, to see that the failed one changes nothing.
        TestDataDir good;
        QCOMPARE(AppConfig::instance().load(), QString());

        // These values are valid but differ from the good ones, so any that slipped into the
        // configuration would show. The row's entry then spoils a single setting.
        TestIniValues values;
        values.cipherKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
        values.cipherPattern = QStringLiteral("0102");
        values.playerName = QStringLiteral("Other");
        values.extra.insert(key, value);
        TestDataDir bad(values);
        const QString error = AppConfig::instance().load();
        QVERIFY(!error.isEmpty());
        // The message has to name both the offending key and the file, but must not print the
        // cipher key, since error texts may end up in front of users or in logs.
        QVERIFY2(error.contains(key), qPrintable(error));
        QVERIFY2(error.contains(bad.iniPath()), qPrintable(error));
        QVERIFY2(
            !error.contains(QStringLiteral("00112233445566778899AABBCCDDEEFF")), qPrintable(error));

        // A failed load is all or nothing: "Other" was a valid player name in the rejected file
        // and still must not replace the earlier one.
        QVERIFY(AppConfig::instance().isLoaded());
        QCOMPARE(AppConfig::instance().playerName(), QStringLiteral("velmora-Player"));
        QCOMPARE(AppConfig::instance().cipherKey(),
            QByteArray::fromHex("0F1E2D3C4B5A69788796A5B4C3D2E1F0"));
    }

    void missingFileIsReported()
    {
        TestDataDir data;
        // Only the ini file goes, the folder stays. A missing file is an error, whereas most
        // missing keys merely read as empty.
        QFile::remove(data.iniPath());
        const QString error = AppConfig::instance().load();
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(data.iniPath()), qPrintable(error));
    }

    void dataDirFollowsTheEnvironment()
    {
        // There is no load() here: both paths are worked out from the environment when asked for,
        // not remembered from the last load.
        TestDataDir data;
        QCOMPARE(AppConfig::dataDir(), QDir(data.path()).absolutePath());
        QCOMPARE(AppConfig::iniPath(), data.iniPath());
    }

    void dataDirDefaultsBesideTheExecutable()
    {
        const QByteArray saved = qgetenv("VELMORA_DATA_DIR");
        qunsetenv("VELMORA_DATA_DIR");
        const QString dir = AppConfig::dataDir();
        // The variable is restored before the comparison because a failing QCOMPARE returns from
        // the function at once and would leave it unset for the following tests.
        qputenv("VELMORA_DATA_DIR", saved);
        // cleanPath folds the "..": a program in /opt/app/bin gets /opt/app/share/velmora.
        QCOMPARE(dir,
            QDir::cleanPath(
                QCoreApplication::applicationDirPath() + QStringLiteral("/../share/velmora")));
    }

    void shippedFilesMapOntoTheDataDir_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("relative");
        // A leading "../Resources/" or "Resources/" is dropped and the rest is placed under the
        // data directory; other folders such as "skins" are kept.
        QTest::newRow("bundle resource")
            << QStringLiteral("../Resources/vl_db.db") << QStringLiteral("/vl_db.db");
        QTest::newRow("Resources folder")
            << QStringLiteral("Resources/vlplayer_de.qm") << QStringLiteral("/vlplayer_de.qm");
        QTest::newRow("bare name") << QStringLiteral("vl_db.db") << QStringLiteral("/vl_db.db");
        QTest::newRow("skins") << QStringLiteral("skins/liborvikSkin.so")
                               << QStringLiteral("/skins/liborvikSkin.so");
        QTest::newRow("leading slash") << QStringLiteral("/skins/") << QStringLiteral("/skins");
        // Nothing remains after the prefix, so the result is the data directory itself, without a
        // trailing slash.
        QTest::newRow("the folder itself") << QStringLiteral("../Resources/") << QString();
    }

    void shippedFilesMapOntoTheDataDir()
    {
        QFETCH(QString, name);
        QFETCH(QString, relative);
        TestDataDir data;
        QCOMPARE(AppConfig::shippedFilePath(name), QDir(data.path()).absolutePath() + relative);
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in a .cpp file; without
// it the meta-object code would be missing at link time.
VELMORA_TEST_MAIN(AppConfigTest)
#include "tst_appconfig.moc"

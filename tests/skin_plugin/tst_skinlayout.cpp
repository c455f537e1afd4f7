/*
 * Runs the plug-in's SetupElements against a recording view that keeps each call as a line of text
 * and each parameter by its key. The lines are compared as a whole list, so order, number and
 * values all count. Only the partner address and the pay address depend on the installation's
 * settings; the tests with data rows write those settings first and then call the hook. The
 * remaining tests check that the parameters are complete and that the controls placed have
 * pictures and fonts in the same plug-in.
 */
#include "RecordingSkinLayout.h"
#include "SkinPluginKit.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "skin_interface/SkinLibrary.h"

using velmora::test::loadBuiltSkin;
using velmora::test::RecordingSkinLayout;
using velmora::test::TestDataDir;
using velmora::test::TestIniValues;

namespace
{

const QString kPayPath = QStringLiteral("/partner/radio-orvik-vevarero/addie_pay?new=1");

// The main view's calls with the shipped installation settings, in order.
QStringList expectedCalls(const QString &partnerSite, const QString &payUrl)
{
    // Both arguments may be empty. The line then ends after the equals sign, as in "param
    // payURL=", so the parameter is expected to be set to an empty text and not left out. In the
    // control lines the second word is the control's id, followed for buttons by its x and y
    // position. The channel_list at the end holds the same ids as the SQL selects of the
    // navigation entries.
    return QStringList {
        QStringLiteral("dim 930 647 1400 1800"),
        QStringLiteral("button 184 24 162 1 1"),
        QStringLiteral("button 1 50 162 1 1"),
        QStringLiteral("button 2 78 162 1 0"),
        QStringLiteral("button 3 108 162 1 1"),
        QStringLiteral("button 185 110 162 1 0"),
        QStringLiteral("button 186 128 162 1 0"),
        QStringLiteral("button 145 165 163 1 1"),
        QStringLiteral("button 180 241 16 1 0"),
        QStringLiteral("button 181 207 16 1 0"),
        QStringLiteral("button 183 190 16 1 0"),
        QStringLiteral("button 182 224 16 1 1"),
        QStringLiteral("button 334 27 15 1 0"),
        QStringLiteral("extra 336 25 300 0"),
        QStringLiteral("equaliser 39 101"),
        QStringLiteral("timebar 39 156"),
        QStringLiteral("volume 195 177"),
        QStringLiteral("label 1 0 1 38,58,200,20 1"),
        QStringLiteral("label 0 1 1 38,78,200,16 1"),
        QStringLiteral("label 2 2 1 161,117,80,12 2"),
        QStringLiteral("label 4 2 1 161,131,80,12 2"),
        QStringLiteral("label 3 2 1 161,131,80,12 2"),
        QStringLiteral("param MAIN-OptionButtonPos=235,49"),
        QStringLiteral("param MAIN-LogoHompage=") + partnerSite,
        QStringLiteral("param SplashScreen-InfoLabelKoralLeft=19"),
        QStringLiteral("param SplashScreen-LogoKoralLeft=23"),
        QStringLiteral("param SplashScreen-LogoKoralTop=9"),
        QStringLiteral("param ToolTip-FontColor=255,255,255"),
        QStringLiteral("param ToolTip-StyleSheet=QToolTip { border: 1px solid #7c7c7c; "
                       "background-color: #7c7c7c; border-radius: 1px; }"),
        QStringLiteral("param Impressum-InfoLabel=QLabel { background-color: #BABBBD; padding: "
                       "0.1em; border-width: 1px; border-style: none; border-color: none; "
                       "border-radius: 2px; }"),
        QStringLiteral("param MAIN-Pos=0,56"),
        QStringLiteral("param RGBA_COLOR_LAYER=218,0,0,255"),
        QStringLiteral("param MAIN-PlayerOptionPos=0,267"),
        QStringLiteral("param MAIN-OptionHeight=331,30"),
        QStringLiteral("param MAIN-PlayerOptionsAnimationPos=19"),
        QStringLiteral("param EXTRA-Pos=267,0"),
        QStringLiteral("param EXTRA-Navi-Pos=21,30,115,250"),
        QStringLiteral("param MAIN-Navi-Option-Pos=8,24,80,250"),
        QStringLiteral("param EXTRA-BrowserAnimationPos=267,30,20"),
        QStringLiteral("param EXTRA-BrowserSize=619,301"),
        QStringLiteral("param RESIZE-Pos=32,33"),
        QStringLiteral("param EXTRA-DisplayPos=138,19,24,8"),
        QStringLiteral("param EXTRA-BrowserPos=267,345"),
        QStringLiteral("param ADDY-Art=cx-variabel"),
        QStringLiteral("param payURL=") + payUrl,
        QStringLiteral("param ADDY-Layout=14,2,10,31"),
        QStringLiteral("param EXTRA-DisplayMargins=7,22,5,5"),
        QStringLiteral("param EXTRA-DisplayPopup=255,0,0,80"),
        QStringLiteral("param player_display_skin_name=radio orvik Vevarero Skin"),
        QStringLiteral("param channel_list=6724,9153,7169,6721,206,19408,6723,6722"),
    };
}

} // namespace

class SkinLayoutTest : public QObject
{
    Q_OBJECT

    SkinLibrary m_skin;

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadBuiltSkin(m_skin)); }

    void shippedLayout()
    {
        RecordingSkinLayout view;
        m_skin.hooks().SetupElements(&view);
        // Comparing the complete list means that a missing, additional or moved call fails, not
        // just a changed value.
        QCOMPARE(view.calls,
            expectedCalls(QStringLiteral("https://www.radio-orvik.invalid/"),
                QStringLiteral("http://service.velmora.invalid") + kPayPath));
        // Called again, it lays out the same view again: it keeps nothing.
        RecordingSkinLayout again;
        // A fresh recorder is used, so its list holds the second run alone and can be compared
        // with the first one directly.
        m_skin.hooks().SetupElements(&again);
        QCOMPARE(again.calls, view.calls);
    }

    // Every key some part of the program reads has a value; the three nobody reads are set too.
    void everyReadKeyIsSet()
    {
        RecordingSkinLayout view;
        m_skin.hooks().SetupElements(&view);
        // Must follow the code that reads the parameters: a key read somewhere in the program but
        // absent from this list would not be checked for a value here.
        const QStringList read {QStringLiteral("MAIN-OptionButtonPos"),
            QStringLiteral("MAIN-LogoHompage"), QStringLiteral("SplashScreen-InfoLabelKoralLeft"),
            QStringLiteral("SplashScreen-LogoKoralLeft"),
            QStringLiteral("SplashScreen-LogoKoralTop"), QStringLiteral("Impressum-InfoLabel"),
            QStringLiteral("MAIN-Pos"), QStringLiteral("RGBA_COLOR_LAYER"),
            QStringLiteral("MAIN-PlayerOptionPos"), QStringLiteral("MAIN-OptionHeight"),
            QStringLiteral("MAIN-PlayerOptionsAnimationPos"), QStringLiteral("EXTRA-Pos"),
            QStringLiteral("EXTRA-Navi-Pos"), QStringLiteral("MAIN-Navi-Option-Pos"),
            QStringLiteral("EXTRA-BrowserAnimationPos"), QStringLiteral("EXTRA-BrowserSize"),
            QStringLiteral("RESIZE-Pos"), QStringLiteral("EXTRA-DisplayPos"),
            QStringLiteral("EXTRA-BrowserPos"), QStringLiteral("ADDY-Art"),
            QStringLiteral("payURL"), QStringLiteral("ADDY-Layout"),
            QStringLiteral("EXTRA-DisplayMargins"), QStringLiteral("player_display_skin_name"),
            QStringLiteral("channel_list")};
        // Looking up an absent key gives an empty string, so this one check catches both a missing
        // and an empty parameter.
        for (const QString &key : read)
            QVERIFY2(!view.params.value(key).isEmpty(), qPrintable(key));
        // Only their presence is required here; the values are compared in shippedLayout.
        for (const char *unread : {"ToolTip-FontColor", "ToolTip-StyleSheet", "EXTRA-DisplayPopup"})
            QVERIFY(view.params.contains(QLatin1String(unread)));
        // The 25 keys above and the three unread ones. A parameter added to the layout has to be
        // entered in one of the two lists and counted here.
        QCOMPARE(view.params.size(), 28);
        QCOMPARE(view.params.value(QStringLiteral("MAIN-Pos")), QStringLiteral("0,56"));
        QCOMPARE(view.params.value(QStringLiteral("EXTRA-BrowserSize")), QStringLiteral("619,301"));
    }

    // Every control the layout adds can take its size from the sheet and its font from the table.
    void controlsHaveTheirPictures()
    {
        // Takes the ids from the recorded calls instead of a list of its own, so a control added
        // to the layout is checked without a change to the loop.
        RecordingSkinLayout view;
        const SKIN_HOOKS &hooks = m_skin.hooks();
        hooks.SetupElements(&view);
        int buttons = 0;
        for (const QString &call : view.calls) {
            // Parameter values may contain blanks and are split as well, which does no harm
            // because only lines starting with button, extra or label are used.
            const QStringList parts = call.split(QLatin1Char(' '));
            if (parts[0] == QLatin1String("button") || parts[0] == QLatin1String("extra")) {
                // A control's strip holds five pictures side by side, so its width has to divide
                // by five; the width of one picture is a fifth of it. The test for more than zero
                // is needed because zero divides by five too. A negative left edge counts as no
                // picture.
                const QRect strip = hooks.getResourceRect(parts[1].toUInt());
                QVERIFY2(strip.left() >= 0 && strip.width() % 5 == 0 && strip.width() > 0,
                    qPrintable(call));
                ++buttons;
            } else if (parts[0] == QLatin1String("label")) {
                // The third word of a label line is its font: "label 2 2 1 ..." uses font 2. The
                // font table ends at 59, and higher ids would quietly get the default font.
                QVERIFY2(parts[2].toInt() < 60, qPrintable(call));
            }
        }
        // Twelve button lines and one extra line. Without this count, the loop would also pass on
        // an empty recording.
        QCOMPARE(buttons, 13);
        // The level display, time bar and volume draw from these.
        for (unsigned int id : {101u, 118u, 119u, 136u, 142u, 143u, 187u, 188u, 189u, 242u})
            QVERIFY2(hooks.getResourceRect(id).left() >= 0, qPrintable(QString::number(id)));
        // The play button (50, 162) overlaps the pause button (24, 162): both are placed.
        QVERIFY(24 + hooks.getResourceRect(184).width() / 5 > 50);
    }

    // The pay address is built from host and port, and the logo address is the partner site. Each
    // is judged separately, so a refused one does not affect the other.
    void addressesFromTheInstallation_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("payUrl");
        QTest::addColumn<QString>("logoHomepage");
        QTest::newRow("own port") << QStringLiteral("127.0.0.1") << QStringLiteral("8080")
                                  << QStringLiteral("http://partner.example/")
                                  << QStringLiteral("http://127.0.0.1:8080") + kPayPath
                                  << QStringLiteral("http://partner.example/");
        // An empty port means the scheme's default and leaves no colon behind the host.
        QTest::newRow("default port") << QStringLiteral("service.example") << QString()
                                      << QStringLiteral("https://p.example/")
                                      << QStringLiteral("http://service.example") + kPayPath
                                      << QStringLiteral("https://p.example/");
        // Without a host there is nothing to build on, so the whole pay address stays empty, not
        // just its first part.
        QTest::newRow("no host: the panel's own page")
            << QString() << QString() << QStringLiteral("https://p.example/") << QString()
            << QStringLiteral("https://p.example/");
        // The setting has to be a bare host name. Text that brings its own path or query would
        // change where kPayPath ends up, so the address is dropped.
        QTest::newRow("host with a path") << QStringLiteral("evil.example/x?") << QString()
                                          << QStringLiteral("https://p.example/") << QString()
                                          << QStringLiteral("https://p.example/");
        // 99999 is above the highest port, 65535. The address is emptied rather than built with
        // the default port. The partner site is empty as well and stays so.
        QTest::newRow("bad port") << QStringLiteral("service.example") << QStringLiteral("99999")
                                  << QString() << QString() << QString();
        // Port 80 is the default for http and is therefore left out. The file address is no web
        // page, so the logo gets none, while the pay address is built as usual.
        QTest::newRow("partner not on the web")
            << QStringLiteral("service.example") << QStringLiteral("80")
            << QStringLiteral("file:///home") << QStringLiteral("http://service.example") + kPayPath
            << QString();
    }
    void addressesFromTheInstallation()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, partner);
        QFETCH(QString, payUrl);
        QFETCH(QString, logoHomepage);
        // The host has its own field, and the other settings are added by section and key. They
        // take effect although the library was loaded earlier, so SetupElements has to read them
        // on each call.
        TestIniValues values;
        values.serviceHost = host;
        values.extra.insert(QStringLiteral("service/port"), port);
        values.extra.insert(QStringLiteral("skin/partner_site"), partner);
        TestDataDir data(values);
        RecordingSkinLayout view;
        m_skin.hooks().SetupElements(&view);
        // Checked separately before the full list so that a failure names the address concerned.
        // An absent key would pass this line for an empty expectation; the list comparison below
        // catches that.
        QCOMPARE(view.params.value(QStringLiteral("payURL")), payUrl);
        QCOMPARE(view.params.value(QStringLiteral("MAIN-LogoHompage")), logoHomepage);
        // Shows that changed settings alter these two lines and leave the rest of the layout as it
        // is.
        QCOMPARE(view.calls, expectedCalls(logoHomepage, payUrl));
    }

    // The service on https: the pay page lies on the same server, by the same scheme.
    void payPageFollowsTheServiceScheme_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("port");
        // Holds the address only up to the port; the test function appends the path.
        QTest::addColumn<QString>("payUrl");
        QTest::newRow("https, its own port")
            << QStringLiteral("https") << QString() << QStringLiteral("https://service.example");
        // The scheme is accepted with blanks around it and in capitals, and is written in lower
        // case. 443 is the default for https, so it is left out.
        QTest::newRow("https in capitals") << QStringLiteral(" HTTPS ") << QStringLiteral("443")
                                           << QStringLiteral("https://service.example");
        // Whether a port is left out depends on the scheme: 80 is the default for http only, so
        // with https it has to be kept.
        QTest::newRow("https, port 80 named") << QStringLiteral("https") << QStringLiteral("80")
                                              << QStringLiteral("https://service.example:80");
        QTest::newRow("https, other port") << QStringLiteral("https") << QStringLiteral("8443")
                                           << QStringLiteral("https://service.example:8443");
        // The reverse case: 443 is not the default for http and stays in the address.
        QTest::newRow("http, port 443 named") << QStringLiteral("http") << QStringLiteral("443")
                                              << QStringLiteral("http://service.example:443");
        // A scheme other than http and https gives no address at all, instead of falling back to
        // http.
        QTest::newRow("unknown scheme") << QStringLiteral("ftp") << QString() << QString();
    }
    void payPageFollowsTheServiceScheme()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, port);
        QFETCH(QString, payUrl);
        TestIniValues values;
        values.serviceHost = QStringLiteral("service.example");
        values.extra.insert(QStringLiteral("service/scheme"), scheme);
        values.extra.insert(QStringLiteral("service/port"), port);
        TestDataDir data(values);
        RecordingSkinLayout view;
        m_skin.hooks().SetupElements(&view);
        // An empty expectation must stay empty; adding the path to it would demand an address
        // without a server.
        QCOMPARE(view.params.value(QStringLiteral("payURL")),
            payUrl.isEmpty() ? QString() : payUrl + kPayPath);
    }
};

VELMORA_TEST_MAIN(SkinLayoutTest)
#include "tst_skinlayout.moc"

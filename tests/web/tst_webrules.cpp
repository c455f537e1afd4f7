/*
 * Checks the rules that decide where a link may go, the cookie file, and the proxy settings by
 * calling their classes directly. The link tests are driven by data tables: each row is turned
 * into one question to a freshly built LinkPolicy, and the outcome is compared with the row's. The
 * cookie tests work on files in temporary folders and use the end of a jar's life as the moment of
 * saving. The proxy tests write settings into one store that is shared by the whole run, so values
 * stay there from one row to the next.
 */
#include "StoreInstance.h"
#include "TestMain.h"

#include "web/CookieJar.h"
#include "web/LinkPolicy.h"
#include "web/WebProxySettings.h"

#include <QAuthenticator>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace velmora::test;

// QVariant has to know the enum, because the test tables carry their cells as QVariants. The
// declaration must stand before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(LinkPolicy::Outcome)

// What the web views decide and keep, without starting the engine.
class WebRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test function. What a proxy row writes is therefore still in the
    // store when the next row starts, which is why proxyFromSettings writes all six settings each
    // time.
    void initTestCase() { m_store = std::make_unique<StoreInstance>(); }

    void navigation_data();
    void navigation();
    void newWindow_data();
    void newWindow();
    void commandText_data();
    void commandText();

    void cookieFileRoundTrip();
    void cookieFileEmptyOrMissing();
    void cookieFileUnwritableFolder();

    void proxyFromSettings_data();
    void proxyFromSettings();
    void proxyPasswordOnlyOnRequest();

private:
    // Owned by the test object and kept until that object goes, as no function resets it earlier.
    std::unique_ptr<StoreInstance> m_store;
};

namespace
{

// Builds a new policy for every call, so no row can depend on an earlier one. The home address
// carries a path and a query, while kHome below has no query: the rows that pass kHome as the page
// show that a page need not match the home address to the letter.
LinkPolicy policy()
{
    LinkPolicy p;
    p.setHomeAddress(QUrl(QStringLiteral("https://www.velmora.invalid/partner/page?x=1")));
    p.setServiceHost(QStringLiteral("service.velmora.invalid"));
    return p;
}

const QString kHome = QStringLiteral("https://www.velmora.invalid/partner/page");

} // namespace

// The result column has two meanings: for ExternCommand it is the decoded command, for
// OpenExternally the address handed out. For Load and Refuse it stays empty and is not compared.
void WebRulesTest::navigation_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("userClick");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<LinkPolicy::Outcome>("outcome");
    QTest::addColumn<QString>("result");

    // The separators are encoded twice: %25 stands for a percent sign, so %257C decodes first to
    // %7C and then to the bar.
    const QString cmd = QStringLiteral("vlradio:%257Cchannelid%257C77");
    QTest::newRow("command clicked")
        << cmd << kHome << true << true << LinkPolicy::ExternCommand << "vlradio:|channelid|77";
    QTest::newRow("command on service page")
        << cmd << "http://service.velmora.invalid/x" << true << true << LinkPolicy::ExternCommand
        << "vlradio:|channelid|77";
    // A command needs all three together: a user's click, the main frame, and a page of the home
    // or service host. This row and the next three each take one of them away.
    QTest::newRow("command by script") << cmd << kHome << false << true << LinkPolicy::Refuse << "";
    QTest::newRow("command in a frame")
        << cmd << kHome << true << false << LinkPolicy::Refuse << "";
    QTest::newRow("command from other host")
        << cmd << "https://evil.invalid/" << true << true << LinkPolicy::Refuse << "";
    // A local page has no host that could match, so its commands are refused like those of a
    // foreign site.
    QTest::newRow("command from file page")
        << cmd << "file:///tmp/x.html" << true << true << LinkPolicy::Refuse << "";
    // Quit and sleep are refused even where every other condition for a command is met, so these
    // rows differ from "command clicked" only in the command word.
    QTest::newRow("quit") << "vlradio:%257Cquit" << kHome << true << true << LinkPolicy::Refuse
                          << "";
    // After "//" QUrl reads the word as the host, not as the path, and turns it into lower case. A
    // check that looked at the path alone would not see it.
    QTest::newRow("Quit any case")
        << "vlradio://QUIT" << kHome << true << true << LinkPolicy::Refuse << "";
    QTest::newRow("sleep") << "vlradio:%257csystemtosleep%257c1" << kHome << true << true
                           << LinkPolicy::Refuse << "";
    // The handler finds its command word inside a field and decodes the separators itself.
    QTest::newRow("quit inside a word")
        << "vlradio:%257Cquitting" << kHome << true << true << LinkPolicy::Refuse << "";
    // Here the bar is encoded once only, a form that the decoding of %257C does not touch. The
    // refusal must hold for this spelling too.
    QTest::newRow("quit behind an encoded bar")
        << "vlradio:%7Cquit" << kHome << true << true << LinkPolicy::Refuse << "";
    QTest::newRow("quit inside a field behind encoded bars")
        << "vlradio:%7Cxquitx%7C" << kHome << true << true << LinkPolicy::Refuse << "";
    QTest::newRow("sleep behind a lower-case encoded bar")
        << "vlradio:%7cxSystemToSleepx" << kHome << true << true << LinkPolicy::Refuse << "";
    // The scheme has to match as a whole; a search for the name anywhere in the link would accept
    // this row and would also take the web address in the next one for a command.
    QTest::newRow("scheme merely contains the name")
        << "xvlradio:%257Cchannelid%257C1" << kHome << true << true << LinkPolicy::Refuse << "";
    QTest::newRow("name in a web address")
        << "https://www.velmora.invalid/vlradio" << kHome << true << true << LinkPolicy::Load << "";
    // The first load comes from no page and without a click, so neither may be required for an
    // address on the home host.
    QTest::newRow("home page loads") << kHome << "" << false << true << LinkPolicy::Load << "";
    // Host names are compared without regard to case.
    QTest::newRow("service page loads")
        << "http://SERVICE.velmora.invalid/a" << kHome << false << true << LinkPolicy::Load << "";
    // The next three rows send a foreign web address three ways: a click in the main frame hands
    // it to the outside, a script there gets nothing, and a frame inside the page may load it.
    QTest::newRow("other site clicked") << "https://news.invalid/a" << kHome << true << true
                                        << LinkPolicy::OpenExternally << "https://news.invalid/a";
    QTest::newRow("other site by script")
        << "https://news.invalid/a" << kHome << false << true << LinkPolicy::Refuse << "";
    QTest::newRow("other site in a frame")
        << "https://player.invalid/a" << kHome << false << false << LinkPolicy::Load << "";
    QTest::newRow("file") << "file:///etc/passwd" << kHome << true << true << LinkPolicy::Refuse
                          << "";
    // The freedom that frames have covers web addresses only; a file address is refused in a frame
    // as well.
    QTest::newRow("file in a frame")
        << "file:///etc/passwd" << kHome << false << false << LinkPolicy::Refuse << "";
    QTest::newRow("data") << "data:text/html,<b>x</b>" << kHome << true << true
                          << LinkPolicy::Refuse << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << kHome << true << true
                                << LinkPolicy::Refuse << "";
    // A click does not hand out every scheme: of the addresses in this table only a web address is
    // opened externally.
    QTest::newRow("mail") << "mailto:a@b.invalid" << kHome << true << true << LinkPolicy::Refuse
                          << "";
    // The host is the home host, so it is the scheme alone that leads to the refusal.
    QTest::newRow("ftp") << "ftp://www.velmora.invalid/x" << kHome << true << true
                         << LinkPolicy::Refuse << "";
}

void WebRulesTest::navigation()
{
    QFETCH(QString, target);
    QFETCH(QString, page);
    QFETCH(bool, userClick);
    QFETCH(bool, mainFrame);
    QFETCH(LinkPolicy::Outcome, outcome);
    QFETCH(QString, result);
    // fromEncoded keeps the escapes of the target as they are written, which matters because the
    // number of encoding layers is part of what is tested.
    const LinkPolicy::Decision d =
        policy().decide(QUrl::fromEncoded(target.toLatin1()), QUrl(page), userClick, mainFrame);
    QCOMPARE(d.outcome, outcome);
    if (outcome == LinkPolicy::ExternCommand)
        QCOMPARE(d.command, result);
    if (outcome == LinkPolicy::OpenExternally)
        QCOMPARE(d.url, QUrl(result));
}

void WebRulesTest::newWindow_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("userInitiated");
    QTest::addColumn<LinkPolicy::Outcome>("outcome");
    QTest::newRow("web address clicked")
        << "https://news.invalid/a" << true << LinkPolicy::OpenExternally;
    // A new window never becomes a view of the program here: even the home host, which
    // navigation() loads in place, goes to the outside.
    QTest::newRow("home host clicked") << kHome << true << LinkPolicy::OpenExternally;
    QTest::newRow("web address by script")
        << "https://news.invalid/a" << false << LinkPolicy::Refuse;
    QTest::newRow("command clicked")
        << "vlradio:%257Cchannelid%257C5" << true << LinkPolicy::ExternCommand;
    QTest::newRow("command by script")
        << "vlradio:%257Cchannelid%257C5" << false << LinkPolicy::Refuse;
    QTest::newRow("file clicked") << "file:///etc/passwd" << true << LinkPolicy::Refuse;
}

void WebRulesTest::newWindow()
{
    QFETCH(QString, target);
    QFETCH(bool, userInitiated);
    QFETCH(LinkPolicy::Outcome, outcome);
    QCOMPARE(policy()
                 .decideNewWindow(QUrl::fromEncoded(target.toLatin1()), QUrl(kHome), userInitiated)
                 .outcome,
        outcome);
}

// Only the doubly encoded bar is decoded, in either case of the hex digit. In the last row %2520
// stays as it is, so a receiver can still tell an encoded blank from a separator.
void WebRulesTest::commandText_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("text");
    QTest::newRow("upper") << "vlradio:%257Cchannelid%257C77"
                           << "vlradio:|channelid|77";
    QTest::newRow("lower") << "vlradio:%257cplay%257c1"
                           << "vlradio:|play|1";
    QTest::newRow("other escapes kept") << "vlradio:%257Cname%257CA%2520B"
                                        << "vlradio:|name|A%2520B";
}

void WebRulesTest::commandText()
{
    QFETCH(QString, link);
    QFETCH(QString, text);
    QCOMPARE(LinkPolicy::commandText(QUrl::fromEncoded(link.toLatin1())), text);
}

// Writes two cookies with one jar and reads them with another. The folder is declared first, so it
// outlives both jars, which save once more when they are destroyed.
void WebRulesTest::cookieFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("browser.tmp"));
    {
        CookieJar jar(path, nullptr);
        QVERIFY(jar.cookies().isEmpty());
        QNetworkCookie lasting("session", "abc123");
        lasting.setDomain(QStringLiteral(".velmora.invalid"));
        lasting.setPath(QStringLiteral("/"));
        lasting.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
        lasting.setSecure(true);
        lasting.setHttpOnly(true);
        // No expiry date makes this a session cookie. It is expected in the file all the same, and
        // must come back as a session cookie.
        QNetworkCookie sessionOnly("view", "list");
        sessionOnly.setDomain(QStringLiteral("www.velmora.invalid"));
        sessionOnly.setPath(QStringLiteral("/partner"));
        QVERIFY(jar.insertCookie(lasting));
        QVERIFY(jar.insertCookie(sessionOnly));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each cookie is one line that ends in a semicolon and a line feed, so splitting two cookies
    // gives two lines and an empty rest.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 3); // two lines and the end after the last
    QVERIFY(lines.at(0).endsWith(';'));
    QVERIFY(lines.at(2).isEmpty());
    // Only the owner may read and write the file. Qt reports the rights of the current user next
    // to those of the owner, so mode 0600 shows up as four flags.
    QCOMPARE(file.permissions(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
            QFileDevice::WriteUser);
    file.close();
    // No temporary file stays behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"browser.tmp"}));

    CookieJar again(path, nullptr);
    QList<QNetworkCookie> cookies = again.cookies();
    QCOMPARE(cookies.size(), 2);
    // The order in which a jar returns its cookies is not part of the check; sorting by name puts
    // "session" before "view".
    std::sort(cookies.begin(), cookies.end(),
        [](const QNetworkCookie &a, const QNetworkCookie &b) { return a.name() < b.name(); });
    QCOMPARE(cookies.at(0).name(), QByteArray("session"));
    QCOMPARE(cookies.at(0).value(), QByteArray("abc123"));
    QVERIFY(cookies.at(0).isSecure());
    QVERIFY(cookies.at(0).isHttpOnly());
    QVERIFY(!cookies.at(0).isSessionCookie());
    QCOMPARE(cookies.at(1).name(), QByteArray("view"));
    QVERIFY(cookies.at(1).isSessionCookie());
    QCOMPARE(cookies.at(1).path(), QStringLiteral("/partner"));
}

// A missing file counts as an empty jar, and the end of that jar leaves a file of zero bytes. The
// second jar then covers the other case, reading a file that exists but holds nothing.
void WebRulesTest::cookieFileEmptyOrMissing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("browser.tmp"));
    {
        CookieJar missing(path, nullptr);
        QVERIFY(missing.cookies().isEmpty());
    }
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
    CookieJar empty(path, nullptr);
    QVERIFY(empty.cookies().isEmpty());
}

void WebRulesTest::cookieFileUnwritableFolder()
{
    // A folder that cannot be made: its name is taken by a plain file (unwritable for root too).
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("data"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString path = blocker + QStringLiteral("/browser.tmp");
    {
        CookieJar jar(path, nullptr);
        QVERIFY(jar.cookies().isEmpty());
        // The cookie is accepted although it cannot be stored: a failed save shows in the result
        // of save(), not in insertCookie.
        QVERIFY(jar.insertCookie(QNetworkCookie("new", "2")));
        QVERIFY(!jar.save());
    } // and the destructor's attempt fails quietly as well
    QCOMPARE(QFileInfo(blocker).size(), 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"data"}));
}

void WebRulesTest::proxyFromSettings_data()
{
    QTest::addColumn<QString>("useProxy");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("useAuth");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("portOut");
    QTest::addColumn<QString>("user");
    QTest::newRow("off") << "0"
                         << "8080"
                         << "1" << int(QNetworkProxy::DefaultProxy) << "" << 0 << "";
    QTest::newRow("unset") << ""
                           << "8080"
                           << "1" << int(QNetworkProxy::DefaultProxy) << "" << 0 << "";
    QTest::newRow("without auth") << "1"
                                  << "8080"
                                  << "0" << int(QNetworkProxy::HttpProxy) << "proxy.invalid" << 8080
                                  << "";
    QTest::newRow("with auth") << "1"
                               << "3128"
                               << "1" << int(QNetworkProxy::HttpProxy) << "proxy.invalid" << 3128
                               << "anna";
    // A port that cannot be used becomes 0 and leaves the proxy switched on. 70000 is above the
    // limit of 65535 and must not wrap round to 4464.
    QTest::newRow("port no number")
        << "1"
        << "80a"
        << "0" << int(QNetworkProxy::HttpProxy) << "proxy.invalid" << 0 << "";
    QTest::newRow("port too large")
        << "1"
        << "70000"
        << "0" << int(QNetworkProxy::HttpProxy) << "proxy.invalid" << 0 << "";
}

void WebRulesTest::proxyFromSettings()
{
    QFETCH(QString, useProxy);
    QFETCH(QString, port);
    QFETCH(QString, useAuth);
    QFETCH(int, type);
    QFETCH(QString, host);
    QFETCH(int, portOut);
    QFETCH(QString, user);
    Database *db = m_store->db();
    db->SetDBSettings(QStringLiteral("CFG_Internet_use_proxy"), useProxy, false);
    db->SetDBSettings(QStringLiteral("CFG_Internet_proxy_server"), "proxy.invalid", true);
    db->SetDBSettings(QStringLiteral("CFG_Internet_proxy_port"), port, true);
    db->SetDBSettings(QStringLiteral("CFG_Internet_use_auth"), useAuth, false);
    db->SetDBSettings(QStringLiteral("CFG_Internet_auth_user"), "anna", true);
    db->SetDBSettings(QStringLiteral("CFG_Internet_auth_pw"), "s3cret", true);
    const QNetworkProxy proxy = WebProxySettings::fromSettings(db);
    QCOMPARE(int(proxy.type()), type);
    // With the proxy off only the type counts, so the empty host and the port 0 in those rows are
    // placeholders that are not compared.
    if (type == int(QNetworkProxy::HttpProxy)) {
        QCOMPARE(proxy.hostName(), host);
        QCOMPARE(int(proxy.port()), portOut);
        QCOMPARE(proxy.user(), user);
    }
    // Holds for every row, also for the one with authentication: the user name travels in the
    // proxy object, the password does not.
    QVERIFY(proxy.password().isEmpty());
}

// The user and password are stored before both halves, so the authentication switch alone decides.
// Off, the call returns false and leaves the authenticator empty; on, it fills in both values.
void WebRulesTest::proxyPasswordOnlyOnRequest()
{
    Database *db = m_store->db();
    db->SetDBSettings(QStringLiteral("CFG_Internet_use_proxy"), "1", false);
    db->SetDBSettings(QStringLiteral("CFG_Internet_auth_user"), "anna", true);
    db->SetDBSettings(QStringLiteral("CFG_Internet_auth_pw"), "s3cret", true);
    db->SetDBSettings(QStringLiteral("CFG_Internet_use_auth"), "0", false);
    QAuthenticator none;
    QVERIFY(!WebProxySettings::fillCredentials(db, &none));
    QVERIFY(none.user().isEmpty());
    QVERIFY(none.password().isEmpty());

    db->SetDBSettings(QStringLiteral("CFG_Internet_use_auth"), "1", false);
    QAuthenticator asked;
    QVERIFY(WebProxySettings::fillCredentials(db, &asked));
    QCOMPARE(asked.user(), QStringLiteral("anna"));
    QCOMPARE(asked.password(), QStringLiteral("s3cret"));
}

// The test class is defined in this source file, so the code moc generates for it has to be
// included after the definition.
VELMORA_TEST_MAIN(WebRulesTest)
#include "tst_webrules.moc"

#include "SettingsTestKit.h"
#include "TestMain.h"

#include "settings/PasswordSaver.h"
#include "settings/SettingsInternet.h"
#include "widgets/BubblePopup.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"

using namespace velmora::test;

// The internet page: the proxy flags and texts as stored, the fields switched by their boxes,
// one save per keystroke however often the page was loaded, and the proxy password written to
// the credential store once, after the quiet time.
class TestSettingsInternet : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsTestKit> m_kit;
    std::unique_ptr<QWidget> m_host;

    SettingsInternet *makePage() { return showPage<SettingsInternet>(m_host); }

    static QStringList textKeys()
    {
        return {QStringLiteral("CFG_Internet_proxy_server"),
            QStringLiteral("CFG_Internet_proxy_port"), QStringLiteral("CFG_Internet_auth_user")};
    }

private Q_SLOTS:
    void initTestCase() { m_kit = std::make_unique<SettingsTestKit>(); }
    void cleanupTestCase()
    {
        m_host.reset();
        m_kit.reset();
    }
    void init()
    {
        m_kit->store->credentials().setAvailable(true);
        m_kit->db()->SetDBSettings(Database::ProxyPasswordKey, QString(), true);
        m_kit->reset(
            {QStringLiteral("CFG_Internet_use_proxy"), QStringLiteral("CFG_Internet_use_auth")},
            textKeys());
    }
    void cleanup()
    {
        m_host.reset();
        m_kit->store->credentials().setAvailable(true);
    }

    // Nothing stored: both boxes unticked, the fields disabled and empty; the first load stores
    // both flags "0" plain and the three texts empty and enciphered, but no password.
    void freshLoad()
    {
        auto *page = makePage();
        page->loadSettings();
        QVERIFY(!page->proxyBox()->isChecked());
        QVERIFY(!page->authBox()->isChecked());
        for (LineEdit *field :
            {page->serverField(), page->portField(), page->userField(), page->passwordField()}) {
            QVERIFY(!field->isEnabled());
            QVERIFY(field->text().isEmpty());
        }
        QCOMPARE(m_kit->plain(QStringLiteral("CFG_Internet_use_proxy")), QStringLiteral("0"));
        QCOMPARE(m_kit->plain(QStringLiteral("CFG_Internet_use_auth")), QStringLiteral("0"));
        for (const QString &key : textKeys())
            QVERIFY(m_kit->hasRow(key));
        QVERIFY(!m_kit->hasRow(Database::ProxyPasswordKey));
        grabWidget(page);
    }

    void boxSwitchesFields_data()
    {
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<QString>("flags");
        QTest::newRow("proxy box") << true << "1|0";
        QTest::newRow("login box") << false << "0|1";
    }
    // A tick enables exactly its fields and stores its flag; unticking keeps the texts.
    void boxSwitchesFields()
    {
        QFETCH(bool, proxy);
        QFETCH(QString, flags);
        m_kit->db()->SetDBSettings(
            QStringLiteral("CFG_Internet_proxy_server"), QStringLiteral("proxy.local"), true);
        auto *page = makePage();
        page->loadSettings();
        CheckBox *box = proxy ? page->proxyBox() : page->authBox();
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(page->serverField()->isEnabled(), proxy);
        QCOMPARE(page->portField()->isEnabled(), proxy);
        QCOMPARE(page->userField()->isEnabled(), !proxy);
        QCOMPARE(page->passwordField()->isEnabled(), !proxy);
        QCOMPARE(m_kit->plain(QStringLiteral("CFG_Internet_use_proxy")) + QLatin1Char('|') +
                m_kit->plain(QStringLiteral("CFG_Internet_use_auth")),
            flags);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!page->serverField()->isEnabled());
        QCOMPARE(page->serverField()->text(), QStringLiteral("proxy.local"));
        QCOMPARE(m_kit->enciphered(QStringLiteral("CFG_Internet_proxy_server")),
            QStringLiteral("proxy.local"));
    }

    // Ten loads, then four keys into the port field: one save per key (each connection made
    // once), the texts enciphered as typed.
    void oneSavePerKeystroke()
    {
        m_kit->db()->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_proxy"), true);
        auto *page = makePage();
        for (int i = 0; i < 10; ++i)
            page->loadSettings();
        m_kit->forgetWrites();
        QStringList seen;
        QObject::connect(page->portField(), &LineEdit::textChanged, page, [this, &seen] {
            seen << m_kit->enciphered(QStringLiteral("CFG_Internet_proxy_port"));
        });
        QTest::keyClicks(page->portField(), QStringLiteral("8080"));
        // The page's own handler runs first (connected first): each value is stored when seen.
        QCOMPARE(m_kit->writes(QStringLiteral("CFG_Internet_proxy_port")), 4);
        QCOMPARE(
            m_kit->enciphered(QStringLiteral("CFG_Internet_proxy_port")), QStringLiteral("8080"));
        QCOMPARE(seen, QStringList({"8", "80", "808", "8080"}));
    }

    // The password: nothing written per keystroke, one credential write after the quiet time,
    // none on a reload, never a sys_val row.
    void passwordAfterQuietTime()
    {
        m_kit->db()->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_auth"), true);
        auto *page = makePage();
        page->loadSettings();
        const int callsBefore = m_kit->store->credentials().calls();
        QTest::keyClicks(page->passwordField(), QStringLiteral("secret"));
        QCOMPARE(m_kit->store->credentials().calls(), callsBefore);
        QVERIFY(page->passwordSaver()->isPending());
        QTRY_COMPARE_WITH_TIMEOUT(m_kit->store->credentials().calls(), callsBefore + 1, 3000);
        QCOMPARE(m_kit->store->credentials().value(Database::ProxyPasswordKey),
            QStringLiteral("secret"));
        QVERIFY(!m_kit->hasRow(Database::ProxyPasswordKey));
        QVERIFY(!page->passwordError()->isVisibleTo(page));
        page->loadSettings();
        page->loadSettings();
        QTest::qWait(PasswordSaver::QuietMs + 200);
        QCOMPARE(m_kit->store->credentials().calls(), callsBefore + 1);
        QCOMPARE(page->passwordField()->text(), QStringLiteral("secret"));
    }

    // One bubble at a time for the whole page: the second help button shows none while the
    // first one's bubble is open; once it closed, the second one shows its own.
    void oneBubbleAtATime()
    {
        ScopedTranslator translator({{QStringLiteral("TEXT_CONFIG_SETTINGS_INTERNET_AUTH_HELP"),
            QStringLiteral("Anmeldung bei ##player##")}});
        auto *page = makePage();
        page->loadSettings();
        Q_EMIT page->proxyHelp()->hoverActionStart();
        QPointer<BubblePopup> first = page->bubble();
        QVERIFY(first);
        Q_EMIT page->authHelp()->hoverActionStart();
        QCOMPARE(page->bubble(), first.data());
        Q_EMIT page->proxyHelp()->hoverActionEnd();
        QTRY_VERIFY(first.isNull());
        Q_EMIT page->authHelp()->hoverActionStart();
        QVERIFY(page->bubble());
        QVERIFY(page->bubble()->textLabel()->text().contains(
            QStringLiteral("Anmeldung bei Testplayer")));
    }

    // A credential store that does not answer: the line under the field says the password is
    // kept for this run only, and sys_val holds no password.
    void passwordNotKept()
    {
        m_kit->db()->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_auth"), true);
        auto *page = makePage();
        page->loadSettings();
        m_kit->store->credentials().setAvailable(false);
        QTest::keyClicks(page->passwordField(), QStringLiteral("geheim"));
        page->passwordSaver()->flush();
        QVERIFY(page->passwordError()->isVisibleTo(page));
        QVERIFY(!m_kit->hasRow(Database::ProxyPasswordKey));
        QCOMPARE(
            m_kit->db()->GetDBSettings(Database::ProxyPasswordKey, true), QStringLiteral("geheim"));
        grabWidget(page);
    }
};

VELMORA_TEST_MAIN(TestSettingsInternet)
#include "tst_internet.moc"

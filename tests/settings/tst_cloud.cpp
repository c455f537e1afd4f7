#include "SettingsTestKit.h"
#include "TestMain.h"

#include "settings/SettingsCloud.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"

using namespace velmora::test;

// The cloud account page: what it stores, the one status request after the quiet time, the
// account switched off (password erased, cloud tables emptied), the remembered question cleared
// by the account field only, and setData from the login popup.
class TestSettingsCloud : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsTestKit> m_kit;
    std::unique_ptr<QWidget> m_host;
    int m_requests = 0;

    SettingsCloud *makePage() { return showPage<SettingsCloud>(m_host); }

    static QStringList cloudTables()
    {
        return {QStringLiteral("pdb_cloud_group_recording"),
            QStringLiteral("pdb_cloud_periodical_recording"),
            QStringLiteral("pdb_cloud_recordings"), QStringLiteral("pdb_cloud_recording_settings")};
    }
    int cloudRows() const
    {
        int n = 0;
        for (const QString &table : cloudTables())
            n += m_kit->store->scalar(QStringLiteral("select count(*) from ") + table).toInt();
        return n;
    }
    void fillCloudTables()
    {
        m_kit->store->exec(QStringLiteral("insert into pdb_cloud_recordings (id) values (7)"));
        m_kit->store->exec(QStringLiteral("insert into pdb_cloud_group_recording "
                                          "(periodical_recording_id, sendungen_id) values (1, 7)"));
        m_kit->store->exec(QStringLiteral("insert into pdb_cloud_recording_settings "
                                          "(sendungen_id) values (7)"));
        m_kit->store->exec(
            QStringLiteral("insert into pdb_cloud_periodical_recording (id) values (1)"));
    }
    // Waits for the request that follows the quiet time (generously: a loaded machine fires
    // late), then a while longer for a second one that must not come; returns the requests made
    // since `before`.
    int requestsAfterQuiet(int before)
    {
        if (!QTest::qWaitFor([this, before] { return m_requests > before; }, 5000))
            qWarning("no status request came");
        QTest::qWait(SettingsCloud::QuietMs + 200);
        return m_requests - before;
    }

private Q_SLOTS:
    void initTestCase()
    {
        SettingsCloud::setStatusRequester([this] { ++m_requests; });
        m_kit = std::make_unique<SettingsTestKit>();
    }
    void cleanupTestCase()
    {
        m_host.reset();
        m_kit.reset();
        SettingsCloud::setStatusRequester({});
    }
    void init()
    {
        m_kit->store->credentials().setHolding(false);
        m_kit->store->credentials().release();
        m_kit->store->credentials().setAvailable(true);
        m_kit->db()->SetDBSettings(Database::CloudPasswordKey, QString(), true);
        for (const QString &table : cloudTables())
            m_kit->store->exec(QStringLiteral("delete from ") + table);
        m_kit->reset({QStringLiteral("CFG_Internet_use_cloud"),
                         QStringLiteral("CFG_Internet_record_in_cloud"),
                         QStringLiteral("CFG_Internet_dont_ask_me_record_in_cloud")},
            {QStringLiteral("CFG_Internet_cloud_user")});
        m_requests = 0;
    }
    void cleanup() { m_host.reset(); }

    // Account off with a stored name and password: the fields are disabled, the name shows,
    // the password is erased from the field and the store, the cloud tables are emptied, and
    // one status request follows the quiet time.
    void offAccountLoad()
    {
        m_kit->db()->SetDBSettings(
            QStringLiteral("CFG_Internet_cloud_user"), QStringLiteral("anna"), true);
        m_kit->db()->SetDBSettings(Database::CloudPasswordKey, QStringLiteral("pw"), true);
        fillCloudTables();
        QVERIFY(cloudRows() > 0);
        auto *page = makePage();
        page->loadSettings();
        QVERIFY(!page->userField()->isEnabled());
        QVERIFY(!page->passwordField()->isEnabled());
        QCOMPARE(page->userField()->text(), QStringLiteral("anna"));
        QVERIFY(page->passwordField()->text().isEmpty());
        QVERIFY(!m_kit->store->credentials().contains(Database::CloudPasswordKey));
        QCOMPARE(cloudRows(), 0);
        QCOMPARE(m_kit->plain(QStringLiteral("CFG_Internet_use_cloud")), QStringLiteral("0"));
        QCOMPARE(
            m_kit->enciphered(QStringLiteral("CFG_Internet_cloud_user")), QStringLiteral("anna"));
        QCOMPARE(m_requests, 0);
        QCOMPARE(requestsAfterQuiet(0), 1);
        grabWidget(page);
    }

    void editsThenOneRequest_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("dontAsk");
        QTest::newRow("account field clears the remembered answer") << "user"
                                                                    << "0";
        QTest::newRow("password field leaves it") << "password"
                                                  << "1";
        QTest::newRow("record box leaves it") << "record"
                                              << "1";
    }
    // Three quick changes: three saves, one status request about 800 ms after the last.
    void editsThenOneRequest()
    {
        QFETCH(QString, field);
        QFETCH(QString, dontAsk);
        m_kit->db()->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud"), true);
        m_kit->db()->SetDBSettingsBool(
            QStringLiteral("CFG_Internet_dont_ask_me_record_in_cloud"), true);
        auto *page = makePage();
        page->loadSettings();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isStatusRequestPending(), 5000);
        const int before = m_requests;
        m_kit->forgetWrites();
        if (field == QLatin1String("record")) {
            for (int i = 0; i < 3; ++i)
                QTest::mouseClick(page->recordInCloudBox(), Qt::LeftButton);
            QCOMPARE(
                m_kit->plain(QStringLiteral("CFG_Internet_record_in_cloud")), QStringLiteral("1"));
        } else {
            LineEdit *edit =
                field == QLatin1String("user") ? page->userField() : page->passwordField();
            QTest::keyClicks(edit, QStringLiteral("abc"));
        }
        QCOMPARE(m_kit->writes(QStringLiteral("CFG_Internet_use_cloud")), 3);
        QCOMPARE(m_requests, before);
        QCOMPARE(m_kit->plain(QStringLiteral("CFG_Internet_dont_ask_me_record_in_cloud")), dontAsk);
        QCOMPARE(requestsAfterQuiet(before), 1);
    }

    // The password: one credential write after the quiet time, before the status request, and
    // none on reloads.
    void passwordOnceBeforeRequest()
    {
        m_kit->db()->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud"), true);
        auto *page = makePage();
        page->loadSettings();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isStatusRequestPending(), 5000);
        const int calls = m_kit->store->credentials().calls();
        QString passwordAtRequest;
        SettingsCloud::setStatusRequester([this, &passwordAtRequest] {
            ++m_requests;
            passwordAtRequest = m_kit->store->credentials().value(Database::CloudPasswordKey);
        });
        QTest::keyClicks(page->passwordField(), QStringLiteral("secret"));
        QCOMPARE(m_kit->store->credentials().calls(), calls);
        QTRY_COMPARE_WITH_TIMEOUT(m_kit->store->credentials().calls(), calls + 1, 3000);
        QTRY_COMPARE(passwordAtRequest, QStringLiteral("secret"));
        page->loadSettings();
        page->loadSettings();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isStatusRequestPending(), 5000);
        QCOMPARE(m_kit->store->credentials().calls(), calls + 1);
        QVERIFY(!m_kit->hasRow(Database::CloudPasswordKey));
        SettingsCloud::setStatusRequester([this] { ++m_requests; });
    }

    // Unticking the account: the password goes from the credential store, the four cloud tables
    // are emptied, the name stays, one status request follows.
    void untickErasesAccount()
    {
        m_kit->db()->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud"), true);
        m_kit->db()->SetDBSettings(
            QStringLiteral("CFG_Internet_cloud_user"), QStringLiteral("anna"), true);
        m_kit->db()->SetDBSettings(Database::CloudPasswordKey, QStringLiteral("pw"), true);
        auto *page = makePage();
        page->loadSettings();
        QCOMPARE(page->passwordField()->text(), QStringLiteral("pw"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isStatusRequestPending(), 5000);
        fillCloudTables();
        const int before = m_requests;
        QTest::mouseClick(page->useCloudBox(), Qt::LeftButton);
        QVERIFY(!page->useCloudBox()->isChecked());
        QVERIFY(!m_kit->store->credentials().contains(Database::CloudPasswordKey));
        QVERIFY(page->passwordField()->text().isEmpty());
        QCOMPARE(cloudRows(), 0);
        QCOMPARE(page->userField()->text(), QStringLiteral("anna"));
        QCOMPARE(requestsAfterQuiet(before), 1);
    }

    // A credential store that does not answer: the line shows, sys_val keeps no password.
    void passwordNotKept()
    {
        m_kit->db()->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud"), true);
        auto *page = makePage();
        page->loadSettings();
        m_kit->store->credentials().setAvailable(false);
        QTest::keyClicks(page->passwordField(), QStringLiteral("secret"));
        QTRY_VERIFY_WITH_TIMEOUT(page->passwordError()->isVisibleTo(page), 3000);
        QVERIFY(!m_kit->hasRow(Database::CloudPasswordKey));
    }

    // A key ring that waits (an unlock prompt) and then refuses: the page goes on meanwhile, the
    // status request's flush does not write the password a second time, and the line shows
    // once the refusal comes.
    void waitingWriteIsWrittenOnce()
    {
        m_kit->db()->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud"), true);
        auto *page = makePage();
        page->loadSettings();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isStatusRequestPending(), 5000);
        MemoryCredentialStore &store = m_kit->store->credentials();
        store.setHolding(true);
        const int calls = store.calls();
        const int requests = m_requests;
        QTest::keyClicks(page->passwordField(), QStringLiteral("secret"));
        QTRY_VERIFY_WITH_TIMEOUT(m_requests > requests, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isStatusRequestPending(), 5000);
        QCOMPARE(store.held(), 1);
        QCOMPARE(store.calls(), calls + 1);
        QVERIFY(!page->passwordError()->isVisibleTo(page));
        store.setAvailable(false);
        store.release();
        QVERIFY(page->passwordError()->isVisibleTo(page));
        QCOMPARE(store.calls(), calls + 1);
        QVERIFY(!m_kit->hasRow(Database::CloudPasswordKey));
    }

    // The login popup's store: the four values are stored, the page shows them, one request
    // follows; the remembered answer stays.
    void setDataStoresAndReloads()
    {
        m_kit->db()->SetDBSettingsBool(
            QStringLiteral("CFG_Internet_dont_ask_me_record_in_cloud"), true);
        auto *page = makePage();
        const int calls = m_kit->store->credentials().calls();
        page->setData(QStringLiteral("bert"), QStringLiteral("pw2"), true, false);
        QCOMPARE(m_kit->store->credentials().calls(), calls + 1);
        QVERIFY(page->useCloudBox()->isChecked());
        QVERIFY(page->userField()->isEnabled());
        QCOMPARE(page->userField()->text(), QStringLiteral("bert"));
        QCOMPARE(page->passwordField()->text(), QStringLiteral("pw2"));
        QCOMPARE(m_kit->plain(QStringLiteral("CFG_Internet_use_cloud")), QStringLiteral("1"));
        QCOMPARE(m_kit->plain(QStringLiteral("CFG_Internet_record_in_cloud")), QStringLiteral("0"));
        QCOMPARE(
            m_kit->enciphered(QStringLiteral("CFG_Internet_cloud_user")), QStringLiteral("bert"));
        QCOMPARE(m_kit->plain(QStringLiteral("CFG_Internet_dont_ask_me_record_in_cloud")),
            QStringLiteral("1"));
        QCOMPARE(requestsAfterQuiet(0), 1);
        // The same account again writes no password.
        page->setData(QStringLiteral("bert"), QStringLiteral("pw2"), true, false);
        QCOMPARE(m_kit->store->credentials().calls(), calls + 1);
    }
};

VELMORA_TEST_MAIN(TestSettingsCloud)
#include "tst_cloud.moc"

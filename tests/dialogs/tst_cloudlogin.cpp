/*
 * Drives the cloud login and status windows against a simulated service and a test database, and
 * checks what the user sees, what is sent and what is stored. Tests with a _data twin run once for
 * each of its rows. Account figures reach the code in two ways: setFigures writes them to the
 * database, which the indicator and the notices follow, while open() hands them straight to a
 * popup. Popups delete themselves on closing, so the tests hold them in a QPointer and wait for it
 * to become null. Each test starts with an empty account name and password and a working
 * credential store.
 */
#include "RecordingDialogTestKit.h"
#include "TestMain.h"

#include "dialogs/CloudNoticesPopups.h"
#include "dialogs/CloudStatusBig.h"
#include "dialogs/cloudStatus.h"
#include "recording/CloudNotices.h"
#include "widgets/Font.h"
#include "widgets/LineEdit.h"
#include "widgets/cloudStatusImg.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace velmora::test;

namespace
{

const QByteArray kDecl = "<?xml version=\"1.0\"?>";
const QString kUser = QStringLiteral("CFG_Internet_cloud_user");

// Builds the service's reply to a getCloudSpace request. The login tests treat status "0" as
// accepted and "1" as refused; the used and planned seconds are fixed at 3600 and 1800.
QByteArray spaceAnswer(const QByteArray &status, const QByteArray &quota = "36000")
{
    return kDecl + "<getCloudSpaceResp><quota>" + quota +
        "</quota><used>3600</used><planned>"
        "1800</planned><status>" +
        status + "</status></getCloudSpaceResp>";
}

// The figures are passed as text because that is what SetCloudStatus takes, which lets a row such
// as "viel" test input that is not a number.
void setFigures(const QString &quota, const QString &used, const QString &planned)
{
    Database::instance()->SetCloudStatus(quota, used, planned);
}

} // namespace

class CloudLoginTest : public QObject, private DialogFixture
{
    Q_OBJECT

public Q_SLOTS:
    // Stands in for the desktop's browser.
    void openUrl(const QUrl &url) { openedUrls << url.toString(); }

private:
    // Filled by openUrl, which has to be a slot because QDesktopServices calls its handler by
    // name. A test that reads the list clears it first.
    QStringList openedUrls;

    // Searches the whole window, so it also finds popups the program opened by itself. Hidden ones
    // are skipped, because a popup may still exist for a moment after it has left the screen.
    QList<CloudStatusBig *> shownPopups() const
    {
        QList<CloudStatusBig *> out;
        for (CloudStatusBig *p : host->window->findChildren<CloudStatusBig *>()) {
            if (p->isVisible())
                out << p;
        }
        return out;
    }
    // Opens a popup with the given figures; a quota of 0 or -1 gives the login form. The start
    // focus is set after show(). The popup belongs to content, and the returned QPointer turns
    // null when it is destroyed.
    QPointer<CloudStatusBig> open(int quota, int used = 0, int planned = 0)
    {
        auto *popup = new CloudStatusBig(content);
        popup->init(quota, used, planned);
        popup->show();
        popup->setStartFocus();
        return popup;
    }
    // Matches part of a label's text. isVisibleTo(root) leaves out labels that are hidden inside
    // the popup, so a text that exists but is not shown does not count.
    static bool labelShows(QWidget *root, const QString &text)
    {
        for (QLabel *l : root->findChildren<QLabel *>()) {
            if (l->isVisibleTo(root) && l->text().contains(text))
                return true;
        }
        return false;
    }
    // Gives one row holding the count, so "0" means that the password has no entry in the settings
    // table at all.
    static QStringList passwordRows()
    {
        return rows(QStringLiteral("select count(*) from sys_val where key = '%1'")
                        .arg(Database::CloudPasswordKey));
    }

private Q_SLOTS:
    void initTestCase() { startDialogTests(); }
    void init()
    {
        setUpDialogs();
        ServiceTestEnvironment::credentials().setAvailable(true);
        Database::instance()->SetDBSettings(kUser, QString(), true);
        Database::instance()->SetDBSettings(Database::CloudPasswordKey, QString(), true);
    }
    void cleanup()
    {
        // Repeated here because passwordKeptForTheRunOnly switches the store off, and a failed
        // check leaves that test early; cleanup() runs even then.
        ServiceTestEnvironment::credentials().setAvailable(true);
        tearDownDialogs();
    }

    // Seconds are cut to whole minutes, not rounded: 35999 s is 9 h 59 min 59 s and reads "09:59".
    // Hours have at least two digits and are not capped, and a negative value reads as zero.
    void figureText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << 59 << "00:00";
        QTest::newRow("90 min") << 5400 << "01:30";
        QTest::newRow("a second short of ten hours") << 35999 << "09:59";
        QTest::newRow("ten hours") << 36000 << "10:00";
        QTest::newRow("hundred hours") << 360000 << "100:00";
        QTest::newRow("negative") << -5 << "00:00";
    }
    void figureText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(CloudStatusBig::secondsToTime(seconds), text + QStringLiteral(" TEXT_SHORT_HOUR"));
    }

    // The figures are quota, used and planned, in that order. The bar never goes past the quota:
    // with 3600, 3000 and 1200 the sum is 4200, so planned is cut to the 600 that are left. With
    // 4000 used, the value stops at 3600 and planned drops to 0.
    void indicator_data()
    {
        QTest::addColumn<QStringList>("figures");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("red");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("planned");
        QTest::addColumn<bool>("over");
        QTest::newRow("start-up") << QStringList {"-1", "-1", "-1"} << false << false << 0 << 0
                                  << false;
        QTest::newRow("quota 0") << QStringList {"0", "0", "0"} << false << false << 0 << 0
                                 << false;
        QTest::newRow("room left")
            << QStringList {"36000", "3600", "1800"} << true << false << 3600 << 1800 << false;
        QTest::newRow("planned over the limit")
            << QStringList {"3600", "3000", "1200"} << true << true << 3000 << 600 << true;
        QTest::newRow("used over the limit")
            << QStringList {"3600", "4000", "100"} << true << true << 3600 << 0 << true;
        QTest::newRow("not a number")
            << QStringList {"viel", "1", "1"} << false << true << 0 << 0 << false;
        // Used already fills the quota, and one planned second more takes the sum to 2147483648,
        // which a signed 32-bit int cannot hold. The row fails if the sum is formed in int and
        // turns negative.
        QTest::newRow("sum beyond 32 bits") << QStringList {"2147483647", "2147483647", "1"} << true
                                            << true << 2147483647 << 0 << true;
    }
    void indicator()
    {
        QFETCH(QStringList, figures);
        QFETCH(bool, online);
        QFETCH(bool, red);
        QFETCH(int, value);
        QFETCH(int, planned);
        QFETCH(bool, over);
        auto *status = new cloudStatus(content);
        // The indicator exists before the figures are set, so it has to follow a change. Nothing
        // waits in between, so the new state must be there as soon as SetCloudStatus returns.
        status->show();
        setFigures(figures.at(0), figures.at(1), figures.at(2));
        // The widget, the static query and the installed notices must agree, since each is asked
        // separately whether the account is connected.
        QCOMPARE(status->isOnline(), online);
        QCOMPARE(cloudStatus::accountOnline(), online);
        QCOMPARE(CloudNotices::installed()->isOnline(), online);
        QCOMPARE(textColour(status->title()) == QColor(Qt::red), red);
        if (!red)
            QCOMPARE(textColour(status->title()), status->title()->ownFont()->GetColor());
        // While offline the bar is not checked, so the value, planned and over columns of those
        // rows have no effect.
        if (online) {
            QCOMPARE(status->bar()->value(), value);
            QCOMPARE(status->bar()->plannedTime(), planned);
            QCOMPARE(status->bar()->isOverLimit(), over);
        }
        grabWidget(status);
    }

    // The quota alone picks the view: 0 and -1 lead to the login form, a positive one to the
    // figures. The last row plans 3000 + 1200 = 4200 s against 3600 and so exceeds the limit by
    // 600 s.
    void views_data()
    {
        QTest::addColumn<int>("quota");
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("planned");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<bool>("login");
        QTest::addColumn<bool>("excess");
        QTest::newRow("login form at quota 0")
            << 0 << 0 << 0 << "TEXT_POPUP_CONNECT" << true << false;
        QTest::newRow("login form at -1")
            << -1 << -1 << -1 << "TEXT_POPUP_CONNECT" << true << false;
        QTest::newRow("figures") << 36000 << 3600 << 1800 << "TEXT_POPUP_OK" << false << false;
        QTest::newRow("figures over the limit")
            << 3600 << 3000 << 1200 << "TEXT_POPUP_OK" << false << true;
    }
    void views()
    {
        QFETCH(int, quota);
        QFETCH(int, used);
        QFETCH(int, planned);
        QFETCH(QString, footer);
        QFETCH(bool, login);
        QFETCH(bool, excess);
        // Stored before the popup is opened, because the login form is expected to come up with
        // both fields already filled.
        Database::instance()->SetDBSettings(kUser, QStringLiteral("anna"), true);
        Database::instance()->SetDBSettings(
            Database::CloudPasswordKey, QStringLiteral("geheim"), true);
        QPointer<CloudStatusBig> popup = open(quota, used, planned);
        grabWidget(popup);
        QCOMPARE(popup->actionLabel()->text(), footer);
        QCOMPARE(popup->accountField() != nullptr, login);
        QCOMPARE(labelShows(popup, QStringLiteral("TEXT_CLOUD_LIMIT_REACHED")), excess);
        QCOMPARE(labelShows(popup, QStringLiteral("TEXT_CLOUD_LABEL_OVERSIZE")), excess);
        if (login) {
            QCOMPARE(popup->accountField()->text(), QStringLiteral("anna"));
            QCOMPARE(popup->passwordField()->text(), QStringLiteral("geheim"));
            QCOMPARE(popup->passwordField()->echoMode(), QLineEdit::Password);
            // The accessible name is read out by screen readers, so it must not carry the password
            // that the echo mode hides on screen.
            QVERIFY(!popup->passwordField()->accessibleName().contains(QLatin1String("geheim")));
            // Focus arrives through the event loop, hence the check that retries instead of a
            // single look.
            QTRY_VERIFY(popup->accountField()->hasFocus());
        } else {
            // The grid keeps a left margin of 40 for plain figures and gives it up when the excess
            // is shown. That excess is 600 s, so the label has to contain "00:10 TEXT_SHORT_HOUR".
            QCOMPARE(popup->grid()->contentsMargins().left(), excess ? 0 : 40);
            if (excess)
                QVERIFY(labelShows(popup, CloudStatusBig::secondsToTime(600)));
        }
    }

    void login_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        QTest::addColumn<bool>("online");
        QTest::newRow("accepted") << ServiceAnswer::xml(spaceAnswer("0")) << true;
        QTest::newRow("refused") << ServiceAnswer::xml(spaceAnswer("1")) << false;
        // Built from the accepted status "0", so this login has to fail because the document is
        // incomplete and not because of its status.
        QTest::newRow("cut") << ServiceAnswer::cutXml(spaceAnswer("0"), 30) << false;
    }
    void login()
    {
        QFETCH(ServiceAnswer, answer);
        QFETCH(bool, online);
        // The delay of 150 ms keeps the first request unanswered while the second click and the
        // Return key arrive; without it they could come after the login had ended and would prove
        // nothing.
        env().service.onRequest(QStringLiteral("getCloudSpace"), answer.delayed(150));
        QPointer<CloudStatusBig> first = open(-1, -1, -1);
        QSignalSpy gone(first.data(), &QObject::destroyed);
        QTest::keyClicks(first->accountField(), QStringLiteral("anna"));
        QTest::keyClicks(first->passwordField(), QStringLiteral("s3cret"));
        QTest::mouseClick(first->actionLabel(), Qt::LeftButton);
        QTest::mouseClick(first->actionLabel(), Qt::LeftButton);
        QTest::keyClick(first->passwordField(), Qt::Key_Return);
        QVERIFY(first->loginRunning());
        QVERIFY(popupTitles().contains(QStringLiteral("TEXT_POPUP_CLOUD_CONNECT_TITEL")));
        QTRY_COMPARE(gone.count(), 1);
        // Leaves time for a surplus request to reach the service before the requests are counted.
        settle(100);
        QCOMPARE(gone.count(), 1);
        QCOMPARE(env().service.requests(QStringLiteral("getCloudSpace")).size(), 1);
        QVERIFY(env()
                    .service.requests(QStringLiteral("getCloudSpace"))
                    .first()
                    .document.contains("<user>anna</user><pw>s3cret</pw>"));

        // The old popup is replaced by exactly one new one: the figures, which have no account
        // field, after success, or the login form again after a failure.
        const QList<CloudStatusBig *> now = shownPopups();
        QCOMPARE(now.size(), 1);
        QCOMPARE(now.first()->accountField() == nullptr, online);
        QCOMPARE(popupTitles().contains(QStringLiteral("TEXT_POPUP_CLOUD_CONNECT_FAILED_TITEL")),
            !online);
        QVERIFY(!popupTitles().contains(QStringLiteral("TEXT_POPUP_CLOUD_CONNECT_TITEL")));
        Database *db = Database::instance();
        // Checked for refused logins too: trying to log in switches cloud use on and stores the
        // name, whatever the answer, but does not switch on recording in the cloud.
        QVERIFY(db->GetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud")));
        QVERIFY(!db->GetDBSettingsBool(QStringLiteral("CFG_Internet_record_in_cloud")));
        QCOMPARE(db->GetDBSettings(kUser, true), QStringLiteral("anna"));
        // The password belongs in the credential store; the settings table must not hold a row for
        // it.
        QCOMPARE(ServiceTestEnvironment::credentials().value(Database::CloudPasswordKey),
            QStringLiteral("s3cret"));
        QCOMPARE(passwordRows(), QStringList {QStringLiteral("0")});
        QCOMPARE(link->settingsRefreshes, 1);
        // After a failure the new form still holds the typed password, so the user can correct it
        // and try again.
        if (!online)
            QCOMPARE(now.first()->passwordField()->text(), QStringLiteral("s3cret"));
    }

    // Tries both the Return key and the footer. The popup has to stay open with the account field
    // marked, with nothing sent and cloud use still off.
    void emptyAccountSendsNothing()
    {
        QPointer<CloudStatusBig> popup = open(0);
        QTest::keyClick(popup->accountField(), Qt::Key_Return);
        QTest::mouseClick(popup->actionLabel(), Qt::LeftButton);
        settle(100);
        QVERIFY(popup);
        QVERIFY(!popup->loginRunning());
        QVERIFY(popup->accountField()->styleSheet().contains(QLatin1String("cc0000")));
        QCOMPARE(env().service.requestCount(), 0);
        QVERIFY(!Database::instance()->GetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud")));
    }

    void passwordKeptForTheRunOnly()
    {
        // With no store to write to, the password may live in memory only. The refused answer
        // brings the login form back, and its password field shows whether the value was kept.
        ServiceTestEnvironment::credentials().setAvailable(false);
        env().service.onRequest(
            QStringLiteral("getCloudSpace"), ServiceAnswer::xml(spaceAnswer("1")));
        QPointer<CloudStatusBig> first = open(-1, -1, -1);
        QTest::keyClicks(first->accountField(), QStringLiteral("bert"));
        QTest::keyClicks(first->passwordField(), QStringLiteral("nur-heute"));
        QTest::keyClick(first->passwordField(), Qt::Key_Return);
        QTRY_VERIFY(first.isNull());
        QCOMPARE(env().service.requests(QStringLiteral("getCloudSpace")).size(), 1);
        const QList<CloudStatusBig *> now = shownPopups();
        QCOMPARE(now.size(), 1);
        // The user has to be told that the password was not saved, and it must not end up in the
        // settings table instead.
        QVERIFY(labelShows(now.first(), QStringLiteral("TEXT_CONFIG_SETTINGS_PW_NOT_SAVED")));
        QCOMPARE(now.first()->passwordField()->text(), QStringLiteral("nur-heute"));
        QCOMPARE(passwordRows(), QStringList {QStringLiteral("0")});
    }

    void indicatorOpensOnePopup()
    {
        auto *status = new cloudStatus(content);
        status->show();
        setFigures(QStringLiteral("36000"), QStringLiteral("60"), QStringLiteral("0"));
        QTest::mouseClick(status, Qt::LeftButton);
        QPointer<CloudStatusBig> popup = status->openPopup();
        QVERIFY(popup);
        QVERIFY(!popup->accountField());
        // A second click while the popup is open must not open another. Once it has closed,
        // openPopup() has to return null and a further click has to work again.
        status->OnClicked();
        QCOMPARE(shownPopups().size(), 1);
        QTest::mouseClick(popup->actionLabel(), Qt::LeftButton);
        QTRY_VERIFY(popup.isNull());
        QVERIFY(!status->openPopup());
        status->OnClicked();
        QVERIFY(status->openPopup());
    }

    // The counterpart to login(), where Return in the password field does start the login. In the
    // account field it must not, even with a name typed in.
    void returnInTheAccountFieldDoesNotLogIn()
    {
        QPointer<CloudStatusBig> popup = open(0);
        QTest::keyClicks(popup->accountField(), QStringLiteral("anna"));
        QTest::keyClick(popup->accountField(), Qt::Key_Return);
        settle(50);
        QVERIFY(!popup->loginRunning());
        QCOMPARE(env().service.requestCount(), 0);
    }

    // The help links open in the browser, for http and https only.
    void linksOpenWebAddressesOnly_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://service.velmora.invalid/konto" << true;
        QTest::newRow("http") << "http://service.velmora.invalid/konto" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("scheme of the player") << "vlradio://quit" << false;
    }
    void linksOpenWebAddressesOnly()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        openedUrls.clear();
        // Handlers are set for the refused schemes as well, so a link opened by mistake lands in
        // openedUrls instead of reaching the desktop.
        for (const char *scheme : {"http", "https", "file", "vlradio"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "openUrl");
        QPointer<CloudStatusBig> popup = open(0);
        QLabel *accountLink = nullptr;
        for (QLabel *l : popup->findChildren<QLabel *>()) {
            if (l->text() == QLatin1String("TEXT_CONFIG_AIRKEEP_ACCOUNT_LINK"))
                accountLink = l;
        }
        QVERIFY(accountLink);
        // Emitting the signal directly lets the test feed any address through the label, whatever
        // link its text holds.
        Q_EMIT accountLink->linkActivated(link);
        // Removed before the comparison, because a failed QCOMPARE returns at once and would leave
        // the handlers set for later tests.
        for (const char *scheme : {"http", "https", "file", "vlradio"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        QCOMPARE(openedUrls, opened ? QStringList {link} : QStringList());
    }

    // A cloud order while the account is not connected opens the login (through the notices the
    // program installs); its going orders once more, and only once.
    void orderRetriedAfterTheLogin_data()
    {
        QTest::addColumn<bool>("connectMeanwhile");
        QTest::newRow("still not connected") << false;
        QTest::newRow("connected meanwhile") << true;
    }
    void orderRetriedAfterTheLogin()
    {
        QFETCH(bool, connectMeanwhile);
        CloudNoticesPopups notices;
        CloudNotices::install(&notices);
        // Declared after notices, so it runs before notices is destroyed, and no pointer to a dead
        // object stays installed even when a check fails.
        const auto restore = qScopeGuard([] { CloudNotices::install(nullptr); });
        addStation(81, QStringLiteral("Welle Ost"));
        // The clock is fixed ten days before the broadcast, so the order concerns a future
        // recording whatever day the test runs on.
        ServiceClock::setNow(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
        addBroadcast(400,
            {{"channel_id", 81}, {"sendung_id", 0}, {"datum", "2024-05-20T20:00:00"},
                {"dauer", 3601}, {"sendung_name", "Nachtschicht"}, {"status", 0}});
        cSendung *item = Database::instance()->GetSendung(400);
        QVERIFY(item);
        item->DoCloudRecording();
        const QList<CloudStatusBig *> logins = shownPopups();
        QCOMPARE(logins.size(), 1);
        QVERIFY(logins.first()->accountField());
        // Connects the account behind the open login. Closing the login then has to send the order
        // once; without a connection it must send nothing and not open the login again.
        if (connectMeanwhile)
            setFigures(QStringLiteral("36000"), QStringLiteral("0"), QStringLiteral("0"));
        QPointer<CloudStatusBig> login = logins.first();
        login->onClose();
        QTRY_VERIFY(login.isNull());
        if (connectMeanwhile)
            QVERIFY(env().service.waitForRequests(1));
        // The wait above ends with the first request; this pause gives a second one, or a new
        // login window, time to show up.
        settle(100);
        QCOMPARE(env().service.requests(QStringLiteral("recordBroadcast")).size(),
            connectMeanwhile ? 1 : 0);
        QVERIFY(shownPopups().isEmpty());
    }

    // Without the program's notices the recording side opens no window: the login request is
    // logged and nothing is ordered.
    void plainNoticesOpenNoLogin()
    {
        addStation(82, QStringLiteral("Welle Nord"));
        ServiceClock::setNow(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
        addBroadcast(401,
            {{"channel_id", 82}, {"sendung_id", 0}, {"datum", "2024-05-21T20:00:00"},
                {"dauer", 3601}, {"sendung_name", "Fruehschicht"}, {"status", 0}});
        cSendung *item = Database::instance()->GetSendung(401);
        QVERIFY(item);
        // The test depends on the account being offline, since that is the case in which an order
        // asks for the login.
        QVERIFY(!CloudNotices::installed()->isOnline());
        item->DoCloudRecording();
        settle(100);
        QVERIFY(shownPopups().isEmpty());
        QCOMPARE(env().service.requests(QStringLiteral("recordBroadcast")).size(), 0);
    }
};

// The .moc file has to be included here because a class with Q_OBJECT is defined in this .cpp and
// not in a header.
VELMORA_TEST_MAIN(CloudLoginTest)
#include "tst_cloudlogin.moc"

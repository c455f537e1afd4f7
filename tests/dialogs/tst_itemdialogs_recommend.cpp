/*
 * Checks the RecommendStation dialog by sending recommendations to a test service and reading back
 * the XML it received. Tests open the dialog for an item id and a kind, fill in the addresses and
 * message, click the footer and then look at the popup, the recorded request and the remembered
 * sender address. One row per kind of item is inserted once in initTestCase. The service's answer
 * and the sender setting are shared state, so init puts both back before each test.
 */
#include "DialogTestKit.h"
#include "TestMain.h"

#include "dialogs/RecommendStation.h"
#include "widgets/MultiTextEdit.h"

using namespace velmora::test;

namespace
{

// Names the request both when an answer is registered and when the recorded requests are fetched,
// so the two must use the same text.
const QString kRoot = QStringLiteral("Recommend");
const QString kSenderKey = QStringLiteral("MyRecommendEmailAddress");

// The tests expect Resp 1 to count as a confirmation and Resp 0 as a refusal, although both are
// well-formed answers.
ServiceAnswer confirmation(bool ok)
{
    return ServiceAnswer::xml(QByteArray("<?xml version=\"1.0\"?><StdResponse><Resp>") +
        (ok ? "1" : "0") + "</Resp></StdResponse>");
}

} // namespace

class RecommendDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogTestKit> kit;

    // The kind is a plain int so that data rows can hold it, and so that
    // missingItemClosesTheDialog can pass 9, which the test calls an unknown kind.
    QPointer<RecommendStation> openDialog(int id, int kind)
    {
        return DialogTestKit::open(new RecommendStation(
            id, RecommendStation::RecommendStationTyp(kind), kit->popupParent));
    }
    static void fill(RecommendStation *dialog, const QString &sender, const QString &recipient,
        const QString &message = QString())
    {
        // Only the sender is cleared, since it may be prefilled with the remembered address. The
        // recipient of a fresh dialog is expected to be empty, and setPlainText replaces any
        // earlier message.
        dialog->senderField()->clear();
        DialogTestKit::type(dialog->senderField(), sender);
        DialogTestKit::type(dialog->recipientField(), recipient);
        dialog->messageField()->setPlainText(message);
    }

private Q_SLOTS:
    void initTestCase()
    {
        kit = std::make_unique<DialogTestKit>();
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into rdb_channels (id, name, changetime) values (5, 'Katalog', "
                           "'20240101000000')"));
        // Stored under id 3, but recommended as 1000003: own stations are addressed by their row
        // id plus 1000000, which keeps them apart from catalogue stations such as 5.
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into rdb_user_stations (id, name, stream_url) values (3, 'Mein Radio', "
            "'http://x')"));
        // Row id and sendung_id differ on purpose of the check: the dialog is opened with 20,
        // while the request must carry 777 and the start time.
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into pdb_sendungen (id, sendung_id, datum, sendung_name) values (20, 777, "
            "'2030-05-01T20:15:00', 'Tatort')"));
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into pdb_podcasts (id, titel, url) values (30, 'Pod', 'http://p')"));
    }
    void cleanupTestCase() { kit.reset(); }
    void init()
    {
        kit->clearRecords();
        // Confirmation is the default answer. A test that needs a refusal or a delay registers its
        // own under the same root afterwards.
        kit->env->service.onRequest(kRoot, confirmation(true));
        // Without this, the address remembered by one test would prefill the next dialog and upset
        // the checks that nothing was stored.
        ServiceTestEnvironment::setSetting(kSenderKey, QString());
    }
    void cleanup() { DialogTestKit::closeAllPopups(); }

    void sendsTheItem_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("sent"); // typ, id, zusatzinfo
        // The expected type number is 1 for both sorts of station, 4 for a broadcast and 5 for a
        // podcast, so it is not the same as the kind passed to the dialog. An empty header means
        // that the header is not compared.
        QTest::newRow("station") << 5 << 0 << QString() << QStringList({"1", "5", ""});
        QTest::newRow("own station")
            << 1000003 << 0 << QStringLiteral("TEXT_POPUP_EMPFEHLEN_TITEL: Mein Radio")
            << QStringList({"1", "1000003", ""});
        QTest::newRow("broadcast")
            << 20 << 1 << QString() << QStringList({"4", "777", "2030-05-01T20:15:00"});
        QTest::newRow("podcast") << 30 << 2 << QStringLiteral("TEXT_POPUP_EMPFEHLEN_TITEL: Pod")
                                 << QStringList({"5", "30", ""});
    }
    void sendsTheItem()
    {
        QFETCH(int, id);
        QFETCH(int, kind);
        QFETCH(QString, header);
        QFETCH(QStringList, sent);
        QPointer<RecommendStation> dialog = openDialog(id, kind);
        if (!header.isEmpty())
            QCOMPARE(dialog->getHeaderText(), header);
        // The message mixes XML markup characters with %1. The first would damage the document if
        // sent as they are, and the second would be replaced if the text went through a later arg
        // call.
        fill(dialog, QStringLiteral("ich@example.org"), QStringLiteral("du@example.org"),
            QStringLiteral("Hör <mal> & \"%1\""));
        DialogTestKit::clickFooter(dialog);
        PlayerPopup *notice =
            DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_EMPFEHLEN_OK_TITEL"));
        QVERIFY(notice);
        QVERIFY(DialogTestKit::waitGone(dialog));
        const QList<ServiceRequest> requests = kit->env->service.requests(kRoot);
        QCOMPARE(requests.size(), 1);
        const QByteArray document = requests.first().document;
        QCOMPARE(QStringList({element(document, "typ"), element(document, "id"),
                     element(document, "zusatzinfo")}),
            sent);
        QCOMPARE(element(document, "senderAdr"), QStringLiteral("ich@example.org"));
        QCOMPARE(element(document, "receiverAdr"), QStringLiteral("du@example.org"));
        // The element text is compared in its escaped form, so the entities are visible here, and
        // %1 has to arrive unchanged.
        QCOMPARE(
            element(document, "nachricht"), QStringLiteral("Hör &lt;mal&gt; &amp; &quot;%1&quot;"));
        // The sender is remembered, enciphered, for the next dialog.
        QCOMPARE(ServiceTestEnvironment::setting(kSenderKey), QStringLiteral("ich@example.org"));
        // Opened without touching the setting, so the sender can only come from what the first
        // dialog stored. The recipient is not carried over.
        QPointer<RecommendStation> next = openDialog(id, kind);
        QCOMPARE(next->senderField()->text(), QStringLiteral("ich@example.org"));
        QVERIFY(next->recipientField()->text().isEmpty());
        next->onClose();
        QVERIFY(DialogTestKit::waitGone(next));
    }

    void wrongAddressesAreMarked_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<bool>("senderMarked");
        QTest::addColumn<bool>("recipientMarked");
        QTest::addColumn<QString>("focus"); // "sender" or "recipient"
        // Empty fields are marked together, with the focus on the first of them.
        QTest::newRow("both empty")
            << QString() << QString() << true << true << QStringLiteral("sender");
        // The recipient "du" has no @ either, yet only the sender is expected to be marked. The
        // recipient's missing @ is reported once the sender is acceptable, as the last row shows.
        QTest::newRow("sender without @") << QStringLiteral("ich") << QStringLiteral("du") << true
                                          << false << QStringLiteral("sender");
        QTest::newRow("recipient empty") << QStringLiteral("ich@example.org") << QString() << false
                                         << true << QStringLiteral("recipient");
        QTest::newRow("recipient without @")
            << QStringLiteral("ich@example.org") << QStringLiteral("du.example") << false << true
            << QStringLiteral("recipient");
    }
    void wrongAddressesAreMarked()
    {
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(bool, senderMarked);
        QFETCH(bool, recipientMarked);
        QFETCH(QString, focus);
        QPointer<RecommendStation> dialog = openDialog(5, 0);
        fill(dialog, sender, recipient);
        DialogTestKit::clickFooter(dialog);
        // Gives the marking time to show, and a request sent by mistake time to arrive before the
        // count is checked.
        QTest::qWait(100);
        QCOMPARE(DialogTestKit::labelMarked(dialog->senderLabel()), senderMarked);
        QCOMPARE(DialogTestKit::fieldMarked(dialog->senderField()), senderMarked);
        QCOMPARE(DialogTestKit::labelMarked(dialog->recipientLabel()), recipientMarked);
        QCOMPARE(DialogTestKit::fieldMarked(dialog->recipientField()), recipientMarked);
        LineEdit *focused =
            focus == QLatin1String("sender") ? dialog->senderField() : dialog->recipientField();
        QVERIFY(focused->hasFocus());
        // All of the focused text is selected, ready to be typed over. For an empty field both
        // sides are empty strings.
        QCOMPARE(focused->selectedText(), focused->text());
        grabWidget(dialog);
        QCOMPARE(kit->env->service.requestCount(), 0);
        // The sender is not remembered when the form is refused, not even in the rows where the
        // sender itself is acceptable.
        QCOMPARE(ServiceTestEnvironment::setting(kSenderKey), QString());
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
    }

    void refusalBringsTheFormBack_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        // A proper refusal, a server error and an unreadable body have to look the same to the
        // user: one failure popup, and the form with its contents kept.
        QTest::newRow("no confirmation") << confirmation(false);
        QTest::newRow("server error") << ServiceAnswer::serverError();
        QTest::newRow("garbage") << ServiceAnswer::garbage();
    }
    void refusalBringsTheFormBack()
    {
        QFETCH(ServiceAnswer, answer);
        kit->env->service.onRequest(kRoot, answer);
        QPointer<RecommendStation> dialog = openDialog(30, 2);
        fill(dialog, QStringLiteral("ich@example.org"), QStringLiteral("du@example.org"),
            QStringLiteral("Gruß"));
        DialogTestKit::clickFooter(dialog);
        PlayerPopup *failure =
            DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_EMPFEHLEN_FAIL_TITEL"));
        QVERIFY(failure);
        QCOMPARE(failure->answers().size(), 1);
        QTest::mouseClick(failure->answers().first(), Qt::LeftButton);
        QTest::qWait(100);
        // The pointer is tested first, because it would be null if the dialog had closed and been
        // deleted after the failure.
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->recipientField()->text(), QStringLiteral("du@example.org"));
        QCOMPARE(dialog->messageField()->toPlainText(), QStringLiteral("Gruß"));
        // Written before the request: remembered though the recommendation failed.
        QCOMPARE(ServiceTestEnvironment::setting(kSenderKey), QStringLiteral("ich@example.org"));
        // Sending again works once the service confirms.
        kit->env->service.onRequest(kRoot, confirmation(true));
        DialogTestKit::clickFooter(dialog);
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_EMPFEHLEN_OK_TITEL")));
        QVERIFY(DialogTestKit::waitGone(dialog));
        // The refused attempt counts as well, so one retry makes two requests.
        QCOMPARE(kit->env->service.requests(kRoot).size(), 2);
    }

    void secondClickWhileWaitingSendsNothing()
    {
        // The delay keeps the first request open while the further clicks arrive. Without it the
        // dialog might be finished before the second click.
        kit->env->service.onRequest(kRoot, confirmation(true).delayed(400));
        QPointer<RecommendStation> dialog = openDialog(5, 0);
        fill(dialog, QStringLiteral("ich@example.org"), QStringLiteral("du@example.org"));
        DialogTestKit::clickFooter(dialog);
        // The sending state must be set by the time the click returns, as the next click follows
        // without any wait.
        QVERIFY(dialog->isSending());
        DialogTestKit::clickFooter(dialog);
        DialogTestKit::clickFooter(dialog);
        QVERIFY(DialogTestKit::waitGone(dialog));
        // A second request would reach the service a little later, so the count is only taken
        // after a pause.
        QTest::qWait(200);
        QCOMPARE(kit->env->service.requests(kRoot).size(), 1);
    }

    void escapeSendsNothing()
    {
        QPointer<RecommendStation> dialog = openDialog(5, 0);
        fill(dialog, QStringLiteral("ich@example.org"), QStringLiteral("du@example.org"));
        // The form is valid at this point, so a request or a remembered sender could only come
        // from Escape being treated like sending.
        QTest::keyClick(dialog->titleLabel(), Qt::Key_Escape);
        QVERIFY(DialogTestKit::waitGone(dialog));
        QCOMPARE(kit->env->service.requestCount(), 0);
        QCOMPARE(ServiceTestEnvironment::setting(kSenderKey), QString());
        QVERIFY(DialogTestKit::popups().isEmpty());
    }

    void missingItemClosesTheDialog_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("kind");
        // The ids have no row in the table of their kind. For 1000099 that is an own station with
        // row id 99, where only 3 exists. The last row uses the existing id 5, so the kind alone
        // is at fault.
        QTest::newRow("station") << 4711 << 0;
        QTest::newRow("own station") << 1000099 << 0;
        QTest::newRow("broadcast") << 4711 << 1;
        QTest::newRow("podcast") << 4711 << 2;
        QTest::newRow("unknown kind") << 5 << 9;
    }
    void missingItemClosesTheDialog()
    {
        QFETCH(int, id);
        QFETCH(int, kind);
        QPointer<RecommendStation> dialog = openDialog(id, kind);
        // No click is made: the dialog must find out by itself that there is nothing to recommend
        // and close without a request.
        QVERIFY(DialogTestKit::waitGone(dialog, 2000));
        QCOMPARE(kit->env->service.requestCount(), 0);
    }
};

// The moc include belongs after the class, since the code in it needs the full definition of
// RecommendDialogTest.
VELMORA_TEST_MAIN(RecommendDialogTest)
#include "tst_itemdialogs_recommend.moc"

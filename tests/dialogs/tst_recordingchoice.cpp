/*
 * Checks how the planner decides between recording in the cloud, recording locally and asking the
 * user. The tests set the account state and three settings, call plan() for one stored broadcast
 * and compare its outcome with the row's status, the planned starts and the orders that reached
 * the test service. The connected form returns at once and leaves a question open, while the
 * waiting form returns after the question has been settled. For the waiting form the answer is
 * therefore scheduled on a timer before the call.
 */
#include "RecordingDialogTestKit.h"
#include "TestMain.h"

#include "dialogs/RecordingPlanner.h"
#include "dialogs/cloudStatus.h"
#include "recording/deleteSendung.h"
#include "widgets/CheckBox.h"

using namespace velmora::test;

namespace
{

constexpr int kStation = 52;
constexpr int kItem = 300;
const QString kRecordInCloud = QStringLiteral("CFG_Internet_record_in_cloud");
const QString kUseCloud = QStringLiteral("CFG_Internet_use_cloud");
const QString kDontAsk = QStringLiteral("CFG_Internet_dont_ask_me_record_in_cloud");

// Turns the outcome into the word used in the data rows, so a failed comparison prints something
// readable. A value outside the enumeration gives an empty text, which matches no row.
QString outcomeName(RecordingPlanner::Outcome o)
{
    switch (o) {
    case RecordingPlanner::Outcome::Cloud:
        return QStringLiteral("cloud");
    case RecordingPlanner::Outcome::Local:
        return QStringLiteral("local");
    case RecordingPlanner::Outcome::Asked:
        return QStringLiteral("ask");
    case RecordingPlanner::Outcome::Cancelled:
        return QStringLiteral("cancelled");
    }
    return QString();
}

} // namespace

class RecordingChoiceTest : public QObject, private DialogFixture
{
    Q_OBJECT

    cSendung *item = nullptr;

    // The account counts as connected with a quota of 36000 and zeros, and as not connected with
    // -1 in all three places. The comparison at the end confirms this before a test relies on it.
    void setOnline(bool online)
    {
        new cloudStatus(content);
        const QString quota = online ? QStringLiteral("36000") : QStringLiteral("-1");
        const QString rest = online ? QStringLiteral("0") : QStringLiteral("-1");
        Database::instance()->SetCloudStatus(quota, rest, rest);
        QCOMPARE(cloudStatus::accountOnline(), online);
    }
    static void setFlags(bool recordInCloud, bool useCloud, bool dontAsk)
    {
        Database *db = Database::instance();
        db->SetDBSettingsBool(kRecordInCloud, recordInCloud);
        db->SetDBSettingsBool(kUseCloud, useCloud);
        db->SetDBSettingsBool(kDontAsk, dontAsk);
    }
    // Reads the stored row, not the loaded object. If the row is missing, value(0) gives an empty
    // text and the comparison fails without an index error.
    QString status() const
    {
        return rows(QStringLiteral("select status from pdb_sendungen where id = %1").arg(kItem))
            .value(0);
    }
    int orders() const { return env().service.requests(QStringLiteral("recordBroadcast")).size(); }
    // The first digit is the remembered "don't ask", the second the choice of the cloud: 10 means
    // do not ask and record locally.
    static QString flags()
    {
        Database *db = Database::instance();
        return QStringLiteral("%1%2")
            .arg(int(db->GetDBSettingsBool(kDontAsk)))
            .arg(int(db->GetDBSettingsBool(kRecordInCloud)));
    }

private Q_SLOTS:
    void initTestCase() { startDialogTests(); }
    void init()
    {
        setUpDialogs();
        ServiceClock::setNow(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
        addStation(kStation, QStringLiteral("Welle Nord"));
        // Starts with status 0, not planned, so that a change to 1 proves a local plan. The row
        // has to exist before GetSendung() can load it.
        addBroadcast(kItem,
            {{"channel_id", kStation}, {"sendung_id", 0}, {"datum", "2024-05-20T20:00:00"},
                {"dauer", 3601}, {"sendung_name", "Hafenkonzert"}, {"status", 0}});
        item = Database::instance()->GetSendung(kItem);
        QVERIFY(item);
    }
    void cleanup() { tearDownDialogs(); }

    void rule_data()
    {
        QTest::addColumn<bool>("recordInCloud");
        QTest::addColumn<bool>("useCloud");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("dontAsk");
        QTest::addColumn<QString>("outcome");
        // The rows spell out an order of precedence. The cloud wins when it is chosen, in use and
        // connected, even over "don't ask". Otherwise "don't ask" means local, and without it the
        // question appears.
        QTest::newRow("nothing set asks") << false << false << false << false << "ask";
        QTest::newRow("cloud chosen and connected") << true << true << true << false << "cloud";
        QTest::newRow("cloud over the remembered answer")
            << true << true << true << true << "cloud";
        QTest::newRow("cloud chosen, not connected") << true << true << false << false << "ask";
        QTest::newRow("not connected, remembered") << true << true << false << true << "local";
        QTest::newRow("cloud not chosen, remembered") << false << true << true << true << "local";
        QTest::newRow("cloud not in use") << true << false << true << false << "ask";
    }
    void rule()
    {
        QFETCH(bool, recordInCloud);
        QFETCH(bool, useCloud);
        QFETCH(bool, online);
        QFETCH(bool, dontAsk);
        QFETCH(QString, outcome);
        setOnline(online);
        setFlags(recordInCloud, useCloud, dontAsk);
        const RecordingPlanner::Outcome result =
            RecordingPlanner::plan(item, RecordingPlanner::Form::Connected, content);
        QCOMPARE(outcomeName(result), outcome);
        if (outcome == QLatin1String("cloud")) {
            // The order travels asynchronously, so it is waited for before it is counted. The
            // local status stays 0, because the device itself does not record.
            QVERIFY(env().service.waitForRequests(1));
            QCOMPARE(orders(), 1);
            QCOMPARE(status(), QStringLiteral("0"));
        } else if (outcome == QLatin1String("local")) {
            QCOMPARE(status(), QStringLiteral("1"));
            QCOMPARE(clockStarts(), QList<int> {kItem});
        } else {
            // Asking leaves everything unplanned: the question is visible with two answers and the
            // box for remembering, and the status is still 0.
            QVERIFY(RecordingPlanner::openQuestion());
            QVERIFY(RecordingPlanner::openQuestion()->isVisible());
            QCOMPARE(RecordingPlanner::openQuestion()->answers().size(), 2);
            QVERIFY(RecordingPlanner::openQuestion()->rememberBox());
            QCOMPARE(status(), QStringLiteral("0"));
        }
        // Leaves time for a late or second order to arrive, so the count also proves that none
        // follows.
        settle(50);
        QCOMPARE(orders(), outcome == QLatin1String("cloud") ? 1 : 0);
    }

    void rememberedAnswer_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("orders");
        QTest::addColumn<QString>("flags"); // don't ask, record in cloud
        QTest::addColumn<int>("refreshes");
        // Answer 0 is "no" and plans locally, answer 1 is "yes" and orders in the cloud. A
        // remembered answer changes the flags and causes one refresh of the settings; an answer
        // for once does neither.
        QTest::newRow("no, remembered") << false << 0 << true << "1" << 0 << "10" << 1;
        QTest::newRow("yes, remembered") << false << 1 << true << "0" << 1 << "11" << 1;
        QTest::newRow("no, once") << false << 0 << false << "1" << 0 << "00" << 0;
        QTest::newRow("waiting: no, remembered") << true << 0 << true << "1" << 0 << "10" << 1;
        QTest::newRow("waiting: yes, once") << true << 1 << false << "0" << 1 << "00" << 0;
    }
    void rememberedAnswer()
    {
        QFETCH(bool, waiting);
        QFETCH(int, answer);
        QFETCH(bool, remember);
        QFETCH(QString, status);
        QFETCH(int, orders);
        QFETCH(QString, flags);
        QFETCH(int, refreshes);
        // Connected, so a "yes" orders at once instead of opening the login.
        setOnline(true);
        // The caption is clicked first, as the answer ends the question and the box with it. The
        // values are captured by copy, so the timer can hold its own copy of this function.
        auto answerIt = [this, answer, remember](PlayerPopup *question) {
            if (remember)
                QTest::mouseClick(question->rememberCaption(), Qt::LeftButton);
            clickAnswer(question, answer);
        };
        if (waiting) {
            // plan() does not return in the waiting form until the question is settled, so the
            // click has to be scheduled beforehand and runs while plan() is waiting.
            QTimer::singleShot(30, content, [this, answerIt] {
                const QList<PlayerPopup *> shown = popups();
                if (!shown.isEmpty())
                    answerIt(shown.last());
            });
            const RecordingPlanner::Outcome result =
                RecordingPlanner::plan(item, RecordingPlanner::Form::Waiting, content);
            QCOMPARE(outcomeName(result),
                answer == 1 ? QStringLiteral("cloud") : QStringLiteral("local"));
        } else {
            QCOMPARE(RecordingPlanner::plan(item, RecordingPlanner::Form::Connected, content),
                RecordingPlanner::Outcome::Asked);
            QPointer<PlayerPopup> question = RecordingPlanner::openQuestion();
            QVERIFY(question);
            answerIt(question);
        }
        // Skipped for local answers, where no request is expected.
        if (orders)
            QVERIFY(env().service.waitForRequests(orders));
        settle(50);
        // The fetched variables hide the methods of the same name, hence the explicit this.
        QCOMPARE(this->status(), status);
        QCOMPARE(this->orders(), orders);
        QCOMPARE(this->flags(), flags);
        QCOMPARE(link->settingsRefreshes, refreshes);
        // Notices may still be shown, but a popup that offers answers would be a question left
        // open.
        for (PlayerPopup *p : popups())
            QVERIFY(p->answers().isEmpty());
    }

    void closedUnansweredPlansNothing_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::newRow("connected") << false;
        QTest::newRow("waiting") << true;
    }
    void closedUnansweredPlansNothing()
    {
        QFETCH(bool, waiting);
        if (waiting) {
            // Closes the question from within the waiting call, which then reports a cancellation
            // and not a local plan.
            QTimer::singleShot(30, content, [this] {
                const QList<PlayerPopup *> shown = popups();
                if (!shown.isEmpty())
                    shown.last()->close();
            });
            QCOMPARE(RecordingPlanner::plan(item, RecordingPlanner::Form::Waiting, content),
                RecordingPlanner::Outcome::Cancelled);
        } else {
            QCOMPARE(RecordingPlanner::plan(item, RecordingPlanner::Form::Connected, content),
                RecordingPlanner::Outcome::Asked);
            QPointer<PlayerPopup> question = RecordingPlanner::openQuestion();
            // The action belongs to the question as its child, so it has to vanish with it;
            // otherwise it could still plan something later.
            QPointer<deleteSendung> action = question->findChild<deleteSendung *>();
            QVERIFY(action);
            question->close();
            settle();
            QVERIFY(action.isNull());
            QVERIFY(question.isNull());
        }
        settle(50);
        QCOMPARE(status(), QStringLiteral("0"));
        QVERIFY(clockStarts().isEmpty());
        QCOMPARE(orders(), 0);
        // Closing is no answer, so nothing may be remembered either.
        QCOMPARE(flags(), QStringLiteral("00"));
    }

    // The item may go while the waiting question is open: nothing is planned then.
    void itemGoneWhileAsking()
    {
        // A separate object with the same id, so that deleting it leaves the one loaded in init()
        // intact.
        auto *own = new cSendung;
        own->id = kItem;
        QTimer::singleShot(30, content, [this, own] {
            // The object goes first and "no" is clicked afterwards. That answer would normally set
            // the status to 1, so the 0 below shows that the planner noticed the loss.
            delete own;
            const QList<PlayerPopup *> shown = popups();
            if (!shown.isEmpty())
                clickAnswer(shown.last(), 0);
        });
        QCOMPARE(RecordingPlanner::plan(own, RecordingPlanner::Form::Waiting, content),
            RecordingPlanner::Outcome::Cancelled);
        QCOMPARE(status(), QStringLiteral("0"));
    }
};

VELMORA_TEST_MAIN(RecordingChoiceTest)
#include "tst_recordingchoice.moc"

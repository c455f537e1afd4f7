/*
 * Checks how the RegularRecording dialog turns weekday, week and mode choices into a repeat rule.
 * For a local item the rule must land in pdb_sendungen and pdb_periodical_recording, and its
 * planned copies on the clock. For a cloud item it must go out as one changeRecording request and
 * leave those tables empty. Each test opens the dialog through open(), clicks boxes and calls
 * accept(); a null QPointer then means that the dialog has closed, while a live one means that it
 * stayed open for correction.
 */
#include "RecordingDialogTestKit.h"
#include "TestMain.h"

#include "dialogs/DialogLook.h"
#include "dialogs/RegularRecording.h"
#include "widgets/CheckBox.h"
#include "widgets/ComboBox.h"

using namespace velmora::test;

namespace
{

constexpr int kStation = 63;
const QByteArray kDecl = "<?xml version=\"1.0\"?>";

QDateTime at(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

class RepeatRuleTest : public QObject, private DialogFixture
{
    Q_OBJECT

    // Cloud records are cached for the run: every cloud test takes an id of its own.
    int nextCloudId = 900;

    QPointer<RegularRecording> open(int id, bool cloud = false)
    {
        auto *dialog = new RegularRecording(id, content);
        // The flag is set before init(), so the dialog is already marked as a cloud recording
        // while it sets itself up.
        dialog->isCloudRecording = cloud;
        dialog->init();
        dialog->show();
        return dialog;
    }
    static void accept(RegularRecording *d) { QTest::mouseClick(d->actionLabel(), Qt::LeftButton); }
    // A manual recording on Monday 2024-05-20, 20:00 for an hour, planned.
    static void addManual(int id, const QVariantMap &extra = QVariantMap())
    {
        QVariantMap columns {{"channel_id", kStation}, {"sendung_id", 0},
            {"datum", "2024-05-20T20:00:00"}, {"dauer", 3601}, {"sendung_name", "Jazz"},
            {"status", 1}, {"genre", 0}};
        // Inserting into the map replaces a value under the same key, so a test can override a
        // default column as well as add new ones, such as the three rule columns of item 11.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            columns.insert(it.key(), it.value());
        addBroadcast(id, columns);
    }

private Q_SLOTS:
    void initTestCase() { startDialogTests(); }
    void init()
    {
        setUpDialogs();
        ServiceClock::setNow(at(2024, 5, 10, 12, 0));
        addStation(kStation, QStringLiteral("Welle Süd"));
    }
    void cleanup() { tearDownDialogs(); }

    void storedRule_data()
    {
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<bool>("monthly");
        QTest::addColumn<QList<int>>("weeks");
        QTest::addColumn<bool>("backToWeekly");
        QTest::addColumn<QString>("row"); // art|details|tage
        // The expected row reads kind, week mask, days. Kind 2 is weekly and 3 is monthly, and
        // days count from 0 for Monday, so Sunday alone gives "2|0|6".
        QTest::newRow("Sunday weekly")
            << QList<int> {6} << false << QList<int> {} << false << "2|0|6";
        // Week n sets bit n - 1 of the mask: weeks 1 and 3 give 1 + 4 = 5.
        QTest::newRow("Mon Wed Fri, weeks 1 and 3")
            << QList<int> {0, 2, 4} << true << QList<int> {1, 3} << false << "3|5|0,2,4";
        QTest::newRow("monthly without weeks")
            << QList<int> {1} << true << QList<int> {} << false << "3|0|1";
        // Weeks 2 and 4 would give a mask of 10, but after the switch back to weekly the stored
        // mask has to be 0.
        QTest::newRow("weeks, then weekly again")
            << QList<int> {0} << true << QList<int> {2, 4} << true << "2|0|0";
    }
    void storedRule()
    {
        QFETCH(QList<int>, days);
        QFETCH(bool, monthly);
        QFETCH(QList<int>, weeks);
        QFETCH(bool, backToWeekly);
        QFETCH(QString, row);
        addManual(10);
        QPointer<RegularRecording> d = open(10);
        QVERIFY(!d->weekRow()->isVisible());
        // The mode is switched before any week box is clicked, because the row with those boxes is
        // hidden in weekly mode.
        if (monthly) {
            d->modeBox()->setCurrentIndex(1);
            QVERIFY(d->weekRow()->isVisible());
        }
        for (int day : days)
            QTest::mouseClick(d->dayBox(day), Qt::LeftButton);
        for (int week : weeks)
            QTest::mouseClick(d->weekBox(week), Qt::LeftButton);
        if (backToWeekly) {
            d->modeBox()->setCurrentIndex(0);
            QVERIFY(!d->weekRow()->isVisible());
        }
        grabWidget(d);
        accept(d);
        QTRY_VERIFY(d.isNull());
        QCOMPARE(rows(QStringLiteral("select wiederholungs_art, wiederholungs_art_details, "
                                     "wiederholung_tage from pdb_sendungen where id = 10")),
            QStringList {row});
        // Besides the columns on the item itself, accepting adds one entry of type 4 that points
        // to it, and the item must be on the clock.
        QCOMPARE(rows(QStringLiteral("select sendungen_id, eintrag_typ from "
                                     "pdb_periodical_recording")),
            QStringList {QStringLiteral("10|4")});
        QVERIFY(clockStarts().contains(10));
    }

    void opensWithTheItemsRule()
    {
        // This is the reverse of storedRule(): mask 18 is 2 + 16, so weeks 2 and 5 must be
        // checked, and "1,4" must check Tuesday and Friday.
        addManual(11,
            {{"wiederholungs_art", 3}, {"wiederholungs_art_details", 18},
                {"wiederholung_tage", "1,4"}});
        QPointer<RegularRecording> d = open(11);
        QCOMPARE(d->modeBox()->currentIndex(), 1);
        QVERIFY(d->weekRow()->isVisible());
        QList<int> weeks;
        // Week boxes are numbered from 1 to 5, while the day boxes below run from 0 to 6.
        for (int week = 1; week <= 5; ++week) {
            if (d->weekBox(week)->isChecked())
                weeks << week;
        }
        QCOMPARE(weeks, (QList<int> {2, 5}));
        QList<int> days;
        for (int day = 0; day < 7; ++day) {
            if (d->dayBox(day)->isChecked())
                days << day;
        }
        QCOMPARE(days, (QList<int> {1, 4}));
        QCOMPARE(d->weekBox(3)->accessibleName(),
            QStringLiteral("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_WEEK3"));
    }

    void noWeekdayStaysOpen()
    {
        addManual(12);
        QPointer<RegularRecording> d = open(12);
        accept(d);
        // Events are processed for a while before the check, so that a dialog which closes with a
        // delay would be caught too.
        settle(50);
        QVERIFY(d);
        QCOMPARE(DialogLook::skinFont(d->dayLabel()), DialogLook::Error);
        QCOMPARE(rows(QStringLiteral("select count(*) from pdb_periodical_recording")),
            QStringList {QStringLiteral("0")});
        QCOMPARE(rows(QStringLiteral("select ifnull(wiederholungs_art, 0) from pdb_sendungen")),
            QStringList {QStringLiteral("0")});
        // The same dialog must still work after the refusal: choosing Wednesday, day 2, lets the
        // second accept go through.
        QTest::mouseClick(d->dayBox(2), Qt::LeftButton);
        accept(d);
        QTRY_VERIFY(d.isNull());
        QCOMPARE(rows(QStringLiteral("select wiederholung_tage from pdb_sendungen where id = 12")),
            QStringList {QStringLiteral("2")});
    }

    // A changed local rule plans its copies anew: Monday's copies go, Tuesday's come.
    void changedRulePlansAnew()
    {
        addManual(13);
        QPointer<RegularRecording> d = open(13);
        QTest::mouseClick(d->dayBox(0), Qt::LeftButton);
        accept(d);
        QTRY_VERIFY(d.isNull());
        // The copies are the planned rows other than the item itself. The list must not be empty,
        // or the loop over it would pass without checking anything.
        const QStringList mondays = rows(QStringLiteral(
            "select datum from pdb_sendungen where id <> 13 and status = 1 order by datum"));
        QVERIFY(!mondays.isEmpty());
        // Qt counts weekdays from 1 for Monday, the day boxes from 0, so box 0 corresponds to
        // dayOfWeek() 1 and box 1 to 2.
        for (const QString &datum : mondays)
            QCOMPARE(QDateTime::fromString(datum, Qt::ISODate).date().dayOfWeek(), 1);

        // Monday is set on the cached record before the dialog opens again, and the check below
        // expects its box to be ticked from the start.
        Database::instance()->GetSendung(13)->wiederholung_tage = {0};
        d = open(13);
        QVERIFY(d->dayBox(0)->isChecked());
        // A click toggles a box, so this one clears Monday and the next one ticks Tuesday. Without
        // it the new rule would cover both days.
        QTest::mouseClick(d->dayBox(0), Qt::LeftButton);
        QTest::mouseClick(d->dayBox(1), Qt::LeftButton);
        accept(d);
        QTRY_VERIFY(d.isNull());
        // The second save must not leave a second rule entry behind for the same item.
        QCOMPARE(rows(QStringLiteral("select count(*) from pdb_periodical_recording")),
            QStringList {QStringLiteral("1")});
        const QStringList tuesdays = rows(QStringLiteral(
            "select id, datum from pdb_sendungen where id <> 13 and status = 1 order by datum"));
        QVERIFY(!tuesdays.isEmpty());
        for (const QString &entry : tuesdays) {
            // Each entry reads "id|datum": section 1 is the start time, section 0 the id that has
            // to be on the clock.
            const QDateTime when =
                QDateTime::fromString(entry.section(QLatin1Char('|'), 1), Qt::ISODate);
            QCOMPARE(when.date().dayOfWeek(), 2);
            QVERIFY(clockStarts().contains(entry.section(QLatin1Char('|'), 0, 0).toInt()));
        }
    }

    void cloudChange_data()
    {
        QTest::addColumn<ServiceAnswer>("answer");
        QTest::addColumn<bool>("ok");
        QTest::newRow("change ok") << ServiceAnswer::xml(kDecl +
                                          "<changeRecordingResp><status>0</status>"
                                          "</changeRecordingResp>")
                                   << true;
        QTest::newRow("change failed") << ServiceAnswer::xml(kDecl +
                                              "<changeRecordingResp><status>1</status>"
                                              "</changeRecordingResp>")
                                       << false;
        QTest::newRow("cut answer") << ServiceAnswer::cutXml(kDecl +
                                               "<changeRecordingResp><status>0</status>"
                                               "</changeRecordingResp>",
                                           40)
                                    << false;
        QTest::newRow("no answer") << ServiceAnswer::serverError() << false;
    }
    void cloudChange()
    {
        QFETCH(ServiceAnswer, answer);
        QFETCH(bool, ok);
        const int id = nextCloudId++;
        env().exec(QStringLiteral("insert into pdb_cloud_recordings (id, status, sendung_name, "
                                  "datum, dauer) values (%1, 4, 'Cloud Jazz', "
                                  "'2024-05-20T20:00:00', 3600)")
                       .arg(id));
        // The answer is held back for 100 ms, which leaves time to see the waiting state and to
        // click a second time before it arrives.
        env().service.onRequest(QStringLiteral("changeRecording"), answer.delayed(100));
        QPointer<RegularRecording> d = open(id, true);
        d->modeBox()->setCurrentIndex(1);
        QTest::mouseClick(d->dayBox(0), Qt::LeftButton);
        QTest::mouseClick(d->dayBox(4), Qt::LeftButton);
        QTest::mouseClick(d->weekBox(2), Qt::LeftButton);
        accept(d);
        QVERIFY(d->isWaiting());
        accept(d); // ignored while the service answers
        QVERIFY(env().service.waitForRequests(1));
        if (ok) {
            QTRY_VERIFY(d.isNull());
            QVERIFY(!popupTitles().contains(QStringLiteral("TEXT_POPUP_CHANGE_FAIL_TITEL")));
        } else {
            QTRY_VERIFY(popupTitles().contains(QStringLiteral("TEXT_POPUP_CHANGE_FAIL_TITEL")));
            QVERIFY(d);
            // The failure popup has to be clicked away before the dialog leaves its waiting state.
            // It then still shows the earlier choices, so the user can try again.
            PlayerPopup *failure = popups().last();
            QTest::mouseClick(failure, Qt::LeftButton);
            QTRY_VERIFY(!d->isWaiting());
            QVERIFY(d->isVisible());
            QVERIFY(d->dayBox(4)->isChecked());
        }
        const QList<ServiceRequest> sent =
            env().service.requests(QStringLiteral("changeRecording"));
        // Exactly one request shows that the second accept() was dropped while the first was under
        // way.
        QCOMPARE(sent.size(), 1);
        const QByteArray doc = sent.first().document;
        QVERIFY(doc.contains("<id>" + QByteArray::number(id) + "</id>"));
        QVERIFY(doc.contains("<startTime></startTime><endTime></endTime>"));
        QVERIFY(doc.contains("<periodic>series</periodic>"));
        QVERIFY(doc.contains("<repetitionType>monthly</repetitionType>"));
        // The boxes clicked above come back by name: day 0 as monday, day 4 as friday and week box
        // 2 as week2.
        QVERIFY(doc.contains("<monday>1</monday>"));
        QVERIFY(doc.contains("<friday>1</friday>"));
        QVERIFY(doc.contains("<week2>1</week2>"));
        // Whatever the service answers, a cloud change must not create a local broadcast or a
        // local rule.
        QCOMPARE(rows(QStringLiteral("select count(*) from pdb_sendungen")),
            QStringList {QStringLiteral("0")});
        QCOMPARE(rows(QStringLiteral("select count(*) from pdb_periodical_recording")),
            QStringList {QStringLiteral("0")});
    }

    void missingItemKeepsTheDialog()
    {
        QPointer<RegularRecording> d = open(4711);
        // A weekday is chosen so that the missing item, and not the check for an empty choice, is
        // what keeps the dialog open.
        QTest::mouseClick(d->dayBox(0), Qt::LeftButton);
        accept(d);
        settle(50);
        QVERIFY(d);
        QCOMPARE(rows(QStringLiteral("select count(*) from pdb_periodical_recording")),
            QStringList {QStringLiteral("0")});
    }
};

VELMORA_TEST_MAIN(RepeatRuleTest)
#include "tst_repeatrule.moc"

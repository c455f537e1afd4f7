/*
 * Drives the dialog for a hand-set recording timer with key strokes and mouse clicks, then checks
 * the database rows, the planned starts and stops and the popups. A typical test sets the service
 * clock and the cloud settings, opens the dialog, fills it in and clicks its action label. An
 * accepted entry shows by the dialog going away, which the QPointer from open() reveals; a refused
 * one leaves it open, with marked captions and fields or a notice. Clock, settings and rows are
 * shared state that the dialog reads, so they are prepared before it is used.
 */
#include "RecordingDialogTestKit.h"
#include "TestMain.h"

#include "dialogs/DialogLook.h"
#include "dialogs/ManuellAufnahme.h"
#include "dialogs/RecordingPlanner.h"
#include "dialogs/cloudStatus.h"
#include "playback/cChannelPlayer.h"
#include "recording/deleteSendung.h"
#include "widgets/ComboBox.h"
#include "widgets/LineEdit.h"

using namespace velmora::test;

namespace
{

constexpr int kStation = 41;
const QString kStationName = QStringLiteral("Radio Eins");

// Builds the time in the local zone of the process. The rows about clock changes therefore need a
// zone that switches on 31 March and 27 October 2024.
QDateTime at(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Recognises the error border by its colour in the style sheet. The search is case-sensitive, so
// the colour has to stay spelt this way in the dialog's style.
bool marked(const LineEdit *field)
{
    return field->styleSheet().contains(QLatin1String("cc0000"));
}

// The look of the time row: the three captions' skin fonts and which of the four fields carry
// the error border, e.g. "35 32 32 0100".
QString marks(const ManuellAufnahme *d)
{
    QString fields;
    // The order of this list fixes the digits: from hour, from minute, till hour, till minute. A
    // lone faulty from minute thus gives 0100.
    for (const LineEdit *f : {d->fromHour(), d->fromMinute(), d->tillHour(), d->tillMinute()})
        fields += marked(f) ? QLatin1Char('1') : QLatin1Char('0');
    // In the expected values 35 is the font of a caption that reports an error and 32 that of one
    // that does not.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(DialogLook::skinFont(d->timeCaption()))
        .arg(DialogLook::skinFont(d->fromCaption()))
        .arg(DialogLook::skinFont(d->tillCaption()))
        .arg(fields);
}

} // namespace

// QObject has to stay the first base class, since moc requires it.
class ManualTimerTest : public QObject, private DialogFixture
{
    Q_OBJECT

    QPointer<ManuellAufnahme> open(int station = kStation)
    {
        // The caller gets a QPointer because the dialog deletes itself after an accepted entry or
        // when its station or item is missing. The pointer then turns null, and the tests wait for
        // that.
        auto *dialog = new ManuellAufnahme(station, content);
        dialog->init();
        dialog->show();
        return dialog;
    }

    static void type(LineEdit *field, const QString &text)
    {
        // Clears first, so a value the dialog filled in does not mix with the new one. Real key
        // strokes pass through the field's input checks, which setText() would bypass. An empty
        // text leaves the field empty.
        field->clear();
        if (!text.isEmpty())
            QTest::keyClicks(field, text);
    }

    static void enter(ManuellAufnahme *d, const QDate &date, const QStringList &times)
    {
        // The boxes are set by index: 11 May 2024 becomes 10, 4 and, with the service clock in
        // 2024, 0. The year counts from the service clock, so setNow() has to come before this
        // call.
        d->dayBox()->setCurrentIndex(date.day() - 1);
        d->monthBox()->setCurrentIndex(date.month() - 1);
        d->yearBox()->setCurrentIndex(date.year() - ServiceClock::now().date().year());
        type(d->fromHour(), times.at(0));
        type(d->fromMinute(), times.at(1));
        type(d->tillHour(), times.at(2));
        type(d->tillMinute(), times.at(3));
    }

    static void accept(ManuellAufnahme *d) { QTest::mouseClick(d->actionLabel(), Qt::LeftButton); }

    static void planLocally()
    {
        // With the question switched off and the cloud not chosen, accepting plans the recording
        // locally at once, so no question stands between the click and the stored row.
        Database::instance()->SetDBSettingsBool(
            QStringLiteral("CFG_Internet_dont_ask_me_record_in_cloud"), true);
    }

private Q_SLOTS:
    void initTestCase() { startDialogTests(); }

    // Qt Test runs this before each test function and again before each data row, so every row
    // starts with its own station and no timers.
    void init()
    {
        setUpDialogs();
        // The station has to exist before a dialog opens for it, as the dialog closes itself when
        // it finds none.
        addStation(kStation, kStationName);
    }
    void cleanup() { tearDownDialogs(); }

    void typedTimes_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QStringList>("times");
        // An accepted row gives the stored start and length and leaves the look empty; a refused
        // one has no start, length 0 and the expected marks.
        QTest::addColumn<QString>("datum"); // empty: the dialog stays open
        QTest::addColumn<int>("dauer");
        QTest::addColumn<QString>("look");

        const QDateTime noon = at(2024, 5, 10, 12, 0);
        // An end earlier than the beginning belongs to the next day: 23:30 to 00:30 is 3600
        // seconds, stored with one second more as 3601.
        QTest::newRow("across midnight")
            << noon << 2024 << 5 << 10 << QStringList {"23", "30", "00", "30"}
            << "2024-05-10T23:30:00" << 3601 << QString();
        // The clock stands at 12:00, so a recording until 11:00 has passed. The single entries are
        // valid, hence just the caption of the whole row is marked.
        QTest::newRow("already over")
            << noon << 2024 << 5 << 10 << QStringList {"10", "00", "11", "00"} << QString() << 0
            << "35 32 32 0000";
        // A missing value marks its own field and the captions above it, the one for the row and
        // the one for the beginning.
        QTest::newRow("empty from minute")
            << noon << 2024 << 5 << 10 << QStringList {"20", "", "22", "00"} << QString() << 0
            << "35 35 32 0100";
        // Each box accepts its value, but together they make no date. No single field is at fault,
        // so all three captions are marked and no border appears.
        QTest::newRow("31 February")
            << noon << 2025 << 2 << 31 << QStringList {"20", "00", "21", "00"} << QString() << 0
            << "35 35 35 0000";
        // On this day the clock jumps from 02:00 to 03:00, so 02:30 does not exist. The beginning
        // is refused instead of being moved to a neighbouring time.
        QTest::newRow("skipped by the spring change")
            << at(2024, 3, 30, 12, 0) << 2024 << 3 << 31 << QStringList {"02", "30", "04", "00"}
            << QString() << 0 << "35 35 32 0000";
        // The length counts real time, not the difference on the dial: 01:00 to 04:00 lasts two
        // hours here, 7200 seconds plus one.
        QTest::newRow("spring change inside")
            << at(2024, 3, 30, 12, 0) << 2024 << 3 << 31 << QStringList {"01", "00", "04", "00"}
            << "2024-03-31T01:00:00" << 7201 << QString();
        // The hour from 02:00 runs twice, so the same three hours on the dial last four: 14400
        // seconds plus one.
        QTest::newRow("autumn change inside")
            << at(2024, 10, 26, 12, 0) << 2024 << 10 << 27 << QStringList {"01", "00", "04", "00"}
            << "2024-10-27T01:00:00" << 14401 << QString();
        // 02:30 occurs twice that night. From the first one to 03:30 two hours pass, giving 7201;
        // the second would give 3601.
        QTest::newRow("repeated hour, first occurrence")
            << at(2024, 10, 26, 12, 0) << 2024 << 10 << 27 << QStringList {"02", "30", "03", "30"}
            << "2024-10-27T02:30:00" << 7201 << QString();
        // Single digits are valid input and are stored padded, 7 and 5 as 07:05.
        QTest::newRow("one-digit fields")
            << noon << 2024 << 5 << 11 << QStringList {"7", "5", "8", "5"} << "2024-05-11T07:05:00"
            << 3601 << QString();
        QTest::newRow("next year") << noon << 2025 << 1 << 2 << QStringList {"06", "00", "06", "30"}
                                   << "2025-01-02T06:00:00" << 1801 << QString();
    }
    void typedTimes()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QStringList, times);
        QFETCH(QString, datum);
        QFETCH(int, dauer);
        QFETCH(QString, look);
        ServiceClock::setNow(now);
        planLocally();
        QPointer<ManuellAufnahme> d = open();
        // Set directly instead of through enter(), because a QDate cannot carry 31 February: it
        // would be invalid and lose its day and month.
        d->dayBox()->setCurrentIndex(day - 1);
        d->monthBox()->setCurrentIndex(month - 1);
        d->yearBox()->setCurrentIndex(year - now.date().year());
        type(d->fromHour(), times.at(0));
        type(d->fromMinute(), times.at(1));
        type(d->tillHour(), times.at(2));
        type(d->tillMinute(), times.at(3));
        accept(d);
        if (datum.isEmpty()) {
            // Gives a wrongly accepted dialog the time to disappear before the check that it is
            // still there.
            settle(50);
            QVERIFY(d);
            QCOMPARE(marks(d), look);
            QCOMPARE(rows(QStringLiteral("select count(*) from pdb_sendungen")),
                QStringList {QStringLiteral("0")});
            // Such a refusal shows in the look of the dialog alone, without a popup and without a
            // row.
            QVERIFY(popups().isEmpty());
            return;
        }
        // The dialog is deleted through the event loop after the click, so its end has to be
        // waited for.
        QTRY_VERIFY(d.isNull());
        const QStringList stored = rows(QStringLiteral(
            "select id, channel_id, datum, dauer, sendung_id, status from pdb_sendungen"));
        QCOMPARE(stored.size(), 1);
        // The database assigns the id, so it is cut off and used for the clock check, while the
        // remaining columns are compared as one text. The last two are sendung_id 0 and status 1,
        // a planned recording.
        const int id = stored.first().section(QLatin1Char('|'), 0, 0).toInt();
        QCOMPARE(stored.first().section(QLatin1Char('|'), 1),
            QStringLiteral("%1|%2|%3|0|1").arg(kStation).arg(datum).arg(dauer));
        QVERIFY(clockStarts().contains(id));
        QCOMPARE(popupTitles(), QStringList {QStringLiteral("TEXT_POPUP_TIMER_OK_TITEL")});
    }

    void fieldsMoveOnAndPad()
    {
        ServiceClock::setNow(at(2024, 5, 10, 12, 0));
        QPointer<ManuellAufnahme> d = open();
        grabWidget(d);
        d->fromHour()->setFocus();
        QTRY_VERIFY(d->fromHour()->hasFocus());
        // The second digit completes the hour, and the focus moves on to the minute without a tab
        // key.
        QTest::keyClicks(d->fromHour(), QStringLiteral("20"));
        QTRY_VERIFY(d->fromMinute()->hasFocus());

        type(d->tillHour(), QString());
        d->tillHour()->setFocus();
        QTRY_VERIFY(d->tillHour()->hasFocus());
        QTest::keyClicks(d->tillHour(), QStringLiteral("7"));
        // Leaving the field is what pads a single digit, so 7 turns into 07 once the focus has
        // gone.
        d->tillMinute()->setFocus();
        QTRY_VERIFY(d->tillMinute()->hasFocus());
        QCOMPARE(d->tillHour()->text(), QStringLiteral("07"));

        // The fields refuse what is no hour or minute.
        type(d->fromMinute(), QStringLiteral("61"));
        // The 6 is accepted as a possible start of a minute; the 1 would make 61 and is dropped.
        // With 24 as the hour the 2 remains in the same way.
        QCOMPARE(d->fromMinute()->text(), QStringLiteral("6"));
        type(d->fromHour(), QStringLiteral("24"));
        QCOMPARE(d->fromHour()->text(), QStringLiteral("2"));
    }

    void captionsNameTheirFields()
    {
        QPointer<ManuellAufnahme> d = open();
        QCOMPARE(
            d->nameField()->accessibleName(), QStringLiteral("TEXT_POPUP_TIMER_MANUELL_SENDUNG"));
        // The first field is named by the caption of the row joined with its own, so that it
        // introduces the whole row; the end needs just its own caption.
        QCOMPARE(d->fromHour()->accessibleName(),
            QStringLiteral("TEXT_POPUP_TIMER_MANUELL_TIMETEXT_POPUP_TIMER_MANUELL_TIME_FROM"));
        QCOMPARE(
            d->tillHour()->accessibleName(), QStringLiteral("TEXT_POPUP_TIMER_MANUELL_TIME_TILL"));
        QCOMPARE(d->titleLabel()->text(), QStringLiteral("TEXT_POPUP_TIMER_MANUELL_TITEL"));
        // The list offers 31 days whatever the month, which is why impossible dates have to be
        // caught on accepting.
        QCOMPARE(d->dayBox()->count(), 31);
        QCOMPARE(d->dayBox()->itemText(6), QStringLiteral("07."));
        // This year and the three after it.
        QCOMPARE(d->yearBox()->count(), 4);
    }

    void emptyNameAndGenre()
    {
        ServiceClock::setNow(at(2024, 5, 10, 12, 0));
        // The genres are inserted before the dialog opens, so that its box can list them. It then
        // holds one entry besides these two.
        env().exec(
            QStringLiteral("insert into define_sendung_genre (id, name) values (7, 'Jazz')"));
        env().exec(
            QStringLiteral("insert into define_sendung_genre (id, name) values (8, 'Rock')"));
        planLocally();
        QPointer<ManuellAufnahme> d = open();
        QCOMPARE(d->genreBox()->count(), 3);
        d->genreBox()->setCurrentIndex(d->genreBox()->findText(QStringLiteral("Rock")));
        enter(d, QDate(2024, 5, 10), {"20", "00", "21", "00"});
        accept(d);
        QTRY_VERIFY(d.isNull());
        const QString datum = QStringLiteral("2024-05-10T20:00:00");
        // Without a typed name the recording is called after the station and its start. The genre
        // is stored by its id 8, not by its position in the box.
        QCOMPARE(rows(QStringLiteral("select sendung_name, genre from pdb_sendungen")),
            QStringList {kStationName + QStringLiteral(", ") + PlayerHelpers::prepareTime(datum) +
                QStringLiteral("|8")});
    }

    void namedInGerman()
    {
        ServiceClock::setNow(at(2024, 5, 10, 12, 0));
        // Has to precede open(), since the month names in the box follow the default locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        planLocally();
        QPointer<ManuellAufnahme> d = open();
        QCOMPARE(d->monthBox()->itemText(4), QStringLiteral("Mai"));
        QTest::keyClicks(d->nameField(), QStringLiteral("Nachtmusik"));
        enter(d, QDate(2024, 5, 11), {"22", "15", "23", "45"});
        accept(d);
        QTRY_VERIFY(d.isNull());
        // 22:15 to 23:45 is 90 minutes, 5400 seconds plus one.
        QCOMPARE(rows(QStringLiteral("select sendung_name, datum, dauer from pdb_sendungen")),
            QStringList {QStringLiteral("Nachtmusik|2024-05-11T22:15:00|5401")});
    }

    void editYear_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("index");
        QTest::newRow("this year") << 0 << 0;
        QTest::newRow("next year") << 1 << 1;
        QTest::newRow("three years ahead") << 3 << 3;
        // The list ends three years ahead, so 2029 has no entry and the box is left without a
        // selection.
        QTest::newRow("outside the list") << 5 << -1;
    }
    void editYear()
    {
        QFETCH(int, offset);
        QFETCH(int, index);
        ServiceClock::setNow(at(2024, 5, 10, 12, 0));
        planLocally();
        const QString datum = QStringLiteral("%1-05-20T20:00:00").arg(2024 + offset);
        addBroadcast(5,
            {{"channel_id", kStation}, {"sendung_id", 0}, {"datum", datum}, {"dauer", 3601},
                {"sendung_name", "Jazz"}, {"status", 1}});
        QPointer<ManuellAufnahme> d = open();
        // Loads the stored recording into the open dialog. The end is worked out from the start
        // and the length without its extra second: 20:00 and 3601 give 21:00.
        d->setSendungId(5);
        QCOMPARE(d->yearBox()->currentIndex(), index);
        QCOMPARE(d->dayBox()->currentText(), QStringLiteral("20."));
        QCOMPARE(d->monthBox()->currentIndex(), 4);
        QCOMPARE(d->nameField()->text(), QStringLiteral("Jazz"));
        QCOMPARE(QStringList({d->fromHour()->text(), d->fromMinute()->text(), d->tillHour()->text(),
                     d->tillMinute()->text()}),
            QStringList({"20", "00", "21", "00"}));
        type(d->fromHour(), QStringLiteral("19"));
        accept(d);
        // Without a selected year there is no valid date. Accepting is refused and the stored row
        // keeps its old start.
        if (index < 0) {
            settle(50);
            QVERIFY(d);
            QCOMPARE(marks(d), QStringLiteral("35 35 35 0000"));
            QCOMPARE(rows(QStringLiteral("select datum from pdb_sendungen")), QStringList {datum});
            return;
        }
        QTRY_VERIFY(d.isNull());
        // The row keeps its id 5, so the edit updates it and adds no second one. Starting at 19:00
        // instead of 20:00 lengthens it from 3601 to 7201.
        QCOMPARE(rows(QStringLiteral("select id, datum, dauer, status from pdb_sendungen")),
            QStringList {QStringLiteral("5|%1-05-20T19:00:00|7201|1").arg(2024 + offset)});
        QVERIFY(clockStarts().contains(5));
    }

    // Editing stores the new values at once and re-arms a planned recording, also when the
    // question about the cloud is closed without an answer.
    void editStoredWhateverTheChoice()
    {
        ServiceClock::setNow(at(2024, 5, 10, 12, 0));
        addBroadcast(6,
            {{"channel_id", kStation}, {"sendung_id", 0}, {"datum", "2024-05-20T20:00:00"},
                {"dauer", 3601}, {"sendung_name", "Jazz"}, {"status", 1}});
        cSendung *item = Database::instance()->GetSendung(6);
        QVERIFY(item);
        // Arms the old start at 20:00, so that the edit has an entry to replace. The later check
        // for exactly one entry, at 21:00, would fail if this one were left behind.
        item->StartTimer();
        QPointer<ManuellAufnahme> d = open();
        d->setSendungId(6);
        type(d->fromHour(), QStringLiteral("21"));
        type(d->tillHour(), QStringLiteral("22"));
        accept(d);
        QTRY_VERIFY(d.isNull());
        // planLocally() is not called in this test, so accepting leads to the question. By then
        // the dialog is gone and the new values are stored.
        QPointer<PlayerPopup> question = RecordingPlanner::openQuestion();
        QVERIFY(question);
        QPointer<deleteSendung> action = question->findChild<deleteSendung *>();
        QVERIFY(action);
        QCOMPARE(rows(QStringLiteral("select datum, dauer, status from pdb_sendungen")),
            QStringList {QStringLiteral("2024-05-20T21:00:00|3601|1")});
        // The loaded object has to follow the row, as the clock and the planner work with it.
        QCOMPARE(item->datum, QStringLiteral("2024-05-20T21:00:00"));
        QCOMPARE(RecordingControl::instance()->startEntries().size(), 1);
        QCOMPARE(RecordingControl::instance()->startEntries().first().time, at(2024, 5, 20, 21, 0));

        // Closing takes the action down with the question, but neither the stored change nor the
        // planned start.
        question->close();
        settle();
        QVERIFY(question.isNull());
        QVERIFY(action.isNull());
        QCOMPARE(rows(QStringLiteral("select datum, status from pdb_sendungen")),
            QStringList {QStringLiteral("2024-05-20T21:00:00|1")});
        QCOMPARE(clockStarts(), QList<int> {6});
    }

    // Editing a recording while it runs never stops it: a new end moves its planned stop, a new
    // beginning is refused with a notice and changes nothing.
    void editingARunningRecording_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QString>("row"); // dauer|status afterwards
        QTest::addColumn<bool>("refused");
        // The clock will stand at 20:30, inside the recording from 20:00 to 21:00, and both new
        // ends lie after it. 22:30 gives 9001 seconds and 20:45 gives 2701; the refused row keeps
        // 3601.
        QTest::newRow("a later end") << QStringList {"20", "00", "22", "30"} << "9001|3" << false;
        QTest::newRow("an earlier end")
            << QStringList {"20", "00", "20", "45"} << "2701|3" << false;
        QTest::newRow("a new beginning")
            << QStringList {"20", "15", "22", "30"} << "3601|3" << true;
    }
    void editingARunningRecording()
    {
        QFETCH(QStringList, times);
        QFETCH(QString, row);
        QFETCH(bool, refused);
        ServiceClock::setNow(at(2024, 5, 10, 20, 30));
        planLocally();
        addBroadcast(8,
            {{"channel_id", kStation}, {"sendung_id", 0}, {"datum", "2024-05-10T20:00:00"},
                {"dauer", 3601}, {"sendung_name", "Live"}, {"status", 3}});
        // Its engine records (registered before the record is loaded, as a running one is).
        auto *engine = new cChannelPlayer(true);
        Database::instance()->AddChannelPlayer(8, engine);
        // Given up after it has been registered; from here on the pointer serves just for the
        // comparison that the same engine is still in place.
        engine->Release();
        cSendung *item = Database::instance()->GetSendung(8);
        QVERIFY(item);
        QCOMPARE(item->status, int(cSendung::RecordingNow));

        QPointer<ManuellAufnahme> d = open();
        d->setSendungId(8);
        enter(d, QDate(2024, 5, 10), times);
        accept(d);
        settle();
        QCOMPARE(Database::instance()->GetChannelPlayer(8), engine);
        QCOMPARE(item->status, int(cSendung::RecordingNow));
        QCOMPARE(rows(QStringLiteral("select dauer, status from pdb_sendungen where id = 8")),
            QStringList {row});
        QList<control_item> stops = RecordingControl::instance()->stopEntries();
        if (refused) {
            QVERIFY(d);
            QVERIFY(popupTitles().contains(QStringLiteral("TEXT_POPUP_TIMER_RUNNING_TITEL")));
            QVERIFY(stops.isEmpty());
            // A refused edit leaves the dialog open, so the test has to close it itself.
            d->close();
        } else {
            QTRY_VERIFY(d.isNull());
            QCOMPARE(stops.size(), 1);
            QCOMPARE(stops.first().id, 8);
            // The planned stop includes the extra second: 20:00 plus 9001 seconds is 22:30:01.
            QCOMPARE(
                stops.first().time, at(2024, 5, 10, 20, 0).addSecs(row.section('|', 0, 0).toInt()));
        }
        QVERIFY(RecordingControl::instance()->startEntries().isEmpty());
        // The control and the database are single instances that outlast this row, so the
        // recording and its engine are taken out by hand.
        RecordingControl::instance()->removeRecording(8);
        Database::instance()->RemoveChannelPlayer(8);
        settle();
    }

    // With the cloud chosen and connected the timer is ordered there, without the local notice.
    void orderedInTheCloud()
    {
        ServiceClock::setNow(at(2024, 5, 10, 12, 0));
        new cloudStatus(content);
        Database *db = Database::instance();
        // A quota of 36000 with two zeros makes the account count as connected.
        db->SetCloudStatus(QStringLiteral("36000"), QStringLiteral("0"), QStringLiteral("0"));
        db->SetDBSettingsBool(QStringLiteral("CFG_Internet_record_in_cloud"), true);
        db->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud"), true);
        QPointer<ManuellAufnahme> d = open();
        QTest::keyClicks(d->nameField(), QStringLiteral("Hafen & Co"));
        enter(d, QDate(2024, 5, 10), {"20", "00", "21", "00"});
        accept(d);
        QTRY_VERIFY(d.isNull());
        QVERIFY(env().service.waitForRequests(1));
        const QList<ServiceRequest> orders =
            env().service.requests(QStringLiteral("recordBroadcast"));
        QCOMPARE(orders.size(), 1);
        // The ampersand has to be escaped in the XML of the order, while the local row keeps the
        // name as typed.
        QVERIFY(orders.first().document.contains("<title>Hafen &amp; Co</title>"));
        QVERIFY(!popupTitles().contains(QStringLiteral("TEXT_POPUP_TIMER_OK_TITEL")));
        // Status 0 shows that the recording is not planned on this device as well.
        QCOMPARE(rows(QStringLiteral("select sendung_name, status from pdb_sendungen")),
            QStringList {QStringLiteral("Hafen & Co|0")});
    }

    void missingStationOrItemCloses()
    {
        QPointer<ManuellAufnahme> noStation = open(999);
        QTRY_VERIFY(noStation.isNull());

        QPointer<ManuellAufnahme> noItem = open();
        // No row has this id, so loading it closes the dialog instead of leaving an empty form
        // that could store a new timer.
        noItem->setSendungId(4711);
        QTRY_VERIFY(noItem.isNull());
        QCOMPARE(rows(QStringLiteral("select count(*) from pdb_sendungen")),
            QStringList {QStringLiteral("0")});
    }
};

VELMORA_TEST_MAIN(ManualTimerTest)
#include "tst_manualtimer.moc"

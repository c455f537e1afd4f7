/*
 * Checks repeat rules from date arithmetic up to the recording clock, against a test database, a
 * scripted service and a clock set by hand. A rule is a row in pdb_periodical_recording,
 * pdb_group_recording links it to its airings, and its option template sits in
 * pdb_recording_settings under the negated rule id. Cases insert rows with SQL, call cSendung or
 * fs_maintenance, then compare the tables, the cached records and the entries of RecordingControl,
 * since these have to agree. The database, the cache and the clock entries are shared by the
 * slots, so init() clears them before each case. The recording timer is stopped, so arming passes
 * happen only where a case calls OnTimer itself.
 */
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "playback/cChannelPlayer.h"
#include "playback/cOutputDevice.h"
#include "playback/cStreamPlayer.h"
#include "recording/RecordingControl.h"
#include "recording/cSendung.h"
#include "recording/fs_maintenance.h"
#include "service/ServiceClock.h"
#include "service/cInternet.h"

#include <QTimeZone>

#include <ctime>

using namespace velmora::test;

namespace
{

// Descriptions are compared as raw text keys, not as translated words. The trailing comma and
// space belong to the result, so day("MO") + day("DO") can be followed directly by the times.
QString day(const char *name)
{
    return QStringLiteral("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_%1, ")
        .arg(QLatin1String(name));
}

// The text carries no offset, so it is read as local time and depends on the time zone set in
// initTestCase.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Looks at the start entries alone; a recording that is waiting for its stop does not show up
// here.
QList<int> clockIds()
{
    QList<int> ids;
    for (const control_item &item : RecordingControl::instance()->startEntries())
        ids << item.id;
    return ids;
}

// An engine that stays in its connecting phase: it opens nothing and reports nothing.
class ConnectingStreamPlayer : public cStreamPlayer
{
public:
    bool PlayStream(const QString &) override { return true; }
};
// The inherited constructors let the factory further down build it with new
// ConnectingEngine(true).
class ConnectingEngine : public cChannelPlayer
{
public:
    using cChannelPlayer::cChannelPlayer;

protected:
    // Replacing just the stream player keeps the rest of the engine's behaviour real, including
    // how it is registered and released.
    cStreamPlayer *createStreamPlayer() override { return new ConnectingStreamPlayer; }
};

} // namespace

// Repeat rules: the next dates of weekly and monthly repeats, their description, the planned
// copies of a manual rule, and making and ending a rule.
class RepeatRulesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceTestEnvironment> env;

    static void exec(const QString &sql) { ServiceTestEnvironment::exec(sql); }
    // Returns one string per row with the columns joined by "|", which is the form the expected
    // lists below are written in.
    static QStringList rows(const QString &sql) { return ServiceTestEnvironment::rows(sql); }

    // A manual recording repeated on `days`, with options of its own.
    static void addManual(int id, const QString &datum, int mode, const QString &days)
    {
        // Status 1 is Planned. The recording lasts 3600 seconds, on the channel that initTestCase
        // creates.
        exec(QStringLiteral("insert into pdb_sendungen (id, channel_id, sendung_id, datum, dauer, "
                            "sendung_name, status, wiederholungs_art, wiederholung_tage, genre) "
                            "values (%1, 77, 0, '%2', 3600, 'Abendmix', 1, %3, '%4', 0)")
                 .arg(id)
                 .arg(datum)
                 .arg(mode)
                 .arg(days));
        // Start overtime 2 marks these options as the item's own. Copies that show 2 later got it
        // from here; those that show 4 got it from a template.
        exec(QStringLiteral("insert into pdb_recording_settings (sendungen_id, anfang_verlaengern, "
                            "ende_verlaengern, aufnahme_format) values (%1, 2, 3, 1)")
                 .arg(id));
    }

    // Future rows of the rule: "datum|status|start overtime" each.
    static QStringList futureCopies(int rule)
    {
        // The cut-off is the time init() sets, which leaves out an anchor dated 3 January.
        // Comparing as text works because ISO dates sort in time order. The left join keeps a copy
        // without options in the list with an empty third field, so it shows as a wrong row, not a
        // missing one.
        return rows(QStringLiteral("select s.datum, s.status, o.anfang_verlaengern from "
                                   "pdb_group_recording g join pdb_sendungen s on s.id = "
                                   "g.sendungen_id left join pdb_recording_settings o on "
                                   "o.sendungen_id = s.id where g.periodical_recording_id = %1 "
                                   "and s.datum > '2028-01-04T10:00:00' order by s.datum")
                        .arg(rule));
    }

    // Covers the same rows as futureCopies, but in no particular order, so use the result for
    // membership tests.
    static QList<int> copyIds(int rule)
    {
        QList<int> ids;
        for (const QString &id :
            rows(QStringLiteral("select s.id from pdb_group_recording g join pdb_sendungen s on "
                                "s.id = g.sendungen_id where g.periodical_recording_id = %1 and "
                                "s.datum > '2028-01-04T10:00:00'")
                     .arg(rule)))
            ids << id.toInt();
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Both daylight-saving changes of a real zone are part of the cases.
        qputenv("TZ", "Europe/Berlin");
        // The C library reads TZ again only when told to. Both calls come before the environment
        // is built, so nothing has worked with another zone by then.
        tzset();
        env = std::make_unique<ServiceTestEnvironment>();
        // The QTRY checks below run the event loop, where a live timer could arm entries by itself
        // and hide that the tested call did not.
        RecordingControl::instance()->timer()->stop();
        // Station and channel 77 serve every case; init() leaves these two tables alone.
        exec("insert into rdb_stations (id, name) values (77, 'Testradio')");
        exec("insert into rdb_channels (id, station_id, name, changetime) values (77, 77, 'Live', "
             "'')");
    }

    // Qt Test calls this before each data row too, so rows of one table do not see each other's
    // leftovers.
    void init()
    {
        env->freshService();
        for (const char *table : {"pdb_sendungen", "pdb_periodical_recording",
                 "pdb_group_recording", "relation_sendung_wishlist", "pdb_recording_settings"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
        // The recording clock is a singleton, and its entries outlive the rows deleted above.
        for (const control_item &item : RecordingControl::instance()->startEntries())
            RecordingControl::instance()->removeRecording(item.id);
        // Row ids come again once the rows are gone: the cache must not answer with old records.
        for (int id = 1; id < 200; ++id)
            Database::instance()->RemoveRecordingFromHash(id);
        // Tuesday, 4 January 2028, 10:00.
        ServiceClock::setNow(at("2028-01-04T10:00:00"));
    }

    void cleanupTestCase() { ServiceClock::setNow(QDateTime()); }

    // --- next date and description --------------------------------------------------------------

    void nextDate_data()
    {
        // 2 is weekly and 3 is monthly; 0 and unknown values do not repeat.
        QTest::addColumn<int>("mode");
        // A bit mask for monthly repeats, with the lowest bit for the first such weekday of the
        // month: 0x5 is 1 + 4, the first and the third. Weekly rows leave it at 0.
        QTest::addColumn<int>("weeks");
        // Weekdays count from 0 for Monday to 6 for Sunday.
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("now");
        // The search begins at this time, which can lie well after the current time in the column
        // before it.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("next"); // empty: no date
        QTest::addColumn<QString>("description");

        const QString monThu = QStringLiteral("0,3");
        const QString evening = QStringLiteral("2028-01-03T20:15:00");
        const QString monThuText = day("MO") + day("DO") + QStringLiteral("20:15 - 21:15");
        // Of the start, the time of day decides. 4 January is a Tuesday, so the next of Monday and
        // Thursday is the 6th at 20:15.
        QTest::newRow("weekly, Tuesday to Thursday")
            << 2 << 0 << monThu << evening << 3600 << "2028-01-04T10:00:00"
            << "2028-01-04T10:00:00"
            << "2028-01-06T20:15:00" << monThuText;
        // At 21:00 that Thursday's 20:15 start is past, so the search moves on to Monday the 10th.
        QTest::newRow("weekly, Thursday after the start to Monday")
            << 2 << 0 << monThu << evening << 3600 << "2028-01-06T21:00:00"
            << "2028-01-06T21:00:00"
            << "2028-01-10T20:15:00" << monThuText;
        QTest::newRow("weekly, the same Thursday before the start")
            << 2 << 0 << monThu << evening << 3600 << "2028-01-06T08:00:00"
            << "2028-01-06T08:00:00"
            << "2028-01-06T20:15:00" << monThuText;
        // The clock stands at the 6th and the search at the 13th. An answer of 6 January would
        // mean that the clock was used instead of the argument.
        QTest::newRow("weekly, a week ahead before the start")
            << 2 << 0 << monThu << evening << 3600 << "2028-01-06T10:00:00"
            << "2028-01-13T08:00:00"
            << "2028-01-13T20:15:00" << monThuText;
        QTest::newRow("weekly, a week ahead after the start")
            << 2 << 0 << monThu << evening << 3600 << "2028-01-06T10:00:00"
            << "2028-01-13T21:00:00"
            << "2028-01-17T20:15:00" << monThuText;
        QTest::newRow("weekly, Monday and Wednesday")
            << 2 << 0 << "0,2"
            << "2028-01-03T18:00:00" << 3600 << "2028-01-04T10:00:00"
            << "2028-01-04T10:00:00"
            << "2028-01-05T18:00:00" << day("MO") + day("MI") + "18:00 - 19:00";
        // At midnight Friday's airing is still running, but what counts is the next start, a week
        // later. The end, 23:30 plus one hour, wraps to 00:30 in the description.
        QTest::newRow("weekly, from 23:30 ending 00:30")
            << 2 << 0 << "4"
            << "2028-01-07T23:30:00" << 3600 << "2028-01-08T00:00:00"
            << "2028-01-08T00:00:00"
            << "2028-01-14T23:30:00" << day("FR") + "23:30 - 00:30";
        // On 26 March 2028 Berlin goes from 02:00 straight to 03:00, so 02:30 does not exist and
        // the date becomes 03:30. The description keeps the stored time of day.
        QTest::newRow("weekly, into the skipped spring hour")
            << 2 << 0 << "6"
            << "2028-01-02T02:30:00" << 3600 << "2028-03-25T12:00:00"
            << "2028-03-25T12:00:00"
            << "2028-03-26T03:30:00" << day("SO") + "02:30 - 03:30";
        // From noon to 18:00 the next day is 29 real hours here, not 30. Adding fixed 24-hour days
        // would end at 19:00, so the step has to be made on the calendar date.
        QTest::newRow("weekly 18:00 across the spring change")
            << 2 << 0 << "6"
            << "2028-01-02T18:00:00" << 3600 << "2028-03-25T12:00:00"
            << "2028-03-25T12:00:00"
            << "2028-03-26T18:00:00" << day("SO") + "18:00 - 19:00";
        // The opposite case: 31 real hours lie between the two times, and fixed 24-hour days would
        // end at 17:00.
        QTest::newRow("weekly 18:00 across the autumn change")
            << 2 << 0 << "6"
            << "2028-01-02T18:00:00" << 3600 << "2028-10-28T12:00:00"
            << "2028-10-28T12:00:00"
            << "2028-10-29T18:00:00" << day("SO") + "18:00 - 19:00";
        // With no weekday to look for, the result is an invalid date, and the description is
        // reduced to the times.
        QTest::newRow("weekly without days")
            << 2 << 0 << "" << evening << 3600 << "2028-01-04T10:00:00"
            << "2028-01-04T10:00:00"
            << ""
            << "20:15 - 21:15";
        // The search starts exactly at an airing of the rule, and that airing does not count.
        // February's Tuesdays begin on the 1st, so the second one is the 8th.
        QTest::newRow("monthly, second Tuesday from itself")
            << 3 << 0x2 << "1"
            << "2028-01-11T18:00:00" << 3600 << "2028-01-11T18:00:00"
            << "2028-01-11T18:00:00"
            << "2028-02-08T18:00:00"
            << "TEXT_SENDEZEIT_JEDEN 2. " + day("DI") + "18:00 - 19:00";
        // January's Mondays are 3, 10, 17, 24 and 31. The first is already past on the 4th, which
        // leaves the third, the 17th.
        QTest::newRow("monthly, first and third Monday")
            << 3 << 0x5 << "0"
            << "2028-01-03T18:00:00" << 3600 << "2028-01-04T10:00:00"
            << "2028-01-04T10:00:00"
            << "2028-01-17T18:00:00"
            << "TEXT_SENDEZEIT_JEDEN 1.,3. " + day("MO") + "18:00 - 19:00";
        // The start, 2 January, is itself a first Sunday. It gives the time of day, while the mask
        // picks the 30th.
        QTest::newRow("monthly, fifth Sunday in January")
            << 3 << 0x10 << "6"
            << "2028-01-02T09:00:00" << 3600 << "2028-01-04T10:00:00"
            << "2028-01-04T10:00:00"
            << "2028-01-30T09:00:00"
            << "TEXT_SENDEZEIT_JEDEN 5. " + day("SO") + "09:00 - 10:00";
        // February ends with Sunday the 27th and March with Sunday the 26th, four Sundays each.
        // The search has to pass over both months to reach 30 April.
        QTest::newRow("monthly, fifth Sunday skips February and March")
            << 3 << 0x10 << "6"
            << "2028-01-02T09:00:00" << 3600 << "2028-01-30T12:00:00"
            << "2028-01-30T12:00:00"
            << "2028-04-30T09:00:00"
            << "TEXT_SENDEZEIT_JEDEN 5. " + day("SO") + "09:00 - 10:00";
        // February 2028 has 29 days and begins on a Tuesday, so it has a fifth one: 1, 8, 15, 22,
        // 29.
        QTest::newRow("monthly, fifth Tuesday is 29 February")
            << 3 << 0x10 << "1"
            << "2028-01-04T07:00:00" << 1800 << "2028-02-01T12:00:00"
            << "2028-02-01T12:00:00"
            << "2028-02-29T07:00:00"
            << "TEXT_SENDEZEIT_JEDEN 5. " + day("DI") + "07:00 - 07:30";
        QTest::newRow("monthly without weeks")
            << 3 << 0 << "0"
            << "2028-01-03T18:00:00" << 3600 << "2028-01-04T10:00:00"
            << "2028-01-04T10:00:00"
            << ""
            << "TEXT_SENDEZEIT_JEDEN " + day("MO") + "18:00 - 19:00";
        QTest::newRow("no repeat") << 0 << 0 << ""
                                   << "2028-01-03T18:00:00" << 3600 << "2028-01-04T10:00:00"
                                   << "2028-01-04T10:00:00"
                                   << ""
                                   << "TEXT_SENDEZEIT_SONDERSENDUNG, 18:00 - 19:00";
        // Weeks and days are filled in to show that the mode decides first: there is no date, and
        // the description has neither week nor day names.
        QTest::newRow("unknown mode") << 5 << 0x1f << "0,1"
                                      << "2028-01-03T18:00:00" << 3600 << "2028-01-04T10:00:00"
                                      << "2028-01-04T10:00:00"
                                      << ""
                                      << "18:00 - 19:00";
    }
    void nextDate()
    {
        QFETCH(int, mode);
        QFETCH(int, weeks);
        QFETCH(QString, days);
        QFETCH(QString, start);
        QFETCH(int, length);
        QFETCH(QString, now);
        QFETCH(QString, from);
        QFETCH(QString, next);
        QFETCH(QString, description);
        ServiceClock::setNow(at(now));
        // The record is filled in memory and has no row, so date and description come from these
        // fields alone.
        cSendung s;
        s.datum = start;
        s.dauer = length;
        s.wiederholungs_art = mode;
        s.wiederholungs_art_details = weeks;
        s.wiederholung_tage = cSendung::parseWiederholungstage(days);
        const QDateTime result = s.GetNextDatum(at(from));
        // An empty expectation stands for an invalid date. Formatting one would also give an empty
        // text, but the explicit check tells the two cases apart.
        if (next.isEmpty()) {
            QVERIFY(!result.isValid());
        } else {
            QVERIFY(result.isValid());
            QCOMPARE(result.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), next);
        }
        QCOMPARE(s.GetSendezeit(), description);
    }

    void copyShowsItsRulesTimes()
    {
        addManual(10, "2028-01-03T20:15:00", 2, "0");
        // The rule differs from its copy in time and length. The copy alone would read 20:15 -
        // 21:15; the rule's 19:00 plus 7200 seconds gives 19:00 - 21:00.
        exec("insert into pdb_periodical_recording (id, sendungen_id, eintrag_typ, datum, dauer) "
             "values (5, 10, 4, '2028-01-03T19:00:00', 7200)");
        // The rule id comes first, then the id of the recording.
        exec("insert into pdb_group_recording values (5, 10)");
        cSendung s;
        QVERIFY(s.Load(10));
        QCOMPARE(s.GetSendezeit(), day("MO") + "19:00 - 21:00");
    }

    // --- manual rules ---------------------------------------------------------------------------

    void plannerKeepsFourCopies_data()
    {
        QTest::addColumn<int>("existing");
        QTest::newRow("none") << 0;
        QTest::newRow("two") << 2;
        QTest::newRow("four") << 4;
    }
    void plannerKeepsFourCopies()
    {
        QFETCH(int, existing);
        addManual(10, "2028-01-03T20:15:00", 2, "0,3");
        exec("insert into pdb_periodical_recording (id, sendungen_id, eintrag_typ, channel_id, "
             "sendung_name, datum, dauer, genre_id, wiederholungs_art, wiederholungs_art_details, "
             "wiederholung_tage) values (5, 10, 4, 77, 'Abendmix', '2028-01-03T20:15:00', 3600, "
             "0, 2, 0, '0,3')");
        // The template of rule 5 has start overtime 4 and the anchor has 2, so the copies reveal
        // which of the two they were given.
        exec(
            "insert into pdb_recording_settings (sendungen_id, anfang_verlaengern) values (-5, 4)");
        exec("insert into pdb_group_recording values (5, 10)");
        // The next four Mondays and Thursdays after Tuesday, 4 January. Existing copies take the
        // first dates of this list, and the planner has to fill in the rest without doubling any.
        const QStringList dates = {"2028-01-06T20:15:00", "2028-01-10T20:15:00",
            "2028-01-13T20:15:00", "2028-01-17T20:15:00"};
        for (int i = 0; i < existing; ++i) {
            addManual(20 + i, dates.at(i), 2, "0,3");
            // addManual writes overtime 2, so these copies are set to the template's 4 to look
            // like ones planned earlier.
            exec(QStringLiteral("update pdb_recording_settings set anfang_verlaengern = 4 where "
                                "sendungen_id = %1")
                     .arg(20 + i));
            exec(QStringLiteral("insert into pdb_group_recording values (5, %1)").arg(20 + i));
        }

        fs_maintenance::compute_manuell_periodical_recordings(5);

        QStringList expected;
        for (const QString &date : dates)
            expected << date + QStringLiteral("|1|4");
        QCOMPARE(futureCopies(5), expected);
        // Every copy is on the clock at once, not only after the next arming pass.
        const QList<int> armed = clockIds();
        for (int id : copyIds(5)) {
            // The copies made by SQL above were not put on the clock by anyone. The claim concerns
            // the ones the planner has just added, so ids 20 and 21 are skipped when two existed.
            if (id >= 20 && id < 20 + existing)
                continue;
            QVERIFY2(armed.contains(id), qPrintable(QString::number(id)));
        }
    }

    void ruleWithoutUsableRepeatPlansNothing()
    {
        addManual(10, "2028-01-03T20:15:00", 0, "");
        QVERIFY(env->service.isListening());
        // Mode 0 has no next date. The rule is stored and gets an id, but the anchor remains the
        // one recording in the table.
        const int rule = cSendung::AddPeriodicalRecording(10, cSendung::ManualRepeat, 0, 0, "", 0);
        QVERIFY(rule > 0);
        QCOMPARE(rows("select count(*) from pdb_sendungen"), QStringList("1"));
        // A rule without station plans nothing either.
        exec("update pdb_periodical_recording set channel_id = 0, wiederholungs_art = 2, "
             "wiederholung_tage = '0'");
        fs_maintenance::compute_manuell_periodical_recordings(rule);
        QCOMPARE(rows("select count(*) from pdb_sendungen"), QStringList("1"));
    }

    void manualRuleIsStoredOnceAndFollowsItsAnchor()
    {
        addManual(10, "2028-01-03T20:15:00", 2, "0,3");
        Database *db = Database::instance();
        const int rule = cSendung::AddPeriodicalRecording(10, cSendung::ManualRepeat, 0, 0, "", 0);
        QVERIFY(rule > 0);
        QCOMPARE(rows(QStringLiteral("select sendungen_id, eintrag_typ, channel_id, sendung_name, "
                                     "datum, dauer, wiederholungs_art, wiederholung_tage from "
                                     "pdb_periodical_recording")),
            QStringList("10|4|77|Abendmix|2028-01-03T20:15:00|3600|2|0,3"));
        // The anchor's options were copied to the negated rule id, from where the planned copies
        // take theirs.
        QCOMPARE(rows(QStringLiteral("select anfang_verlaengern, ende_verlaengern from "
                                     "pdb_recording_settings where sendungen_id = %1")
                          .arg(-rule)),
            QStringList("2|3"));
        QCOMPARE(futureCopies(rule),
            (QStringList {"2028-01-06T20:15:00|1|2", "2028-01-10T20:15:00|1|2",
                "2028-01-13T20:15:00|1|2", "2028-01-17T20:15:00|1|2"}));
        // Kept before the change, because the rows can no longer be asked for afterwards.
        const QList<int> mondaysAndThursdays = copyIds(rule);

        // The user moves the repeat to Tuesdays.
        exec("update pdb_sendungen set wiederholung_tage = '1' where id = 10");
        // The SQL update does not reach a record that is already in the cache, so its weekdays
        // have to be changed by hand as well.
        if (cSendung *cached = db->GetSendungFromHash(10))
            cached->wiederholung_tage = {1};
        // The same anchor gives back the same rule id: the rule is updated, not stored a second
        // time.
        QCOMPARE(cSendung::AddPeriodicalRecording(10, cSendung::ManualRepeat, 0, 0, "", 0), rule);
        QCOMPARE(rows("select count(*) from pdb_periodical_recording"), QStringList("1"));
        // Today is a Tuesday and 20:15 is still ahead, so the new series begins today. The four
        // Monday and Thursday copies are gone.
        QCOMPARE(futureCopies(rule),
            (QStringList {"2028-01-04T20:15:00|1|2", "2028-01-11T20:15:00|1|2",
                "2028-01-18T20:15:00|1|2", "2028-01-25T20:15:00|1|2"}));
        // Deleting rows is not enough: an entry left on the clock would come due for a recording
        // that no longer exists. Both loops can pass together only if the new copies have ids of
        // their own.
        const QList<int> armed = clockIds();
        for (int id : mondaysAndThursdays)
            QVERIFY(!armed.contains(id));
        for (int id : copyIds(rule))
            QVERIFY(armed.contains(id));
    }

    // --- making and ending a rule ---------------------------------------------------------------

    void setAndUnsetARegularRule()
    {
        // With a 404 the renewal adds no airings, so the counts below come from the rows inserted
        // here.
        env->service.onRequest(QStringLiteral("UpdateSendungen"), ServiceAnswer::withStatus(404));
        exec("insert into pdb_sendungen (id, channel_id, sendung_id, datum, dauer, orig, status, "
             "sendung_name) values (30, 77, 500, '2028-01-05T20:00:00', 3600, 'o', 0, 'Krimi')");
        // A marker value; making the rule must clear it.
        ServiceTestEnvironment::setSetting("DB_Sendungen_Time", "T1");
        cSendung *item = Database::instance()->GetSendung(30);
        QVERIFY(item);
        QCOMPARE(item->SetRegelmaessigeSendung(), int(cSendung::EveryAiring));
        QCOMPARE(ServiceTestEnvironment::setting("DB_Sendungen_Time"), QString());
        const QStringList rule =
            rows("select id, sendungen_id, eintrag_typ, sendung_id from pdb_periodical_recording");
        QCOMPARE(rule.size(), 1);
        const int ruleId = rule.first().section('|', 0, 0).toInt();
        QCOMPARE(rule.first().section('|', 1), QStringLiteral("30|1|500"));
        // The request goes out through the event loop, so it may not be there yet when the call
        // returns.
        QTRY_VERIFY(!env->service.requests(QStringLiteral("UpdateSendungen")).isEmpty());
        const QByteArray sent =
            env->service.requests(QStringLiteral("UpdateSendungen")).value(0).document;
        QVERIFY2(sent.contains("<sendungId>500</sendungId>"), sent.constData());
        // Regular rules ask for 14 days; the series case further down asks for 30.
        QVERIFY(sent.contains("<anzahl_tage>14</anzahl_tage>"));
        QCOMPARE(item->IsRegelmaessigeSendung(), int(cSendung::EveryAiring));

        // Two planned airings on the clock, one recorded, one recording now.
        const int statuses[] = {1, 1, 2, 3};
        for (int i = 0; i < 4; ++i) {
            const int id = 31 + i;
            exec(QStringLiteral("insert into pdb_sendungen (id, channel_id, sendung_id, datum, "
                                "dauer, orig, status) values (%1, 77, 500, "
                                "'2028-01-0%2T20:00:00', 3600, 'o', %3)")
                     .arg(id)
                     .arg(6 + i)
                     .arg(statuses[i]));
            exec(QStringLiteral("insert into pdb_group_recording values (%1, %2)")
                     .arg(ruleId)
                     .arg(id));
            if (statuses[i] == 1)
                Database::instance()->GetSendung(id)->StartTimer();
        }
        QVERIFY(clockIds().contains(31));
        QVERIFY(clockIds().contains(32));

        // Ending the rule deletes its planned airings and their clock entries, but must spare what
        // is recorded or being recorded.
        item->UnsetRegelmaessigeSendung();
        QCOMPARE(rows("select count(*) from pdb_periodical_recording"), QStringList("0"));
        // The airing the rule was made from keeps the plan it got with the rule.
        QCOMPARE(rows("select id, status from pdb_sendungen order by id"),
            (QStringList {"30|1", "33|2", "34|3"}));
        // The two spared recordings keep their link to a rule that is gone, while the link of item
        // 30 is removed.
        QCOMPARE(rows("select sendungen_id from pdb_group_recording order by sendungen_id"),
            (QStringList {"33", "34"}));
        QVERIFY(!clockIds().contains(31));
        QVERIFY(!clockIds().contains(32));
        QCOMPARE(item->IsRegelmaessigeSendung(), int(cSendung::EveryAiring)); // keeps the last
    }

    // The renewal answer of a new rule brings an airing later today: it is on the recording
    // clock as soon as the answer is stored, not only after the next arming pass. A wish list
    // that plans its hits arms them the same way.
    void renewalArmsTheAiringsItPlansAtOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("regular rule") << int(cSendung::EveryAiring);
        QTest::newRow("planning wish list") << int(cSendung::WishList);
    }
    void renewalArmsTheAiringsItPlansAtOnce()
    {
        QFETCH(int, kind);
        // One page without a successor lists a single airing, today at 12:00, two hours after the
        // clock's time. Its channel and broadcast ids match the item below.
        const QByteArray page = "<?xml version=\"1.0\"?><UpdateSendungenResp><Page>0</Page>"
                                "<MorePages>0</MorePages><items><item ch_id=\"77\" send_id=\"500\" "
                                "orig=\"o\"><zeit datum=\"202801041200\" dauer=\"1800\"/>"
                                "<sendung name=\"Mittagsmagazin\"/></item></items>"
                                "</UpdateSendungenResp>";
        env->service.onRequest(QStringLiteral("UpdateSendungen"), ServiceAnswer::xml(page));
        if (kind == cSendung::EveryAiring) {
            // The chosen airing is a week later, so the one at noon can only come from the answer.
            exec("insert into pdb_sendungen (id, channel_id, sendung_id, datum, dauer, orig, "
                 "status, sendung_name) values (30, 77, 500, '2028-01-11T12:00:00', 1800, 'o', 0, "
                 "'Mittagsmagazin')");
            cSendung *item = Database::instance()->GetSendung(30);
            QVERIFY(item);
            QCOMPARE(item->SetRegelmaessigeSendung(), int(cSendung::EveryAiring));
        } else {
            // This branch stores the rule row directly and sends the renewal itself, where the
            // other leaves both to SetRegelmaessigeSendung.
            exec("insert into pdb_periodical_recording (id, sendungen_id, eintrag_typ, "
                 "anzahl_teil, stichwort, genre_id) values (7, 0, 3, 1, 'Mittag', 0)");
            auto *request = new cInternet;
            request->UpdateRegularSendungen(
                7, cSendung::WishList, 0, QStringLiteral("Mittag"), 7, 0);
        }
        QVERIFY(env->service.waitForRequests(1));
        QTRY_COMPARE(rows("select count(*) from pdb_sendungen where datum = "
                          "'2028-01-04T12:00:00' and status = 1"),
            QStringList("1"));
        // The row was created while the answer was stored, so its id has to be looked up.
        const int planned = rows("select id from pdb_sendungen where datum = '2028-01-04T12:00:00'")
                                .value(0)
                                .toInt();
        QTRY_VERIFY(clockIds().contains(planned));
        // At its start less whatever pre-roll the defaults give.
        for (const control_item &entry : RecordingControl::instance()->startEntries()) {
            if (entry.id == planned) {
                QVERIFY(entry.time <= at("2028-01-04T12:00:00"));
                // One hour is the longest overtime the index table knows, so 11:00 is the earliest
                // start that any pre-roll could give.
                QVERIFY(entry.time >= at("2028-01-04T11:00:00"));
            }
        }
        // The cached record must agree with the row.
        QCOMPARE(Database::instance()->GetSendung(planned)->status, int(cSendung::Planned));
    }

    // "Record every airing" (or every part) chosen on an airing not yet planned: that airing is
    // recorded too when it is still to come, besides the later airings the service lists.
    void makingARulePlansTheChosenAiring_data()
    {
        // A part count above 0 makes the rule a series; 0 makes it one for every airing.
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("datum");
        QTest::addColumn<int>("status");
        QTest::newRow("every airing, ahead") << 0 << "2028-01-05T20:00:00" << 1;
        QTest::newRow("every part, ahead") << 6 << "2028-01-05T20:00:00" << 1;
        // With 7200 seconds this airing runs until 11:00 and is still on at 10:00. Its start has
        // passed, though, so it stays unplanned with status 0.
        QTest::newRow("every airing, begun an hour ago") << 0 << "2028-01-04T09:00:00" << 0;
    }
    void makingARulePlansTheChosenAiring()
    {
        QFETCH(int, parts);
        QFETCH(QString, datum);
        QFETCH(int, status);
        const QByteArray page = "<?xml version=\"1.0\"?><UpdateSendungenResp><Page>0</Page>"
                                "<MorePages>0</MorePages><items><item ch_id=\"77\" send_id=\"500\" "
                                "orig=\"o\"><zeit datum=\"202801122000\" dauer=\"3600\"/>"
                                "<sendung name=\"Krimi\"/></item></items>"
                                "</UpdateSendungenResp>";
        env->service.onRequest(QStringLiteral("UpdateSendungen"), ServiceAnswer::xml(page));
        exec(QStringLiteral("insert into pdb_sendungen (id, channel_id, sendung_id, datum, dauer, "
                            "orig, status, sendung_name, vorschau_anzahlteile, "
                            "vorschau_aktuellerteil, inhalt_headline) values (30, 77, 500, '%1', "
                            "7200, 'o', 0, 'Krimi', %2, 2, 'Titel')")
                 .arg(datum)
                 .arg(parts));
        cSendung *item = Database::instance()->GetSendung(30);
        QVERIFY(item);
        QCOMPARE(item->SetRegelmaessigeSendung(),
            int(parts > 0 ? cSendung::Series : cSendung::EveryAiring));
        // Waits until the answer is stored. The airing on the 12th comes from the service, unlike
        // item 30, which is planned from the choice itself.
        QTRY_COMPARE(rows("select count(*) from pdb_sendungen where datum = "
                          "'2028-01-12T20:00:00' and status = 1"),
            QStringList("1"));
        // The row, the record in memory and the clock have to give the same answer about item 30.
        QCOMPARE(rows("select status from pdb_sendungen where id = 30"),
            QStringList(QString::number(status)));
        QCOMPARE(item->status, status);
        QCOMPARE(clockIds().contains(30), status == cSendung::Planned);
    }

    // Ending a rule while one of its airings connects: that engine is released with the row,
    // so no recording begins for a row that is gone.
    void endingARuleReleasesAConnectingEngine_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::newRow("unset regular rule") << false;
        QTest::newRow("manual rule planned anew") << true;
    }
    void endingARuleReleasesAConnectingEngine()
    {
        QFETCH(bool, manual);
        // The factory applies to airings in general, so it is taken back at the end of the case.
        cSendung::setEngineFactory([] { return new ConnectingEngine(true); });
        int anchor = 30;
        int rule = 0;
        if (manual) {
            addManual(30, "2028-01-03T20:15:00", 2, "1");
            rule = cSendung::AddPeriodicalRecording(30, cSendung::ManualRepeat, 0, 0, "", 0);
        } else {
            exec("insert into pdb_sendungen (id, channel_id, sendung_id, datum, dauer, orig, "
                 "status) values (30, 77, 500, '2028-01-11T20:00:00', 3600, 'o', 0)");
            exec("insert into pdb_periodical_recording (id, sendungen_id, eintrag_typ, sendung_id) "
                 "values (6, 30, 1, 500)");
            exec("insert into pdb_group_recording values (6, 30)");
            rule = 6;
        }
        QVERIFY(rule > 0);
        // An airing of the rule whose start has come (its pre-roll) and whose engine connects.
        exec(
            QStringLiteral("insert into pdb_sendungen (id, channel_id, sendung_id, datum, dauer, "
                           "orig, status) values (60, 77, %1, '2028-01-04T10:02:00', 3600, 'o', 1)")
                .arg(manual ? 0 : 500));
        exec(QStringLiteral("insert into pdb_recording_settings (sendungen_id, anfang_verlaengern) "
                            "values (60, 2)"));
        exec(QStringLiteral("insert into pdb_group_recording values (%1, 60)").arg(rule));
        cSendung *airing = Database::instance()->GetSendung(60);
        QVERIFY(airing);
        // The options row was written by SQL, so it is read before StartTimer needs the pre-roll
        // for the start time.
        airing->RefreshSettings();
        airing->StartTimer();
        // One arming pass by hand in place of the stopped timer; it starts the engine, which then
        // remains connecting.
        RecordingControl::instance()->OnTimer();
        // A QPointer turns null when its object is deleted, so the engine can still be asked about
        // after its release.
        QPointer<cChannelPlayer> engine = Database::instance()->GetChannelPlayer(60);
        QVERIFY(engine);

        if (manual) {
            // The user changes the repeat: the copies ahead are planned anew.
            exec("update pdb_sendungen set wiederholung_tage = '2' where id = 30");
            if (cSendung *cached = Database::instance()->GetSendungFromHash(30))
                cached->wiederholung_tage = {2};
            QCOMPARE(
                cSendung::AddPeriodicalRecording(30, cSendung::ManualRepeat, 0, 0, "", 0), rule);
        } else {
            // For the regular rule the anchor is row 30, dated 11 January; airing 60 is deleted as
            // one of the rule's planned airings.
            Database::instance()->GetSendung(anchor)->UnsetRegelmaessigeSendung();
        }
        QCOMPARE(rows("select count(*) from pdb_sendungen where id = 60"), QStringList("0"));
        QVERIFY(!Database::instance()->GetChannelPlayer(60));
        QVERIFY(!Database::instance()->ChannelPlayerIds().contains(60));
        // The engine has already left the lookup by now, but its deletion may wait for the event
        // loop.
        QTRY_VERIFY(engine.isNull());
        // A report of the stream coming up that was already on its way attaches nothing.
        airing->WaitForReadyForRecording(0);
        // No output device means that no recording was begun, and the late report must not bring
        // back a start or stop entry either.
        QVERIFY(!airing->m_outputDevice);
        QVERIFY(!clockIds().contains(60));
        QVERIFY(RecordingControl::instance()->stopEntries().isEmpty());
        cSendung::setEngineFactory(nullptr);
    }

    void seriesRuleUsesThePerformerAsKeyword()
    {
        env->service.onRequest(QStringLiteral("UpdateSendungen"), ServiceAnswer::withStatus(404));
        // Six parts make this a series. Headline and performer are both filled, so the stored
        // keyword shows which one was taken.
        exec("insert into pdb_sendungen (id, channel_id, sendung_id, datum, dauer, orig, status, "
             "vorschau_anzahlteile, vorschau_darstellungsart, inhalt_headline, inhalt_interpret) "
             "values (40, 77, 600, '2028-01-05T20:00:00', 3600, 'o', 0, 6, 2, 'Titel', 'Band')");
        cSendung item;
        QVERIFY(item.Load(40));
        QCOMPARE(item.SetRegelmaessigeSendung(), int(cSendung::Series));
        // The fields are anchor, kind 2 for a series, broadcast id, part count and keyword.
        QCOMPARE(rows("select sendungen_id, eintrag_typ, sendung_id, anzahl_teil, stichwort from "
                      "pdb_periodical_recording"),
            QStringList("40|2|600|6|Band"));
        QTRY_VERIFY(!env->service.requests(QStringLiteral("UpdateSendungen")).isEmpty());
        const QByteArray sent =
            env->service.requests(QStringLiteral("UpdateSendungen")).value(0).document;
        QVERIFY(sent.contains("<stichwort>Band</stichwort>"));
        QVERIFY(sent.contains("<anzahl_tage>30</anzahl_tage>"));
        QCOMPARE(item.IsRegelmaessigeSendung(), int(cSendung::Series));
    }

    void unsetWithoutRuleChangesNothing()
    {
        // The recording has a weekly repeat but no rule row and no group link, so there is nothing
        // to end and the item itself must survive.
        addManual(10, "2028-01-03T20:15:00", 2, "0");
        cSendung item;
        QVERIFY(item.Load(10));
        item.UnsetRegelmaessigeSendung();
        QCOMPARE(rows("select count(*) from pdb_sendungen"), QStringList("1"));
    }

    void templateMissingKeepsTheItemsOptions()
    {
        addManual(10, "2028-01-03T20:15:00", 2, "0");
        // The link names rule 9, but there is no template under -9. The copy still reports success
        // and must not replace the item's overtime 2 with defaults.
        exec("insert into pdb_group_recording values (9, 10)");
        cSendung item;
        QVERIFY(item.Load(10));
        QVERIFY(item.CopySettingsFromTemplate());
        QCOMPARE(rows("select anfang_verlaengern from pdb_recording_settings where sendungen_id = "
                      "10"),
            QStringList("2"));
    }
};

VELMORA_TEST_MAIN(RepeatRulesTest)
#include "tst_repeatrules.moc"

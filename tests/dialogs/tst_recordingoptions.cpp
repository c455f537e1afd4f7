/*
 * Drives the AufnahmeEinstellungen dialog the way a user would and checks the rows it leaves in
 * pdb_recording_settings. Each test starts with a default row under id 0, adds the broadcasts it
 * needs, opens the dialog through open(), changes some boxes and clicks the action label through
 * save(). A closed dialog is destroyed, so the tests wait for its QPointer to become null before
 * they read the table. Other tests look at the item texts of RecordingFormatOptions, the start
 * times held by RecordingControl and the help bubble.
 */
#include "../widgets/KeyTranslator.h"
#include "RecordingDialogTestKit.h"
#include "TestMain.h"

#include "dialogs/AufnahmeEinstellungen.h"
#include "dialogs/RecordingFormatOptions.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/ComboBox.h"

using namespace velmora::test;

namespace
{

constexpr int kStation = 74;
// Sorting by id fixes where each row appears: a group template under a negative id first, the
// defaults under 0 next, then the broadcasts. Tests that call last() rely on their broadcast
// having the highest id.
const QString kSettingsRows =
    QStringLiteral("select sendungen_id, runterfahren, anfang_verlaengern, ende_verlaengern, "
                   "aufnahme_format, format_setting, schneiden from pdb_recording_settings order "
                   "by sendungen_id");

QDateTime at(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// runterfahren, anfang, ende, format, quality, schneiden
void setOptions(int id, const QList<int> &v)
{
    // The list must hold six values in the order named above, because v[0] to v[5] are read
    // without a length check here.
    ServiceTestEnvironment::exec(
        QStringLiteral("insert or replace into pdb_recording_settings (sendungen_id, "
                       "runterfahren, anfang_verlaengern, ende_verlaengern, aufnahme_format, "
                       "format_setting, schneiden) values (%1, %2, %3, %4, %5, %6, %7)")
            .arg(id)
            .arg(v[0])
            .arg(v[1])
            .arg(v[2])
            .arg(v[3])
            .arg(v[4])
            .arg(v[5]));
}

QString shown(const AufnahmeEinstellungen *d)
{
    // The order matches kSettingsRows without its id, so one literal describes both the open
    // dialog and the stored row: the defaults read "1|2|3|0|4|1" in either place.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(int(d->shutdownBox()->isChecked()))
        .arg(d->startBox()->currentIndex())
        .arg(d->endBox()->currentIndex())
        .arg(d->formatBox()->currentIndex())
        .arg(d->qualityBox()->currentIndex())
        .arg(d->splitBox()->currentIndex());
}

} // namespace

class RecordingOptionsTest : public QObject, private DialogFixture
{
    Q_OBJECT

    QPointer<AufnahmeEinstellungen> open(const QList<int> &ids, bool group)
    {
        auto *dialog = new AufnahmeEinstellungen(ids, group, content);
        dialog->init();
        dialog->show();
        // The returned QPointer clears itself when the dialog is destroyed. That is how the tests
        // notice closing; a plain pointer would dangle after save().
        return dialog;
    }
    static void save(AufnahmeEinstellungen *d)
    {
        QTest::mouseClick(d->actionLabel(), Qt::LeftButton);
    }
    static void addPlanned(int id, int status = 1)
    {
        // The item starts ten days after the time that init() sets on the clock, so it still lies
        // ahead when a dialog opens.
        addBroadcast(id,
            {{"channel_id", kStation}, {"sendung_id", 0}, {"datum", "2024-05-20T20:00:00"},
                {"dauer", 3601}, {"sendung_name", "Jazz"}, {"status", status}});
    }

private Q_SLOTS:
    void initTestCase() { startDialogTests(); }
    void init()
    {
        setUpDialogs();
        ServiceClock::setNow(at(2024, 5, 10, 12, 0));
        addStation(kStation, QStringLiteral("Welle West"));
        // Row 0 holds the defaults. Qt Test calls init() before each data row as well, so a group
        // case never sees defaults changed by the case before it.
        setOptions(0, {1, 2, 3, 0, 4, 1});
    }
    void cleanup() { tearDownDialogs(); }

    void singleItemStartsFromTheDefaults()
    {
        addPlanned(20);
        QPointer<AufnahmeEinstellungen> d = open({20}, false);
        QCOMPARE(shown(d), QStringLiteral("1|2|3|0|4|1"));
        grabWidget(d);
        save(d);
        QTRY_VERIFY(d.isNull());
        // Saving without a change still writes a row for broadcast 20, copied from the defaults,
        // and leaves row 0 as it was.
        QCOMPARE(rows(kSettingsRows), QStringList({"0|1|2|3|0|4|1", "20|1|2|3|0|4|1"}));
    }

    void groupWritesMembersAndTemplate_data()
    {
        QTest::addColumn<bool>("hasTemplate");
        QTest::addColumn<QString>("opensWith");
        QTest::newRow("no template yet") << false << "1|2|3|0|4|1";
        QTest::newRow("template") << true << "0|1|1|1|2|5";
    }
    void groupWritesMembersAndTemplate()
    {
        QFETCH(bool, hasTemplate);
        QFETCH(QString, opensWith);
        addPlanned(21);
        addPlanned(22);
        env().exec(QStringLiteral("insert into pdb_group_recording (periodical_recording_id, "
                                  "sendungen_id) values (7, 21), (7, 22)"));
        // A group's template is stored under the negated periodical_recording_id, here -7 for rule
        // 7. With that row present the dialog opens with its values, otherwise with the defaults
        // of row 0.
        if (hasTemplate)
            setOptions(-7, {0, 1, 1, 1, 2, 5});
        QPointer<AufnahmeEinstellungen> d = open({21, 22}, true);
        QCOMPARE(shown(d), opensWith);
        // Just the third value changes: "1|2|3|0|4|1" becomes "1|2|5|0|4|1", and the template's
        // "0|1|1|1|2|5" becomes "0|1|5|1|2|5".
        d->endBox()->setCurrentIndex(5);
        save(d);
        QTRY_VERIFY(d.isNull());
        const QString rest =
            hasTemplate ? QStringLiteral("0|1|5|1|2|5") : QStringLiteral("1|2|5|0|4|1");
        // Template and both members must end up equal. In the case without a template, saving also
        // has to create row -7.
        QCOMPARE(rows(kSettingsRows),
            QStringList({QStringLiteral("-7|") + rest, QStringLiteral("0|1|2|3|0|4|1"),
                QStringLiteral("21|") + rest, QStringLiteral("22|") + rest}));
    }

    void runningRecordingChangesOnlyItsEnd()
    {
        addPlanned(23);
        setOptions(23, {0, 4, 2, 0, 7, 3});
        // A stored "recording" without an engine loads as recorded: the cached record records.
        Database::instance()->GetSendung(23)->status = cSendung::RecordingNow;
        QPointer<AufnahmeEinstellungen> d = open({23}, false);
        for (ComboBox *box : {d->startBox(), d->splitBox(), d->formatBox(), d->qualityBox()})
            QVERIFY(!box->isEnabled());
        QVERIFY(d->endBox()->isEnabled());
        QVERIFY(d->shutdownBox()->isEnabled());
        d->endBox()->setCurrentIndex(9);
        QTest::mouseClick(d->shutdownBox(), Qt::LeftButton);
        save(d);
        QTRY_VERIFY(d.isNull());
        // Two values differ from the stored {0, 4, 2, 0, 7, 3}: the click turns shutdown from 0 to
        // 1, and the end index goes from 2 to 9. The locked boxes must hand back what was stored.
        QCOMPARE(rows(kSettingsRows).last(), QStringLiteral("23|1|4|9|0|7|3"));
    }

    void storedValueOutsideTheListIsKept()
    {
        addPlanned(24);
        setOptions(24, {0, 1, 1, 0, 12, 0});
        Database::instance()->GetSendung(24)->status = cSendung::RecordingNow;
        QPointer<AufnahmeEinstellungen> d = open({24}, false);
        // The quality list has ten entries, 0 to 9, so a stored 12 selects nothing. Saving must
        // write the 12 back and not the -1 of the empty box.
        QCOMPARE(d->qualityBox()->currentIndex(), -1);
        QCOMPARE(d->qualityDescription()->text(), QString(19, QLatin1Char(' ')));
        save(d);
        QTRY_VERIFY(d.isNull());
        QCOMPARE(rows(kSettingsRows).last(), QStringLiteral("24|0|1|1|0|12|0"));
    }

    void formatShowsItsQuality()
    {
        addPlanned(25);
        setOptions(25, {0, 0, 0, 0, 7, 0});
        QPointer<AufnahmeEinstellungen> d = open({25}, false);
        QCOMPARE(d->qualityBox()->currentText(),
            QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_VBR"));
        QCOMPARE(d->qualityDescription()->text(),
            QString(19, QLatin1Char(' ')) +
                QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_VBR_ANZEIGE"));
        // Format 1 hides the quality box and leaves a single blank as description. Going back to
        // format 0 must bring quality 7 back, so hiding may not reset the index.
        d->formatBox()->setCurrentIndex(1);
        QVERIFY(d->qualityBox()->isHidden());
        QCOMPARE(d->qualityDescription()->text(), QStringLiteral(" "));
        d->formatBox()->setCurrentIndex(0);
        QVERIFY(!d->qualityBox()->isHidden());
        QVERIFY(d->qualityDescription()->text().endsWith(QLatin1String("QUAL4_VBR_ANZEIGE")));
        d->qualityBox()->setCurrentIndex(0);
        QVERIFY(d->qualityDescription()->text().endsWith(QLatin1String("MP3_QUAL1_ANZEIGE")));
    }

    void itemsReadAsTheCatalogueFillsThem()
    {
        KeyTranslator translator({{"TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS", "%1 Min."},
            {"TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MB", "alle %1 MB"}});
        // The texts are looked up while the lists are built, so the translator is needed just
        // around these three calls. The finished strings keep their wording after it is removed.
        QCoreApplication::installTranslator(&translator);
        const QStringList start = RecordingFormatOptions::startExtensionItems();
        const QStringList end = RecordingFormatOptions::endExtensionItems();
        const QStringList split = RecordingFormatOptions::splitItems();
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(start.size(), 10);
        QCOMPARE(start.at(0), QStringLiteral("0 Min."));
        QCOMPARE(start.at(6), QStringLiteral("-10 Min."));
        QCOMPARE(end.at(9), QStringLiteral("+60 Min."));
        // No extension reads alike at both ends.
        QCOMPARE(end.at(0), start.at(0));
        QCOMPARE(split.size(), 8);
        QCOMPARE(split.at(7), QStringLiteral("alle 800 MB"));
        QCOMPARE(RecordingFormatOptions::qualityItems().size(), 10);
        QCOMPARE(RecordingFormatOptions::qualityDescription(10), QString());
    }

    // New extensions move a planned recording's start on the clock at once.
    void savedOptionsReachTheClock()
    {
        addPlanned(26);
        cSendung *item = Database::instance()->GetSendung(26);
        // StartTimer() puts the item on the clock before the dialog opens. Start index 6 means -10
        // minutes, so 20:00 becomes 19:50. The single entry shows that the old start was replaced,
        // not joined by a second one.
        item->StartTimer();
        QPointer<AufnahmeEinstellungen> d = open({26}, false);
        d->startBox()->setCurrentIndex(6);
        save(d);
        QTRY_VERIFY(d.isNull());
        QCOMPARE(RecordingControl::instance()->startEntries().size(), 1);
        QCOMPARE(
            RecordingControl::instance()->startEntries().first().time, at(2024, 5, 20, 19, 50));
    }

    void helpBubbleFollowsTheButton()
    {
        addPlanned(27);
        QPointer<AufnahmeEinstellungen> d = open({27}, false);
        Q_EMIT d->helpButton()->hoverActionStart();
        QPointer<BubblePopup> bubble = d->helpBubble();
        QVERIFY(bubble);
        QCOMPARE(bubble->width(), AufnahmeEinstellungen::BubbleWidth);
        Q_EMIT d->helpButton()->hoverActionEnd();
        settle();
        // The bubble may be destroyed or merely hidden after the hover ends; either counts as
        // gone.
        QVERIFY(bubble.isNull() || !bubble->isVisible());
    }

    void unknownFirstIdCloses()
    {
        // No broadcast 4711 was added. The dialog has to close without a click, and the lone
        // default row shows that nothing was stored for the unknown id.
        QPointer<AufnahmeEinstellungen> d = open({4711}, false);
        QTRY_VERIFY(d.isNull());
        QCOMPARE(rows(kSettingsRows), QStringList {QStringLiteral("0|1|2|3|0|4|1")});
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below; without
// it the Q_OBJECT code would not link.
VELMORA_TEST_MAIN(RecordingOptionsTest)
#include "tst_recordingoptions.moc"

// The broadcast and cloud detail pages: what each status shows and offers, the texts of the
// info box, and the actions (planning, deleting, playing, opening folders and home pages).

#include "DetailTestKit.h"
#include "RecordedCloudNotices.h"

#include "../models/ModelsTestKit.h"

#include "browse/views/BroadcastDetailView.h"
#include "browse/views/CloudDetailView.h"
#include "browse/views/DetailContentWidget.h"
#include "browse/views/DetailInfoWidget.h"
#include "core/OutsideText.h"
#include "core/PlayerHelpers.h"
#include "recording/cRecordingSettings.h"
#include "service/ServiceClock.h"
#include "widgets/CheckBox.h"
#include "widgets/PlayerPopup.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace velmora::test;

namespace
{

// One broadcast row as the tests write it.
struct Row {
    // Local rows use 0 for a guide entry, 1 for a planned and 2 for a finished recording; the
    // cloud rows here use values from 4 to 16, named in the table of
    // statusDecidesStatusLineAndActions.
    int status = 0;
    // 0 marks a manual recording, one without a guide broadcast behind it; the tables below rely
    // on this.
    int sendungId = 5;
    // With the default length of 3600 s this is a broadcast that began ten minutes ago and still
    // has fifty to go.
    int startOffsetSecs = -600; // from now
    QString datum; // when set, used instead of the offset
    // Length in seconds.
    int dauer = 3600;
    QString name = QStringLiteral("Show");
    int geschuetzt = 0;
    // Number of parts and the current part: teile 5 with teil 2 gives "part 2 of 5". With teile 0
    // no part marker is expected, whatever teil says.
    int teile = 0;
    int teil = 0;
    // Chooses which of the content fields the page shows and how it joins them; 0 to 3 are known,
    // see contentByPresentation.
    int darstellung = 0;
    // Stored as the broadcast's own text. The preview text is a separate column that add() leaves
    // empty.
    QString beschreibung;
    QString homepage;
};

// Expected actions are written as text keys, in the order the page lists them, so a changed order
// fails a test just as a missing action does.
const QString Listen = QStringLiteral("TEXT_OPTIONS_LISTEN");
const QString Timer = QStringLiteral("TEXT_OPTIONS_TIMER");
const QString Settings = QStringLiteral("TEXT_OPTIONS_SETTINGS_DET");
const QString Regular = QStringLiteral("TEXT_OPTIONS_REC_REGULAR_DET");
const QString Once = QStringLiteral("TEXT_OPTIONS_REC_ONCE_DET");
const QString Cloud = QStringLiteral("TEXT_OPTIONS_CLOUD");
const QString Stop = QStringLiteral("TEXT_OPTIONS_REC_STOP_DET");
const QString Delete = QStringLiteral("TEXT_OPTIONS_DELETE");

} // namespace

// Each test writes its rows into the store, lets a page load one by id, triggers a slot or a click
// and then checks the labels, the calls recorded by the fake host and dialogs, or the store
// itself. The store lives for the whole run, while pages, cloud notices and the file folder are
// renewed for each test function and data row. Rows of earlier tests therefore stay in the tables,
// and a test may count on the ids it added itself but not on empty tables.
class TestDetailBroadcast : public QObject, public PageFixture
{
    Q_OBJECT

private:
    // Created once in initTestCase(); rows and settings written by one test are still there for
    // the next.
    std::unique_ptr<StoreInstance> m_store;
    // CloudNotices gets this as a plain pointer, so it must be uninstalled before the object goes.
    std::unique_ptr<RecordedCloudNotices> m_cloud;
    // Removes its folder and the files in it when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_files;
    // Shared by the local and the cloud table and never reset, so add() hands out no id twice, and
    // an id looked up in the wrong table does not hit another test row.
    int m_nextId = 1000;

    // A broadcast page by default.
    template<typename Page = BroadcastDetailView> Page *newPage()
    {
        // The qualification is needed: this template hides the one of the fixture, and an
        // unqualified call would recurse into itself.
        return PageFixture::newPage<Page>();
    }

    // Writes one row to the local or the cloud table and returns its id. Call it before the page
    // or Database asks for that id, because the loaded object is what the page then works with.
    int add(const Row &r, bool cloud = false)
    {
        const int id = m_nextId++;
        const QString datum = !r.datum.isEmpty()
            ? r.datum
            : ServiceClock::now()
                  .addSecs(r.startOffsetSecs)
                  .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        // The table name goes in through arg() since placeholders bind values, not names. Both
        // tables take the same columns. The twelve bound values follow the order of the question
        // marks, not of the Row fields; station 101, the empty preview text and the two zeros are
        // fixed.
        m_store->exec(
            QStringLiteral(
                "insert into %1 (id, channel_id, sendung_id, datum, dauer, sendung_name, "
                "sendung_beschreibung, vorschau_beschreibung, vorschau_anzahlteile, "
                "vorschau_aktuellerteil, vorschau_darstellungsart, vorschau_istipp, status, "
                "geschuetzt, homepage, genre) values (?, 101, ?, ?, ?, ?, ?, '', ?, ?, ?, 0, ?, ?, "
                "?, 0)")
                .arg(cloud ? QStringLiteral("pdb_cloud_recordings")
                           : QStringLiteral("pdb_sendungen")),
            {id, r.sendungId, datum, r.dauer, r.name, r.beschreibung, r.teile, r.teil,
                r.darstellung, r.status, r.geschuetzt, r.homepage});
        return id;
    }

    // Files of a local recording (real files in the temporary folder), in part order.
    QStringList addFiles(int id, int count, bool cloud = false)
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            // The id and the part number make the name unique: recording 1004 with two files gets
            // 1004_0.mp3 and 1004_1.mp3. downloadedCloudCopyPlaysItsGroup builds the same name by
            // hand, so the pattern must stay in step with it.
            const QString path = m_files->filePath(QStringLiteral("%1_%2.mp3").arg(id).arg(i));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("audio");
            files << path;
            m_store->exec(QStringLiteral(
                              "insert into %1 (sendungen_id, dateiname, index_nr) values (?, ?, ?)")
                              .arg(cloud ? QStringLiteral("rel_cloud_sendungen_dateien")
                                         : QStringLiteral("rel_sendungen_dateien")),
                {id, path, i});
        }
        // Same order as index_nr, counted from 0, so tests can join the list directly into the
        // play call they expect.
        return files;
    }

    // Writing the link is what makes a row repeating; no row for the rule itself is needed. Rows
    // linked to the same rule form one group, which downloadedCloudCopyPlaysItsGroup uses.
    void makeRepeating(int id, int rule, bool cloud = false)
    {
        m_store->exec(
            QStringLiteral("insert into %1 (periodical_recording_id, sendungen_id) values (?, ?)")
                .arg(cloud ? QStringLiteral("pdb_cloud_group_recording")
                           : QStringLiteral("pdb_group_recording")),
            {rule, id});
    }

    // The early, late, quality and split arguments are table positions, not minutes, kbit or
    // megabytes: early 6 means 10 minutes and split 6 means 700 MB, as optionTexts spells out. The
    // bound values start with shutdown, unlike the parameters.
    void settings(int id, int early, int late, int format, int quality, int split, int shutdown,
        bool cloud = false)
    {
        m_store->exec(
            QStringLiteral(
                "insert or replace into %1 (sendungen_id, runterfahren, anfang_verlaengern, "
                "ende_verlaengern, aufnahme_format, format_setting, schneiden) values (?, ?, ?, ?, "
                "?, ?, ?)")
                .arg(cloud ? QStringLiteral("pdb_cloud_recording_settings")
                           : QStringLiteral("pdb_recording_settings")),
            {id, shutdown, early, late, format, quality, split});
    }

    // Labels without text stay in the list as empty strings, so positions are stable: 0 is the
    // genre, 1 the time line and 2 the station line.
    QStringList infoTexts(DetailView *page)
    {
        QStringList out;
        // The facts as given: a fact too long for the box is drawn cut.
        for (Label *label : page->infoWidget()->labels())
            out << label->wholeText();
        return out;
    }

    // Whether the page rebuilt its actions since `marker` was taken.
    static bool rebuilt(const QPointer<Label> &marker)
    {
        // A label handed to deleteLater() lives on until its deferred delete is delivered.
        // Delivering those events here lets the QPointer turn null at once, without going back to
        // the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return marker.isNull();
    }

private Q_SLOTS:
    // Runs once, ahead of all tests. The catalogue supplies the stations; add() puts its rows on
    // station 101.
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        fillLastHeardCatalogue(m_store->db());
    }
    // Runs before each test function and again before each of its data rows.
    void init()
    {
        setUpPages();
        m_cloud = std::make_unique<RecordedCloudNotices>();
        CloudNotices::install(m_cloud.get());
        m_files = std::make_unique<QTemporaryDir>();
        // These settings live in the store and so outlast a test. Without the reset, a data row of
        // timerChoosesCloudOrLocal would decide what the next one starts with.
        for (const char *key : {"CFG_Internet_record_in_cloud", "CFG_Internet_use_cloud",
                 "CFG_Internet_dont_ask_me_record_in_cloud"})
            Database::instance()->SetDBSettingsBool(QString::fromLatin1(key), false);
    }
    void cleanup()
    {
        // The pages go first, while the cloud notices and files they may still use exist. The
        // notices are then uninstalled before they are freed, so that no dangling pointer stays
        // installed.
        tearDownPages();
        CloudNotices::install(nullptr);
        m_cloud.reset();
        m_files.reset();
    }

    // A repeating row differs from a single one in two places: 263 joins the status line and Once
    // takes the place of Regular. An empty status line means that nothing is shown there.
    void statusDecidesStatusLineAndActions_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("sendungId");
        QTest::addColumn<int>("dauer");
        QTest::addColumn<int>("startOffset");
        QTest::addColumn<bool>("repeating");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("extra"); // protected, downloaded, downloading, recordingNow
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QStringList>("actions");

        // Starts in an hour, so there is nothing to listen to yet.
        QTest::newRow("guide entry later")
            << false << 0 << 5 << 3600 << 3600 << false << false << ""
            << "" << QStringList {Timer};
        // Started 600 s ago with a length of 3600 s, so it is on air and Listen comes ahead of
        // Timer.
        QTest::newRow("guide entry running")
            << false << 0 << 5 << 3600 << -600 << false << false << ""
            << "" << QStringList {Listen, Timer};
        QTest::newRow("planned") << false << 1 << 5 << 3600 << 3600 << false << false << ""
                                 << "274 TEXT_STATUS_RECOK"
                                 << QStringList {Settings, Regular, Cloud, Stop};
        QTest::newRow("planned repeating")
            << false << 1 << 5 << 3600 << 3600 << true << false << ""
            << "274 263 TEXT_STATUS_RECOK" << QStringList {Settings, Once, Cloud, Stop};
        // With sendungId 0 the recording is manual, which adds the programme settings after the
        // usual actions.
        QTest::newRow("planned manual")
            << false << 1 << 0 << 3600 << 3600 << false << false << ""
            << "274 TEXT_STATUS_RECOK"
            << QStringList {Settings, Regular, Cloud, Stop, "TEXT_OPTIONS_PROGRAMSETTINGS"};
        // The same manual recording as a group row loses the programme settings again.
        QTest::newRow("planned manual group row")
            << false << 1 << 0 << 3600 << 3600 << false << true << ""
            << "274 TEXT_STATUS_RECOK" << QStringList {Settings, Regular, Cloud, Stop};
        // A length of 0 takes away the choice of recording regularly; the other actions stay.
        QTest::newRow("planned without length")
            << false << 1 << 5 << 0 << 3600 << false << false << ""
            << "274 TEXT_STATUS_RECOK" << QStringList {Settings, Cloud, Stop};
        // The stored status is still 1. The running state is set on the loaded object and brings
        // Listen and another status line.
        QTest::newRow("recording now")
            << false << 1 << 5 << 3600 << -60 << false << false << "recordingNow"
            << "272 TEXT_STATUS_RECON" << QStringList {Listen, Settings, Regular, Cloud, Stop};
        // Began 7200 s ago and lasted 3600 s, so it ended an hour ago.
        QTest::newRow("recorded") << false << 2 << 5 << 3600 << -7200 << false << false << ""
                                  << ""
                                  << QStringList {Listen, "TEXT_OPTIONS_PROTECT",
                                         "TEXT_OPTIONS_KATEGORIE", Delete,
                                         "TEXT_OPTIONS_OPEN_FOLDER"};
        // Protection swaps the text of the protect action and nothing else; Delete is still
        // offered.
        QTest::newRow("recorded protected")
            << false << 2 << 5 << 3600 << -7200 << false << false << "protected"
            << ""
            << QStringList {Listen, "TEXT_OPTIONS_PROTECT_OFF", "TEXT_OPTIONS_KATEGORIE", Delete,
                   "TEXT_OPTIONS_OPEN_FOLDER"};
        QTest::newRow("cloud finished")
            << true << 6 << 5 << 3600 << -7200 << false << false << ""
            << "" << QStringList {Listen, Delete, "TEXT_OPTIONS_DOWNLOAD"};
        // Same status as the row above, but a local copy is linked, so there is nothing left to
        // download.
        QTest::newRow("cloud finished, copy kept")
            << true << 6 << 5 << 3600 << -7200 << false << false << "downloaded"
            << "" << QStringList {Listen, Delete};
        // While the download runs, its progress stands where the download action would be.
        QTest::newRow("cloud downloading")
            << true << 7 << 5 << 3600 << -7200 << false << false << "downloading"
            << "276 TEXT_STATUS_RECFAILED_CAPPED"
            << QStringList {Listen, Delete, "0 % TEXT_OPTIONS_DOWNLOAD_RUNNING"};
        QTest::newRow("cloud no stream")
            << true << 9 << 5 << 3600 << -7200 << false << false << ""
            << "276 TEXT_STATUS_RECFAILED_NO_STREAM" << QStringList {Delete};
        // Status 14 offers no action at all, not even Delete, unlike status 9 above.
        QTest::newRow("cloud overlap") << true << 14 << 5 << 3600 << -7200 << false << false << ""
                                       << "276 TEXT_STATUS_RECFAILED_OVERLAP" << QStringList();
        // Cloud plans list Stop ahead of Regular, and have neither the Settings nor the Cloud
        // action of local plans.
        QTest::newRow("cloud planned") << true << 4 << 5 << 3600 << 3600 << false << false << ""
                                       << "274 TEXT_STATUS_RECOK" << QStringList {Stop, Regular};
        QTest::newRow("cloud planned repeating")
            << true << 4 << 5 << 3600 << 3600 << true << false << ""
            << "274 263 TEXT_STATUS_RECOK" << QStringList {Stop, Once};
        // Unlike a local recording in progress, a cloud one does not offer Listen.
        QTest::newRow("cloud recording") << true << 5 << 5 << 3600 << -60 << false << false << ""
                                         << "272 TEXT_STATUS_RECON" << QStringList {Stop, Regular};
        QTest::newRow("cloud capped plan")
            << true << 16 << 5 << 3600 << 3600 << false << false << ""
            << "276 TEXT_STATUS_CLOUD_SCHEDULED_CAPPED" << QStringList {Stop, Regular};
        // A status the page does not know must lead to an empty page, not to the actions of some
        // neighbouring status.
        QTest::newRow("unknown status") << false << 42 << 5 << 3600 << 3600 << false << false << ""
                                        << "" << QStringList();
    }
    // Builds the row in three steps: stored columns first, then links to a rule, a copy or a
    // group, and last the states that exist on the loaded object alone. The page is opened after
    // all of them.
    void statusDecidesStatusLineAndActions()
    {
        QFETCH(bool, cloud);
        QFETCH(int, status);
        QFETCH(int, sendungId);
        QFETCH(int, dauer);
        QFETCH(int, startOffset);
        QFETCH(bool, repeating);
        QFETCH(bool, grouped);
        QFETCH(QString, extra);
        Row r;
        r.status = status;
        r.sendungId = sendungId;
        r.dauer = dauer;
        r.startOffsetSecs = startOffset;
        // The extra column holds one word at most. "protected" goes into the row, "downloaded"
        // adds a linked local copy, and the other two set flags on the loaded object further down.
        r.geschuetzt = extra == QLatin1String("protected") ? 1 : 0;
        const int id = add(r, cloud);
        if (repeating)
            makeRepeating(id, 7, cloud);
        // The copy is an ordinary finished recording in the local table; the link row names the
        // cloud id first and the local id second.
        if (extra == QLatin1String("downloaded")) {
            Row copyRow;
            copyRow.status = 2;
            const int copy = add(copyRow);
            m_store->exec(
                QStringLiteral("insert into rel_cloud_lokale_sendung values (?, ?)"), {id, copy});
        }
        // A list row with itself as its one episode is enough to count as a group.
        if (grouped)
            host->setList({id}, {{id, {id}}});
        // Database hands the page this same object, as the comparison after SetId() confirms. That
        // is why flags set on it here show up on the page.
        cSendung *item = cloud ? Database::instance()->GetCloudSendung(id)
                               : Database::instance()->GetSendung(id);
        // Leaves the test on a null pointer, before the lines below use it.
        QVERIFY(item);
        if (extra == QLatin1String("recordingNow"))
            item->status = cSendung::RecordingNow;
        if (extra == QLatin1String("downloading"))
            item->m_cloudDownloading = true;
        BroadcastDetailView *page =
            cloud ? newPage<CloudDetailView>() : newPage<BroadcastDetailView>();
        // Shown before it is filled because the download refresh belongs to a visible page: hiding
        // a page stops it, see downloadRefreshRunsOnePerPageAndStops.
        page->show();
        page->SetId(id, 0);
        QCOMPARE(page->rowBroadcast(), item);
        QTEST(statusLine(page), "statusLine");
        QTEST(actionTexts(page), "actions");
        QCOMPARE(page->downloadRefresh().isActive(), extra == QLatin1String("downloading"));
        // Makes the page paint in each of these states; the picture itself is not compared.
        grabWidget(page);
        // The object belongs to Database and outlives the page, so the flag must not stay set on
        // it.
        item->m_cloudDownloading = false;
    }

    // All five numbers are positions in the option tables or format codes, and the rows show what
    // they turn into.
    void optionTexts_data()
    {
        QTest::addColumn<int>("early");
        QTest::addColumn<int>("late");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("split");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("formatText");
        QTest::addColumn<QString>("splitText");
        // Early 6 gives 10 minutes, late 8 gives 30, quality 3 gives 196 kbit and split 6 gives
        // 700 MB.
        QTest::newRow("early 6, late 8, 700 MB")
            << 6 << 8 << 0 << 3 << 6 << "-10/+30 min"
            << "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_VBR | "
               "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3, 196 TEXT_KBIT"
            << "split 700 TEXT_SETTINGS_CUTDIRECT_MB";
        // WAV has no quality part, and split 0 has a text of its own instead of a size.
        QTest::newRow("none, wav, no split") << 0 << 0 << 1 << 0 << 0 << "-0/+0 min"
                                             << "TEXT_POPUP_TIMER_SETTINGS_FORMAT_WAV"
                                             << "TEXT_DETAILS_TIMER_SETTINGS_CUT_PARAMS1";
        // Position 9 stands for 60 minutes before and after, while split 5 is counted in minutes,
        // not megabytes.
        QTest::newRow("60 minutes, 64 kbit") << 9 << 9 << 0 << 9 << 5 << "-60/+60 min"
                                             << "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_VBR | "
                                                "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3, 64 TEXT_KBIT"
                                             << "split 60 TEXT_SETTINGS_CUTDIRECT_MIN";
        // 12 and -1 lie beyond the two ends of the minutes table, 10 and 9 beyond the quality and
        // split tables. The unfilled %1 is then expected to stay in the text, and the format text
        // to be empty.
        QTest::newRow("outside the tables") << 12 << -1 << 0 << 10 << 9 << "-%1/+%1 min"
                                            << ""
                                            << "split %1";
        // An unknown format empties the format text alone; minutes and split are still worked out,
        // here 1, 2 and 800 MB.
        QTest::newRow("unknown format") << 1 << 2 << 3 << 0 << 7 << "-1/+2 min"
                                        << ""
                                        << "split 800 TEXT_SETTINGS_CUTDIRECT_MB";
    }
    // The three text functions are static and work on plain values, so neither a page nor a stored
    // row is needed. The split position is passed by itself, not through the settings object.
    void optionTexts()
    {
        cRecordingSettings s;
        QFETCH(int, early);
        QFETCH(int, late);
        QFETCH(int, format);
        QFETCH(int, quality);
        QFETCH(int, split);
        s.anfang_verlaengern = early;
        s.ende_verlaengern = late;
        s.aufnahme_format = format;
        s.format_setting = quality;
        QTEST(BroadcastDetailView::extensionText(s), "extension");
        QTEST(BroadcastDetailView::formatText(s), "formatText");
        QTEST(BroadcastDetailView::splitText(split), "splitText");
    }

    // Both rows store identical settings. The cloud page leaves out format and split and keeps the
    // minutes.
    void plannedInfoBoxShowsTheOptions_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QStringList>("facts");
        QTest::newRow("local") << false
                               << QStringList {"TEXT_POPUP_TIMER_SETTINGS_FORMAT_WAV",
                                      "-10/+30 min", " | ", "split 700 TEXT_SETTINGS_CUTDIRECT_MB",
                                      " | "};
        QTest::newRow("cloud") << true << QStringList {"-10/+30 min", " | "};
    }
    void plannedInfoBoxShowsTheOptions()
    {
        QFETCH(bool, cloud);
        Row r;
        r.status = cloud ? 4 : 1;
        r.startOffsetSecs = 3600;
        const int id = add(r, cloud);
        // In table positions: 10 minutes early, 30 late, WAV, split at 700 MB, with shutdown
        // switched on.
        settings(id, 6, 8, 1, 0, 6, 1, cloud);
        BroadcastDetailView *page =
            cloud ? newPage<CloudDetailView>() : newPage<BroadcastDetailView>();
        page->SetId(id, 0);
        // Genre, time line and station come first; icons, spacing and pictures carry no text.
        QStringList shown = infoTexts(page).mid(3);
        // Drops the labels without text, which leaves the facts and the separators between them in
        // order.
        shown.removeAll(QString());
        QTEST(shown, "facts");
        // The shutdown setting appears as picture 267 and not as text, so it has to be counted
        // apart from the facts. It must be there once on the local and on the cloud page. Text
        // labels may have no animation, hence the null check first.
        int shutdownPictures = 0;
        for (Label *label : page->infoWidget()->labels()) {
            if (label->animation() && label->animation()->resourceId() == 267)
                ++shutdownPictures;
        }
        QCOMPARE(shutdownPictures, 1);
    }

    // The name is added for a local row that has a guide broadcast; a manual recording and a cloud
    // recording show the station alone.
    void stationLineNamesTheBroadcastOfGuideEntries_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<int>("sendungId");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("guide entry") << false << 5 << true;
        QTest::newRow("manual recording") << false << 0 << false;
        QTest::newRow("cloud recording") << true << 5 << false;
    }
    void stationLineNamesTheBroadcastOfGuideEntries()
    {
        QFETCH(bool, cloud);
        QFETCH(int, sendungId);
        Row r;
        r.status = cloud ? 6 : 1;
        r.sendungId = sendungId;
        r.name = QStringLiteral("Morning");
        const int id = add(r, cloud);
        BroadcastDetailView *page =
            cloud ? newPage<CloudDetailView>() : newPage<BroadcastDetailView>();
        page->SetId(id, 0);
        // Read from the store, so the test does not depend on how the catalogue spells the name.
        const QString station = Database::instance()->GetChannel(101)->GetSenderName();
        QFETCH(bool, quoted);
        // Both names isolated, so that neither can reorder the other.
        QCOMPARE(infoTexts(page).value(2),
            quoted ? OutsideText::isolated(station) + QStringLiteral(" \"") +
                    OutsideText::isolated(QStringLiteral("Morning")) + QLatin1Char('"')
                   : station);
    }

    void timeLines_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("dauer");
        QTest::addColumn<QString>("tail");
        // A finished recording shows its length: 3909 s are 1 h (3600), 5 min (300) and 9 s.
        QTest::newRow("recorded 3909 s") << 2 << 3909 << " (01:05:09)";
        // A planned one shows its end instead: 20:15 plus 2700 s, or 45 minutes, is 21:00.
        QTest::newRow("planned 2700 s from 20:15") << 1 << 2700 << " - 21:00";
        // 90000 s are 25 hours. The hours must not wrap at 24, as a time of day would.
        QTest::newRow("recorded a whole day and more") << 2 << 90000 << " (25:00:00)";
    }
    void timeLines()
    {
        QFETCH(int, status);
        QFETCH(int, dauer);
        QFETCH(QString, tail);
        // A fixed date keeps the expected text independent of the clock.
        const QString datum = QStringLiteral("2024-05-06T20:15:00");
        const QDateTime start = PlayerHelpers::getQDateTime(datum);
        const QString line = BroadcastDetailView::timeLine(datum, dauer, status);
        // Formatted with the default locale here too, so the weekday name matches on a machine of
        // any language.
        QCOMPARE(line, QLocale().toString(start, QStringLiteral("ddd, dd.MM.yy | HH:mm")) + tail);
        QCOMPARE(BroadcastDetailView::durationText(90000), QStringLiteral(" (25:00:00)"));
        // A start that cannot be parsed gives an empty line, not a half-filled one.
        QCOMPARE(BroadcastDetailView::timeLine(QStringLiteral("not a date"), 60, 1), QString());
    }

    void episodeMarkerGoesBeforeTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        const QString grey = QStringLiteral("<font color=\"#666666\">");
        // The marker goes inside the opening paragraph tag; in front of it, it would stand on a
        // line of its own.
        QTest::newRow("paragraph") << "<p>Story</p>"
                                   << "<p>" + grey + "M | </font>Story</p>";
        // With no text to follow, the separator is left out as well.
        QTest::newRow("empty") << "" << grey + "M</font>";
        QTest::newRow("plain") << "Story" << grey + "M | </font>Story";
    }
    void episodeMarkerGoesBeforeTheText()
    {
        QFETCH(QString, text);
        QTEST(BroadcastDetailView::AddFolgenToContentText(QStringLiteral("M"), text), "result");
    }

    // The plan column holds the call the host should receive, without the id; empty means that
    // nothing is planned. The question comes up when the cloud is not wanted or cannot be used,
    // unless a stored answer settles it.
    void timerChoosesCloudOrLocal_data()
    {
        QTest::addColumn<bool>("inCloud");
        QTest::addColumn<bool>("useCloud");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("dontAsk");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("refreshed");
        const int none = DetailDialogs::NoAnswer;
        // Wanted, in use and online: planned in the cloud with no question and no rebuilt actions.
        QTest::newRow("cloud taken")
            << true << true << true << false << none << "plan cloud" << false << false;
        QTest::newRow("cloud not in use, yes")
            << true << false << true << false << 1 << "plan cloud" << true << true;
        QTest::newRow("cloud not in use, no")
            << true << false << true << false << 0 << "plan local" << true << true;
        // Closing the question plans nothing, yet the page still rebuilds its actions.
        QTest::newRow("offline, closed")
            << true << true << false << false << none << "" << true << true;
        // The cloud is wanted but offline, and asking is switched off, so the recording is planned
        // locally without a word.
        QTest::newRow("stored: plan locally")
            << true << true << false << true << none << "plan local" << false << true;
        // The cloud could be used here, but the setting does not ask for it, so the choice is left
        // to the user.
        QTest::newRow("no cloud wanted, asked")
            << false << true << true << false << 0 << "plan local" << true << true;
    }
    void timerChoosesCloudOrLocal()
    {
        QFETCH(bool, inCloud);
        QFETCH(bool, useCloud);
        QFETCH(bool, online);
        QFETCH(bool, dontAsk);
        QFETCH(int, answer);
        Database *db = Database::instance();
        db->SetDBSettingsBool(QStringLiteral("CFG_Internet_record_in_cloud"), inCloud);
        db->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud"), useCloud);
        db->SetDBSettingsBool(QStringLiteral("CFG_Internet_dont_ask_me_record_in_cloud"), dontAsk);
        m_cloud->online = online;
        // The fake dialogs give this answer when the page asks; in the rows where no question is
        // due it stays unused.
        dialogs->answers = {answer};
        Row r;
        r.startOffsetSecs = 3600;
        const int id = add(r);
        auto *page = newPage();
        page->SetId(id, 0);
        // Must be taken before the slot runs: it points to an action label of the first build, and
        // its deletion is the sign of a rebuild.
        QPointer<Label> marker = page->functionWidget()->labels().first();
        page->slotTimer();
        QFETCH(QString, plan);
        QCOMPARE(host->calls,
            plan.isEmpty() ? QStringList()
                           : QStringList {plan + QLatin1Char(' ') + QString::number(id)});
        QTEST(
            !dialogs->calls.filter(QStringLiteral("TEXT_POPUP_ASK_RECORD_IN_CLOUD_TEXT")).isEmpty(),
            "asked");
        QTEST(rebuilt(marker), "refreshed");
    }

    void rememberBoxStoresTheAnswer_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<int>("answerIndex"); // 0 yes, 1 no
        QTest::addColumn<bool>("dontAsk");
        QTest::addColumn<bool>("inCloud");
        QTest::addColumn<QString>("plan");
        // Remembering stores two things: that no question is wanted any more, and the answer
        // itself, which here switches recording in the cloud off.
        QTest::newRow("no, remembered") << true << 1 << true << false << "plan local";
        QTest::newRow("yes, remembered") << true << 0 << true << true << "plan cloud";
        // Without the tick the answer counts for this one recording, and both settings keep their
        // starting values.
        QTest::newRow("no, not remembered") << false << 1 << false << true << "plan local";
    }
    void rememberBoxStoresTheAnswer()
    {
        QFETCH(bool, remember);
        QFETCH(int, answerIndex);
        // The real question on the popup parent; the record-in-cloud setting starts on.
        dialogs.reset();
        Database *db = Database::instance();
        // Wanted but not in use is the combination that brings up the question, as in "cloud not
        // in use" of timerChoosesCloudOrLocal.
        db->SetDBSettingsBool(QStringLiteral("CFG_Internet_record_in_cloud"), true);
        db->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud"), false);
        Row r;
        r.startOffsetSecs = 3600;
        const int id = add(r);
        auto *page = newPage();
        page->SetId(id, 0);
        bool answered = false;
        // slotTimer() does not return until the question is answered, so the click has to be
        // scheduled beforehand and runs while the popup is open. The window is the context object,
        // so the call is dropped if the window goes first.
        QTimer::singleShot(50, window.get(), [&] {
            auto *popup = window->findChild<PlayerPopup *>();
            if (!popup || !popup->rememberBox() || popup->answers().size() != 2)
                return;
            // The box must be ticked before the answer is clicked, because the click ends the
            // question.
            if (remember)
                popup->rememberBox()->setChecked(true);
            QTest::mouseClick(popup->answers().at(answerIndex), Qt::LeftButton);
            answered = true;
        });
        page->slotTimer();
        // Shows that the answer came from the click on the real popup.
        QVERIFY(answered);
        QTEST(db->GetDBSettingsBool(QStringLiteral("CFG_Internet_dont_ask_me_record_in_cloud")),
            "dontAsk");
        QTEST(db->GetDBSettingsBool(QStringLiteral("CFG_Internet_record_in_cloud")), "inCloud");
        QFETCH(QString, plan);
        QCOMPARE(host->calls, QStringList {plan + QLatin1Char(' ') + QString::number(id)});
    }

    void deleteAsksThenDeletesEveryEpisode_data()
    {
        // 0 stands for a recording without a group, which also gets the question for a single one.
        QTest::addColumn<int>("episodes");
        QTest::addColumn<bool>("purgedInTheMiddle");
        QTest::addColumn<bool>("failingFirst");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("notice");
        QTest::newRow("single recording")
            << 0 << false << false << "TEXT_POPUP_DELETE_TEXT"
            << "notice 0 TEXT_POPUP_DELETE_OK_TITEL | TEXT_POPUP_DELETE_OK_TEXT";
        QTest::newRow("three episodes")
            << 3 << false << false << "TEXT_POPUP_ALL_DELETE_TEXT"
            << "notice 0 TEXT_POPUP_DELETE_OK_TITEL | TEXT_POPUP_DELETE_OK_TEXT";
        // An id that no longer loads is passed over and does not turn the result into a failure.
        QTest::newRow("purged one in the middle")
            << 3 << true << false << "TEXT_POPUP_ALL_DELETE_TEXT"
            << "notice 0 TEXT_POPUP_DELETE_OK_TITEL | TEXT_POPUP_DELETE_OK_TEXT";
        // One failure must not stop the rest: the other episodes are deleted, and the notice
        // reports the failure.
        QTest::newRow("first fails, the rest go")
            << 3 << false << true << "TEXT_POPUP_ALL_DELETE_TEXT"
            << "notice 1 TEXT_POPUP_DELETE_FAIL_TITEL | TEXT_POPUP_DELETE_FAIL_TEXT";
    }
    void deleteAsksThenDeletesEveryEpisode()
    {
        QFETCH(int, episodes);
        QFETCH(bool, purgedInTheMiddle);
        QFETCH(bool, failingFirst);
        Row recorded;
        recorded.status = 2;
        recorded.startOffsetSecs = -7200;
        // The row to delete sits between two others, so a wrong step to the next one would be
        // noticed.
        const int before = add(recorded);
        const int row = add(recorded);
        const int after = add(recorded);
        QList<int> ids;
        // The first episode is the list row itself. With three episodes and a purged one the ids
        // become row, 987654, second, third.
        for (int i = 0; i < episodes; ++i) {
            const int e = i == 0 ? row : add(recorded);
            if (purgedInTheMiddle && i == 1)
                ids << 987654; // no longer loads
            ids << e;
        }
        for (int e : ids)
            addFiles(e, 1);
        if (failingFirst) {
            // A file that is a folder cannot be removed: its row must stay.
            const QString folder = m_files->filePath(QStringLiteral("busy"));
            // The inner folder keeps "busy" from being empty, so a call that can remove empty
            // folders fails on it too.
            QDir().mkpath(folder + QStringLiteral("/inside"));
            m_store->exec(
                QStringLiteral(
                    "update rel_sendungen_dateien set dateiname = ? where sendungen_id = ?"),
                {folder, row});
        }
        // Group members got one file each above; the single recording gets two, so deleting covers
        // several files of one row.
        if (ids.isEmpty())
            addFiles(row, 2);
        host->setList({before, row, after}, {{row, ids}});
        auto *page = newPage();
        // Position of the row in the host's list, where "before" is 0 and "after" is 2.
        page->row = 1;
        page->SetId(row, 0);
        page->nextButton()->setEnabled(true);
        // The browse screen steps to the next row on a fresh page, and the list refresh then
        // drops the deleted row.
        BroadcastDetailView *next = nullptr;
        // Plays the part of the browse screen. The new page starts at position 2, which is right
        // only while the deleted row is still listed.
        connect(page, &DetailView::nextClicked, this, [&] {
            next = newPage();
            next->row = page->row + 1;
            next->SetId(after, 0);
        });
        // FilterManager and the test object both outlive this function, and the handler captures a
        // local by reference. The connection is therefore kept in a variable and cut right after
        // the delete.
        QMetaObject::Connection drop = connect(FilterManager::instance(),
            &FilterManager::listRefreshRequested, this, [&] { host->removeFromList(row); });
        dialogs->answers = {1};
        page->slotDelete();
        disconnect(drop);
        QFETCH(QString, question);
        // The question comes first and the result notice last, whatever is recorded in between.
        QCOMPARE(dialogs->calls.first(), QStringLiteral("ask 5 ") + question);
        QTEST(dialogs->calls.last(), "notice");
        for (int e : ids) {
            if (e == 987654)
                continue;
            // Looks in the store and not at the page: the one row that may survive is the episode
            // whose file could not be removed.
            const bool kept =
                m_store
                    ->scalar(QStringLiteral("select count(*) from pdb_sendungen where id = ?"), {e})
                    .toInt() == 1;
            QCOMPARE(kept, failingFirst && e == row);
        }
        QVERIFY(next);
        // Once the row is dropped the list is before, after. "after" moves from 2 to 1, and the
        // new page has to follow.
        QCOMPARE(next->row, 1); // found again by its id: no row is skipped
        QVERIFY(host->calls.contains(QStringLiteral("arrows")));
    }

    // Closing the question counts as a no: the row stays and the host hears nothing.
    void deleteNeedsAYes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << 0;
        QTest::newRow("closed") << int(DetailDialogs::NoAnswer);
    }
    void deleteNeedsAYes()
    {
        QFETCH(int, answer);
        Row recorded;
        recorded.status = 2;
        const int id = add(recorded);
        auto *page = newPage();
        page->SetId(id, 0);
        dialogs->answers = {answer};
        page->slotDelete();
        QCOMPARE(
            m_store->scalar(QStringLiteral("select count(*) from pdb_sendungen where id = ?"), {id})
                .toInt(),
            1);
        QCOMPARE(host->calls, QStringList());
    }

    void cloudRecordingNowIsEndedNotDeleted()
    {
        Row running;
        running.status = 5;
        const int id = add(running, true);
        auto *page = newPage<CloudDetailView>();
        page->SetId(id, 0);
        dialogs->answers = {1};
        // The stop action of a cloud recording is the delete question.
        QTest::mouseClick(actionLabel(page, Stop), Qt::LeftButton);
        QCOMPARE(
            dialogs->calls.first(), QStringLiteral("ask 5 TEXT_POPUP_CANCLE_CLOUD_RECORDING_TEXT"));
        // Exactly one request to end this recording goes to the host.
        QCOMPARE(host->calls.filter(QStringLiteral("endNow")),
            QStringList {QStringLiteral("endNow %1").arg(id)});
        // Ending keeps the row, and since nothing was deleted there is no delete notice either.
        QCOMPARE(
            m_store
                ->scalar(
                    QStringLiteral("select count(*) from pdb_cloud_recordings where id = ?"), {id})
                .toInt(),
            1);
        QCOMPARE(dialogs->calls.filter(QStringLiteral("notice")), QStringList());
    }

    void pageMovedOnDuringTheDeleteQuestion()
    {
        Row recorded;
        recorded.status = 2;
        const int first = add(recorded);
        const int second = add(recorded);
        auto *page = newPage();
        page->SetId(first, 0);
        dialogs->answers = {1};
        // Runs while the question is open, so the page shows another recording by the time the yes
        // arrives. That yes was meant for the first one and must delete neither.
        dialogs->duringQuestion = [&] { page->SetId(second, 0); };
        page->slotDelete();
        for (int id : {first, second})
            QCOMPARE(m_store
                         ->scalar(QStringLiteral("select count(*) from pdb_sendungen where id = ?"),
                             {id})
                         .toInt(),
                1);
    }

    void playTakesTheGroupFromTheShownEpisode_data()
    {
        QTest::addColumn<QList<int>>("fileCounts"); // per episode; -1 an id that no longer loads
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("files");
        // The first episode has three files, at positions 0 to 2, so the second one starts at 3.
        QTest::newRow("episode 2 after three files") << QList<int> {3, 2} << 2 << 3 << 5;
        // Parts count real episodes, as the lists' episode lines do: part 2 is the third entry.
        QTest::newRow("empty entry before it") << QList<int> {3, -1, 2} << 2 << 3 << 5;
        // Part 0 is the group row, which plays from the very first file.
        QTest::newRow("group row itself") << QList<int> {1, 2} << 0 << 0 << 3;
    }
    void playTakesTheGroupFromTheShownEpisode()
    {
        QFETCH(QList<int>, fileCounts);
        QFETCH(int, part);
        Row recorded;
        recorded.status = 2;
        const int row = add(recorded);
        QList<int> ids;
        QStringList all;
        for (int count : fileCounts) {
            // Puts an id into the group that has neither a row nor files, so it adds nothing to
            // the expected list.
            if (count < 0) {
                ids << 876543;
                continue;
            }
            // The first episode is the list row itself; further ones get rows of their own.
            const int e = ids.isEmpty() ? row : add(recorded);
            ids << e;
            all << addFiles(e, count);
        }
        host->setList({row}, {{row, ids}});
        auto *page = newPage();
        page->SetId(row, part);
        // Makes sure the part leads to a real episode before playback is checked.
        QVERIFY(page->shownBroadcast());
        page->slotWiedergeben();
        QFETCH(int, start);
        // The whole group is passed on, not just the shown episode; the last number says which
        // file to begin with.
        QCOMPARE(host->calls,
            QStringList {QStringLiteral("playSendung %1 [%2] %3")
                             .arg(row)
                             .arg(all.join(QLatin1Char(',')))
                             .arg(start)});
    }

    // No files and no group are set up, so the host gets no file list ("own") and starts at 0.
    void playWithoutEpisodesUsesTheOwnFiles()
    {
        Row recorded;
        recorded.status = 2;
        const int id = add(recorded);
        auto *page = newPage();
        page->SetId(id, 0);
        page->slotWiedergeben();
        QCOMPARE(host->calls, QStringList {QStringLiteral("playSendung %1 [own] 0").arg(id)});
    }

    void downloadedCloudCopyPlaysItsGroup_data()
    {
        QTest::addColumn<QList<int>>("copies"); // files per recorded copy of the group
        QTest::addColumn<int>("which"); // the cloud recording's own copy; -1 outside the group
        QTest::addColumn<int>("start");
        // Start is the number of files in the copies before it: one copy with one file here, one
        // copy with two files in the next row.
        QTest::newRow("second of three") << QList<int> {1, 1, 1} << 1 << 1;
        QTest::newRow("after two files") << QList<int> {2, 1, 1} << 1 << 2;
        QTest::newRow("not in its group") << QList<int> {1, 1} << -1 << 0;
    }
    void downloadedCloudCopyPlaysItsGroup()
    {
        QFETCH(QList<int>, copies);
        QFETCH(int, which);
        Row recorded;
        recorded.status = 2;
        Row finished;
        finished.status = 6;
        const int cloudId = add(finished, true);
        QList<int> ids;
        QStringList files;
        // Derived from the cloud id because the links of earlier data rows are still in the store;
        // a fixed rule would mix their copies into this group.
        const int rule = 7000 + cloudId;
        for (int i = 0; i < copies.size(); ++i) {
            // Ten days ago, nine days ago and so on: the copies run from oldest to newest, the
            // same order in which their files are expected.
            recorded.startOffsetSecs = -86400 * (10 - i);
            const int copy = add(recorded);
            ids << copy;
            files << addFiles(copy, copies.at(i));
            makeRepeating(copy, rule);
        }
        int own = which >= 0 ? ids.at(which) : 0;
        // The linked copy lies in another group than the ones added above. What counts is the
        // group of the linked copy, so its single file is all that plays, from 0.
        if (which < 0) {
            // A copy whose group link points elsewhere.
            own = add(recorded);
            addFiles(own, 1);
            makeRepeating(own, rule + 1);
            files = QStringList();
            files << m_files->filePath(QStringLiteral("%1_0.mp3").arg(own));
        }
        m_store->exec(
            QStringLiteral("insert into rel_cloud_lokale_sendung values (?, ?)"), {cloudId, own});
        auto *page = newPage<CloudDetailView>();
        page->SetId(cloudId, 0);
        page->slotWiedergeben();
        QFETCH(int, start);
        // The call names the local copy's id, not that of the cloud recording.
        QCOMPARE(host->calls,
            QStringList {QStringLiteral("playSendung %1 [%2] %3")
                             .arg(own)
                             .arg(files.join(QLatin1Char(',')))
                             .arg(start)});
    }

    void cloudPlayWaitsForTheFileList_data()
    {
        QTest::addColumn<bool>("movedOn");
        QTest::newRow("still shown") << false;
        QTest::newRow("page moved on") << true;
    }
    void cloudPlayWaitsForTheFileList()
    {
        QFETCH(bool, movedOn);
        Row finished;
        finished.status = 6;
        const int id = add(finished, true);
        const int other = add(finished, true);
        auto *page = newPage<CloudDetailView>();
        page->SetId(id, 0);
        // No local copy: the file list is asked for first.
        page->slotWiedergeben();
        // Nothing may play before the file list has arrived.
        QCOMPARE(host->calls, QStringList());
        // Moving on must cancel the waiting playback; otherwise the late answer would start a
        // recording the user has left.
        if (movedOn)
            page->SetId(other, 0);
        // The answer arrives (the request's own end comes later and finds nothing waiting).
        page->OnCloudDetailInfoReady();
        QCOMPARE(host->calls,
            movedOn ? QStringList() : QStringList {QStringLiteral("playCloud %1 [own] 0").arg(id)});
        // Gives the request time to end by itself, which must not start playback a second time.
        QTest::qWait(300);
        QCOMPARE(host->calls.size(), movedOn ? 0 : 1);
    }

    void contentByPresentation_data()
    {
        QTest::addColumn<int>("darstellung");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("teile");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("extra");
        const QString grey = QStringLiteral("<font color=\"#666666\">");
        // A guide entry takes the preview text; the recorded row below, with the same
        // presentation, takes the broadcast's own text.
        QTest::newRow("0 guide: preview first") << 0 << 0 << 0 << "preview"
                                                << "";
        QTest::newRow("0 recorded: own text") << 0 << 2 << 0 << "own"
                                              << "";
        QTest::newRow("1 with people")
            << 1 << 0 << 0 << "preview"
            << "\"Head\"<br/>TEXT_DETAILS_CONTENT_VON Artist<br/>TEXT_DETAILS_CONTENT_MIT Cast"
               "<br/>TEXT_DETAILS_CONTENT_PRODUKTION 1999";
        QTest::newRow("2 places") << 2 << 0 << 0 << "preview"
                                  << "Artist<br/>Berlin<br/>1999";
        QTest::newRow("3 all")
            << 3 << 0 << 0 << "preview"
            << "\"Head\"<br/>Artist<br/>Berlin<br/>1999<br/>TEXT_DETAILS_CONTENT_MITCast";
        // Teil is 2 in every row, but the marker appears here alone, because teile is above 0.
        QTest::newRow("part 2 of 5") << 0 << 0 << 5 << grey + "part 2 of 5 | </font>preview"
                                     << "";
        // An unknown presentation leaves both texts empty even though all the fields are filled.
        QTest::newRow("unknown presentation") << 9 << 0 << 0 << ""
                                              << "";
    }
    void contentByPresentation()
    {
        QFETCH(int, darstellung);
        QFETCH(int, status);
        QFETCH(int, teile);
        Row r;
        r.status = status;
        r.darstellung = darstellung;
        r.teile = teile;
        r.teil = 2;
        r.beschreibung = QStringLiteral("own");
        // The entity is a zero-width no-break space, which would stand as raw characters in the
        // title if the page did not remove it.
        r.name = QStringLiteral("Na&#65279;me");
        const int id = add(r);
        // Fills the fields that add() does not write. It has to come before SetId(), which loads
        // the row.
        m_store->exec(
            QStringLiteral(
                "update pdb_sendungen set vorschau_beschreibung = 'preview', inhalt_headline = "
                "'Head', "
                "inhalt_interpret = 'Artist', inhalt_mitwirkende = 'Cast', inhalt_jahr = '1999', "
                "inhalt_wo = 'Berlin' where id = ?"),
            {id});
        auto *page = newPage();
        page->SetId(id, 0);
        QTEST(page->contentWidget()->textLabel()->accessibleName(), "text");
        QTEST(page->contentWidget()->extraLabel()->accessibleName(), "extra");
        QVERIFY(!page->contentWidget()->nameLabel()->accessibleName().contains(
            QLatin1String("&#65279;")));
    }

    // With part 0 the page describes the row as a whole: it has a sequence widget, and the time
    // line comes from GetSendezeit() in place of the usual date and time.
    void groupRowShowsTheRowAndItsRepeatText()
    {
        Row planned;
        planned.status = 1;
        planned.startOffsetSecs = 7200;
        const int id = add(planned);
        host->setList({id}, {{id, {id}}});
        auto *page = newPage();
        page->SetId(id, 0);
        QVERIFY(page->isGroupRow());
        QVERIFY(page->contentWidget()->sequenceWidget());
        const QStringList facts = infoTexts(page);
        QCOMPARE(facts.value(1), Database::instance()->GetSendung(id)->GetSendezeit());
        // Part 2 of a row with a single episode changes nothing.
        const QStringList before = actionTexts(page);
        page->SetId(id, 2);
        // There is no second episode, so none is shown, and the actions stay as they were.
        QCOMPARE(page->shownBroadcast(), nullptr);
        QCOMPARE(actionTexts(page), before);
    }

    void openFolderOpensTheRecordingsFolder_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("first file's folder") << true;
        QTest::newRow("no file: the recordings folder") << false;
    }
    void openFolderOpensTheRecordingsFolder()
    {
        QFETCH(bool, withFile);
        // Has to exist before the slot runs: it records the address that would otherwise open on
        // the desktop.
        UrlCatcher catcher;
        Row recorded;
        recorded.status = 2;
        const int id = add(recorded);
        if (withFile)
            addFiles(id, 2);
        auto *page = newPage();
        page->SetId(id, 0);
        page->slotOpenFolder();
        // addFiles() puts the files directly into the temporary folder, so that is the folder of
        // the first file.
        const QString folder =
            withFile ? m_files->path() : QFileInfo(PlayerHelpers::getPath(2)).absolutePath();
        QCOMPARE(catcher.opened,
            QStringList {
                QUrl::fromLocalFile(withFile ? folder : PlayerHelpers::getPath(2)).toString()});
    }

    // The address comes from broadcast data, so schemes other than the web's must not reach the
    // desktop.
    void broadcastHomePageOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("homepage");
        QTest::addColumn<int>("opened");
        QTest::newRow("https") << "https://show.example" << 1;
        QTest::newRow("file") << "file:///etc/passwd" << 0;
        QTest::newRow("javascript") << "javascript:alert(1)" << 0;
    }
    void broadcastHomePageOpensOnlyWebAddresses()
    {
        QFETCH(QString, homepage);
        UrlCatcher catcher;
        Row r;
        r.homepage = homepage;
        const int id = add(r);
        auto *page = newPage();
        page->SetId(id, 0);
        page->slotGoHome();
        QTEST(int(catcher.opened.size()), "opened");
    }

    void descriptionPicturesAreDropped()
    {
        Row r;
        // The picture stands in the middle without quotes around its source, so the test also
        // shows that the text after the tag survives.
        r.beschreibung = QStringLiteral("Talk<img src=file:///etc/passwd> tonight");
        const int id = add(r);
        auto *page = newPage();
        page->SetId(id, 0);
        const QString shown = page->contentWidget()->textLabel()->text();
        QVERIFY2(!shown.contains(QLatin1String("<img"), Qt::CaseInsensitive), qPrintable(shown));
        QVERIFY(shown.contains(QLatin1String("tonight")));
    }

    void downloadRefreshRunsOnePerPageAndStops()
    {
        Row finished;
        finished.status = 6;
        const int id = add(finished, true);
        cSendung *item = Database::instance()->GetCloudSendung(id);
        // Set before the page loads the recording, so the refresh starts with SetId().
        item->m_cloudDownloading = true;
        auto *page = newPage<CloudDetailView>();
        page->show();
        page->SetId(id, 0);
        QVERIFY(page->downloadRefresh().isActive());
        // Refreshing again while the download runs must leave the timer going.
        page->refresh();
        page->refresh();
        QVERIFY(page->downloadRefresh().isActive());
        // A hidden page has no progress to show, so its timer stops.
        page->hide();
        QVERIFY(!page->downloadRefresh().isActive());
        page->show();
        // The download ends; the next refresh notices it, stops the timer and offers the download
        // again.
        item->m_cloudDownloading = false;
        page->refresh();
        QVERIFY(!page->downloadRefresh().isActive());
        QCOMPARE(actionTexts(page).last(), QStringLiteral("TEXT_OPTIONS_DOWNLOAD"));
    }

    void cancellingTheLastPlannedRecordingShowsTheList()
    {
        Row planned;
        planned.status = 1;
        planned.startOffsetSecs = 7200;
        const int id = add(planned);
        // Within the planned group a cancelled recording no longer belongs to the list, and this
        // one is its sole row.
        host->group = FilterManager::PlannedRecordingGroup;
        host->setList({id});
        auto *page = newPage();
        page->SetId(id, 0);
        // With both buttons off there is no neighbour to step to, so the list is the place left to
        // go.
        page->nextButton()->setEnabled(false);
        page->backButton()->setEnabled(false);
        page->slotAufnahmeAbbrechen();
        QCOMPARE(host->calls.first(), QStringLiteral("list"));
        QVERIFY(host->calls.contains(QStringLiteral("arrows")));
        // Cancelling turns the row back into a guide entry, status 0, both in the loaded object
        // and in the store.
        QCOMPARE(Database::instance()->GetSendung(id)->status, 0);
        QCOMPARE(
            m_store->scalar(QStringLiteral("select status from pdb_sendungen where id = ?"), {id})
                .toInt(),
            0);
    }

    void repeatingOffShowsTheRowItselfAgain()
    {
        Row planned;
        planned.status = 1;
        planned.startOffsetSecs = 7200;
        const int id = add(planned);
        makeRepeating(id, 55);
        host->setList({id}, {{id, {id}}});
        auto *page = newPage();
        // Part 1 is the episode inside the group, not the group row.
        page->SetId(id, 1);
        QCOMPARE(page->part(), 1);
        // The spy must be in place before the slot, which emits the signal while it runs.
        QSignalSpy updates(FilterManager::instance(), &FilterManager::modelUpdateRequested);
        page->slotRegelmaessigAufnehmen();
        QVERIFY(dialogs->calls.contains(
            QStringLiteral("notice 0 TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL | "
                           "TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TEXT")));
        QVERIFY(updates.count() >= 1);
        // Without its rule the row is no longer a group, so the page returns to part 0.
        QCOMPARE(page->part(), 0);
    }

    void optionsDialogRefreshesThePageWhenClosed()
    {
        Row planned;
        planned.status = 1;
        planned.startOffsetSecs = 7200;
        const int id = add(planned);
        auto *page = newPage();
        page->SetId(id, 0);
        QPointer<Label> marker = page->functionWidget()->labels().first();
        // Returns while the dialog is still open, so the actions must not have been rebuilt yet.
        page->slotAufnahmeEinstellungen();
        QCOMPARE(dialogs->calls.last(), QStringLiteral("options %1 single").arg(id));
        QVERIFY(!rebuilt(marker));
        // Deleting the dialog stands for closing it, and this is the moment the page has to
        // rebuild.
        delete dialogs->lastDialog.data();
        QVERIFY(rebuilt(marker));
    }
};

VELMORA_TEST_MAIN(TestDetailBroadcast)
#include "moc_DetailTestKit.cpp"
#include "tst_detailbroadcast.moc"

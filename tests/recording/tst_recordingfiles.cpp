#include "HostSlots.h"

#include "../playback/ChannelPlayerKit.h"
#include "AudioFixtures.h"
#include "RecordedCloudNotices.h"
#include "RecordingKit.h"
#include "ServiceDouble.h"
#include "TestMain.h"

#include "recording/deleteSendung.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

using namespace velmora::test;

namespace
{

// Creates the parent folder first, so a path such as "x.mp3/inside" turns "x.mp3" into a folder.
// The result of mkpath() is not looked at: if it fails, open() fails too and the caller gets
// false. A short write also gives false.
bool writeBytes(const QString &path, int bytes = 4096)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(bytes, '\x55')) == bytes;
}

} // namespace

// Where recordings go and what their files are called, and what protecting and deleting a
// recording does to its files and rows.
class RecordingFilesTest : public QObject
{
    Q_OBJECT

    ServiceDouble m_service;
    // Empty until initTestCase() makes it, because the store needs the port of m_service, which is
    // declared above it.
    std::unique_ptr<StoreInstance> m_store;
    KeptNotices m_notices;
    // Goes up through the whole run and is not reset by init(), so rows left by one test do not
    // meet those of the next. It starts well above the fixed id 12 of the cloud test.
    int m_nextId = 7000;

    // Asked for on each call instead of being kept, because the folder setting changes during the
    // run. The path ends in a slash: the tests append file names directly.
    QString folder() const { return PlayerHelpers::getPath(PlayerHelpers::RecordingPath); }

    // Table and column are put into the SQL text because identifiers cannot be bound as
    // parameters; only the id is bound. Pass constant names only.
    int count(const QString &table, const QString &column, int id)
    {
        return m_store
            ->scalar(
                QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, column), {id})
            .toInt();
    }

    // A finished recording with the given files (written to disk when `onDisk`), under `id` or
    // the next free one.
    int recorded(const QStringList &files, bool onDisk = true, int id = 0)
    {
        // An id handed in by the caller does not move the counter on; only 0 draws from it.
        if (id == 0)
            id = m_nextId++;
        addBroadcast(*m_store, id,
            {{"channel_id", 77}, {"datum", "2030-01-01T20:00:00"}, {"dauer", 60}, {"status", 2},
                {"sendung_name", "Fertig"}});
        // The position in the list is also the stored part number, so the first file gets index_nr
        // 0.
        for (int i = 0; i < files.size(); ++i) {
            if (onDisk)
                writeBytes(files.at(i));
            m_store->exec(QStringLiteral("insert into rel_sendungen_dateien (sendungen_id, "
                                         "dateiname, index_nr) values (?, ?, ?)"),
                {id, files.at(i), i});
        }
        // From here on the broadcast gets one row in each further table that verifyRowsGone()
        // counts. A new table that deletion has to clear needs a row here and a check there.
        Options own;
        own.schneiden = 1;
        setOptions(*m_store, id, own);
        m_store->exec(QStringLiteral("insert into relation_sendung_wishlist values (3, ?)"), {id});
        m_store->exec(QStringLiteral("insert into pdb_group_recording values (4, ?)"), {id});
        m_store->exec(QStringLiteral("insert into rel_cloud_lokale_sendung values (5, ?)"), {id});
        return id;
    }

    // The part number stored with the broadcast's (only) file row.
    int storedPartIndex(int id)
    {
        // Reads the first value of the result, so it suits only broadcasts with a single file row.
        return m_store
            ->scalar(
                QStringLiteral("select index_nr from rel_sendungen_dateien where sendungen_id = ?"),
                {id})
            .toInt();
    }

    // With `gone` false it expects exactly one row per table, which is what recorded() sets up.
    // File rows are left to the caller, as their number differs from test to test. A failed
    // comparison returns from this function only, so a caller with more to do must ask
    // QTest::currentTestFailed().
    void verifyRowsGone(int id, bool gone)
    {
        QCOMPARE(count(QStringLiteral("pdb_sendungen"), QStringLiteral("id"), id), gone ? 0 : 1);
        for (const QString &table :
            {QStringLiteral("pdb_recording_settings"), QStringLiteral("relation_sendung_wishlist"),
                QStringLiteral("pdb_group_recording")})
            QCOMPARE(count(table, QStringLiteral("sendungen_id"), id), gone ? 0 : 1);
        // Checked apart from the loop because this table names its broadcast column differently.
        QCOMPARE(count(QStringLiteral("rel_cloud_lokale_sendung"),
                     QStringLiteral("sendungen_lokal_id"), id),
            gone ? 0 : 1);
    }

    // A broadcast planned for now (on the injected clock) that the clock has just started.
    int startedByTheClock(const QString &name)
    {
        const int id = m_nextId++;
        // Each id gets a day of its own: id 7010 lands on 2030-06-01 plus 7010 days, which is
        // 2049-08-10. A 600-unit broadcast of one test therefore does not overlap with that of
        // another on the clock.
        const QDateTime now = QDateTime(QDate(2030, 6, 1), QTime(20, 0)).addDays(id);
        // Set before the broadcast is put on the clock, so that its planned start is exactly "now"
        // when OnTimer() looks. cleanup() takes the injected time back.
        ServiceClock::setNow(now);
        addBroadcast(*m_store, id,
            {{"channel_id", 77}, {"datum", stamp(now)}, {"dauer", 600}, {"status", 1},
                {"sendung_name", name}});
        Database::instance()->GetSendung(id)->StartTimer();
        // The timer does not run during the tests, so this single call is what starts the
        // broadcast.
        RecordingControl::instance()->OnTimer();
        return id;
    }

    // A broadcast planned for 2099, on the recording clock.
    int plannedOnTheClock(const QString &name)
    {
        // The start lies decades after the days startedByTheClock() uses, so the entry stays
        // waiting on the clock and a test can watch it being removed.
        const int id = m_nextId++;
        addBroadcast(*m_store, id,
            {{"datum", "2099-01-01T20:00:00"}, {"dauer", 60}, {"status", 1},
                {"sendung_name", name}});
        Database::instance()->GetSendung(id)->StartTimer();
        return id;
    }

    // Filled by startRecording(). Both pointers are borrowed from Database and owned elsewhere;
    // the engine goes away once a deletion has been worked off, so after that point only `id` and
    // `file` may be used.
    struct Running {
        int id = 0;
        cSendung *sendung = nullptr;
        cChannelPlayer *engine = nullptr;
        QString file;
    };

    // A recording the clock has started on a scripted engine (the test installs the factory),
    // with its one file on disk.
    void startRecording(const QString &name, Running &running)
    {
        // The result comes back through a reference because the QTest macros leave with a plain
        // return and so need a void function. They leave only this helper: a caller has to check
        // QTest::currentTestFailed() before it touches the pointers in `running`.
        running.id = startedByTheClock(name);
        running.sendung = Database::instance()->GetSendung(running.id);
        // The state changes only while events are processed, so this waits with the event loop
        // running instead of comparing once.
        QTRY_COMPARE(running.sendung->status, int(cSendung::RecordingNow));
        running.engine = Database::instance()->GetChannelPlayer(running.id);
        QVERIFY(running.engine);
        const QStringList files = running.sendung->GetPlaylist();
        QCOMPARE(files.size(), 1);
        running.file = files.first();
        // Puts known bytes at the planned path, so that the later check for a vanished file has a
        // file to lose.
        QVERIFY(writeBytes(running.file));
    }

    // The deleted recording's engine goes, and nothing of the recording is written back.
    void verifyEngineGoneAndNothingStored(int id)
    {
        // The engine is taken down through queued events, so its disappearance is waited for
        // rather than expected at once.
        QTRY_COMPARE(Database::instance()->GetChannelPlayer(id), nullptr);
        // Keeps the event loop running a little longer, so that a late write from the ended
        // recording would still arrive and show up as a row in the counts below.
        QTest::qWait(50);
        QCOMPARE(count(QStringLiteral("pdb_sendungen"), QStringLiteral("id"), id), 0);
        QCOMPARE(
            count(QStringLiteral("pdb_recording_settings"), QStringLiteral("sendungen_id"), id), 0);
    }

private Q_SLOTS:
    // The service port goes into the settings before the store is created from them. Station 77
    // and genres 5 and 6 are shared by the tests below, where they show up in file names as
    // Testradio, Jazz and Krimi.
    void initTestCase()
    {
        TestIniValues values;
        values.servicePort = m_service.port();
        m_store = std::make_unique<StoreInstance>(values);
        // With the timer running, broadcasts could start or stop between two checks; stopped, the
        // clock moves only when a test calls OnTimer().
        RecordingControl::instance()->timer()->stop();
        RecordingNotices::install(&m_notices);
        addStation(*m_store, 77, QStringLiteral("Testradio"), {QStringLiteral("ok:live")});
        m_store->exec(
            QStringLiteral("insert into define_sendung_genre (id, name) values (5, 'Jazz')"));
        m_store->exec(
            QStringLiteral("insert into define_sendung_genre (id, name) values (6, 'Krimi')"));
    }

    void init()
    {
        // The tests compare the complete list of titles, so a notice left over from an earlier
        // test would make the next one fail.
        m_notices.titles.clear();
        m_notices.texts.clear();
        // Takes back the folder that unusableFolderFallsBackForThisRecordingOnly() sets, even if
        // that test ended early.
        Database::instance()->SetDBSettings(QStringLiteral("AUFNAHME_ORDNER"), QString(), false);
    }

    // Runs after failed tests as well, so a time set by startedByTheClock() does not leak into the
    // next test.
    void cleanup() { ServiceClock::setNow(QDateTime()); }

    void cleanupTestCase() { resetModelSlots(); }

    // --- names ----------------------------------------------------------------------------------

    void names_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        // Serves both as a switch for adding a rule and as the expected result of
        // IsRegelmaessigeSendung(): 0 for no rule, 1 for every airing, 2 for a series.
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");

        // Two base broadcasts: this one has no sendung_id and is named by title and station, while
        // `krimi` has one and is named by headline, station and title. The rows below vary one or
        // the other.
        const QVariantMap manual {{"sendung_name", "Nachtmix"}, {"channel_id", 77}};
        QVariantMap jazz = manual;
        jazz["genre"] = 5;
        QVariantMap noStation = manual;
        noStation["channel_id"] = 0;
        const QVariantMap krimi {{"sendung_id", 900}, {"channel_id", 77},
            {"inhalt_headline", "Der Krimi"}, {"vorschau_darstellungsart", 0},
            {"sendung_name", "Hörspiel"}, {"genre", 6}, {"datum", "2013-05-01T20:00:00"}};
        // Takes the base map by value, so the overrides change a copy and the base stays the same
        // for the following rows.
        auto with = [](QVariantMap map, const QVariantMap &more) {
            for (auto it = more.begin(); it != more.end(); ++it)
                map[it.key()] = it.value();
            return map;
        };

        QTest::newRow("manual") << manual << 0 << 0 << 0 << "Nachtmix_Testradio_00.mp3";
        QTest::newRow("manual with a genre")
            << jazz << 0 << 0 << 0 << "Nachtmix_Testradio____Jazz_00.mp3";
        QTest::newRow("manual without station") << noStation << 0 << 0 << 0 << "Nachtmix_00.mp3";
        // The part number is padded to two digits but not cut to them: 9 gives 09, 10 stays 10 and
        // 100 takes three places.
        QTest::newRow("part 9") << manual << 0 << 9 << 0 << "Nachtmix_Testradio_09.mp3";
        QTest::newRow("part 10") << manual << 0 << 10 << 0 << "Nachtmix_Testradio_10.mp3";
        QTest::newRow("part 100") << manual << 0 << 100 << 0 << "Nachtmix_Testradio_100.mp3";
        QTest::newRow("WAV") << manual << 0 << 0 << 1 << "Nachtmix_Testradio_00.wav";
        // The blanks at both ends and the exclamation mark leave no trace, the inner blank becomes
        // an underscore and ß becomes ss.
        QTest::newRow("Große Reise") << with(noStation, {{"sendung_name", "  Große Reise! "}}) << 0
                                     << 0 << 0 << "Grosse_Reise_00.mp3";
        // Nothing of the title remains, so a single underscore stands in for it; together with the
        // suffix _00 this gives __00.
        QTest::newRow("only blanks and punctuation")
            << with(noStation, {{"sendung_name", " .-/ "}}) << 0 << 0 << 0 << "__00.mp3";
        // The leading dots and slashes vanish and the inner slash turns into an underscore, so the
        // title cannot add a path level of its own.
        QTest::newRow("a path as title stays in the folder")
            << with(noStation, {{"sendung_name", "../../etc/passwd"}}) << 0 << 0 << 0
            << "etc_passwd_00.mp3";
        // Headline, station and title are joined by two underscores and the genre is set off by
        // four; ö is written as oe.
        QTest::newRow("guide broadcast")
            << krimi << 0 << 0 << 0 << "Der_Krimi__Testradio__Hoerspiel____Krimi_00.mp3";
        // With a rule for every airing the subfolder is made of station and title, and the file
        // name starts with the day of the broadcast, which keeps the airings apart and in order.
        QTest::newRow("every airing of it")
            << krimi << 1 << 0 << 0
            << "Testradio__Hoerspiel/2013_05_01_Der_Krimi__Testradio__Hoerspiel____Krimi_00.mp3";
        // A series uses its headline as the folder, and the episode number is padded to the width
        // of the total: 3 of 12 gives 03, 3 of 9 gives 3, 3 of 120 gives 003.
        QTest::newRow("series part 3 of 12")
            << with(krimi, {{"vorschau_anzahlteile", 12}, {"vorschau_aktuellerteil", 3}}) << 2 << 0
            << 0 << "Der_Krimi/03_Der_Krimi__Testradio__Hoerspiel____Krimi_00.mp3";
        QTest::newRow("series part 3 of 9")
            << with(krimi, {{"vorschau_anzahlteile", 9}, {"vorschau_aktuellerteil", 3}}) << 2 << 0
            << 0 << "Der_Krimi/3_Der_Krimi__Testradio__Hoerspiel____Krimi_00.mp3";
        QTest::newRow("series part 3 of 120")
            << with(krimi, {{"vorschau_anzahlteile", 120}, {"vorschau_aktuellerteil", 3}}) << 2 << 0
            << 0 << "Der_Krimi/003_Der_Krimi__Testradio__Hoerspiel____Krimi_00.mp3";
        // Also shows that folder and file name are cleaned differently. In the file name each
        // quote and blank leaves its own underscore (Der__Krimi_), while the folder name folds
        // them together and drops the last one (Der_Krimi).
        QTest::newRow("series part 0 counts as 1")
            << with(krimi,
                   {{"vorschau_anzahlteile", 12}, {"vorschau_aktuellerteil", 0},
                       {"inhalt_headline", "Der \"Krimi\""}})
            << 2 << 0 << 0 << "Der_Krimi/01_Der__Krimi___Testradio__Hoerspiel____Krimi_00.mp3";
        // Values 1 to 3 of vorschau_darstellungsart leave station and title out of the name and
        // use performer, place or year instead, even though those two fields are still set.
        QTest::newRow("performer and year")
            << with(krimi,
                   {{"vorschau_darstellungsart", 1}, {"inhalt_headline", "Song"},
                       {"inhalt_interpret", "Band"}, {"inhalt_jahr", "1999"}})
            << 0 << 0 << 0 << "Song__Band____1999___Krimi_00.mp3";
        // The headline "Der Krimi" is still in the fields here, but with value 2 the performer
        // takes its place at the front.
        QTest::newRow("performer as headline, place and year")
            << with(krimi,
                   {{"vorschau_darstellungsart", 2}, {"inhalt_interpret", "Band"},
                       {"inhalt_wo", "Wien"}, {"inhalt_jahr", "1999"}})
            << 0 << 0 << 0 << "Band__Wien__1999____Krimi_00.mp3";
        QTest::newRow("performer and place")
            << with(krimi,
                   {{"vorschau_darstellungsart", 3}, {"inhalt_headline", "Song"},
                       {"inhalt_interpret", "Band"}, {"inhalt_wo", "Wien"}})
            << 0 << 0 << 0 << "Song__Band____Wien___Krimi_00.mp3";
    }
    // Loads the broadcast from its row, then sets part and format on the object only, as a running
    // recording would have them. CreateFileName() is expected to return the path, create its
    // folder and store the file row, but not leave a file behind.
    void names()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(int, group);
        QFETCH(int, part);
        QFETCH(int, format);
        QFETCH(QString, expected);
        const int id = m_nextId++;
        QVariantMap columns = fields;
        columns["status"] = 1;
        // Only a fallback: `krimi` brings its own date, which the expected name of the
        // every-airing row contains.
        if (!columns.contains("datum"))
            columns["datum"] = "2030-01-01T20:00:00";
        addBroadcast(*m_store, id, columns);
        // The rule id is derived from the broadcast id, 7900 for broadcast 7000 for instance, so
        // each rule holds just the one broadcast.
        if (group) {
            // A rule of its own kind: a series when the broadcast has parts.
            QVERIFY(m_store->exec(
                QStringLiteral("insert into pdb_group_recording values (?, ?)"), {900 + id, id}));
        }
        cSendung s;
        QVERIFY(s.Load(id));
        s.m_partIndex = part;
        s.m_settings.aufnahme_format = format;
        QCOMPARE(s.IsRegelmaessigeSendung(), group);
        const QString path = s.CreateFileName(Database::instance()->GetChannel(s.channel_id));
        QCOMPARE(path, folder() + expected);
        QVERIFY(QFileInfo(path).dir().exists());
        QVERIFY(!QFileInfo::exists(path)); // only tried, not left behind
        QCOMPARE(fileRows(*m_store, id), QStringList {path});
        QCOMPARE(storedPartIndex(id), part);
    }

    // Someone who may write in the recordings folder put a link (or a file) where the folder of
    // a rule's recordings would be made: it is never followed; the recording goes into the
    // recordings folder itself and the user is told once.
    void linkInPlaceOfASubfolderIsNotFollowed_data()
    {
        QTest::addColumn<QString>("planted");
        // The number of parts chooses the kind of rule: 0 makes it one for every airing, 4 makes
        // it a series. The two kinds want different subfolders.
        QTest::addColumn<int>("parts");
        QTest::newRow("every airing, link to a folder elsewhere") << "folder" << 0;
        QTest::newRow("every airing, dangling link") << "dangling" << 0;
        QTest::newRow("series, link to a folder elsewhere") << "folder" << 4;
        QTest::newRow("series, a file") << "file" << 4;
    }
    void linkInPlaceOfASubfolderIsNotFollowed()
    {
        QFETCH(QString, planted);
        QFETCH(int, parts);
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const int id = m_nextId++;
        // Consists of letters and digits only, so cleaning leaves it unchanged and the test can
        // work out the subfolder's name itself.
        const QString name = QStringLiteral("Umweg%1").arg(id);
        addBroadcast(*m_store, id,
            {{"sendung_id", 901}, {"inhalt_headline", name}, {"vorschau_darstellungsart", 0},
                {"sendung_name", name}, {"datum", "2030-01-01T20:00:00"}, {"status", 1},
                {"vorschau_anzahlteile", parts}, {"vorschau_aktuellerteil", 1}});
        QVERIFY(m_store->exec(
            QStringLiteral("insert into pdb_group_recording values (?, ?)"), {900 + id, id}));
        // This must be exactly the folder CreateFileName() would choose, or the planted item would
        // not be in the way. For id 7050 it is Umweg7050 for the series and Testradio__Umweg7050
        // for every airing.
        const QString place = folder() + (parts > 0 ? name : QStringLiteral("Testradio__") + name);
        // The recordings folder may not exist yet when this test runs alone, and neither a link
        // nor a file can be made in a missing folder.
        QDir().mkpath(folder());
        if (planted == "folder") {
            QVERIFY(QFile::link(elsewhere.path(), place));
        } else if (planted == "dangling") {
            QVERIFY(QFile::link(elsewhere.filePath("nowhere"), place));
        } else {
            QVERIFY(writeBytes(place, 1));
        }
        cSendung s;
        QVERIFY(s.Load(id));
        cChannel *station = Database::instance()->GetChannel(77);
        const QString path = s.CreateFileName(station);
        // absolutePath() has no slash at its end while folder() has one, hence the added
        // character.
        QCOMPARE(QFileInfo(path).absolutePath() + '/', folder());
        QVERIFY2(QFileInfo(path).fileName().contains(name), qPrintable(path));
        // A followed link would have left a file or folder in the target; the empty listing shows
        // that nothing went through it.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList());
        QCOMPARE(m_notices.titles, QStringList("TEXT_POPUP_FOLDER_IS_LINK_TITEL"));
        // The next part asks again and is told nothing more.
        ++s.m_partIndex;
        QCOMPARE(QFileInfo(s.CreateFileName(station)).absolutePath() + '/', folder());
        QCOMPARE(m_notices.titles.size(), 1);
        // Removes the link itself, not what it points to, so the temporary folder can still be
        // cleaned up by its owner.
        QVERIFY(QFile::remove(place));
    }

    // Two kinds of taken name are planted: a real file at _00 and a dangling link at _01.
    // QFileInfo::exists() is false for the link, so a check by existence alone would hand out _01
    // and the writer would go through the link. The name moves on to _02, while the part number in
    // the row and in the object stays 0.
    void takenNameMovesOnButKeepsThePartNumber()
    {
        const int id = m_nextId++;
        addBroadcast(*m_store, id, {{"sendung_name", "Belegt"}, {"status", 1}});
        QVERIFY(writeBytes(folder() + "Belegt_00.mp3"));
        QVERIFY(QFile::link(folder() + "nowhere", folder() + "Belegt_01.mp3"));
        cSendung s;
        QVERIFY(s.Load(id));
        const QString path = s.CreateFileName(nullptr);
        QCOMPARE(path, folder() + "Belegt_02.mp3");
        QCOMPARE(storedPartIndex(id), 0);
        QCOMPARE(s.m_partIndex, 0);
    }

    void unusableFolderFallsBackForThisRecordingOnly()
    {
        // An unmounted disk: the folder lies below something that is no folder.
        const QString blocker = QDir::temp().filePath(
            QStringLiteral("velmora-blocker-%1").arg(QCoreApplication::applicationPid()));
        // A plain file in the middle of the path makes creating the folder fail for any user, root
        // included, which taking away permissions would not do.
        QVERIFY(writeBytes(blocker, 10));
        const QString unusable = blocker + QStringLiteral("/Aufnahmen/");
        Database::instance()->SetDBSettings(QStringLiteral("AUFNAHME_ORDNER"), unusable, false);
        const int id = m_nextId++;
        addBroadcast(*m_store, id, {{"sendung_name", "Ausweich"}, {"status", 1}});
        cSendung s;
        QVERIFY(s.Load(id));
        const QString path = s.CreateFileName(nullptr);
        const QString fallback = PlayerHelpers::defaultFolder(PlayerHelpers::RecordingPath);
        QCOMPARE(path, fallback + QStringLiteral("Ausweich_00.mp3"));
        // The setting keeps the unusable folder, so a later recording tries it again once the disk
        // is back. Only this path went to the default folder.
        QCOMPARE(Database::instance()->GetDBSettings(QStringLiteral("AUFNAHME_ORDNER"), false),
            unusable);
        QCOMPARE(m_notices.titles,
            QStringList {QStringLiteral("TEXT_POPUP_RECORDING_FOLDER_FALLBACK_TITEL")});
        QFile::remove(blocker);
    }

    void openedFilesEachHaveOneRow()
    {
        const int id = m_nextId++;
        addBroadcast(*m_store, id, {{"sendung_name", "Wechsel"}, {"status", 3}});
        cSendung s;
        QVERIFY(s.Load(id));
        // Set by hand to stand for a part switch under way; opening a file is what has to end it.
        s.m_partSwitchPending = true;
        // Already stores a row for the .mp3 name. OnFileOpened() then has to replace that row, not
        // add to it, when the writer reports the .aac name.
        const QString planned = s.CreateFileName(nullptr);
        const QString aac = folder() + QStringLiteral("Wechsel_00.aac");
        // AAC packets went to their own name: the planned one was never written.
        s.OnFileOpened(aac);
        QVERIFY(!s.m_partSwitchPending);
        QCOMPARE(fileRows(*m_store, id), QStringList {aac});
        // The same file reported again changes nothing.
        s.OnFileOpened(aac);
        QCOMPARE(fileRows(*m_store, id), QStringList {aac});
        // After a reconnect in the other codec a second file of the same part begins.
        QVERIFY(writeBytes(aac));
        // The .aac file is on disk by now, unlike the planned file before it, so its row has to
        // stay and the new file gets a second one. Both rows carry part number 0 because the part
        // has not changed.
        const QString again = folder() + QStringLiteral("Wechsel_00_1.mp3");
        s.OnFileOpened(again);
        QCOMPARE(fileRows(*m_store, id), (QStringList {aac, again}));
        QCOMPARE(m_store->column(QStringLiteral("select index_nr from rel_sendungen_dateien where "
                                                "sendungen_id = ?"),
                     {id}),
            (QVariantList {0, 0}));
        // The planned name itself needs no change.
        cSendung other;
        // A second object whose planned path equals the opened one. The planned name has no row
        // any more, and reporting it must not bring one back: the list stays at the two files.
        QVERIFY(other.Load(id));
        other.m_partPath = planned;
        other.OnFileOpened(planned);
        QCOMPARE(fileRows(*m_store, id), (QStringList {aac, again}));
        QFile::remove(aac);
    }

    // A recording whose writer never closed its files (the program was killed while it ran):
    // marked incomplete, it counts as recorded with what its files hold, not its planned length.
    void incompleteRecordingKeepsTheSecondsItsFilesHold()
    {
        // Builds four parts: a cut MP3, a whole AAC file, a WAV file with an unfinished header and
        // a name without a file. Together they hold at most about seven seconds against a planned
        // length of 181, so a result taken from the plan is easy to tell from a measured one.
        const EncodedAudio mp3 = AudioFixtures::encodeMp3(3.3);
        const EncodedAudio aac = AudioFixtures::encodeAdts(2.0);
        QVERIFY(mp3.ok && aac.ok);
        const int id = m_nextId++;
        addBroadcast(*m_store, id,
            {{"channel_id", 77}, {"datum", "2030-01-01T20:00:00"}, {"dauer", 181}, {"status", 3},
                {"sendung_name", "Abgebrochen"}});
        // The first part with a tag before its frames and its last frame cut off in the middle.
        const int last = int(mp3.packetSizes.size()) - 1;
        const QByteArray cut = AudioFixtures::id3Tag() +
            mp3.bytes.left(mp3.offsetOf(last) + mp3.packetSizes.at(last) / 2);
        // A WAV part whose header still holds the sizes of its opening.
        QByteArray wav = AudioFixtures::wav(1.5, 44100, 2, true);
        // In a plain 44-byte WAV header the RIFF size is at offset 4 and the size of the sound
        // data at offset 40. A writer fills them in when it closes the file; with both at 0 the
        // length can only come from the size of the file itself.
        qToLittleEndian<quint32>(0, reinterpret_cast<uchar *>(wav.data()) + 4);
        qToLittleEndian<quint32>(0, reinterpret_cast<uchar *>(wav.data()) + 40);
        const QStringList files {folder() + "Abgebrochen_00.mp3", folder() + "Abgebrochen_01.aac",
            folder() + "Abgebrochen_02.wav", folder() + "Abgebrochen_03.mp3"};
        QVERIFY(AudioFixtures::writeFile(files.at(0), cut));
        QVERIFY(AudioFixtures::writeFile(files.at(1), aac.bytes));
        QVERIFY(AudioFixtures::writeFile(files.at(2), wav));
        // The last part was named but never written.
        for (int i = 0; i < files.size(); ++i)
            QVERIFY(m_store->exec(QStringLiteral("insert into rel_sendungen_dateien (sendungen_id, "
                                                 "dateiname, index_nr) values (?, ?, ?)"),
                {id, files.at(i), i}));
        // Whole MP3 packets times frames per packet over the sample rate, plus the AAC frames over
        // theirs, plus 1.5 seconds of WAV; the missing file adds nothing. The sum is cut to whole
        // seconds once, at the end: parts of 3.6, 2.5 and 1.5 seconds would give 7, not 3 + 2 + 1
        // = 6.
        const double held = double(last) * mp3.framesPerPacket / mp3.sampleRate +
            double(aac.decodedFrames()) / aac.sampleRate + 1.5;

        cSendung s;
        QVERIFY(s.LoadData(cSendung::ModeLocal, id));
        s.MarkRecordingIncomplete();
        QCOMPARE(s.status, int(cSendung::Recorded));
        // Object and row are both checked, because either could keep the planned length while the
        // other is right.
        QCOMPARE(s.dauer, int(held));
        QCOMPARE(
            m_store->scalar(QStringLiteral("select status from pdb_sendungen where id = ?"), {id})
                .toInt(),
            int(cSendung::Recorded));
        QCOMPARE(
            m_store->scalar(QStringLiteral("select dauer from pdb_sendungen where id = ?"), {id})
                .toInt(),
            int(held));
        for (const QString &file : files)
            QFile::remove(file);
    }

    // Files that are no recording of the writer's hold no seconds, and cost no more than a look.
    void filesWithoutSoundHoldNoSeconds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The length 20 is given because the literal contains zero bytes, at which it would
        // otherwise end. The chunk claims 0xffffffff bytes but only 64 follow, so a reader has to
        // hold the claim against the real file size before it skips or allocates.
        QByteArray hugeChunk("RIFF\0\0\0\0WAVELIST\xff\xff\xff\xff", 20);
        hugeChunk += QByteArray(64, '\0');
        // There are 800 bytes of sound data but no format chunk before them, so there is no byte
        // rate by which to turn them into seconds.
        QByteArray noFormat("RIFF\0\0\0\0WAVEdata\0\0\0\0", 20);
        noFormat += QByteArray(800, '\1');
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("no sound at all, only words\n").repeated(100);
        QTest::newRow("WAV chunk claiming 4 GiB") << hugeChunk;
        QTest::newRow("WAV without format") << noFormat;
        QTest::newRow("ID3 tag and nothing else") << AudioFixtures::id3Tag();
    }
    void filesWithoutSoundHoldNoSeconds()
    {
        QFETCH(QByteArray, bytes);
        const QString file = folder() + QStringLiteral("KeinTon.bin");
        QVERIFY(AudioFixtures::writeFile(file, bytes));
        QCOMPARE(cSendung::audioSeconds(file), 0);
        QFile::remove(file);
        // The file is gone by now: a missing file counts as 0 seconds, just like an unreadable
        // one.
        QCOMPARE(cSendung::audioSeconds(file), 0);
    }

    // --- protection -----------------------------------------------------------------------------

    void protection_data()
    {
        // The state before the click, not the wanted one: DoSchuetzen() turns it round, so true
        // ends with 0 stored and false with 1.
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("notice");
        QTest::newRow("protected: unprotect") << true << 0 << "TEXT_POPUP_PROTECT_OFF_TITEL";
        QTest::newRow("unprotected: protect") << false << 1 << "TEXT_POPUP_PROTECT_ON_TITEL";
    }
    void protection()
    {
        QFETCH(bool, flag);
        QFETCH(int, stored);
        QFETCH(QString, notice);
        const int id = recorded({});
        // Written before the object is fetched, so that the object starts out with the state the
        // test row describes.
        m_store->exec(QStringLiteral("update pdb_sendungen set geschuetzt = ? where id = ?"),
            {flag ? 1 : 0, id});
        cSendung *s = Database::instance()->GetSendung(id);
        // The action deletes itself when it is done. QPointer turns null at that moment, which the
        // last check waits for with the event loop running; a plain pointer would be left
        // dangling.
        QPointer<deleteSendung> action(new deleteSendung(s, nullptr));
        action->DoSchuetzen(flag);
        QCOMPARE(s->geschuetzt, stored);
        QCOMPARE(
            m_store
                ->scalar(QStringLiteral("select geschuetzt from pdb_sendungen where id = ?"), {id})
                .toInt(),
            stored);
        QCOMPARE(m_notices.titles, QStringList {notice});
        QTRY_VERIFY(action.isNull());
    }

    // No row has this id, so the update finds nothing to change and the call returns false. The
    // field on the object is 1 all the same, so callers have to go by the return value.
    void protectingAMissingRowFails()
    {
        cSendung gone;
        gone.id = 999999;
        QVERIFY(!gone.SchuetzeAufnahme(false));
        QCOMPARE(gone.geschuetzt, 1);
    }

    // Without a broadcast none of the three actions shows a notice or ends the object. The short
    // wait gives a queued self-deletion the chance to happen before the pointer is checked, and
    // the test then deletes the object itself.
    void actionWithoutItemDoesNothing()
    {
        QPointer<deleteSendung> action(new deleteSendung(nullptr, nullptr));
        action->DoDelete();
        action->DoSchuetzen(true);
        action->DoRecording();
        QTest::qWait(20);
        QVERIFY(action);
        QVERIFY(m_notices.titles.isEmpty());
        delete action.data();
    }

    // --- deletion -------------------------------------------------------------------------------

    void deletion_data()
    {
        // Rows differ in what deletion meets: files present, files already gone, no file rows at
        // all, or the protection flag set. None of them keeps the recording: a file that is
        // already missing counts as deleted, and the flag does not hold back a deletion the user
        // asks for.
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<bool>("isProtected");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("finished with two parts") << 2 << true << false << true;
        QTest::newRow("files removed by hand") << 2 << false << false << true;
        QTest::newRow("empty file list") << 0 << true << false << true;
        QTest::newRow("protected") << 1 << true << true << true;
    }
    void deletion()
    {
        QFETCH(int, files);
        QFETCH(bool, onDisk);
        QFETCH(bool, isProtected);
        QFETCH(bool, deleted);
        QStringList paths;
        // The counter is read before recorded() takes the same value from it, so the file names
        // carry the id the recording is about to get, Fertig_7060_00.mp3 for id 7060 for instance.
        for (int i = 0; i < files; ++i)
            paths << folder() + QStringLiteral("Fertig_%1_0%2.mp3").arg(m_nextId).arg(i);
        const int id = recorded(paths, onDisk);
        if (isProtected)
            m_store->exec(
                QStringLiteral("update pdb_sendungen set geschuetzt = 1 where id = ?"), {id});
        cSendung *s = Database::instance()->GetSendung(id);
        auto *action = new deleteSendung(s, nullptr);
        action->DoDelete();
        for (const QString &path : paths)
            QVERIFY(!QFileInfo::exists(path));
        verifyRowsGone(id, deleted);
        QVERIFY(fileRows(*m_store, id).isEmpty());
        QCOMPARE(m_notices.titles, QStringList {QStringLiteral("TEXT_POPUP_DELETE_OK_TITEL")});
        // The store forgets the object; the next look-up finds nothing.
        QCOMPARE(Database::instance()->GetSendung(id), nullptr);
    }

    // Each file row goes only together with its file. Part 00 is deleted and loses its row; part
    // 01 cannot be deleted, so its row and all rows of the broadcast stay and a later attempt
    // still knows what is left to remove.
    void undeletableFileKeepsItsRow()
    {
        const QString gone = folder() + QStringLiteral("Teil_00.mp3");
        // Tests run as root: a non-empty folder is what cannot be removed as a file.
        const QString stuck = folder() + QStringLiteral("Teil_01.mp3");
        // Writing a file below it makes the .mp3 path a folder with content, which QFile::remove()
        // refuses.
        QVERIFY(writeBytes(stuck + QStringLiteral("/inside")));
        const int id = recorded({gone});
        m_store->exec(
            QStringLiteral("insert into rel_sendungen_dateien values (?, ?, 1)"), {id, stuck});
        QVERIFY(writeBytes(gone));
        cSendung *s = Database::instance()->GetSendung(id);
        auto *action = new deleteSendung(s, nullptr);
        action->DoDelete();
        QCOMPARE(m_notices.titles, QStringList {QStringLiteral("TEXT_POPUP_DELETE_FAIL_TITEL")});
        QVERIFY(!QFileInfo::exists(gone));
        QVERIFY(QFileInfo::exists(stuck + QStringLiteral("/inside")));
        QCOMPARE(fileRows(*m_store, id), QStringList {stuck});
        verifyRowsGone(id, false);
    }

    void linkGoesAsALinkNeverItsTarget()
    {
        const QString target = QDir::temp().filePath(
            QStringLiteral("velmora-target-%1.mp3").arg(QCoreApplication::applicationPid()));
        QVERIFY(writeBytes(target));
        const QString link = folder() + QStringLiteral("Verweis_00.mp3");
        QVERIFY(QFile::link(target, link));
        // Nothing is written for this recording, because the link already stands at the path and
        // writing would go through it into the target.
        const int id = recorded({link}, false);
        QVERIFY(Database::instance()->GetSendung(id)->DeleteRecording());
        // isSymLink() looks at the link itself, whereas exists() follows it and would also report
        // a leftover link with a lost target as gone.
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(target));
        QFile::remove(target);
    }

    void deletingAPlannedItemTakesItOffTheClock()
    {
        const int id = plannedOnTheClock(QStringLiteral("P"));
        cSendung *s = Database::instance()->GetSendung(id);
        QVERIFY(ids(RecordingControl::instance()->startEntries()).contains(id));
        QVERIFY(s->DeleteRecording());
        QVERIFY(!ids(RecordingControl::instance()->startEntries()).contains(id));
    }

    // The worker loads an object of its own and deletes through that. The rows are gone as soon as
    // it returns, but the clock belongs to the GUI thread, so its entry is removed by a queued
    // call.
    void deletionOnTheMaintenanceThreadQueuesTheClock()
    {
        const int id = plannedOnTheClock(QStringLiteral("Q"));
        bool result = false;
        std::unique_ptr<QThread> worker(QThread::create([&result, id] {
            cSendung own;
            own.Load(id);
            result = own.DeleteRecording();
        }));
        worker->start();
        // Blocks without running events, which keeps the queued call pending for the check below.
        // It also ensures that the worker has finished with `result`, which it holds by reference,
        // before that is read.
        QVERIFY(worker->wait(10000));
        QVERIFY(result);
        QCOMPARE(count(QStringLiteral("pdb_sendungen"), QStringLiteral("id"), id), 0);
        // Queued to the GUI thread: still there until its events run.
        QVERIFY(ids(RecordingControl::instance()->startEntries()).contains(id));
        QTRY_VERIFY(!ids(RecordingControl::instance()->startEntries()).contains(id));
    }

    void deletingARunningRecordingStopsItFirstAndStoresNothingAfter()
    {
        // The factory is installed before the recording starts, because the clock creates the
        // engine through it, and it stays in place until the test ends.
        EngineFactoryScope engines([] { return new ScriptedChannelPlayer(true); });
        Running running;
        startRecording(QStringLiteral("Laufend"), running);
        if (QTest::currentTestFailed())
            return;
        cChannelPlayer *engine = running.engine;
        QVERIFY(engine->streamPlayer()->m_recording);

        QVERIFY(running.sendung->DeleteRecording());
        // The engine may still be read here because it is only taken down once events run, which
        // happens in the check further below.
        QVERIFY(!engine->streamPlayer()->m_recording); // stopped before the files went
        QVERIFY(!QFileInfo::exists(running.file));
        verifyEngineGoneAndNothingStored(running.id);
        if (QTest::currentTestFailed())
            return;
        // The started recording had an entry for its end as well; if it stayed, the clock would
        // later try to stop a broadcast that no longer exists.
        QVERIFY(RecordingControl::instance()->stopEntries().isEmpty());
    }

    // The engine ends the recording in its own thread (its stream ended) just before the user
    // deletes it: the deletion finds the engine without its broadcast, and the stop that
    // reaches the broadcast afterwards stores nothing for the rows that went.
    void deletingARecordingTheEngineHasJustEndedStoresNothing()
    {
        EngineFactoryScope engines([] { return new ScriptedChannelPlayer(true); });
        Running running;
        startRecording(QStringLiteral("Endet"), running);
        if (QTest::currentTestFailed())
            return;
        const int id = running.id;
        cChannelPlayer *engine = running.engine;
        // Confirms the link from engine to broadcast before the test waits for it to be cut;
        // otherwise the loop below could end at once without proving anything.
        QVERIFY(engine->m_sendung.load() == running.sendung);

        // Queued with the engine as context, so the stop runs in the engine's own thread and not
        // here.
        QMetaObject::invokeMethod(
            engine, [engine] { engine->streamPlayer()->StopRecording(); }, Qt::QueuedConnection);
        // This thread's events do not run meanwhile: the stop's bookkeeping waits for them.
        QDeadlineTimer deadline(10000);
        // Polls with a plain sleep because the QTRY macros process events, and that would let the
        // pending bookkeeping run before the deletion. The deadline keeps a stop that never comes
        // from hanging the test.
        while (engine->m_sendung.load() && !deadline.hasExpired())
            QThread::msleep(5);
        QVERIFY(!engine->m_sendung.load());
        // This is the state the test is after: the engine is still registered for the id but has
        // already let go of its broadcast, so the deletion cannot rely on that link.
        QCOMPARE(Database::instance()->GetChannelPlayer(id), engine);

        QVERIFY(running.sendung->DeleteRecording());
        QVERIFY(!QFileInfo::exists(running.file));
        verifyEngineGoneAndNothingStored(id);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(fileRows(*m_store, id).isEmpty());
    }

    void deletingAConnectingItemEndsTheAttempt()
    {
        EngineFactoryScope engines([] { return new SilentChannelPlayer(true); });
        const int id = startedByTheClock(QStringLiteral("Verbindet"));
        cSendung *s = Database::instance()->GetSendung(id);
        // An engine exists already, though no recording is running on it: it is still waiting for
        // its stream.
        QVERIFY(Database::instance()->GetChannelPlayer(id));

        // The maintenance thread deletes it with an object of its own.
        std::unique_ptr<QThread> worker(QThread::create([id] {
            // This object shares only the id with `s`, so whatever ends the attempt has to find
            // the engine by that id.
            cSendung own;
            own.Load(id);
            own.DeleteRecording();
        }));
        worker->start();
        QVERIFY(worker->wait(10000));
        QTRY_COMPARE(Database::instance()->GetChannelPlayer(id), nullptr);
        // The stream starting just then records nothing.
        s->WaitForReadyForRecording(0);
        // `s` still exists although its rows are gone. Being told that the stream is ready must
        // neither open an output nor store a file row.
        QVERIFY(!s->m_outputDevice);
        QVERIFY(fileRows(*m_store, id).isEmpty());
        QCOMPARE(count(QStringLiteral("pdb_sendungen"), QStringLiteral("id"), id), 0);
        // One engine was made for the whole test, so the ended attempt was not followed by a new
        // one.
        QCOMPARE(engines.made(), 1);
    }

    // Deleting a cloud recording asks the service to remove it and touches nothing here: not
    // its row, nor a local recording that happens to have the same id, nor that one's files.
    void cloudItemIsNotDeletedHere()
    {
        RecordedCloudNotices notices;
        CloudNotices::install(&notices);
        // `notices` is a local object, and the QTest macros can leave this function early. The
        // guard is declared after it and so runs first, which ensures that no pointer to a
        // destroyed object stays installed.
        const auto uninstall = qScopeGuard([] { CloudNotices::install(nullptr); });
        // Fixed so that it can be looked for in the request as <id>12</id>. The local recording
        // gets the same id on purpose, so a deletion that mixes up the two tables would hit it.
        const int id = 12;
        const QString file = folder() + QStringLiteral("Geteilt_00.mp3");
        QCOMPARE(recorded({file}, true, id), id);
        QVERIFY(m_store->exec(
            QStringLiteral("insert into pdb_cloud_recordings (id, status) values (?, 4)"), {id}));
        cSendung *cloud = Database::instance()->GetCloudSendung(id);
        QVERIFY(cloud && cloud->m_isCloud);
        // The service refuses, so nothing comes back to change the lists afterwards.
        m_service.onRequest(QStringLiteral("removeRecording"),
            ServiceAnswer::xml("<?xml version=\"1.0\"?><r><status>1</status></r>"));

        // False here means that nothing was deleted on this side; the request to the service is
        // still on its way.
        QVERIFY(!cloud->DeleteRecording());
        // Used twice, straight after the call and again after the answer, because either step
        // could wrongly touch local data. A failed check leaves only the lambda, hence the
        // question for currentTestFailed() after the first use.
        const auto nothingGone = [&] {
            QCOMPARE(count(QStringLiteral("pdb_cloud_recordings"), QStringLiteral("id"), id), 1);
            verifyRowsGone(id, false);
            QCOMPARE(fileRows(*m_store, id), QStringList {file});
            QVERIFY(QFile::exists(file));
        };
        nothingGone();
        if (QTest::currentTestFailed())
            return;
        // The request reaches the service, whose answer is shown.
        QTRY_COMPARE_WITH_TIMEOUT(notices.calls.size(), 1, 10000);
        // Exactly one request may have gone out, and it has to name the cloud recording's id; the
        // notice checked after it carries the refusal status 1 from the answer.
        const QList<ServiceRequest> sent = m_service.requests(QStringLiteral("removeRecording"));
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.first().document.contains("<id>12</id>"), sent.first().document.constData());
        QVERIFY2(notices.calls.first().startsWith(QStringLiteral("popup 1 ")),
            qPrintable(notices.calls.first()));
        nothingGone();
    }
};

VELMORA_TEST_MAIN(RecordingFilesTest)
#include "tst_recordingfiles.moc"

/*
 * Tests the hover menu that BroadcastHoverWidget shows for a broadcast: which entries a status
 * yields and what each action does. A test creates rows with broadcast() and file(), opens a menu
 * with menu(), then clicks an entry or calls its slot. Effects are read from the database, from
 * popups, from the clock or from recorders: host->calls lists what the menu asked of its
 * surroundings, and urls->opened the addresses it opened. Ids count up for the whole run, so rows
 * of different tests never share one.
 */
#include "RowMenuTestKit.h"
#include "TestMain.h"

#include "core/PlayerHelpers.h"
#include "dialogs/BroadcastHoverWidget.h"
#include "dialogs/NewCategory.h"
#include "dialogs/RecommendStation.h"
#include "recording/RecordingControl.h"
#include "recording/deleteSendung.h"
#include "store/Database.h"
#include "widgets/RecordingNoticesPopups.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace velmora::test;

namespace
{

constexpr int kListBackground = 36;
constexpr int kListBase = 238;
constexpr int kMainBackground = 190;
constexpr int kMainBase = 237;

// Collects the ids whose start is on the clock, so a test can check that an item was added or
// taken off.
QList<int> clockIds()
{
    QList<int> ids;
    for (const auto &entry : RecordingControl::instance()->startEntries())
        ids << entry.id;
    return ids;
}

} // namespace

class BroadcastMenuTest : public RowMenuTestCase
{
    Q_OBJECT

    RecordingNoticesPopups notices;
    // The directory is removed together with this object. It is also set as the recording folder,
    // so the test recordings stay out of a real one.
    QTemporaryDir folder;
    int nextId = 100;

    // A broadcast row; returns its id.
    int broadcast(
        int status, const QString &homepage = QString(), int protectedFlag = 0, int guideId = 777)
    {
        // The start in 2099 keeps the row in the future. A guide id of 0 makes it a manual
        // recording, which regularToggle() depends on; the default 777 makes it one from the
        // guide.
        const int id = nextId++;
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into pdb_sendungen (id, sendung_id, channel_id, datum, dauer, "
                           "sendung_name, status, homepage, geschuetzt) values (%1, %2, 3, "
                           "'2099-05-01T20:15:00', 600, 'Hörspiel', %3, '%4', %5)")
                .arg(id)
                .arg(guideId)
                .arg(status)
                .arg(homepage)
                .arg(protectedFlag));
        return id;
    }
    // A file of a finished recording; returns its path.
    QString file(int id, int index)
    {
        // The name is built from both numbers, so broadcast 105 with index 0 gets r105_0.mp3 and
        // two recordings cannot share a file.
        const QString path = folder.filePath(QStringLiteral("r%1_%2.mp3").arg(id).arg(index));
        QFile out(path);
        // A real file is written, because the delete test checks the disk as well as the table.
        if (out.open(QIODevice::WriteOnly))
            out.write("ID3");
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into rel_sendungen_dateien (sendungen_id, dateiname, index_nr) "
                           "values (%1, '%2', %3)")
                .arg(id)
                .arg(path)
                .arg(index));
        return path;
    }
    static bool rowExists(int id) { return broadcastColumn(id, "id") == id; }

    QPointer<BroadcastHoverWidget> menu(int id, bool main = false)
    {
        // The main variant is built with the broadcast's own id, the list variant with 3, the
        // channel_id that broadcast() writes. That 3 comes back in the "detail 3 0" call expected
        // by details().
        auto *m = new BroadcastHoverWidget(main ? id : 3, kit->popupParent);
        // Both variants pass the broadcast id to init(), and show() follows once the entries
        // exist. The QPointer lets a test delete the menu early without leaving a dangling
        // pointer.
        m->init(QPoint(0, 0), main ? kMainBackground : kListBackground,
            main ? kMainBase : kListBase, id);
        m->show();
        return m;
    }

    void prepareRun() override
    {
        QVERIFY(folder.isValid());
        // The setting is also what folderOpensWhereTheFilesAre() falls back on for a recording
        // without files.
        ServiceTestEnvironment::setSetting(QStringLiteral("AUFNAHME_ORDNER"), folder.path());
        RecordingNotices::install(&notices);
    }
    // The installed pointer refers to a member of this object, so it is taken back at the end of
    // the run, before the member is destroyed.
    void finishRun() override { RecordingNotices::install(nullptr); }

private Q_SLOTS:
    void entriesFollowTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("protectedFlag");
        QTest::addColumn<bool>("regularItem");
        QTest::addColumn<QString>("homepage");
        QTest::addColumn<QStringList>("entries");

        const QString home = QStringLiteral("https://example.org/s");
        // The texts built here are compared with what describeAll() reports, including the order
        // of the entries in each list.
        const QString det = fullEntry("TEXT_OPTIONS_DET", "TEXT_OPTIONS_TOOL_DET", 29, 5, 147);
        const QString homeOn =
            fullEntry("TEXT_OPTIONS_HOME", "TEXT_OPTIONS_TOOL_HOME_BROADCAST", 118, 24, 155);
        // This differs from homeOn in its third number and the final false, which marks an entry
        // that is listed but cannot be clicked.
        const QString homeOff =
            fullEntry("TEXT_OPTIONS_HOME", "TEXT_OPTIONS_TOOL_HOME_BROADCAST", 118, 24, 332, false);
        const QString settings =
            fullEntry("TEXT_OPTIONS_SETTINGS", "TEXT_OPTIONS_TOOL_SETTINGS", 29, 24, 157);
        const QString stop =
            fullEntry("TEXT_OPTIONS_REC_STOP", "TEXT_OPTIONS_TOOL_REC_STOP", 118, 5, 266);
        const QString once =
            fullEntry("TEXT_OPTIONS_REC_ONCE", "TEXT_OPTIONS_TOOL_REC_ONCE", 29, 43, 262);
        // This shares its three numbers with the "once" entry, as the two take the same place: an
        // item without a rule offers to repeat, one with a rule offers to go back to a single
        // recording.
        const QString regularly =
            fullEntry("TEXT_OPTIONS_REC_REGULAR", "TEXT_OPTIONS_TOOL_REC_REGULAR", 29, 43, 262);
        const QString cloud = fullEntry(
            "TEXT_OPTIONS_CLOUD", "TEXT_OPTIONS_TOOL_RECORD_IN_CLOUD_BROADCAST", 118, 43, 146);
        const QString guideTail = fullEntry(
            "TEXT_OPTIONS_EMPFEHLEN", "TEXT_OPTIONS_TOOL_EMPFEHLEN_BROADCAST", 118, 43, 154);
        const QString timer =
            fullEntry("TEXT_OPTIONS_TIMER", "TEXT_OPTIONS_TOOL_TIMER", 118, 5, 151);
        const QString category =
            fullEntry("TEXT_OPTIONS_KATEGORIE", "TEXT_OPTIONS_TOOL_KATEGORIE", 29, 24, 153);
        const QString protect =
            fullEntry("TEXT_OPTIONS_PROTECT", "TEXT_OPTIONS_TOOL_PROTECT", 118, 5, 150);
        const QString unprotect =
            fullEntry("TEXT_OPTIONS_PROTECT_OFF", "TEXT_OPTIONS_TOOL_PROTECT_OFF", 118, 5, 150);
        const QString del =
            fullEntry("TEXT_OPTIONS_DELETE", "TEXT_OPTIONS_TOOL_DELETE_RECORD", 118, 24, 158);
        const QString folderEntry =
            fullEntry("TEXT_OPTIONS_OPEN_FOLDER", "TEXT_OPTIONS_TOOL_OPEN_FOLDER", 29, 43, 160);

        QTest::newRow("guide, home page")
            << 0 << 0 << false << home << QStringList {det, timer, homeOn, guideTail};
        QTest::newRow("guide, no home page")
            << 0 << 0 << false << QString() << QStringList {det, timer, homeOff, guideTail};
        QTest::newRow("planned once")
            << 1 << 0 << false << home
            << QStringList {det, settings, regularly, stop, homeOn, cloud};
        QTest::newRow("planned regularly, no home page")
            << 1 << 0 << true << QString()
            << QStringList {det, settings, once, stop, homeOff, cloud};
        // A running recording has the same entries as a planned one except for the cloud entry.
        QTest::newRow("recording now")
            << 3 << 0 << false << home << QStringList {det, settings, regularly, stop, homeOn};
        QTest::newRow("finished") << 2 << 0 << false << home
                                  << QStringList {det, category, protect, del, folderEntry};
        QTest::newRow("finished, protected")
            << 2 << 1 << false << QString()
            << QStringList {det, category, unprotect, del, folderEntry};
        // A status outside 0 to 3 gives an empty menu, even with a home page set.
        QTest::newRow("other status") << 7 << 0 << false << home << QStringList();
    }
    void entriesFollowTheStatus()
    {
        QFETCH(int, status);
        QFETCH(int, protectedFlag);
        QFETCH(bool, regularItem);
        QFETCH(QString, homepage);
        QFETCH(QStringList, entries);
        const int id = broadcast(status, homepage, protectedFlag);
        // The rule id is derived from the broadcast id, so each case gets its own: broadcast 103
        // is given rule 603.
        if (regularItem)
            addRegular(id, 500 + id);
        // Loading takes a stored "recording now" for an interrupted one: the clock sets it.
        Database::instance()->GetSendung(id, false)->status = status;
        auto m = menu(id);
        QCOMPARE(describeAll(m), entries);
        // Opening again keeps a missing home page unclickable.
        m->startMe();
        QCOMPARE(describeAll(m), entries);
    }

    void missingBroadcastHasNoEntries()
    {
        // Ids start at 100 and rise by one per row, so 99999 is never created and the menu finds
        // no broadcast.
        auto m = menu(99999);
        QVERIFY(m->labels().isEmpty());
        // The slots that guard themselves do nothing.
        m->slotStopRecord();
        m->slotProtect();
        m->slotDeleteRecording();
        m->slotSettings();
        m->slotOpenFolder();
        // Neither a popup nor a call to the host may result from the slots above.
        QVERIFY(DialogTestKit::popups().isEmpty());
        QVERIFY(host->calls.isEmpty());
    }

    void stopOnRegularPlannedEndsTheRuleAndThePlan()
    {
        const int id = broadcast(1);
        addRegular(id, 900);
        cSendung *item = Database::instance()->GetSendung(id, false);
        item->StartTimer();
        // This makes the last check of the test meaningful: the item has to be on the clock before
        // its removal can be shown.
        QVERIFY(clockIds().contains(id));
        auto m = menu(id);
        // One click on stop has to undo four things: the planned status goes to 0, the rule and
        // its group entries disappear, and the start leaves the clock.
        QVERIFY(click(m, QStringLiteral("TEXT_OPTIONS_TOOL_REC_STOP")));
        QVERIFY(DialogTestKit::waitForPopup(
            QStringLiteral("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL")));
        QCOMPARE(broadcastColumn(id, "status"), 0);
        QVERIFY(ServiceTestEnvironment::rows(
            QStringLiteral("select id from pdb_periodical_recording where id = 900"))
                    .isEmpty());
        QVERIFY(ServiceTestEnvironment::rows(
            QStringLiteral("select sendungen_id from pdb_group_recording where "
                           "periodical_recording_id = 900"))
                    .isEmpty());
        QVERIFY(!clockIds().contains(id));
    }

    void regularToggle_data()
    {
        QTest::addColumn<int>("guideId");
        QTest::addColumn<bool>("regularItem");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("noticeTitle");
        // An empty string means that nothing is expected on that side: the manual case expects a
        // host call and no popup, the regular case a notice instead.
        QTest::newRow("manual recording opens the rule dialog")
            << 0 << false << QStringLiteral("regular dialog %1") << QString();
        QTest::newRow("regular recording ends")
            << 777 << true << QString()
            << QStringLiteral("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL");
    }
    void regularToggle()
    {
        QFETCH(int, guideId);
        QFETCH(bool, regularItem);
        QFETCH(QString, call);
        QFETCH(QString, noticeTitle);
        const int id = broadcast(1, QString(), 0, guideId);
        if (regularItem)
            addRegular(id, 600 + id);
        auto m = menu(id);
        // The slot goes both ways. For a manual item without a rule it asks the host for the rule
        // dialog; for an item with a rule it deletes that rule at once.
        m->slotToogleRegular();
        if (!call.isEmpty())
            QCOMPARE(host->calls, QStringList {call.arg(id)});
        if (!noticeTitle.isEmpty()) {
            QVERIFY(DialogTestKit::waitForPopup(noticeTitle));
            QVERIFY(ServiceTestEnvironment::rows(
                QStringLiteral("select id from pdb_periodical_recording where id = %1")
                    .arg(600 + id))
                        .isEmpty());
        } else {
            QVERIFY(DialogTestKit::popups().isEmpty());
        }
    }

    void groupedDelete_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("menuGoneFirst");
        QTest::newRow("NEIN changes nothing") << false << false;
        QTest::newRow("JA deletes all three") << true << false;
        QTest::newRow("JA after the menu went") << true << true;
    }
    void groupedDelete()
    {
        QFETCH(bool, yes);
        QFETCH(bool, menuGoneFirst);
        // The head is the row whose menu is opened, but it is not in its own group list. It must
        // therefore survive the JA case, which is checked at the end.
        const int head = broadcast(2);
        QList<int> ids {broadcast(2), broadcast(2), broadcast(2)};
        QStringList files;
        for (int id : ids)
            files << file(id, 0);
        // A purged row in the group is skipped.
        host->listRow(head, {ids[0], 99998, ids[1], ids[2]});
        auto m = menu(head);
        QVERIFY(click(m, QStringLiteral("TEXT_OPTIONS_TOOL_DELETE_RECORD")));
        PlayerPopup *question =
            DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_DELETE_TITEL"));
        QVERIFY(question);
        // The text for several recordings is expected here; mainVariantDeletesOnlyThePlayingItem()
        // expects the one for a single recording.
        QCOMPARE(DialogTestKit::popupText(question), QStringLiteral("TEXT_POPUP_DELETE_ALL_TEXT"));
        QCOMPARE(question->answers().size(), 2);
        QPointer<PlayerPopup> guard(question);
        // There is one delete action for each existing member, so the purged id 99998 adds none
        // and three remain. They are children of the question and not of the menu, which is why
        // deleting the menu first must not stop them.
        const QList<deleteSendung *> found = question->findChildren<deleteSendung *>();
        QCOMPARE(found.size(), 3);
        // The actions are collected before the answer, because the question and its children are
        // gone afterwards. Guarded pointers turn null as each action is destroyed.
        QList<QPointer<deleteSendung>> actions;
        for (deleteSendung *action : found)
            actions << action;
        if (menuGoneFirst)
            delete m.data();
        // Answer 0 is JA and answer 1 is NEIN.
        Q_EMIT question->answers().at(yes ? 0 : 1)->clicked();
        QVERIFY(DialogTestKit::waitGone(guard));
        // The rows and files are checked only after each action has been destroyed; looking
        // earlier could catch a deletion half done.
        QVERIFY(QTest::qWaitFor([&] {
            for (const auto &action : actions)
                if (action)
                    return false;
            return true;
        }));
        for (int i = 0; i < ids.size(); ++i) {
            // NEIN must leave both the row and the file in place, JA must remove both.
            QCOMPARE(rowExists(ids[i]), !yes);
            QCOMPARE(QFile::exists(files[i]), !yes);
        }
        QVERIFY(rowExists(head));
        if (yes)
            QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_DELETE_OK_TITEL")));
    }

    void mainVariantDeletesOnlyThePlayingItem()
    {
        const int id = broadcast(2);
        const int other = broadcast(2);
        // The list row groups two recordings, yet the main variant must create a single delete
        // action and ask with the singular text.
        host->listRow(id, {id, other});
        auto m = menu(id, true);
        m->slotDeleteRecording();
        PlayerPopup *question =
            DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_DELETE_TITEL"));
        QVERIFY(question);
        QCOMPARE(DialogTestKit::popupText(question), QStringLiteral("TEXT_POPUP_DELETE_TEXT"));
        QCOMPARE(question->findChildren<deleteSendung *>().size(), 1);
    }

    void protectTwice()
    {
        const int id = broadcast(2);
        auto m = menu(id);
        m->slotProtect();
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_PROTECT_ON_TITEL")));
        QCOMPARE(broadcastColumn(id, "geschuetzt"), 1);
        // The open menu has to swap the entry and its tooltip by itself; it is not opened again
        // between the two toggles.
        QVERIFY(entry(m, QStringLiteral("TEXT_OPTIONS_PROTECT_OFF")));
        QCOMPARE(entry(m, QStringLiteral("TEXT_OPTIONS_PROTECT_OFF"))->toolTip(),
            QStringLiteral("TEXT_OPTIONS_TOOL_PROTECT_OFF"));
        DialogTestKit::closeAllPopups();
        m->slotProtect();
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_PROTECT_OFF_TITEL")));
        QCOMPARE(broadcastColumn(id, "geschuetzt"), 0);
        QVERIFY(entry(m, QStringLiteral("TEXT_OPTIONS_PROTECT")));
    }

    void settingsGoToTheGroupOrTheItem()
    {
        const int single = broadcast(1);
        const int head = broadcast(1);
        const int a = broadcast(1);
        const int b = broadcast(1);
        host->listRow(head, {a, b});
        // The last number in the recorded call tells a group from a single item. If the head is
        // 201 with members 202 and 203, the call reads "options 202,203 1", without the head; an
        // ungrouped 200 reads "options 200 0".
        menu(single)->slotSettings();
        menu(head)->slotSettings();
        QCOMPARE(host->calls,
            QStringList({QStringLiteral("options %1 0").arg(single),
                QStringLiteral("options %1,%2 1").arg(a).arg(b)}));
    }

    void recordGoesThroughTheChoice()
    {
        const int id = broadcast(0);
        // The click must reach the host as a plan request for this id; the menu does not plan the
        // broadcast on its own here.
        QVERIFY(click(menu(id), QStringLiteral("TEXT_OPTIONS_TOOL_TIMER")));
        QCOMPARE(host->calls, QStringList {QStringLiteral("plan %1").arg(id)});
    }

    void homePagesOpenOnlyWhenSafe_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QStringLiteral("https://example.org/sendung") << true;
        QTest::newRow("http") << QStringLiteral("http://example.org") << true;
        // Of the schemes listed, http and https are opened. The other three must end in the slot
        // without any call to the url recorder.
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("smb") << QStringLiteral("smb://x") << false;
    }
    void homePagesOpenOnlyWhenSafe()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        auto m = menu(broadcast(0, address));
        m->slotHomepage();
        QCOMPARE(urls->opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(urls->opened.first(), QUrl(address));
    }

    void folderOpensWhereTheFilesAre()
    {
        const int id = broadcast(2);
        const QString path = file(id, 0);
        menu(id)->slotOpenFolder();
        const int empty = broadcast(2);
        menu(empty)->slotOpenFolder();
        // Each of the two calls opens exactly one folder: that of the file for the first
        // recording, the general recording folder for the one without files.
        QCOMPARE(urls->opened.size(), 2);
        QCOMPARE(urls->opened.at(0), QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
        QVERIFY(urls->opened.at(1).isLocalFile());
        // Canonical paths are compared because a temporary directory may be reached through a
        // symbolic link, which would make equal folders differ as plain text.
        QCOMPARE(QDir(urls->opened.at(1).toLocalFile()).canonicalPath(),
            QDir(PlayerHelpers::getPath(PlayerHelpers::RecordingPath)).canonicalPath());
    }

    void details_data()
    {
        QTest::addColumn<bool>("main");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("detailKind");
        QTest::addColumn<QStringList>("calls"); // %1 the row
        QTest::newRow("list row") << false << 2 << true << -1
                                  << QStringList {QStringLiteral("detail 3 0")};
        // The expected number after "delayed detail" is the row stored for the view: 41 for a
        // finished item from the recording view, 42 for a planned one from the broadcast view. A
        // press follows only if the screen is hidden.
        QTest::newRow("main, finished, screen hidden")
            << true << 2 << false << -1
            << QStringList {QStringLiteral("nav 11 12"), QStringLiteral("delayed detail 41 0"),
                   QStringLiteral("press 182")};
        QTest::newRow("main, planned, screen shown")
            << true << 1 << true << -1
            << QStringList {QStringLiteral("nav 18 19"), QStringLiteral("delayed detail 42 0")};
        // With the broadcast page already on show, neither navigation nor a new detail request is
        // expected, just the press. The cast is needed because the column was declared as int and
        // Qt Test checks the type of each value.
        QTest::newRow("main, broadcast page on show")
            << true << 2 << false << int(RowMenuHost::BroadcastDetail)
            << QStringList {QStringLiteral("press 182")};
    }
    void details()
    {
        QFETCH(bool, main);
        QFETCH(int, status);
        QFETCH(bool, visible);
        QFETCH(int, detailKind);
        QFETCH(QStringList, calls);
        const int id = broadcast(status);
        // Both views know the id but under different rows, so the recorded call reveals which view
        // the menu looked in.
        host->rows.insert(qMakePair(int(RowMenuHost::RecordingView), id), 41);
        host->rows.insert(qMakePair(int(RowMenuHost::BroadcastView), id), 42);
        host->visible = visible;
        host->detailKind = detailKind;
        auto m = menu(id, main);
        QVERIFY(click(m, QStringLiteral("TEXT_OPTIONS_TOOL_DET")));
        // The browse-screen button is pressed 10 ms later, never at once.
        QVERIFY(!host->calls.contains(QStringLiteral("press 182")));
        // The wait outlasts the 10 ms delay by a wide margin, so the list below is complete and
        // also shows that no further call came in.
        QTest::qWait(60);
        QCOMPARE(host->calls, calls);
    }

    void recommendAndCategoryOpenTheirDialogs()
    {
        const int guide = broadcast(0);
        const int done = broadcast(2);
        menu(guide)->slotRecommend();
        menu(done)->slotAddCategory();
        QCOMPARE(existing<RecommendStation>().size(), 1);
        // Both slots open their dialogs directly, so the test looks for existing widgets by type
        // and not in host->calls.
        QCOMPARE(existing<NewCategory>().size(), 1);
        // Both dialogs are closed through the onClose() of their common base, so the test does not
        // leave them open.
        for (auto *d : existing<PopupWidget>())
            d->onClose();
    }
};

VELMORA_TEST_MAIN(BroadcastMenuTest)
#include "tst_rowmenus_broadcast.moc"

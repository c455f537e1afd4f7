/*
 * Drives the two hover menus of cloud recordings, the one of a list row and the small one of an
 * episode line, on rows written straight into the database. A test inserts its rows, registers the
 * service's answers, builds a menu and then either compares the entries or triggers one. The
 * effects are read from the calls the host recorded, the requests the service received, the open
 * popups and the tables. Rows and answers have to be in place before the menu is built or clicked,
 * because the entries depend on the stored state and a click can send its request at once.
 */
#include "RecordedCloudNotices.h"
#include "RowMenuTestKit.h"
#include "TestMain.h"

#include "dialogs/CloudBroadcastHoverWidget.h"
#include "dialogs/CloudBroadcastSmallHoverWidget.h"
#include "dialogs/RegularRecording.h"
#include "recording/deleteSendung.h"
#include "shell/PlayerRowMenuHost.h"
#include "store/Database.h"
#include "widgets/CheckBox.h"

#include <QFile>
#include <QTemporaryDir>

using namespace velmora::test;

namespace
{

// The answer of a service that accepts a request; the refused case in regularToggle differs from
// it only by status 1.
const QByteArray kOk = "<?xml version=\"1.0\"?><r><status>0</status></r>";

// Text, tooltip and symbol of each entry.
QStringList entries(const HoverWidget *menu)
{
    // The strings keep the order of labels(), so a comparison also fails when the right entries
    // stand in the wrong order.
    QStringList out;
    for (const Label *label : menu->labels())
        out << QStringLiteral("%1|%2|%3")
                   .arg(label->text(), label->toolTip())
                   .arg(label->animation()->resourceId());
    return out;
}

} // namespace

class CloudMenuTest : public RowMenuTestCase
{
    Q_OBJECT

    QTemporaryDir folder;
    // Cloud and local rows draw from this one counter, so their ids never meet by accident. The
    // one test that needs the same number in both tables inserts the local row itself.
    int nextId = 500;

    // Inserts a cloud recording with guide number 777 and returns its id. A localCopy other than 0
    // is the id of a local broadcast, which gets linked as the downloaded copy; the row must come
    // from local() first.
    int cloud(int status, int localCopy = 0)
    {
        const int id = nextId++;
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into pdb_cloud_recordings (id, status, sendung_id, sendung_name) "
            "values (%1, %2, 777, 'Wolke')")
                                         .arg(id)
                                         .arg(status));
        if (localCopy)
            ServiceTestEnvironment::exec(
                QStringLiteral("insert into rel_cloud_lokale_sendung values (%1, %2)")
                    .arg(id)
                    .arg(localCopy));
        return id;
    }
    // A local recorded copy with one file, in group `rule` (0 for none), aired on `day`.
    int local(int rule, int day, QString *path = nullptr)
    {
        const int id = nextId++;
        // The day is padded to two digits to keep the timestamp in ISO form: day 3 becomes
        // 2030-01-03T20:00:00.
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into pdb_sendungen (id, sendung_id, datum, dauer, sendung_name, "
                           "status) values (%1, 777, '2030-01-%2T20:00:00', 60, 'Kopie', 2)")
                .arg(id)
                .arg(day, 2, 10, QLatin1Char('0')));
        // The id in the name keeps the files of several copies apart, for instance c500.mp3 and
        // c501.mp3. The file is really written, so the path stored in the table leads to
        // something.
        const QString file = folder.filePath(QStringLiteral("c%1.mp3").arg(id));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write("ID3");
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into rel_sendungen_dateien (sendungen_id, dateiname, index_nr) "
                           "values (%1, '%2', 0)")
                .arg(id)
                .arg(file));
        // Copies given the same rule form one group, which playStartsWhereTheMenuSays uses to get
        // a play list of several files.
        if (rule)
            ServiceTestEnvironment::exec(
                QStringLiteral("insert into pdb_group_recording values (%1, %2)")
                    .arg(rule)
                    .arg(id));
        if (path)
            *path = file;
        return id;
    }

    // Builds and shows the row menu for one cloud recording. The QPointer turns null if the menu
    // is deleted while an action runs, where a plain pointer would dangle.
    QPointer<CloudBroadcastHoverWidget> menu(int id)
    {
        auto *m = new CloudBroadcastHoverWidget(2, kit->popupParent);
        m->init(QPoint(0, 0), 36, 238, id);
        m->show();
        return m;
    }
    // Builds the menu of one episode line; `at` is the place in `episodes`, counted from 0. The
    // host has to list the row first, since the model index handed to init is looked up there by
    // the id of `head`.
    QPointer<CloudBroadcastSmallHoverWidget> small(int head, const QList<int> &episodes, int at)
    {
        host->listRow(head, episodes);
        QModelIndex index = host->currentListIndexOf(head);
        auto *m = new CloudBroadcastSmallHoverWidget(6, kit->popupParent);
        m->init(QPoint(0, 19), 283, -1, index, at);
        m->show();
        return m;
    }

    // The copies written by local() need this folder, so a run without it stops here and not in
    // the middle of a test.
    void prepareRun() override { QVERIFY(folder.isValid()); }

private Q_SLOTS:
    // The list is a text of numbers separated by commas. A piece that is no number counts as 0, so
    // state 0 is found in "x,6" and in an empty text, while 6 is not found in the empty one.
    void stateIn_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("in");
        QTest::newRow("listed") << 7 << QStringLiteral("6,7") << true;
        QTest::newRow("not listed") << 8 << QStringLiteral("6,7") << false;
        QTest::newRow("no number counts as 0") << 0 << QStringLiteral("x,6") << true;
        QTest::newRow("empty text is 0") << 0 << QString() << true;
        QTest::newRow("blank before a number") << 13 << QStringLiteral(" 13") << true;
        QTest::newRow("empty text, other state") << 6 << QString() << false;
    }
    void stateIn()
    {
        QFETCH(int, state);
        QFETCH(QString, list);
        QFETCH(bool, in);
        QCOMPARE(CloudBroadcastSmallHoverWidget::stateIn(state, list), in);
    }

    // Each expected string is text, tooltip and symbol joined by bars, as entries() in the
    // namespace above builds them. The names with a leading s belong to the episode menu.
    void entries_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QStringList>("episode");
        const QString det = QStringLiteral("TEXT_OPTIONS_DET|TEXT_OPTIONS_TOOL_DET|147");
        const QString regular =
            QStringLiteral("TEXT_OPTIONS_REC_REGULAR|TEXT_OPTIONS_TOOL_REC_REGULAR|262");
        const QString stop = QStringLiteral("TEXT_OPTIONS_REC_STOP|TEXT_OPTIONS_TOOL_REC_STOP|266");
        const QString listen = QStringLiteral("TEXT_OPTIONS_LISTEN|TEXT_OPTIONS_TOOL_LISTEN|159");
        const QString download =
            QStringLiteral("TEXT_OPTIONS_DOWNLOAD|TEXT_OPTIONS_TOOL_DOWNLOAD|299");
        const QString del =
            QStringLiteral("TEXT_OPTIONS_DELETE|TEXT_OPTIONS_TOOL_DELETE_FROM_CLOUD|158");
        // Apart from the stop entry, the episode menu's entries carry no text, so their strings
        // begin with the bar.
        const QString sDet = QStringLiteral("|TEXT_OPTIONS_TOOL_DET|147");
        const QString sStop =
            QStringLiteral("TEXT_OPTIONS_REC_STOP_DET|TEXT_OPTIONS_REC_STOP_DET|266");
        const QString sListen = QStringLiteral("|TEXT_OPTIONS_TOOL_LISTEN|159");
        const QString sDownload = QStringLiteral("|TEXT_OPTIONS_TOOL_DOWNLOAD|299");
        const QString sDel = QStringLiteral("|TEXT_OPTIONS_TOOL_DELETE_SENDUNG|158");
        // These four states must give identical entries. The state is part of the row's tag, so a
        // failure tells which of them broke.
        for (int status : {4, 5, 15, 16})
            QTest::addRow("planned %d", status)
                << status << false << QStringList {det, regular, stop} << QStringList {sDet, sStop};
        QTest::newRow("finished, no copy") << 6 << false << QStringList {det, download, del}
                                           << QStringList {sDet, sDownload, sDel};
        QTest::newRow("finished, copy")
            << 6 << true << QStringList {det, listen, del} << QStringList {sDet, sListen, sDel};
        // For states 9 and 13 the two menus differ: the row menu leaves the download out, the
        // episode menu still has it.
        QTest::newRow("no stream")
            << 9 << false << QStringList {det, del} << QStringList {sDet, sDownload, sDel};
        QTest::newRow("storage full")
            << 13 << false << QStringList {det, del} << QStringList {sDet, sDownload, sDel};
    }
    void entries()
    {
        QFETCH(int, status);
        QFETCH(bool, copy);
        QFETCH(QStringList, row);
        QFETCH(QStringList, episode);
        // The copy belongs to no group (rule 0), since only its existence decides between listen
        // and download.
        const int id = cloud(status, copy ? local(0, 1) : 0);
        // The leading colons are needed because this slot has the same name as the helper and
        // hides it inside the class.
        QCOMPARE(::entries(menu(id)), row);
        // The episode under test stands at position 1 behind a finished one without a copy. A menu
        // that read position 0 would show that neighbour's entries and fail for the planned
        // states.
        QCOMPARE(::entries(small(cloud(6), {cloud(6), id}, 1)), episode);
    }

    // Three ways to have no recording: an id without a row, a listed episode without a row, and a
    // position behind the end of the list. The menus must then stay empty. The counter starts at
    // 500, far below the numbers used here.
    void missingItemsGiveNoEntries()
    {
        QVERIFY(menu(99999)->labels().isEmpty());
        QVERIFY(small(cloud(6), {99998}, 0)->labels().isEmpty());
        QVERIFY(small(cloud(6), {cloud(6)}, 1)->labels().isEmpty());
    }

    // The repeat action works on the cloud recording at the service: a guide broadcast's series
    // is switched on and off with a change, whose answer brings its own notice; a manual order
    // gets the cloud's repeat-rule dialog.
    void regularToggle_data()
    {
        QTest::addColumn<int>("guideId");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<bool>("accepted");
        // The call expected at the host; %1 is filled with the recording's id, which is known only
        // after the slot has inserted it.
        QTest::addColumn<QString>("call");
        // The notice that follows the click itself. An empty title also marks the case without a
        // request, where the slot ends early.
        QTest::addColumn<QString>("noticeTitle");
        QTest::addColumn<QString>("periodic"); // the change sent; empty for none
        QTest::addColumn<QString>("answerTitle");
        const QString changeOk = QStringLiteral("TEXT_POPUP_CHANGE_OK_TITEL");
        const QString changeFailed = QStringLiteral("TEXT_POPUP_CHANGE_FAIL_TITEL");
        const QString on = QStringLiteral("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_TITEL");
        const QString off = QStringLiteral("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL");
        QTest::newRow("start: the every-airing notice, the series asked for")
            << 777 << false << true << QString() << on << "SERIES" << changeOk;
        QTest::newRow("start refused: the change-failed notice")
            << 777 << false << false << QString() << on << "SERIES" << changeFailed;
        QTest::newRow("end") << 777 << true << true << QString() << off << "NONE" << changeOk;
        QTest::newRow("no guide entry: the cloud's rule dialog")
            << 0 << false << true << QStringLiteral("cloud regular dialog %1") << QString()
            << QString() << QString();
    }
    // Follows one click through two stages: first the notice and the request with its fields, then
    // the popup made from the service's answer. The two titles are checked apart because the first
    // notice appears even when the service refuses the change.
    void regularToggle()
    {
        QFETCH(int, guideId);
        QFETCH(bool, regular);
        QFETCH(bool, accepted);
        QFETCH(QString, call);
        QFETCH(QString, noticeTitle);
        QFETCH(QString, periodic);
        QFETCH(QString, answerTitle);
        // The service's answer reaches the user through the cloud notices (it leaves with this
        // function).
        RecordedCloudNotices answers;
        // Has to be installed before the click, or the answer could arrive while other notices are
        // still in place.
        CloudNotices::install(&answers);
        kit->env->service.onRequest("changeRecording",
            ServiceAnswer::xml(accepted ? kOk
                                        : QByteArray("<?xml version=\"1.0\"?><r><status>1"
                                                     "</status></r>")));
        const int id = cloud(4);
        // cloud() stores 777 for each recording, so the guide number is set afterwards; 0 makes it
        // a manual order.
        ServiceTestEnvironment::exec(
            QStringLiteral("update pdb_cloud_recordings set sendung_id = %1 where id = %2")
                .arg(guideId)
                .arg(id));
        // The group row is what makes the recording count as regular, and the menu then offers
        // recording once in place of the repeat. Id 500 would get rule 1300.
        if (regular)
            ServiceTestEnvironment::exec(
                QStringLiteral("insert into pdb_cloud_group_recording values (%1, %2)")
                    .arg(800 + id)
                    .arg(id));
        QVERIFY(click(menu(id),
            regular ? QStringLiteral("TEXT_OPTIONS_TOOL_REC_ONCE")
                    : QStringLiteral("TEXT_OPTIONS_TOOL_REC_REGULAR")));
        // With a guide number the host must not be asked at all; only the manual order goes
        // through it.
        QCOMPARE(host->calls, call.isEmpty() ? QStringList() : QStringList {call.arg(id)});
        if (noticeTitle.isEmpty()) {
            // An unwanted popup or request could come late, so its absence is checked after a
            // short wait.
            QTest::qWait(200);
            QVERIFY(DialogTestKit::popups().isEmpty());
            QCOMPARE(kit->env->service.requests("changeRecording").size(), 0);
            return;
        }
        QVERIFY(DialogTestKit::waitForPopup(noticeTitle));
        QTRY_COMPARE(kit->env->service.requests("changeRecording").size(), 1);
        const QByteArray sent = kit->env->service.requests("changeRecording").first().document;
        QCOMPARE(element(sent, "id"), QString::number(id));
        QCOMPARE(element(sent, "periodic"), periodic);
        // The stop action uses the same request to end a recording, so a change of the series must
        // not carry an end time.
        QCOMPARE(element(sent, "endTime"), QString());
        QTRY_COMPARE(answers.calls.filter(QStringLiteral("popup")).size(), 1);
        const QString answer = answers.calls.filter(QStringLiteral("popup")).first();
        // The first number is 0 for an accepted change and 1 for a refused one. The comparison
        // ends at the bar, which leaves the popup's text open.
        QVERIFY2(
            answer.startsWith(
                QStringLiteral("popup %1 3 small %2 |").arg(accepted ? 0 : 1).arg(answerTitle)),
            qPrintable(answer));
        // Nothing of the local side was touched.
        QCOMPARE(ServiceTestEnvironment::rows(
                     QStringLiteral("select count(*) from pdb_periodical_recording")),
            QStringList("0"));
    }

    // The repeat action of a manual cloud order opens the cloud's rule dialog through the host
    // the program installs, also when a local broadcast has the same number; the rule goes to
    // the service and nothing local is planned.
    void manualOrderRuleStaysInTheCloud()
    {
        // Takes the place of the recording host, which would only note the call, so that the
        // dialog really opens.
        PlayerRowMenuHost real;
        RowMenuHost::install(&real);
        kit->env->service.onRequest("changeRecording", ServiceAnswer::xml(kOk));
        const int id = cloud(4);
        ServiceTestEnvironment::exec(
            QStringLiteral("update pdb_cloud_recordings set sendung_id = 0 where id = %1").arg(id));
        // An unrelated local broadcast that happens to have the same number.
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into pdb_sendungen (id, channel_id, sendung_id, datum, dauer, "
                           "sendung_name, status, wiederholungs_art) values (%1, 33, 0, "
                           "'2030-01-01T20:00:00', 60, 'Lokal', 1, 0)")
                .arg(id));
        QVERIFY(click(menu(id), QStringLiteral("TEXT_OPTIONS_TOOL_REC_REGULAR")));
        const QList<RegularRecording *> dialogs = existing<RegularRecording>();
        // The recording host goes back before the checks below, because a failing check returns
        // from the function and would skip this line.
        RowMenuHost::install(host.get());
        QCOMPARE(dialogs.size(), 1);
        RegularRecording *dialog = dialogs.first();
        QCOMPARE(dialog->itemId(), id);
        // The cloud order and the local broadcast share their number, so the id alone does not
        // prove which one the dialog edits; this flag does.
        QVERIFY(dialog->isCloudRecording);
        // Box 2 is Wednesday, which the request below must report as 1.
        dialog->dayBox(2)->setChecked(true);
        dialog->onOk();
        QTRY_COMPARE(kit->env->service.requests("changeRecording").size(), 1);
        const QByteArray sent = kit->env->service.requests("changeRecording").first().document;
        QCOMPARE(element(sent, "id"), QString::number(id));
        QCOMPARE(element(sent, "wednesday"), QStringLiteral("1"));
        QCOMPARE(ServiceTestEnvironment::rows(
                     QStringLiteral("select count(*) from pdb_periodical_recording")),
            QStringList("0"));
        // The local broadcast was inserted with 0 here; any other value would mean the rule had
        // been written to the wrong recording.
        QCOMPARE(ServiceTestEnvironment::rows(
                     QStringLiteral("select wiederholungs_art from pdb_sendungen where id = %1")
                         .arg(id)),
            QStringList("0"));
        // The dialog may disappear only after onOk has returned, so this waits for it.
        QTRY_VERIFY(existing<RegularRecording>().isEmpty());
    }

    // In state 5 the stop sends a change that ends the recording now. It must not remove the
    // recording, as the stop of a planned order in state 4 does, and it asks nothing.
    void stopWhileRecordingEndsNow()
    {
        kit->env->service.onRequest("changeRecording", ServiceAnswer::xml(kOk));
        const int id = cloud(5);
        QVERIFY(click(menu(id), QStringLiteral("TEXT_OPTIONS_TOOL_REC_STOP")));
        QTRY_COMPARE(kit->env->service.requests("changeRecording").size(), 1);
        QVERIFY(kit->env->service.requests("changeRecording").first().document.contains("NOW"));
        QVERIFY(kit->env->service.requests("removeRecording").isEmpty());
        QVERIFY(DialogTestKit::popups(QStringLiteral("TEXT_POPUP_DELETE_TITEL")).isEmpty());
    }

    void stopOfAPlannedOrderWithdrawsItWithoutAQuestion_data()
    {
        QTest::addColumn<bool>("episode");
        QTest::newRow("row") << false;
        QTest::newRow("episode") << true;
    }
    // Both menus must send exactly one removal for an order in state 4 and skip the question that
    // deleting a finished recording brings up.
    void stopOfAPlannedOrderWithdrawsItWithoutAQuestion()
    {
        QFETCH(bool, episode);
        kit->env->service.onRequest("removeRecording", ServiceAnswer::xml(kOk));
        const int id = cloud(4);
        if (episode)
            small(cloud(4), {id}, 0)->slotButtonStopRecording();
        else
            menu(id)->slotStopRecord();
        QTRY_COMPARE(kit->env->service.requests("removeRecording").size(), 1);
        QVERIFY(DialogTestKit::popups(QStringLiteral("TEXT_POPUP_DELETE_TITEL")).isEmpty());
    }

    // Only the middle copy of a group of three is linked to the cloud recording, yet both menus
    // hand over the files of the whole group in order of their days. The last number of the call
    // differs: 0 from the row menu, 1 from the episode menu.
    void playStartsWhereTheMenuSays()
    {
        QString first, second, third;
        const int a = local(77, 1, &first);
        const int b = local(77, 2, &second);
        const int c = local(77, 3, &third);
        Q_UNUSED(a);
        Q_UNUSED(c);
        const int cloudB = cloud(6, b);
        menu(cloudB)->slotWiedergeben();
        small(cloud(6), {cloud(6), cloudB}, 1)->slotButtonPlay();
        const QString files = QStringList({first, second, third}).join(QLatin1Char(','));
        QCOMPARE(host->calls,
            QStringList({QStringLiteral("play %1 %2 from 0").arg(b).arg(files),
                QStringLiteral("play %1 %2 from 1").arg(b).arg(files)}));
    }

    void deleteAsks_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("actions");
        QTest::newRow("one") << false << QStringLiteral("TEXT_POPUP_DELETE_FROM_CLOUD_TEXT") << 1;
        QTest::newRow("group") << true << QStringLiteral("TEXT_POPUP_DELETE_ALL_FROM_CLOUD_TEXT")
                               << 2;
    }
    // The wording and the number of delete actions depend on the list: one action for a single
    // recording, two for the row that groups two episodes. Opening the question must not send
    // anything yet.
    void deleteAsks()
    {
        QFETCH(bool, grouped);
        QFETCH(QString, text);
        QFETCH(int, actions);
        const int id = cloud(6);
        // The group exists only in the host's list, so it has to be set up before the menu is
        // asked to delete.
        if (grouped)
            host->listRow(id, {cloud(6), cloud(6)});
        menu(id)->slotDeleteFromCloud();
        PlayerPopup *question =
            DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_DELETE_TITEL"));
        QVERIFY(question);
        QCOMPARE(DialogTestKit::popupText(question), text);
        QCOMPARE(question->findChildren<deleteSendung *>().size(), actions);
        // The second answer is the refusal. The wait after it gives a wrongly sent removal time to
        // show up at the service.
        Q_EMIT question->answers().at(1)->clicked();
        QTest::qWait(50);
        QVERIFY(kit->env->service.requests("removeRecording").isEmpty());
    }
};

VELMORA_TEST_MAIN(CloudMenuTest)
#include "tst_rowmenus_cloud.moc"

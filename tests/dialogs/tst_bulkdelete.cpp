/*
 * Exercises the recording_options panel end to end: which recordings it lists, how rows are
 * marked, and what a confirmed delete removes from the store, the disk and the cloud service. A
 * test writes its rows first, then opens the panel, clicks its labels and compares what is left.
 * The list comes from a FakeSource that init() installs and cleanup() removes, or from the
 * process-wide FilterManager once a test has uninstalled the fake. The delete question is answered
 * by timers, which have to be started before the click that raises it.
 */
#include "RecordingDialogTestKit.h"
#include "TestMain.h"

#include "browse/models/AbstractFilterModel.h"
#include "browse/models/ListModel.h"
#include "browse/views/BroadcastDelegateSmall.h"
#include "browse/views/RecordingViewSmall.h"
#include "core/OutsideText.h"
#include "dialogs/RecordingListSource.h"
#include "dialogs/recording_options.h"
#include "widgets/Button.h"
#include "widgets/HoverWidget.h"

#include <QAbstractItemView>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeView>

using namespace velmora::test;

namespace
{

// Station id that init() registers and the broadcasts below refer to through channel_id.
constexpr int kStation = 91;

// The browse screen as the panel sees it: the group shown and its list of single recordings.
class FakeSource : public RecordingListSource
{
public:
    FilterManager::Group group = FilterManager::NewRecordingGroup;
    // Has to yield ids of the same kind as group: a test that switches to the cloud group replaces
    // this statement too.
    QString select;
    FilterManager::Group currentGroup() override { return group; }
    // The requested group is ignored, so the panel gets the same statement whichever group it asks
    // for.
    QString perRecordingSelect(FilterManager::Group) override { return select; }
};

} // namespace

// QObject has to stay the first base, as moc requires; the fixture is private because its helpers
// serve only the test bodies.
class BulkDeleteTest : public QObject, private DialogFixture
{
    Q_OBJECT

    FakeSource source;
    // Replaced for each test; dropping the old QTemporaryDir deletes its directory along with any
    // recording files still in it.
    std::unique_ptr<QTemporaryDir> folder;

    // The QPointer turns null when the panel is deleted, which is how the tests see it close. The
    // host widget is the parent, so a panel still open at the end goes with the host. No show() is
    // needed after the constructor.
    QPointer<recording_options> open() { return new recording_options(host->widget()); }

    // A finished local recording with one file in the test folder.
    QString addRecorded(int id, const QString &datum, int status = 2)
    {
        // Status 2 is what these tests treat as finished, 1 as planned. Only the planned ones have
        // to survive a delete.
        addBroadcast(id,
            {{"channel_id", kStation}, {"sendung_id", 0}, {"datum", datum}, {"dauer", 600},
                {"sendung_name", "Folge"}, {"status", status}});
        // The id is part of the name, so no two recordings share a file and each deletion can be
        // checked on its own.
        const QString path = folder->filePath(QStringLiteral("rec%1.mp3").arg(id));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("ID3 audio") <= 0)
            qWarning("fixture file not written");
        // Closing flushes the content to disk before the store refers to the file.
        file.close();
        // This row ties the file to the recording; a delete has to remove both the row and the
        // file.
        env().exec(QStringLiteral("insert into rel_sendungen_dateien (sendungen_id, dateiname, "
                                  "index_nr) values (%1, '%2', 0)")
                       .arg(id)
                       .arg(path));
        return path;
    }
    // Call before the click on delete: the timer fires while the question is up and clicks the
    // answer with this value, 1 to confirm or 0 to refuse. With no popup shown at that moment it
    // does nothing. The host widget as context cancels the timer if the host goes first.
    void answerInsideExec(int value)
    {
        QTimer::singleShot(50, host->widget(), [this, value] {
            const QList<PlayerPopup *> shown = popups();
            if (!shown.isEmpty())
                clickAnswer(shown.last(), value);
        });
    }
    QString questionText;
    void noteQuestionInsideExec()
    {
        // Fires at 20 ms, ahead of the 50 ms in answerInsideExec(), so the text is read while the
        // popup still exists. With no popup it stays empty and the later comparison fails.
        QTimer::singleShot(20, host->widget(), [this] {
            const QList<PlayerPopup *> shown = popups();
            questionText = shown.isEmpty() ? QString() : shown.last()->textLabel()->text();
        });
    }

private Q_SLOTS:
    void initTestCase() { startDialogTests(); }
    void init()
    {
        setUpDialogs();
        env().exec(QStringLiteral("delete from rel_sendungen_dateien"));
        folder = std::make_unique<QTemporaryDir>();
        addStation(kStation, QStringLiteral("Welle Mitte"));
        // The source object outlives a single test, so group and statement are put back in case
        // the previous test changed them.
        source.group = FilterManager::NewRecordingGroup;
        // Planned recordings (status 1) are listed as well, so a test can mark one and see that it
        // is kept. Ordering by date makes row 0 the oldest.
        source.select =
            QStringLiteral("select id from pdb_sendungen where status in (1, 2) order by datum");
        RecordingListSource::install(&source);
        questionText.clear();
    }
    void cleanup()
    {
        // Also runs after the tests that uninstalled the source themselves; passing nullptr again
        // is fine.
        RecordingListSource::install(nullptr);
        tearDownDialogs();
    }

    // Five rows are expected from 3 episodes and 2 single recordings; a list that folded the
    // series into one row would show 3.
    void oneRowPerRecording()
    {
        // Three episodes of one rule and two single recordings.
        for (int id : {1, 2, 3}) {
            // The id doubles as the day of the month, which works for single-digit ids only.
            addRecorded(id, QStringLiteral("2024-05-0%1T20:00:00").arg(id));
            env().exec(QStringLiteral("insert into pdb_group_recording (periodical_recording_id, "
                                      "sendungen_id) values (5, %1)")
                           .arg(id));
        }
        addRecorded(4, QStringLiteral("2024-05-04T08:00:00"));
        addRecorded(5, QStringLiteral("2024-05-05T08:00:00"));
        QPointer<recording_options> panel = open();
        grabWidget(panel);
        QCOMPARE(panel->model()->rowCount(), 5);
        QCOMPARE(panel->group(), FilterManager::NewRecordingGroup);
        QCOMPARE(panel->pos(), panel->homePosition());
        // Focus is demanded only when the window is active, since the platform may refuse
        // activation.
        QVERIFY(panel->view()->hasFocus() || !panel->isActiveWindow());
    }

    void deletesFinishedRecordingsOnly()
    {
        const QString first = addRecorded(10, QStringLiteral("2024-05-01T20:00:00"));
        const QString second = addRecorded(11, QStringLiteral("2024-05-02T20:00:00"));
        // The planned recording has no file; it is there to be marked with the others and left
        // alone.
        addBroadcast(12,
            {{"channel_id", kStation}, {"sendung_id", 0}, {"datum", "2030-05-03T20:00:00"},
                {"dauer", 600}, {"sendung_name", "geplant"}, {"status", 1}});
        QPointer<recording_options> panel = open();
        QCOMPARE(panel->model()->rowCount(), 3);
        QTest::mouseClick(panel->selectAllLabel(), Qt::LeftButton);
        QCOMPARE(panel->view()->selectionModel()->selectedIndexes().size(), 3);
        // Both timers are started before the click so that they run while the question is open:
        // the first notes its text, the second confirms it.
        noteQuestionInsideExec();
        answerInsideExec(1);
        QTest::mouseClick(panel->deleteLabel(), Qt::LeftButton);
        // The panel is deleted some time after the answer, so the check polls instead of testing
        // once.
        QTRY_VERIFY(panel.isNull());
        QCOMPARE(questionText, QStringLiteral("TEXT_POPUP_ALL_DELETE_TEXT"));
        // Three rows were marked, yet only 10 and 11 are gone; 12 remains with its status still 1.
        // Columns are joined with a bar.
        QCOMPARE(rows(QStringLiteral("select id, status from pdb_sendungen")),
            QStringList {QStringLiteral("12|1")});
        QVERIFY(!QFile::exists(first));
        QVERIFY(!QFile::exists(second));
        QCOMPARE(rows(QStringLiteral("select count(*) from rel_sendungen_dateien")),
            QStringList {QStringLiteral("0")});
    }

    void noKeepsTheSelection()
    {
        const QString file = addRecorded(20, QStringLiteral("2024-05-01T20:00:00"));
        addRecorded(21, QStringLiteral("2024-05-02T20:00:00"));
        QPointer<recording_options> panel = open();
        // Row 1 is recording 21, the later of the two dates.
        panel->view()->selectionModel()->select(
            panel->model()->index(1, 0), QItemSelectionModel::Select);
        answerInsideExec(0);
        QTest::mouseClick(panel->deleteLabel(), Qt::LeftButton);
        // Lets pending deferred deletions run, so a panel that closed by mistake would be null by
        // the next check.
        settle(50);
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->view()->selectionModel()->selectedIndexes().size(), 1);
        QCOMPARE(rows(QStringLiteral("select count(*) from pdb_sendungen")),
            QStringList {QStringLiteral("2")});
        QVERIFY(QFile::exists(file));
    }

    // No answer timer is started here, because the panel must not raise a question when the
    // selection is empty.
    void nothingMarkedAsksNothing()
    {
        addRecorded(30, QStringLiteral("2024-05-01T20:00:00"));
        QPointer<recording_options> panel = open();
        QTest::mouseClick(panel->deleteLabel(), Qt::LeftButton);
        settle(50);
        QVERIFY(popups().isEmpty());
        QVERIFY(panel);
        QCOMPARE(rows(QStringLiteral("select count(*) from pdb_sendungen")),
            QStringList {QStringLiteral("1")});
    }

    void cloudRecordingsGoThroughTheService()
    {
        // Registered before the click, so that the removal request finds an answer with status 0.
        env().service.onRequest(QStringLiteral("removeRecording"),
            ServiceAnswer::xml("<?xml version=\"1.0\"?><r><status>0</status></r>"));
        // Cloud records are cached for the run: ids of their own.
        env().exec(QStringLiteral("insert into pdb_cloud_recordings (id, status, sendung_name, "
                                  "datum, dauer) values (7001, 6, 'fertig', "
                                  "'2024-05-01T20:00:00', 60), (7002, 4, 'geplant', "
                                  "'2030-05-01T20:00:00', 60)"));
        // Group and statement change together: the group makes the panel treat the ids as cloud
        // recordings, which also changes the question text checked below.
        source.group = FilterManager::CloudRecordingGroup;
        source.select = QStringLiteral("select id from pdb_cloud_recordings where id in (7001, "
                                       "7002) order by id");
        QPointer<recording_options> panel = open();
        QCOMPARE(panel->model()->rowCount(), 2);
        panel->view()->selectAll();
        noteQuestionInsideExec();
        answerInsideExec(1);
        QTest::mouseClick(panel->deleteLabel(), Qt::LeftButton);
        QTRY_VERIFY(panel.isNull());
        QCOMPARE(questionText, QStringLiteral("TEXT_POPUP_ALL_CLOUD_DELETE_TEXT"));
        QVERIFY(env().service.waitForRequests(1));
        // Extra time for a second request to arrive, so that the count of one really shows that
        // the planned recording 7002 was not sent.
        settle(100);
        const QList<ServiceRequest> removals =
            env().service.requests(QStringLiteral("removeRecording"));
        QCOMPARE(removals.size(), 1);
        QVERIFY(removals.first().document.contains("<id>7001</id>"));
    }

    void recentredAfterTheBrowseScreenResized()
    {
        QPointer<recording_options> panel = open();
        const QPoint before = panel->pos();
        // The browse screen's list area, which the panel lies over, follows the window.
        host->window->resize(700, 320);
        // The content widget is in no layout, so it does not follow the window and is resized by
        // hand.
        content->setGeometry(0, 0, 700, 320);
        QVERIFY(panel->homePosition() != before);
        // The shell link is a double, so the test has to send the resize signal itself.
        Q_EMIT link->browseResized();
        QTest::qWait(200);
        // homePosition() changes at once, but the panel moves only after a delay: 200 ms after the
        // signal it is still at the old place, and the next check waits for the move.
        QCOMPARE(panel->pos(), before);
        QTRY_COMPARE(panel->pos(), panel->homePosition());
    }

    // The store holds no recordings here, so this also covers opening and closing the panel with
    // an empty list.
    void closeButtonCloses()
    {
        QPointer<recording_options> panel = open();
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(panel.isNull());
    }

    // The rows are the compact recordings list: one 40-pixel line per recording with its title
    // and part, the selection mark toggled by a click.
    void rowsShownAndMarkedByClicks()
    {
        addRecorded(50, QStringLiteral("2024-05-01T20:00:00"));
        addBroadcast(51,
            {{"channel_id", kStation}, {"sendung_id", 0}, {"datum", "2024-05-02T20:00:00"},
                {"dauer", 600}, {"sendung_name", "Hörspiel"}, {"status", 2}});
        QPointer<recording_options> panel = open();
        auto *list = qobject_cast<RecordingViewSmall *>(panel->view());
        QVERIFY(list);
        auto *painter = qobject_cast<BroadcastDelegateSmall *>(list->itemDelegate());
        QVERIFY(painter);
        QCOMPARE(painter->group(), FilterManager::NewRecordingGroup);
        QCOMPARE(list->selectionMode(), QAbstractItemView::MultiSelection);
        QCOMPARE(list->visualRect(panel->model()->index(0, 0)).height(),
            BroadcastDelegateSmall::RowHeight);
        const QFontMetrics metrics(list->font());
        // Row 1 is recording 51, as the statement orders by date.
        const QModelIndex second = panel->model()->index(1, 0);
        cSendung *shown = painter->lookup(second);
        QVERIFY(shown);
        QCOMPARE(shown->id, 51);
        // At a width of 2000 the title is expected uncut; OutsideText::isolated() has to be
        // applied to the expected text as well.
        QCOMPARE(painter->lineText(shown, 2000, metrics),
            OutsideText::isolated(QStringLiteral("Hörspiel")));
        grabWidget(panel);

        const QPoint onSecond = list->visualRect(second).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onSecond);
        QVERIFY(list->selectionModel()->isSelected(second));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
            list->visualRect(panel->model()->index(0, 0)).center());
        QCOMPARE(list->selectionModel()->selectedIndexes().size(), 2);
        // The third click hits the second row again and takes its mark off, while the click on the
        // first row in between had left it marked.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onSecond);
        QVERIFY(!list->selectionModel()->isSelected(second));
        // A click only marks: nothing opens over a row, nothing plays.
        QVERIFY(list->findChildren<HoverWidget *>().isEmpty());
        QVERIFY(popups().isEmpty());
    }

    // Without an installed source the panel lists what the group's recording filter model
    // filters now, one row per recording: a series is no longer folded into one row, and the
    // search words and the chosen category still apply.
    void currentFilterModelGivesTheSingleRows_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ids");
        // Newest first: the day is the id minus 40, so 45 is 5 May and 41 is 1 May.
        QTest::newRow("all") << QString() << QStringList {"45", "44", "43", "42", "41"};
        // The planned recording 46 is also called Krimi, so its absence shows that the search does
        // not widen the list.
        QTest::newRow("search word") << QStringLiteral("Krimi") << QStringList {"43", "42", "41"};
        QTest::newRow("nothing found") << QStringLiteral("Quiz") << QStringList();
    }
    void currentFilterModelGivesTheSingleRows()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, ids);
        // Takes away the source set by init(), so that the panel falls back to the filter model.
        RecordingListSource::install(nullptr);
        for (int id : {41, 42, 43}) {
            addBroadcast(id,
                {{"channel_id", kStation}, {"sendung_id", 0},
                    {"datum", QStringLiteral("2024-05-0%1T20:00:00").arg(id - 40)}, {"dauer", 600},
                    {"sendung_name", "Krimi"}, {"status", 2}});
            env().exec(QStringLiteral("insert into pdb_group_recording (periodical_recording_id, "
                                      "sendungen_id) values (9, %1)")
                           .arg(id));
        }
        for (int id : {44, 45})
            addBroadcast(id,
                {{"channel_id", kStation}, {"sendung_id", 0},
                    {"datum", QStringLiteral("2024-05-0%1T20:00:00").arg(id - 40)}, {"dauer", 600},
                    {"sendung_name", "Nachrichten"}, {"status", 2}});
        // Planned: not in the recordings list, so not in the panel.
        addBroadcast(46,
            {{"channel_id", kStation}, {"sendung_id", 0}, {"datum", "2030-05-01T20:00:00"},
                {"dauer", 600}, {"sendung_name", "Krimi"}, {"status", 1}});
        QTreeView tree;
        FilterManager *filters = FilterManager::instance();
        // FilterManager keeps this view beyond the test, while the tree is a local; it is
        // therefore detached at the end, before the tree is destroyed.
        filters->setView(&tree);
        filters->setGroup(FilterManager::MyRecordingGroup);
        AbstractFilterModel *model = filters->model(FilterManager::MyRecordingGroup);
        QVERIFY(model);
        model->setSearchString(search);

        QPointer<recording_options> panel = open();
        QCOMPARE(panel->group(), FilterManager::MyRecordingGroup);
        QStringList shown;
        // The display role of a row holds the recording id, so the comparison covers both
        // membership and order.
        for (int row = 0; row < panel->model()->rowCount(); ++row)
            shown << panel->model()->index(row, 0).data().toString();
        QCOMPARE(shown, ids);
        // The model belongs to the process-wide FilterManager, so a search left in place would
        // filter the lists of later tests.
        model->setSearchString(QString());
        delete panel.data();
        filters->setView(nullptr);
    }

    // A group whose model is not a recording list offers nothing to delete.
    void otherListsOfferNoRows()
    {
        RecordingListSource::install(nullptr);
        // A finished recording exists, so the zero rows below come from the chosen group and not
        // from an empty store.
        addRecorded(60, QStringLiteral("2024-05-01T20:00:00"));
        QTreeView tree;
        FilterManager *filters = FilterManager::instance();
        filters->setView(&tree);
        filters->setGroup(FilterManager::FavoriteChannelGroup);
        QPointer<recording_options> panel = open();
        QCOMPARE(panel->model()->rowCount(), 0);
        delete panel.data();
        filters->setView(nullptr);
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it.
VELMORA_TEST_MAIN(BulkDeleteTest)
#include "tst_bulkdelete.moc"

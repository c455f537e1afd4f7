// What the real main window shows is true: the record button, the keys, the volume after a
// start, the browse screen's lists, pages and dialogs, the first-run wizard, and the end of the
// run. The window is built as main.cpp builds it (real hosts, shipped skin plug-in, German
// catalogue), driven by pointer and key events; stations play from the loopback stream server
// into a silent speaker.

#include "../playback/CountingSpeaker.h"
#include "AudioFixtures.h"
#include "Gallery.h"
#include "PlayerWindowKit.h"
#include "ServiceDouble.h"
#include "StreamServer.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "browse/models/FilterManager.h"
#include "browse/models/ListModel.h"
#include "browse/views/BrowseDialogs.h"
#include "browse/views/DetailView.h"
#include "browse/views/ExtraView.h"
#include "browse/views/NavigationView.h"
#include "browse/views/PlayerExtraScreen.h"
#include "dialogs/GenreComboPair.h"
#include "dialogs/NewWishList.h"
#include "dialogs/recording_options.h"
#include "playback/PlayerControl.h"
#include "playback/cChannelPlayer.h"
#include "playback/cStreamPlayer.h"
#include "playback/cWavOutput.h"
#include "playback/engine/MAC_FileWrite.h"
#include "recording/cSendung.h"
#include "settings/ConfigWizard.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/FirstHelpPopup.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/PopupWidget.h"
#include "widgets/Volume.h"

#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTreeView>
#include <QTreeWidget>

#include <csignal>
#include <fcntl.h>
#include <functional>

using namespace velmora::test;

namespace
{

// The descriptors that are not closed on exec, with what they refer to.
QStringList keptOnExec()
{
    QStringList kept;
    const QString folder = QStringLiteral("/proc/self/fd");
    for (const QString &entry :
        QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const int fd = entry.toInt();
        const int flags = ::fcntl(fd, F_GETFD);
        if (fd > 2 && flags >= 0 && !(flags & FD_CLOEXEC))
            kept << entry + QLatin1Char(' ') +
                    QFile::symLinkTarget(folder + QLatin1Char('/') + entry);
    }
    return kept;
}

// The local port of a descriptor entry of keptOnExec() that is a TCP socket, else -1.
int tcpPortOf(const QString &entry)
{
    const QString inode = entry.section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0);
    if (inode.isEmpty())
        return -1;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // sl local remote st tx:rx tr:when retrnsmt uid timeout inode ...
            if (fields.size() > 9 && fields.at(9) == inode.toLatin1())
                return fields.at(1).split(':').value(1).toInt(nullptr, 16);
        }
    }
    return -1;
}

// Those the test program was given by whoever started it, taken before anything of ours runs.
const QStringList g_inheritedKeptOnExec = keptOnExec();

QString german(const char *context, const char *key)
{
    return QCoreApplication::translate(context, key);
}

} // namespace

class RealWindowStateTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    Player *m_player = nullptr;
    PlayerControl *m_control = nullptr;
    // Made in initTestCase: the speaker reaches the process-wide store, which must not exist before
    // the test's settings and in-memory credential store are in place.
    std::unique_ptr<CountingSpeaker> m_speaker;
    StreamServer m_server {600000};
    EncodedAudio m_mp3;
    QTemporaryDir m_files;
    int m_nextChannel = 700;
    int m_nextBroadcast = 9000;
    float m_gainAtStart = -1.0f;

    // A station playing `route` of the loopback server, paced like a live 128 kbit/s stream.
    int addStation(const QByteArray &route)
    {
        StreamServer::Response live = StreamServer::Response::audio(m_mp3.bytes, "audio/mpeg");
        live.endless = true;
        live.bytesPerSecond = 16000;
        live.maxMs = 120000;
        m_server.setRoute(route, live);
        const int id = ++m_nextChannel;
        m_kit.exec(QStringLiteral("insert or replace into rdb_stations (id, name) values (?, ?)"),
            {id, QStringLiteral("Sender %1").arg(id)});
        m_kit.exec(QStringLiteral("insert or replace into rdb_channels (id, station_id, name, "
                                  "changetime) values (?, ?, 'Live', '')"),
            {id, id});
        m_kit.exec(QStringLiteral("insert into rdb_streams (id, channel_id, url, format_id, "
                                  "quality) values (?, ?, ?, 3, 100)"),
            {id * 10, id, m_server.url(route).toString()});
        return id;
    }

    // A finished recording of station `channel` whose one file is `file`.
    int addRecording(int channel, const QString &file, const QString &name)
    {
        const int id = ++m_nextBroadcast;
        m_kit.exec(QStringLiteral("insert or replace into pdb_sendungen (id, channel_id, status, "
                                  "datum, dauer, sendung_name) values (?, ?, 2, "
                                  "'2026-12-01T10:00:00', 60, ?)"),
            {id, channel, name});
        if (cSendung *item = Database::instance()->GetSendung(id, false))
            item->SetPlaylist({file});
        return id;
    }

    Button *button(int id) { return m_player->mainView->GetButton(id); }
    bool selected(int id) { return button(id)->state().testFlag(ButtonSelected); }
    // A real click in the middle of a bar button.
    void click(int id)
    {
        Button *b = button(id);
        QVERIFY(b && b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    PlayerExtraScreen *screen() { return PlayerExtraScreen::instance(); }

    bool playStation(int id)
    {
        m_control->playChannel(id);
        if (!QTest::qWaitFor(
                [&] { return m_control->getStatus() == PlayerControl::Playing; }, 10000))
            return false;
        const int before = m_speaker->chunks;
        return QTest::qWaitFor([&] { return m_speaker->chunks > before + 3; }, 15000);
    }

    void stopAll()
    {
        m_control->OnStopButton();
        QTRY_COMPARE(m_control->getStatus(), int(PlayerControl::Stopped));
    }

    // The window has the keyboard, as after a click into it.
    void activate()
    {
        m_player->activateWindow();
        QApplication::setActiveWindow(m_player);
        QVERIFY(QTest::qWaitForWindowActive(m_player));
    }

    int recordingRows()
    {
        QSqlQuery q(Database::instance()->connection());
        if (!q.exec(QStringLiteral("select count(*) from pdb_sendungen where sendung_id = 0 and "
                                   "status in (2, 3)")) ||
            !q.next())
            return -1;
        return q.value(0).toInt();
    }

    // The tree's state, which the view keeps to itself: a press while it animates an opening
    // menu selects nothing.
    struct TreeState : QTreeView {
        static bool animating(const QTreeView *tree)
        {
            return (tree->*(&TreeState::state))() == AnimatingState;
        }
    };

    // Clicks `pos` of the navigation tree and waits for the delayed clicks that follow: every
    // change of the current entry clicks the then current entry once more a moment later, and
    // each such click of an entry below a menu announces it again.
    void clickNavigation(NavigationView *tree, const QPoint &pos)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!TreeState::animating(tree), 10000);
        QSignalSpy changed(tree, &QTreeWidget::currentItemChanged);
        QSignalSpy announced(tree, &NavigationView::menuChanged);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, pos);
        const int delayed = int(changed.size());
        const int atOnce = int(announced.size());
        QTRY_VERIFY_WITH_TIMEOUT(announced.size() >= atOnce + delayed, 10000);
    }

    // Clicks the navigation tree's entry `childId` under `menuId` as a user does: the main entry,
    // then the entry below it.
    void chooseMenu(int menuId, int childId)
    {
        NavigationView *tree = screen()->navigationView;
        QVERIFY(tree);
        QTreeWidgetItem *menu = nullptr;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (tree->topLevelItem(i)->data(0, NavigationView::MenuIdRole).toInt() == menuId)
                menu = tree->topLevelItem(i);
        }
        QVERIFY(menu);
        if (!menu->isExpanded()) {
            // Opening the menu restores its last entry.
            clickNavigation(tree, tree->visualItemRect(menu).center());
            if (QTest::currentTestFailed())
                return;
        }
        QTRY_VERIFY(menu->isExpanded());
        QTreeWidgetItem *child = nullptr;
        for (int c = 0; c < menu->childCount(); ++c) {
            if (menu->child(c)->data(0, NavigationView::MenuIdRole).toInt() == childId)
                child = menu->child(c);
        }
        QVERIFY(child);
        tree->scrollToItem(child);
        const QRect r = tree->visualItemRect(child);
        QVERIFY(!r.isEmpty());
        clickNavigation(tree, r.center());
        QCOMPARE(tree->currentItem(), child);
    }

    // The texts of every label on `widget`.
    static QStringList labelTexts(QWidget *widget)
    {
        QStringList texts;
        for (Label *label : widget->findChildren<Label *>())
            texts << label->text() << label->accessibleName();
        return texts;
    }

    // The texts of the filter tree in view (the wish lists, for the wish-list group).
    QStringList filterTexts()
    {
        QStringList texts;
        QAbstractItemModel *model = ExtraView::instance()->filterTree()->model();
        if (!model)
            return texts;
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int r = 0; r < model->rowCount(parent); ++r) {
                const QModelIndex index = model->index(r, 0, parent);
                texts << index.data().toString();
                walk(index);
            }
        };
        walk(QModelIndex());
        return texts;
    }

    // The dialogs and panels open over the window.
    QStringList openDialogs()
    {
        QStringList shown;
        for (QWidget *widget : m_player->findChildren<QWidget *>()) {
            if (widget->isVisible() &&
                (qobject_cast<PopupWidget *>(widget) || qobject_cast<recording_options *>(widget)))
                shown << QString::fromLatin1(widget->metaObject()->className());
        }
        return shown;
    }

    // The row of item `id` in a result list, -1 when it is not listed.
    static int rowOf(QAbstractItemModel *model, int id)
    {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 0).data().toInt() == id)
                return r;
        }
        return -1;
    }

    // The web engine helper processes started from a run whose environment holds `marker`.
    static QStringList enginePids(const QString &marker)
    {
        QStringList pids;
        const QByteArray wanted = marker.toLocal8Bit();
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            if (pid.toInt() <= 0)
                continue;
            QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
            if (!cmdline.open(QIODevice::ReadOnly) ||
                !cmdline.readAll().contains("QtWebEngineProcess"))
                continue;
            QFile environ(QStringLiteral("/proc/") + pid + QStringLiteral("/environ"));
            if (!environ.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> entries = environ.readAll().split('\0');
            if (entries.contains(wanted))
                pids << pid;
        }
        return pids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_mp3 = AudioFixtures::encodeMp3(6.0);
        QVERIFY(m_mp3.ok);
        QVERIFY(m_files.isValid());
        m_kit.prepare(this);
        if (QTest::currentTestFailed())
            return;
        m_speaker = std::make_unique<CountingSpeaker>();
        m_kit.installMainHosts();
        // The last run ended with the slider at full volume.
        Database::instance()->SetDBSettings(
            QStringLiteral("lastVolume"), QStringLiteral("100"), true);
        m_kit.showWindow();
        if (QTest::currentTestFailed())
            return;
        m_player = m_kit.player;
        m_gainAtStart = m_player->speaker->m_equilizer.m_gain.load();
        m_control = PlayerControl::instance();
        m_control->setSpeaker(m_speaker.get());
        m_player->setBrowseScreenShown(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isExternReady(), 10000);
    }

    // A stored volume of 100 gives the speaker full gain at once, though the slider starts at
    // 100 and so sends no change.
    void storedVolumeIsAppliedAtStart()
    {
        QCOMPARE(m_player->mainView->volumeSlider()->value(), 100);
        QCOMPARE(m_gainAtStart, PlayerControl::gainForVolume(100));
        QCOMPARE(m_gainAtStart, 2.0f);
    }

    // The consent to the newsletter is the user's: the first-run wizard shows its box empty. And
    // the wizard lies over no first-steps notice: those come once it has gone.
    void wizardLeavesTheNewsletterBoxEmptyAndTheFirstStepsForLater()
    {
        QTRY_VERIFY_WITH_TIMEOUT(ConfigWizard::instance(), 15000);
        ConfigWizard *wizard = ConfigWizard::instance();
        QVERIFY(wizard->hasNewsletterPage());
        grabWidget(wizard);
        QVERIFY(!wizard->newsletterBox()->isChecked());
        // The first steps of the shown list wait under no wizard: they come once it has gone.
        const auto firstStepsShown = [this] {
            return screen()->firstHelpNotice() && screen()->firstHelpNotice()->isVisible();
        };
        QVERIFY(!firstStepsShown());
        grabWidget(m_player, QStringLiteral("window"));
        wizard->close();
        QTRY_VERIFY(!ConfigWizard::instance());
        QTRY_VERIFY_WITH_TIMEOUT(firstStepsShown(), 10000);
        grabWidget(m_player, QStringLiteral("after"));
    }

    // Pause starts the time-shift writer: no recording of the user's, so the record button
    // stays off, through play and stop too. A real recording lights it while its writer runs.
    void recordButtonShowsOnlyARealRecording()
    {
        const int id = addStation("/state/live.mp3");
        QVERIFY(playStation(id));
        QVERIFY(!selected(PlayerControl::RecordButton));
        click(PlayerControl::PauseButton);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::Paused));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_control->timeshiftFile()).size() > 0, 10000);
        QTest::qWait(200);
        grabWidget(m_player->mainView, QStringLiteral("paused"));
        QVERIFY(!selected(PlayerControl::RecordButton));
        click(PlayerControl::PlayButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Playing), 10000);
        QTest::qWait(300);
        QVERIFY(!selected(PlayerControl::RecordButton));
        click(PlayerControl::StopButton);
        QTRY_COMPARE(m_control->getStatus(), int(PlayerControl::Stopped));
        QTest::qWait(300);
        QVERIFY(!selected(PlayerControl::RecordButton));

        QVERIFY(playStation(id));
        click(PlayerControl::RecordButton);
        QTRY_VERIFY_WITH_TIMEOUT(selected(PlayerControl::RecordButton), 10000);
        cStreamPlayer *stream = m_control->channelPlayer()->streamPlayer();
        QVERIFY(stream && stream->m_recording);
        grabWidget(m_player->mainView, QStringLiteral("recording"));
        click(PlayerControl::RecordButton);
        QTRY_VERIFY_WITH_TIMEOUT(!selected(PlayerControl::RecordButton), 10000);
        QVERIFY(!stream->m_recording);
        stopAll();
    }

    // Paused and resumed during an instant recording, the record button shows the recording
    // that goes on under the pause, and a click on it ends that recording: no second one starts.
    void recordButtonStopsTheRecordingThroughAPause()
    {
        const int id = addStation("/state/pausedrecording.mp3");
        QVERIFY(playStation(id));
        const int rowsBefore = recordingRows();
        click(PlayerControl::RecordButton);
        QTRY_VERIFY_WITH_TIMEOUT(selected(PlayerControl::RecordButton), 10000);
        QPointer<cChannelPlayer> recordingEngine = m_control->channelPlayer();
        QVERIFY(recordingEngine->streamPlayer()->m_recording);
        QTRY_COMPARE_WITH_TIMEOUT(recordingRows(), rowsBefore + 1, 10000);

        click(PlayerControl::PauseButton);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::Paused));
        QVERIFY(selected(PlayerControl::RecordButton));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_control->timeshiftFile()).size() > 0, 10000);
        click(PlayerControl::PauseButton);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::TimeshiftPlaying));
        QTRY_VERIFY_WITH_TIMEOUT(m_speaker->chunks > 0, 10000);
        QVERIFY(selected(PlayerControl::RecordButton));
        grabWidget(m_player->mainView, QStringLiteral("recording-after-pause"));

        click(PlayerControl::RecordButton);
        QVERIFY(recordingEngine);
        QTRY_VERIFY_WITH_TIMEOUT(!recordingEngine->streamPlayer()->m_recording, 10000);
        QVERIFY(!m_control->channelPlayer()->streamPlayer()->m_recording);
        QVERIFY(!selected(PlayerControl::RecordButton));
        QTRY_COMPARE_WITH_TIMEOUT(recordingRows(), rowsBefore + 1, 10000);
        // Playing from the time-shift file goes on.
        QCOMPARE(m_control->getStatus(), int(PlayerControl::TimeshiftPlaying));
        stopAll();
        QCOMPARE(recordingRows(), rowsBefore + 1);
        QVERIFY(!selected(PlayerControl::RecordButton));
    }

    // Everything the program holds while a station plays and records is closed on exec: the
    // connection, the recording's file, the store, the window's own.
    void everyDescriptorIsClosedOnExec()
    {
        const int id = addStation("/state/descriptors.mp3");
        QVERIFY(playStation(id));
        click(PlayerControl::RecordButton);
        QTRY_VERIFY_WITH_TIMEOUT(selected(PlayerControl::RecordButton), 10000);
        cStreamPlayer *stream = m_control->channelPlayer()->streamPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(
            stream->m_recordingDevice && !stream->m_recordingDevice->GetAktFilePath().isEmpty(),
            10000);
        QStringList kept = keptOnExec();
        for (const QString &inherited : g_inheritedKeptOnExec)
            kept.removeAll(inherited);
        // The test's own stream server is no part of the program.
        kept.removeIf(
            [this](const QString &entry) { return tcpPortOf(entry) == m_server.url("/").port(); });
        QVERIFY2(kept.isEmpty(), qPrintable(kept.join(QStringLiteral(", "))));
        click(PlayerControl::RecordButton);
        QTRY_VERIFY_WITH_TIMEOUT(!selected(PlayerControl::RecordButton), 10000);
        stopAll();
    }

    // Ctrl+R does what a click on the record button can do: nothing while the button is hidden
    // (a stored recording plays), and a stream address records under its own name.
    void recordKeyFollowsItsButton()
    {
        const QString file = m_files.filePath(QStringLiteral("stored.mp3"));
        QVERIFY(AudioFixtures::writeFile(file, AudioFixtures::encodeMp3(20.0).bytes));
        const int station = addStation("/state/before.mp3");
        QVERIFY(playStation(station));
        stopAll();
        const int stored = addRecording(station, file, QStringLiteral("Gespeichert"));
        m_control->playSendung(stored, nullptr, nullptr, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Playing), 10000);
        QVERIFY(!button(PlayerControl::RecordButton)->isVisible());
        const int rowsBefore = recordingRows();
        activate();
        QTest::keyClick(m_player, Qt::Key_R, Qt::ControlModifier);
        QTest::qWait(500);
        QCOMPARE(recordingRows(), rowsBefore);
        QVERIFY(!m_control->channelPlayer()->streamPlayer()->m_recording);
        QVERIFY(!selected(PlayerControl::RecordButton));
        stopAll();

        m_server.setRoute("/state/address.mp3", [this] {
            StreamServer::Response r = StreamServer::Response::audio(m_mp3.bytes);
            r.endless = true;
            r.bytesPerSecond = 16000;
            return r;
        }());
        m_control->playURL(
            m_server.url("/state/address.mp3").toString(), QStringLiteral("Mein Strom"));
        QTRY_COMPARE_WITH_TIMEOUT(m_control->getStatus(), int(PlayerControl::Playing), 10000);
        const int before = m_speaker->chunks;
        QTRY_VERIFY_WITH_TIMEOUT(m_speaker->chunks > before + 3, 15000);
        QVERIFY(button(PlayerControl::RecordButton)->isVisible());
        activate();
        QTest::keyClick(m_player, Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(selected(PlayerControl::RecordButton), 10000);
        cStreamPlayer *stream = m_control->channelPlayer()->streamPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(
            stream->m_recordingDevice && !stream->m_recordingDevice->GetAktFilePath().isEmpty(),
            10000);
        const QString recorded = stream->m_recordingDevice->GetAktFilePath();
        QVERIFY2(QFileInfo(recorded).fileName().startsWith(QStringLiteral("Mein_Strom")),
            qPrintable(recorded));
        QSqlQuery q(Database::instance()->connection());
        QVERIFY(q.exec(QStringLiteral("select channel_id, sendung_name from pdb_sendungen where "
                                      "status = 3 and sendung_id = 0")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY2(q.value(1).toString().startsWith(QStringLiteral("Mein Strom, ")),
            qPrintable(q.value(1).toString()));
        QTest::keyClick(m_player, Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!selected(PlayerControl::RecordButton), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!MAC_FileWrite::isWriting(recorded), 10000);
        stopAll();
        m_control->setPlayTyp(PlayerControl::Live);
    }

    // A wish list the user saves is offered in the wish-list group at once, before the guide
    // has found anything for it.
    void savedWishListIsListed()
    {
        chooseMenu(18, 21);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(screen()->newWishlistLabel->isVisible());
        QTest::mouseClick(screen()->newWishlistLabel, Qt::LeftButton, {},
            screen()->newWishlistLabel->rect().center());
        NewWishList *dialog = nullptr;
        QTRY_VERIFY((dialog = m_player->findChild<NewWishList *>()) != nullptr);
        QTRY_VERIFY(dialog->form() && dialog->form()->keywordField);
        QTest::keyClicks(dialog->form()->keywordField, QStringLiteral("Krimi"));
        grabWidget(m_player, QStringLiteral("dialog"));
        QTest::mouseClick(
            dialog->actionLabel(), Qt::LeftButton, {}, dialog->actionLabel()->rect().center());
        const QString listed = QStringLiteral("Krimi (0)");
        QTRY_VERIFY_WITH_TIMEOUT(filterTexts().contains(listed), 10000);
        grabWidget(m_player, QStringLiteral("listed"));
    }

    // CLOUD › OPTIONEN opens one panel, whole inside the window, with the cloud recordings.
    void cloudRecordingOptionsShowTheCloudRecordings()
    {
        const int id = ++m_nextBroadcast;
        QVERIFY(m_kit.exec(QStringLiteral("insert or replace into pdb_cloud_recordings (id, "
                                          "channel_id, status, datum, dauer, sendung_name) values "
                                          "(?, 0, 6, '2026-12-01T10:00:00', 60, 'Wolke')"),
            {id}));
        chooseMenu(15, 16);
        if (QTest::currentTestFailed())
            return;
        // The cloud login, which the cloud list offers while the user is not logged in, is open.
        BrowseDialogs::current()->openCloudDialog(ExtraView::instance()->cloudStatusWidget());
        QTRY_COMPARE(openDialogs(), QStringList {QStringLiteral("CloudStatusBig")});
        QTRY_VERIFY(screen()->optionsLabel->isVisible());
        QTest::mouseClick(
            screen()->optionsLabel, Qt::LeftButton, {}, screen()->optionsLabel->rect().center());
        recording_options *panel = nullptr;
        QTRY_VERIFY((panel = m_player->findChild<recording_options *>()) != nullptr);
        QTest::qWait(600);
        grabWidget(m_player, QStringLiteral("options"));
        QCOMPARE(panel->group(), FilterManager::CloudRecordingGroup);
        QTRY_COMPARE(panel->model()->rowCount(), 1);
        // Whole over the browse screen's list area, which the window's shape always holds
        // while the browse screen shows.
        const QRect inWindow = QRect(panel->mapTo(m_player, QPoint(0, 0)), panel->size());
        QWidget *lists = screen()->popupParent();
        const QRect listArea = QRect(lists->mapTo(m_player, QPoint(0, 0)), lists->size());
        QVERIFY2(listArea.contains(inWindow),
            qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8")
                           .arg(inWindow.x())
                           .arg(inWindow.y())
                           .arg(inWindow.width())
                           .arg(inWindow.height())
                           .arg(listArea.x())
                           .arg(listArea.y())
                           .arg(listArea.width())
                           .arg(listArea.height())));
        if (!m_player->mask().isEmpty())
            QVERIFY((QRegion(inWindow) - m_player->mask()).isEmpty());
        QVERIFY(panel->view()->height() > 100);
        // The panel alone: the dialog that was open went.
        QTRY_COMPARE(openDialogs(), QStringList {QStringLiteral("recording_options")});
        QTest::mouseClick(
            panel->closeButton(), Qt::LeftButton, {}, panel->closeButton()->rect().center());
        QTRY_VERIFY(!m_player->findChild<recording_options *>());
    }

    // The detail page of a recording tells the format its file has.
    void recordingDetailTellsTheFilesFormat()
    {
        const QString file = m_files.filePath(QStringLiteral("aufnahme.mp3"));
        QVERIFY(AudioFixtures::writeFile(file, m_mp3.bytes));
        const int id = addRecording(0, file, QStringLiteral("Mit Format"));
        // Recorded with the quality setting for 256 kbit/s, of a station that sends 128 kbit/s.
        QVERIFY(m_kit.exec(QStringLiteral("insert or replace into pdb_recording_settings "
                                          "(sendungen_id, aufnahme_format, format_setting) values "
                                          "(?, 0, 0)"),
            {id}));
        chooseMenu(11, 12);
        if (QTest::currentTestFailed())
            return;
        ListModel *recordings = screen()->listModel(PlayerExtraScreen::Recordings);
        int row = -1;
        QTRY_VERIFY_WITH_TIMEOUT((row = rowOf(recordings, id)) >= 0, 10000);
        screen()->showDetailsBtn(row);
        QTRY_VERIFY_WITH_TIMEOUT(
            screen()->currentDetailView() && screen()->currentDetailView()->isVisible(), 5000);
        DetailView *page = screen()->currentDetailView();
        QTest::qWait(500);
        grabWidget(page);
        const QString kbit = german("BroadcastDetailView", "TEXT_KBIT");
        QString format;
        for (const QString &text : labelTexts(page)) {
            if (text.contains(kbit))
                format = text;
        }
        QVERIFY2(format.contains(QStringLiteral("128 ") + kbit), qPrintable(format));
        QVERIFY2(!format.contains(QStringLiteral("256")), qPrintable(format));
    }

    // A menu change while a detail page slides to its next row leaves stepping in that list
    // working.
    void menuChangeDuringAStepKeepsStepping()
    {
        for (int n = 0; n < 3; ++n) {
            const QString file = m_files.filePath(QStringLiteral("schritt%1.mp3").arg(n));
            QVERIFY(AudioFixtures::writeFile(file, m_mp3.bytes));
            addRecording(0, file, QStringLiteral("Schritt %1").arg(n));
        }
        chooseMenu(11, 12);
        if (QTest::currentTestFailed())
            return;
        ListModel *recordings = screen()->listModel(PlayerExtraScreen::Recordings);
        QTRY_VERIFY_WITH_TIMEOUT(recordings->rowCount() >= 3, 10000);
        screen()->showDetailsBtn(0);
        QTRY_VERIFY_WITH_TIMEOUT(screen()->currentDetailView() &&
                screen()->currentDetailView()->isVisible() &&
                screen()->currentDetailView()->nextButton()->isEnabled(),
            5000);
        Button *next = screen()->currentDetailView()->nextButton();
        QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
        QVERIFY(screen()->incomingDetailPage(PlayerExtraScreen::Recordings));
        chooseMenu(0, 3);
        QTest::qWait(PlayerExtraScreen::StepMs + 300);
        QVERIFY(!screen()->incomingDetailPage(PlayerExtraScreen::Recordings));

        chooseMenu(11, 12);
        QTRY_VERIFY_WITH_TIMEOUT(recordings->rowCount() >= 3, 10000);
        screen()->showDetailsBtn(0);
        QTRY_VERIFY_WITH_TIMEOUT(screen()->currentDetailView() &&
                screen()->currentDetailView()->isVisible() &&
                screen()->currentDetailView()->row == 0,
            5000);
        QTest::qWait(500);
        next = screen()->currentDetailView()->nextButton();
        QVERIFY(next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(screen()->currentDetailView() &&
                screen()->currentDetailView()->row == 1 &&
                !screen()->incomingDetailPage(PlayerExtraScreen::Recordings),
            5000);
        grabWidget(m_player);
    }

    // The first-steps notice of an empty list stands alone: a detail page asked for just
    // before the menu changed opens no page of the old list behind it.
    void firstStepsNoticeHidesTheDetailPage()
    {
        const QString file = m_files.filePath(QStringLiteral("hinten.mp3"));
        QVERIFY(AudioFixtures::writeFile(file, m_mp3.bytes));
        const int id = addRecording(0, file, QStringLiteral("Dahinter"));
        chooseMenu(0, 1);
        chooseMenu(11, 12);
        if (QTest::currentTestFailed())
            return;
        ListModel *recordings = screen()->listModel(PlayerExtraScreen::Recordings);
        int row = -1;
        QTRY_VERIFY_WITH_TIMEOUT((row = rowOf(recordings, id)) >= 0, 10000);
        screen()->showDetailsBtn(row);
        QTRY_VERIFY_WITH_TIMEOUT(
            screen()->currentDetailView() && screen()->currentDetailView()->isVisible(), 5000);
        QTest::qWait(600);
        screen()->showListView();
        QTest::qWait(600);
        // The row menu's "details" opens its page half a second later; meanwhile the user
        // goes to the planned recordings, of which there are none: the first-steps notice.
        screen()->showDetailsBtnDelayed(row);
        chooseMenu(11, 13);
        QTRY_VERIFY_WITH_TIMEOUT(screen()->firstHelpNotice(), 10000);
        QTest::qWait(PlayerExtraScreen::DelayedDetailMs + 600);
        grabWidget(m_player);
        for (DetailView *page : screen()->findChildren<DetailView *>())
            QVERIFY2(!page->isVisibleTo(m_player), page->metaObject()->className());
    }

    // The program ends in order: its web page goes before the profile and the window, the
    // page's cookie is in the cookie file, and no web engine process outlives the program.
    void endOfTheRunLeavesNothingBehind()
    {
        StreamServer pages(120000);
        // The panel's address carries the station, version and skin; given here, they stay.
        const QByteArray panel = "/panel?channel_id=0&player_version=1&skin_key=1";
        pages.setRoute(panel,
            StreamServer::Response::page(200,
                "<html><body><script>document.cookie = \"sitzung=abc123; max-age=86400; path=/\";"
                "</script>Panel</body></html>"));
        ServiceDouble service;
        TestIniValues values;
        values.modus = QStringLiteral("DEBUG");
        values.servicePort = service.port();
        values.extra.insert(QStringLiteral("player/def_skin"), QStringLiteral("orvikSkin"));
        values.extra.insert(QStringLiteral("browser/URL"), pages.url(panel).toString());
        TestDataDir data(values);
        QTemporaryDir root;
        const QString home = root.path() + QStringLiteral("/home");
        const QString program = root.path() + QStringLiteral("/bin/velmora");
        QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/bin")) && QDir().mkpath(home) &&
            QDir().mkpath(root.path() + QStringLiteral("/run")) &&
            QDir().mkpath(data.path() + QStringLiteral("/skins")));
        // A copy of its own: the timer helper beside the built program is not started.
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_PROGRAM), program));
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_BUILD_DATA_DIR "/skins/liborvikSkin.so"),
            data.path() + QStringLiteral("/skins/liborvikSkin.so")));
        QFile::setPermissions(root.path() + QStringLiteral("/run"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Every process of this run carries it in its environment, the web engine's included.
        const QString marker = QStringLiteral("VELMORA_RUN_MARKER=") + root.path();

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("VELMORA_DATA_DIR"), data.path());
        env.insert(QStringLiteral("VELMORA_RUN_MARKER"), root.path());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(program, {});
        QByteArray out;
        const auto waitFor = [&](const std::function<bool()> &done, int ms) {
            QDeadlineTimer deadline(ms);
            while (!done() && !deadline.hasExpired() && run.state() != QProcess::NotRunning) {
                run.waitForReadyRead(100);
                out += run.readAll();
            }
            return done();
        };
        QVERIFY2(waitFor([&] { return out.contains("player ready"); }, 30000), out.constData());
        QVERIFY2(waitFor([&] { return pages.requestCount(panel) >= 1; }, 30000), out.constData());
        // The page's helper processes run and the page had time to set its cookie.
        QVERIFY2(waitFor([&] { return !enginePids(marker).isEmpty(); }, 30000), out.constData());
        waitFor([] { return false; }, 3000);

        ::kill(pid_t(run.processId()), SIGTERM);
        QVERIFY(run.waitForFinished(20000));
        out += run.readAll();
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QVERIFY2(run.exitCode() == 0, out.constData());
        QVERIFY2(!out.contains("Release of profile requested but WebEnginePage still not deleted"),
            out.constData());
        QFile cookies(
            home + QStringLiteral("/.local/share/velmora GmbH/velmora-Player/browser.tmp"));
        QVERIFY2(cookies.open(QIODevice::ReadOnly), qPrintable(cookies.fileName()));
        QVERIFY(cookies.readAll().contains("sitzung=abc123"));
        QTRY_VERIFY2_WITH_TIMEOUT(enginePids(marker).isEmpty(),
            qPrintable(QStringLiteral("left running: %1").arg(enginePids(marker).join(' '))),
            10000);
    }
};

VELMORA_TEST_MAIN(RealWindowStateTest)
#include "tst_realwindow_state.moc"

// The main window in-process: skin binding with the built plug-in, start-up, frame, focus,
// shortcuts, splash timings, recording-state queries and closing.

#include "Gallery.h"
#include "MessageCapture.h"
#include "PlayerWindowKit.h"
#include "TestMain.h"

#include "browse/models/FilterManager.h"
#include "browse/views/DetailView.h"
#include "browse/views/PlayerExtraScreen.h"
#include "browse/views/PlayerOptionBrowser.h"
#include "core/PlayerHelpers.h"
#include "playback/PlayerControl.h"
#include "playback/SpectrumChangedEvent.h"
#include "recording/RecordingControl.h"
#include "recording/cFileInCloud.h"
#include "service/ShellFlags.h"
#include "service/cInternet.h"
#include "service/db_updater.h"
#include "shell/DbDump.h"
#include "shell/ExternCallQueue.h"
#include "shell/Player.h"
#include "shell/PlayerShellLink.h"
#include "shell/PlayerView.h"
#include "shell/Splash.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/PlayerPopupBig.h"
#include "widgets/SpectrumAnalyzer.h"
#include "widgets/Timebar.h"
#include "widgets/TooltipPopup.h"
#include "widgets/Volume.h"
#include "widgets/cResourceManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalSpy>
#include <QSlider>

#include <atomic>
#include <memory>

using namespace velmora::test;

namespace
{
QString settingOf(const QString &key)
{
    return Database::instance()->GetDBSettings(key, true);
}
} // namespace

class PlayerTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    Player *m_player = nullptr;

private Q_SLOTS:
    void initTestCase() { m_player = m_kit.prepareAndShow(this); }

    void startUpRunsTheDumpCheckThenTheSynchronisation()
    {
        // A catalogue without time stamp asks for the dump first; its failure (the double has
        // none) still leads to the start-up synchronisation run, which asks for the version.
        const QByteArray dumpPath = "/download/db_dump/" +
            DbDump::fileName(settingOf(QStringLiteral("DB_VERSION"))).toUtf8();
        QTRY_VERIFY_WITH_TIMEOUT(!m_kit.service.requestsForPath(dumpPath).isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_kit.service.requests(QStringLiteral("VersionCheck")).isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!db_updater::runInFlight(), 30000);
    }

    void externNavigationAndDetailsReachTheBrowseScreen()
    {
        QVERIFY(m_player->extraScreen);
        QSignalSpy groups(FilterManager::instance(), &FilterManager::groupChanged);
        // The planned recordings list, as after a timer command.
        QVERIFY(m_player->selectNavItem(11, 13));
        QTRY_COMPARE(
            FilterManager::instance()->currentGroup(), FilterManager::PlannedRecordingGroup);
        // An id the list does not show opens nothing.
        m_player->showDetails(987654);
        QTest::qWait(700);
        QVERIFY(!m_player->extraScreen->currentDetailView() ||
            !m_player->extraScreen->currentDetailView()->isVisible());
    }

    void skinIsBoundAndStored()
    {
        QVERIFY(m_player->mainView);
        QCOMPARE(m_player->skinVersion.version, QStringLiteral("3.03.7"));
        QCOMPARE(settingOf(QStringLiteral("SkinVersion")), QStringLiteral("3.03.7"));
        QCOMPARE(settingOf(QStringLiteral("PlayerVersion")), QStringLiteral("3.03.7"));
        const QString active =
            PlayerHelpers::getPath(PlayerHelpers::SkinPath) + QStringLiteral("liborvikSkin.so");
        QVERIFY(QFile::exists(active));
        // The window takes the skin's bounds.
        QCOMPARE(m_player->minimumSize(), QSize(930, 647));
        QCOMPARE(m_player->mainView->GetParam(QStringLiteral("MAIN-Pos")), QStringLiteral("0,56"));
        QVERIFY(m_player->mainView->GetParam(QStringLiteral("NO-SUCH-KEY")).isNull());
    }

    // The link main() installs answers the widget kit's questions with this window, its view,
    // its skin and its browse screen.
    void installedShellLinkAnswersForTheWindow()
    {
        PlayerShellLink link;
        ShellLink::install(&link);
        const auto uninstall = qScopeGuard([] { ShellLink::install(nullptr); });
        ShellLink *shell = ShellLink::instance();
        QCOMPARE(shell, &link);
        QCOMPARE(shell->mainWindow(), m_player);
        QCOMPARE(shell->mainView(), m_player->mainView);
        QCOMPARE(shell->playerName(), m_player->playerName);
        QVERIFY(!shell->playerName().isEmpty());
        QCOMPARE(shell->GetParam(QStringLiteral("MAIN-Pos")), QStringLiteral("0,56"));
        QVERIFY(shell->GetParam(QStringLiteral("NO-SUCH-KEY")).isEmpty());
        QVERIFY(m_player->extraScreen);
        QCOMPARE(shell->popupParent(), m_player->extraScreen->popupParent());
        QCOMPARE(shell->hasDetailPage(), m_player->extraScreen->currentDetailView() != nullptr);
    }

    void buttonsOnlyThroughGetButton()
    {
        PlayerView *view = m_player->mainView;
        QVERIFY(view->timebar());
        QVERIFY(!view->GetButton(188));
        QVERIFY(view->GetButton(182));
        QCOMPARE(view->GetButton(182)->toolTip(), QStringLiteral("Auswahl ein-/ausblenden"));
        QCOMPARE(view->timebar()->maximum(), 1000);
        QVERIFY(!view->timebar()->isEnabled());
        QCOMPARE(view->volumeSlider()->value(), 70);
    }

    void levelDisplayFollowsTheSpeaker()
    {
        PlayerView *view = m_player->mainView;
        QTRY_VERIFY_WITH_TIMEOUT(view->spectrumDisplay, 3000);
        QCOMPARE(view->spectrumDisplay->parentWidget(), view);
        QVERIFY(view->spectrumDisplay->isVisible());
        QCOMPARE(view->spectrumDisplay->pos(), view->equaliserPos());
        // A level event posted the way the speaker posts it reaches the display.
        QCoreApplication::postEvent(view->spectrumDisplay,
            new SpectrumChangedEvent({100, 100, 100, 100, 100, 100, 100, 100, 100, 100}));
        QTRY_VERIFY(view->spectrumDisplay->level(0) > 0 || view->spectrumDisplay->level(1) > 0);
    }

    void playButtonSpeaksGerman()
    {
        Button *play = m_player->mainView->GetButton(1);
        QVERIFY(play);
        const QString german = QCoreApplication::translate("PlayerView", "TEXT_BTN_PLAY");
        QVERIFY(german != QStringLiteral("TEXT_BTN_PLAY"));
        QCOMPARE(play->toolTip(), german);
        QVERIFY(play->accessibleName().startsWith(german));

        m_player->mainView->SetText(1, QStringLiteral("Radio Eins"));
        QVERIFY(play->accessibleName().startsWith(QStringLiteral("Radio Eins ") + german));
        m_player->mainView->SetText(7, QStringLiteral("nobody")); // no label 7: nothing happens
    }

    void readyToStartRunsOnce()
    {
        QCOMPARE(m_player->shortcutList().size(), 8);
        const QPoint before = m_player->pos();
        m_player->readyToStart();
        QCOMPARE(m_player->shortcutList().size(), 8);
        QCOMPARE(m_player->pos(), before);
        QCOMPARE(m_player->mainView->GetLabel(0)->accessibleName(),
            QCoreApplication::translate("Player", "TEXT_PLAYER_READY"));
    }

    // Commands of a second start or a link reach the window's queue: refused ones do nothing,
    // the rest run in order once the window is ready.
    void externCommandsRunThroughTheWindow()
    {
        QSignalSpy splashTimer(m_player, &Player::setSplashTimer);
        // A refused text does nothing; "splash" acts at once.
        m_player->OnExternCall(QStringLiteral("vlradio|splash|2x"));
        m_player->OnExternCall(QStringLiteral("vlradio%7Csplash%7C20"));
        QTRY_COMPARE_WITH_TIMEOUT(splashTimer.size(), 1, 5000);
        QCOMPARE(splashTimer.first().first().toInt(), 20);
        // From a web page, "quit" is refused: the window's queue takes it up, refuses it and
        // is done with it, and the window stays.
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isExternReady(), 10000);
        auto *queue = m_player->findChild<ExternCallQueue *>();
        QVERIFY(queue);
        QSignalSpy done(queue, &ExternCallQueue::commandDone);
        MessageCapture messages;
        m_player->OnExternCall(QStringLiteral("vlradio|quit"), ExternCommand::Source::WebPage);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 5000);
        QCOMPARE(done.first().first().toString(), QStringLiteral("vlradio|quit"));
        QCOMPARE(
            messages.containing(QStringLiteral("refused: not taken from a web page")).size(), 1);
        QVERIFY(m_player->isVisible());
        QCOMPARE(m_kit.quits, 0);
    }

    // A "quit" from a link the desktop opened asks first, in the window's own question popup
    // naming what the link wants; "Nein" keeps the window.
    void desktopLinkAsksBeforeQuitting()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isExternReady(), 10000);
        QString asked;
        bool answered = false;
        // The popup waits in a loop of its own: the answer is given from inside it.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget *widget : QApplication::allWidgets()) {
                auto *popup = qobject_cast<PlayerPopupBig *>(widget);
                if (!popup || !popup->isVisible() || popup->type() != PopupQuestion)
                    continue;
                asked = popup->textLabel()->text();
                for (Label *answer : popup->answers()) {
                    if (answer->value == 0) {
                        poll.stop();
                        answered = true;
                        QTest::mouseClick(answer, Qt::LeftButton);
                        return;
                    }
                }
            }
        });
        poll.start();
        m_player->OnExternCall(QStringLiteral("vlradio|quit"));
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QTest::qWait(300);
        QVERIFY2(asked.contains(QStringLiteral("beenden")), qPrintable(asked));
        QVERIFY(m_player->isVisible());
        QCOMPARE(m_kit.quits, 0);
    }

    void windowPicture()
    {
        QTest::qWait(50);
        const QImage picture = grabWidget(m_player);
        QVERIFY(!picture.isNull());
        // The colour layer is the skin's colour inside the browse screen's shape.
        const QPoint inBrowse = m_player->extraScreen->geometry().center();
        const QColor layer = m_player->colorLayer().toImage().pixelColor(inBrowse);
        QCOMPARE(layer, QColor(218, 0, 0, 255));
        QVERIFY(!m_player->mask().isEmpty());
        QVERIFY(m_player->mask().contains(inBrowse));
        // The label row (details | list) lies on the light panel, below the dark header band.
        for (Label *label :
            {m_player->extraScreen->detailLabel, m_player->extraScreen->listLabel}) {
            const QPoint top = label->mapTo(m_player, QPoint(1, 1));
            QVERIFY2(picture.pixelColor(top).lightness() > 200,
                qPrintable(picture.pixelColor(top).name()));
        }
        // Hiding the browse screen takes its area out of the shape and the mask, but for the
        // overlays that show there (the first-run wizard lies over its centre).
        const QPoint aside = m_player->extraScreen->geometry().topRight() + QPoint(-20, 20);
        QVERIFY(m_player->mask().contains(aside));
        m_player->setBrowseScreenShown(false);
        grabWidget(m_player, QStringLiteral("browseHidden"));
        QVERIFY(!m_player->mask().contains(aside));
        QCOMPARE(qAlpha(m_player->shapeImage().pixel(inBrowse)), 0);
        m_player->setBrowseScreenShown(true);
        QVERIFY(m_player->mask().contains(aside));
        QVERIFY(m_player->mask().contains(inBrowse));
    }

    void backgroundCornerWithoutBrowseScreen()
    {
        PlayerView *view = m_player->mainView;
        view->createBackgroundImage(true);
        const QImage shown = view->backgroundPixmap().toImage();
        view->createBackgroundImage(false);
        const QImage hidden = view->backgroundPixmap().toImage();
        view->createBackgroundImage(true);
        const int cornerWidth = cResourceManager::instance()->GetResourceWidth(38);
        const int cornerHeight = cResourceManager::instance()->GetResourceHeight(38);
        QVERIFY(cornerWidth > 0 && cornerHeight > 0);
        QCOMPARE(shown.size(), hidden.size());
        QVERIFY(shown != hidden);
        // Only the top-right corner changes.
        const QRect corner(shown.width() - cornerWidth, 0, cornerWidth, cornerHeight);
        QCOMPARE(shown.copy(0, cornerHeight, shown.width(), shown.height() - cornerHeight),
            hidden.copy(0, cornerHeight, hidden.width(), hidden.height() - cornerHeight));
        QVERIFY(shown.copy(corner) != hidden.copy(corner));
    }

    void growingMovesBrowseScreenAndGrip()
    {
        const QSize browse = m_player->extraScreen->size();
        const QSize window = m_player->size();
        m_player->resize(window + QSize(30, 20));
        QTRY_COMPARE(m_player->extraScreen->size(), browse + QSize(30, 20));
        QCOMPARE(m_player->colorLayer().size(), window + QSize(30, 20));
        m_player->resize(window);
        QTRY_COMPARE(m_player->extraScreen->size(), browse);
    }

    // A resize without an old size (the first one, before the window was shown) changes nothing.
    void resizeWithoutOldSizeIgnored()
    {
        const QSize browse = m_player->extraScreen->size();
        const QSize layer = m_player->colorLayer().size();
        QResizeEvent first(m_player->size() + QSize(50, 50), QSize(-1, -1));
        QCoreApplication::sendEvent(m_player, &first);
        QCOMPARE(m_player->extraScreen->size(), browse);
        QCOMPARE(m_player->colorLayer().size(), layer);
    }

    void focusChainInOrder()
    {
        const QList<QWidget *> chain = m_player->tabOrderList();
        QVERIFY(!chain.contains(nullptr));
        PlayerView *view = m_player->mainView;
        QList<QWidget *> expected;
        for (int id : {180, 181, 183, 184, 1, 2, 3, 185, 186, 145})
            expected << view->GetButton(id);
        expected << view->volumeSlider() << m_player->optionBrowser->openButton();
        QCOMPARE(chain, expected);
        for (int i = 0; i + 1 < chain.size(); ++i)
            QCOMPARE(chain.at(i)->nextInFocusChain(), chain.at(i + 1));
    }

    void placement_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("stored inside") << "100"
                                       << "200" << QRect(0, 0, 1600, 1200) << QPoint(100, 200);
        QTest::newRow("first run, area below a bar")
            << ""
            << "" << QRect(0, 22, 1600, 1178) << QPoint(1, 23);
        QTest::newRow("left edge zero: centred without the offset")
            << "0"
            << "300" << QRect(0, 0, 1600, 1200) << QPoint((1600 - 930) / 2, (1200 - 647) / 2);
        QTest::newRow("outside the screen") << "5000"
                                            << "40" << QRect(10, 10, 1600, 1200) << QPoint(11, 11);
        QTest::newRow("not a number")
            << "abc"
            << "12" << QRect(0, 0, 1600, 1200) << QPoint((1600 - 930) / 2, (1200 - 647) / 2);
    }

    void placement()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QRect, area);
        QFETCH(QPoint, expected);
        QCOMPARE(Player::initialPosition(x, y, area, QSize(930, 647)), expected);
    }

    void splashTimings()
    {
        Splash *splash = m_player->splash;
        QVERIFY(splash);
        QSignalSpy closed(splash, &Splash::splash_closed);
        QElapsedTimer clock;
        clock.start();
        splash->showMe();
        QVERIFY(closed.wait(2000));
        QVERIFY(clock.elapsed() < 1500);
        QVERIFY(!splash->isCounting());

        closed.clear();
        splash->onSetSplashTimer(1);
        QVERIFY(splash->isCounting());
        clock.restart();
        QVERIFY(closed.wait(3000));
        QVERIFY(clock.elapsed() >= 400);
        QCOMPARE(closed.size(), 1);

        splash->onSetSplashTimer(0);
        QCOMPARE(splash->durationMs(), splash->elapsedMs() + 30000);
        splash->timeFinished();
        splash->onDownloadProgress(QString());
        QCOMPARE(splash->textLabel()->text(), QStringLiteral("Herrunterladen - "));
    }

    void cloudDownloadSplashOnlyWhileIdle()
    {
        Splash *splash = m_player->splash;
        QVERIFY(splash);
        QTRY_VERIFY_WITH_TIMEOUT(ShellFlags::splashClosed.load(), 3000);
        cFileInCloud file;
        QSignalSpy closed(splash, &Splash::splash_closed);
        m_player->showSplashCloudDownload(&file);
        QVERIFY(!ShellFlags::splashClosed.load());
        // The file's progress drives the splash text.
        Q_EMIT file.downloadProgress(QStringLiteral("50%"));
        QVERIFY(splash->textLabel()->text().endsWith(QStringLiteral("50%")));
        // A second call while the first sequence runs does nothing.
        cFileInCloud other;
        m_player->showSplashCloudDownload(&other);
        Q_EMIT other.downloadProgress(QStringLiteral("7%"));
        QVERIFY(!splash->textLabel()->text().endsWith(QStringLiteral("7%")));
        QVERIFY(closed.wait(3000));
        QTRY_VERIFY_WITH_TIMEOUT(ShellFlags::splashClosed.load(), 3000);
    }

    void recordingQueries()
    {
        QVERIFY(m_kit.exec(QStringLiteral("delete from pdb_sendungen")));
        QVERIFY(m_kit.exec(QStringLiteral("delete from pdb_periodical_recording")));
        QVERIFY(!m_player->isRecording());
        QVERIFY(!m_player->hasRecordings());
        QVERIFY(!m_player->hasProgrammDefined());
        QVERIFY(m_kit.exec(
            QStringLiteral("insert into pdb_sendungen (id, status) values (?, ?)"), {901, 3}));
        QVERIFY(m_player->isRecording());
        QVERIFY(m_player->hasRecordings());
        m_player->resetAktiveAufnahmen();
        QVERIFY(!m_player->isRecording());
        QVERIFY(m_player->hasRecordings());
        QVERIFY(m_kit.exec(
            QStringLiteral("insert into pdb_sendungen (id, status) values (?, ?)"), {902, 1}));
        QVERIFY(m_player->hasProgrammDefined());
        QVERIFY(m_kit.exec(QStringLiteral("delete from pdb_sendungen")));
    }

    // The keep-awake answer follows a recording's start and end at once, while the clock's
    // ticks in between leave the store unasked.
    void keepAwakeFollowsRecordingWithoutQueryPerTick()
    {
        Database *db = Database::instance();
        RecordingControl *clock = RecordingControl::instance();
        QVERIFY(m_kit.exec(QStringLiteral("delete from pdb_sendungen")));
        // The first tick after a change asks the store once.
        db->RecordingChanged(0);
        const int asked = m_player->keepAwakeQueries();
        clock->OnTimer();
        QCOMPARE(m_player->keepAwakeQueries(), asked + 1);
        const auto ticksAsk = [&] {
            const int before = m_player->keepAwakeQueries();
            QSignalSpy ticked(clock, &RecordingControl::ticked);
            for (int i = 0; i < 5; ++i)
                clock->OnTimer();
            return ticked.size() == 5 && m_player->keepAwakeQueries() != before;
        };
        QVERIFY(!ticksAsk());
        QVERIFY(!m_player->recordingForKeepAwake());

        // A recording starts: its row turns "recording" and the store says so.
        QVERIFY(m_kit.exec(
            QStringLiteral("insert into pdb_sendungen (id, status) values (?, ?)"), {904, 3}));
        db->RecordingChanged(904);
        QVERIFY(m_player->recordingForKeepAwake());
        QVERIFY(!ticksAsk());
        QVERIFY(m_player->recordingForKeepAwake());

        // It ends: stored as recorded.
        QVERIFY(m_kit.exec(
            QStringLiteral("update pdb_sendungen set status = ? where id = ?"), {2, 904}));
        db->RecordingChanged(904);
        QVERIFY(!m_player->recordingForKeepAwake());
        QVERIFY(!ticksAsk());

        // Any announced change of the lists counts too; closing the recordings a previous run
        // left open answers at once.
        QVERIFY(m_kit.exec(
            QStringLiteral("update pdb_sendungen set status = ? where id = ?"), {3, 904}));
        db->announceListsChanged();
        QVERIFY(m_player->recordingForKeepAwake());
        m_player->resetAktiveAufnahmen();
        QVERIFY(!m_player->recordingForKeepAwake());
        QVERIFY(m_kit.exec(QStringLiteral("delete from pdb_sendungen")));
    }

    // Two stations without stream addresses: each play asks the service for the station's data,
    // the second only once the first answer came, and each wait popup goes with its answer.
    void stationlessPlaysRunInTurn()
    {
        QVERIFY(m_kit.exec(QStringLiteral("delete from rdb_streams where channel_id in (71, 72)")));
        const QByteArray answer =
            "<?xml version=\"1.0\"?><UpdateDBResp><Timestamp>20990101000000"
            "</Timestamp><Page>1</Page><MorePages>0</MorePages><Stations>"
            "</Stations><Channels></Channels><Streams></Streams></UpdateDBResp>";
        m_kit.service.clearRecord();
        // When (on one clock) each request reached the service and the second play was asked
        // for; the first answer leaves the service two seconds after its request.
        struct Times {
            QElapsedTimer clock;
            std::atomic<int> requests {0};
            std::atomic<qint64> first {-1};
            std::atomic<qint64> second {-1};
            std::atomic<qint64> secondAsked {-1};
        };
        constexpr int kFirstAnswerMs = 2000;
        const auto times = std::make_shared<Times>();
        times->clock.start();
        m_kit.service.onRequest(
            QStringLiteral("UpdateChannel"), [times, answer](const ServiceRequest &) {
                if (++times->requests == 1) {
                    times->first = times->clock.elapsed();
                    return ServiceAnswer::xml(answer).delayed(kFirstAnswerMs);
                }
                times->second = times->clock.elapsed();
                return ServiceAnswer::xml(answer);
            });
        PlayerControl *control = PlayerControl::instance();
        QTimer::singleShot(0, control, [control] { control->playChannel(71); });
        QTimer::singleShot(150, control, [control, times] {
            times->secondAsked = times->clock.elapsed();
            control->playChannel(72);
        });
        QTRY_COMPARE_WITH_TIMEOUT(
            m_kit.service.requests(QStringLiteral("UpdateChannel")).size(), 2, 15000);
        const QList<ServiceRequest> sent = m_kit.service.requests(QStringLiteral("UpdateChannel"));
        QVERIFY(sent.at(0).document.contains("<ChannelId>71</ChannelId>"));
        QVERIFY(sent.at(1).document.contains("<ChannelId>72</ChannelId>"));
        // The second play was asked for while the first waited for its answer, and its request
        // went only once that answer had come.
        QVERIFY(times->first >= 0 && times->secondAsked < times->first + kFirstAnswerMs);
        // (The service's timer is a coarse one: it may fire up to 5 % early.)
        QVERIFY2(times->second >= times->first + kFirstAnswerMs * 9 / 10,
            qPrintable(QStringLiteral("%1 ms after the first").arg(times->second - times->first)));
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->pendingRequest, 5000);
        // Neither brought stream addresses: nothing played, and the wait popups are gone.
        QCOMPARE(control->getStatus(), int(PlayerControl::Stopped));
        QTRY_VERIFY(m_player->findChildren<PlayerPopup *>().isEmpty());
    }

    void escapeClosesOnlyAnOpenPane()
    {
        PlayerOptionBrowser *pane = m_player->optionBrowser;
        QVERIFY(!pane->isOpen());
        m_player->OnKeyEscape();
        QVERIFY(!pane->isOpen());
        pane->setOpen(true);
        m_player->OnKeyEscape();
        QVERIFY(!pane->isOpen());
    }

    void periodicRunEveryTwelveHours()
    {
        const QDateTime start = QDateTime::currentDateTime();
        QDateTime now = start;
        m_player->setClock([&now] { return now; });
        int started = 0;
        m_player->setSyncRunStarter([&started] { ++started; });
        // The first call sets the clock (unless the one 1000 ms after start-up did already).
        m_player->PeriodicalUpdateDB();
        QCOMPARE(started, 0);
        now = start.addSecs(3600);
        m_player->PeriodicalUpdateDB();
        QCOMPARE(started, 0);
        now = start.addSecs(Player::kPeriodicRunSecs + 5);
        m_player->PeriodicalUpdateDB();
        QCOMPARE(started, 1);
        m_player->PeriodicalUpdateDB();
        QCOMPARE(started, 1);
        m_player->setSyncRunStarter({});
        m_player->setClock([] { return QDateTime::currentDateTime(); });
    }

    void declinedCloseStoresNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("window closed") << "close";
        QTest::newRow("quit command") << "vlradio|quit";
    }
    void declinedCloseStoresNothing()
    {
        QFETCH(QString, how);
        QVERIFY(m_kit.exec(
            QStringLiteral("insert into pdb_sendungen (id, status) values (?, ?)"), {903, 3}));
        QString askedTitle;
        m_player->setCloseAsker([&askedTitle](const QString &title, const QString &) {
            askedTitle = title;
            return 0;
        });
        // The link's own question is answered yes: the close question follows.
        m_player->setCommandAsker([](const QString &, const QString &) { return true; });
        QSignalSpy closing(m_player, &Player::closingApp);
        if (how == QLatin1String("close"))
            m_player->close();
        else
            m_player->OnExternCall(how);
        QTRY_VERIFY_WITH_TIMEOUT(!askedTitle.isEmpty(), 5000);
        QVERIFY(askedTitle.contains(QStringLiteral("velmora-Player")));
        QVERIFY(!askedTitle.contains(QStringLiteral("##player##")));
        QCOMPARE(closing.size(), 0);
        QCOMPARE(settingOf(Player::kWidth), QString());
        QVERIFY(m_player->isVisible());
        QTest::qWait(400);
        QCOMPARE(m_kit.quits, 0);
        m_player->setCommandAsker({});
        QVERIFY(m_kit.exec(QStringLiteral("delete from pdb_sendungen")));
    }

    void closeWithoutRecordingQuitsSoon()
    {
        int asked = 0;
        m_player->setCloseAsker([&asked](const QString &, const QString &) {
            ++asked;
            return 1;
        });
        QSignalSpy closing(m_player, &Player::closingApp);
        QElapsedTimer clock;
        clock.start();
        m_player->close();
        // A second close while closing does nothing more.
        m_player->close();
        QCOMPARE(asked, 0);
        QCOMPARE(closing.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_kit.quits, 1, 3000);
        QVERIFY2(clock.elapsed() >= 150, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(settingOf(Player::kWidth), QString::number(m_player->width()));
        QCOMPARE(settingOf(Player::kHeight), QString::number(m_player->height()));
        QCOMPARE(settingOf(Player::kPosX), QString::number(m_player->x()));
        QCOMPARE(settingOf(Player::kPosY), QString::number(m_player->y()));
        QTest::qWait(400);
        QCOMPARE(m_kit.quits, 1);
        QCOMPARE(closing.size(), 1);
    }

    // The sleep command of a link, once its delay is over: a running recording keeps the
    // window; without one the window closes as if the user closed it.
    void sleepClosesOnlyWithoutARecording_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::newRow("recording") << true;
        QTest::newRow("idle") << false;
    }

    void sleepClosesOnlyWithoutARecording()
    {
        QFETCH(bool, recording);
        if (recording)
            QVERIFY(m_kit.exec(
                QStringLiteral("insert into pdb_sendungen (id, status) values (?, ?)"), {906, 3}));
        int asked = 0;
        m_player->setCloseAsker([&asked](const QString &, const QString &) {
            ++asked;
            return 1;
        });
        const int quitsBefore = m_kit.quits;
        MessageCapture capture;
        m_player->SystemSuspend();
        if (recording) {
            QTest::qWait(400);
            QCOMPARE(m_kit.quits, quitsBefore);
            QVERIFY(m_player->isVisible());
            QCOMPARE(
                capture.containing(QStringLiteral("Recording active -> kein suspend")).size(), 1);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_kit.quits, quitsBefore + 1, 5000);
        }
        QCOMPARE(asked, 0);
        m_player->setCloseAsker({});
        QVERIFY(m_kit.exec(QStringLiteral("delete from pdb_sendungen")));
    }

    // "Yes" closes, and the quit waits until the recording has ended.
    void acceptedCloseWaitsForTheRecording()
    {
        QVERIFY(m_kit.exec(
            QStringLiteral("insert into pdb_sendungen (id, status) values (?, ?)"), {904, 3}));
        m_player->setCloseAsker([](const QString &, const QString &) { return 1; });
        const int quitsBefore = m_kit.quits;
        QElapsedTimer clock;
        clock.start();
        m_player->close();
        QTest::qWait(700);
        QCOMPARE(m_kit.quits, quitsBefore);
        QVERIFY(
            m_kit.exec(QStringLiteral("update pdb_sendungen set status=? where id=?"), {2, 904}));
        QTRY_COMPARE_WITH_TIMEOUT(m_kit.quits, quitsBefore + 1, 3000);
        QVERIFY(clock.elapsed() >= 700);
        QVERIFY(m_kit.exec(QStringLiteral("delete from pdb_sendungen")));
    }

    // A recording that never ends does not keep the program from ending.
    void recordingThatNeverEndsQuitsAtTheBound()
    {
        QVERIFY(m_kit.exec(
            QStringLiteral("insert into pdb_sendungen (id, status) values (?, ?)"), {905, 3}));
        m_player->setCloseBoundMs(1000);
        m_player->setCloseAsker([](const QString &, const QString &) { return 1; });
        const int quitsBefore = m_kit.quits;
        QElapsedTimer clock;
        clock.start();
        m_player->close();
        QTRY_COMPARE_WITH_TIMEOUT(m_kit.quits, quitsBefore + 1, 5000);
        QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
        m_player->setCloseBoundMs(Player::kCloseBoundMs);
        QVERIFY(m_kit.exec(QStringLiteral("delete from pdb_sendungen")));
    }

    // Ctrl+P, S, R and M press the main view's play, stop, record and mute buttons; a button the
    // view does not offer (hidden or disabled) is not pressed.
    void shortcutsWithoutTheirButtonDoNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("buttonId");
        QTest::addColumn<bool>("hidden"); // else disabled
        const struct {
            char letter;
            int key;
            int button;
        } keys[] = {
            {'P', Qt::Key_P, 1}, {'S', Qt::Key_S, 2}, {'R', Qt::Key_R, 3}, {'M', Qt::Key_M, 145}};
        for (const auto &k : keys) {
            QTest::addRow("Ctrl+%c hidden", k.letter) << k.key << k.button << true;
            QTest::addRow("Ctrl+%c disabled", k.letter) << k.key << k.button << false;
        }
    }
    void shortcutsWithoutTheirButtonDoNothing()
    {
        QFETCH(int, key);
        QFETCH(int, buttonId);
        QFETCH(bool, hidden);
        QShortcut *shortcut = nullptr;
        for (QShortcut *s : m_player->shortcutList()) {
            if (s->key() == QKeySequence(Qt::CTRL | Qt::Key(key)))
                shortcut = s;
        }
        QVERIFY(shortcut);
        Button *button = m_player->mainView->GetButton(buttonId);
        QVERIFY(button);
        const bool wasHidden = button->isHidden();
        const bool wasEnabled = button->isEnabled();
        const ButtonState stateBefore = button->state();
        const auto restore = qScopeGuard([&] {
            button->setHidden(wasHidden);
            button->setEnabled(wasEnabled);
            button->setState(stateBefore);
        });
        QSignalSpy pressed(button, &Button::clicked);

        // Offered, the button is pressed once.
        button->show();
        button->setEnabled(true);
        Q_EMIT shortcut->activated();
        QCOMPARE(pressed.size(), 1);
        button->setState(stateBefore & ~ButtonState(ButtonDisabled));

        // Not offered, nothing is pressed.
        if (hidden)
            button->hide();
        else
            button->setEnabled(false);
        Q_EMIT shortcut->activated();
        QCOMPARE(pressed.size(), 1);
    }
};

VELMORA_TEST_MAIN(PlayerTest)
#include "tst_player.moc"

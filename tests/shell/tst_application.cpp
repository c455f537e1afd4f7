// The application object as the program builds it: the subsystems it makes and the ports it
// installs, one object at a time, and what is gone once it went.

#include "PlayerWindowKit.h"
#include "TestMain.h"

#include "browse/models/BrowseScreenHooks.h"
#include "browse/views/DetailPageHost.h"
#include "browse/views/PlayerExtraScreen.h"
#include "browse/views/ResultListHost.h"
#include "dialogs/CloudNoticesPopups.h"
#include "dialogs/RowMenuHost.h"
#include "playback/ApplicationClosing.h"
#include "playback/PlayerBar.h"
#include "playback/PlayerControl.h"
#include "recording/CloudNotices.h"
#include "recording/PodcastQuestions.h"
#include "recording/PowerControl.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingNotices.h"
#include "shell/PlayerApplication.h"
#include "shell/PlayerBarBinder.h"
#include "shell/PlayerRowMenuHost.h"
#include "shell/PlayerShellLink.h"
#include "store/Database.h"
#include "store/PlannedItems.h"
#include "widgets/PodcastQuestionsPopups.h"
#include "widgets/RecordingNoticesPopups.h"
#include "widgets/ShellLink.h"

#include <QPointer>
#include <QStringList>

using namespace velmora::test;

// The slots tell one story and depend on their order. initTestCase builds the application and
// shows its window, the next tests inspect that living object, endsWhatItMadeInReverseOrder
// destroys it, and aNewObjectMayFollow can only build another because the first is gone.
class ApplicationTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    // The kit receives its address and the tests compare that address with the installed power
    // control, so it has to outlive the application; as a member it does, because a test ends the
    // application first.
    QuietPower m_power;

    // Which of the program's own ports are installed now, by name.
    static QStringList programPorts()
    {
        // dynamic_cast yields null both for an empty port and for one holding some other
        // implementation, so a name is listed only when the program's own class is installed.
        QStringList ports;
        if (dynamic_cast<PlayerBarBinder *>(PlayerBar::installed()))
            ports << QStringLiteral("PlayerBar");
        if (dynamic_cast<PlayerShellLink *>(ShellLink::instance()))
            ports << QStringLiteral("ShellLink");
        if (dynamic_cast<RecordingNoticesPopups *>(RecordingNotices::installed()))
            ports << QStringLiteral("RecordingNotices");
        if (dynamic_cast<PodcastQuestionsPopups *>(PodcastQuestions::instance()))
            ports << QStringLiteral("PodcastQuestions");
        if (dynamic_cast<CloudNoticesPopups *>(CloudNotices::installed()))
            ports << QStringLiteral("CloudNotices");
        if (dynamic_cast<PlayerRowMenuHost *>(RowMenuHost::instance()))
            ports << QStringLiteral("RowMenuHost");
        // The screen's three ports are compared by identity with the living screen and its hosts,
        // so hooks belonging to a different object do not count.
        if (PlayerExtraScreen::exists()) {
            PlayerExtraScreen *screen = PlayerExtraScreen::instance();
            if (BrowseScreenHooks::current() == screen)
                ports << QStringLiteral("BrowseScreenHooks");
            if (DetailPageHost::current() == screen->detailPageHost())
                ports << QStringLiteral("DetailPageHost");
            if (ResultListHost::current() == screen->resultListHost())
                ports << QStringLiteral("ResultListHost");
        } else if (dynamic_cast<PlayerExtraScreen *>(BrowseScreenHooks::current())) {
            // Hooks left behind by a vanished screen get a name that no expected list contains, so
            // the comparison fails with a readable reason.
            ports << QStringLiteral("BrowseScreenHooks of a screen that went");
        }
        // The names come in the order of the checks above and QCOMPARE compares lists in order, so
        // a new port must take the same place in the expected list.
        return ports;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // If preparation fails there is no usable application, so the window must not be shown.
        if (!m_kit.prepareWithHosts(this, &m_power))
            return;
        m_kit.showWindow();
    }

    void makesTheSubsystemsAndOwnsThem()
    {
        PlayerApplication *app = m_kit.app.get();
        QVERIFY(app);
        QCOMPARE(PlayerApplication::current(), app);
        // Each pointer is checked for null before it is compared with the process-wide instance,
        // because two nulls would compare equal. The comparison itself would expose a second
        // store, clock or window made on the side.
        QVERIFY(app->store());
        QCOMPARE(Database::instance(), app->store());
        QVERIFY(app->plannedItems());
        QCOMPARE(PlannedItems::instance(), app->plannedItems());
        QVERIFY(app->closing());
        QCOMPARE(ApplicationClosing::instance(), app->closing());
        QVERIFY(app->recordingClock());
        QCOMPARE(RecordingControl::instance(), app->recordingClock());
        QVERIFY(app->window());
        QCOMPARE(Player::existing(), app->window());
        QVERIFY(app->hosts());
        // The window's start made the playback controller.
        QVERIFY(PlayerControl::existing());
    }

    void installsEveryPortWithTheStandIns()
    {
        QVERIFY(PlayerExtraScreen::exists());
        QCOMPARE(programPorts(),
            QStringList({QStringLiteral("PlayerBar"), QStringLiteral("ShellLink"),
                QStringLiteral("RecordingNotices"), QStringLiteral("PodcastQuestions"),
                QStringLiteral("CloudNotices"), QStringLiteral("RowMenuHost"),
                QStringLiteral("BrowseScreenHooks"), QStringLiteral("DetailPageHost"),
                QStringLiteral("ResultListHost")}));
        QCOMPARE(PowerControl::installed(), static_cast<PowerControl *>(&m_power));
        // The hosts install the browse screen's ports, not the screen itself.
        QVERIFY(PlayerExtraScreen::portInstaller());
    }

    void refusesASecondObjectWhileOneLives()
    {
        // build() answers with an empty pointer while an application lives, and the refused
        // attempt must leave the current one registered.
        QVERIFY(!PlayerApplication::build());
        QCOMPARE(PlayerApplication::current(), m_kit.app.get());
    }

    void endsWhatItMadeInReverseOrder()
    {
        QVERIFY(m_kit.app);
        // The handlers note each end and also anything that broke the order, so the single
        // comparison with three names checks both the sequence and the state at each step.
        QStringList ended;
        // These are fetched now because the application can no longer be asked once it is reset;
        // the handlers below are attached through them.
        QPointer<Player> window = m_kit.app->window();
        QPointer<RecordingControl> clock = m_kit.app->recordingClock();
        QPointer<ApplicationClosing> closing = m_kit.app->closing();
        // The handlers capture the local list by reference. That holds only because all three
        // objects die in the reset below, while this function is still running.
        connect(window, &QObject::destroyed, this, [&ended] {
            ended << QStringLiteral("window");
            // What plays went before the window; the clock still ticks.
            if (PlayerControl::existing())
                ended << QStringLiteral("controller still there");
            if (!RecordingControl::existing())
                ended << QStringLiteral("clock gone early");
        });
        connect(clock, &QObject::destroyed, this, [&ended] {
            ended << QStringLiteral("clock");
            if (Player::existing())
                ended << QStringLiteral("window still there");
        });
        connect(closing, &QObject::destroyed, this, [&ended] {
            ended << QStringLiteral("closing");
            if (RecordingControl::existing())
                ended << QStringLiteral("clock still there");
        });

        // Destruction runs synchronously inside reset(), so the list is complete on the next line.
        // The kit's player pointer is cleared by hand because resetting the application does not
        // do it.
        m_kit.app.reset();
        m_kit.player = nullptr;

        QCOMPARE(ended,
            QStringList(
                {QStringLiteral("window"), QStringLiteral("clock"), QStringLiteral("closing")}));
        QVERIFY(!PlayerApplication::current());
        QVERIFY(!Player::existing());
        QVERIFY(!PlayerControl::existing());
        QVERIFY(!RecordingControl::existing());
        QVERIFY(!ApplicationClosing::existing());
        QVERIFY(!PlayerExtraScreen::exists());
        QCOMPARE(programPorts(), QStringList());
        QVERIFY(PowerControl::installed() != static_cast<PowerControl *>(&m_power));
        // The store stays open to the process's end and still answers.
        QVERIFY(Database::existingInstance());
        // A real query shows that the store is still open, which the pointer alone would not.
        QVERIFY(m_kit.exec(QStringLiteral("select 1")));
    }

    void aNewObjectMayFollow()
    {
        // This succeeds only after the previous test has ended the first application; while that
        // one lived, build() would return an empty pointer.
        std::unique_ptr<PlayerApplication> again = PlayerApplication::build();
        QVERIFY(again);
        // The open store is taken as it is; the clock and the close announcement are new.
        QCOMPARE(again->store(), Database::existingInstance());
        QVERIFY(RecordingControl::existing());
        QCOMPARE(RecordingControl::existing(), again->recordingClock());
        QCOMPARE(ApplicationClosing::existing(), again->closing());
        // Ending the second application here lets the checks below confirm that it, too, takes its
        // clock and registration with it.
        again.reset();
        QVERIFY(!RecordingControl::existing());
        QVERIFY(!PlayerApplication::current());
    }
};

VELMORA_TEST_MAIN(ApplicationTest)
#include "tst_application.moc"

/*
 * Raises recording notices, cloud notices, the unsubscribe question and the shutdown countdown
 * through their installed interfaces, then inspects the popups that appear over a host window.
 * init() installs the popup implementations, a shell link naming the parent widgets and a power
 * control that counts requests; cleanup() takes them out again around each data row. The tests
 * find a popup among the direct children of the host widget, then check its texts, type and timer,
 * or click it and check the outcome.
 */
#include "KeyTranslator.h"
#include "RecordingShellLink.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "dialogs/CloudNoticesPopups.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/PlayerPopupBig.h"
#include "widgets/PodcastQuestionsPopups.h"
#include "widgets/RecordingNoticesPopups.h"
#include "widgets/SystemShutdownDlg.h"

#include "recording/PowerControl.h"
#include "recording/ShutdownCountdown.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

using namespace velmora::test;

namespace
{

// Stands in for logind: counts the requests.
class PowerRecorder : public PowerControl
{
public:
    // Counting in place of acting lets a test run the countdown to its end without switching the
    // machine off.
    void SystemShutdown() override { ++requests; }
    int requests = 0;
};

// Looks at direct children alone, so a popup nested deeper, for instance inside the content area,
// is not found. Gives null when there is none, which the tests use both to wait for a popup and to
// prove that it has gone.
PlayerPopup *popupIn(QWidget *w)
{
    return w->findChild<PlayerPopup *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

class RecordingPopupsTest : public QObject, private WidgetFixture
{
    Q_OBJECT

private:
    std::unique_ptr<RecordingShellLink> link;
    RecordingNoticesPopups notices;
    PodcastQuestionsPopups questions;
    CloudNoticesPopups cloudNotices;
    PowerRecorder power;
    // Translates this one key, so the test can see the seconds filled in for %1. Other keys have
    // no translation here and come back as they are, which is why the cloud tests expect raw TEXT_
    // names.
    KeyTranslator translator {{{QStringLiteral("TEXT_POPUP_TIMER_SHUTDOWN_WARN_TEXT"),
        QStringLiteral("Ausschalten in %1 Sekunden")}}};

private Q_SLOTS:
    void initTestCase() { QCoreApplication::installTranslator(&translator); }
    void init()
    {
        // The recorder outlives the single rows, so a request counted in one row would otherwise
        // be added to the next.
        power.requests = 0;
        PowerControl::install(&power);
        setUp();
        link = std::make_unique<RecordingShellLink>();
        // The host widget exists only once setUp() has run, so the link can be filled no earlier.
        link->main = host->widget();
        RecordingNotices::install(&notices);
        PodcastQuestions::install(&questions);
        CloudNotices::install(&cloudNotices);
    }
    void cleanup()
    {
        // The interfaces are unhooked first, while link and window still exist, so nothing
        // installed can reach for them during the teardown.
        RecordingNotices::install(nullptr);
        PodcastQuestions::install(nullptr);
        CloudNotices::install(nullptr);
        PowerControl::install(nullptr);
        link.reset();
        tearDown();
    }

    void recordingNoticeOverTheMainWindow_data()
    {
        QTest::addColumn<bool>("fromOtherThread");
        QTest::newRow("GUI thread") << false;
        QTest::newRow("other thread") << true;
    }
    void recordingNoticeOverTheMainWindow()
    {
        QFETCH(bool, fromOtherThread);
        const auto raise = [] {
            RecordingNotices::notify(QStringLiteral("Aufnahme"),
                QStringLiteral("Ordner nicht beschreibbar"), RecordingNotices::PopupFailure,
                nullptr);
        };
        if (fromOtherThread) {
            std::unique_ptr<QThread> thread(QThread::create(raise));
            thread->start();
            // wait() blocks the GUI thread without handling its events, so notify() must return
            // without waiting for the popup to be built; otherwise the five seconds run out.
            QVERIFY(thread->wait(5000));
        } else {
            raise();
        }
        // Retries while events are handled, because a notice from the other thread can appear only
        // after the GUI thread gets back to its event loop.
        QTRY_VERIFY(popupIn(host->widget()));
        PlayerPopup *popup = popupIn(host->widget());
        QCOMPARE(popup->titleLabel()->text(), QStringLiteral("Aufnahme"));
        QCOMPARE(popup->type(), int(PopupFailure));
        QVERIFY(popup->isWarningLook());
        QCOMPARE(popup->autoCloseTimer()->interval(), RecordingNotices::kSeconds * 1000);
    }

    void cloudNoticesOverTheContentArea_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("big");
        QTest::addColumn<int>("seconds");
        QTest::newRow("plain notice") << "notice"
                                      << "Geplant" << false << 3;
        QTest::newRow("big notice") << "big"
                                    << "Kontingent überschritten" << true << 10;
        QTest::newRow("login refused") << "auth"
                                       << "TEXT_POPUP_UPDATECLOUD_FAIL_AUTH_TEXT" << false << 3;
        QTest::newRow("other failure") << "unknown"
                                       << "TEXT_POPUP_UPDATECLOUD_FAIL_UNKNOWN_TEXT" << false << 3;
    }
    void cloudNoticesOverTheContentArea()
    {
        QFETCH(QString, call);
        QFETCH(QString, text);
        QFETCH(bool, big);
        QFETCH(int, seconds);
        auto *area = new QWidget(host->widget());
        area->setGeometry(0, 0, 400, 300);
        area->show();
        // The content area is given as popup parent, yet the popup is looked up below among the
        // children of the host widget.
        link->popupParentWidget = area;
        CloudNotices *shown = CloudNotices::installed();
        if (call == QLatin1String("auth"))
            shown->cloudAuthenticationFailed();
        else if (call == QLatin1String("unknown"))
            shown->unknownCloudError();
        else
            shown->showPopup(
                QStringLiteral("Cloud"), text, CloudNotices::PopupNotice, seconds, big);
        // No retry here: the calls above come from the GUI thread and must have created the popup
        // by the time they return.
        PlayerPopup *popup = popupIn(host->widget());
        QVERIFY(popup);
        QCOMPARE(bool(qobject_cast<PlayerPopupBig *>(popup)), big);
        QCOMPARE(popup->textLabel()->text(), text);
        QCOMPARE(popup->type(), int(PopupNotice));
        QCOMPARE(popup->autoCloseTimer()->interval(), seconds * 1000);
        if (call == QLatin1String("auth") || call == QLatin1String("unknown"))
            QCOMPARE(
                popup->titleLabel()->text(), QStringLiteral("TEXT_POPUP_UPDATECLOUD_FAIL_TITEL"));
        // Removed by hand, as its own timer would leave it standing for 3 to 10 seconds.
        delete popup;
        delete area;
    }

    void unsubscribeAnswers_data()
    {
        QTest::addColumn<int>("clicked"); // index of the answer label, -1 for none
        QTest::addColumn<int>("answer");
        QTest::newRow("no: keep the files") << 0 << int(PodcastQuestions::KeepFiles);
        QTest::newRow("yes: delete the files") << 1 << int(PodcastQuestions::DeleteFiles);
        QTest::newRow("cancel") << 2 << int(PodcastQuestions::CancelUnsubscribe);
        QTest::newRow("window gone") << -1 << int(PodcastQuestions::CancelUnsubscribe);
    }
    void unsubscribeAnswers()
    {
        QFETCH(int, clicked);
        QFETCH(int, answer);
        auto *area = new QWidget(host->widget());
        area->setGeometry(0, 0, 400, 300);
        area->show();
        link->popupParentWidget = area;
        // askUnsubscribe() does not return until it has an answer, so the click has to be
        // scheduled before the call. The delay of 50 ms gives the popup time to appear; with area
        // as context the lambda is dropped if area dies first.
        QTimer::singleShot(50, area, [area, clicked] {
            PlayerPopup *popup = popupIn(area->window());
            QVERIFY(popup);
            QVERIFY(popup->inputShield());
            QCOMPARE(popup->answers().size(), 3);
            if (clicked >= 0)
                QTest::mouseClick(popup->answers()[clicked], Qt::LeftButton);
            else
                delete area;
        });
        QCOMPARE(int(PodcastQuestions::instance()->askUnsubscribe(
                     QStringLiteral("Abo beenden"), QStringLiteral("Dateien löschen?"))),
            answer);
        // Waited for and then deleted: nothing left behind.
        QTRY_VERIFY(!popupIn(host->widget()));
    }

    void shutdownCountdown_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("requests");
        QTest::newRow("counted down") << "count" << 1;
        QTest::newRow("cancelled") << "cancel" << 0;
        QTest::newRow("window gone") << "window" << 0;
    }
    void shutdownCountdown()
    {
        QFETCH(QString, ending);
        QFETCH(int, requests);
        auto *countdown = new ShutdownCountdown();
        // A count from 30 at 30 ms a tick takes about 900 ms, well within the 3000 ms allowed
        // below. At 1000 ms a tick it would need 30 seconds, so in the other rows the dialog can
        // vanish in time only through the click or the lost window.
        countdown->setTickMs(ending == QLatin1String("count") ? 30 : 1000);
        // The countdown is never deleted here; the guarded pointer turns null when it goes away,
        // which the end of the test requires.
        QPointer<ShutdownCountdown> guard = countdown;
        RecordingNotices::installed()->showShutdownCountdown(countdown);
        countdown->start();
        QPointer<SystemShutdownDlg> dialog =
            host->widget()->findChild<SystemShutdownDlg *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(dialog);
        QVERIFY(dialog->isWarningLook());
        // No timer may close the dialog by itself: its life is tied to the count.
        QVERIFY(!dialog->autoCloseTimer());
        QCOMPARE(dialog->textLabel()->text(), QStringLiteral("Ausschalten in 30 Sekunden"));
        // The lower edge of the cancel label sits 50 pixels above the lower edge of the dialog.
        QCOMPARE(
            dialog->cancelLabel()->y(), dialog->height() - dialog->cancelLabel()->height() - 50);
        // A click on the window does not end the count.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(150, 5));
        QVERIFY(dialog->isVisible());
        if (ending == QLatin1String("cancel")) {
            QTest::mouseClick(dialog->cancelLabel(), Qt::LeftButton);
        } else if (ending == QLatin1String("window")) {
            // Destroying the window takes the dialog, its direct child, along. A new widget fills
            // the place so that the fixture still holds a window afterwards.
            host->window.reset();
            host->window = std::make_unique<QWidget>();
        }
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 3000);
        QTRY_VERIFY(guard.isNull());
        // Leaves time for a request that arrives late, after dialog and countdown are gone;
        // without the wait, a wrong request in the two rows expecting 0 could go unnoticed.
        QTest::qWait(250);
        QCOMPARE(power.requests, requests);
    }
};

VELMORA_TEST_MAIN(RecordingPopupsTest)
#include "tst_recordingpopups.moc"

// The main view's action panel: which row menu the playing item gets, where its tab sits, when
// the open one stays, how it opens; and what its actions reach: the store, and the player's play
// list with the part title of every file.

#include "../dialogs/RecordingDialogTestKit.h"
#include "../playback/CountingSpeaker.h"
#include "AudioFixtures.h"
#include "TestMain.h"

#include "dialogs/BroadcastHoverWidget.h"
#include "dialogs/ChannelHoverWidget.h"
#include "dialogs/CloudBroadcastHoverWidget.h"
#include "dialogs/PodcastHoverWidget.h"
#include "playback/PlayerControl.h"
#include "recording/cPodcast.h"
#include "recording/cSendung.h"
#include "shell/PlayerRowMenuHost.h"
#include "shell/PlayerView.h"
#include "widgets/Button.h"
#include "widgets/cResourceManager.h"

#include <QFile>
#include <QTemporaryDir>

using namespace velmora::test;

namespace
{

constexpr int kStation = 91;
constexpr int kPanelTab = 190;

// The entry of a panel whose text is `key`, null when it has none.
Label *entryOf(HoverWidget *panel, const char *key)
{
    for (Label *label : panel->labels())
        if (label->text() == QLatin1String(key))
            return label;
    return nullptr;
}

} // namespace

class ActionPanelTest : public QObject, private DialogFixture
{
    Q_OBJECT

    QPointer<PlayerView> view;
    QTemporaryDir folder;
    EncodedAudio mp3;
    // The player bar's own forward button, as the view's would be.
    std::unique_ptr<Button> forward;
    // Paced like a sound card: a file lasts its seconds, so the play index stays put. Made in
    // initTestCase: the speaker reaches the process-wide store, which must not exist before the
    // test's settings and in-memory credential store are in place.
    std::unique_ptr<CountingSpeaker> speaker;

    int tabWidth() const { return cResourceManager::instance()->GetResourceWidth(kPanelTab) / 5; }
    int tabHeight() const { return cResourceManager::instance()->GetResourceHeight(kPanelTab); }

    static QString className(const QObject *object)
    {
        return object ? QString::fromLatin1(object->metaObject()->className())
                      : QStringLiteral("none");
    }

    // A finished recording of series `rule` with one file per title part.
    QStringList addRecording(int id, int rule, const QString &headline, int day, int files)
    {
        addBroadcast(id,
            {{"channel_id", kStation}, {"sendung_id", 600 + id},
                {"datum", QStringLiteral("2024-05-%1T20:00:00").arg(day, 2, 10, QLatin1Char('0'))},
                {"dauer", 600}, {"sendung_name", "Hörspiel"}, {"inhalt_headline", headline},
                {"vorschau_darstellungsart", 0}, {"status", 2}});
        if (rule)
            env().exec(QStringLiteral("insert into pdb_group_recording (periodical_recording_id, "
                                      "sendungen_id) values (%1, %2)")
                           .arg(rule)
                           .arg(id));
        QStringList paths;
        for (int part = 0; part < files; ++part) {
            const QString path = folder.filePath(QStringLiteral("r%1_%2.mp3").arg(id).arg(part));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(mp3.bytes) != mp3.bytes.size())
                qWarning("fixture file not written");
            env().exec(QStringLiteral("insert into rel_sendungen_dateien (sendungen_id, "
                                      "dateiname, index_nr) values (%1, '%2', %3)")
                           .arg(id)
                           .arg(path)
                           .arg(part));
            paths << path;
        }
        return paths;
    }
    void addCloud(int id, int status, int localCopy)
    {
        env().exec(QStringLiteral("insert or replace into pdb_cloud_recordings (id, status, "
                                  "sendung_id, sendung_name, datum, dauer) values (%1, %2, 777, "
                                  "'Wolke', '2024-05-01T20:00:00', 60)")
                       .arg(id)
                       .arg(status));
        env().exec(
            QStringLiteral("delete from rel_cloud_lokale_sendung where sendungen_id = %1").arg(id));
        if (localCopy)
            env().exec(QStringLiteral("insert into rel_cloud_lokale_sendung values (%1, %2)")
                           .arg(id)
                           .arg(localCopy));
    }

private Q_SLOTS:
    void initTestCase()
    {
        startDialogTests();
        speaker = std::make_unique<CountingSpeaker>();
        QVERIFY(folder.isValid());
        mp3 = AudioFixtures::encodeMp3(8.0);
        QVERIFY(mp3.ok);
    }
    void init()
    {
        setUpDialogs();
        addStation(kStation, QStringLiteral("Welle Mitte"));
        view = new PlayerView(host->widget());
        view->SetParam(QStringLiteral("MAIN-OptionButtonPos"), QStringLiteral("235,49"));
        view->setGeometry(0, 0, 420, 200);
        view->show();
        link->view = view;
    }
    void cleanup()
    {
        delete view.data();
        settle();
        tearDownDialogs();
    }
    void cleanupTestCase()
    {
        forward.reset();
        PlayerControl::delete_instance();
    }

    // The row menu of what plays, closed as a tab at the skin's place: the station, broadcast,
    // cloud or podcast menu of the item; a stream address gets the station menu of nothing; a
    // local file and unknown kinds get none.
    void panelPerPlayType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("entries");
        QTest::newRow("station") << 0 << kStation << "ChannelHoverWidget" << kStation << true;
        QTest::newRow("broadcast") << 1 << 10 << "BroadcastHoverWidget" << 10 << true;
        QTest::newRow("cloud") << 2 << 7001 << "CloudBroadcastHoverWidget" << 7001 << true;
        QTest::newRow("podcast gone") << 4 << 4242 << "PodcastHoverWidget" << 4242 << false;
        QTest::newRow("stream address") << 5 << 33 << "ChannelHoverWidget" << 0 << false;
        QTest::newRow("local file") << 3 << 10 << "none" << 0 << false;
        QTest::newRow("unknown kind") << 9 << 10 << "none" << 0 << false;
        QTest::newRow("missing broadcast") << 1 << 999 << "BroadcastHoverWidget" << 999 << false;
    }
    void panelPerPlayType()
    {
        QFETCH(int, type);
        QFETCH(int, id);
        QFETCH(QString, panel);
        QFETCH(int, index);
        QFETCH(bool, entries);
        addRecording(10, 0, QStringLiteral("Folge"), 1, 1);
        addCloud(7001, 6, 0);
        // What was open before goes in every case (a cloud menu is never kept).
        view->initHoverWidget(12345, PlayerControl::CloudRecording);
        QPointer<HoverWidget> before = view->actionPanel();
        QVERIFY(before);

        view->initHoverWidget(id, type);
        settle();
        QVERIFY(before.isNull());
        HoverWidget *shown = view->actionPanel();
        QCOMPARE(className(shown), panel);
        if (!shown) {
            QVERIFY(!view->actionPanelHolder());
            return;
        }
        QCOMPARE(shown->index(), index);
        QVERIFY(shown->isMainHoverWidget());
        QCOMPARE(!shown->labels().isEmpty(), entries);
        // The holder's right edge is the tab's right edge at the skin's place; closed, the
        // panel is that tab.
        QWidget *holder = view->actionPanelHolder();
        QCOMPARE(holder->geometry(),
            QRect(235 + tabWidth() - HoverWidget::MaskedOpenWidth, 49, HoverWidget::MaskedOpenWidth,
                tabHeight()));
        QCOMPARE(shown->geometry(),
            QRect(HoverWidget::MaskedOpenWidth - tabWidth(), 0, tabWidth(), tabHeight()));
        QVERIFY(shown->isVisible());
        grabWidget(view);
    }

    // The open panel of the same item stays while its kind still fits what plays; a cloud
    // recording's menu is always built anew (its state changes while it plays).
    void openPanelKeptOrReplaced_data()
    {
        QTest::addColumn<int>("firstType");
        QTest::addColumn<int>("secondType");
        QTest::addColumn<int>("secondId");
        QTest::addColumn<bool>("kept");
        QTest::newRow("broadcast again") << 1 << 1 << 10 << true;
        QTest::newRow("other broadcast") << 1 << 1 << 11 << false;
        QTest::newRow("cloud again") << 2 << 2 << 10 << false;
        QTest::newRow("station again") << 0 << 0 << 10 << true;
        QTest::newRow("broadcast panel, live") << 1 << 0 << 10 << true;
        QTest::newRow("broadcast panel, podcast") << 1 << 4 << 10 << true;
        QTest::newRow("station panel, broadcast") << 0 << 1 << 10 << false;
        QTest::newRow("station panel, podcast") << 0 << 4 << 10 << false;
        QTest::newRow("podcast panel, stream") << 4 << 5 << 0 << false;
        QTest::newRow("broadcast panel, local file") << 1 << 3 << 10 << false;
    }
    void openPanelKeptOrReplaced()
    {
        QFETCH(int, firstType);
        QFETCH(int, secondType);
        QFETCH(int, secondId);
        QFETCH(bool, kept);
        view->initHoverWidget(10, firstType);
        QPointer<HoverWidget> first = view->actionPanel();
        QVERIFY(first);
        view->initHoverWidget(secondId, secondType);
        settle();
        QCOMPARE(!first.isNull(), kept);
        if (kept)
            QCOMPARE(view->actionPanel(), first.data());
    }

    // Ctrl+O (openHoverWidget) and the keyboard open the tab leftwards to the holder's width;
    // Esc folds it back.
    void opensFromShortcutAndKeyboard()
    {
        addRecording(10, 0, QStringLiteral("Folge"), 1, 1);
        view->initHoverWidget(10, PlayerControl::Broadcast);
        HoverWidget *panel = view->actionPanel();
        QVERIFY(panel);
        QCOMPARE(panel->width(), tabWidth());
        view->openHoverWidget();
        QTRY_COMPARE(panel->geometry(), QRect(0, 0, HoverWidget::MaskedOpenWidth, tabHeight()));
        QVERIFY(!grabWidget(view, QStringLiteral("open")).isNull());
        panel->closeByKey();
        QTRY_COMPARE(panel->width(), tabWidth());

        panel->clearFocus();
        panel->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(panel->width(), HoverWidget::MaskedOpenWidth);
        QVERIFY(panel->labels().first()->hasFocus());
        // Without a panel the shortcut does nothing.
        view->initHoverWidget(10, PlayerControl::LocalFile);
        view->openHoverWidget();
        QVERIFY(!view->actionPanel());
    }

    // The pointer resting on the tab opens the panel; leaving it folds it back.
    void pointerOnTheTabOpensIt()
    {
        addRecording(10, 0, QStringLiteral("Folge"), 1, 1);
        view->initHoverWidget(10, PlayerControl::Broadcast);
        HoverWidget *panel = view->actionPanel();
        QTest::mouseMove(view, QPoint(0, 0));
        QTest::mouseMove(panel, QPoint(tabWidth() / 2, tabHeight() / 2));
        QTRY_COMPARE(panel->width(), HoverWidget::MaskedOpenWidth);
        QTest::mouseMove(view, QPoint(5, 150));
        QTRY_COMPARE(panel->width(), tabWidth());
    }

    // What the main view's panels do reaches the store: protecting the recording that plays,
    // making the station that plays a favourite.
    void actionsReachTheStore()
    {
        addRecording(10, 0, QStringLiteral("Folge"), 1, 1);
        view->initHoverWidget(10, PlayerControl::Broadcast);
        Label *protect = entryOf(view->actionPanel(), "TEXT_OPTIONS_PROTECT");
        QVERIFY(protect);
        Q_EMIT protect->clicked();
        QCOMPARE(rows(QStringLiteral("select geschuetzt from pdb_sendungen where id = 10")),
            QStringList {QStringLiteral("1")});

        env().exec(QStringLiteral("delete from rdb_favoriten where id = %1").arg(kStation));
        view->initHoverWidget(kStation, PlayerControl::Live);
        Label *favourite = entryOf(view->actionPanel(), "TEXT_OPTIONS_FAVADD");
        QVERIFY(favourite);
        Q_EMIT favourite->clicked();
        QCOMPARE(rows(QStringLiteral("select id from rdb_favoriten where id = %1").arg(kStation)),
            QStringList {QString::number(kStation)});
        env().exec(QStringLiteral("delete from rdb_favoriten where id = %1").arg(kStation));
    }

    // An action of the panel may start the next item, which replaces the panel while its entry
    // is still being clicked: the old panel leaves the screen at once and goes once the click
    // has returned.
    void replacedFromItsOwnAction()
    {
        addRecording(10, 0, QStringLiteral("Folge"), 1, 1);
        addRecording(11, 0, QStringLiteral("Nächste"), 2, 1);
        view->initHoverWidget(10, PlayerControl::Broadcast);
        QPointer<HoverWidget> first = view->actionPanel();
        view->openHoverWidget();
        QTRY_COMPARE(first->width(), HoverWidget::MaskedOpenWidth);
        QPointer<Label> protect = entryOf(first, "TEXT_OPTIONS_PROTECT");
        QVERIFY(protect);
        connect(protect, &Label::clicked, view,
            [this] { view->initHoverWidget(11, PlayerControl::Broadcast); });
        QTest::mouseClick(protect, Qt::LeftButton);
        QVERIFY(!first.isNull() && !first->isVisible());
        QCOMPARE(view->actionPanel()->index(), 11);
        settle();
        QVERIFY(first.isNull());
        QVERIFY(protect.isNull());
        QCOMPARE(rows(QStringLiteral("select geschuetzt from pdb_sendungen where id = 10")),
            QStringList {QStringLiteral("1")});
    }

    // Listening to a downloaded cloud recording plays its series' recorded copies through the
    // player, each file announced with its part title; the next file shows the next title.
    void cloudListenPlaysWithPartTitles_data()
    {
        QTest::addColumn<bool>("fromCopy");
        QTest::addColumn<int>("startFile");
        // The menu plays the series from its first file ...
        QTest::newRow("whole series") << false << 0;
        // ... an episode menu from the copy's own first file.
        QTest::newRow("chosen episode") << true << 1;
    }
    void cloudListenPlaysWithPartTitles()
    {
        QFETCH(bool, fromCopy);
        QFETCH(int, startFile);
        PlayerControl *control = PlayerControl::instance(speaker.get());
        if (!forward) {
            forward = std::make_unique<Button>(PlayerControl::ForwardButton, nullptr);
            connect(forward.get(), &Button::clicked, control, &PlayerControl::on_btn_pressed);
        }
        PlayerRowMenuHost players;
        RowMenuHost::install(&players);
        const QStringList files = addRecording(20, 5, QStringLiteral("Erster Fall"), 1, 1) +
            addRecording(21, 5, QStringLiteral("Zweiter Fall"), 2, 2);
        addCloud(7021, 6, 21);
        const QStringList titles {QStringLiteral("Erster Fall"), QStringLiteral("Zweiter Fall 1/2"),
            QStringLiteral("Zweiter Fall 2/2")};

        if (fromCopy) {
            CloudBroadcastHoverWidget::playLocalCopy(
                Database::instance()->GetCloudSendung(7021, false), true);
        } else {
            view->initHoverWidget(7021, PlayerControl::CloudRecording);
            Label *listen = entryOf(view->actionPanel(), "TEXT_OPTIONS_LISTEN");
            QVERIFY(listen);
            Q_EMIT listen->clicked();
        }
        QCOMPARE(control->playlist(), files);
        QCOMPARE(control->sendungId(), 21);
        QCOMPARE(control->playIndex(), startFile);
        QCOMPARE(control->title(), titles.at(startFile));
        QTRY_COMPARE_WITH_TIMEOUT(control->getStatus(), int(PlayerControl::Playing), 10000);

        forward->firePressedEvent();
        QTRY_COMPARE(control->playIndex(), startFile + 1);
        QCOMPARE(control->title(), titles.at(startFile + 1));
        control->OnStopButton();
        RowMenuHost::install(nullptr);
    }
};

VELMORA_TEST_MAIN(ActionPanelTest)
#include "tst_actionpanel.moc"

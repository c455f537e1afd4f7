// The window as a user meets it: the main window as the program builds it, with its hosts, the
// built skin plug-in and the German texts, driven only through its window by pointer and key
// events. Every control must be reachable where it shows, and overlays must lie inside the
// window's shape.

#include "Gallery.h"
#include "HostSlots.h"
#include "PlayerWindowKit.h"
#include "TestMain.h"

#include "browse/views/AbstractListView.h"
#include "browse/views/DetailView.h"
#include "browse/views/NavigationView.h"
#include "browse/views/PlayerExtraScreen.h"
#include "browse/views/PlayerOptionBrowser.h"
#include "core/SingleInstance.h"
#include "dialogs/RowMenuHost.h"
#include "playback/PlayerControl.h"
#include "recording/PowerControl.h"
#include "recording/RecordingNotices.h"
#include "shell/PlayerView.h"
#include "store/Database.h"
#include "widgets/BrowserDummy.h"
#include "widgets/Button.h"
#include "widgets/Fader.h"
#include "widgets/HoverWidget.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/PopupWidget.h"
#include "widgets/ShellLink.h"
#include "widgets/SpectrumAnalyzer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <memory>

using namespace velmora::test;

namespace
{
// Counts the paint events a widget gets.
class PaintSpy : public QObject
{
public:
    PaintSpy(QWidget *widget, int *paints)
        : m_paints(paints)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_paints;
        return false;
    }

private:
    int *m_paints;
};

constexpr int kStation = 4711;
constexpr int kRecording = 9001;
constexpr int kPodcast = 8001;
constexpr int kRecordingNow = 3;
} // namespace

class RealWindowTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    QuietPower m_power;
    Player *m_player = nullptr;
    // What the window handed to the desktop to open.
    QList<QUrl> m_opened;

    QWindow *window() const { return m_player->windowHandle(); }

    // The centre of `widget` in the window's coordinates.
    QPoint centreOf(const QWidget *widget) const
    {
        return widget->mapTo(m_player, widget->rect().center());
    }

    // The pointer goes to `pos` of the window, and the window's widgets see it there.
    void pointAt(const QPoint &pos)
    {
        QTest::mouseMove(window(), pos);
        QCoreApplication::processEvents();
    }

    // The pointer comes to rest at `pos`, arriving in a few steps as a hand moves it.
    void restAt(const QPoint &pos)
    {
        pointAt(pos - QPoint(2, 0));
        pointAt(pos);
    }

    void clickAt(const QPoint &pos)
    {
        pointAt(pos);
        QTest::mousePress(window(), Qt::LeftButton, {}, pos);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, pos);
        QCoreApplication::processEvents();
    }

    // The widget a pointer at `pos` of the window reaches.
    QWidget *reachedAt(const QPoint &pos) const { return m_player->childAt(pos); }

    // The window's shape holds all of `rect` (window coordinates).
    bool insideShape(const QRect &rect) const
    {
        return QRegion(rect).subtracted(m_player->mask()).isEmpty();
    }

    // The window's picture as the screen shows it: nothing outside its shape.
    QImage shownPicture() const
    {
        QImage picture = m_player->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QPainter painter(&picture);
        painter.setClipRegion(QRegion(m_player->rect()).subtracted(m_player->mask()));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(picture.rect(), Qt::transparent);
        painter.end();
        return picture;
    }

    void grabAsShown(const QString &suffix = QString()) { saveToGallery(shownPicture(), suffix); }

    // The right-most point of the window's shape on row `y`, or -1.
    int shapeEndsAt(int y) const
    {
        const QRegion row = m_player->mask().intersected(QRect(0, y, m_player->width(), 1));
        return row.isEmpty() ? -1 : row.boundingRect().right();
    }

    void pressEscape()
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_player, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }

    void showBrowseScreen(bool shown)
    {
        m_player->setBrowseScreenShown(shown);
        QCOMPARE(m_player->isBrowseScreenShown(), shown);
    }

    AbstractListView *showList(int menu, int entry)
    {
        PlayerExtraScreen *screen = m_player->extraScreen;
        screen->navigationView->setCurrentNavItem(menu, entry);
        AbstractListView *list = nullptr;
        const auto filled = [&] {
            list = qobject_cast<AbstractListView *>(screen->currentListView());
            // The list shows once the detail page's zoom out has ended.
            return list && list->isVisible() && list->model() && list->model()->rowCount() > 0 &&
                !screen->detailArea->isVisible();
        };
        [&] { QTRY_VERIFY_WITH_TIMEOUT(filled(), 10000); }();
        return list;
    }

    static HoverWidget *panelOf(AbstractListView *list, int row)
    {
        return qobject_cast<HoverWidget *>(list->indexWidget(list->getIndexAt(row)));
    }

    // The topmost dialog frame open in the window, or null.
    PopupWidget *openDialog() const
    {
        const QList<PopupWidget *> dialogs = m_player->findChildren<PopupWidget *>();
        for (PopupWidget *dialog : dialogs)
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // The nothing-plays state a click on a row would change.
    struct Playing {
        int channel, sendung, podcast;
        bool operator==(const Playing &o) const
        {
            return channel == o.channel && sendung == o.sendung && podcast == o.podcast;
        }
    };
    static bool isFavourite(int id)
    {
        QSqlQuery q(Database::instance()->connection());
        q.prepare(QStringLiteral("select 1 from rdb_favoriten where id = ?"));
        q.addBindValue(id);
        return q.exec() && q.next();
    }

    static Playing playing()
    {
        PlayerControl *c = PlayerControl::instance();
        return {c->channelId(), c->sendungId(), c->podcastId()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_kit.prepareWithHosts(this, &m_power))
            return;
        // A favourite station, a finished recording of it and a subscribed podcast with one
        // episode: one row in each kind of list.
        QVERIFY(PlayerWindowKit::seedListRows(kStation, kRecording, kPodcast));
        QVERIFY(m_kit.exec(QStringLiteral("insert into rel_sendungen_dateien (sendungen_id, "
                                          "dateiname, index_nr) values (?, '/nowhere/a.mp3', 0)"),
            {kRecording}));
        QVERIFY(m_kit.exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, "
                                          "enclosure_url, datum) values (?, 'Folge 1', "
                                          "'http://127.0.0.1:9/1.mp3', '20261101')"),
            {kPodcast}));
        // Past the first-run wizard.
        Database::instance()->SetDBSettings(
            QStringLiteral("ErsterStart"), QStringLiteral("1"), true);
        PlayerWindowKit::failOnPainterFaults();
        m_kit.showWindow();
        if (QTest::currentTestFailed())
            return;
        m_player = m_kit.player;
        PlayerControl::instance()->setUrlOpener([this](const QUrl &url) { m_opened << url; });
        m_player->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_player));
        // Extern commands are taken once the start-up has ended.
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isExternReady(), 10000);
    }

    void cleanupTestCase() { resetHostSlots(); }

    void init() { PlayerWindowKit::failOnPainterFaults(); }

    // The level display shows its levels over the window beneath it: the window painting anew
    // under the display and the display's own paints go on without a fault of the painter.
    void levelDisplayPaintsOverTheRepaintedWindow()
    {
        auto *display = m_player->findChild<SpectrumAnalyzer *>();
        QVERIFY(display);
        QVERIFY(display->isVisible());
        int paints = 0;
        auto *counter = new PaintSpy(display, &paints);
        const auto done = qScopeGuard([counter] { delete counter; });
        for (int round = 0; round < 3; ++round) {
            const int before = paints;
            display->setLevel(80, 70, 60, 50, 40, 30, 20, 10, 60, 40);
            m_player->update();
            QTRY_VERIFY(paints > before);
        }
        QVERIFY(display->level(0) > 0 || display->level(1) > 0);
        // What lies beneath shows through the display's unlit parts: no hole in the window.
        const QImage shown =
            m_player->grab(QRect(display->mapTo(m_player, QPoint(0, 0)), display->size()))
                .toImage()
                .convertToFormat(QImage::Format_ARGB32);
        saveToGallery(shown);
        int holes = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                holes += qAlpha(shown.pixel(x, y)) < 255;
        QCOMPARE(holes, 0);
    }

    // Silence reaches the level display as levels of nothing: with its bars down it has nothing
    // new to show, and repaints nothing for them.
    void levelDisplayRepaintsNothingForSilence()
    {
        auto *display = m_player->findChild<SpectrumAnalyzer *>();
        QVERIFY(display);
        QTRY_VERIFY_WITH_TIMEOUT(!display->decayRunning(), 5000);
        int paints = 0;
        auto *counter = new PaintSpy(display, &paints);
        const auto done = qScopeGuard([counter] { delete counter; });
        display->update();
        QTRY_VERIFY(paints > 0);
        // Until no paint has come for a while (a loaded machine delivers them late).
        QVERIFY(QTest::qWaitFor(
            [&] {
                const int seen = paints;
                QTest::qWait(2 * SpectrumAnalyzer::MinRepaintMs);
                return paints == seen;
            },
            10000));
        const int before = paints;
        for (int i = 0; i < 5; ++i) {
            display->setLevel(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            QTest::qWait(SpectrumAnalyzer::MinRepaintMs + 10);
        }
        QCOMPARE(paints, before);
        display->setLevel(80, 70, 60, 50, 40, 30, 20, 10, 60, 40);
        QTRY_VERIFY(paints > before);
    }

    // The options pane's button shows below the player and opens the settings.
    void optionsPaneOpensFromItsButton()
    {
        PlayerOptionBrowser *pane = m_player->optionBrowser;
        Button *button = pane->openButton();
        QVERIFY(!pane->isOpen());
        QVERIFY(insideShape(QRect(button->mapTo(m_player, QPoint(0, 0)), button->size())));
        QCOMPARE(reachedAt(centreOf(button)), button);
        clickAt(centreOf(button));
        QTRY_VERIFY(pane->settingsMenu() && pane->settingsMenu()->isVisible());
        QVERIFY(pane->isOpen());
        QVERIFY(insideShape(QRect(
            pane->settingsMenu()->mapTo(m_player, QPoint(0, 0)), pane->settingsMenu()->size())));
        grabAsShown(QStringLiteral("open"));
        clickAt(centreOf(button));
        QTRY_VERIFY(!pane->settingsMenu()->isVisible());
        QTRY_COMPARE(pane->currentTop(), pane->closedRect().top());
        QCOMPARE(reachedAt(centreOf(button)), button);
        grabAsShown(QStringLiteral("closed"));
    }

    // The outline is the skin's own: the window's colour layer shows under no soft edge, the
    // browse screen has no hole where the main view reaches under it, and the main view alone
    // ends in line with the options pane below it.
    void outlineIsTheSkinsOwn()
    {
        PlayerView *view = m_player->mainView;
        PlayerExtraScreen *screen = m_player->extraScreen;
        const QString layer = view->GetParam(QStringLiteral("RGBA_COLOR_LAYER"));
        // A colour the skin never draws: any of it in the picture is the layer's.
        view->SetParam(QStringLiteral("RGBA_COLOR_LAYER"), QStringLiteral("0,255,0,255"));
        const auto restore = qScopeGuard([&] {
            view->SetParam(QStringLiteral("RGBA_COLOR_LAYER"), layer);
            showBrowseScreen(true);
        });
        const auto layerSeenAt = [](const QImage &picture) {
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    const QRgb p = picture.pixel(x, y);
                    if (qAlpha(p) > 0 && qGreen(p) > qRed(p) + 24 && qGreen(p) > qBlue(p) + 24)
                        return QPoint(x, y);
                }
            return QPoint(-1, -1);
        };
        for (const bool shown : {true, false}) {
            showBrowseScreen(shown);
            const QImage picture = shownPicture();
            saveToGallery(picture, shown ? QStringLiteral("browse") : QStringLiteral("alone"));
            QCOMPARE(layerSeenAt(picture), QPoint(-1, -1));
        }

        showBrowseScreen(true);
        const QRect overlap = view->geometry().intersected(screen->geometry());
        QVERIFY(!overlap.isEmpty());
        QVERIFY(insideShape(overlap));
        const QImage picture = shownPicture();
        const QImage own =
            screen->backgroundPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        QPoint differs(-1, -1);
        for (int y = overlap.top(); y <= overlap.bottom() && differs.x() < 0; ++y)
            for (int x = overlap.left(); x <= overlap.right() && differs.x() < 0; ++x)
                if (picture.pixel(x, y) != own.pixel(QPoint(x, y) - screen->pos()))
                    differs = QPoint(x, y);
        QCOMPARE(differs, QPoint(-1, -1));

        showBrowseScreen(false);
        PlayerOptionBrowser *pane = m_player->optionBrowser;
        clickAt(centreOf(pane->openButton()));
        QTRY_VERIFY(pane->settingsMenu() && pane->settingsMenu()->isVisible());
        QTRY_COMPARE(pane->currentTop(), pane->openRect().top());
        const auto closePane = qScopeGuard([&] {
            clickAt(centreOf(pane->openButton()));
            QTRY_VERIFY(!pane->settingsMenu()->isVisible());
        });
        grabAsShown(QStringLiteral("alone_options"));
        const int viewEnd = shapeEndsAt(view->y() + view->height() / 2);
        const int paneRow = pane->y() + pane->height() - 20;
        QVERIFY(viewEnd > 0);
        QVERIFY(paneRow > view->geometry().bottom());
        QCOMPARE(shapeEndsAt(paneRow), viewEnd);
    }

    // The pointer on a row's menu button opens the row's menu, by resting there or by a
    // click; nothing plays.
    void rowMenuOpensUnderThePointer_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("click");
        const struct {
            const char *name;
            int menu, entry;
        } lists[] = {{"stations", 0, 1}, {"recordings", 11, 12}, {"podcasts", 6, 9}};
        for (const auto &l : lists) {
            QTest::addRow("%s, resting", l.name) << l.menu << l.entry << false;
            QTest::addRow("%s, click", l.name) << l.menu << l.entry << true;
        }
    }
    void rowMenuOpensUnderThePointer()
    {
        QFETCH(int, menu);
        QFETCH(int, entry);
        QFETCH(bool, click);
        AbstractListView *list = showList(menu, entry);
        QVERIFY(list);
        const QRect button = list->menuButtonRect(list->getIndexAt(0));
        const QPoint at = list->viewport()->mapTo(m_player, button.center());
        QCOMPARE(reachedAt(at), list->viewport());
        const Playing before = playing();
        // Were the row to play, its question about the missing file must not hold the test.
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, this, [this] {
            for (PlayerPopup *popup : m_player->findChildren<PlayerPopup *>())
                if (popup->isVisible())
                    popup->close();
        });
        answerer.start(100);
        // From the row's text to its menu button.
        pointAt(list->viewport()->mapTo(m_player, QPoint(button.left() - 60, button.center().y())));
        if (click) {
            clickAt(at);
            HoverWidget *panel = panelOf(list, 0);
            QVERIFY(panel);
            // At once, without waiting for the pointer to rest.
            QVERIFY(panel->isOpening() || panel->width() > panel->closedRect().width());
        } else {
            restAt(at);
        }
        QTRY_VERIFY(
            panelOf(list, 0) && panelOf(list, 0)->geometry() == panelOf(list, 0)->openRect());
        QVERIFY(playing() == before);
        grabAsShown();
        // Away from it, the menu folds and goes.
        pointAt(centreOf(m_player->mainView->GetLabel(0)));
        QTRY_VERIFY(!panelOf(list, 0));
    }

    // With the browse screen hidden, notices, dialogs and the close question show inside
    // the window's shape.
    void overlaysLieInsideTheShape()
    {
        showBrowseScreen(false);
        const auto restore = qScopeGuard([this] { showBrowseScreen(true); });
        QVERIFY(!insideShape(m_player->extraScreen->geometry()));

        RecordingNotices::installed()->showNotice(
            QStringLiteral("Hinweis"), QStringLiteral("Text"), PopupNotice, nullptr);
        QPointer<PlayerPopup> notice = m_player->findChild<PlayerPopup *>();
        QVERIFY(notice && notice->isVisible());
        QTRY_VERIFY(notice && insideShape(notice->geometry()));
        grabAsShown(QStringLiteral("notice"));
        delete notice.data();

        RowMenuHost::instance()->openManualRecording(
            kStation, ShellLink::instance()->popupParent());
        QPointer<PopupWidget> dialog = openDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(insideShape(QRect(dialog->mapTo(m_player, QPoint(0, 0)), dialog->size())));
        // Seen once it has faded in.
        QTRY_VERIFY(!dialog->parentWidget()->graphicsEffect());
        grabAsShown(QStringLiteral("dialog"));
        dialog->onClose();
        QTRY_VERIFY(!dialog);
        QTRY_VERIFY(!insideShape(m_player->extraScreen->geometry()));

        // Closing while a recording runs asks first; the question must be there to answer.
        QVERIFY(m_kit.exec(QStringLiteral("insert into pdb_sendungen (id, channel_id, status) "
                                          "values (?, ?, ?)"),
            {kRecording + 1, kStation, kRecordingNow}));
        const auto notRecording = qScopeGuard([this] {
            m_kit.exec(QStringLiteral("delete from pdb_sendungen where id = ?"), {kRecording + 1});
        });
        bool asked = false, shown = false;
        QTimer::singleShot(0, this, [&] {
            for (PlayerPopup *question : m_player->findChildren<PlayerPopup *>()) {
                if (!question->isVisible())
                    continue;
                asked = true;
                shown = QTest::qWaitFor([&] { return insideShape(question->geometry()); }, 2000);
                grabAsShown(QStringLiteral("question"));
                // Answered "Nein" with the pointer where the answer shows.
                const QString nein = QCoreApplication::translate("velmora", "TEXT_POPUP_NEIN");
                for (Label *answer : question->findChildren<Label *>())
                    if (answer->text() == nein && answer->isVisible())
                        clickAt(centreOf(answer));
                if (question->isVisible())
                    question->close();
            }
        });
        m_player->close();
        QVERIFY(asked);
        QVERIFY(shown);
        QVERIFY(m_player->isVisible());
        QCOMPARE(m_kit.quits, 0);
    }

    // Esc closes what lies on top: a dialog before the options pane under it, a row menu.
    void escapeClosesTheTopmostDialogOrPanel()
    {
        PlayerOptionBrowser *pane = m_player->optionBrowser;
        clickAt(centreOf(pane->openButton()));
        QTRY_VERIFY(pane->settingsMenu() && pane->settingsMenu()->isVisible());
        RowMenuHost::instance()->openManualRecording(
            kStation, ShellLink::instance()->popupParent());
        QPointer<PopupWidget> dialog = openDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        pressEscape();
        QTRY_VERIFY(!dialog);
        QVERIFY(pane->isOpen());
        pressEscape();
        QTRY_VERIFY(!pane->isOpen());
        QTRY_VERIFY(!pane->settingsMenu()->isVisible());

        AbstractListView *list = showList(0, 1);
        QVERIFY(list);
        restAt(
            list->viewport()->mapTo(m_player, list->menuButtonRect(list->getIndexAt(0)).center()));
        QTRY_VERIFY(
            panelOf(list, 0) && panelOf(list, 0)->geometry() == panelOf(list, 0)->openRect());
        pressEscape();
        QTRY_VERIFY(!panelOf(list, 0));
        pointAt(centreOf(m_player->mainView->GetLabel(0)));
    }

    // A "vlradio" link in one of the program's pages reaches the player as a page's command
    // (which may not end the program), and the web panel opens again inside the window.
    void webPageLinksDriveThePlayer()
    {
        QVERIFY(m_kit.exec(QStringLiteral("delete from rdb_favoriten where id = ?"), {kStation}));
        const auto favourite = qScopeGuard([this] {
            m_kit.exec(
                QStringLiteral("insert or ignore into rdb_favoriten (id) values (?)"), {kStation});
        });
        // The favourite is added only once the user allowed it: "Ja" in the question.
        bool asked = false;
        int ticks = 0;
        QTimer answerer;
        answerer.setInterval(20);
        connect(&answerer, &QTimer::timeout, this, [&] {
            // The buttons show their texts in capitals.
            const QString ja = QCoreApplication::translate("velmora", "TEXT_POPUP_JA");
            for (PlayerPopup *question : m_player->findChildren<PlayerPopup *>()) {
                if (!question->isVisible() || question->findChildren<Label *>().size() < 2)
                    continue;
                asked = true;
                // Clicked once it has come to rest inside the window; never left open.
                for (Label *answer : question->findChildren<Label *>()) {
                    if (answer->text().compare(ja, Qt::CaseInsensitive) == 0 &&
                        answer->isVisible() && insideShape(question->geometry()))
                        QTest::mouseClick(answer, Qt::LeftButton);
                }
                if (++ticks > 250)
                    question->close();
                return;
            }
        });
        answerer.start();
        // What a page's link click hands over.
        ShellLink::instance()->OnExternCall(QStringLiteral("vlradio://|quit|"));
        ShellLink::instance()->OnExternCall(
            QStringLiteral("vlradio://|ADDTOFAV|%1|").arg(kStation));
        QTRY_VERIFY_WITH_TIMEOUT(isFavourite(kStation), 10000);
        answerer.stop();
        QVERIFY(asked);
        QCOMPARE(m_kit.quits, 0);
        QVERIFY(m_player->isVisible());
        // The favourite's notice goes.
        for (PlayerPopup *notice : m_player->findChildren<PlayerPopup *>())
            notice->close();
    }

    void webPanelOpensAgainInsideTheWindow()
    {
        BrowserDummy *panel = m_player->webPanel;
        QVERIFY(panel);
        const auto toggle = [&] {
            QCOMPARE(reachedAt(centreOf(panel->toggleButton())), panel->toggleButton());
            clickAt(centreOf(panel->toggleButton()));
            QTRY_VERIFY(!panel->isAnimating());
        };
        const QRect before = panel->geometry();
        toggle();
        QVERIFY(panel->geometry() != before);
        toggle();
        QCOMPARE(panel->geometry().bottom(), m_player->extraScreen->geometry().bottom());
        QVERIFY(m_player->rect().contains(panel->geometry()));
        grabAsShown();
    }

    // A later start brings a minimised window back, with or without a command.
    void laterStartRestoresTheWindow_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::newRow("no arguments") << QString();
        QTest::newRow("a command") << QStringLiteral("vlradio://|raise| ");
    }
    void laterStartRestoresTheWindow()
    {
        QFETCH(QString, arguments);
        SingleInstance single(QStringLiteral("realwindow-later-start"));
        QCOMPARE(single.claim(), SingleInstance::Role::Primary);
        PlayerHosts::takeLaterStarts(&single, m_player);
        m_player->showMinimized();
        QTRY_VERIFY(m_player->isMinimized());
        bool delivered = false;
        std::unique_ptr<QThread> secondStart(QThread::create(
            [&] { delivered = SingleInstance::sendMessage(single.serverName(), arguments); }));
        secondStart->start();
        QTRY_VERIFY(secondStart->isFinished());
        QVERIFY(delivered);
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isMinimized(), 10000);
        QVERIFY(m_player->isVisible());
        QTRY_VERIFY(m_player->isActiveWindow());
    }

    // The help button opens the German help the installation ships.
    void helpButtonOpensTheShippedHelp()
    {
        m_kit.ship(QStringLiteral("vl3_help/home.htm"));
        m_opened.clear();
        clickAt(centreOf(m_player->mainView->GetButton(180)));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.first().isLocalFile());
        QFile page(m_opened.first().toLocalFile());
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        QVERIFY(text.contains(QLatin1String("lang=\"de\"")));
        for (const char *topic :
            {"start", "sender", "aufnahme", "podcasts", "cloud", "einstellungen"})
            QVERIFY2(text.contains(QStringLiteral("id=\"%1\"").arg(QLatin1String(topic))), topic);
    }

    // A password the key ring did not give: one notice for the run, and only where the login
    // that needs it is switched on.
    void unreadablePasswordIsSaidOnce()
    {
        Database *db = Database::instance();
        const auto notices = [this] { return m_player->findChildren<PlayerPopup *>().size(); };
        const auto restore = qScopeGuard([db, this] {
            db->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud"), false);
            for (PlayerPopup *notice : m_player->findChildren<PlayerPopup *>())
                notice->close();
        });
        const qsizetype before = notices();
        db->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_proxy"), false);
        Q_EMIT db->passwordUnreadable(Database::ProxyPasswordKey, true);
        QCOMPARE(notices(), before);
        db->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud"), true);
        Q_EMIT db->passwordUnreadable(Database::CloudPasswordKey, true);
        QCOMPARE(notices(), before + 1);
        PlayerPopup *notice = m_player->findChildren<PlayerPopup *>().last();
        QTRY_VERIFY(notice->isVisible());
        // Seen once it has faded in.
        QTRY_VERIFY(!notice->findChild<Fader *>()->isRunning());
        grabAsShown(QStringLiteral("keyring-notice"));
        Q_EMIT db->passwordUnreadable(Database::CloudPasswordKey, false);
        QCOMPARE(notices(), before + 1);
    }

    // "velmora --help" prints the usage and ends, without a display or a running player.
    void helpOptionPrintsTheUsage()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString program = root.path() + QStringLiteral("/velmora");
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_PROGRAM), program));
        QProcess process;
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), root.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
        env.insert(QStringLiteral("VELMORA_DATA_DIR"), QStringLiteral(VELMORA_BUILD_DATA_DIR));
        process.setProcessEnvironment(env);
        process.start(program, {QStringLiteral("--help")});
        const bool ended = process.waitForFinished(20000);
        if (!ended)
            process.kill();
        QVERIFY(ended);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QString usage = QString::fromUtf8(process.readAllStandardOutput());
        for (const char *part : {"Aufruf: velmora", "--help", "vlradio://|channelid|",
                 "vlradio://|timer|", "vlradio://|quit|", "VELMORA_DATA_DIR", "XDG_RUNTIME_DIR"})
            QVERIFY2(usage.contains(QLatin1String(part)), part);
        QVERIFY(!usage.contains(QLatin1String("TEXT_")));
    }

    // "velmora --version" answers like --help: no display, no settings, no running player.
    void versionOptionPrintsTheVersion()
    {
        QProcess process;
        startAlone(&process, {QStringLiteral("--version")}, false);
        QVERIFY(finished(&process));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("velmora 3.0\n"));
    }

    // Started from a terminal without a display: the program's own words and exit code 1, not
    // Qt's abort with its hint to reinstall.
    void withoutADisplayItSaysSo()
    {
        QProcess process;
        startAlone(&process, {}, true);
        QVERIFY(finished(&process));
        QCOMPARE(process.exitCode(), 1);
        const QString said = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("velmora braucht eine grafische Arbeitsumgebung")),
            qPrintable(said));
        QVERIFY2(!said.contains(QLatin1String("Reinstalling")), qPrintable(said));
    }

private:
    // The program copied into a folder of its own, with a home of its own; without a display
    // when `noDisplay`, else offscreen.
    void startAlone(QProcess *process, const QStringList &arguments, bool noDisplay)
    {
        m_alone = std::make_unique<QTemporaryDir>();
        QVERIFY(m_alone->isValid());
        const QString program = m_alone->path() + QStringLiteral("/velmora");
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_PROGRAM), program));
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), m_alone->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_alone->path());
        env.insert(QStringLiteral("VELMORA_DATA_DIR"), QStringLiteral(VELMORA_BUILD_DATA_DIR));
        if (!noDisplay)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->start(program, arguments);
    }

    static bool finished(QProcess *process)
    {
        const bool ended = process->waitForFinished(20000);
        if (!ended)
            process->kill();
        return ended && process->exitStatus() == QProcess::NormalExit;
    }

    std::unique_ptr<QTemporaryDir> m_alone;
};

VELMORA_TEST_MAIN(RealWindowTest)
#include "tst_realwindow.moc"

/*
 * Builds each hint popup (bubble, tooltip, first-steps panel, empty-list notice) inside a host
 * window made anew for every test and compares its size, place, text and lifetime with fixed
 * numbers. The signals the popups react to, such as a moved main window or a resized content area,
 * are emitted by hand on a recording link that also supplies the main window and the player's
 * name. Activated links end in a recorder registered as Qt's URL handler, so no real browser
 * starts. Each function ending in _data supplies the rows for its namesake, and init() and
 * cleanup() run around every single row.
 */
#include "KeyTranslator.h"
#include "RecordingShellLink.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "widgets/BubblePopup.h"
#include "widgets/FirstHelpPopup.h"
#include "widgets/Font.h"
#include "widgets/Label.h"
#include "widgets/LeereListPopup.h"
#include "widgets/TooltipPopup.h"
#include "widgets/cResourceManager.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>

using namespace velmora::test;

namespace
{

// Stands in for the desktop's browser.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Kept in the order of the calls. The recorder lives for the whole run, so init() empties this
    // list before each row.
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by its name through the meta-object, so it has to stay a slot
    // that takes one QUrl; renaming it means changing the string in initTestCase() too.
    void open(const QUrl &url) { opened << url; }
};

// Besides the two web schemes, the ones that must be refused are registered as well: a link that
// slips through then shows up in the recorder as a failure instead of reaching the desktop.
const QStringList kSchemes = {QStringLiteral("http"), QStringLiteral("https"),
    QStringLiteral("file"), QStringLiteral("javascript"), QStringLiteral("vlradio")};

} // namespace

// QObject has to stay the first base class, as moc demands it. The private fixture base supplies
// setUp(), tearDown() and the host window.
class HintPopupsTest : public QObject, private WidgetFixture
{
    Q_OBJECT

private:
    // Holds a plain pointer to the host window in `main`, so it is made after that window and
    // dropped before it.
    std::unique_ptr<RecordingShellLink> link;
    // The texts that carry the player's name get a catalogue text with the mark.
    KeyTranslator translator {{
        {QStringLiteral("TEXT_FIRSTSTEPS_PODCASTS"),
            QStringLiteral("TEXT_FIRSTSTEPS_PODCASTS mit ##player##")},
        {QStringLiteral("TEXT_FIRSTSTEPS_RECORD_ALL"),
            QStringLiteral("TEXT_FIRSTSTEPS_RECORD_ALL mit ##player##")},
        {QStringLiteral("TEXT_LISTEMPTY_CLOUD"),
            QStringLiteral("TEXT_LISTEMPTY_CLOUD mit ##player##")},
    }};
    UrlRecorder browser;

private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts ending in "mit Testplayer" rest on the three entries of this
        // translator; the other TEXT_ expectations are the bare keys.
        QCoreApplication::installTranslator(&translator);
        for (const QString &scheme : kSchemes)
            QDesktopServices::setUrlHandler(scheme, &browser, "open");
    }
    void cleanupTestCase()
    {
        // The handler table belongs to the whole process and refers to `browser`, so the entries
        // are taken out while that object is still alive.
        for (const QString &scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    void init()
    {
        setUp();
        // The expected positions count on this size, for example 600 - 240 for a bubble pushed
        // back from the right edge and (600 - 416) / 2 for the centred panel.
        host->window->resize(600, 400);
        link = std::make_unique<RecordingShellLink>();
        link->main = host->widget();
        browser.opened.clear();
    }
    void cleanup()
    {
        link.reset();
        tearDown();
    }

    void bubbleSize_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("fontId");
        QTest::addColumn<QString>("topLeftResource");
        // The kind decides font and frame together: 1 goes with font 39 and picture 228, 0 with
        // font 38 and picture 219. The second row shows that the width changes neither.
        QTest::newRow("help 240") << 1 << 240 << 39 << "228";
        QTest::newRow("help 480") << 1 << 480 << 39 << "228";
        QTest::newRow("first look") << 0 << 240 << 38 << "219";
    }
    void bubbleSize()
    {
        QFETCH(int, kind);
        QFETCH(int, width);
        QFETCH(int, fontId);
        QFETCH(QString, topLeftResource);
        // The constructor already shows the bubble; nothing here calls show() before isVisible()
        // is checked.
        auto *bubble = new BubblePopup(kind, QStringLiteral("Kurz"), host->widget(), width);
        QCOMPARE(bubble->parentWidget(), host->widget());
        QVERIFY(!bubble->isWindow());
        QVERIFY(bubble->isVisible());
        QCOMPARE(bubble->width(), width);
        // The frame takes 22 pixels of the width, so a bubble of 240 leaves 218 for the text.
        QCOMPARE(bubble->textLabel()->width(), width - 22);
        QCOMPARE(bubble->textLabel()->text(), QStringLiteral("<html><body>Kurz</body></html>"));
        // The height follows from the label: a text needing 20 pixels gives a bubble of 50. The
        // font's own height is just a lower bound, since rich text may need more room than the
        // bare line.
        const int lineHeight = bubble->textLabel()->sizeHint().height();
        QVERIFY(
            lineHeight >= QFontMetrics(*cResourceManager::instance()->GetFont(fontId)).height());
        QCOMPARE(bubble->height(), lineHeight + 30);
        // skinPixel() answers with a text whose part before the slash is the number of the picture
        // drawn at that point; the top left corner is enough to tell the two frames apart.
        const QImage image = grabWidget(bubble);
        QCOMPARE(skinPixel(image, 0, 0).section(QLatin1Char('/'), 0, 0), topLeftResource);
        delete bubble;
    }

    void bubbleIsKeptInsideTheWindow_data()
    {
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("inside") << QPoint(100, 50) << QPoint(100, 50);
        // At x 500 a bubble of 240 would reach 740 in a window of 600, so it is pushed back to
        // 360.
        QTest::newRow("beyond the right edge") << QPoint(500, 50) << QPoint(600 - 240, 50);
        QTest::newRow("above the top") << QPoint(100, -30) << QPoint(100, 0);
        // The y of -1 is a mark: the right value depends on the bubble's height, which is known
        // only once the bubble exists.
        QTest::newRow("beyond the bottom left") << QPoint(-10, 390) << QPoint(0, -1);
    }
    void bubbleIsKeptInsideTheWindow()
    {
        QFETCH(QPoint, wanted);
        QFETCH(QPoint, placed);
        auto *bubble = new BubblePopup(1, QStringLiteral("Hilfe"), host->widget(), 240);
        if (placed.y() < 0)
            placed.setY(400 - bubble->height());
        // placeGlobal() takes screen coordinates while pos() counts from the parent, so the wish
        // is mapped first and the result does not depend on where the window manager put the host.
        bubble->placeGlobal(host->widget()->mapToGlobal(wanted));
        QCOMPARE(bubble->pos(), placed);
        delete bubble;
    }

    void bubbleFollowsTheMainWindow_data()
    {
        QTest::addColumn<bool>("windowShown");
        QTest::addColumn<QPoint>("moved");
        // In a shown window the bubble moves with it; on its own it follows by the sum.
        QTest::newRow("overlay") << true << QPoint(0, 0);
        QTest::newRow("window of its own") << false << QPoint(30, 20);
    }
    void bubbleFollowsTheMainWindow()
    {
        QFETCH(bool, windowShown);
        QFETCH(QPoint, moved);
        QWidget startUp;
        startUp.move(0, 0);
        // startUp is never shown, and that is what makes the bubble a window of its own. The link
        // has to name the same main window before the bubble is built.
        link->main = windowShown ? host->widget() : &startUp;
        const QPoint mainAt = link->main->pos();
        auto *bubble = new BubblePopup(
            1, QStringLiteral("Hilfe"), windowShown ? host->widget() : &startUp, 240);
        QCOMPARE(bubble->isWindow(), !windowShown);
        const QPoint start = bubble->pos();
        // Both signals carry absolute positions and not steps. After (10, 5) and (30, 20) the free
        // bubble must stand 30, 20 from its start; adding the two up would wrongly give 40, 25.
        Q_EMIT link->windowMoved(mainAt + QPoint(10, 5));
        Q_EMIT link->windowMoved(mainAt + QPoint(30, 20));
        QCOMPARE(bubble->pos(), start + moved);
        delete bubble;
    }

    void bubbleClosesShortlyAfterHoverEnd()
    {
        QPointer<BubblePopup> bubble =
            new BubblePopup(1, QStringLiteral("Hilfe"), host->widget(), 240);
        // The close is delayed: the bubble must survive the call itself and vanish later from the
        // event loop, which the QPointer shows by turning null.
        bubble->slotClosePopup();
        QVERIFY(bubble);
        QTRY_VERIFY(bubble.isNull());
    }

    void linksOpenOnlyOnTheWeb_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        // Three places times five addresses give fifteen rows, with tags such as "bubble https".
        for (const char *where : {"bubble", "first steps", "empty list"}) {
            const QString w = QString::fromLatin1(where);
            QTest::addRow("%s https", where) << w << "https://example.org/hilfe" << true;
            QTest::addRow("%s http", where) << w << "http://example.org/" << true;
            QTest::addRow("%s file", where) << w << "file:///etc/passwd" << false;
            QTest::addRow("%s javascript", where) << w << "javascript:alert(1)" << false;
            QTest::addRow("%s vlradio", where) << w << "vlradio://quit" << false;
        }
    }
    void linksOpenOnlyOnTheWeb()
    {
        QFETCH(QString, where);
        QFETCH(QString, link);
        QFETCH(bool, opened);
        QWidget *widget = nullptr;
        QLabel *label = nullptr;
        if (where == QLatin1String("bubble")) {
            auto *bubble = new BubblePopup(1, QStringLiteral("Hilfe"), host->widget(), 240);
            widget = bubble;
            label = bubble->textLabel();
        } else if (where == QLatin1String("first steps")) {
            auto *panel = new FirstHelpPopup(FilterManager::FavoriteChannelGroup, host->widget());
            widget = panel;
            label = panel->bodyLabel();
        } else {
            auto *empty = new LeereListPopup(FilterManager::MyBroadcastGroup, host->widget());
            widget = empty;
            label = empty->textLabel();
        }
        // Never handed to the desktop unchecked.
        QVERIFY(!label->openExternalLinks());
        // Emitting the signal replaces a mouse click on the link text. The URL handler runs within
        // the call, so the recorder can be read on the next line without waiting.
        Q_EMIT label->linkActivated(link);
        QCOMPARE(browser.opened, opened ? QList<QUrl> {QUrl(link)} : QList<QUrl> {});
        delete widget;
    }

    void tooltipShowsAfterHalfASecond_data()
    {
        QTest::addColumn<int>("closeAfter");
        QTest::addColumn<bool>("shown");
        // closeAfter is in milliseconds; -1 means that nobody closes the tooltip before it
        // appears, 0 closes it by a direct call.
        QTest::newRow("left alone") << -1 << true;
        QTest::newRow("closed at once") << 0 << false;
        QTest::newRow("closed after 300 ms") << 300 << false;
    }
    void tooltipShowsAfterHalfASecond()
    {
        QFETCH(int, closeAfter);
        QFETCH(bool, shown);
        QElapsedTimer clock;
        // Started before the tooltip is built, so the measured time cannot come out too short. The
        // bound of 450 leaves 50 ms for a timer that fires a little early.
        clock.start();
        QPointer<TooltipPopup> tip =
            new TooltipPopup(QPoint(100, 50), 4, QStringLiteral("12:30"), host->widget());
        QSignalSpy visible(tip.data(), &TooltipPopup::visible);
        QVERIFY(!tip->isVisible());
        QCOMPARE(tip->pos(), QPoint(95, 50));
        if (closeAfter == 0)
            tip->slotCloseToolTip();
        else if (closeAfter > 0)
            QTimer::singleShot(closeAfter, tip, &TooltipPopup::slotCloseToolTip);
        if (shown) {
            QVERIFY(visible.wait(2000));
            QVERIFY(clock.elapsed() >= 450);
            QVERIFY(tip->isVisible());
            tip->slotCloseToolTip();
        } else {
            // Well past the half second, so a count of zero means the showing was cancelled and
            // not merely still to come.
            QTest::qWait(800);
            QCOMPARE(visible.count(), 0);
        }
        // Holds for both branches: a tooltip that was closed before it ever appeared has to delete
        // itself as well.
        QTRY_VERIFY(tip.isNull());
    }

    void tooltipSizeAndMoves()
    {
        QPointer<TooltipPopup> tip =
            new TooltipPopup(QPoint(100, 50), 4, QStringLiteral("12:30"), host->widget());
        // Measured with the same font number the tooltip was given; the size must be the text's
        // bounding box plus 20 in width and less 1 in height.
        const QRect text =
            QFontMetrics(*cResourceManager::instance()->GetFont(4)).boundingRect("12:30");
        QCOMPARE(tip->size(), QSize(text.width() + 20, text.height() - 1));
        const QSize before = tip->size();
        // A longer text leaves the present size alone. Only calculatedSize() tells how much room
        // it would need.
        tip->setToolTipText(QStringLiteral("1:02:30 von 2:00:00"));
        QCOMPARE(tip->size(), before);
        QVERIFY(tip->calculatedSize().width() > before.width());
        // Only x follows the pointer: the y of 10 is ignored and the tooltip stays at 50.
        tip->slotMoved(QPoint(300, 10));
        QCOMPARE(tip->pos(), QPoint(240, 50));
        // Called directly, so the picture can be taken without waiting for the delay.
        tip->show_up();
        const QImage image = grabWidget(tip);
        QCOMPARE(QColor(image.pixel(1, image.height() / 2)), QColor(92, 92, 92));
        delete tip.data();
    }

    void firstStepsByGroup_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("picture");
        const QString podcasts = QStringLiteral("TEXT_FIRSTSTEPS_PODCASTS mit Testplayer");
        QTest::newRow("favourites") << 3 << "TEXT_FIRSTSTEPS_FAV" << 286;
        QTest::newRow("my broadcasts") << 8 << "TEXT_FIRSTSTEPS_SENDUNGEN_MY" << 323;
        QTest::newRow("now running") << 10 << "TEXT_FIRSTSTEPS_SENDUNGEN_NOW" << 323;
        QTest::newRow("wish lists") << 11 << "TEXT_FIRSTSTEPS_SENDUNGEN_WISHLIST" << 324;
        // Five groups (12, 19, 21, 22 and 23) share the podcast text and picture 325.
        QTest::newRow("programme tips") << 12 << podcasts << 325;
        QTest::newRow("my recordings") << 14 << "TEXT_FIRSTSTEPS_RECORD_ALL mit Testplayer" << 321;
        QTest::newRow("new recordings") << 15 << "TEXT_FIRSTSTEPS_RECORD_NEW" << 321;
        QTest::newRow("planned") << 16 << "TEXT_FIRSTSTEPS_RECORD_TIMER" << 322;
        QTest::newRow("podcast search") << 19 << podcasts << 325;
        QTest::newRow("top podcasts") << 21 << podcasts << 325;
        QTest::newRow("my podcasts") << 22 << podcasts << 325;
        QTest::newRow("web search") << 23 << podcasts << 325;
        // Groups without first steps get an empty text, and picture 0 stands for no picture.
        QTest::newRow("station search") << 1 << "" << 0;
        QTest::newRow("cloud") << 17 << "" << 0;
    }
    void firstStepsByGroup()
    {
        QFETCH(int, group);
        QFETCH(QString, text);
        QFETCH(int, picture);
        auto *panel = new FirstHelpPopup(FilterManager::Group(group), host->widget());
        QCOMPARE(panel->text(), text);
        QCOMPARE(panel->picture, picture);
        QCOMPARE(panel->size(), QSize(416, 266));
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("TEXT_FIRSTSTEPS_TITEL"));
        const int titleHeight = panel->titleLabel()->getTextHeight();
        // The text is 416 - 50 - 60 = 306 wide beside a picture and 416 - 180 = 236 without one.
        // Its top and height add up to 266, so it reaches the panel's lower edge whatever the
        // title's height.
        const int pictureWidth = picture ? 50 : 0;
        QCOMPARE(panel->bodyLabel()->geometry(),
            QRect(22, titleHeight + 24, picture ? 416 - pictureWidth - 60 : 416 - 180,
                266 - titleHeight - 24));
        panel->show();
        const QImage image = grabWidget(panel);
        if (picture)
            QCOMPARE(skinPixel(image, 416 - pictureWidth - 30, 68).section('/', 0, 0),
                QString::number(picture));
        delete panel;
    }

    void playerNameIsPutInOnce()
    {
        // The name itself contains the mark. Replacing again in the finished text would put the
        // name into the name, so the mark has to survive here.
        link->name = QStringLiteral("Radio ##player## Eins");
        auto *panel = new FirstHelpPopup(FilterManager::MyPodcastsGroup, host->widget());
        QCOMPARE(
            panel->text(), QStringLiteral("TEXT_FIRSTSTEPS_PODCASTS mit Radio ##player## Eins"));
        delete panel;
    }

    void firstStepsRecentredAfterResize()
    {
        auto *content = new QWidget(host->widget());
        content->setGeometry(0, 0, 600, 400);
        content->show();
        auto *panel = new FirstHelpPopup(FilterManager::FavoriteChannelGroup, content);
        // Centred, then 10 lower: (92, 77) in 600 x 400, and (42, 27) after the content shrinks to
        // 500 x 300.
        QCOMPARE(panel->pos(), QPoint((600 - 416) / 2, (400 - 266) / 2 + 10));
        content->resize(500, 300);
        QElapsedTimer clock;
        clock.start();
        Q_EMIT link->browseResized();
        // The panel must not jump at once: 300 ms after the signal it is still at the old place,
        // and the move comes no earlier than 450 ms.
        QTest::qWait(300);
        QCOMPARE(panel->pos(), QPoint((600 - 416) / 2, (400 - 266) / 2 + 10));
        QTRY_COMPARE(panel->pos(), QPoint((500 - 416) / 2, (300 - 266) / 2 + 10));
        QVERIFY(clock.elapsed() >= 450);
        // The panel is a child of `content` and goes with it.
        delete content;
    }

    void emptyListText_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("text");
        const QString cloud = QStringLiteral("TEXT_LISTEMPTY_CLOUD mit Testplayer");
        QTest::newRow("my broadcasts") << 8 << "TEXT_LISTEMPTY_SENDUNGEN_MY";
        QTest::newRow("now running") << 10 << "TEXT_LISTEMPTY_SENDUNGEN_NOW";
        QTest::newRow("wish lists") << 11 << "TEXT_LISTEMPTY_SENDUNGEN_WISHLIST";
        QTest::newRow("new recordings") << 15 << "TEXT_LISTEMPTY_RECORD_NEW";
        QTest::newRow("planned") << 16 << "TEXT_LISTEMPTY_RECORD_OVERLAP";
        QTest::newRow("cloud") << 17 << cloud;
        QTest::newRow("cloud planned") << 18 << cloud;
        // From here on come groups without a text of their own, which fall back to the default
        // one.
        QTest::newRow("station search") << 1 << "TEXT_LISTEMPTY_DEFAULT";
        QTest::newRow("favourites") << 3 << "TEXT_LISTEMPTY_DEFAULT";
        QTest::newRow("my podcasts") << 22 << "TEXT_LISTEMPTY_DEFAULT";
    }
    void emptyListText()
    {
        QFETCH(int, group);
        QFETCH(QString, text);
        auto *empty = new LeereListPopup(FilterManager::Group(group), host->widget());
        QCOMPARE(empty->textLabel()->text(), text);
        QCOMPARE(empty->textLabel()->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
        // The uneven margins shift the centred text 7.5 pixels to the left of the middle.
        QCOMPARE(empty->layout()->contentsMargins(), QMargins(25, 0, 40, 0));
        delete empty;
    }
};

// The moc file has to be included below because classes with Q_OBJECT are declared in this source
// file.
VELMORA_TEST_MAIN(HintPopupsTest)
#include "tst_hintpopups.moc"

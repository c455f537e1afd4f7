// The browse screen on a real store and the synthetic skin: layout parameters, skin entries,
// restored menu places, the label row, the group switch end to end, the notices, the podcast
// catalogue update, the wish-list deletion, the cloud refresh, the list and detail switching.

#include "../../widgets/WidgetTestKit.h"
#include "../models/FakeFilterModel.h"
#include "../models/ModelsTestKit.h"
#include "BrowseViewsTestKit.h"
#include "TestMain.h"

#include "browse/models/FilterModelFactory.h"
#include "browse/models/ListModel.h"
#include "browse/views/BroadcastDelegate.h"
#include "browse/views/BrowseDialogs.h"
#include "browse/views/ChannelDelegate.h"
#include "browse/views/DetailPageHost.h"
#include "browse/views/DetailView.h"
#include "browse/views/ExtraView.h"
#include "browse/views/NavigationView.h"
#include "browse/views/PlayerExtraScreen.h"
#include "browse/views/PodcastsDelegate.h"
#include "browse/views/ResultListHost.h"
#include "dialogs/cloudStatus.h"
#include "dialogs/webSearchOptions.h"
#include "settings/PreferenceWidget.h"
#include "skin_interface/SkinInterface.h"
#include "widgets/Button.h"
#include "widgets/FirstHelpPopup.h"
#include "widgets/HoverWidget.h"
#include "widgets/Label.h"
#include "widgets/LeereListPopup.h"
#include "widgets/LineEdit.h"
#include "widgets/PlayerPopup.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeView>

using namespace velmora::test;

namespace
{

// The -1 for a missing item matters because 0 is a real id, that of the first menu. An item
// without data under MenuIdRole would also read as 0, since toInt() on an empty QVariant gives 0.
int idOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, NavigationView::MenuIdRole).toInt() : -1;
}

// Writes through the Database singleton, so a value outlasts the test that stored it. init()
// blanks the navigation keys before each test; a key outside its list, such as DB_Topsender_Time,
// stays as last written.
void store(const QString &key, const QString &value)
{
    Database::instance()->SetDBSettings(key, value, true);
}

// Skin entries are kept by the screen for the whole run, as the plug-in's would be.
skinDependNavi *skinEntry(const QString &title, int position, int group, const QString &sql)
{
    // Made with plain new and not deleted by the tests: init() clears the hash of pointers, not
    // the entries. A screen made earlier may have handed the pointer on, so don't add a delete or
    // put a stack object here.
    auto *entry = new skinDependNavi;
    entry->title = title;
    entry->position = position;
    entry->group = group;
    entry->sql = sql;
    return entry;
}

} // namespace

// The tests are friends with long-lived singletons: the store, the filter manager and the static
// sources set in initTestCase() stay for the run, while the screen, the two recorders and the
// fixture's window are renewed around each test. A test therefore prepares m_params, m_skinEntries
// and the stored place first, calls makeScreen(), and only then looks at the widgets.
class ExtraScreenTest : public QObject, private WidgetFixture
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    // Stands in for the real dialogs and notes the calls, so a test can compare the calls and
    // their parents without a modal window opening. Its cloudOnline switch plays the cloud's login
    // state.
    std::unique_ptr<RecordingDialogs> m_dialogs;
    // Collects the started requests with their kind and automatic flag. Tests drive the outcome
    // themselves by emitting signals on started.at(n).request or by deleting that object.
    std::unique_ptr<RecordingRequests> m_requests;
    // Read through a lambda that looks here at the time of the call, so a changed or removed entry
    // takes effect with the next screen. A key that is not in the hash reads as an empty string.
    QHash<QString, QString> m_params;
    QHash<int, skinDependNavi *> m_skinEntries;

    // Builds the fresh screen that a test works on. Parameters, skin entries, the mask source and
    // the stored navigation place have to be set before this call, because the screen reads them
    // while it is being built and restored.
    PlayerExtraScreen *makeScreen()
    {
        // instance() creates the screen when there is none; cleanup() has deleted the one before,
        // so this is a new object with none of the earlier test's state.
        PlayerExtraScreen *screen = PlayerExtraScreen::instance();
        screen->setParent(host->widget());
        // Called for its effect, the returned pane is not needed here: the pane exists before
        // init() runs.
        ExtraView::instance();
        // The filter manager lives for the run: a group without a filter model in between, so
        // that the fresh screen's restore is a real switch whatever the test before showed.
        FilterManager::instance()->setGroup(FilterManager::SkinDependProgramTipBroadcastGroup);
        screen->move(0, 0);
        screen->init();
        // A fixed size that fits the 900 by 700 window from init(). Pixel and shape tests take
        // their coordinates from it: with a browser height of 100 the lower band begins at 640 -
        // 100 = 540.
        screen->resize(860, 640);
        screen->show();
        return screen;
    }

    // Switches through the filter manager alone. Several tests call the screen's own setGroup()
    // instead; both ways have to lead to the same filter group, but they enter the code at
    // different points, so keep the one a test uses.
    void setGroup(FilterManager::Group group) { FilterManager::instance()->setGroup(group); }

private Q_SLOTS:
    // Runs once before the first test. The three sources are static members of the screen class,
    // so they serve each screen made later; the lambdas capture this and read the hashes as they
    // are when asked.
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        // The four stations 101 to 104 that the list tests expect for the place "0|3" come from
        // this catalogue. Changing it means changing the expected ids, row numbers and the search
        // words "oesterreich" and "rock" below.
        fillLastHeardCatalogue(m_store->db());
        PlayerExtraScreen::setParamSource(
            [this](const QString &key) { return m_params.value(key); });
        // QHash::value() gives a null pointer for a menu without an entry, which is how the screen
        // learns that the skin adds nothing there.
        PlayerExtraScreen::setSkinNaviSource(
            [this](int menu) { return m_skinEntries.value(menu); });
        // An empty region means that nothing is cut out of the screen's shape. A test that sets
        // another mask has to put this one back, since cleanup() does not.
        PlayerExtraScreen::setMaskSource([] { return QRegion(); });
    }

    void init()
    {
        setUp();
        host->window->resize(900, 700);
        m_dialogs = std::make_unique<RecordingDialogs>();
        m_requests = std::make_unique<RecordingRequests>();
        // The baseline layout: the second number of the browser size is the height of the lower
        // band, here 100, and the display place holds the left, top, right and bottom margins.
        // Tests overwrite single entries before they make the screen.
        m_params = {
            {QStringLiteral("EXTRA-BrowserSize"), QStringLiteral("619,100")},
            {QStringLiteral("EXTRA-DisplayPos"), QStringLiteral("150,20,10,10")},
            {QStringLiteral("EXTRA-DisplayMargins"), QStringLiteral("8,8,8,8")},
            {QStringLiteral("EXTRA-Navi-Pos"), QStringLiteral("5,30,140,400")},
        };
        m_skinEntries.clear();
        // With these keys blank the screen falls back to menu 0 and child 1, the favourites,
        // whatever place an earlier test left behind. A test that needs another start stores
        // "NavigationView" after this.
        for (const char *key : {"NavigationView", "AktNavItem_0", "AktNavItem_6", "AktNavItem_18",
                 "AktNavItem_11", "AktNavItem_15"})
            store(QLatin1String(key), QString());
    }

    void cleanup()
    {
        // exists() is asked first because instance() would otherwise create a screen just to
        // delete it. Some tests delete the screen themselves.
        if (PlayerExtraScreen::exists())
            delete PlayerExtraScreen::instance();
        // Takes away the maker that the last test installs. It is done here and not in the test,
        // so that it also happens when a check there fails and returns early.
        FilterModelFactory::setMaker(FilterManager::FavoriteChannelGroup, {});
        // The recorders go after the screen, which may still use them while it is destroyed, and
        // before the fixture takes the window down.
        m_requests.reset();
        m_dialogs.reset();
        tearDown();
    }

    void screenIsTheListModelsHooks()
    {
        PlayerExtraScreen *screen = makeScreen();
        // The screen registers itself as the hooks object. The cast to the base class is needed
        // for a true comparison, as the base part can lie at another address than the screen
        // itself.
        QCOMPARE(BrowseScreenHooks::current(), static_cast<BrowseScreenHooks *>(screen));
        QCOMPARE(screen->navigationItemText(), QStringLiteral("TEXT_NAVI_FAV"));
        QCOMPARE(screen->navigationParentText(), QStringLiteral("TEXT_NAVI_STATION"));
        delete screen;
        // With the screen gone, current() still returns an object, so callers can go on using the
        // hooks without a null check. The pointer must not be the deleted screen's.
        QVERIFY(BrowseScreenHooks::current() != nullptr);
        QVERIFY(!PlayerExtraScreen::exists());
    }

    // The bottom margin is the display place's fourth number plus the browser height: "619,300"
    // with "150,20,10,10" gives 10 + 300 = 310. An entirely empty size takes the default height
    // 260, so 270, while a size that is present but short or unreadable counts as 0 and leaves 10.
    void layoutParameters_data()
    {
        QTest::addColumn<QString>("browserSize");
        QTest::addColumn<QString>("displayPos");
        QTest::addColumn<int>("browserHeight");
        QTest::addColumn<QMargins>("margins");
        const QString pos = QStringLiteral("150,20,10,10");
        QTest::newRow("given") << "619,300" << pos << 300 << QMargins(150, 20, 10, 310);
        QTest::newRow("empty: default") << "" << pos << 260 << QMargins(150, 20, 10, 270);
        QTest::newRow("short") << "619" << pos << 0 << QMargins(150, 20, 10, 10);
        QTest::newRow("not a number") << "619,abc" << pos << 0 << QMargins(150, 20, 10, 10);
        // Missing numbers of the display place are 0, not defaults: "5" becomes left 5, top 0,
        // right 0, and the bottom is 0 + 100.
        QTest::newRow("short display place") << "619,100"
                                             << "5" << 100 << QMargins(5, 0, 0, 100);
        QTest::newRow("no display place") << "619,100"
                                          << "" << 100 << QMargins(0, 0, 0, 100);
    }

    void layoutParameters()
    {
        QFETCH(QString, browserSize);
        QFETCH(QString, displayPos);
        QFETCH(int, browserHeight);
        QFETCH(QMargins, margins);
        m_params.insert(QStringLiteral("EXTRA-BrowserSize"), browserSize);
        m_params.insert(QStringLiteral("EXTRA-DisplayPos"), displayPos);
        // Removed so that the screen gets an empty string for the margins, the case in which the
        // popup parent's layout has to end up with zeros.
        m_params.remove(QStringLiteral("EXTRA-DisplayMargins"));
        PlayerExtraScreen *screen = makeScreen();
        QCOMPARE(screen->browserHeight(), browserHeight);
        QCOMPARE(screen->layout()->contentsMargins(), margins);
        // Without margins the popup parent's layout gets none, never negative ones.
        QCOMPARE(screen->popupParent()->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        QVERIFY(screen->navigationView);
        QVERIFY(screen->currentListView());
    }

    // The parser returns as many numbers as asked for, here four. Blanks around a number are
    // dropped, an empty or unreadable part becomes 0 but keeps its place, so ",,5" puts the 5
    // third, and a short value is filled up with zeros. Negative numbers pass through unchanged;
    // clamping them is the caller's task.
    void layoutNumbers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("four") << "1,2,3,4" << QList<int>({1, 2, 3, 4});
        QTest::newRow("blanks") << " 1, 2 ,3,4" << QList<int>({1, 2, 3, 4});
        QTest::newRow("short") << "7" << QList<int>({7, 0, 0, 0});
        QTest::newRow("empty parts") << ",,5" << QList<int>({0, 0, 5, 0});
        QTest::newRow("not numbers") << "a,b,-3,x" << QList<int>({0, 0, -3, 0});
        QTest::newRow("empty") << "" << QList<int>({0, 0, 0, 0});
    }

    void layoutNumbers()
    {
        QFETCH(QString, value);
        QFETCH(QList<int>, numbers);
        QCOMPARE(PlayerExtraScreen::layoutNumbers(value, 4), numbers);
    }

    // The first menu has five entries of its own, so 0 to 5 are valid places for a sixth. A
    // position outside that range, 6 or -3, puts the skin's entry first instead of dropping it.
    void skinEntryPosition_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("index");
        QTest::newRow("0: first") << 0 << 0;
        QTest::newRow("2: after the second") << 2 << 2;
        QTest::newRow("5: last") << 5 << 5;
        QTest::newRow("past the end: first") << 6 << 0;
        QTest::newRow("negative: first") << -3 << 0;
    }

    void skinEntryPosition()
    {
        QFETCH(int, position);
        QFETCH(int, index);
        m_skinEntries.insert(
            0, skinEntry(QStringLiteral("Skin-Sender"), position, 2, QStringLiteral("select 1")));
        PlayerExtraScreen *screen = makeScreen();
        QTreeWidgetItem *menu = screen->navigationView->topLevelItem(0);
        QCOMPARE(idOf(menu), 0);
        // Five own children plus the skin's one. A menu entry added to the first menu changes this
        // number and the range in the data function.
        QCOMPARE(menu->childCount(), 6);
        // 200 is the id that the skin's entry carries in the tree, whatever menu it stands in; the
        // podcast menu's entry has the same one. Which entry is meant follows from the menu
        // together with the child.
        QCOMPARE(idOf(menu->child(index)), 200);
        QCOMPARE(menu->child(index)->text(0), QStringLiteral("Skin-Sender"));
        QCOMPARE(menu->child(index)->data(0, NavigationView::GroupRole).toInt(), 2);
    }

    // Two menus may carry an entry of the same group. "A" in menu 0 and "B" in menu 18 both use
    // group 2; both are kept, hence three entries, but the select asked for by group is that of
    // "A". A group without an entry gives an empty string.
    void skinSelectOfTheFirstEntryOfAGroup()
    {
        m_skinEntries.insert(0, skinEntry(QStringLiteral("A"), 1, 2, QStringLiteral("select 'a'")));
        m_skinEntries.insert(
            18, skinEntry(QStringLiteral("B"), 1, 2, QStringLiteral("select 'b'")));
        m_skinEntries.insert(
            6, skinEntry(QStringLiteral("C"), 1, 20, QStringLiteral("select 'c'")));
        PlayerExtraScreen *screen = makeScreen();
        QCOMPARE(screen->skinEntries().size(), 3);
        QCOMPARE(screen->getSkinDependNaviSelect(FilterManager::SkinDependSearchChannelGroup),
            QStringLiteral("select 'a'"));
        QCOMPARE(screen->getSkinDependNaviSelect(FilterManager::SkinDependSearchPodcastsGroup),
            QStringLiteral("select 'c'"));
        QCOMPARE(
            screen->getSkinDependNaviSelect(FilterManager::SkinDependMyBroadcastGroup), QString());
        // The podcast menu's entry comes after its own two.
        QCOMPARE(idOf(screen->navigationView->topLevelItem(4)->child(1)), 200);
    }

    // A stored place is "menu|child". When both numbers are the same, the menu itself was stored
    // and a child of it is chosen: "6|6" gives 9, "11|11" gives 12, "15|15" gives 17. A place that
    // cannot be resolved falls back to menu 0, child 1.
    void restoredPlace_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("child");
        QTest::newRow("missing") << "" << 0 << 1;
        QTest::newRow("6|6") << "6|6" << 6 << 9;
        QTest::newRow("15|15: the planned cloud list") << "15|15" << 15 << 17;
        QTest::newRow("11|11") << "11|11" << 11 << 12;
        QTest::newRow("11|13") << "11|13" << 11 << 13;
        // 3 is the id of a child, not of a menu, so it is refused as a menu. "18" is a menu, but
        // without the separator the value is not read as a place.
        QTest::newRow("3|3: no such menu") << "3|3" << 0 << 1;
        QTest::newRow("no separator") << "18" << 0 << 1;
        // 200 belongs to a skin entry, and init() has left the skin without one, as after a change
        // of skin. The restore has to notice that the child is missing from the tree.
        QTest::newRow("dead child") << "0|200" << 0 << 1;
        QTest::newRow("not numbers") << "a|b" << 0 << 1;
    }

    void restoredPlace()
    {
        QFETCH(QString, stored);
        QFETCH(int, menu);
        QFETCH(int, child);
        store(QStringLiteral("NavigationView"), stored);
        PlayerExtraScreen *screen = makeScreen();
        QTreeWidgetItem *current = screen->navigationView->currentItem();
        QVERIFY(current);
        QCOMPARE(idOf(current), child);
        QCOMPARE(idOf(current->parent()), menu);
        // The tree and the filter manager must agree after the restore: the current child carries
        // its filter group in GroupRole, and that group must be the one now set.
        QCOMPARE(FilterManager::instance()->currentGroup(),
            FilterManager::Group(current->data(0, NavigationView::GroupRole).toInt()));
    }

    // Keyed by the child's id, not the menu's. The expected names have to stand in the order of
    // the labels list in the test, because the lists are compared as they are.
    void labelsFollowTheChild_data()
    {
        QTest::addColumn<int>("child");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("favourites") << 1 << QStringList({"addOwnChannel"});
        QTest::newRow("subscribed podcasts") << 9 << QStringList({"addOwnPodcasts"});
        QTest::newRow("wish lists") << 21 << QStringList({"newWishlist"});
        QTest::newRow("all recordings") << 12 << QStringList({"options"});
        QTest::newRow("planned recordings") << 13 << QStringList();
        QTest::newRow("all cloud recordings") << 16 << QStringList({"refreshCloud", "options"});
        QTest::newRow("planned cloud recordings") << 17 << QStringList({"refreshCloud"});
        QTest::newRow("skin entry") << 200 << QStringList();
    }

    void labelsFollowTheChild()
    {
        QFETCH(int, child);
        QFETCH(QStringList, visible);
        PlayerExtraScreen *screen = makeScreen();
        // A wish list is chosen beforehand so that the delete label has a reason to appear. It
        // must stay hidden in each row all the same, including the one for the wish lists, where
        // just the label for a new list shows.
        screen->slotCurrentWishListIndexChanged(5);
        screen->slotNavMenuChanged(child);
        QWidget *parent = screen->popupParent();
        const QList<QPair<QString, Label *>> labels = {
            {QStringLiteral("addOwnChannel"), screen->addOwnChannel},
            {QStringLiteral("addOwnPodcasts"), screen->addOwnPodcasts},
            {QStringLiteral("newWishlist"), screen->newWishlistLabel},
            {QStringLiteral("refreshCloud"), screen->refreshCloudLabel},
            {QStringLiteral("options"), screen->optionsLabel},
            {QStringLiteral("deleteWishlist"), screen->deleteWishlistLabel},
        };
        QStringList shown;
        // isVisibleTo() tells whether a label would show if the parent did, so the result does not
        // depend on the state of the windows above it.
        for (const auto &label : labels)
            if (label.second->isVisibleTo(parent))
                shown << label.first;
        QCOMPARE(shown, visible);
        QCOMPARE(screen->optionsSeparator->isVisibleTo(parent), visible.contains("options"));
        QVERIFY(!screen->wishlistLabelsSeparator->isVisibleTo(parent));
    }

    // Shrinks the screen by 100 pixels and checks that the row of labels moves with the right
    // edge. Events are processed before and after the resize so that the layout has settled when
    // the positions are read.
    void viewLabelsFollowTheRightEdge()
    {
        PlayerExtraScreen *screen = makeScreen();
        QCoreApplication::processEvents();
        const int before = screen->popupParent()->width();
        screen->resize(screen->width() - 100, screen->height());
        QCoreApplication::processEvents();
        const int wp = screen->popupParent()->width();
        QVERIFY(wp < before);
        // The list link keeps its place; leftwards each label is as wide as its text, with the
        // same blank between every two.
        QCOMPARE(screen->listLabel->pos(), QPoint(wp - 71, 1));
        // From left to right as they stand on the screen; the loop measures the gap between
        // neighbours, so the order matters.
        const QList<Label *> row = {screen->optionsLabel, screen->optionsSeparator,
            screen->detailLabel, screen->viewSeparator, screen->listLabel};
        QSet<int> blanks;
        for (int i = 0; i < row.size(); ++i) {
            QCOMPARE(row.at(i)->width(), row.at(i)->getTextWidth() + 1);
            QCOMPARE(row.at(i)->y(), 1);
            if (i > 0)
                blanks << row.at(i)->x() - row.at(i - 1)->geometry().right() - 1;
        }
        // The set holds the distinct gaps, so a size of one says that they are equal without
        // fixing their width.
        QCOMPARE(blanks.size(), 1);
    }

    // Samples the painted screen a pixel or two inside each edge and compares which skin picture
    // is found there. With a height of 640 the band starts at 540: the point at y 541 must show
    // the band's picture and the one at 538 the frame above it.
    void frameAndBandWhereTheLayoutPutsThem()
    {
        m_params.insert(QStringLiteral("EXTRA-BrowserSize"), QStringLiteral("619,100"));
        PlayerExtraScreen *screen = makeScreen();
        QCoreApplication::processEvents();
        const QImage picture = grabWidget(screen);
        const int H = screen->height();
        QCOMPARE(skinPixel(picture, 1, 1), QStringLiteral("42/0"));
        // On the right-hand side just the part before the slash is compared, since the part after
        // it depends on where within the picture the sample falls.
        QVERIFY(skinPixel(picture, screen->width() - 2, 1).startsWith(QLatin1String("47/")));
        QCOMPARE(skinPixel(picture, 1, H - 100 + 1), QStringLiteral("191/0"));
        QVERIFY(
            skinPixel(picture, screen->width() - 2, H - 100 + 1).startsWith(QLatin1String("192/")));
        QCOMPARE(skinPixel(picture, 1, H - 100 - 2), QStringLiteral("43/0"));
        // The shape pictures are opaque: the screen's shape is the frame down to the band's end.
        const int bandEnd = H - 100 + cResourceManager::instance()->GetResourceHeight(192);
        QCOMPARE(screen->shapeRegion(), QRegion(0, 0, screen->width(), bandEnd));
        QCOMPARE(qAlpha(screen->maskImage.pixel(5, 5)), 255);
    }

    // The mask's region is subtracted from the shape: (5,5) lies in the 20 by 20 corner and is cut
    // away, (25,5) lies beside it and stays. The mask image has to agree, with alpha 0 and 255 at
    // the same points.
    void shapeIsCutWhereTheMainViewHasNone()
    {
        PlayerExtraScreen::setMaskSource([] { return QRegion(0, 0, 20, 20); });
        PlayerExtraScreen *screen = makeScreen();
        // Put back before the first check, as a failed QVERIFY leaves the function at once and the
        // static source would then cut the shape in the tests that follow.
        PlayerExtraScreen::setMaskSource([] { return QRegion(); });
        QVERIFY(!screen->shapeRegion().contains(QPoint(5, 5)));
        QVERIFY(screen->shapeRegion().contains(QPoint(25, 5)));
        QCOMPARE(qAlpha(screen->maskImage.pixel(5, 5)), 0);
        QCOMPARE(qAlpha(screen->maskImage.pixel(25, 5)), 255);
    }

    // Follows one switch through the layers: the stored place sets the group, the filter pane
    // shows that group's model, the matching list view comes to the front, its rows arrive, and
    // the result line counts them. Then the search line narrows the list and a click in the tree
    // leads on to the podcasts.
    void groupSwitchEndToEnd()
    {
        store(QStringLiteral("NavigationView"), QStringLiteral("0|3"));
        PlayerExtraScreen *screen = makeScreen();
        FilterManager *manager = FilterManager::instance();
        QCOMPARE(manager->currentGroup(), FilterManager::LastHeardChannelGroup);
        ExtraView *pane = ExtraView::instance();
        QCOMPARE(pane->filterTree()->model(), manager->model(FilterManager::LastHeardChannelGroup));
        ListModel *stations = screen->listModel(PlayerExtraScreen::Stations);
        QCOMPARE(screen->currentListView(), screen->listView(PlayerExtraScreen::Stations));
        QCOMPARE(screen->currentListModel(), stations);
        // The rows arrive through the event loop, so the check polls. The order is part of the
        // expectation, and the detail tests rely on it too: row 0 is 104, row 1 is 103, row 2 is
        // 102 and row 3 is 101.
        QTRY_COMPARE(listIds(*stations), QList<int>({104, 103, 102, 101}));
        QVERIFY(screen->currentListView()->isVisibleTo(screen));
        QCOMPARE(pane->resultCountLabel()->text(), QStringLiteral("4 TEXT_FILTER_RESULTS_STATION"));

        // Typed into the search line, the words reach the filter model and narrow the list.
        // The user types once the switch has settled (the line has taken the group's text).
        QTest::qWait(50);
        QTest::keyClicks(pane->searchLine(), QStringLiteral("oesterreich"));
        QTRY_COMPARE_WITH_TIMEOUT(listIds(*stations), QList<int>({102}), 3000);
        QCOMPARE(pane->resultCountLabel()->text(), QStringLiteral("1 TEXT_FILTER_RESULTS_STATION"));
        pane->searchLine()->clear();
        QTRY_COMPARE_WITH_TIMEOUT(stations->rowCount(), 4, 3000);

        // A click in the navigation tree switches the group; the same group again does nothing.
        QSignalSpy groups(manager, &FilterManager::groupChanged);
        pane->showFilterGroup(FilterManager::LastHeardChannelGroup);
        QCOMPARE(groups.size(), 0);
        screen->navigationView->setCurrentNavItem(6, 9);
        QCOMPARE(manager->currentGroup(), FilterManager::MyPodcastsGroup);
        QCOMPARE(screen->currentListView(), screen->listView(PlayerExtraScreen::Podcasts));
        QVERIFY(!screen->listView(PlayerExtraScreen::Stations)->isVisibleTo(screen));
        // No podcast is subscribed in this store: the group's first-steps notice stands in.
        QTRY_VERIFY(screen->firstHelpNotice());
        QVERIFY(!screen->currentListView()->isVisibleTo(screen));
    }

    // Typed into the pane's search line, a character after which the list finds nothing goes
    // out of the field again, with the error flash.
    void searchWithoutResultTakesTheCharacterBack()
    {
        store(QStringLiteral("NavigationView"), QStringLiteral("0|3"));
        PlayerExtraScreen *screen = makeScreen();
        ExtraView *pane = ExtraView::instance();
        ListModel *stations = screen->listModel(PlayerExtraScreen::Stations);
        QTRY_COMPARE(stations->rowCount(), 4);
        QTest::qWait(50);
        // Created after the wait, so an error signal from the switch itself would not be counted.
        // "rock" finds two stations and "rockx" none, so exactly one error is expected, from the
        // last key.
        QSignalSpy errors(FilterManager::instance(), &FilterManager::searchStringError);
        QTest::keyClicks(pane->searchLine(), QStringLiteral("rockx"));
        QTRY_COMPARE_WITH_TIMEOUT(pane->searchLine()->text(), QStringLiteral("rock"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(stations->rowCount(), 2, 3000);
        QCOMPARE(errors.count(), 1);
        // Gives a late correction the chance to strike again. The field must still hold "rock",
        // not lose a further character.
        QTest::qWait(100);
        QCOMPARE(pane->searchLine()->text(), QStringLiteral("rock"));
        pane->searchLine()->clear();
        QTRY_COMPARE_WITH_TIMEOUT(stations->rowCount(), 4, 3000);
    }

    // The list view and the notice take turns in the main layout. The QPointer turns null when the
    // notice is deleted, and it is checked with no event processing in between, so the notice has
    // to be deleted directly and not by deleteLater().
    void emptyListNoticeStandsInForTheList()
    {
        PlayerExtraScreen *screen = makeScreen();
        QAbstractItemView *list = screen->currentListView();
        screen->showLeereListPopup(FilterManager::ProgramTipBroadcastGroup);
        QPointer<LeereListPopup> notice = screen->emptyListNotice();
        QVERIFY(notice);
        QVERIFY(screen->mainLayout()->indexOf(notice) >= 0);
        QVERIFY(!list->isVisibleTo(screen));
        // Showing the list leaves it behind the notice.
        screen->showListView();
        QVERIFY(!list->isVisibleTo(screen));
        // A new notice replaces the old one.
        screen->showLeereListPopup(FilterManager::ProgramTipBroadcastGroup);
        QVERIFY(!notice);
        notice = screen->emptyListNotice();
        // A result arrives: the notice goes, the list is back.
        ExtraView::instance()->onResultCountChanged(3);
        QVERIFY(!notice);
        QVERIFY(list->isVisibleTo(screen));
        // A group switch drops both notices.
        screen->showLeereListPopup(FilterManager::ProgramTipBroadcastGroup);
        notice = screen->emptyListNotice();
        // The last-heard group shows in the same station list as the favourites from the start, so
        // the list pointer taken at the top is still the current view.
        screen->setGroup(FilterManager::LastHeardChannelGroup);
        QVERIFY(!notice);
        QVERIFY(list->isVisibleTo(screen));
    }

    // A group without first steps shows its empty-list notice in the list's place.
    void firstHelpWithoutContentShowsTheEmptyNotice()
    {
        PlayerExtraScreen *screen = makeScreen();
        screen->showFirstHelp(FilterManager::LastHeardChannelGroup);
        QVERIFY(!screen->firstHelpNotice());
        // The list area stays shown here, as the empty-list notice replaces just the list view. A
        // first-steps notice takes the place of the whole area, as the last test checks.
        QVERIFY(screen->listArea->isVisibleTo(screen));
        QVERIFY(screen->emptyListNotice());
        QVERIFY(screen->emptyListNotice()->isVisibleTo(screen));
        QVERIFY(!screen->currentListView()->isVisibleTo(screen));
    }

    // The cloud dialog opens when three things hold together: the cloud is offline, the prompt is
    // allowed and the screen is visible. The first row meets them; the other rows each break a
    // single one and expect no dialog.
    void cloudDialogOnEmptyCloudList_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("promptAllowed");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("offline") << false << true << true << 1;
        QTest::newRow("online") << true << true << true << 0;
        QTest::newRow("tables being reset") << false << false << true << 0;
        QTest::newRow("hidden") << false << true << false << 0;
    }

    void cloudDialogOnEmptyCloudList()
    {
        QFETCH(bool, online);
        QFETCH(bool, promptAllowed);
        QFETCH(bool, visible);
        QFETCH(int, dialogs);
        PlayerExtraScreen *screen = makeScreen();
        m_dialogs->cloudOnline = online;
        Database::instance()->cloudPromptAllowed = promptAllowed;
        screen->setVisible(visible);
        screen->showLeereListPopup(FilterManager::CloudRecordingGroup);
        // Set back before the check: the flag sits in the Database singleton and would otherwise
        // stay off for later tests if the comparison failed.
        Database::instance()->cloudPromptAllowed = true;
        QCOMPARE(m_dialogs->count(QStringLiteral("cloudDialog")), dialogs);
    }

    // The group decides which of the two cloud lists is fetched: 17 asks for the finished
    // recordings, 18 for the planned ones. Offline, the switch starts nothing.
    void cloudGroupRefreshesOnlyWhileOnline_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<BrowseRequests::Request>>("requests");
        using R = QList<BrowseRequests::Request>;
        QTest::newRow("finished, online") << true << 17 << R({BrowseRequests::CloudFinished});
        QTest::newRow("planned, online") << true << 18 << R({BrowseRequests::CloudPlanned});
        QTest::newRow("offline") << false << 17 << R();
    }

    void cloudGroupRefreshesOnlyWhileOnline()
    {
        QFETCH(bool, online);
        QFETCH(int, group);
        QFETCH(QList<BrowseRequests::Request>, requests);
        makeScreen();
        // Making the screen restores a group and may start requests of its own; they are dropped
        // so that the comparison sees those of the switch below. The online state is set after
        // this for the same reason.
        m_requests->started.clear();
        m_dialogs->cloudOnline = online;
        setGroup(FilterManager::Group(group));
        QCOMPARE(m_requests->kinds(), requests);
        // A refresh that comes from a group switch is marked automatic, while a click on the
        // refresh label is not, as the next test shows. With no request the loop has nothing to
        // check, and the comparison above does the work.
        for (const auto &s : std::as_const(m_requests->started))
            QVERIFY(s.automatic);
    }

    void refreshLabelOutsideTheCloudAsksForThePlannedList()
    {
        PlayerExtraScreen *screen = makeScreen();
        m_requests->started.clear();
        // The signal is emitted directly because the label is hidden outside the cloud groups and
        // could not be clicked with the mouse. The handler still needs an answer for such a group:
        // the planned list.
        Q_EMIT screen->refreshCloudLabel->clicked();
        QCOMPARE(
            m_requests->kinds(), QList<BrowseRequests::Request>({BrowseRequests::CloudPlanned}));
        QVERIFY(!m_requests->started.first().automatic);
    }

    void labelActionsOpenTheirDialogsOverThePopupParent()
    {
        PlayerExtraScreen *screen = makeScreen();
        Q_EMIT screen->addOwnChannel->clicked();
        Q_EMIT screen->addOwnPodcasts->clicked();
        Q_EMIT screen->newWishlistLabel->clicked();
        QCOMPARE(m_dialogs->calls, QStringList({"newStation", "newPodcast", "newWishList"}));
        // The parents are held as QPointer, so a popup parent deleted in the meantime would read
        // as null and fail the comparison instead of being a dangling address.
        for (const QPointer<QWidget> &parent : std::as_const(m_dialogs->parents))
            QCOMPARE(parent.data(), screen->popupParent());
    }

    // --- podcast catalogue update --------------------------------------------------------------

    void podcastUpdateEndsWhenBothRequestsFail()
    {
        PlayerExtraScreen *screen = makeScreen();
        m_requests->started.clear();
        screen->showLeereListPopup(FilterManager::SearchPodcastsGroup);
        QSignalSpy refreshed(FilterManager::instance(), &FilterManager::modelUpdateRequested);
        screen->setGroup(FilterManager::SearchPodcastsGroup);
        // The order counts for what follows: started.at(0) is the catalogue and at(1) the
        // episodes, and each completes below with its own request type.
        QCOMPARE(m_requests->kinds(),
            QList<BrowseRequests::Request>(
                {BrowseRequests::PodcastCatalogue, BrowseRequests::PodcastEpisodes}));
        QCOMPARE(screen->pendingPodcastRequestCount(), 2);
        QPointer<PlayerPopup> notice = screen->podcastUpdateNotice();
        QVERIFY(notice);
        QCOMPARE(notice->type(), int(PopupWait));
        // A notice left over from before the update.
        screen->showLeereListPopup(FilterManager::SearchPodcastsGroup);
        QVERIFY(screen->emptyListNotice());

        Q_EMIT m_requests->started.at(0).request->RequestComplete(cInternet::UpdatePodcastsRequest);
        QCOMPARE(screen->pendingPodcastRequestCount(), 1);
        QVERIFY(screen->podcastUpdateNotice());
        QCOMPARE(refreshed.size(), 0);
        Q_EMIT m_requests->started.at(1).request->RequestComplete(
            cInternet::UpdatePodcastFolgenRequest);
        QCOMPARE(screen->pendingPodcastRequestCount(), 0);
        QVERIFY(!screen->podcastUpdateNotice());
        QVERIFY(!screen->emptyListNotice());
        QCOMPARE(refreshed.size(), 1);
        // The screen has let go of the notice already, but the popup itself may close a little
        // later; gone or hidden is both fine.
        QTRY_VERIFY(!notice || !notice->isVisible());
        // Gone for good: their end does not count again.
        qDeleteAll(QList<cInternet *>(
            {m_requests->started.at(0).request, m_requests->started.at(1).request}));
        QCOMPARE(screen->pendingPodcastRequestCount(), 0);
        QCOMPARE(refreshed.size(), 1);
    }

    // A request object may be destroyed without having emitted RequestComplete. Its destruction
    // has to count as the end, otherwise the counter would stay at 2 and the waiting notice would
    // never close.
    void podcastUpdateEndsWhenRequestsGoWithoutAWord()
    {
        PlayerExtraScreen *screen = makeScreen();
        m_requests->started.clear();
        QSignalSpy refreshed(FilterManager::instance(), &FilterManager::modelUpdateRequested);
        screen->setGroup(FilterManager::TopPodcastsGroup);
        QCOMPARE(m_requests->started.size(), 2);
        delete m_requests->started.at(0).request.data();
        delete m_requests->started.at(1).request.data();
        QCOMPARE(screen->pendingPodcastRequestCount(), 0);
        QVERIFY(!screen->podcastUpdateNotice());
        QCOMPARE(refreshed.size(), 1);
    }

    // A hidden screen starts the update but puts up no notice, and progress reported while it is
    // hidden changes nothing. The first progress signal after show() brings the notice, as long as
    // requests are still running.
    void podcastUpdateNoticeComesLateWhenTheScreenAppears()
    {
        PlayerExtraScreen *screen = makeScreen();
        m_requests->started.clear();
        screen->hide();
        screen->setGroup(FilterManager::SkinDependSearchPodcastsGroup);
        QCOMPARE(m_requests->started.size(), 2);
        QVERIFY(!screen->podcastUpdateNotice());
        Q_EMIT m_requests->started.at(0).request->DownloadingProgress(100);
        QVERIFY(!screen->podcastUpdateNotice());
        screen->show();
        Q_EMIT m_requests->started.at(0).request->DownloadingProgress(200);
        QVERIFY(screen->podcastUpdateNotice());
        Q_EMIT m_requests->started.at(0).request->RequestComplete(cInternet::UpdatePodcastsRequest);
        Q_EMIT m_requests->started.at(1).request->RequestComplete(
            cInternet::UpdatePodcastFolgenRequest);
        QVERIFY(!screen->podcastUpdateNotice());
    }

    // The subscribed podcasts start no update. The first of the other podcast groups starts both
    // requests, and further switches leave the count at 2. The mark for this lives with the
    // screen: each new screen in the tests above starts its own update.
    void podcastUpdateStartsOncePerRunAndNeverForSubscriptions()
    {
        PlayerExtraScreen *screen = makeScreen();
        m_requests->started.clear();
        screen->setGroup(FilterManager::MyPodcastsGroup);
        QCOMPARE(m_requests->started.size(), 0);
        QVERIFY(!screen->isPodcastUpdateStarted());
        screen->setGroup(FilterManager::SearchPodcastsGroup);
        QCOMPARE(m_requests->started.size(), 2);
        screen->setGroup(FilterManager::MyPodcastsGroup);
        screen->setGroup(FilterManager::TopPodcastsGroup);
        screen->setGroup(FilterManager::SkinDependSearchPodcastsGroup);
        QCOMPARE(m_requests->started.size(), 2);
        // Skipping the update must not skip the switch: the list model still has to take over the
        // new group.
        QCOMPARE(screen->listModel(PlayerExtraScreen::Podcasts)->group(),
            FilterManager::SkinDependSearchPodcastsGroup);
    }

    // --- wish lists -----------------------------------------------------------------------------

    void wishListChoiceShowsTheDeleteLabel()
    {
        PlayerExtraScreen *screen = makeScreen();
        QWidget *parent = screen->popupParent();
        setGroup(FilterManager::WishListBroadcastGroup);
        screen->slotCurrentWishListIndexChanged(5);
        QVERIFY(screen->deleteWishlistLabel->isVisibleTo(parent));
        QVERIFY(screen->wishlistLabelsSeparator->isVisibleTo(parent));
        screen->slotCurrentWishListIndexChanged(0);
        QVERIFY(!screen->deleteWishlistLabel->isVisibleTo(parent));
        QVERIFY(!screen->wishlistLabelsSeparator->isVisibleTo(parent));
        setGroup(FilterManager::ProgramTipBroadcastGroup);
        // Outside the wish-list group the label stays hidden, but the id is still remembered.
        screen->slotCurrentWishListIndexChanged(7);
        QVERIFY(!screen->deleteWishlistLabel->isVisibleTo(parent));
        QCOMPARE(screen->currentWishListId(), 7);
    }

    // The answer is the value carried by the clicked label, 1 for yes and 0 for no. Just the yes
    // may reach the dialogs object, together with the id of the list chosen before.
    void deletingAWishListAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("yes") << 1 << QStringList({"deleteWishList 5"});
        QTest::newRow("no") << 0 << QStringList();
    }

    void deletingAWishListAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, calls);
        PlayerExtraScreen *screen = makeScreen();
        screen->slotCurrentWishListIndexChanged(5);
        QSignalSpy refreshed(FilterManager::instance(), &FilterManager::modelUpdateRequested);
        // slotDeleteWishlist() does not return until the question is answered, so the answer has
        // to be scheduled before the call. The timer fires inside the popup's event loop, finds
        // the popup below the window and clicks the label with the wanted value.
        QTimer::singleShot(50, screen, [screen, answer] {
            const auto popups = screen->window()->findChildren<PlayerPopup *>();
            QCOMPARE(popups.size(), 1);
            QCOMPARE(popups.first()->answers().size(), 2);
            for (Label *label : popups.first()->answers())
                if (label->value == answer)
                    Q_EMIT label->clicked();
        });
        screen->slotDeleteWishlist();
        QCOMPARE(m_dialogs->calls, calls);
        // One refresh for a deletion and none for a refusal, which is the same number as the
        // recorded calls.
        QCOMPARE(refreshed.size(), calls.size());
        QVERIFY(screen->window()->findChildren<PlayerPopup *>().isEmpty());
    }

    // The screen is deleted while slotDeleteWishlist() is still waiting for the answer. When the
    // wait ends, the function must notice this before it touches a member, and it must not take
    // the missing answer for a yes.
    void screenGoneDuringTheQuestionDeletesNothing()
    {
        PlayerExtraScreen *screen = makeScreen();
        screen->slotCurrentWishListIndexChanged(5);
        // The timer's context is the host widget and not the screen, because the screen is the
        // object that the callback destroys.
        QTimer::singleShot(50, host->widget(), [] { delete PlayerExtraScreen::instance(); });
        screen->slotDeleteWishlist();
        QVERIFY(!PlayerExtraScreen::exists());
        QCOMPARE(m_dialogs->calls, QStringList());
    }

    // --- result counts -------------------------------------------------------------------------

    void resultCountText_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("station, one") << 3 << 1 << "1 TEXT_FILTER_RESULTS_STATION";
        QTest::newRow("broadcast, one") << 8 << 1 << "1 TEXT_FILTER_RESULT_BROADCAST";
        QTest::newRow("broadcasts") << 23 << 999 << "999 TEXT_FILTER_RESULTS_BROADCAST";
        QTest::newRow("recordings") << 14 << 1234 << "1.234 TEXT_FILTER_RESULTS_RECORD";
        QTest::newRow("recording, one") << 18 << 1 << "1 TEXT_FILTER_RESULT_RECORD";
        QTest::newRow("podcasts") << 22 << 1234567 << "1.234.567 TEXT_FILTER_RESULTS_PODCAST";
        QTest::newRow("no group") << 0 << 0 << "0 TEXT_FILTER_RESULTS_BROADCAST";
    }

    void resultCountText()
    {
        QFETCH(int, group);
        QFETCH(int, count);
        QFETCH(QString, text);
        makeScreen();
        setGroup(FilterManager::Group(group));
        // The count is handed over directly, so numbers such as 1234567 can be checked without a
        // store of that size.
        ExtraView::instance()->onResultCountChanged(count);
        QCOMPARE(ExtraView::instance()->resultCountLabel()->text(), text);
    }

    // The stored time is a run of digits from the year down to the seconds; the month and day,
    // 1231, become "31.12.". The count of 12 is not shown as long as the time can be read, and is
    // the fallback when it cannot.
    void topListShowsItsDate()
    {
        makeScreen();
        store(QStringLiteral("DB_Topsender_Time"), QStringLiteral("20241231235959"));
        setGroup(FilterManager::TopChannelGroup);
        ExtraView::instance()->onResultCountChanged(12);
        QCOMPARE(ExtraView::instance()->resultCountLabel()->text(),
            QStringLiteral("TEXT_FILTER_TOPDATE 31.12."));
        // Without a chart's date the line counts the stations: "Stand:" never stands alone.
        store(QStringLiteral("DB_Topsender_Time"), QStringLiteral("kaputt"));
        ExtraView::instance()->onResultCountChanged(12);
        QCOMPARE(ExtraView::instance()->resultCountLabel()->text(),
            QStringLiteral("12 TEXT_FILTER_RESULTS_STATION"));
    }

    // The cloud status and the web search options belong to different groups, so at most one of
    // them shows. The station row proves that both are hidden again for an ordinary group.
    void cloudAndWebSearchWidgetsFollowTheGroup_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("webSearch");
        QTest::newRow("cloud") << 17 << true << false;
        QTest::newRow("planned cloud") << 18 << true << false;
        QTest::newRow("web search") << 23 << false << true;
        QTest::newRow("stations") << 6 << false << false;
    }

    void cloudAndWebSearchWidgetsFollowTheGroup()
    {
        QFETCH(int, group);
        QFETCH(bool, cloud);
        QFETCH(bool, webSearch);
        makeScreen();
        ExtraView *pane = ExtraView::instance();
        pane->showFilterGroup(FilterManager::Group(group));
        QCOMPARE(pane->cloudStatusWidget()->isVisibleTo(pane), cloud);
        QCOMPARE(pane->webSearchOptionsWidget()->isVisibleTo(pane), webSearch);
    }

    // The group switch tells the list's row painter its group only when the painter is of the
    // class that paints that list; a painter put in place without the factory's connections
    // learns the group from the pane alone.
    void groupSwitchTellsTheListsOwnPainter_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("painterClass");
        QTest::addColumn<bool>("told");
        QTest::newRow("stations, station painter")
            << 3 << int(PlayerExtraScreen::Stations) << "ChannelDelegate" << true;
        QTest::newRow("stations, podcast painter")
            << 3 << int(PlayerExtraScreen::Stations) << "PodcastsDelegate" << false;
        QTest::newRow("broadcasts, broadcast painter")
            << 8 << int(PlayerExtraScreen::Broadcasts) << "BroadcastDelegate" << true;
        QTest::newRow("broadcasts, station painter")
            << 8 << int(PlayerExtraScreen::Broadcasts) << "ChannelDelegate" << false;
        QTest::newRow("recordings, broadcast painter")
            << 14 << int(PlayerExtraScreen::Recordings) << "BroadcastDelegate" << true;
        QTest::newRow("cloud, broadcast painter")
            << 17 << int(PlayerExtraScreen::CloudRecordings) << "BroadcastDelegate" << true;
        QTest::newRow("podcasts, podcast painter")
            << 21 << int(PlayerExtraScreen::Podcasts) << "PodcastsDelegate" << true;
        QTest::newRow("podcasts, broadcast painter")
            << 21 << int(PlayerExtraScreen::Podcasts) << "BroadcastDelegate" << false;
    }

    void groupSwitchTellsTheListsOwnPainter()
    {
        QFETCH(int, group);
        QFETCH(int, kind);
        QFETCH(QString, painterClass);
        QFETCH(bool, told);
        PlayerExtraScreen *screen = makeScreen();
        QAbstractItemView *list = screen->GetView(PlayerExtraScreen::View(kind));
        AbstractViewDelegate *painter = nullptr;
        if (painterClass == QLatin1String("ChannelDelegate"))
            painter = new ChannelDelegate(list);
        else if (painterClass == QLatin1String("PodcastsDelegate"))
            painter = new PodcastsDelegate(list);
        else
            painter = new BroadcastDelegate(list);
        // The view does not take ownership of a delegate set this way; the painter lives as a
        // child of the list it was given at construction and goes with it.
        list->setItemDelegate(painter);
        // The two enums share their numbers, so one kind finds both the list and its painter.
        // Adding a value to one of them means adding it to the other at the same place.
        QCOMPARE(screen->GetItemDelegate(PlayerExtraScreen::ViewDelegates(kind)), painter);
        // The pane ignores a switch to the group it already shows. Going to a group without a
        // filter model first makes the next call a real switch even if the tested group was the
        // current one. The painter is in place before that.
        FilterManager::instance()->setGroup(FilterManager::SkinDependProgramTipBroadcastGroup);
        ExtraView::instance()->showFilterGroup(FilterManager::Group(group));
        // A painter that was not told still has NoGroup, the value it starts with.
        QCOMPARE(painter->group(), told ? FilterManager::Group(group) : FilterManager::NoGroup);
    }

    // Sets the scroll bar's range and value by hand, so the button rules can be checked without
    // filling the tree. The buttons have to react to both of the bar's signals, the one for the
    // range and the one for the value.
    void scrollButtonsFollowTheFilterTree()
    {
        makeScreen();
        ExtraView *pane = ExtraView::instance();
        Button *up = pane->scrollUpButton();
        Button *down = pane->scrollDownButton();
        QScrollBar *bar = pane->filterTree()->verticalScrollBar();
        // A tree that fits: nothing to scroll, and no arrows are drawn.
        bar->setRange(0, 0);
        QVERIFY(!up->isEnabled());
        QVERIFY(!down->isEnabled());
        QVERIFY(up->isHidden());
        QVERIFY(down->isHidden());
        // Longer than its place: the arrows show; down is on; up waits for a scrolled tree.
        bar->setRange(0, 40);
        QVERIFY(!up->isHidden());
        QVERIFY(!down->isHidden());
        QVERIFY(down->isEnabled());
        QVERIFY(!up->isEnabled());
        bar->setValue(10);
        QVERIFY(up->isEnabled());
        QVERIFY(down->isEnabled());
        // Hovering repeats the step until the end, where the button and the timer stop.
        pane->scrollTimer()->start(ExtraView::ScrollRepeatMs);
        bar->setValue(40);
        QVERIFY(!down->isEnabled());
        QVERIFY(!pane->scrollTimer()->isActive());
        pane->scrollTimer()->start(ExtraView::ScrollRepeatMs);
        bar->setValue(0);
        QVERIFY(!up->isEnabled());
        QVERIFY(!pane->scrollTimer()->isActive());
        pane->scrollTimer()->start(ExtraView::ScrollRepeatMs);
        // The value is 0 already and does not change here, so the timer can be stopped only by the
        // reaction to the changed range, as when the tree shrinks under a resting pointer.
        bar->setRange(0, 0);
        QVERIFY(!pane->scrollTimer()->isActive());
    }

    // Resting on a scroll button steps the filter tree every 100 ms until the pointer leaves or
    // the end is reached, where the button goes off and the repetition stops.
    void restingOnAScrollButtonRepeatsTheStep()
    {
        store(QStringLiteral("NavigationView"), QStringLiteral("0|3"));
        makeScreen();
        ExtraView *pane = ExtraView::instance();
        // A tree lower than one row: its categories overflow it.
        pane->filterTree()->setFixedHeight(8);
        QScrollBar *bar = pane->filterTree()->verticalScrollBar();
        // Room for two steps at least, so that the first step need not reach the end and leaving
        // the button can be told from arriving there. The range follows the new height through the
        // layout, hence the polling.
        QTRY_VERIFY(bar->maximum() >= 2);
        const int end = bar->maximum();
        bar->setValue(0);
        Q_EMIT pane->scrollDownButton()->hoverActionStart();
        QVERIFY(pane->scrollTimer()->isActive());
        QCOMPARE(pane->scrollTimer()->interval(), ExtraView::ScrollRepeatMs);
        QTRY_VERIFY(bar->value() >= 1);
        Q_EMIT pane->scrollDownButton()->leaveSignal();
        QVERIFY(!pane->scrollTimer()->isActive());
        const int left = bar->value();
        // Three intervals without a further step show that leaving has really ended the
        // repetition.
        QTest::qWait(3 * ExtraView::ScrollRepeatMs);
        QCOMPARE(bar->value(), left);

        Q_EMIT pane->scrollDownButton()->hoverActionStart();
        QTRY_COMPARE(bar->value(), end);
        QVERIFY(!pane->scrollTimer()->isActive());
        QVERIFY(!pane->scrollDownButton()->isEnabled());
        // The up button repeats the other way, to the top.
        Q_EMIT pane->scrollUpButton()->hoverActionStart();
        QTRY_COMPARE(bar->value(), 0);
        QVERIFY(!pane->scrollTimer()->isActive());
        QVERIFY(!pane->scrollUpButton()->isEnabled());
        QVERIFY(pane->scrollDownButton()->isEnabled());
    }

    // --- list and detail switching --------------------------------------------------------------

    void screenHostsTheListsAndPages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("menu");
        QTest::newRow("station") << int(ResultListHost::ChannelPanel) << "ChannelHoverWidget";
        QTest::newRow("broadcast") << int(ResultListHost::BroadcastPanel) << "BroadcastHoverWidget";
        QTest::newRow("cloud") << int(ResultListHost::CloudBroadcastPanel)
                               << "CloudBroadcastHoverWidget";
        QTest::newRow("podcast") << int(ResultListHost::PodcastPanel) << "PodcastHoverWidget";
        QTest::newRow("episode") << int(ResultListHost::BroadcastEpisodePanel)
                                 << "BroadcastSmallHoverWidget";
        QTest::newRow("podcast episode")
            << int(ResultListHost::PodcastEpisodePanel) << "PodcastSmallHoverWidget";
    }
    void screenHostsTheListsAndPages()
    {
        QFETCH(int, kind);
        QFETCH(QString, menu);
        PlayerExtraScreen *screen = makeScreen();
        // The screen serves as host for the detail pages and for the result lists; both are looked
        // up through current(), so the lists and pages need not know the screen class.
        QCOMPARE(DetailPageHost::current()->detailArea(), screen->detailArea.data());
        QCOMPARE(DetailPageHost::current()->popupParent(), screen->popupParent());
        QWidget *list = screen->GetView(PlayerExtraScreen::Broadcasts);
        // The test owns the panel although the list is its parent: the panel is deleted at the end
        // of the function and takes itself off the list's children, so it is not deleted twice.
        std::unique_ptr<HoverWidget> panel(
            ResultListHost::current()->createPanel(ResultListHost::PanelKind(kind), 0, list));
        QVERIFY(panel);
        QCOMPARE(QString::fromLatin1(panel->metaObject()->className()), menu);
    }

    // Uses the base class directly, past the recorder that the other tests have in place, and
    // checks that it makes the real widgets. qobject_cast gives null for another class. The local
    // host hides the fixture's member of the same name and is the parent given to the three
    // widgets.
    void realDialogsAndWidgetsByDefault()
    {
        BrowseDialogs defaults;
        QWidget host;
        QVERIFY(qobject_cast<PreferenceWidget *>(defaults.createSettingsPanel(&host)));
        QVERIFY(qobject_cast<cloudStatus *>(defaults.createCloudStatus(&host)));
        QVERIFY(qobject_cast<webSearchOptions *>(defaults.createWebSearchOptions(&host)));
    }

    // Walks through a page's life on the four stations: open at row 1, step to 2 and to 3, stop at
    // the last row, go back to the list. A step brings in a second page beside the current one,
    // which is why the old page is held by a QPointer and the current one is fetched anew after
    // each step.
    void detailPageOpensStepsAndCloses()
    {
        store(QStringLiteral("NavigationView"), QStringLiteral("0|3"));
        PlayerExtraScreen *screen = makeScreen();
        ListModel *stations = screen->listModel(PlayerExtraScreen::Stations);
        // The pages read their rows from the list model, so a page must not be asked for before
        // the rows are there.
        QTRY_COMPARE(stations->rowCount(), 4);
        // The tree's delayed clicks after the restore show the list once more; then it rests.
        QTest::qWait(NavigationView::DelayedClickMs + 100);
        screen->showDetailsBtn(1, 0);
        QPointer<DetailView> page = screen->currentDetailView();
        QVERIFY(page);
        QCOMPARE(page->row, 1);
        QCOMPARE(page->id(), 103);
        QVERIFY(screen->detailLabel->isChecked());
        QVERIFY(!screen->listLabel->isChecked());
        // Open: the list and the filter pane make way.
        QTRY_VERIFY_WITH_TIMEOUT(!ExtraView::instance()->isVisibleTo(screen), 2000);
        QVERIFY(!screen->currentListView()->isVisibleTo(screen));
        QVERIFY(page->nextButton()->isEnabled());
        // An open station page ignores a second request.
        screen->showDetailsBtn(3, 0);
        QCOMPARE(page->row, 1);

        screen->slotDetailNextClicked();
        QVERIFY(screen->incomingDetailPage(PlayerExtraScreen::Stations));
        // A step while one runs is ignored.
        screen->slotDetailNextClicked();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->incomingDetailPage(PlayerExtraScreen::Stations), 3000);
        QTRY_VERIFY(!page);
        DetailView *stepped = screen->currentDetailView();
        QCOMPARE(stepped->row, 2);
        QCOMPARE(stepped->id(), 102);
        screen->slotDetailNextClicked();
        QTRY_VERIFY_WITH_TIMEOUT(
            screen->currentDetailView() && screen->currentDetailView()->row == 3, 3000);
        QTRY_VERIFY(!screen->incomingDetailPage(PlayerExtraScreen::Stations));
        // The last row: the next arrow is off and a next request does nothing.
        QVERIFY(!screen->currentDetailView()->nextButton()->isEnabled());
        screen->slotDetailNextClicked();
        QVERIFY(!screen->incomingDetailPage(PlayerExtraScreen::Stations));

        screen->showListView();
        QVERIFY(screen->listLabel->isChecked());
        QVERIFY(screen->currentListView()->isVisibleTo(screen));
        QVERIFY(ExtraView::instance()->isVisibleTo(screen));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->detailArea->isVisibleTo(screen), 2000);
        QVERIFY(!screen->currentDetailView()->isVisibleTo(screen));
    }

    // The page asked for again while it closes opens and stays open: the closing it cut short
    // does not hide it when its time is up.
    void pageAskedForWhileItClosesStaysOpen()
    {
        store(QStringLiteral("NavigationView"), QStringLiteral("0|3"));
        PlayerExtraScreen *screen = makeScreen();
        QTRY_COMPARE(screen->listModel(PlayerExtraScreen::Stations)->rowCount(), 4);
        QTest::qWait(NavigationView::DelayedClickMs + 100);
        screen->showDetailsBtn(1, 0);
        QPointer<DetailView> page = screen->currentDetailView();
        QVERIFY(page);
        // The next arrow becoming visible is taken as the sign that the page has finished opening;
        // closing before that would test another case.
        QTRY_VERIFY_WITH_TIMEOUT(page->nextButton()->isVisibleTo(screen), 3000);
        screen->showListView();
        QVERIFY(screen->listLabel->isChecked());
        screen->showDetailsBtn(1, 0);
        QVERIFY(screen->detailLabel->isChecked());
        // Well past both zooms.
        QTest::qWait(3 * DetailView::ZoomMs);
        // It must be the same page object and still alive, not a new one made for the second
        // request.
        QVERIFY(page && screen->currentDetailView() == page);
        QTRY_VERIFY_WITH_TIMEOUT(
            page->isVisibleTo(screen) && page->nextButton()->isVisibleTo(screen), 3000);
        // One more zoom's length, to catch a hiding that comes after the page has already been
        // seen open.
        QTest::qWait(DetailView::ZoomMs);
        QVERIFY(page->isVisibleTo(screen));
        QVERIFY(screen->detailLabel->isChecked());
    }

    // A page of another list that ends its shrinking late (its list was left meanwhile) hides
    // itself only, not the page open now.
    void anotherPagesLateEndLeavesTheOpenPage()
    {
        store(QStringLiteral("NavigationView"), QStringLiteral("0|3"));
        PlayerExtraScreen *screen = makeScreen();
        screen->slotNavMenuChanged(18);
        QPointer<DetailView> other = screen->detailPage(PlayerExtraScreen::Broadcasts);
        QVERIFY(other);
        screen->slotNavMenuChanged(0);
        QCOMPARE(screen->currentListView(), screen->listView(PlayerExtraScreen::Stations));
        QTRY_COMPARE(screen->listModel(PlayerExtraScreen::Stations)->rowCount(), 4);
        QTest::qWait(NavigationView::DelayedClickMs + 100);
        screen->showDetailsBtn(1, 0);
        QPointer<DetailView> page = screen->currentDetailView();
        QVERIFY(page && page != other);
        QTRY_VERIFY_WITH_TIMEOUT(page->nextButton()->isVisibleTo(screen), 3000);
        // Called by name through the meta-object. invokeMethod() returns false when there is no
        // such slot, so the surrounding QVERIFY also catches a renamed one.
        QVERIFY(QMetaObject::invokeMethod(other, "animFinished"));
        QVERIFY(page->isVisibleTo(screen));
        QVERIFY(screen->detailArea->isVisibleTo(screen));
        QVERIFY(!other->isVisibleTo(screen));
    }

    // Two requests arrive before the delay is over, first row 2 with part 1, then row 3 with part
    // 0. One page opens, with both numbers from the second request.
    void delayedOpeningTakesTheLastRequest()
    {
        store(QStringLiteral("NavigationView"), QStringLiteral("0|3"));
        PlayerExtraScreen *screen = makeScreen();
        QTRY_COMPARE(screen->listModel(PlayerExtraScreen::Stations)->rowCount(), 4);
        QTest::qWait(NavigationView::DelayedClickMs + 100);
        screen->showDetailsBtnDelayed(2, 1);
        screen->showDetailsBtnDelayed(3, 0);
        // A page may exist already, but it must not be shown before the delay has passed.
        QVERIFY(!screen->currentDetailView() || !screen->currentDetailView()->isVisibleTo(screen));
        QTRY_VERIFY_WITH_TIMEOUT(
            screen->currentDetailView() && screen->currentDetailView()->isVisibleTo(screen), 2000);
        QCOMPARE(screen->currentDetailView()->row, 3);
        QCOMPARE(screen->currentDetailView()->part(), 0);
    }

    // The detail link asks for the first row's page. With no row to show, the page object stays
    // hidden and the list link stays checked, so the two links keep telling the true state.
    void firstRowPageOnlyForAFilledList()
    {
        PlayerExtraScreen *screen = makeScreen();
        screen->slotNavMenuChanged(18);
        QCOMPARE(screen->currentListView(), screen->listView(PlayerExtraScreen::Broadcasts));
        screen->showDetailList();
        QVERIFY(!screen->detailPage(PlayerExtraScreen::Broadcasts)->isVisibleTo(screen));
        QVERIFY(screen->listLabel->isChecked());
    }

    // The options dialog belongs to the recordings and the cloud recordings. The signal is emitted
    // for the station menu as well, where the label is hidden, so the handler itself has to check
    // the place.
    void optionsLabelOpensTheRecordingOptions_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("opened");
        QTest::newRow("recordings") << 11 << 1;
        QTest::newRow("cloud") << 15 << 1;
        QTest::newRow("stations") << 0 << 0;
    }

    void optionsLabelOpensTheRecordingOptions()
    {
        QFETCH(int, menu);
        QFETCH(int, opened);
        PlayerExtraScreen *screen = makeScreen();
        screen->slotNavMenuChanged(menu);
        Q_EMIT screen->optionsLabel->clicked();
        QCOMPARE(m_dialogs->count(QStringLiteral("recordingOptions")), opened);
    }

    // Last: the filter manager keeps this group's model for the rest of the run.
    void emptyResultShowsTheNoticeALaterResultRemovesIt()
    {
        // A favourites model whose select finds nothing.
        FilterModelFactory::setMaker(FilterManager::FavoriteChannelGroup,
            [] { return new FakeFilterModel(FilterManager::FavoriteChannelGroup); });
        // Names the favourites explicitly, as they are the group for which the maker above
        // supplies the fake model. The restore in makeScreen() then asks the factory for it.
        store(QStringLiteral("NavigationView"), QStringLiteral("0|1"));
        PlayerExtraScreen *screen = makeScreen();
        QTRY_VERIFY(screen->firstHelpNotice());
        QCOMPARE(screen->firstHelpNotice()->group(), FilterManager::FavoriteChannelGroup);
        QVERIFY(!screen->listArea->isVisibleTo(screen));
        // The picture is not used; the point is to have the notice painted once in its place.
        grabWidget(screen);
        // The signal comes from the list model, the way a real result would arrive. The notice has
        // to go and the list area to come back directly, with no wait.
        Q_EMIT screen->listModel(PlayerExtraScreen::Stations)->newResultCount(2);
        QVERIFY(!screen->firstHelpNotice());
        QVERIFY(screen->listArea->isVisibleTo(screen));
    }
};

// Supplies main() for this test class. The moc file is included after it because a class with
// Q_OBJECT that is defined in a .cpp file needs its generated code in the same translation unit.
VELMORA_TEST_MAIN(ExtraScreenTest)
#include "tst_extrascreen.moc"

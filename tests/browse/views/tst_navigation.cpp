// The navigation tree: clicks, the restored entries, the delayed click, the arrow keys, the pause
// of the broadcast search, the stored positions, and the word wrap of the tree painters.

#include "../../widgets/WidgetTestKit.h"
#include "BrowseViewsTestKit.h"
#include "StoreInstance.h"
#include "TestMain.h"

#include "browse/views/FilterDelegate.h"
#include "browse/views/NavigationView.h"
#include "browse/views/NavigationViewDelegate.h"
#include "browse/views/TreeWordWrap.h"
#include "widgets/ProxyStyle.h"

#include <QSignalSpy>

using namespace velmora::test;

namespace
{

// Drives a real NavigationView with clicks, keys and direct slot calls and checks what comes out
// in three places: the ids sent by menuChanged, the current item, and the position strings in the
// settings store. Small helpers read and write that store, translate between ids and tree items,
// and flatten a signal spy into a list that can be compared. The store and the clock of
// NavigationView outlast a single test, so init and cleanup put them back around each one. A
// position that a test wants restored has to be stored before the click that reads it. The word
// wrap is checked at the end without any tree.
QString setting(const QString &key)
{
    return Database::instance()->GetDBSettings(key, true);
}

void store(const QString &key, const QString &value)
{
    Database::instance()->SetDBSettings(key, value, true);
}

// A null item gives -1 and not 0, because 0 is the id of a real menu in this tree; a missing
// current item would otherwise pass for that menu.
int idOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, NavigationView::MenuIdRole).toInt() : -1;
}

// Searches two levels, each menu before its own children, and gives null for an unknown id. The
// item is found whether or not its menu is expanded, so a caller that needs a visible row has to
// open the menu first.
QTreeWidgetItem *findItem(NavigationView *tree, int id)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *menu = tree->topLevelItem(i);
        if (idOf(menu) == id)
            return menu;
        for (int c = 0; c < menu->childCount(); ++c)
            if (idOf(menu->child(c)) == id)
                return menu->child(c);
    }
    return nullptr;
}

// Keeps the order of emission, which the tests compare: a child announced before its menu gives a
// different list than the reverse.
QList<int> ids(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &call : spy)
        out << call.at(0).toInt();
    return out;
}

} // namespace

class NavigationTest : public QObject, private WidgetFixture
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    // Has a parent widget but is deleted by hand. It must be set to null after each deletion,
    // since cleanup deletes whatever it still points to.
    NavigationView *m_tree = nullptr;

    // Two stations entries, three broadcast entries (the search among them) and a childless
    // menu; no list groups, so no click switches the filter pane.
    void buildTree(int type = 0)
    {
        m_tree = new NavigationView(type, host->widget());
        m_tree->setGeometry(0, 0, 150, 280);
        const QString none;
        // Calls that repeat a menu id add to the same top-level item, so these six calls give
        // three menus: 0 with children 1 and 3, 18 with children 19, 20 and 23, and 38.
        m_tree->addNavItem(
            QStringLiteral("Sender"), 0, QStringLiteral("Favoriten"), 1, FilterManager::NoGroup);
        m_tree->addNavItem(
            QStringLiteral("Sender"), 0, QStringLiteral("Zuletzt"), 3, FilterManager::NoGroup);
        m_tree->addNavItem(
            QStringLiteral("Sendungen"), 18, QStringLiteral("Meine"), 19, FilterManager::NoGroup);
        m_tree->addNavItem(
            QStringLiteral("Sendungen"), 18, QStringLiteral("Jetzt"), 20, FilterManager::NoGroup);
        m_tree->addNavItem(
            QStringLiteral("Sendungen"), 18, QStringLiteral("Suchen"), 23, FilterManager::NoGroup);
        m_tree->addNavItem(QStringLiteral("Impressum"), 38, none, 0, FilterManager::NoGroup);
        m_tree->show();
    }

    // The row rectangle is in viewport coordinates, so the click goes to the viewport and not to
    // the tree itself. The item must be visible: a child of a collapsed menu has an empty
    // rectangle and the click would miss it.
    void clickItem(QTreeWidgetItem *item)
    {
        QTest::mouseClick(
            m_tree->viewport(), Qt::LeftButton, {}, m_tree->visualItemRect(item).center());
    }

private Q_SLOTS:
    // One store serves all test functions, which is why init has to clear the keys the trees
    // write.
    void initTestCase() { m_store = std::make_unique<StoreInstance>(); }

    void init()
    {
        setUp();
        m_dialogs = std::make_unique<RecordingDialogs>();
        for (const char *key : {"NavigationView", "NavigationViewOption", "AktNavItem_0",
                 "AktNavItem_18", "AktNavItem_26"})
            store(QLatin1String(key), QString());
        // A null time stands for a search that has not been opened yet, so no pause from an
        // earlier test is running.
        Database::instance()->lastWebsearchTime = QTime();
    }

    void cleanup()
    {
        delete m_tree;
        m_tree = nullptr;
        // The clock is set on the class, not on one tree; without this the fixed time from
        // broadcastSearchPause would reach the tests after it.
        NavigationView::setClock({});
        m_dialogs.reset();
        tearDown();
    }

    // Only a tree of type 0 registers, and its destructor has to take the entry back, or the style
    // would be left holding a deleted tree. The type 1 tree is built last to show that it leaves
    // the entry null.
    void mainTreeRegistersForTheStyle()
    {
        buildTree(0);
        QCOMPARE(ProxyStyle::navigationTree(), m_tree);
        delete m_tree;
        m_tree = nullptr;
        QCOMPARE(ProxyStyle::navigationTree(), nullptr);
        buildTree(1);
        QCOMPARE(ProxyStyle::navigationTree(), nullptr);
    }

    void clickOnClosedMenuAnnouncesChildMenuThenChildAgain()
    {
        buildTree();
        QVERIFY(m_tree->setCurrentNavItem(0, 3));
        // Waits longer than the click delay, so that a delayed click left over from setting the
        // start position cannot end up in the spy.
        QTest::qWait(NavigationView::DelayedClickMs + 100);
        QSignalSpy changed(m_tree, &NavigationView::menuChanged);
        clickItem(findItem(m_tree, 18));
        // The remembered child (none stored: the first) is announced before its menu.
        QCOMPARE(ids(changed), QList<int>({19, 18}));
        QVERIFY(findItem(m_tree, 18)->isExpanded());
        QVERIFY(!findItem(m_tree, 0)->isExpanded());
        // The menu is announced last, so for the moment it stands in both halves of the position.
        // The child's index, 0 for the entry 19, is kept under a key of its own that carries the
        // menu id.
        QCOMPARE(setting(QStringLiteral("NavigationView")), QStringLiteral("18|18"));
        QCOMPARE(setting(QStringLiteral("AktNavItem_18")), QStringLiteral("0"));
        // About 200 ms later the delayed click finds the child current and clicks it again.
        QTRY_VERIFY_WITH_TIMEOUT(changed.size() > 2, 2000);
        // Waits out one more delay to catch late repeats. The number of repeated clicks is left
        // open; what counts is that each one after the first two names the child, which then
        // replaces the menu in the second half of the position.
        QTest::qWait(NavigationView::DelayedClickMs);
        for (int id : ids(changed).mid(2))
            QCOMPARE(id, 19);
        QCOMPARE(setting(QStringLiteral("NavigationView")), QStringLiteral("18|19"));
    }

    void clickOnOpenMenuDoesNothing()
    {
        buildTree();
        QVERIFY(m_tree->setCurrentNavItem(18, 20));
        QTest::qWait(NavigationView::DelayedClickMs + 100);
        // A marker that no click would write: if the slot stored a position, even the one already
        // in force, the marker would be gone.
        store(QStringLiteral("NavigationView"), QStringLiteral("untouched"));
        QSignalSpy changed(m_tree, &NavigationView::menuChanged);
        m_tree->slotNavItemClicked(findItem(m_tree, 18));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(setting(QStringLiteral("NavigationView")), QStringLiteral("untouched"));
    }

    // The stored value is an index among the children, not an id: "1" is the second child, 20. An
    // index past the end is held to the last child, so "7" with three children gives 23, and text
    // that is no number acts like 0.
    void expandingRestoresTheRememberedChild_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("child");
        QTest::newRow("none") << QString() << 19;
        QTest::newRow("second") << QStringLiteral("1") << 20;
        QTest::newRow("beyond the last") << QStringLiteral("7") << 23;
        QTest::newRow("not a number") << QStringLiteral("x") << 19;
    }

    void expandingRestoresTheRememberedChild()
    {
        QFETCH(QString, stored);
        QFETCH(int, child);
        store(QStringLiteral("AktNavItem_18"), stored);
        buildTree();
        QSignalSpy changed(m_tree, &NavigationView::menuChanged);
        m_tree->slotNavItemClicked(findItem(m_tree, 18));
        QCOMPARE(idOf(m_tree->currentItem()), child);
        QCOMPARE(ids(changed).first(), child);
    }

    // Unlike an index that is too large, a negative one is not moved into range: no child is
    // clicked, and the menu is announced alone.
    void storedNegativeIndexClicksNothing()
    {
        store(QStringLiteral("AktNavItem_18"), QStringLiteral("-1"));
        buildTree();
        QSignalSpy changed(m_tree, &NavigationView::menuChanged);
        m_tree->slotNavItemClicked(findItem(m_tree, 18));
        QCOMPARE(ids(changed), QList<int>({18}));
    }

    void upArrowFromFirstChildOpensTheMenuAbove()
    {
        buildTree();
        QVERIFY(m_tree->setCurrentNavItem(18, 19));
        QTest::qWait(NavigationView::DelayedClickMs + 100);
        QCOMPARE(idOf(m_tree->currentItem()), 19);
        QSignalSpy changed(m_tree, &NavigationView::menuChanged);
        QTest::keyClick(m_tree, Qt::Key_Up);
        // The row directly above child 19 is its own menu, 18, yet one key press goes past it to
        // menu 0. The current item changes at once, while opening menu 0 and closing 18 may take
        // until the delayed click, hence the wait below.
        QCOMPARE(idOf(m_tree->currentItem()), 0);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_tree, 0)->isExpanded(), 2000);
        QVERIFY(!findItem(m_tree, 18)->isExpanded());
        QVERIFY(ids(changed).contains(0));
    }

    // The pause has to be longer than 900 s, so exactly 900 s still refuses. Across midnight the
    // plain difference is negative and needs a day added: from 23:55 to 0:11 it is 660 - 86100 =
    // -85440 s, and with 86400 added 960 s, enough to open.
    void broadcastSearchPause_data()
    {
        QTest::addColumn<QTime>("last");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("opens");
        QTest::newRow("never opened") << QTime() << QTime(12, 0) << true;
        QTest::newRow("900 s") << QTime(12, 0) << QTime(12, 15) << false;
        QTest::newRow("901 s") << QTime(12, 0) << QTime(12, 15, 1) << true;
        QTest::newRow("across midnight, 16 min") << QTime(23, 55) << QTime(0, 11) << true;
        QTest::newRow("across midnight, 10 min") << QTime(23, 55) << QTime(0, 5) << false;
    }

    void broadcastSearchPause()
    {
        QFETCH(QTime, last);
        QFETCH(QTime, now);
        QFETCH(bool, opens);
        buildTree();
        QVERIFY(m_tree->setCurrentNavItem(18, 19));
        // Written after the start position is set, so the checks at the end compare with known
        // values and not with what that call may have stored.
        store(QStringLiteral("NavigationView"), QStringLiteral("18|19"));
        store(QStringLiteral("AktNavItem_18"), QStringLiteral("0"));
        Database::instance()->lastWebsearchTime = last;
        NavigationView::setClock([now] { return now; });
        QSignalSpy changed(m_tree, &NavigationView::menuChanged);
        m_tree->slotNavItemClicked(findItem(m_tree, 23));
        QCOMPARE(m_dialogs->count(QStringLiteral("broadcastSearch")), opens ? 1 : 0);
        // A refused click leaves the old time in place. The pause therefore counts from the last
        // opening, and clicking again and again does not prolong it. The entry is announced in
        // both cases.
        QCOMPARE(Database::instance()->lastWebsearchTime, opens ? now : last);
        QCOMPARE(ids(changed), QList<int>({23}));
        // The search is not a place to come back to.
        QCOMPARE(setting(QStringLiteral("NavigationView")), QStringLiteral("18|19"));
        QCOMPARE(setting(QStringLiteral("AktNavItem_18")), QStringLiteral("0"));
    }

    // A type 1 tree writes under a different key and leaves both the main tree's position and the
    // remembered child index alone. For a childless menu the id fills both halves, as in "38|38".
    void optionsTreeStoresItsOwnPosition()
    {
        buildTree(1);
        m_tree->slotNavItemClicked(findItem(m_tree, 38));
        QCOMPARE(setting(QStringLiteral("NavigationViewOption")), QStringLiteral("38|38"));
        m_tree->slotNavItemClicked(findItem(m_tree, 20));
        QCOMPARE(setting(QStringLiteral("NavigationViewOption")), QStringLiteral("18|20"));
        QCOMPARE(setting(QStringLiteral("NavigationView")), QString());
        QCOMPARE(setting(QStringLiteral("AktNavItem_18")), QString());
    }

    // A false result does not mean that nothing happened: with menu 0 and the unknown child 200
    // the menu still opens on its first child, 1. The id 3 exists, but as a child, so asking for
    // it as a menu fails and leaves no current item.
    void setCurrentNavItemTellsWhetherThePlaceExists_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("child");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("current");
        QTest::newRow("child") << 18 << 20 << true << 20;
        QTest::newRow("menu itself") << 18 << 18 << true << 19;
        QTest::newRow("childless menu") << 38 << 38 << true << 38;
        QTest::newRow("dead child") << 0 << 200 << false << 1;
        QTest::newRow("dead menu") << 3 << 3 << false << -1;
    }

    void setCurrentNavItemTellsWhetherThePlaceExists()
    {
        QFETCH(int, menu);
        QFETCH(int, child);
        QFETCH(bool, found);
        QFETCH(int, current);
        buildTree();
        QCOMPARE(m_tree->setCurrentNavItem(menu, child), found);
        QCOMPARE(idOf(m_tree->currentItem()), current);
    }

    void heightFollowsTheOpenMenu()
    {
        buildTree();
        m_tree->setCorrectNavHeight();
        const int closed = m_tree->height();
        QVERIFY(closed > 0);
        m_tree->setCurrentNavItem(18, 19);
        const int open = m_tree->height();
        // The expected height is the sum of the rows on show: the three menus and the three
        // children of 18. Children of the closed menu 0 take no room.
        int expected = 0;
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            expected += m_tree->visualItemRect(m_tree->topLevelItem(i)).height();
        for (int c = 0; c < 3; ++c)
            expected += m_tree->visualItemRect(findItem(m_tree, 18)->child(c)).height();
        QCOMPARE(open, expected);
        QVERIFY(open > closed);
        // The last child has room below it, the first one pixel more.
        const int last = m_tree->visualItemRect(findItem(m_tree, 23)).height();
        const int middle = m_tree->visualItemRect(findItem(m_tree, 20)).height();
        const int first = m_tree->visualItemRect(findItem(m_tree, 19)).height();
        // With a middle row of h pixels, the three children together take 3h + 11: 10 extra for
        // the last and 1 for the first.
        QCOMPARE(last - middle, 10);
        QCOMPARE(first - middle, 1);
        grabWidget(m_tree);
    }

    // The chosen child is marked by its text alone: the indentation before it shows the
    // background, as before any other child (no selection block in the style's colour).
    void chosenChildKeepsItsIndentationClear()
    {
        buildTree();
        // Without this the menu could still be unfolding when the picture is taken, and the rows
        // would not be where their rectangles say.
        m_tree->setAnimated(false);
        QVERIFY(m_tree->setCurrentNavItem(0, 1));
        const QImage picture = grabWidget(m_tree);
        const QRect chosen = m_tree->visualItemRect(findItem(m_tree, 1));
        const QRect other = m_tree->visualItemRect(findItem(m_tree, 3));
        QVERIFY(chosen.isValid() && other.isValid());
        QVERIFY(m_tree->indentation() > 4);
        // Halfway into the indentation, clear of its edges and left of the text. Both children lie
        // at the same depth, so the same column can be compared in both rows.
        const int x = m_tree->indentation() / 2;
        QCOMPARE(
            picture.pixelColor(x, chosen.center().y()), picture.pixelColor(x, other.center().y()));
    }

    // Blanks separate words and do not make empty lines. A word wider than the limit gets a line
    // to itself, even at width 0. With hyphens on, "Pop-Rock" (8 characters against 5) splits and
    // loses its hyphen; "-x" stays whole, as nothing stands before the hyphen.
    void wordWrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("widthInChars"); // -1: zero pixels, -2: less than one blank
        QTest::addColumn<bool>("hyphens");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("fits") << "Rock Radio" << 40 << true << QStringList({"Rock Radio"});
        QTest::newRow("two lines")
            << "Rock Radio Eins" << 11 << true << QStringList({"Rock Radio", "Eins"});
        QTest::newRow("long word stays whole") << "Donaudampfschifffahrt Radio" << 5 << true
                                               << QStringList({"Donaudampfschifffahrt", "Radio"});
        QTest::newRow("hyphen, tree") << "Pop-Rock" << 5 << true << QStringList({"Pop", "Rock"});
        QTest::newRow("hyphen, filter") << "Pop-Rock" << 5 << false << QStringList({"Pop-Rock"});
        QTest::newRow("width 0") << "a b c" << -1 << true << QStringList({"a", "b", "c"});
        QTest::newRow("below one blank") << "a  b" << -2 << true << QStringList({"a", "b"});
        QTest::newRow("blanks around") << "  a b  " << -1 << true << QStringList({"a", "b"});
        QTest::newRow("leading hyphen") << "-x" << -1 << true << QStringList({"-x"});
        QTest::newRow("empty") << "" << 10 << true << QStringList();
        QTest::newRow("only blanks") << "   " << 0 << true << QStringList();
    }

    void wordWrap()
    {
        QFETCH(QString, text);
        QFETCH(int, widthInChars);
        QFETCH(bool, hyphens);
        QFETCH(QStringList, lines);
        // A fixed-pitch font makes a width given in characters meaningful: at 11 characters "Rock
        // Radio" (10) fits, but "Rock Radio Eins" (15) does not.
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(10);
        QFontMetrics metrics(font);
        int width = widthInChars * metrics.horizontalAdvance(QLatin1Char('x'));
        if (widthInChars == -1)
            width = 0;
        if (widthInChars == -2)
            width = metrics.horizontalAdvance(QLatin1Char(' ')) - 1;
        // A little room: the widths of the wanted lines, not one pixel more.
        if (widthInChars > 0)
            width += 1;
        QCOMPARE(TreeWordWrap::wrap(text, metrics, width, hyphens), lines);
        // Each row is checked twice, once on the shared function and once through the delegate
        // that uses it. The tree delegate splits at hyphens and the filter delegate does not, so
        // the flag also picks the delegate.
        NavigationViewDelegate tree(0, nullptr);
        FilterDelegate filter(nullptr);
        QString copy = text;
        QCOMPARE(
            (hyphens ? tree.wordWrap(copy, metrics, width) : filter.wordWrap(copy, metrics, width)),
            lines);
    }
};

VELMORA_TEST_MAIN(NavigationTest)
#include "tst_navigation.moc"

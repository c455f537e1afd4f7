// The browse screen's construction, layout, background and shape, label actions and the answers
// it gives the list models.

#include "browse/views/PlayerExtraScreen.h"

#include "browse/views/BrowseDetailPageHost.h"
#include "browse/views/BrowseResultListHost.h"

#include "browse/models/ListModel.h"
#include "browse/views/BrowseDialogs.h"
#include "browse/views/BrowseRequests.h"
#include "browse/views/DetailView.h"
#include "browse/views/ExtraView.h"
#include "browse/views/NavigationView.h"
#include "service/cInternet.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "skin_interface/SkinInterface.h"
#include "store/Database.h"
#include "widgets/BrowserDummy.h"
#include "widgets/Font.h"
#include "widgets/Label.h"
#include "widgets/ShellLink.h"
#include "widgets/cResourceManager.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace
{

// A QPointer turns null when the screen is deleted by its parent, so instance() can't hand out a
// dangling pointer.
QPointer<PlayerExtraScreen> playerScreenInstance;

// The static lives inside the function, so it is built on first use and does not depend on the
// initialisation order of other source files. An empty function means that param() asks the
// running player instead.
PlayerExtraScreen::ParamSource &paramSource()
{
    static PlayerExtraScreen::ParamSource source;
    return source;
}

PlayerExtraScreen::SkinNaviSource &skinNaviSource()
{
    static PlayerExtraScreen::SkinNaviSource source;
    return source;
}

PlayerExtraScreen::MaskSource &maskSource()
{
    static PlayerExtraScreen::MaskSource source;
    return source;
}

// Returns a reference to the pointer, which lets setPortInstaller() assign through the same
// function that the readers use.
PlayerExtraScreen::PortInstaller *&portInstallerSlot()
{
    static PlayerExtraScreen::PortInstaller *installer = nullptr;
    return installer;
}

const char *const kDefaultBrowserSize = "619,260";

// Where the main view overlaps the screen, the part of it where the main view has no shape, in
// the screen's coordinates.
QRegion mainViewCut(const QWidget *screen)
{
    Player *player = Player::existing();
    if (!player || !player->mainView || player->mainView->maskPixmap().isNull())
        return QRegion();
    const PlayerView *view = player->mainView;
    // Stacked above the main view, the screen covers the view's corners with its own picture:
    // cutting them out would leave holes in the screen.
    const QObjectList &siblings = player->children();
    // Qt keeps children() in stacking order, the topmost widget last. A screen that is not a child
    // of the player has index -1 and goes on to the cut below.
    if (siblings.indexOf(const_cast<QWidget *>(screen)) >
        siblings.indexOf(const_cast<PlayerView *>(view)))
        return QRegion();
    // Turns the main view's position into the screen's coordinates, one pixel further left. This
    // holds when both widgets share the same parent.
    const QPoint offset(view->x() - screen->x() - 1, view->y() - screen->y());
    const QImage shape = view->maskPixmap().toImage();
    // The full rectangle minus the opaque shape leaves just the transparent parts, such as rounded
    // corners, and these are what the caller subtracts from the screen.
    return QRegion(QRect(offset, shape.size())) -
        QRegion(PlayerView::shapeOf(shape)).translated(offset);
}

// The menus that take a skin entry, with their titles.
struct SkinMenu {
    // Must equal the menuId used in the entry table of init(), which is compared with it to find
    // the end of a menu.
    int id;
    const char *title;
};
constexpr SkinMenu kSkinMenus[] = {{0, QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_STATION")},
    {18, QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_SENDUNGEN")},
    {6, QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_PODCAST")}};

} // namespace

// Sets up only the models, the signal connections and the hooks. The widgets are built later by
// init(), so methods that can run in between have to test their widget pointers.
PlayerExtraScreen::PlayerExtraScreen(QWidget *parent)
    : QWidget(parent)
{
    // Registered first, so that code called from this constructor that asks for instance() gets
    // this screen instead of creating a second one.
    playerScreenInstance = this;
    FilterManager *manager = FilterManager::instance();
    // Every model hears every select and runs those of its own group, in this order.
    for (View kind : {Stations, Podcasts, Recordings, Broadcasts, CloudRecordings}) {
        auto *model = new ListModel(this);
        m_models[kind] = model;
        connect(manager, &FilterManager::selectChanged, model, &ListModel::setQuery);
        connect(manager, &FilterManager::imageLoaded, model, &ListModel::imageLoaded);
    }
    connect(manager, &FilterManager::groupChanged, this, &PlayerExtraScreen::setGroup);
    connect(manager, &FilterManager::currentWishListIndexChanged, this,
        &PlayerExtraScreen::slotCurrentWishListIndexChanged);
    setAttribute(Qt::WA_NoSystemBackground);
    m_detailHost = std::make_unique<BrowseDetailPageHost>(this);
    m_listHost = new BrowseResultListHost(this);
    // An installer takes over the whole registration and the default hooks stay untouched. It has
    // to be set before the screen is constructed to receive screenMade().
    if (PortInstaller *installer = portInstallerSlot()) {
        installer->screenMade(this);
    } else {
        BrowseScreenHooks::install(this);
        DetailPageHost::install(m_detailHost.get());
        ResultListHost::install(m_listHost);
    }
}

PlayerExtraScreen::~PlayerExtraScreen()
{
    // The slot is read again here, so the installer must stay the same for the life of the screen.
    // If it were changed in between, the teardown would not match the registration done by the
    // constructor.
    if (PortInstaller *installer = portInstallerSlot()) {
        installer->screenGoing(this);
    } else {
        // A hook is cleared only while it still points to this screen's object; one installed by
        // somebody else in the meantime stays. This happens in the destructor body because
        // m_detailHost is destroyed after it, and its hook must not outlive it.
        if (BrowseScreenHooks::current() == this)
            BrowseScreenHooks::install(nullptr);
        if (DetailPageHost::current() == m_detailHost.get())
            DetailPageHost::install(nullptr);
        if (ResultListHost::current() == m_listHost)
            ResultListHost::install(nullptr);
    }
    // The pane lives in the list area; it goes with the screen and is made again on next use.
    if (playerScreenInstance == this)
        playerScreenInstance = nullptr;
}

PlayerExtraScreen *PlayerExtraScreen::instance()
{
    // The constructor stores the new screen in playerScreenInstance, so the result of new is not
    // needed here. The screen has no parent yet, and init() is left to the caller.
    if (!playerScreenInstance)
        new PlayerExtraScreen(nullptr);
    return playerScreenInstance;
}

bool PlayerExtraScreen::exists()
{
    return !playerScreenInstance.isNull();
}

void PlayerExtraScreen::setPortInstaller(PortInstaller *installer)
{
    portInstallerSlot() = installer;
}

PlayerExtraScreen::PortInstaller *PlayerExtraScreen::portInstaller()
{
    return portInstallerSlot();
}

DetailPageHost *PlayerExtraScreen::detailPageHost() const
{
    return m_detailHost.get();
}

ResultListHost *PlayerExtraScreen::resultListHost() const
{
    return m_listHost;
}

// Setting an empty function removes the source again, and param() goes back to the main view or
// ShellLink.
void PlayerExtraScreen::setParamSource(ParamSource source)
{
    paramSource() = std::move(source);
}

void PlayerExtraScreen::setSkinNaviSource(SkinNaviSource source)
{
    skinNaviSource() = std::move(source);
}

void PlayerExtraScreen::setMaskSource(MaskSource source)
{
    maskSource() = std::move(source);
}

QString PlayerExtraScreen::param(const QString &key) const
{
    // A set source answers alone, even when its answer is empty. Otherwise the main view is asked,
    // and ShellLink only when there is no player or no main view.
    if (paramSource())
        return paramSource()(key);
    Player *player = Player::existing();
    if (player && player->mainView)
        return player->mainView->GetParam(key);
    return ShellLink::instance()->GetParam(key);
}

// The result has exactly `count` numbers, so callers can index it without checking. Missing and
// unreadable parts become 0: "4,x" with a count of 4 gives 4, 0, 0, 0, and surplus parts are
// ignored.
QList<int> PlayerExtraScreen::layoutNumbers(const QString &value, int count)
{
    const QStringList parts = value.split(QLatin1Char(','));
    QList<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers << (i < parts.size() ? parts.at(i).trimmed().toInt() : 0);
    return numbers;
}

// `hover` switches the hover look and the hand cursor together, so separators, which pass false,
// don't look clickable.
Label *PlayerExtraScreen::makeLabel(
    int fontId, const QString &text, const QRect &geometry, bool hover)
{
    auto *label = new Label(fontId, text, popupParent());
    label->setGeometry(geometry);
    label->setHoverEnabled(hover);
    label->setHandCursor(hover);
    return label;
}

// Builds the widgets from the outside in, fills the menu and then opens the last entry. The order
// matters: restoring the entry triggers the menu slot, which works on the labels and areas made
// before it.
void PlayerExtraScreen::init()
{
    QString browserSize = param(QStringLiteral("EXTRA-BrowserSize"));
    if (browserSize.isEmpty())
        browserSize = QLatin1String(kDefaultBrowserSize);
    // Only the height is used here. The default "619,260" gives 260, the strip at the bottom that
    // the layout and the background both keep free for the browser.
    m_browserHeight = layoutNumbers(browserSize, 2).at(1);
    const QList<int> display = layoutNumbers(param(QStringLiteral("EXTRA-DisplayPos")), 4);
    const QList<int> margins = layoutNumbers(param(QStringLiteral("EXTRA-DisplayMargins")), 4);
    const QList<int> navi = layoutNumbers(param(QStringLiteral("EXTRA-Navi-Pos")), 4);

    navigationView = new NavigationView(0, this);

    m_display = new QHBoxLayout(this);
    // The browser height is added to the skin's bottom margin: -5 with a browser height of 260
    // leaves 255. The qMax() catches a skin value more negative than the browser is high.
    m_display->setContentsMargins(
        display[0], display[1], display[2], qMax(0, display[3] + m_browserHeight));

    // Created without a parent; adding it to the screen's layout makes the screen its parent and
    // owner.
    popupParentWidget = new QWidget(nullptr);
    m_display->addWidget(popupParentWidget);
    auto *popupLayout = new QHBoxLayout(popupParentWidget);
    // A skin without margins must not give the layout negative ones.
    popupLayout->setContentsMargins(
        margins[0], qMax(0, margins[1] - 4), margins[2], qMax(0, margins[3] - 4));

    listArea = new QWidget(nullptr);
    popupLayout->addWidget(listArea);
    listArea->setContentsMargins(0, 4, 0, 4);
    m_mainLayout = new QHBoxLayout(listArea);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);

    // Lies over the list area and belongs to no layout, so it has to be placed by hand. This first
    // geometry is provisional; it is set again at the end of init() and by correctDetailSize() on
    // later resizes.
    detailArea = new QWidget(popupParentWidget);
    detailArea->hide();
    detailArea->move(2, listArea->y() + 4);
    detailArea->resize(popupParentWidget->width(), listArea->height() - 40);

    ExtraView *pane = ExtraView::instance();
    // The pane is a shared instance that the layout moves into the list area. It becomes a child
    // there and is deleted with the screen.
    m_mainLayout->addWidget(pane);
    pane->setMaximumWidth(ExtraView::PaneWidth);

    // The label row.
    addOwnChannel = makeLabel(LabelFont, tr("TEXT_SENDER_ADDOWN"), QRect(9, 1, 200, 16), true);
    connect(addOwnChannel, &Label::clicked, this, &PlayerExtraScreen::addStationBtn);
    // Has the same rectangle as addOwnChannel and addOwnPodcasts, so showing more than one of the
    // three at once would draw them over each other.
    refreshCloudLabel = makeLabel(LabelFont, tr("TEXT_CLOUD_REFRESH"), QRect(9, 1, 200, 16), true);
    // The false marks a refresh asked for by the user; the lambda is needed because the slot takes
    // an argument that the click doesn't supply.
    connect(refreshCloudLabel, &Label::clicked, this, [this] { refreshCloudBtn(false); });
    addOwnPodcasts = makeLabel(LabelFont, tr("TEXT_PODCAST_PODOWN"), QRect(9, 1, 200, 16), true);
    addOwnPodcasts->hide();
    connect(addOwnPodcasts, &Label::clicked, this, &PlayerExtraScreen::slotAddNewPodcasts);

    // The average character width of the view label font serves as the gap between the wish list
    // labels, so the spacing grows with the skin's font.
    const int cw =
        QFontMetrics(*cResourceManager::instance()->GetFont(ViewLabelFont)).averageCharWidth();
    newWishlistLabel = makeLabel(LabelFont, tr("TEXT_SENDUNGEN_WISHLIST_NEW"), QRect(), true);
    newWishlistLabel->setUseExtraSizeHint(true);
    newWishlistLabel->setWordWrap(false);
    newWishlistLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The size hint is read only after the hint mode, word wrap and alignment are set, since these
    // can change it.
    newWishlistLabel->setGeometry(QRect(QPoint(9, 3), newWishlistLabel->sizeHint()));
    newWishlistLabel->hide();
    connect(newWishlistLabel, &Label::clicked, this, &PlayerExtraScreen::slotAddNewWishlist);
    const int sw = newWishlistLabel->sizeHint().width();

    wishlistLabelsSeparator =
        makeLabel(ViewLabelFont, tr("TEXT_EXTRA_TRENNER"), QRect(sw + cw + 9, 1, 10, 16), false);
    wishlistLabelsSeparator->setEnabled(false);
    wishlistLabelsSeparator->hide();
    deleteWishlistLabel = makeLabel(LabelFont, tr("TEXT_SENDUNGEN_WISHLIST_DELETE"), QRect(), true);
    deleteWishlistLabel->setUseExtraSizeHint(true);
    deleteWishlistLabel->setWordWrap(false);
    deleteWishlistLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // With a first label 100 pixels wide and characters of 6, the separator starts at 115 and this
    // label at 125, right behind the separator's 10 pixels.
    deleteWishlistLabel->setGeometry(
        QRect(QPoint(sw + 2 * cw + 13, 3), deleteWishlistLabel->sizeHint()));
    deleteWishlistLabel->hide();
    connect(deleteWishlistLabel, &Label::clicked, this, &PlayerExtraScreen::slotDeleteWishlist);

    // The x positions and widths of the view labels and their separators are only starting values.
    // placeViewLabels() replaces them on a resize, and sets left alignment as well.
    detailLabel = makeLabel(ViewLabelFont, tr("TEXT_EXTRA_DET"), QRect(197, 1, 50, 16), true);
    detailLabel->setUseExtraSizeHint(true);
    detailLabel->setChecked(false);
    detailLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    detailLabel->setAccessibleName(tr("TEXT_EXTRA_DET_ACCESSIBLE"));
    connect(detailLabel, &Label::clicked, this, &PlayerExtraScreen::showDetailList);
    listLabel = makeLabel(ViewLabelFont, tr("TEXT_EXTRA_LIST"), QRect(266, 1, 50, 16), true);
    // The list is the view marked as open at the start; the detail and options labels begin
    // unchecked.
    listLabel->setChecked(true);
    listLabel->setAccessibleName(tr("TEXT_EXTRA_LIST_ACCESSIBLE"));
    connect(listLabel, &Label::clicked, this, &PlayerExtraScreen::showListView);
    optionsLabel = makeLabel(ViewLabelFont, tr("Optionen"), QRect(266, 1, 60, 16), true);
    optionsLabel->setChecked(false);
    optionsLabel->setAccessibleName(tr("TEXT_EXTRA_OPTIONS_ACCESSIBLE"));
    connect(optionsLabel, &Label::clicked, this, &PlayerExtraScreen::showOptionsView);
    viewSeparator =
        makeLabel(ViewLabelFont, tr("TEXT_EXTRA_TRENNER"), QRect(455, 1, 10, 16), false);
    viewSeparator->setEnabled(false);
    optionsSeparator =
        makeLabel(ViewLabelFont, tr("TEXT_EXTRA_TRENNER"), QRect(455, 1, 10, 16), false);
    optionsSeparator->setEnabled(false);

    navigationView->setGeometry(navi[0], navi[1], navi[2], navi[3]);

    // The main menu; the skin's entry of a menu follows its own entries.
    struct Entry {
        // Menu title and id are repeated in each row, so addNavItem() gets the menu along with the
        // entry and no separate table of menus is needed.
        const char *menuTitle;
        int menuId;
        const char *title;
        int id;
        FilterManager::Group group;
    };
    // The keys are marked for the catalogue check: a table hides them from it otherwise.
    const Entry entries[] = {
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_STATION"), 0,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_FAV"), 1,
            FilterManager::FavoriteChannelGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_STATION"), 0,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_LAST"), 3,
            FilterManager::LastHeardChannelGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_STATION"), 0,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_TOPS"), 2,
            FilterManager::TopChannelGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_STATION"), 0,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_NEWSTATION"), 5,
            FilterManager::NewChannelGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_STATION"), 0,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_SEARCH"), 4,
            FilterManager::SearchChannelGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_SENDUNGEN"), 18,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_SENDUNGEN_MY"), 19,
            FilterManager::MyBroadcastGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_SENDUNGEN"), 18,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_SENDUNGEN_NOW"), 20,
            FilterManager::NowRunningBroadcastGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_SENDUNGEN"), 18,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_SENDUNGEN_WISHLIST"), 21,
            FilterManager::WishListBroadcastGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_SENDUNGEN"), 18,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_SENDUNGEN_TIPPS"), 22,
            FilterManager::ProgramTipBroadcastGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_SENDUNGEN"), 18, "Suchen", 23,
            FilterManager::WebsearchBroadcastGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_RECORD"), 11,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_RECORD_ALL"), 12,
            FilterManager::MyRecordingGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_RECORD"), 11,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_RECORD_NEW"), 14,
            FilterManager::NewRecordingGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_RECORD"), 11,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_RECORD_TIMER"), 13,
            FilterManager::PlannedRecordingGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_CLOUD"), 15,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_RECORD_ALL"), 16,
            FilterManager::CloudRecordingGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_CLOUD"), 15,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_RECORD_CLOUD_TIMER"), 17,
            FilterManager::CloudPlannedRecordingGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_PODCAST"), 6,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_PODCAST_ABO"), 9,
            FilterManager::MyPodcastsGroup},
        {QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_PODCAST"), 6,
            QT_TRANSLATE_NOOP("PlayerExtraScreen", "TEXT_NAVI_SEARCH"), 7,
            FilterManager::SearchPodcastsGroup},
    };
    // A change of menuId marks the end of a menu, so the rows of one menu must stand together;
    // split up, it would get its skin entry twice. Going from menu 0 to 18 adds the skin entry of
    // menu 0. Menus 11 and 15 find no match in kSkinMenus and get none.
    int previousMenu = -1;
    for (const Entry &e : entries) {
        if (previousMenu != -1 && previousMenu != e.menuId)
            for (const SkinMenu &m : kSkinMenus)
                if (m.id == previousMenu)
                    addSkinEntry(m.id, tr(m.title));
        navigationView->addNavItem(tr(e.menuTitle), e.menuId, tr(e.title), e.id, e.group);
        previousMenu = e.menuId;
    }
    // Menu 6 is the last in the table, so no following row triggers its skin entry. If another
    // menu is put at the end, this call has to change with it.
    addSkinEntry(6, tr("TEXT_NAVI_PODCAST"));

    // Runs after the skin entries are in, because the height follows from the rows of the tree.
    navigationView->setCorrectNavHeight();
    // Connected after the menu is filled but before the last entry is restored: the restoring
    // click announces its id through this signal, and the screen has to hear it.
    connect(
        navigationView, &NavigationView::menuChanged, this, &PlayerExtraScreen::slotNavMenuChanged);

    restoreLastMenu();

    // The popup layout's contents rectangle leaves out the skin's margins, so the detail area
    // starts below the label row they make room for.
    const QRect contents = popupLayout->contentsRect();
    detailArea->move(4, contents.top() + 4);
    detailArea->resize(popupParentWidget->width() - 5, contents.height() - 6);

    if (Player *player = Player::existing())
        player->createTabOrder();
}

void PlayerExtraScreen::addSkinEntry(int menuId, const QString &menuTitle)
{
    skinDependNavi *record = nullptr;
    if (skinNaviSource()) {
        // A set source replaces the player's skin hook completely; when it returns null, the hook
        // is not asked and the menu gets no skin entry.
        record = skinNaviSource()(menuId);
    } else if (Player *player = Player::existing()) {
        if (player->skinHooks.getSkinDependNavi)
            record = player->skinHooks.getSkinDependNavi(menuId);
    }
    if (!record)
        return;
    // Only the pointer is kept, and getSkinDependNaviSelect() reads through it later. The record
    // must therefore stay alive as long as the screen.
    m_skinEntries << record;
    QTreeWidgetItem *menu = navigationView->navMenu(menuTitle, menuId);
    QTreeWidgetItem *preceding = nullptr;
    // The position counts from 1 and names the entry to follow: 2 in a menu of five picks
    // child(1), the second one. Zero, negative and too large values leave `preceding` null.
    if (record->position >= 1 && record->position <= menu->childCount())
        preceding = menu->child(record->position - 1);
    // Skin entries share the id 200, so only the menu id tells them apart. The group comes from
    // the skin as a plain number and is cast without a range check.
    navigationView->addNavItem(
        record->title, 200, FilterManager::Group(record->group), menu, preceding);
}

void PlayerExtraScreen::restoreLastMenu()
{
    // Menu 0 with child 1 is the start for an empty store and stays in force when the stored text
    // has no separator.
    int menu = 0;
    int child = 1;
    const QString stored =
        Database::instance()->GetDBSettings(QStringLiteral("NavigationView"), true);
    if (!stored.isEmpty()) {
        // The stored form is menu and child with a bar between them: "18|20" opens entry 20 of
        // menu 18. Unreadable numbers become 0, so "x|y" counts as menu 0 itself and ends at child
        // 1.
        const QStringList parts = stored.split(QLatin1Char('|'));
        if (parts.size() >= 2) {
            menu = parts.at(0).toInt();
            child = parts.at(1).toInt();
        }
    }
    if (menu == child) {
        // A menu itself was stored: its first list, the planned ones for the cloud.
        switch (menu) {
        case 0:
            child = 1;
            break;
        case 6:
            child = 9;
            break;
        case 11:
            child = 12;
            break;
        case 15:
            child = 17;
            break;
        case 18:
            child = 19;
            break;
        // An unknown menu keeps child equal to menu; setCurrentNavItem() then decides whether such
        // a place exists.
        default:
            break;
        }
    }
    // A stored place that is gone (another skin's entry, a removed menu) opens the default.
    if (!navigationView->setCurrentNavItem(menu, child))
        navigationView->setCurrentNavItem(0, 1);
}

QString PlayerExtraScreen::getSkinDependNaviSelect(FilterManager::Group group)
{
    // The first entry with the group wins, so two skin entries of one group would both get the
    // first one's select. A group without a skin entry gives a null string.
    for (const skinDependNavi *entry : std::as_const(m_skinEntries))
        if (entry->group == int(group))
            return entry->sql;
    return QString();
}

// Empty before init() has made the tree and while no item is current, so callers can use it at any
// time.
QString PlayerExtraScreen::navigationItemText()
{
    QTreeWidgetItem *item = navigationView ? navigationView->currentItem() : nullptr;
    return item ? item->data(0, Qt::DisplayRole).toString() : QString();
}

QString PlayerExtraScreen::navigationParentText()
{
    QTreeWidgetItem *item = navigationView ? navigationView->currentItem() : nullptr;
    // A top-level item has no parent, so with a menu itself current the result is empty.
    return item && item->parent() ? item->parent()->data(0, Qt::DisplayRole).toString() : QString();
}

// Draws the frame twice, once to find the shape and once to be seen, and derives the widget mask
// and maskImage from the first. It depends on the size and the browser height, so it has to run
// again whenever either changes.
void PlayerExtraScreen::createBackgroundImage()
{
    const cResourceManager *rm = cResourceManager::instance();
    const int W = width(), H = height(), B = m_browserHeight;
    auto w = [rm](int id) { return rm->GetResourceWidth(id); };
    auto h = [rm](int id) { return rm->GetResourceHeight(id); };
    const int T = h(42);
    // What is left between the top edge, the bottom edge and the browser band. With H = 600, edges
    // of 30 and 20 and a band of 260, hMid is 290, yBottom 320 and yBand 340, so the parts join
    // without a gap. A height below the sum of the fixed parts makes hMid negative.
    const int hMid = H - h(42) - h(43) - B;
    const int yBottom = H - B - h(43);
    const int yBand = H - B;

    // At least one pixel each way: a pixmap of zero size is null, and a QPainter can't be opened
    // on it.
    m_background = QPixmap(qMax(1, W), qMax(1, H));
    m_background.fill(Qt::transparent);
    // Needed only to find the shape: not kept (a window-sized picture).
    QPixmap shapePicture(qMax(1, W), qMax(1, H));
    shapePicture.fill(Qt::transparent);

    // The frame: corners, edges, the browser band and the centre, once in the shape pictures
    // (63 to 71) and once in the visible ones (42 to 50).
    struct Frame {
        int topLeft, topRight, top, left, right, bottomLeft, bottomRight, bottom, centre;
    };
    // The measurements come from the visible pictures in both passes, so the two frames have the
    // same layout. A shape picture of another size than its visible partner would shift the mask
    // against the drawing.
    const auto paintFrame = [&](QPixmap &target, const Frame &f) {
        QPainter p(&target);
        rm->ResDrawBitmap(&p, 0, 0, f.topLeft);
        rm->ResDrawBitmap(&p, W - w(47), 0, f.topRight);
        rm->ResStretchBitmap(&p, w(42), 0, W - w(47) - w(42), T, f.top);
        rm->ResStretchBitmap(&p, 0, T, w(44), hMid, f.left);
        rm->ResStretchBitmap(&p, W - w(49), T, w(49), hMid, f.right);
        // The browser band uses the same pictures in both passes, so its shape follows directly
        // from what is visible.
        rm->ResDrawBitmap(&p, 0, yBand, 191);
        rm->ResDrawBitmap(&p, W - w(192), yBand, 192);
        rm->ResStretchBitmap(&p, w(191), yBand, W - w(191) - w(192), h(192), 193);
        rm->ResDrawBitmap(&p, 0, yBottom, f.bottomLeft);
        rm->ResDrawBitmap(&p, W - w(48), yBottom, f.bottomRight);
        rm->ResStretchBitmap(&p, w(43), yBottom, W - w(43) - w(48), h(46), f.bottom);
        rm->ResStretchBitmap(&p, w(44), T, W - w(44) - w(49), hMid, f.centre);
    };
    paintFrame(shapePicture, {63, 68, 66, 65, 70, 64, 69, 67, 71});
    paintFrame(m_background, {42, 47, 45, 44, 49, 43, 48, 46, 50});

    // The screen shows where its shape frame is opaque and, where the main view lies over it,
    // only inside the main view's own shape.
    m_shape = QRegion(PlayerView::shapeOf(shapePicture.toImage()));
    // A set mask source replaces the cut computed from the main view; the region it returns must
    // be in the screen's coordinates.
    m_shape -= maskSource() ? maskSource()() : mainViewCut(this);
    // With nothing left of the shape, for example when the shape pictures are fully transparent,
    // the mask is removed and the whole rectangle shows.
    if (m_shape.isEmpty())
        clearMask();
    else
        setMask(m_shape);

    // Keeps the final shape as a picture: black inside, transparent outside, in the size of the
    // background.
    maskImage = QImage(m_background.size(), QImage::Format_ARGB32_Premultiplied);
    maskImage.fill(Qt::transparent);
    QPainter p(&maskImage);
    p.setClipRegion(m_shape);
    p.fillRect(maskImage.rect(), Qt::black);
}

void PlayerExtraScreen::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Copies just the exposed part of the ready picture. Source and target use the same rectangle
    // because the background is as large as the screen. The widget has no system background, so
    // this is what fills it.
    painter.drawPixmap(QRectF(event->rect()), m_background, QRectF(event->rect()));
}

void PlayerExtraScreen::resizeEvent(QResizeEvent *event)
{
    // Comes first, since the repaints caused further down already draw from the new background and
    // shape.
    createBackgroundImage();
    Player *player = Player::existing();
    // The first resize event carries an invalid old size with height -1, from which no sensible
    // difference can be taken. Later, a change from 600 to 650 passes 50 to the panel, which also
    // takes over the screen's new width.
    if (player && player->webPanel && event->oldSize().height() > 0) {
        player->webPanel->moveDeltaY(event->size().height() - event->oldSize().height());
        player->webPanel->resize(width(), player->webPanel->height());
    }
    // A resize can arrive before init(), when there are no labels to place yet.
    if (popupParentWidget)
        placeViewLabels(popupParentWidget->width());
    unsetCursor();
    Q_EMIT resized();
    Q_EMIT ShellLink::instance()->browseResized();
    for (View kind : {Stations, Recordings, Broadcasts, Podcasts, CloudRecordings})
        if (m_views[kind])
            m_views[kind]->update();
    correctDetailSize();
    QWidget::resizeEvent(event);
}

void PlayerExtraScreen::placeViewLabels(int width)
{
    // OPTIONEN | DETAILS | LISTE from the list link's place leftwards, each label as wide as
    // its text: the same blank on both sides of every separator, whatever the texts' lengths.
    constexpr int kBlank = 4;
    // The list label starts 71 pixels before the right edge, at 429 for a width of 500, and the
    // others are placed from there to the left.
    int left = width - 71;
    const auto place = [&left](Label *label, bool first) {
        const int textWidth = label->getTextWidth() + 1;
        // Moves left by the label's own width plus the blank. With a separator text of 5 pixels,
        // textWidth is 6 and the separator goes from 429 to 419; it ends at 425, 4 pixels before
        // the list label. The variable is captured by reference, so the order of the calls below
        // is the order from right to left.
        if (!first)
            left -= textWidth + kBlank;
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setGeometry(left, 1, textWidth, 16);
    };
    place(listLabel, true);
    place(viewSeparator, false);
    place(detailLabel, false);
    place(optionsSeparator, false);
    place(optionsLabel, false);
}

void PlayerExtraScreen::correctDetailSize()
{
    // Also called from resizeEvent() before init() has built the areas, so it does nothing until
    // they and the layout exist.
    if (!popupParentWidget || !detailArea || !popupParentWidget->layout())
        return;
    const QMargins margins = popupParentWidget->layout()->contentsMargins();
    detailArea->resize(popupParentWidget->width() - 5,
        popupParentWidget->height() - 4 - margins.top() - margins.bottom());
    detailArea->move(4, popupParentWidget->layout()->contentsRect().top() + 4);
    detailArea->update();
    if (m_currentDetailView) {
        // The view inside is sized by hand along with its area. It needs the new size before
        // refresh() and centerButtons(), which would otherwise work with the old one.
        m_currentDetailView->resize(detailArea->size());
        m_currentDetailView->refresh();
        m_currentDetailView->centerButtons();
    }
}

// The three add slots go through BrowseDialogs::current(), so the screen doesn't depend on the
// dialog classes themselves; popupParent() is passed as the dialog's parent.
void PlayerExtraScreen::addStationBtn()
{
    BrowseDialogs::current()->openNewStation(popupParent());
}

void PlayerExtraScreen::slotAddNewPodcasts()
{
    BrowseDialogs::current()->openNewPodcast(popupParent());
}

void PlayerExtraScreen::slotAddNewWishlist()
{
    BrowseDialogs::current()->openNewWishList(popupParent());
}

void PlayerExtraScreen::refreshCloudBtn(bool automatic_refresh)
{
    auto *request = new cInternet(nullptr);
    // Only the group of finished cloud recordings asks for those. Every other group, not just the
    // planned cloud recordings, leads to a request for the planned ones.
    const bool finished =
        FilterManager::instance()->currentGroup() == FilterManager::CloudRecordingGroup;
    // The request is created without a parent and handed to start() together with its kind.
    // automatic_refresh is passed on unchanged; a click on the refresh label sends false.
    BrowseRequests::current()->start(request,
        finished ? BrowseRequests::CloudFinished : BrowseRequests::CloudPlanned, automatic_refresh);
}

/*
 * Runs a menu tree whose items carry a menu id and a filter group in their data roles; type 1 is
 * the options menu. Click, activation and, after a delay, a change of the current item all end in
 * slotNavItemClicked(), which opens the menu, announces the id, switches the filter pane and
 * stores the position. Opening a menu can call that slot again for the child remembered there, so
 * the click and expand slots nest. The view has no scroll bars and is resized to its rows instead.
 */
#include "browse/views/NavigationView.h"

#include "browse/views/BrowseDialogs.h"
#include "browse/views/ExtraView.h"
#include "browse/views/NavigationViewDelegate.h"
#include "core/LogCategories.h"
#include "store/Database.h"
#include "widgets/FocusRing.h"
#include "widgets/Font.h"
#include "widgets/ProxyStyle.h"
#include "widgets/ShellLink.h"
#include "widgets/cResourceManager.h"

#include <QAccessible>
#include <QDebug>
#include <QHeaderView>
#include <QTimer>

namespace
{

// One clock for all views; while the function is empty, currentTime() reads the system's.
std::function<QTime()> &navigationClock()
{
    static std::function<QTime()> now;
    return now;
}

QTime currentTime()
{
    return navigationClock() ? navigationClock()() : QTime::currentTime();
}

constexpr int kSecondsPerDay = 24 * 3600;

} // namespace

NavigationView::NavigationView(int type, QWidget *parent)
    : QTreeWidget(parent)
    , m_type(type)
{
    FocusRing::attach(this);
    // The skin behind shows through the rows, the chosen one too (the delegate marks it by its
    // text; the style would fill the indentation before a chosen child with its highlight).
    QPalette transparent = palette();
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Highlight})
            transparent.setBrush(QPalette::ColorGroup(group), role, QBrush(Qt::transparent));
    }
    setPalette(transparent);
    viewport()->setAutoFillBackground(true);

    setAnimated(true);
    setColumnCount(1);
    // Opening is left to slotNavItemClicked(), which closes the other menus first.
    setExpandsOnDoubleClick(false);
    setFrameShape(QFrame::NoFrame);
    header()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIndentation(15);
    setMouseTracking(true);
    setRootIsDecorated(false);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);

    connect(this, &QTreeWidget::itemExpanded, this, &NavigationView::slotNavItemExpanded);
    connect(this, &QTreeWidget::itemClicked, this, &NavigationView::slotNavItemClicked);
    connect(this, &QTreeWidget::itemActivated, this, &NavigationView::slotNavItemActivated);
    connect(this, &QTreeWidget::currentItemChanged, this, &NavigationView::slotCurrentItemChanged);

    m_delegate = new NavigationViewDelegate(type, this);
    setItemDelegate(m_delegate);

    cResourceManager *resources = cResourceManager::instance();
    m_topFont = resources->GetFont(type == 1 ? 5 : 3);
    m_childFont = resources->GetFont(type == 1 ? 6 : 4);
    // Either font may be null; the items then keep the view's own font.
    for (Font *font : {m_topFont, m_childFont})
        if (font)
            font->applyWeight();
    if (type == 1) {
        setAccessibleName(tr("TEXT_MENU_OPTIONEN"));
    } else {
        setAccessibleName(tr("TEXT_MENU"));
        setAccessibleDescription(tr("TEXT_MENU"));
        // Open dialogs close on a click in the main menu.
        connect(this, &QTreeWidget::itemClicked, ShellLink::instance(),
            &ShellLink::navigationItemClicked);
        // The style asks for this tree while it paints; it must not look the tree up itself.
        ProxyStyle::setNavigationTree(this);
    }
}

NavigationView::~NavigationView()
{
    // Another tree may have registered since; only this view's own entry is taken back.
    if (ProxyStyle::navigationTree() == this)
        ProxyStyle::setNavigationTree(nullptr);
}

void NavigationView::setClock(std::function<QTime()> now)
{
    navigationClock() = std::move(now);
}

QTreeWidgetItem *NavigationView::navMenu(const QString &title, int id)
{
    // Title and id must both match; the same id under another title gets a new menu at the end.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        if (item->data(0, Qt::DisplayRole).toString() == title &&
            item->data(0, MenuIdRole).toInt() == id)
            return item;
    }
    auto *item = new QTreeWidgetItem(this, 0);
    item->setData(0, Qt::DisplayRole, title);
    // The item holds a plain QFont copy, so a later change to the skin font does not reach items
    // already made.
    if (m_topFont)
        item->setData(0, Qt::FontRole, QFont(*m_topFont));
    item->setData(0, Qt::TextAlignmentRole, int(Qt::AlignLeft));
    item->setData(0, Qt::AccessibleTextRole, accessibleName() + QLatin1Char(' ') + title);
    item->setData(0, MenuIdRole, id);
    return item;
}

void NavigationView::initNavItem(
    QTreeWidgetItem *item, const QString &title, int id, FilterManager::Group group)
{
    item->setData(0, Qt::DisplayRole, title);
    if (m_childFont)
        item->setData(0, Qt::FontRole, QFont(*m_childFont));
    item->setData(0, MenuIdRole, id);
    item->setData(0, GroupRole, int(group));
    // The item must already hang under its menu, or the spoken text would lack the menu's title.
    // Both addNavItem() versions therefore insert it first.
    const QString menuTitle =
        item->parent() ? item->parent()->data(0, Qt::DisplayRole).toString() : QString();
    item->setData(0, Qt::AccessibleTextRole, menuTitle + QLatin1Char(' ') + title);
}

void NavigationView::addNavItem(
    const QString &menuTitle, int menuId, const QString &title, int id, FilterManager::Group group)
{
    QTreeWidgetItem *menu = navMenu(menuTitle, menuId);
    // An id of 0 or less makes the menu alone, without a child.
    if (id <= 0)
        return;
    auto *item = new QTreeWidgetItem(menu, 0);
    initNavItem(item, title, id, group);
}

QTreeWidgetItem *NavigationView::addNavItem(const QString &title, int id,
    FilterManager::Group group, QTreeWidgetItem *parentItem, QTreeWidgetItem *preceding)
{
    if (!parentItem)
        return nullptr;
    auto *item = new QTreeWidgetItem(0);
    // After the third child (index 2) the new one goes to 3. Without a preceding item, or with one
    // that is no child of this parent, it becomes the first.
    const int at = preceding ? parentItem->indexOfChild(preceding) + 1 : 0;
    parentItem->insertChild(qMax(0, at), item);
    initNavItem(item, title, id, group);
    return item;
}

bool NavigationView::isRestoringMenu(int id)
{
    // These menus go back to the child last chosen under them when they open; the others only
    // open.
    switch (id) {
    case 0:
    case 6:
    case 11:
    case 15:
    case 18:
    case 26:
    case 38:
        return true;
    default:
        return false;
    }
}

void NavigationView::openWebsearchIfDue()
{
    Database *db = Database::instance();
    const QTime now = currentTime();
    const QTime last = db->lastWebsearchTime;
    if (last.isValid()) {
        // The times carry no day. From 23:59:50 to 00:00:20 secsTo() gives -86370, and adding
        // 86400 makes the true 30 seconds.
        int elapsed = last.secsTo(now);
        if (elapsed < 0)
            elapsed += kSecondsPerDay; // stored before midnight, now after it
        if (elapsed <= WebsearchPauseSecs)
            return;
    }
    BrowseDialogs::current()->openBroadcastSearch();
    // The time was taken before the search was opened, so the pause counts from the opening.
    db->lastWebsearchTime = now;
}

void NavigationView::slotNavItemClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    const int id = item->data(0, MenuIdRole).toInt();
    QTreeWidgetItem *parentItem = item->parent();
    // A menu counts as its own parent, so its position reads like "6|6".
    const int parentId = parentItem ? parentItem->data(0, MenuIdRole).toInt() : id;

    if (!parentItem) {
        // A menu already open ends the click here: nothing is announced or stored again. This also
        // absorbs the delayed click that follows a change of the current item.
        if (item->isExpanded())
            return;
        collapseAll();
        // Runs slotNavItemExpanded at once: the restored child is announced before the menu.
        item->setExpanded(true);
    }
    if (id == WebsearchMenuId)
        openWebsearchIfDue();

    Q_EMIT menuChanged(id);

    // Menus never get a group from navMenu(); the missing value reads as 0 and leaves the filter
    // pane alone.
    const int group = item->data(0, GroupRole).toInt();
    if (group != 0)
        ExtraView::instance()->showFilterGroup(FilterManager::Group(group));

    // A child restored by setExpanded() has already stored its own pair, so after a click on a
    // menu the menu's pair is the one that remains. The child is not lost: its index stands under
    // the menu's own key, where slotNavItemExpanded() reads it.
    Database *db = Database::instance();
    const QString position = QStringLiteral("%1|%2").arg(parentId).arg(id);
    if (m_type == 1) {
        db->SetDBSettings(QStringLiteral("NavigationViewOption"), position, true);
    } else if (id != WebsearchMenuId) {
        db->SetDBSettings(QStringLiteral("NavigationView"), position, true);
        if (parentItem)
            db->SetDBSettings(QStringLiteral("AktNavItem_%1").arg(parentId),
                QString::number(parentItem->indexOfChild(item)), true);
    }
}

void NavigationView::slotNavItemActivated(QTreeWidgetItem *item, int column)
{
    slotNavItemClicked(item, column);
}

void NavigationView::slotNavItemExpanded(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int id = item->data(0, MenuIdRole).toInt();
    if (isRestoringMenu(id) && item->isExpanded()) {
        item->setSelected(false);
        setCurrentItem(item);
        if (item->childCount() > 0) {
            bool ok = false;
            int index = Database::instance()
                            ->GetDBSettings(QStringLiteral("AktNavItem_%1").arg(id), true)
                            .toInt(&ok);
            if (!ok)
                index = 0;
            // The menu may have fewer children than when the index was stored: 7 with three
            // children becomes 2. A negative index restores no child.
            index = qMin(index, item->childCount() - 1);
            if (index >= 0) {
                QTreeWidgetItem *child = item->child(index);
                setCurrentItem(child);
                slotNavItemClicked(child);
            }
        }
    }
    setCorrectNavHeight();
}

void NavigationView::slotCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // The first item to become current has no previous one and causes no click.
    if (!current || !previous)
        return;
    if (!current->parent() && previous->parent() == current) {
        // Up from a first child onto its own menu: on to the menu above.
        const int index = indexOfTopLevelItem(current);
        // For the topmost menu this is the menu itself, and the change is then handled like any
        // other.
        QTreeWidgetItem *above = topLevelItem(qMax(0, index - 1));
        if (above && above != current) {
            // Runs this slot again for the menu above, and that call starts the delayed click;
            // hence the return.
            setCurrentItem(above);
            return;
        }
    }
    qCDebug(lcBrowse) << "itemchanged" << current->data(0, Qt::DisplayRole).toString();
    // Each change starts its own delay, and the click goes to whatever is current when it ends.
    // Moving quickly through the rows thus skips those left before their delay ran out.
    QTimer::singleShot(DelayedClickMs, this, &NavigationView::simulateClickOnCurrent);
}

void NavigationView::simulateClickOnCurrent()
{
    if (QTreeWidgetItem *item = currentItem())
        slotNavItemClicked(item);
}

bool NavigationView::setCurrentNavItem(int menuId, int childId)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *menu = topLevelItem(i);
        if (menu->data(0, MenuIdRole).toInt() != menuId)
            continue;
        // Opens the menu and may restore its remembered child; the wanted child is then chosen
        // over it.
        slotNavItemClicked(menu);
        for (int c = 0; c < menu->childCount(); ++c) {
            QTreeWidgetItem *child = menu->child(c);
            child->setSelected(false);
            if (child->data(0, MenuIdRole).toInt() == childId) {
                setCurrentItem(child);
                slotNavItemClicked(child);
                repaint();
                return true;
            }
        }
        setCorrectNavHeight();
        // A pair that names the menu itself, such as 6 and 6, counts as found, as does a menu
        // without children. An unknown child gives false, though the menu is open by then.
        return childId == menuId || menu->childCount() == 0;
    }
    setCorrectNavHeight();
    return false;
}

void NavigationView::setCorrectNavHeight()
{
    // Menus and their direct children are counted; a row nested deeper would add no height.
    int h = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *menu = topLevelItem(i);
        h += visualItemRect(menu).height();
        if (menu->isExpanded())
            for (int c = 0; c < menu->childCount(); ++c)
                h += visualItemRect(menu->child(c)).height();
    }
    resize(width(), h);
}

void NavigationView::focusInEvent(QFocusEvent *)
{
    // Screen readers hear the first entry; the view's own focus handling would move the
    // current item.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(0);
        QAccessible::updateAccessibility(&event);
    }
}

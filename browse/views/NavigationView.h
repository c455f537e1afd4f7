#pragma once

#include "browse/models/FilterManager.h"

#include <QTime>
#include <QTreeWidget>

#include <functional>

class Font;
class NavigationViewDelegate;

// The two-level menu tree: the main browse menu (type 0) and the settings menu of the options
// pane (type 1). Top-level items are menus, their children the lists or pages; every item
// carries its menu id (role 32), every child of the main menu its list group (role 33). A click
// opens the menu alone, restores the entry last chosen under it, announces the id through
// menuChanged(), switches the filter pane to the entry's group and remembers the position in the
// store, so that the next start opens the same entry. The tree has no scroll bars: it takes the
// height of its visible rows.
//
// Thread: GUI thread only.
class NavigationView : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int MenuIdRole = 32;
    static constexpr int GroupRole = 33;
    // The delayed click after each change of the current item.
    static constexpr int DelayedClickMs = 200;
    // The broadcast search opens again only after this pause.
    static constexpr int WebsearchPauseSecs = 900;
    static constexpr int WebsearchMenuId = 23;

    NavigationView(int type, QWidget *parent);
    ~NavigationView() override;

    int type() const { return m_type; }
    Font *topLevelFont() const { return m_topFont; }
    Font *childFont() const { return m_childFont; }

    void addNavItem(const QString &menuTitle, int menuId, const QString &title, int id,
        FilterManager::Group group);
    QTreeWidgetItem *addNavItem(const QString &title, int id, FilterManager::Group group,
        QTreeWidgetItem *parentItem, QTreeWidgetItem *preceding);
    QTreeWidgetItem *navMenu(const QString &title, int id);
    void initNavItem(
        QTreeWidgetItem *item, const QString &title, int id, FilterManager::Group group);
    // Opens menu `menuId` and clicks its child `childId`. True when the menu exists and the
    // child does, or the position names the menu itself or a menu without children; false
    // when the stored position is gone (a skin entry of another skin), so that the caller falls
    // back to its default.
    bool setCurrentNavItem(int menuId, int childId);
    void setCorrectNavHeight();

    // Now, for the pause of the broadcast search; tests set their own clock. An empty function
    // restores the system clock.
    static void setClock(std::function<QTime()> clock);

Q_SIGNALS:
    void menuChanged(int id);

public Q_SLOTS:
    void slotNavItemExpanded(QTreeWidgetItem *item);
    void slotNavItemClicked(QTreeWidgetItem *item, int column = 0);
    void slotNavItemActivated(QTreeWidgetItem *item, int column = 0);
    void slotCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void simulateClickOnCurrent();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    // Opens the broadcast search when the last opening lies more than the pause back.
    void openWebsearchIfDue();
    static bool isRestoringMenu(int id);

    int m_type;
    Font *m_topFont = nullptr;
    Font *m_childFont = nullptr;
    NavigationViewDelegate *m_delegate = nullptr;
};

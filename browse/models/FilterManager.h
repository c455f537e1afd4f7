#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

class AbstractFilterModel;
#include <QTreeView>

class Database;

// The switch of the browse panel. The panel shows one list group at a time: a filter tree (the
// group's filter model, installed in the filter pane's tree view) and a result list. The manager
// makes each group's model the first time the group is shown and keeps it for the run, relays
// the shown model's signals with the group attached, and chooses the hint shown over an empty
// list. The store announces changes of stored data (Database::listsChanged); the manager
// carries them out on the lists it holds.
//
// Thread: lives in the GUI thread; every member runs there. updateModel(), updateModel(Group)
// and slotRefreshListModel() may be called from any thread: such a call is queued to the GUI
// thread.
class FilterManager : public QObject
{
    Q_OBJECT

public:
    // The list groups of the browse panel; 0 means none chosen yet.
    enum Group {
        NoGroup = 0,
        SearchChannelGroup = 1,
        SkinDependSearchChannelGroup = 2,
        FavoriteChannelGroup = 3,
        SkinDependFavoriteChannelGroup = 4,
        TopChannelGroup = 5,
        LastHeardChannelGroup = 6,
        NewChannelGroup = 7,
        MyBroadcastGroup = 8,
        SkinDependMyBroadcastGroup = 9,
        NowRunningBroadcastGroup = 10,
        WishListBroadcastGroup = 11,
        ProgramTipBroadcastGroup = 12,
        SkinDependProgramTipBroadcastGroup = 13,
        MyRecordingGroup = 14,
        NewRecordingGroup = 15,
        PlannedRecordingGroup = 16,
        CloudRecordingGroup = 17,
        CloudPlannedRecordingGroup = 18,
        SearchPodcastsGroup = 19,
        SkinDependSearchPodcastsGroup = 20,
        TopPodcastsGroup = 21,
        MyPodcastsGroup = 22,
        WebsearchBroadcastGroup = 23,
    };
    Q_ENUM(Group)
    static constexpr int GroupCount = 23;

    // The one manager, created on first use without parent and kept until the process ends.
    // A first call from another thread hands the object to the GUI thread. Stays lazy: the browse
    // panel's list state, reached from two dozen files of the browse side, with nothing to end.
    static FilterManager *instance();

    Group currentGroup() const { return m_currentGroup; }
    AbstractFilterModel *currentModel() const { return m_currentModel; }
    // The model of `group`, null until the group was first shown.
    AbstractFilterModel *model(Group group) const;
    QTreeView *view() const { return m_view; }

    // The filter pane's tree view; its clicks and activations reach slotClicked. The first call
    // also connects the process-wide store's list changes (when the store was made after the
    // manager) and the picture cache's arrivals: the panel is built after both exist, and before
    // it no list is shown that they could refresh.
    void setView(QTreeView *view);
    // Shows `group`: makes its model on first use, installs it in the view, and emits the group
    // and then the model's cached and fresh selects. Ignored until a view is set.
    void setGroup(Group group);
    // Rebuilds the model of `group` if it exists, shown or not. The skin-dependent groups 2, 9,
    // 13 and 20 and values outside the groups are ignored.
    void updateModel(Group group);

public Q_SLOTS:
    // Stored data changed: the current model rebuilds and emits its select again.
    void updateModel();
    void slotLineEditTextChanged(const QString &text);
    void slotClicked(const QModelIndex &index);
    void slotClicked();
    void slotEmptyResult(FilterManager::Group group);
    void slotSpanColumn(const QModelIndex &parent);
    void slotSpanColumn();
    void slotDataChanged();
    // The current list runs its cached select again, without a new filter tree.
    void slotRefreshListModel();
    void slotImageLoaded(const QString &logoUrl);
    void slotSearchStringChanged(const QString &text);
    void slotSelectChanged(const QString &newSelect);
    void slotItemExpanded(const QModelIndex &index);
    void slotSearchStringError();

Q_SIGNALS:
    void selectChanged(const QString &newSelect, FilterManager::Group current);
    void searchStringChanged(const QString &text);
    void searchStringError();
    void genreChanged(int index);
    void groupChanged(FilterManager::Group current);
    void imageLoaded(const QString &logoUrl, FilterManager::Group current);
    void currentWishListIndexChanged(int newIndex);
    // Announce the two refreshes, on the GUI thread, once per call, before they are carried out.
    void modelUpdateRequested();
    void listRefreshRequested();

private:
    FilterManager();

    static bool isGroup(int group) { return group >= 1 && group <= GroupCount; }
    // Whether a signal comes from the model shown now.
    bool fromCurrentModel() const;
    void connectModel(AbstractFilterModel *model, Group group);
    // Follows the list changes `store` announces (one store at a time).
    void connectStore(Database *store);
    // Opens the item at `index` alone and selects it or not, by group.
    void expandItem(const QModelIndex &index);

    Group m_currentGroup = NoGroup;
    QPointer<QTreeView> m_view;
    AbstractFilterModel *m_currentModel = nullptr;
    std::array<AbstractFilterModel *, GroupCount> m_models {};
    bool m_sourcesConnected = false;
    const QObject *m_store = nullptr;
    QMetaObject::Connection m_storeConnection;
};

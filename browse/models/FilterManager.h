#pragma once

#include <QObject>

// The switch of the browse panel. For now it carries the refresh calls that every part which
// changes stored data makes; the filter and list models hang on the two announcements below.
//
// Thread: lives in the GUI thread. updateModel() and slotRefreshListModel() may be called from
// any thread: a call from another thread is queued to the GUI thread.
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

    // The one manager, created on first use without parent and kept until the process ends.
    // A first call from another thread hands the object to the GUI thread.
    static FilterManager *instance();

    Group currentGroup() const { return m_currentGroup; }

public Q_SLOTS:
    // Stored data changed: the current filter model rebuilds and the current list is queried
    // again.
    void updateModel();
    // The current list runs its query again, without a new filter tree.
    void slotRefreshListModel();

Q_SIGNALS:
    // Announce the two refreshes, always on the GUI thread, once per call.
    void modelUpdateRequested();
    void listRefreshRequested();

private:
    FilterManager();

    Group m_currentGroup = NoGroup;
};

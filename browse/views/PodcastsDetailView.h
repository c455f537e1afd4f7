#pragma once

#include "browse/views/DetailView.h"

#include <QList>
#include <QPointer>

class cPodcast;
class cPodcastFolge;

// The detail page of a podcast (part 0) or of one of its episodes (part n, the n-th of its
// episode list, newest first), with the episodes in a fold-out list. Episode numbers count the
// loaded episodes only.
//
// Thread: GUI thread only.
class PodcastsDetailView : public DetailView
{
    Q_OBJECT

public:
    explicit PodcastsDetailView(QWidget *parent = nullptr);

    cPodcast *podcast() const { return m_podcast; }
    // The episode of the shown part; null for part 0 or when the list no longer holds it.
    cPodcastFolge *shownEpisode() const;

public Q_SLOTS:
    void SetId(int _podcastsId, int index = 0) override;
    void slotAddCategory();
    void slotSubscribe();
    void slotPreferences();
    void slotPlay();
    void slotHome();
    void slotRecommend();
    void slotdelayedRefresh();
    void slotDownloadFolge();
    void slotCancelDownloadFolge();
    void slotDeleteFolge();
    void slotDownloadAll();

private:
    // The loaded episodes, without empty entries.
    QList<cPodcastFolge *> episodes() const;

    bool m_hasEpisodes = false;
    // Borrowed from the store's cache.
    cPodcast *m_podcast = nullptr;
    QPointer<cPodcastFolge> m_episode;
};

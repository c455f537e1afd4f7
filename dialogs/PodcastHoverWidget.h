#pragma once

#include "dialogs/RowMenu.h"
#include "recording/cPodcast.h"

#include <QPointer>

// The action menu of one podcast: details, subscribe or unsubscribe, category and download all
// (subscribed), home page and recommend. Over a list row its index is the row; in the main
// window the podcast id.
//
// Thread: GUI thread only.
class PodcastHoverWidget : public RowMenu
{
    Q_OBJECT

public:
    PodcastHoverWidget(int index, QWidget *parent);

    // A podcast that does not load gives a panel without entries.
    void init(QPoint position, int background, int mask, int podcastId) override;

    cPodcast *podcast() const { return m_podcast.data(); }

public Q_SLOTS:
    void slotDetail();
    void slotSubscribe();
    void slotAddCategory();
    void slotHome();
    void slotRecommend();
    void slotDownloadAll();

private:
    QPointer<cPodcast> m_podcast;
};

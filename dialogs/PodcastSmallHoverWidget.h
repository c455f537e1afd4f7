#pragma once

#include "dialogs/RowMenu.h"

#include <QModelIndex>
#include <QPointer>

class cPodcast;
class cPodcastFolge;

// The compact menu of one podcast episode: details and, for a subscribed podcast, download,
// cancel the download or delete the file (asked first), by the episode's state. It opens by
// itself 200 ms after init and folds in after an action. It lies over the episode's line, whose
// play mark it shows left of its entries: a click there plays the episode, as on the line.
//
// Thread: GUI thread only.
class PodcastSmallHoverWidget : public RowMenu
{
    Q_OBJECT

public:
    PodcastSmallHoverWidget(int index, QWidget *parent);

    void init(QPoint position, int background, int mask, QModelIndex &index, int episode);

    cPodcast *podcast() const { return m_podcast.data(); }
    int podcastId() const { return m_podcastId; }

public Q_SLOTS:
    void slotDetails();
    void slotDeleteSequence();
    void slotDownload();
    void slotCancelDownload();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Left of this the panel shows the line's play mark; its entries begin here.
    static constexpr int kFirstEntryX = 29;

    // The episode at the menu's position in the podcast's current list, or null.
    cPodcastFolge *currentEpisode() const;

    int m_podcastId = -1;
    int m_position = 0;
    QPointer<cPodcast> m_podcast;
};

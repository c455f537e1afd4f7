#pragma once

#include "browse/views/AbstractListView.h"

class cPodcast;

// The podcast list: a click plays the podcast from its newest episode, an episode line plays
// from that episode, the stars rate catalogue podcasts. Unfolding a podcast nobody subscribed
// fetches its feed first when it holds at most one episode.
//
// Thread: GUI thread only.
class PodcastsView : public AbstractListView
{
    Q_OBJECT

public:
    explicit PodcastsView(QWidget *parent = nullptr);

    void handleToolTip(QMouseEvent *event, QRect &starRect, int id) override;
    void handleRatingPopup(int id, int stars) override;
    void handleHoverWidget(QRect &buttonRect, int id, QModelIndex &index, QWidget *parent) override;
    void handleSmallHoverWidget(
        QRect &partRect, int part, QModelIndex &index, QWidget *parent) override;
    void handleFolgeClicked(QModelIndex &index, int part) override;
    void handleOpenOption(QModelIndex &index) override;
    bool isOpen(const QModelIndex &index) override;

public Q_SLOTS:
    void handleLineClicked(const QModelIndex &index) override;
    // New episodes arrived (or the fetch failed): the rows are laid out and listed again.
    void UpdateView();

private:
    static cPodcast *podcastOf(const QModelIndex &index);
};

#pragma once

#include "widgets/SeqWidget.h"

#include <QPointer>

class PlayerPopup;
class cPodcast;

// The fold-out episode list beside a podcast's detail page: a head row for the podcast and one
// row per episode, newest first. An unsubscribed podcast with at most one stored episode fetches
// its feed once before the list first unfolds; a wait popup shows until the fetch ends either way.
//
// Thread: GUI thread only.
class PodcastSeqWidget : public SeqWidget
{
    Q_OBJECT

public:
    explicit PodcastSeqWidget(QWidget *parent = nullptr);

    // Refills the list; `current` is the part the page shows (0 the podcast, n its n-th episode).
    void setSequence(cPodcast *podcast, int current);

public Q_SLOTS:
    void openMe() override;
    void updatePodcast();

private:
    QPointer<cPodcast> m_podcast;
    QPointer<PlayerPopup> m_wait;
};

/*
 * Turns clicks, rating and unfolding on podcast rows into actions on the cPodcast that the
 * Database returns for the row's id. Playing goes through the current ResultListHost. Unfolding
 * may start a feed fetch; its two end signals come back to UpdateView(), which lays the rows out
 * and refreshes the model. The fold state lives on the podcast object, not in the view.
 */
#include "browse/views/PodcastsView.h"

#include "browse/views/PodcastsDelegate.h"
#include "recording/cPodcast.h"
#include "store/Database.h"
#include "widgets/PlayerPopup.h"

#include <QMouseEvent>

namespace
{
constexpr int kWaitAnimation = 195;
} // namespace

PodcastsView::PodcastsView(QWidget *parent)
    : AbstractListView(parent)
{
}

// Gives null for an invalid index, and callers also check the result before using it.
cPodcast *PodcastsView::podcastOf(const QModelIndex &index)
{
    return index.isValid() ? Database::instance()->GetPodcast(rowId(index)) : nullptr;
}

void PodcastsView::handleLineClicked(const QModelIndex &index)
{
    if (cPodcast *podcast = podcastOf(index))
        ResultListHost::current()->playPodcast(podcast->id, 0);
}

void PodcastsView::handleFolgeClicked(QModelIndex &index, int part)
{
    cPodcast *podcast = podcastOf(index);
    // The part is a zero-based position in the loaded episodes: with three loaded, 0 to 2 play,
    // while -1 and 3 are ignored.
    if (podcast && part >= 0 && part < podcast->GetFolgen().size())
        ResultListHost::current()->playPodcast(podcast->id, part);
}

void PodcastsView::handleToolTip(QMouseEvent *event, QRect &starRect, int id)
{
    if (id > LastRatableId)
        return;
    if (auto *item = Database::instance()->GetPodcast(id))
        hoverStars(event, starRect, item->ratingcount);
}

void PodcastsView::handleRatingPopup(int id, int stars)
{
    // Same id limit as in handleToolTip(), so a row that shows no hover stars takes no vote
    // either.
    if (id > LastRatableId)
        return;
    auto *item = Database::instance()->GetPodcast(id);
    if (!item)
        return;
    item->AddNewRating(stars);
    thankForVote();
}

void PodcastsView::handleOpenOption(QModelIndex &index)
{
    cPodcast *podcast = podcastOf(index);
    if (!podcast)
        return;
    // Tested before listOpen is flipped, so a false value means the row is about to unfold. A
    // closed podcast with status 0 and one episode fetches; with two it does not.
    if (podcast->podcast_status == 0 && !podcast->listOpen && podcast->GetFolgenCount() <= 1) {
        // Made once however often the row unfolds: the list is updated once per fetch.
        connect(podcast, &cPodcast::podcastsInserted, this, &PodcastsView::UpdateView,
            Qt::UniqueConnection);
        connect(podcast, &cPodcast::podcastsFaild, this, &PodcastsView::UpdateView,
            Qt::UniqueConnection);
        auto *wait = new PlayerPopup(tr("TEXT_POPUP_PODCAST_MANUELL_UPDATE_TITEL"),
            tr("TEXT_POPUP_PODCAST_MANUELL_UPDATE_TEXT"), PopupWait,
            ResultListHost::current()->popupParent(), 0);
        wait->addAnimSymbol(kWaitAnimation);
        // A wait notice does not close by itself.
        connect(podcast, &cPodcast::podcastsInserted, wait, &PlayerPopup::closePopup);
        // Each fetch has its own notice, so these connections need no uniqueness. Both outcomes
        // must close it.
        connect(podcast, &cPodcast::podcastsFaild, wait, &PlayerPopup::closePopup);
        // Started after the connections are made, so that a signal sent during the call is not
        // missed.
        podcast->LoadFromUrl();
    }
    podcast->listOpen = !podcast->listOpen;
    podcast->LoadFolgenCached();
    if (auto *painter = qobject_cast<PodcastsDelegate *>(rowPainter()))
        painter->createBackgroundImage();
    relayoutRows();
}

bool PodcastsView::isOpen(const QModelIndex &index)
{
    cPodcast *podcast = podcastOf(index);
    return podcast && podcast->listOpen;
}

void PodcastsView::UpdateView()
{
    relayoutRows();
    FilterManager::instance()->updateModel();
}

void PodcastsView::handleHoverWidget(QRect &buttonRect, int id, QModelIndex &index, QWidget *)
{
    openRowPanel(ResultListHost::PodcastPanel, buttonRect, id, index, 32, 33);
}

void PodcastsView::handleSmallHoverWidget(QRect &partRect, int part, QModelIndex &index, QWidget *)
{
    openEpisodePanel(ResultListHost::PodcastEpisodePanel, partRect, part, index);
}

#include "browse/views/ChannelView.h"

#include "browse/views/ResultListHost.h"
#include "playback/cChannel.h"
#include "store/Database.h"
#include "widgets/HoverWidget.h"

#include <QMouseEvent>

namespace
{
// Own stations are numbered above this; nobody can rate them.
constexpr int kLastCatalogueId = 999999;
} // namespace

ChannelView::ChannelView(QWidget *parent)
    : AbstractListView(parent)
{
    setAccessibleName(QStringLiteral("Sender Liste"));
}

void ChannelView::handleLineClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    ResultListHost::current()->playChannel(rowId(index));
}

void ChannelView::handleToolTip(QMouseEvent *event, QRect &starRect, int id)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || id > kLastCatalogueId)
        return;
    cChannel *channel = Database::instance()->GetChannel(id);
    if (!channel)
        return;
    if (starTooltipRow() == -1) {
        showStarToolTip(channel->ratingcount, starRect, pos);
        setStarTooltipRow(index.row());
    } else {
        Q_EMIT moveOverStar(pos);
    }
}

void ChannelView::handleRatingPopup(int id, int stars)
{
    if (id > kLastCatalogueId)
        return;
    cChannel *channel = Database::instance()->GetChannel(id);
    if (!channel)
        return;
    channel->AddNewRating(stars);
    // Thanked on every click, also when this run's vote was counted already.
    showRatingPopup(tr("TEXT_POPUP_VOTE_OK_TITEL"), tr("TEXT_POPUP_VOTE_OK_TEXT"));
}

void ChannelView::handleHoverWidget(QRect &buttonRect, int id, QModelIndex &index, QWidget *)
{
    HoverWidget *panel = openRowPanel(ResultListHost::ChannelPanel, buttonRect, id, index, 23, 24);
    panel->show();
}

/*
 * Turns mouse gestures on rows into calls on the current result host and on station objects, which
 * are looked up by id at each gesture, so no station pointer is kept between events.
 */
#include "browse/views/ChannelView.h"

#include "browse/views/ResultListHost.h"
#include "playback/cChannel.h"
#include "store/Database.h"
#include "widgets/HoverWidget.h"

#include <QMouseEvent>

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
    // Rows above the limit leave before the lookup and get no hover stars.
    if (id > LastRatableId)
        return;
    if (auto *item = Database::instance()->GetChannel(id))
        hoverStars(event, starRect, item->ratingcount);
}

void ChannelView::handleRatingPopup(int id, int stars)
{
    // Same limit as in handleToolTip: a row without hover stars takes no vote either.
    if (id > LastRatableId)
        return;
    auto *item = Database::instance()->GetChannel(id);
    if (!item)
        return;
    item->AddNewRating(stars);
    thankForVote();
}

void ChannelView::handleHoverWidget(QRect &buttonRect, int id, QModelIndex &index, QWidget *)
{
    HoverWidget *panel = openRowPanel(ResultListHost::ChannelPanel, buttonRect, id, index, 23, 24);
    panel->show();
}

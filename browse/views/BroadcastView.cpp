/*
 * Turns clicks and hovering on the broadcast list into calls to the current result list host and
 * to the shared helpers of AbstractListView. It keeps no state of its own; whether a row is
 * unfolded is read from the broadcast itself.
 */
#include "browse/views/BroadcastView.h"

#include "recording/cSendung.h"

BroadcastView::BroadcastView(QWidget *parent)
    : AbstractListView(parent)
{
}

void BroadcastView::handleLineClicked(const QModelIndex &index)
{
    if (index.isValid())
        ResultListHost::current()->showDetailsBtn(index.row(), 0);
}

// Part 0 already means the row itself in handleLineClicked(), so episodes are shifted by one: the
// episode with part 2 is sent as 3.
void BroadcastView::handleFolgeClicked(QModelIndex &index, int part)
{
    if (index.isValid())
        ResultListHost::current()->showDetailsBtn(index.row(), part + 1);
}

void BroadcastView::handleOpenOption(QModelIndex &index)
{
    toggleOpen(index, false);
}

// An index without a broadcast counts as closed.
bool BroadcastView::isOpen(const QModelIndex &index)
{
    cSendung *item = sendungOf(index, false);
    return item && item->listOpen;
}

void BroadcastView::handleHoverWidget(QRect &buttonRect, int id, QModelIndex &index, QWidget *)
{
    openRowPanel(ResultListHost::BroadcastPanel, buttonRect, id, index, 23, 24);
}

void BroadcastView::handleSmallHoverWidget(QRect &partRect, int part, QModelIndex &index, QWidget *)
{
    openEpisodePanel(ResultListHost::BroadcastEpisodePanel, partRect, part, index);
}

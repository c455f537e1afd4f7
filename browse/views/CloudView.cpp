/*
 * Resolves clicks to recordings through sendungOf and hands row and part numbers to the current
 * result host, where part 0 is the row itself.
 */
#include "browse/views/CloudView.h"

#include "recording/cSendung.h"

CloudView::CloudView(QWidget *parent)
    : AbstractListView(parent)
{
}

void CloudView::handleLineClicked(const QModelIndex &index)
{
    if (sendungOf(index, true))
        ResultListHost::current()->showDetailsBtn(index.row(), 0);
}

void CloudView::handleFolgeClicked(QModelIndex &index, int part)
{
    cSendung *item = sendungOf(index, true);
    // Episodes count from 0 here but from 1 on the detail page: a click on part 2 opens page part
    // 3. Without such an episode nothing opens.
    if (item && item->GetFolge(index, part))
        ResultListHost::current()->showDetailsBtn(index.row(), part + 1);
}

void CloudView::handleOpenOption(QModelIndex &index)
{
    toggleOpen(index, true);
}

bool CloudView::isOpen(const QModelIndex &index)
{
    cSendung *item = sendungOf(index, true);
    // A row without a recording counts as folded.
    return item && item->listOpen;
}

void CloudView::handleHoverWidget(QRect &buttonRect, int id, QModelIndex &index, QWidget *)
{
    openRowPanel(ResultListHost::CloudBroadcastPanel, buttonRect, id, index, 23, 24);
}

void CloudView::handleSmallHoverWidget(QRect &partRect, int part, QModelIndex &index, QWidget *)
{
    openEpisodePanel(ResultListHost::CloudBroadcastEpisodePanel, partRect, part, index);
}

/*
 * Connects the result lists with the browse screen: detail pages and the popup parent come from
 * the screen, while the row menus are created here. A list first has createPanel() build the menu
 * for a kind of row; for an episode line initEpisodePanel() then sets up that same panel. Kinds
 * and panels not known here go to the base class.
 */
#include "browse/views/BrowseResultListHost.h"

#include "browse/views/PlayerExtraScreen.h"
#include "dialogs/BroadcastHoverWidget.h"
#include "dialogs/BroadcastSmallHoverWidget.h"
#include "dialogs/ChannelHoverWidget.h"
#include "dialogs/CloudBroadcastHoverWidget.h"
#include "dialogs/CloudBroadcastSmallHoverWidget.h"
#include "dialogs/PodcastHoverWidget.h"
#include "dialogs/PodcastSmallHoverWidget.h"
#include "recording/cPodcast.h"
#include "recording/cSendung.h"

// The screen is also handed to the base class as parent; m_screen keeps it under its own type for
// the calls below.
BrowseResultListHost::BrowseResultListHost(PlayerExtraScreen *screen)
    : ResultListHost(screen)
    , m_screen(screen)
{
    connect(screen, &PlayerExtraScreen::resized, this, &ResultListHost::resized);
}

void BrowseResultListHost::showDetailsBtn(int row, int part)
{
    m_screen->showDetailsBtn(row, part);
}

QWidget *BrowseResultListHost::popupParent()
{
    return m_screen->popupParent();
}

// Makes a new panel on each call, given the row number and the list it belongs to.
HoverWidget *BrowseResultListHost::createPanel(PanelKind kind, int row, QWidget *list)
{
    switch (kind) {
    case ChannelPanel:
        return new ChannelHoverWidget(row, list);
    case BroadcastPanel:
        return new BroadcastHoverWidget(row, list);
    case CloudBroadcastPanel:
        return new CloudBroadcastHoverWidget(row, list);
    case PodcastPanel:
        return new PodcastHoverWidget(row, list);
    case BroadcastEpisodePanel:
        return new BroadcastSmallHoverWidget(row, list);
    case CloudBroadcastEpisodePanel:
        return new CloudBroadcastSmallHoverWidget(row, list);
    case PodcastEpisodePanel:
        return new PodcastSmallHoverWidget(row, list);
    }
    // Reached only for a kind the switch does not list.
    return ResultListHost::createPanel(kind, row, list);
}

// Goes by the real class of the panel and not by `kind`, since init() is called on each episode
// class separately. A new episode panel therefore needs a case in createPanel() and a branch here.
void BrowseResultListHost::initEpisodePanel(
    HoverWidget *panel, PanelKind kind, QPoint pos, const QModelIndex &index, int part)
{
    // A modifiable copy, as the parameter itself is const.
    QModelIndex row = index;
    if (auto *broadcast = qobject_cast<BroadcastSmallHoverWidget *>(panel))
        broadcast->init(pos, EpisodeBackground, -1, row, part);
    else if (auto *cloud = qobject_cast<CloudBroadcastSmallHoverWidget *>(panel))
        cloud->init(pos, EpisodeBackground, -1, row, part);
    else if (auto *podcast = qobject_cast<PodcastSmallHoverWidget *>(panel))
        podcast->init(pos, EpisodeBackground, -1, row, part);
    else
        ResultListHost::initEpisodePanel(panel, kind, pos, index, part);
}

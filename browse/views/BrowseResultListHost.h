#pragma once

#include "browse/views/ResultListHost.h"

class PlayerExtraScreen;

// The result lists' host answered by the browse screen: a row's detail page, the popup parent
// and the row menus; the screen's resized() reaches the lists' open panels. Installed while the
// screen exists.
//
// Thread: GUI thread only.
class BrowseResultListHost : public ResultListHost
{
    Q_OBJECT

public:
    explicit BrowseResultListHost(PlayerExtraScreen *screen);

    void showDetailsBtn(int row, int part) override;
    QWidget *popupParent() override;
    // The row menus: station, broadcast, cloud and podcast rows and their episode lines.
    HoverWidget *createPanel(PanelKind kind, int row, QWidget *list) override;
    void initEpisodePanel(HoverWidget *panel, PanelKind kind, QPoint pos, const QModelIndex &index,
        int part) override;

private:
    // The skin picture behind an episode line's menu.
    static constexpr int EpisodeBackground = 283;

    PlayerExtraScreen *m_screen;
};

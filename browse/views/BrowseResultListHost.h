#pragma once

#include "browse/views/ResultListHost.h"

class PlayerExtraScreen;

// The result lists' host answered by the browse screen: a row's detail page and the popup
// parent; the screen's resized() reaches the lists' open panels. Installed while the screen
// exists.
//
// Thread: GUI thread only.
class BrowseResultListHost : public ResultListHost
{
    Q_OBJECT

public:
    explicit BrowseResultListHost(PlayerExtraScreen *screen);

    void showDetailsBtn(int row, int part) override;
    QWidget *popupParent() override;

private:
    PlayerExtraScreen *m_screen;
};

#include "browse/views/BrowseResultListHost.h"

#include "browse/views/PlayerExtraScreen.h"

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

#pragma once

#include "browse/views/DetailPageHost.h"

class PlayerExtraScreen;

// The detail pages' host answered by the browse screen: its popup parent, detail area, current
// page and list, and its stepping back to the list. The screen installs it while it exists.
//
// Thread: GUI thread only.
class BrowseDetailPageHost : public DetailPageHost
{
public:
    explicit BrowseDetailPageHost(PlayerExtraScreen *screen);

    QWidget *popupParent() override;
    QWidget *detailArea() override;
    QWidget *currentDetailView() override;
    bool hasListView() override;
    int getRow(int id) override;
    QModelIndex getIndexAt(int row) override;
    void showListView() override;
    void setDetailButtonState() override;

private:
    PlayerExtraScreen *m_screen;
};

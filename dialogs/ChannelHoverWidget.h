#pragma once

#include "dialogs/RowMenu.h"

#include <QPointer>

class Label;
class cChannel;

// The action menu of one station: details, favourite toggle (catalogue stations), category
// (favourites and own stations), timer, web site and recommend. Own stations go to every dialog
// by their outside id, row id + 1000000.
//
// Thread: GUI thread only.
class ChannelHoverWidget : public RowMenu
{
    Q_OBJECT

public:
    ChannelHoverWidget(int row, QWidget *parent);

    // Refreshes the favourite entry from the station's current state, then opens.
    void startMe() override;
    void init(QPoint position, int a, int b, int stationId) override;

    cChannel *station() const { return m_station; }
    // The id the station is known by outside its object.
    int outsideId() const;

public Q_SLOTS:
    void slotToggleFavorites();
    void slotAddCategory();
    void slotDetailView();
    void slotOpenWebSite();
    void slotRecommendStation();
    void slotTimer();

private:
    bool isFavourite() const;
    // Text, tooltip (the keys with the two-blank margins) and symbol of the favourite entry.
    void updateFavouriteEntry();

    // Owned by the store's station cache, which keeps its objects for the whole run.
    cChannel *m_station = nullptr;
    Label *m_favourite = nullptr;
};

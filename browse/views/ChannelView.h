#pragma once

#include "browse/views/AbstractListView.h"

// The station list: a click plays the station, the stars rate it (catalogue stations only), the
// menu button opens the station's action panel.
//
// Thread: GUI thread only.
class ChannelView : public AbstractListView
{
    Q_OBJECT

public:
    explicit ChannelView(QWidget *parent = nullptr);

    void handleToolTip(QMouseEvent *event, QRect &starRect, int id) override;
    void handleRatingPopup(int id, int stars) override;
    void handleHoverWidget(QRect &buttonRect, int id, QModelIndex &index, QWidget *parent) override;
    bool isOpen(const QModelIndex &) override { return false; }

public Q_SLOTS:
    void handleLineClicked(const QModelIndex &index) override;
};

#pragma once

#include "browse/views/AbstractViewDelegate.h"

// Paints a podcast row: picture, genre, date, title, rating stars (catalogue podcasts) and one
// line per episode (all when the row is unfolded, else the newest) with its download state and
// "new" badges. An episode's state or progress change repaints the list.
//
// Thread: GUI thread only.
class PodcastsDelegate : public AbstractViewDelegate
{
    Q_OBJECT

public:
    explicit PodcastsDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QList<QRect> smallHoverWidgetRects(const QModelIndex &index) const override;
    bool smallHoverWidgetRect(const QModelIndex &index, QRect &rect) const override;
    int numOpenParts(const QModelIndex &index) const override;
    int numParts(const QModelIndex &index) const override;
    bool hasParts(const QModelIndex &index) const override;
};

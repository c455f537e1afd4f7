#pragma once

#include "browse/views/AbstractViewDelegate.h"

// Paints a station row: logo, genre, name, rating stars (catalogue stations) and, in the top
// stations list, the chart place with its change since the previous chart.
//
// Thread: GUI thread only.
class ChannelDelegate : public AbstractViewDelegate
{
    Q_OBJECT

public:
    explicit ChannelDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QList<QRect> smallHoverWidgetRects(const QModelIndex &) const override { return {}; }
    int numOpenParts(const QModelIndex &) const override { return 0; }
    int numParts(const QModelIndex &) const override { return 0; }
    bool hasParts(const QModelIndex &) const override { return false; }

    // The chart column of a row in the top stations list: what it shows for the current and
    // the previous place.
    enum ChartMark { NoChart, Unchanged, Up, Down, NewInChart };
    static ChartMark chartMark(int last, int current);
};

#pragma once

#include <QModelIndex>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QAbstractItemView;
class QWidget;

// Makes the result lists of the browse screen with their row painters: kind 0 stations,
// 1 broadcasts, 2 recordings, 3 cloud recordings, 4 podcasts (the numbering of the browse
// screen's views). The painter is the list's item delegate and follows the filter manager's
// group and genre; the list's entered() tells it the row under the mouse. The factory makes
// these connections; the browse screen makes none of them again.
//
// Thread: GUI thread only.
class ResultListFactory
{
public:
    enum Kind { Stations = 0, Broadcasts = 1, Recordings = 2, Cloud = 3, Podcasts = 4 };

    // A new list of `kind` showing `model`, or null for an unknown kind.
    static QAbstractItemView *createView(int kind, QAbstractItemModel *model, QWidget *parent);
    // Whether the row shows its grouped episodes (unfolded).
    static bool isRowOpen(QAbstractItemView *view, const QModelIndex &index);
    // The bottom of the episode lines the painter drew last, 0 when it drew none.
    static int episodeLinesBottom(QAbstractItemDelegate *painter);
};

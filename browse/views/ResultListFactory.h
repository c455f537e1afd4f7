#pragma once

#include <QModelIndex>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QAbstractItemView;
class QWidget;

// Makes the result list of a list kind (PlayerExtraScreen::View: 0 stations, 1 broadcasts,
// 2 recordings, 3 cloud recordings, 4 podcasts) with its row painter as the view's item
// delegate, and answers what the browse screen asks of a list and its painter beyond Qt's own
// interfaces. The browse screen makes every connection itself; the painter's slots
// setCurrentGenreGroup(int), setGroup(FilterManager::Group), setCurrentRow(QModelIndex) and its
// signal updateIndex(QModelIndex) are connected when the painter has them.
//
// Thread: GUI thread only.
class ResultListFactory
{
public:
    // A new list over `model` (column 0), child of `parent`, with its painter installed.
    static QAbstractItemView *createView(int kind, QAbstractItemModel *model, QWidget *parent);
    // Whether the row shows its grouped episodes (unfolded).
    static bool isRowOpen(QAbstractItemView *view, const QModelIndex &index);
    // The bottom of the episode lines the painter drew last, 0 when it drew none.
    static int episodeLinesBottom(QAbstractItemDelegate *painter);
};

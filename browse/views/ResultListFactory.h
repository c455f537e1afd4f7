#pragma once

class QAbstractItemModel;
class QAbstractItemView;
class QWidget;

// Makes the result lists of the browse screen with their row painters: kind 0 stations,
// 1 broadcasts, 2 recordings, 3 cloud recordings, 4 podcasts (the numbering of the browse
// screen's views). The painter is the list's item delegate and follows the filter manager's
// group and genre; the list's entered() tells it the row under the mouse.
//
// Thread: GUI thread only.
class ResultListFactory
{
public:
    enum Kind { Stations = 0, Broadcasts = 1, Recordings = 2, Cloud = 3, Podcasts = 4 };

    // A new list of `kind` showing `model`, or null for an unknown kind.
    static QAbstractItemView *createView(int kind, QAbstractItemModel *model, QWidget *parent);
};

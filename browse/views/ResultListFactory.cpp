/*
 * Builds a list view for a kind, pairs it with a delegate that paints its rows, and wires the two
 * to each other and to the FilterManager. Recordings, cloud and broadcasts share one delegate
 * class. Two helpers let callers holding plain Qt base pointers read the fold state and the
 * painted episode area.
 */
#include "browse/views/ResultListFactory.h"

#include "browse/models/FilterManager.h"
#include "browse/views/BroadcastDelegate.h"
#include "browse/views/BroadcastView.h"
#include "browse/views/ChannelDelegate.h"
#include "browse/views/ChannelView.h"
#include "browse/views/CloudView.h"
#include "browse/views/PodcastsDelegate.h"
#include "browse/views/PodcastsView.h"
#include "browse/views/RecordingView.h"

QAbstractItemView *ResultListFactory::createView(
    int kind, QAbstractItemModel *model, QWidget *parent)
{
    AbstractListView *list = nullptr;
    switch (kind) {
    case Stations:
        list = new ChannelView(parent);
        // The list is the delegate's parent because setItemDelegate() takes no ownership; the
        // delegate is thus deleted with its list.
        list->setItemDelegate(new ChannelDelegate(list));
        break;
    case Broadcasts:
        list = new BroadcastView(parent);
        list->setItemDelegate(new BroadcastDelegate(list));
        break;
    case Recordings:
        list = new RecordingView(parent);
        list->setItemDelegate(new BroadcastDelegate(list));
        break;
    case Cloud:
        list = new CloudView(parent);
        list->setItemDelegate(new BroadcastDelegate(list));
        break;
    case Podcasts:
        list = new PodcastsView(parent);
        list->setItemDelegate(new PodcastsDelegate(list));
        break;
    default:
        // Leaves before anything is created or connected, so callers must check for null.
        return nullptr;
    }
    list->setModel(model);
    // Fetched after the switch has set the delegate, since the connections below need the painter.
    AbstractViewDelegate *painter = list->rowPainter();
    FilterManager *filters = FilterManager::instance();
    QObject::connect(filters, &FilterManager::genreChanged, painter,
        &AbstractViewDelegate::setCurrentGenreGroup);
    QObject::connect(
        filters, &FilterManager::groupChanged, painter, &AbstractViewDelegate::setGroup);
    QObject::connect(
        list, &QAbstractItemView::entered, painter, &AbstractViewDelegate::setCurrentRow);
    // The way back: the painter names an index and the view repaints that row. The overload is
    // spelled out to select the slot taking an index.
    QObject::connect(painter, &AbstractViewDelegate::updateIndex, list,
        qOverload<const QModelIndex &>(&QAbstractItemView::update));
    return list;
}

bool ResultListFactory::isRowOpen(QAbstractItemView *view, const QModelIndex &index)
{
    // The cast gives null for a null view or another view class, and the row then counts as
    // closed.
    auto *list = qobject_cast<AbstractListView *>(view);
    return list && index.isValid() && list->isOpen(index);
}

int ResultListFactory::episodeLinesBottom(QAbstractItemDelegate *painter)
{
    auto *rowPainter = qobject_cast<AbstractViewDelegate *>(painter);
    return rowPainter ? rowPainter->episodeLinesBottom : 0;
}

#include "browse/views/ResultListFactory.h"

#include <QListView>
#include <QStyledItemDelegate>

QAbstractItemView *ResultListFactory::createView(int, QAbstractItemModel *model, QWidget *parent)
{
    auto *view = new QListView(parent);
    view->setItemDelegate(new QStyledItemDelegate(view));
    view->setModel(model);
    view->setModelColumn(0);
    return view;
}

bool ResultListFactory::isRowOpen(QAbstractItemView *, const QModelIndex &)
{
    return false;
}

int ResultListFactory::episodeLinesBottom(QAbstractItemDelegate *)
{
    return 0;
}

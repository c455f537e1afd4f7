#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// One node of a filter tree. Its kind (`type`) and the negative ids beyond -1 are chosen by each
// filter model; `state` 1 or more marks a top-level node standing for a narrowed category, whose
// second column shows the show-all link.
//
// A node does not own its children: the model that builds the tree deletes the nodes it drops
// (AbstractFilterModel::clearTree), and only inside a model reset, so no view keeps a freed node.
//
// Thread: GUI thread, with its model.
class FilterItem : public QObject
{
    Q_OBJECT

public:
    FilterItem(FilterItem *parent, const QString &name, int type, int id, int state = 0);

    FilterItem *parentItem() const { return m_parent.data(); }
    // Moves the node under another parent; the caller moves it between the children lists.
    void setParentItem(FilterItem *parent) { m_parent = parent; }
    // The position of `child` among the children, -1 when it is none of them.
    int rowOf(const FilterItem *child) const;

    QString name;
    int type = 0;
    int id = -1;
    int state = 0;
    QList<FilterItem *> children;

private:
    QPointer<FilterItem> m_parent;
};

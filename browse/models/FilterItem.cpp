/*
 * Constructs tree nodes, which the caller must itself enter in the parent's children list, and
 * finds a child's row by pointer, not by id or name.
 */
#include "browse/models/FilterItem.h"

FilterItem::FilterItem(FilterItem *parent, const QString &name, int type, int id, int state)
    : QObject(nullptr)
    , name(name)
    , type(type)
    , id(id)
    , state(state)
    , m_parent(parent)
{
}

int FilterItem::rowOf(const FilterItem *child) const
{
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (children.at(i) == child)
            return int(i);
    }
    return -1;
}

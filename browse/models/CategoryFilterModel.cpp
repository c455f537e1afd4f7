/*
 * Runs a two-level tree whose top rows are either categories or the entries chosen in their place.
 * A click first rearranges the tree in applyClick(), then createWhere() builds the list select and
 * the tree select from the new state, and executeQuery() loads the current row's entries. An
 * item's state tells its depth: 0 for a category, 1 for a chosen or loaded entry, 2 for a
 * sub-genre. m_categories keeps the categories in row order even while they are out of the tree,
 * which is how a given-back entry finds its category again.
 */
#include "browse/models/CategoryFilterModel.h"

#include "browse/models/FilterItem.h"
#include "core/LogCategories.h"
#include "store/Database.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>

CategoryFilterModel::CategoryFilterModel(QObject *parent)
    : AbstractFilterModel(parent)
{
}

CategoryFilterModel::~CategoryFilterModel()
{
    // The base frees the tree; what stands outside it is freed here.
    QList<FilterItem *> outside;
    // A category that still stands at the top level belongs to the tree and would be freed twice
    // if it were taken along here.
    for (FilterItem *item : std::as_const(m_categories)) {
        if (root()->rowOf(item) < 0)
            outside << item;
    }
    if (m_savedMainGenre && root()->rowOf(m_savedMainGenre) < 0)
        outside << m_savedMainGenre;
    for (FilterItem *item : std::as_const(outside))
        deleteItem(item);
}

// Does not take the item out of its parent's list; callers do that themselves, or a dangling
// pointer stays in the tree.
void CategoryFilterModel::deleteItem(FilterItem *item)
{
    for (FilterItem *child : std::as_const(item->children))
        deleteItem(child);
    delete item;
}

void CategoryFilterModel::addCategory(const QString &name, int kind, bool atFront)
{
    FilterItem *item = appendItem(name, kind, -1, 0);
    if (atFront) {
        // The new item was appended to the top level, so it is moved to the front there as well as
        // in m_categories; both orders must agree for indexByType() to give a row.
        root()->children.removeLast();
        root()->children.prepend(item);
        m_categories.prepend(item);
    } else {
        m_categories << item;
    }
}

int CategoryFilterModel::indexByType(int kind) const
{
    for (qsizetype i = 0; i < m_categories.size(); ++i) {
        if (m_categories.at(i)->type == kind)
            return int(i);
    }
    return -1;
}

const FilterItem *CategoryFilterModel::chosen(int kind) const
{
    const FilterItem *item = topLevelItem(indexByType(kind));
    return item && item->state > 0 ? item : nullptr;
}

void CategoryFilterModel::dropEntries()
{
    for (FilterItem *top : root()->children) {
        const QList<FilterItem *> entries = top->children;
        top->children.clear();
        for (FilterItem *entry : entries)
            deleteItem(entry);
    }
}

void CategoryFilterModel::giveBackAll()
{
    dropEntries();
    // A copy, because root()->children is changed inside the loop.
    const QList<FilterItem *> top = root()->children;
    for (qsizetype i = 0; i < top.size(); ++i) {
        FilterItem *item = top.at(i);
        if (item->state <= 0)
            continue;
        const int position = indexByType(item->type);
        // Puts the category back even when a sub-genre was chosen; the main genre saved for that
        // case is freed below.
        root()->children[position] = m_categories.at(position);
        deleteItem(item);
    }
    if (m_savedMainGenre) {
        deleteItem(m_savedMainGenre);
        m_savedMainGenre = nullptr;
    }
}

void CategoryFilterModel::applyClick(const QModelIndex &index, FilterItem *item)
{
    const bool topLevel = item->parentItem() == root();
    const bool allCell = index.column() == 1 && item->state > 0;
    const int position = indexByType(item->type);
    if (index.column() == 0 || !topLevel) {
        // Choose.
        m_currentRow = position;
        if (topLevel)
            return;
        FilterItem *above = item->parentItem();
        // The chosen entry must leave its parent before dropEntries(), which would delete it with
        // its siblings.
        above->children.removeOne(item);
        dropEntries();
        // A state of 2 means a sub-genre, so the parent is the main genre standing at the top. It
        // is kept for the way back.
        if (item->state == 2)
            m_savedMainGenre = above;
        item->setParentItem(root());
        FilterItem *displaced = root()->children.at(position);
        root()->children[position] = item;
        // A displaced category stays in the category list, a displaced main genre is the one
        // just saved; a displaced chosen day or station (not reachable) would be freed.
        if (!m_categories.contains(displaced) && displaced != m_savedMainGenre)
            deleteItem(displaced);
    } else if (allCell && topLevel) {
        // Give back.
        dropEntries();
        // Giving back goes one step at a time: from a sub-genre to its main genre, and from there
        // to the category.
        if (item->state == 2 && m_savedMainGenre) {
            root()->children[position] = m_savedMainGenre;
            m_savedMainGenre = nullptr;
        } else {
            root()->children[position] = m_categories.at(position);
        }
        deleteItem(item);
    } else {
        m_currentRow = position;
    }
}

void CategoryFilterModel::clicked(const QModelIndex &index)
{
    // createWhere() and the methods it calls lock m_mutex again on this thread, so the mutex has
    // to be recursive.
    QMutexLocker lock(&m_mutex);
    const bool valid = index.isValid() && index.model() == this;
    FilterItem *item = valid ? static_cast<FilterItem *>(index.internalPointer()) : nullptr;
    if (valid) {
        const bool topLevel = !index.parent().isValid();
        // A click on the current row toggles between open and closed; a click on another row, or
        // on a second cell, opens.
        if (topLevel && index.column() != 1)
            m_currentOpen = index.row() == m_currentRow ? !m_currentOpen : true;
        else
            m_currentOpen = true;
        if (!item)
            return;
        const bool allCell = index.column() == 1 && item->state > 0;
        if (!allCell && !item->children.isEmpty()) {
            // An item with loaded entries only opens or closes; nothing is built.
            m_currentRow = index.row();
            Q_EMIT itemExpanded(index.siblingAtColumn(0));
            return;
        }
    }
    beginResetModel();
    if (item)
        applyClick(index, item);
    // Must come before executeQuery(), which runs the tree select built here.
    createWhere();
    if (const FilterItem *current = topLevelItem(m_currentRow)) {
        // Genre loads twice, main genres at state 0 and sub-genres at state 1; the other kinds
        // have nothing below a chosen entry.
        const bool loads = current->type == GenreKind ? current->state < 2 : current->state < 1;
        if (loads)
            executeQuery();
    }
    endResetModel();
    announceLayout();
}

void CategoryFilterModel::createWhere()
{
    createQueryListModel();
    QMutexLocker lock(&m_mutex);
    if (const FilterItem *current = topLevelItem(m_currentRow))
        createTreeSelect(current->type);
}

QString CategoryFilterModel::entryName(int, const QSqlQuery &row) const
{
    // A tree select that returns only an id column needs an override of this method.
    return row.value(1).toString();
}

void CategoryFilterModel::executeQuery()
{
    QMutexLocker lock(&m_mutex);
    FilterItem *parent = topLevelItem(m_currentRow);
    if (!parent)
        return;
    const QList<FilterItem *> old = parent->children;
    // Old entries go first, so an empty or failing tree select leaves the item without entries.
    parent->children.clear();
    for (FilterItem *entry : old)
        deleteItem(entry);
    if (m_treeSelect.isEmpty())
        return;
    QSqlQuery q(Database::instance()->connection());
    if (!q.exec(m_treeSelect)) {
        qCDebug(lcBrowse) << metaObject()->className() << "tree select failed"
                          << q.lastError().text();
        return;
    }
    while (q.next()) {
        // Day offsets come as real numbers; truncated toward zero.
        const int id = int(q.value(0).toDouble());
        // The entry inherits its parent's kind, which later leads a click to the right row, and
        // lies one state deeper: below a main genre of state 1 it gets 2.
        appendItem(entryName(parent->type, q), parent->type, id, parent->state + 1, parent);
    }
}

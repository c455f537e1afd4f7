/*
 * Carries a click, a search text or a rebuild through a one-level filter tree, with the current
 * row as the shared state. Subclasses supply the like clause and the selects, while update()
 * re-reads the tree and moves the row to wherever the chosen item ended up.
 */
#include "browse/models/FlatFilterModel.h"

#include "browse/models/FilterItem.h"
#include "core/LogCategories.h"
#include "store/Database.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>

FlatFilterModel::FlatFilterModel(QObject *parent)
    : AbstractFilterModel(parent)
{
}

void FlatFilterModel::clicked(const QModelIndex &index)
{
    if (m_invalidClickShowsAll && !index.isValid())
        m_dirty = true;
    m_currentRow = index.row() < 0 ? 0 : index.row();
    if (m_dirty)
        update();
    createQueryListModel();
    // The index is made anew from m_currentRow: update() may have moved the row, and a model reset
    // invalidates the index passed in.
    Q_EMIT itemExpanded(this->index(m_currentRow, 0));
}

void FlatFilterModel::setSearchString(const QString &text)
{
    m_searchString = text;
    createLike();
    createQueryListModel();
    update();
}

void FlatFilterModel::update()
{
    QMutexLocker lock(&m_mutex);
    const FilterItem *chosen = currentItem();
    // Copied out before the rebuild replaces the items. Without a current item, type -1 and id 0
    // match the first item with id 0, whatever its type.
    const int chosenType = chosen ? chosen->type : -1;
    const int chosenId = chosen ? chosen->id : 0;
    beginResetModel();
    executeQuery();
    for (int row = 0; row < rowCount(); ++row) {
        const FilterItem *item = topLevelItem(row);
        if (item->id == chosenId && (chosenType < 0 || item->type == chosenType)) {
            m_currentRow = row;
            break;
        }
    }
    endResetModel();
    announceLayout();
}

void FlatFilterModel::appendRows(const QString &select, int type)
{
    m_treeSelect = select;
    QSqlQuery q(Database::instance()->connection());
    if (!q.exec(select)) {
        qCDebug(lcBrowse) << metaObject()->className() << "tree select failed"
                          << q.lastError().text();
        return;
    }
    while (q.next())
        appendItem(q.value(1).toString(), type, q.value(0).toInt());
}

/*
 * Keeps a two-level filter tree for item views and passes typed search text on until a result-list
 * select is published. Text goes through setCurrentSearchString() and the debounce timer to
 * setSearchString(), which subclasses implement; they also build the select and hand it to
 * publishListSelect(), which emits it when needed. Rebuilds run inside a model reset with the
 * recursive mutex held, because the readers and helpers lock again when they call each other. The
 * constructor here creates only the root, so a subclass has to fill the tree itself.
 */
#include "browse/models/AbstractFilterModel.h"

#include "browse/models/BrowseScreenHooks.h"
#include "browse/models/FilterItem.h"
#include "widgets/Font.h"
#include "widgets/cResourceManager.h"

#include <QMutexLocker>

namespace
{

void deleteBranch(FilterItem *node)
{
    // Children go first, since the list that names them belongs to the node deleted last.
    for (FilterItem *child : std::as_const(node->children))
        deleteBranch(child);
    delete node;
}

} // namespace

AbstractFilterModel::AbstractFilterModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(new FilterItem(nullptr, QStringLiteral("Root"), 0, -1))
{
    m_debounce.setSingleShot(true);
    // Queued: the search is applied from the event loop, never from inside the typing.
    connect(&m_debounce, &QTimer::timeout, this, &AbstractFilterModel::slotDoUpdateSearchString,
        Qt::QueuedConnection);
}

AbstractFilterModel::~AbstractFilterModel()
{
    deleteBranch(m_root);
}

FilterItem *AbstractFilterModel::itemOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<FilterItem *>(index.internalPointer()) : m_root;
}

QModelIndex AbstractFilterModel::index(int row, int column, const QModelIndex &parent) const
{
    QMutexLocker lock(&m_mutex);
    // hasIndex() calls rowCount() and columnCount(), and rowCount() locks again, so a plain mutex
    // would deadlock here. It also turns row -1, the state with no current row, into an invalid
    // index.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    FilterItem *node = itemOf(parent);
    if (row >= node->children.size())
        return QModelIndex();
    return createIndex(row, column, node->children.at(row));
}

QModelIndex AbstractFilterModel::parent(const QModelIndex &index) const
{
    QMutexLocker lock(&m_mutex);
    if (!index.isValid())
        return QModelIndex();
    FilterItem *node = itemOf(index);
    FilterItem *above = node->parentItem();
    if (!above || above == m_root)
        return QModelIndex();
    // With two levels, a parent other than the root is itself a child of the root, so its row is
    // looked up there.
    const int row = m_root->rowOf(above);
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, above);
}

int AbstractFilterModel::rowCount(const QModelIndex &parent) const
{
    QMutexLocker lock(&m_mutex);
    if (parent.column() > 0)
        return 0;
    return int(itemOf(parent)->children.size());
}

int AbstractFilterModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant AbstractFilterModel::data(const QModelIndex &index, int role) const
{
    QMutexLocker lock(&m_mutex);
    if (!index.isValid())
        return QVariant();
    const FilterItem *node = itemOf(index);
    const bool topLevel = !index.parent().isValid();
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return node->name;
        if (topLevel && node->state >= 1)
            return tr("TEXT_FILTER_ALL");
        return QVariant();
    case Qt::FontRole: {
        // The row painter draws with the skin's font, handed over as a pointer.
        static const int registered = qRegisterMetaType<Font *>("Font *");
        Q_UNUSED(registered);
        const int fontId =
            index.column() == 1 ? ShowAllLinkFontId : (topLevel ? TopLevelFontId : SubItemFontId);
        Font *font = cResourceManager::instance()->GetFont(fontId);
        font->applyWeight();
        return QVariant::fromValue(font);
    }
    case Qt::AccessibleTextRole: {
        BrowseScreenHooks *hooks = BrowseScreenHooks::current();
        return hooks->navigationParentText() + hooks->navigationItemText() +
            QStringLiteral("Filter ") + data(index, Qt::DisplayRole).toString();
    }
    case IdRole:
        return node->id;
    default:
        return QVariant();
    }
}

void AbstractFilterModel::setCurrentSearchString(const QString &text)
{
    // Repeated text leaves a running timer alone, while new text restarts it: "a" and then "ab"
    // within 300 ms lead to one search, for "ab".
    if (text == m_pendingSearchString)
        return;
    m_debounce.stop();
    m_debounce.setInterval(m_backStep ? BackStepSearchDelayMs : SearchDelayMs);
    // The short delay serves one search only; the next typed text waits the full 300 ms again.
    m_backStep = false;
    m_pendingSearchString = text;
    m_debounce.start();
}

void AbstractFilterModel::slotDoUpdateSearchString()
{
    setSearchString(m_pendingSearchString);
}

void AbstractFilterModel::slotBack()
{
    if (m_searchString.isEmpty())
        return;
    // Set before the signal, since a directly connected receiver may call setCurrentSearchString()
    // at once. With "abc" applied, "ab" is announced; m_searchString itself is not shortened here.
    m_backStep = true;
    Q_EMIT searchStringChanged(m_searchString.chopped(1));
    Q_EMIT searchStringError();
}

void AbstractFilterModel::modelChanged()
{
    // The flag makes publishListSelect() emit even when the select has not changed, so a refresh
    // is not swallowed by the cache.
    m_dirty = true;
    clicked(index(m_currentRow, 0));
}

QString AbstractFilterModel::currentListModelSelect()
{
    if (m_listSelect.isEmpty())
        createQueryListModel();
    return m_listSelect;
}

void AbstractFilterModel::emptyResult()
{
    QTimer::singleShot(BackStepDelayMs, this, &AbstractFilterModel::slotBack);
}

void AbstractFilterModel::reset()
{
    QMutexLocker lock(&m_mutex);
    beginResetModel();
    endResetModel();
    announceLayout();
}

void AbstractFilterModel::announceLayout()
{
    Q_EMIT spanColumns();
    Q_EMIT itemExpanded(index(m_currentRow, 0));
}

FilterItem *AbstractFilterModel::topLevelItem(int row) const
{
    QMutexLocker lock(&m_mutex);
    if (row < 0 || row >= m_root->children.size())
        return nullptr;
    return m_root->children.at(row);
}

FilterItem *AbstractFilterModel::appendItem(
    const QString &name, int type, int id, int state, FilterItem *parent)
{
    FilterItem *above = parent ? parent : m_root;
    auto *node = new FilterItem(above, name, type, id, state);
    above->children << node;
    return node;
}

void AbstractFilterModel::clearTree()
{
    QMutexLocker lock(&m_mutex);
    // The nodes are detached from the root before they are deleted, so the root never lists a
    // freed node.
    const QList<FilterItem *> top = m_root->children;
    m_root->children.clear();
    for (FilterItem *node : top)
        deleteBranch(node);
}

void AbstractFilterModel::rebuildTree()
{
    QMutexLocker lock(&m_mutex);
    beginResetModel();
    executeQuery();
    endResetModel();
}

void AbstractFilterModel::update()
{
    QMutexLocker lock(&m_mutex);
    const FilterItem *chosen = topLevelItem(m_currentRow);
    // The id is copied because executeQuery() empties the tree and frees the node. If id 12 moves
    // from row 3 to row 1, m_currentRow becomes 1.
    const int chosenId = chosen ? chosen->id : 0;
    beginResetModel();
    executeQuery();
    for (qsizetype i = 0; i < m_root->children.size(); ++i) {
        if (m_root->children.at(i)->id == chosenId) {
            m_currentRow = int(i);
            break;
        }
    }
    endResetModel();
    announceLayout();
}

bool AbstractFilterModel::publishListSelect(const QString &select, const QString &suffix)
{
    QMutexLocker lock(&m_mutex);
    if (select == m_listSelect && !m_dirty)
        return false;
    // Flag and cache are updated before the signal, so a receiver that asks for the select gets
    // the new one. The comparison and the cache leave out the suffix.
    m_dirty = false;
    m_listSelect = select;
    Q_EMIT selectChanged(select + suffix);
    return true;
}

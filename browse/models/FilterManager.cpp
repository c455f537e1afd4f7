/*
 * Connects the filter tree view, one filter model per group, and the list that shows the chosen
 * select. setGroup makes a group's model on first use, keeps it in m_models and makes it current;
 * clicks and typed text go to that model, and its select comes back through selectChanged together
 * with the current group. Models of groups shown earlier stay connected, so the relaying slots
 * pass on only what the current model sends. Store changes either rebuild a model or only send its
 * select again. updateModel and slotRefreshListModel may be called from any thread, as they queue
 * themselves to the manager's own.
 */
#include "browse/models/FilterManager.h"

#include "browse/models/AbstractFilterModel.h"
#include "browse/models/BrowseScreenHooks.h"
#include "browse/models/FilterModelFactory.h"
#include "core/LogCategories.h"
#include "store/Database.h"
#include "widgets/ImageManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QItemSelectionModel>
#include <QMetaEnum>
#include <QMutex>
#include <QThread>
#include <QTreeView>

#include <algorithm>
#include <atomic>

namespace
{

// Read without the lock on every call of instance(); the mutex only keeps two threads from both
// creating the manager.
std::atomic<FilterManager *> g_instance {nullptr};
QBasicMutex g_instanceMutex;

bool onOwnThread(const QObject *object)
{
    return QThread::currentThread() == object->thread();
}

bool isOneOf(int group, std::initializer_list<int> groups)
{
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

} // namespace

FilterManager::FilterManager()
    : QObject(nullptr)
{
}

// The acquire load pairs with the release store, so a thread that sees the pointer also sees the
// finished object. The second check under the lock catches a manager made by another thread while
// this one waited.
FilterManager *FilterManager::instance()
{
    FilterManager *manager = g_instance.load(std::memory_order_acquire);
    if (manager)
        return manager;
    QMutexLocker lock(&g_instanceMutex);
    manager = g_instance.load(std::memory_order_relaxed);
    if (!manager) {
        manager = new FilterManager();
        // Row painters and refreshes run on the GUI thread; the first caller may be a writer
        // thread (the maintenance thread saving a planned copy).
        if (QCoreApplication::instance())
            manager->moveToThread(QCoreApplication::instance()->thread());
        // Published only after moveToThread, so no other caller gets a manager that still belongs
        // to the creating thread.
        g_instance.store(manager, std::memory_order_release);
        // A store made later is connected when the filter pane's view is set.
        if (Database *store = Database::existingInstance())
            manager->connectStore(store);
    }
    return manager;
}

AbstractFilterModel *FilterManager::model(Group group) const
{
    // Groups count from 1 and the array from 0, so group 5 is in slot 4. The result is also null
    // for a group whose model has not been made yet.
    return isGroup(group) ? m_models[group - 1] : nullptr;
}

void FilterManager::setView(QTreeView *view)
{
    m_view = view;
    if (view) {
        // The unique connection type keeps a repeated call with the same view from running
        // slotClicked twice per click.
        connect(view, &QTreeView::clicked, this,
            qOverload<const QModelIndex &>(&FilterManager::slotClicked), Qt::UniqueConnection);
        connect(view, &QTreeView::activated, this,
            qOverload<const QModelIndex &>(&FilterManager::slotClicked), Qt::UniqueConnection);
    }
    // Store and image manager are connected on the first call only, whatever view it is given.
    if (!m_sourcesConnected) {
        m_sourcesConnected = true;
        connectStore(Database::instance());
        connect(ImageManager::instance(), &ImageManager::imageLoaded, this,
            &FilterManager::slotImageLoaded);
    }
}

void FilterManager::connectStore(Database *store)
{
    // At most one store is connected: the same one is left alone, and a different one replaces the
    // earlier connection.
    if (m_store == store)
        return;
    disconnect(m_storeConnection);
    m_store = store;
    // With this as the context object, a signal sent from another thread runs the lambda in the
    // manager's thread.
    m_storeConnection =
        connect(store, &Database::listsChanged, this, [this](Database::Lists lists) {
            switch (lists) {
            case Database::Lists::Shown:
                updateModel();
                break;
            case Database::Lists::ShownRows:
                slotRefreshListModel();
                break;
            case Database::Lists::WishLists:
                updateModel(WishListBroadcastGroup);
                break;
            }
        });
}

// Called once per model, right after setGroup creates it; a second call would double every signal.
void FilterManager::connectModel(AbstractFilterModel *model, Group group)
{
    connect(model, &AbstractFilterModel::selectChanged, this, &FilterManager::slotSelectChanged);
    connect(model, &AbstractFilterModel::searchStringChanged, this,
        &FilterManager::slotSearchStringChanged);
    connect(model, &AbstractFilterModel::searchStringError, this,
        &FilterManager::slotSearchStringError);
    connect(model, &AbstractFilterModel::itemExpanded, this, &FilterManager::slotItemExpanded);
    connect(model, &AbstractFilterModel::spanColumns, this,
        qOverload<>(&FilterManager::slotSpanColumn));
    // The top-stations model tells the row painters which genre's places to show.
    if (group == TopChannelGroup && model->metaObject()->indexOfSignal("genreChanged(int)") >= 0)
        connect(model, SIGNAL(genreChanged(int)), this, SIGNAL(genreChanged(int)));
}

// Shows a group's filter tree and sends its list select. The order matters: the model must be
// current and set on the view before rows are spanned or expanded, since both helpers work on
// m_currentModel through the view.
void FilterManager::setGroup(Group group)
{
    if (!m_view)
        return;
    m_currentGroup = group;
    Q_EMIT groupChanged(group);

    if (isGroup(group)) {
        // A reference into m_models, so the model created below is kept there and found again the
        // next time the group is shown.
        AbstractFilterModel *&slot = m_models[group - 1];
        if (!slot) {
            slot = FilterModelFactory::create(group);
            if (slot)
                connectModel(slot, group);
        }
        m_currentModel = slot;
        if (slot && isOneOf(group, {1, 2, 8, 9, 12, 13, 20, 23})) {
            // These lists open with nothing chosen.
            slot->setCurrentRow(-1);
            if (group == SearchChannelGroup || group == SkinDependSearchChannelGroup)
                slot->closeCategory();
        }
        if (isOneOf(group, {8, 9, 10, 11, 12, 13, 20, 22})) {
            qCDebug(lcBrowse).noquote() << QString(49, QLatin1Char(' ')) +
                    QString::fromLatin1(QMetaEnum::fromType<Group>().valueToKey(group));
        }
    }

    AbstractFilterModel *model = m_currentModel;
    // A group without a model of its own shows an empty filter tree. The view makes a new
    // selection model for every model it is given and leaves the old one to its owner.
    QItemSelectionModel *previousSelection = m_view->selectionModel();
    m_view->setModel(model);
    // Setting the model the view already has keeps the selection model as it is; the comparison
    // stops the one still in use from being deleted.
    if (previousSelection && previousSelection != m_view->selectionModel())
        previousSelection->deleteLater();
    if (!model)
        return;
    slotSpanColumn();
    expandItem(model->index(model->currentRow(), 0));
    Q_EMIT searchStringChanged(model->pendingSearchString());
    // The cached select first, so the list shows at once; then the fresh one after the rebuild.
    Q_EMIT selectChanged(model->currentListModelSelect(), m_currentGroup);
    model->modelChanged();
}

void FilterManager::updateModel(Group group)
{
    // From another thread the call is posted to the manager's thread, where it enters again and
    // passes this check.
    if (!onOwnThread(this)) {
        QMetaObject::invokeMethod(
            this, [this, group] { updateModel(group); }, Qt::QueuedConnection);
        return;
    }
    // The skin-dependent lists are rebuilt only when they are shown.
    if (!isGroup(group) || isOneOf(group, {2, 9, 13, 20}))
        return;
    // A group never shown has no model and needs no update; setGroup calls modelChanged itself
    // when it opens one.
    if (AbstractFilterModel *target = m_models[group - 1])
        target->modelChanged();
}

void FilterManager::updateModel()
{
    // The queued form needs qOverload because updateModel also exists with a group argument.
    if (!onOwnThread(this)) {
        QMetaObject::invokeMethod(
            this, qOverload<>(&FilterManager::updateModel), Qt::QueuedConnection);
        return;
    }
    Q_EMIT modelUpdateRequested();
    if (m_currentModel)
        m_currentModel->modelChanged();
}

void FilterManager::slotLineEditTextChanged(const QString &text)
{
    if (m_currentModel)
        m_currentModel->setCurrentSearchString(text);
}

// A click has three outcomes: an open row is closed and the choice cleared, a closed row with
// children is opened without filtering, and a row without children is handed to the model as the
// choice.
void FilterManager::slotClicked(const QModelIndex &index)
{
    if (!m_view || !m_currentModel)
        return;
    if (isOneOf(m_currentGroup, {1, 19, 20, 8, 9, 12, 23}) &&
        m_currentModel == model(m_currentGroup))
        m_view->clearSelection();
    if (m_view->isExpanded(index)) {
        // Closing a category clears the choice.
        m_view->collapse(index);
        m_currentModel->setCurrentRow(-1);
        return;
    }
    // Asking for child 0 tells whether the row has children. isValid has to come first because an
    // invalid index has no model; such an index, as sent by the overload without arguments, goes
    // on to the model's clicked.
    if (index.isValid() && index.model()->index(0, 0, index).isValid()) {
        // Opening a category does not filter yet.
        m_view->collapseAll();
        m_view->expand(index);
        return;
    }
    BrowseScreenHooks::current()->hideLeereListPopup();
    m_currentModel->clicked(index);
}

void FilterManager::slotClicked()
{
    slotClicked(QModelIndex());
}

// Picks the hint for an empty list, but only when the group is the one shown. The model's
// emptyResult runs first, and a search text still pending after it ends the method without a hint.
void FilterManager::slotEmptyResult(FilterManager::Group group)
{
    if (!isGroup(group))
        return;
    AbstractFilterModel *shown = m_models[group - 1];
    if (!shown || shown != m_currentModel)
        return;
    shown->emptyResult();
    // An empty result of a search shows no hint: the search text is taken back instead.
    if (!shown->pendingSearchString().isEmpty())
        return;
    BrowseScreenHooks *hooks = BrowseScreenHooks::current();
    bool notice = false;
    switch (group) {
    case MyBroadcastGroup:
    case NowRunningBroadcastGroup:
        notice = hooks->hasProgrammDefined();
        break;
    case WishListBroadcastGroup:
        // The wish-list tree always holds its show-all item; a second row is a wish list.
        notice = shown->rowCount() >= 2;
        break;
    case ProgramTipBroadcastGroup:
    case CloudRecordingGroup:
    case CloudPlannedRecordingGroup:
    case SearchPodcastsGroup:
    case WebsearchBroadcastGroup:
        notice = true;
        break;
    case NewRecordingGroup:
        notice = hooks->hasRecordings();
        break;
    // Row 0 of the planned recordings leads to the first help, any other row to the empty-list
    // notice.
    case PlannedRecordingGroup:
        notice = shown->currentRow() != 0;
        break;
    default:
        notice = false;
        break;
    }
    if (notice) {
        qCDebug(lcBrowse) << "leere liste";
        hooks->showLeereListPopup(group);
    } else {
        qCDebug(lcBrowse) << "first help";
        hooks->showFirstHelp(group);
    }
}

// Walks the tree depth first: each row's children are handled before the row itself, and a row
// without children ends the descent because its row count is 0.
void FilterManager::slotSpanColumn(const QModelIndex &parent)
{
    if (!m_view || !m_currentModel)
        return;
    const int rows = m_currentModel->rowCount(parent);
    for (int i = 0; i < rows; ++i) {
        slotSpanColumn(m_currentModel->index(i, 0, parent));
        // A row without a second-column text (no show-all link) lets its name use both columns.
        const bool secondColumnText =
            m_currentModel->index(i, 1, parent).data(Qt::DisplayRole).isValid();
        m_view->setFirstColumnSpanned(i, parent, !secondColumnText);
    }
}

void FilterManager::slotSpanColumn()
{
    slotSpanColumn(QModelIndex());
}

void FilterManager::slotDataChanged()
{
    if (m_currentModel) {
        if (m_currentGroup == WebsearchBroadcastGroup)
            m_currentModel->resetFilter();
        m_currentModel->reset();
    }
    Q_EMIT searchStringChanged(QString());
}

// Sends the current select again so that the list reads its rows anew; unlike updateModel it does
// not call modelChanged.
void FilterManager::slotRefreshListModel()
{
    if (!onOwnThread(this)) {
        QMetaObject::invokeMethod(this, &FilterManager::slotRefreshListModel, Qt::QueuedConnection);
        return;
    }
    Q_EMIT listRefreshRequested();
    if (m_currentModel)
        Q_EMIT selectChanged(m_currentModel->currentListModelSelect(), m_currentGroup);
}

void FilterManager::slotImageLoaded(const QString &logoUrl)
{
    Q_EMIT imageLoaded(logoUrl, m_currentGroup);
}

// sender() is set only while a slot runs because of a signal, so a relaying slot that is called
// directly passes nothing on.
bool FilterManager::fromCurrentModel() const
{
    return m_currentModel && sender() == m_currentModel;
}

void FilterManager::slotSearchStringChanged(const QString &text)
{
    if (fromCurrentModel())
        Q_EMIT searchStringChanged(text);
}

void FilterManager::slotSelectChanged(const QString &newSelect)
{
    if (fromCurrentModel())
        Q_EMIT selectChanged(newSelect, m_currentGroup);
}

void FilterManager::slotSearchStringError()
{
    if (fromCurrentModel())
        Q_EMIT searchStringError();
}

void FilterManager::slotItemExpanded(const QModelIndex &index)
{
    // A signal of a model that is not shown names rows of another tree.
    if (sender() && sender() != m_currentModel)
        return;
    expandItem(index);
}

// Toggles a row and leaves all others closed, then sets the highlight by group.
void FilterManager::expandItem(const QModelIndex &index)
{
    if (!m_view || !m_currentModel)
        return;
    // Read before collapseAll, which would make every row look closed: a row that was open has to
    // stay closed afterwards.
    const bool wasExpanded = m_view->isExpanded(index);
    m_view->collapseAll();
    if (!wasExpanded)
        m_view->expand(index);
    // The first set of groups marks the row as current and selected, the second clears any
    // highlight. Groups 2, 9, 13 and 20 are in neither, so their selection is left as it is.
    if (isOneOf(m_currentGroup, {3, 4, 5, 6, 7, 10, 11, 14, 15, 16, 17, 18, 21, 22})) {
        if (QItemSelectionModel *selection = m_view->selectionModel()) {
            m_view->setCurrentIndex(index);
            selection->select(index, QItemSelectionModel::Select);
        }
    } else if (isOneOf(m_currentGroup, {1, 8, 12, 19, 23})) {
        m_view->setCurrentIndex(QModelIndex());
        m_view->clearSelection();
    }
    // An invalid index has no data, so the id sent for it is 0.
    if (m_currentGroup == WishListBroadcastGroup)
        Q_EMIT currentWishListIndexChanged(index.data(AbstractFilterModel::IdRole).toInt());
}

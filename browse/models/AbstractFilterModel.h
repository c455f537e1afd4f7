#pragma once

#include <QAbstractItemModel>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>

class FilterItem;

// The base of every filter model of the browse panel: a two-column tree of categories (genres,
// days, stations, wish lists ...) and the search text, turned into the select of the result list
// (ListModelSelect). Each index carries its FilterItem; both columns of a row carry the same node,
// and the tree has at most two levels below the root.
//
// The member protocol: the constructor builds the tree (executeQuery) and sets the first current
// row; clicked() takes a row and emits the list select; setSearchString() applies a search text
// (reached debounced through setCurrentSearchString); createQueryListModel() builds the select and
// emits it when it changed or the model was marked dirty (modelChanged). An empty result takes
// back one search character after the other (emptyResult, slotBack) until the list has rows.
//
// Search words enter the selects only through SqlText.
//
// Thread: GUI thread only. The recursive mutex is held by every tree read and rebuild: views read
// the model again from inside the reset that a rebuild makes. Nodes are deleted only between
// beginResetModel() and endResetModel().
class AbstractFilterModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int IdRole = 32;
    // Debounce of the search line, and the shorter one after a back-step.
    static constexpr int SearchDelayMs = 300;
    static constexpr int BackStepSearchDelayMs = 5;
    // Delay from an empty result to taking back a character.
    static constexpr int BackStepDelayMs = 10;
    // The skin fonts of the filter tree.
    static constexpr int TopLevelFontId = 28;
    static constexpr int SubItemFontId = 29;
    static constexpr int ShowAllLinkFontId = 30;

    explicit AbstractFilterModel(QObject *parent = nullptr);
    ~AbstractFilterModel() override;

    QModelIndex index(
        int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The debounced entry of the search line.
    void setCurrentSearchString(const QString &text);
    // Every refresh from outside: marks the model dirty and runs clicked() on the current row.
    void modelChanged();
    // The cached list select, built first when there is none.
    QString currentListModelSelect();
    // The list came back empty: 10 ms later one character of the search text is taken back.
    void emptyResult();

    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row) { m_currentRow = row; }
    // The text typed last, waiting for (or past) the debounce.
    QString pendingSearchString() const { return m_pendingSearchString; }
    // The search text applied to the selects.
    QString searchString() const { return m_searchString; }
    QString likeClause() const { return m_likeClause; }
    QString treeSelect() const { return m_treeSelect; }

    // What a group switch asks of some members; the others have nothing to do. The station search
    // forgets its opened category; the broadcast web search forgets its chosen filter.
    virtual void closeCategory() { }
    // A select of no rows: what a list without its skin select runs instead of broken SQL.
    static QString emptySelect() { return QStringLiteral("select 0 as id where 0"); }
    virtual void resetFilter() { }

public Q_SLOTS:
    virtual void clicked(const QModelIndex &index) = 0;
    // The views read the tree anew; then the rows are laid out and the current row opened.
    virtual void reset();
    virtual void setSearchString(const QString &text) = 0;
    virtual void createQueryListModel() = 0;
    void slotDoUpdateSearchString();
    void slotBack();

Q_SIGNALS:
    void selectChanged(const QString &newSelect);
    void itemExpanded(const QModelIndex &index);
    void searchStringChanged(const QString &text);
    void spanColumns();
    void searchStringError();

protected:
    FilterItem *root() const { return m_root; }
    // The top-level node at `row`, null when there is none.
    FilterItem *topLevelItem(int row) const;
    // Appends a new node under `parent` (the root when null) and returns it.
    FilterItem *appendItem(
        const QString &name, int type, int id, int state = 0, FilterItem *parent = nullptr);
    // Deletes every node below the root. Only between beginResetModel() and endResetModel().
    void clearTree();
    // Builds the tree inside a model reset (constructors; no signals beyond the reset's).
    void rebuildTree();
    // Empties the tree and fills it again from the member's tree select. Called inside a reset.
    virtual void executeQuery() = 0;
    // Rebuilds the tree and finds the current item again by its id (else the row keeps its
    // number); then the rows are laid out and the current row opened.
    virtual void update();
    // Caches `select` and emits it, followed by `suffix`, when it differs from the cached one or
    // the model is dirty; clears the dirty flag then. Returns whether it was emitted.
    bool publishListSelect(const QString &select, const QString &suffix = QString());

    // Tells the views which rows span both columns and which row is open.
    void announceLayout();

    mutable QRecursiveMutex m_mutex;
    QString m_likeClause;
    QString m_searchString;
    QString m_treeSelect;
    QString m_listSelect;
    int m_currentRow = -1;
    bool m_dirty = false;

private:
    FilterItem *itemOf(const QModelIndex &index) const;

    FilterItem *m_root = nullptr;
    QTimer m_debounce;
    QString m_pendingSearchString;
    bool m_backStep = false;
};

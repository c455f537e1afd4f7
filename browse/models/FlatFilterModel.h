#pragma once

#include "browse/models/AbstractFilterModel.h"

// The filter models whose tree is one flat list under the root: a show-all item, then the
// categories a tree select finds. They share one protocol: a click makes its row current (a
// negative row the first), rebuilds the tree when the model is dirty and emits the list select;
// a search text narrows the list first and the tree after; a rebuild finds the current item
// again by its kind and id together (a user category and a genre may share an id), else the row
// keeps its number, and a row left past the end of the tree stands for the show-all item.
//
// Thread: GUI thread only.
class FlatFilterModel : public AbstractFilterModel
{
    Q_OBJECT

public:
    explicit FlatFilterModel(QObject *parent = nullptr);

public Q_SLOTS:
    void clicked(const QModelIndex &index) override;
    void setSearchString(const QString &text) override;

protected:
    void update() override;
    // The search text becomes the like clause.
    virtual void createLike() = 0;
    // The item at the current row, null for none (the show-all item's stand-in).
    const FilterItem *currentItem() const { return topLevelItem(m_currentRow); }
    // Runs `select` and appends one item of `type` per row (id column 0, name column 1).
    void appendRows(const QString &select, int type);

    // Whether a click without an index (a refresh from outside) makes the show-all item
    // current and re-reads the tree, rather than keeping the first row without re-reading.
    bool m_invalidClickShowsAll = false;
};

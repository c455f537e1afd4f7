#pragma once

#include "browse/models/AbstractFilterModel.h"

class QSqlQuery;

// The filter trees whose top level holds categories (genre, day or language, station): opening
// a category loads its entries, choosing an entry puts it in its category's place at the top
// (its second cell, "all", gives the category back), and a chosen main genre lists its
// sub-genres, of which a chosen one takes the main genre's place in turn. Broadcast lists and
// the podcast search share this; each member supplies its selects.
//
// Every category keeps its position at the top level, so a kind's position is its row.
// Categories and a displaced main genre stay owned by the model while out of the tree.
//
// Thread: GUI thread only.
class CategoryFilterModel : public AbstractFilterModel
{
    Q_OBJECT

public:
    enum Kind { GenreKind = 0, SecondKind = 1, StationKind = 2 };

    ~CategoryFilterModel() override;

    // The position of the first category of `kind`, -1 when the model has none.
    int indexByType(int kind) const;

public Q_SLOTS:
    void clicked(const QModelIndex &index) override;

protected:
    explicit CategoryFilterModel(QObject *parent = nullptr);

    // Appends a category to the end of the top level, or inserts it at the front.
    void addCategory(const QString &name, int kind, bool atFront = false);
    // The chosen entry of `kind` (state above 0), null while its category stands there.
    const FilterItem *chosen(int kind) const;
    // Builds the list select and emits it (createQueryListModel), then the tree select of the
    // current category.
    void createWhere();
    void executeQuery() override;
    // Sets the tree select of the current top-level item's kind.
    virtual void createTreeSelect(int kind) = 0;
    // The name of an entry loaded for `kind` from its tree select's row.
    virtual QString entryName(int kind, const QSqlQuery &row) const;
    // Drops the loaded entries of every top-level item (inside a model reset).
    void dropEntries();
    // Gives back every chosen entry and forgets the saved main genre (inside a model reset).
    void giveBackAll();

    bool m_currentOpen = false;

private:
    void deleteItem(FilterItem *item);
    // Chooses, gives back or makes current, inside a model reset.
    void applyClick(const QModelIndex &index, FilterItem *item);

    QList<FilterItem *> m_categories;
    FilterItem *m_savedMainGenre = nullptr;
};

#pragma once

#include "browse/models/FlatFilterModel.h"

// The common part of the recording lists (local recordings, new ones, planned ones, finished
// and planned cloud recordings): a flat tree of categories over the recordings of the list's
// status set, and a list of one row per repeating-recording rule (a series) or per recording
// made by no rule, with the rule's recordings as the row's episodes.
//
// A row's group is the negated rule id or the recording's own id, so a recording whose id
// equals a rule's id never merges into that rule's row; the row is named by the newest (or, in
// lists ordered oldest first, the earliest) recording of its group.
//
// Thread: GUI thread only.
class RecordingFilterModel : public FlatFilterModel
{
    Q_OBJECT

public:
    // One row per recording of the list as filtered now (no grouping), newest first: what a
    // bulk-delete panel offers.
    QString ungroupedSelect() const;

public Q_SLOTS:
    void createQueryListModel() override;

protected:
    enum Order { NewestFirst, OldestFirst };

    RecordingFilterModel(const QString &table, const QString &groupTable, Order rowOrder,
        bool orderedEpisodes, QObject *parent);

    // The status condition of the list (on alias ps1).
    virtual QString statusCondition() const = 0;
    // The condition of a category item of type 1 or 2, empty for none.
    virtual QString categoryCondition(const FilterItem *item) const;
    // Whether every build emits, also an unchanged one.
    virtual bool emitsAlways() const { return false; }

    void createLike() override;
    // The status condition followed by the search words (for the tree selects).
    QString matchingRows() const;
    // Appends the top-level broadcast genres of the matching recordings as items of `type`.
    void appendGenres(int type);
    // The genre `id` with its sub-genres.
    static QString genreCondition(int id);
    QString table() const { return m_table; }

private:
    // The where part of both selects: status, category and search words.
    QString wherePart() const;

    QString m_table;
    QString m_groupTable;
    Order m_rowOrder;
    bool m_orderedEpisodes;
};

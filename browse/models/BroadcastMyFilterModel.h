#pragma once

#include "browse/models/BroadcastAbstractFilterModel.h"

// The own broadcasts (group 8): planned recordings, recordings running now and the guide
// broadcasts found by a wish list, one row per recording series (earliest first), its episodes
// the series' members of the list. A broadcast of no series is its own row; series are keyed by
// their negated rule id, so a broadcast id never merges into a rule's row.
//
// Thread: GUI thread only.
class BroadcastMyFilterModel : public BroadcastAbstractFilterModel
{
    Q_OBJECT

public:
    explicit BroadcastMyFilterModel(QObject *parent = nullptr);

    // The base of the list: the select's derived table is left open (conditions follow).
    virtual QString getListSelectString() const;

public Q_SLOTS:
    void createQueryListModel() override;

protected:
    void createQueryGenre() override;
    void createQueryDay() override;
    // Day and station choices, for the genre list.
    QString dayAndStation() const;
};

#pragma once

#include "browse/models/FlatFilterModel.h"

// The own broadcasts on air now (group 10): planned or running recordings, members of a
// recording series and wish-list hits not yet recorded, by broadcast genre. What is on air is
// read when a select runs.
//
// Thread: GUI thread only.
class BroadcastNowRunningFilterModel : public FlatFilterModel
{
    Q_OBJECT

public:
    explicit BroadcastNowRunningFilterModel(QObject *parent = nullptr);

    // The like clause of the guide's short lists: names, headline, genre, station, category.
    static QString shortLikeClause(const QString &searchText);

public Q_SLOTS:
    void createQueryListModel() override;

protected:
    void executeQuery() override;
    void createLike() override;
};

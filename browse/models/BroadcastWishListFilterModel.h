#pragma once

#include "browse/models/FlatFilterModel.h"

// The wish lists (group 11) and the guide broadcasts they found that are not recorded yet. A
// wish list is offered while it has such a hit (on a station with a stream of format 3, matching
// the search); its item is named keyword + genre (hits).
//
// Thread: GUI thread only.
class BroadcastWishListFilterModel : public FlatFilterModel
{
    Q_OBJECT

public:
    explicit BroadcastWishListFilterModel(QObject *parent = nullptr);

public Q_SLOTS:
    void createQueryListModel() override;

protected:
    void executeQuery() override;
    void createLike() override;
};

#pragma once

#include "browse/models/FlatFilterModel.h"

// The subscribed podcasts (group 22): all, the own ones, a user category or a main genre. The
// current item is found again by its kind and id together.
//
// Thread: GUI thread only.
class PodcastMyFilterModel : public FlatFilterModel
{
    Q_OBJECT

public:
    explicit PodcastMyFilterModel(QObject *parent = nullptr);

public Q_SLOTS:
    void createQueryListModel() override;

protected:
    void executeQuery() override;
    void createLike() override;
};

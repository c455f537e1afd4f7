#pragma once

#include "browse/models/FlatFilterModel.h"

// The podcast chart (group 21): at most 100 places of the chart over all genres or of one main
// genre, narrowed by the search words before the limit.
//
// Thread: GUI thread only.
class PodcastTopFilterModel : public FlatFilterModel
{
    Q_OBJECT

public:
    static constexpr int ListLimit = 100;

    explicit PodcastTopFilterModel(QObject *parent = nullptr);

public Q_SLOTS:
    void createQueryListModel() override;

protected:
    void executeQuery() override;
    void createLike() override;
};

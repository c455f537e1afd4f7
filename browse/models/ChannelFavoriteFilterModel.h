#pragma once

#include "browse/models/FlatFilterModel.h"

// The favourite stations with the user's own stations (group 3): all of them, one of the user's
// categories, the own stations alone, or a main genre. Own stations carry their id + 1000000.
//
// Thread: GUI thread only.
class ChannelFavoriteFilterModel : public FlatFilterModel
{
    Q_OBJECT

public:
    // The ids of own stations in the lists start above this.
    static constexpr int OwnStationIdOffset = 1000000;

    explicit ChannelFavoriteFilterModel(QObject *parent = nullptr);

public Q_SLOTS:
    void createQueryListModel() override;

protected:
    void executeQuery() override;
    void createLike() override;
    // "and channel_id in ( <matching catalogue stations> ) ", or empty without search words.
    QString searchRestriction() const;
};

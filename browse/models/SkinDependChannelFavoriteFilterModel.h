#pragma once

#include "browse/models/ChannelFavoriteFilterModel.h"

// The skin edition's fixed station list (group 4), in the skin's order, by main genre. Without a
// skin select the list is empty and no broken select runs.
//
// Thread: GUI thread only.
class SkinDependChannelFavoriteFilterModel : public ChannelFavoriteFilterModel
{
    Q_OBJECT

public:
    explicit SkinDependChannelFavoriteFilterModel(QObject *parent = nullptr);

public Q_SLOTS:
    void createQueryListModel() override;

protected:
    void executeQuery() override;
};

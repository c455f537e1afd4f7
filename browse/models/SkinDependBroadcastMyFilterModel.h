#pragma once

#include "browse/models/BroadcastMyFilterModel.h"

// The own broadcasts over the skin edition's select (group 9), with a station category in front
// when the skin's "channel_list" names two or more stations.
//
// Thread: GUI thread only.
class SkinDependBroadcastMyFilterModel : public BroadcastMyFilterModel
{
    Q_OBJECT

public:
    explicit SkinDependBroadcastMyFilterModel(QObject *parent = nullptr);

    QString getListSelectString() const override;

protected:
    void createQueryStation() override;
};

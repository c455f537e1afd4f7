#pragma once

#include "browse/models/ChannelSearchFilterModel.h"

// The station search over the stations of the skin's navigation entry for group 2. Without a
// skin select the list stays empty and no broken select runs.
//
// Thread: GUI thread only.
class SkinDependChannelSearchFilterModel : public ChannelSearchFilterModel
{
    Q_OBJECT

public:
    explicit SkinDependChannelSearchFilterModel(QObject *parent = nullptr);

    QString getListSelectString() const override;
};

#pragma once

#include "browse/models/BroadcastProgramTipFilterModel.h"

// The programme tips over the skin edition's select (group 13); without one the list is empty.
//
// Thread: GUI thread only.
class SkinDependBroadcastProgramTipFilterModel : public BroadcastProgramTipFilterModel
{
    Q_OBJECT

public:
    explicit SkinDependBroadcastProgramTipFilterModel(QObject *parent = nullptr);

    QString getListSelectString() const override;
};

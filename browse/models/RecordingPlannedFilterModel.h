#pragma once

#include "browse/models/RecordingFilterModel.h"

// The planned local recordings (group 16) by broadcast genre; rows earliest first.
//
// Thread: GUI thread only.
class RecordingPlannedFilterModel : public RecordingFilterModel
{
    Q_OBJECT

public:
    explicit RecordingPlannedFilterModel(QObject *parent = nullptr);

protected:
    void executeQuery() override;
    QString statusCondition() const override;
};

#pragma once

#include "browse/models/RecordingFilterModel.h"

// The cloud recordings planned or being recorded (group 18) by broadcast genre; rows earliest
// first.
//
// Thread: GUI thread only.
class RecordingCloudPlannedFilterModel : public RecordingFilterModel
{
    Q_OBJECT

public:
    explicit RecordingCloudPlannedFilterModel(QObject *parent = nullptr);

protected:
    void executeQuery() override;
    QString statusCondition() const override;
};

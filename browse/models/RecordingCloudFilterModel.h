#pragma once

#include "browse/models/RecordingFilterModel.h"

// The finished cloud recordings (group 17) by broadcast genre; rows newest first.
//
// Thread: GUI thread only.
class RecordingCloudFilterModel : public RecordingFilterModel
{
    Q_OBJECT

public:
    explicit RecordingCloudFilterModel(QObject *parent = nullptr);

protected:
    void executeQuery() override;
    QString statusCondition() const override;
};

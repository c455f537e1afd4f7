#pragma once

#include "browse/models/RecordingFilterModel.h"

// The local recordings finished or being recorded (group 14), by the user categories given to
// the recordings and by broadcast genre; rows newest first.
//
// Thread: GUI thread only.
class RecordingMyFilterModel : public RecordingFilterModel
{
    Q_OBJECT

public:
    explicit RecordingMyFilterModel(QObject *parent = nullptr);

public Q_SLOTS:

protected:
    void executeQuery() override;
    QString statusCondition() const override;
    QString categoryCondition(const FilterItem *item) const override;
    bool emitsAlways() const override { return true; }
};

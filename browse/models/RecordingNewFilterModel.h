#pragma once

#include "browse/models/RecordingFilterModel.h"

// The local recordings not heard yet (group 15), by the user categories of their stations and
// by broadcast genre; rows newest first.
//
// Thread: GUI thread only.
class RecordingNewFilterModel : public RecordingFilterModel
{
    Q_OBJECT

public:
    explicit RecordingNewFilterModel(QObject *parent = nullptr);

protected:
    void executeQuery() override;
    QString statusCondition() const override;
    QString categoryCondition(const FilterItem *item) const override;
};

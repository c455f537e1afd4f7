#pragma once

#include "browse/models/BroadcastProgramTipFilterModel.h"

// The result of the last broadcast search on the service (group 23), by genre and day. Its rows
// are copies outside the guide, so they have no episodes. A new result gives every chosen entry
// back (resetFilter).
//
// Thread: GUI thread only.
class BroadcastWebsearchFilterModel : public BroadcastProgramTipFilterModel
{
    Q_OBJECT

public:
    explicit BroadcastWebsearchFilterModel(QObject *parent = nullptr);

    // The chosen genre's id, -1 while the genre category stands there.
    int getCurrentGenre() const;
    void resetFilter() override;

protected:
    void createLike() override;
    QString table() const override;
    QString rowCondition() const override;
    QString episodeSelect() const override;
};

#pragma once

#include "browse/models/BroadcastAbstractFilterModel.h"

// The programme tips (group 12): guide broadcasts the service marks as tips, planned or
// recording ones included, every tip its own row, by genre and day. The trees count every tip;
// the list keeps those whose station has a stream of format 3.
//
// Thread: GUI thread only.
class BroadcastProgramTipFilterModel : public BroadcastAbstractFilterModel
{
    Q_OBJECT

public:
    explicit BroadcastProgramTipFilterModel(QObject *parent = nullptr);

    // The closed base select of the list; conditions beginning with " and " follow.
    virtual QString getListSelectString() const;

public Q_SLOTS:
    void createQueryListModel() override;

protected:
    void createQueryGenre() override;
    void createQueryDay() override;

    // The table the rows come from, and what every row of the trees must be.
    virtual QString table() const;
    virtual QString rowCondition() const;
    // The episodes of a row (one "?").
    virtual QString episodeSelect() const;
    // The chosen genre and day with the search words, as appended to the list select.
    QString conditions() const;
};

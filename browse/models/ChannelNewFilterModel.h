#pragma once

#include "browse/models/FlatFilterModel.h"

// The 50 catalogue stations changed last (group 7), newest first, by the main genres of their
// sub-genres.
//
// Thread: GUI thread only.
class ChannelNewFilterModel : public FlatFilterModel
{
    Q_OBJECT

public:
    static constexpr int ListLimit = 50;

    explicit ChannelNewFilterModel(QObject *parent = nullptr);

public Q_SLOTS:
    void createQueryListModel() override;

protected:
    void executeQuery() override;
    void createLike() override;
};

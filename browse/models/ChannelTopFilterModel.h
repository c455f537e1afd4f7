#pragma once

#include "browse/models/FlatFilterModel.h"

// The station chart (group 5): its first 100 places, overall or within a main genre (the genre
// itself or one of its sub-genres), highest first. Every list build announces the genre shown
// (genreChanged, 0 for the overall chart), for the places the rows show.
//
// Thread: GUI thread only.
class ChannelTopFilterModel : public FlatFilterModel
{
    Q_OBJECT

public:
    static constexpr int ListLimit = 100;

    explicit ChannelTopFilterModel(QObject *parent = nullptr);

public Q_SLOTS:
    void clicked(const QModelIndex &index) override;
    // The search narrows the chosen chart; the genre tree stays.
    void setSearchString(const QString &text) override;
    void createQueryListModel() override;

Q_SIGNALS:
    void genreChanged(int index);

protected:
    void executeQuery() override;
    void createLike() override;
};

#pragma once

#include "browse/models/PodcastSearchFilterModel.h"

// The podcasts of the skin edition's stations (group 20), with a station category in front
// built from the skin's "channel_list". Without a skin select the list is empty.
//
// Thread: GUI thread only.
class SkinDependPodcastSearchFilterModel : public PodcastSearchFilterModel
{
    Q_OBJECT

public:
    explicit SkinDependPodcastSearchFilterModel(QObject *parent = nullptr);

    QString getListSelectString() const override;

protected:
    void createQueryStation() override;
};

#pragma once

#include "service/RequestContext.h"
#include "store/CatalogueRows.h"

#include <QList>
#include <QString>

// What the episode list request keeps from page to page: the episodes of every page so far and
// the stamp of the list (the stored one, replaced by each page that carries one). Owns its
// records. Lives and dies on the request's thread.
class PodcastFolgenContext : public RequestContext
{
public:
    PodcastFolgenContext() = default;
    ~PodcastFolgenContext() override;

    QList<EpisodeRow> folgen;
    QString stamp;
    int pagesReceived = 0;
};

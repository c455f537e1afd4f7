#pragma once

#include "service/RequestContext.h"

#include <QList>
#include <QString>

struct cTopsenderEntry;

// What a chart request keeps from its builder to its answer: the parsed places and the chart
// stamp (the stored one until the answer brings its own). Owns its entries.
// Lives and dies on the request's thread.
class TopListContext : public RequestContext
{
public:
    TopListContext() = default;
    ~TopListContext() override;

    QList<cTopsenderEntry *> entries;
    QString chartStamp;
};

#pragma once

#include "service/RequestContext.h"

#include <QList>
#include <QString>

class cSendung;

// What a cloud list or detail request keeps for its answer: the parsed recordings (owned) and the
// player id it was sent with.
// Lives and dies on the request's thread.
class CloudListContext : public RequestContext
{
public:
    CloudListContext() = default;
    ~CloudListContext() override;

    QList<cSendung *> sendungen;
    QString playerId;
};

#pragma once

#include "service/RequestContext.h"
#include "store/CatalogueRows.h"

#include <QList>
#include <QString>

struct cRating;

// What a station catalogue request (paged, or one channel) and a rating request keep from the
// builder to the end: the records of every page parsed so far, the header values of the answer,
// the deleted ids, and what was sent. Owns its records.
// Lives and dies on the request's thread.
class StationUpdateContext : public RequestContext
{
public:
    StationUpdateContext() = default;
    ~StationUpdateContext() override;

    QList<BroadcasterRow> stations;
    QList<ChannelRow> channels;
    QList<StreamRow> streams;
    QList<cRating *> ratings;
    int page = 0;
    int morePages = 0;
    QString timestamp;
    QString senderLogoBaseUrl;
    QString sendungLogoBaseUrl;
    QString playerId;
    QString lastUpdate;
    QString deletedStations;
    QString deletedChannels;
    QString deletedStreams;

    // Paging bounds: answers taken so far, and empty answers in a row.
    int pagesReceived = 0;
    int emptyAnswersInARow = 0;
};

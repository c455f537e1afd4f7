#pragma once

#include "service/RequestContext.h"
#include "store/GuideItem.h"

#include <QList>
#include <QString>

// What one programme-guide request keeps from its builder to the end of its answer: the items of
// every page parsed so far, the stamp the answer brought, and what the request asked for, so that
// a further page repeats the question.
// Lives and dies on the request's thread.
class SendungUpdateContext : public RequestContext
{
public:
    SendungUpdateContext() = default;
    ~SendungUpdateContext() override;

    QList<GuideItem> sendungen;
    // The stamp the request was sent with; each answer's `timestamp` replaces it.
    QString timeStamp;
    int periodical = 0; // cSendung::Periodical of a rule request, 0 otherwise
    int sendungId = 0;
    QString stichwort;
    int anzahlTage = 0;
    int genreId = 0;
    int periodicalId = 0;

    // The stamp as sent with the first page: every further page asks from the same point.
    QString sentStamp;
    // The setting the answer's stamp goes to once every page is stored; empty for none.
    QString stampKey;
    // The answer's page number and more-pages flag, and the answers taken so far.
    int page = 0;
    int morePages = 0;
    int pagesReceived = 0;
};

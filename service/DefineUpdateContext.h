#pragma once

#include "service/RequestContext.h"

#include <QHash>
#include <QList>
#include <QString>

struct cDefine;

// What a reference-list request (and the version check) keeps from its builder to its answer:
// the parsed lists with their stamps, the version answer's attributes and the id it sent.
// Owns its records. Lives and dies on the request's thread.
class DefineUpdateContext : public RequestContext
{
public:
    DefineUpdateContext() = default;
    ~DefineUpdateContext() override;

    QList<cDefine *> genres;
    QList<cDefine *> sendungGenres;
    QList<cDefine *> laender;
    QList<cDefine *> sprachen;
    QList<cDefine *> typen;
    QList<cDefine *> formate;
    QHash<QString, QString> versionInfo;
    QString genreTime;
    QString sendungGenreTime;
    QString laenderTime;
    QString sprachenTime;
    QString typenTime;
    QString formateTime;
    QString playerId;
};

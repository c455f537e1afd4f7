#pragma once

#include <QString>
#include <QtGlobal>

// One entry of a reference list of the service (a genre, language, country or region, station
// type or stream format), as the definition parser reads it from an `item` element.
// A plain value record; whoever holds the list owns it. Used on the parsing thread only.
struct cDefine {
    quint32 id = 0;
    QString name;
    QString name_eng;
    // Position in the list's display order.
    quint32 sequence = 0;
    // Comma-separated ids of the entries below this one (the sub-genres of a main genre, the
    // countries of a region); empty for an entry without any.
    QString rel;
};

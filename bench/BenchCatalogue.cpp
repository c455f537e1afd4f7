/*
 * Hands the answer to CatalogueAnswer::read with a fresh context and copies the times it fills in.
 * Only the outcome Written counts as ok; the times are copied whatever the outcome.
 */
#include "BenchCatalogue.h"

#include "service/CatalogueAnswer.h"
#include "service/StationUpdateContext.h"

BenchCatalogue::Steps BenchCatalogue::write(Database &db, const QByteArray &answer)
{
    StationUpdateContext context;
    CatalogueAnswer::Times times;
    Steps out;
    out.ok = CatalogueAnswer::read(answer, {QStringLiteral("UpdateDBResp")}, &context, &db, true,
                 &times) == CatalogueAnswer::Written;
    out.parse = times.parse;
    out.stations = times.stations;
    out.channels = times.channels;
    out.streams = times.streams;
    out.commit = times.commit;
    return out;
}

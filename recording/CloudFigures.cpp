/*
 * Each of the three stored texts is converted on its own, so an unreadable one leaves the other
 * two figures intact.
 */
#include "recording/CloudFigures.h"

#include "store/Database.h"

CloudFigures CloudFigures::stored()
{
    QString quota;
    QString used;
    QString planned;
    Database::instance()->GetCloudStatus(quota, used, planned);
    return fromText(quota, used, planned);
}

CloudFigures CloudFigures::fromText(
    const QString &quota, const QString &used, const QString &planned)
{
    CloudFigures figures;
    figures.quota = toFigure(quota);
    figures.used = toFigure(used);
    figures.planned = toFigure(planned);
    return figures;
}

int CloudFigures::toFigure(const QString &text)
{
    bool ok = false;
    // " 42 " gives 42; "3000000000" overflows int, clears ok and gives 0.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

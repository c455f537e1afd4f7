/*
 * Converts the repeat weekdays between a list of numbers and their comma-separated text.
 */
#include "store/GuideItem.h"

#include <QStringList>

QString GuideColumns::daysText(const QList<int> &days)
{
    QStringList parts;
    for (int day : days)
        parts << QString::number(day);
    return parts.join(QLatin1Char(','));
}

QList<int> GuideColumns::parseDays(const QString &text)
{
    QList<int> days;
    // Skipping empty parts turns an empty text into an empty list, not a single 0; ",2,,4" gives 2
    // and 4.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        days << part.toInt();
    return days;
}

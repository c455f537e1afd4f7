/*
 * Breaks titles into lines by measured pixel width, shrinks a font until single words fit, and
 * paints the lines. A caller can fit the font first, then wrap with the metrics of that font and
 * draw with the same metrics.
 */
#include "browse/views/TreeWordWrap.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

QStringList TreeWordWrap::wrap(
    const QString &text, const QFontMetrics &metrics, int width, bool breakAtHyphens)
{
    QStringList lines;
    QString line = text.trimmed();
    while (!line.isEmpty()) {
        QString remainder;
        while (metrics.horizontalAdvance(line) > width) {
            int cut = line.lastIndexOf(QLatin1Char(' '));
            if (breakAtHyphens)
                cut = qMax(cut, line.lastIndexOf(QLatin1Char('-')));
            // A break in front of the first character would leave an empty line.
            if (cut <= 0)
                break;
            // Cuts run from right to left, so each piece goes in front of the remainder. If only
            // "A" of "A B C" fits, the remainder grows from "C" to "B C", which the next round
            // wraps.
            remainder = (line.mid(cut + 1) + QLatin1Char(' ') + remainder).trimmed();
            line = line.left(cut).trimmed();
        }
        if (!line.isEmpty())
            lines << line;
        // Every round takes at least the line's first character, so this ends.
        line = remainder;
    }
    return lines;
}

QFont TreeWordWrap::fitWords(
    const QFont &font, const QString &text, int width, bool breakAtHyphens, qreal smallest)
{
    const QStringList words = text.split(
        QRegularExpression(breakAtHyphens ? QStringLiteral("[ -]") : QStringLiteral(" ")),
        Qt::SkipEmptyParts);
    const auto widest = [&words](const QFont &f) {
        const QFontMetrics metrics(f);
        int most = 0;
        for (const QString &word : words)
            most = qMax(most, metrics.horizontalAdvance(word));
        return most;
    };
    QFont fitted = font;
    const int size = font.pixelSize();
    // pixelSize() is -1 for a font set in points; such a font comes back unchanged.
    if (size <= 0 || width <= 0)
        return fitted;
    // At size 20 and a factor of 0.6 the sizes tried are 20 down to 12. If none fits, the font
    // keeps 12.
    const int floor = qMax(1, qRound(size * smallest));
    for (int px = size; px >= floor; --px) {
        fitted.setPixelSize(px);
        if (widest(fitted) <= width)
            break;
    }
    return fitted;
}

void TreeWordWrap::drawLines(QPainter *painter, const QStringList &lines,
    const QFontMetrics &metrics, int x, int baseline, int width)
{
    for (const QString &line : lines) {
        // The painter's font is not set here, so it must match the metrics or the eliding will be
        // off.
        painter->drawText(x, baseline, metrics.elidedText(line, Qt::ElideRight, width));
        baseline += metrics.ascent() + 1;
    }
}

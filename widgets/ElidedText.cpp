#include "ElidedText.h"

#include "core/OutsideText.h"

#include <algorithm>

namespace
{

// The characters a room of `width` pixels can show: every visible glyph is at least a pixel
// wide, and the rest is the few marks a character may carry. Measuring more would only cost
// time on a hostile text.
qsizetype visibleLength(int width)
{
    return qsizetype(std::max(width, 0)) * 2 + 16;
}

} // namespace

namespace ElidedText
{

QString cut(const QString &text, const QFontMetrics &metrics, int width, Qt::TextElideMode mode)
{
    width = std::max(width, 0);
    const qsizetype most = visibleLength(width);
    if (text.size() <= most)
        return metrics.elidedText(text, mode, width);
    // Longer than any room: the kept part is cut in every case, so it ends in "…" even where
    // the part alone would fit.
    QString part;
    if (mode == Qt::ElideLeft)
        part = QChar(0x2026) + text.right(most);
    else if (mode == Qt::ElideMiddle)
        part = text.left(most / 2) + QChar(0x2026) + text.right(most / 2);
    else
        part = OutsideText::bounded(text, int(most));
    return metrics.elidedText(part, mode, width);
}

bool isCut(const QString &text, const QFontMetrics &metrics, int width)
{
    return text.size() > visibleLength(width) ||
        metrics.horizontalAdvance(text) > std::max(width, 0);
}

QString outside(const QString &text, const QFontMetrics &metrics, int width, Qt::TextElideMode mode)
{
    return OutsideText::isolated(cut(text, metrics, width, mode));
}

} // namespace ElidedText

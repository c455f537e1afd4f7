#pragma once

#include <QString>
#include <QStringList>

#include <QFont>

class QFontMetrics;
class QPainter;

// The line breaking of the navigation and filter trees: a title wider than its row breaks at its
// last blanks (and, where asked, hyphens), which are dropped; a word wider than the row stays on
// a line of its own and is elided when painted. No line is empty, and the breaking always ends,
// whatever the width (0 or less than one blank included).
//
// Thread: any (pure function).
class TreeWordWrap
{
public:
    static QStringList wrap(
        const QString &text, const QFontMetrics &metrics, int width, bool breakAtHyphens);
    // `font`, made smaller in steps of a pixel down to `smallest` of its size, until every word of
    // `text` fits `width`: a long German word in a narrow menu shows whole rather than elided.
    static QFont fitWords(const QFont &font, const QString &text, int width, bool breakAtHyphens,
        qreal smallest = 0.6);
    // Draws the lines from x, the first on `baseline`, each further one ascent + 1 lower, each
    // elided on the right to `width`.
    static void drawLines(QPainter *painter, const QStringList &lines, const QFontMetrics &metrics,
        int x, int baseline, int width);
};

#pragma once

#include <QString>
#include <QStringList>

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
    // Draws the lines from x, the first on `baseline`, each further one ascent + 1 lower, each
    // elided on the right to `width`.
    static void drawLines(QPainter *painter, const QStringList &lines,
        const QFontMetrics &metrics, int x, int baseline, int width);
};

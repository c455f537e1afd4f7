#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The skin's pictograms: flat vector glyphs drawn into a square box, one colour each. Unknown
// names draw a small dot so that nothing is left blank.
//
// Thread: any (a QPainter on a QImage).
class GlyphPainter
{
public:
    static void draw(
        QPainter &painter, const QString &name, const QRectF &box, const QColor &colour);
    static bool knows(const QString &name);
};

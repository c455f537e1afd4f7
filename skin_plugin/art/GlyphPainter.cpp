/*
 * Paints the skin's pictograms as vector shapes on a 24 by 24 grid, whatever the size of the
 * target box. draw() centres and scales the grid into the box, then walks one long chain of name
 * tests. A branch paints after fill() or stroke() has set the painter's pen and brush, or hands
 * over to a helper such as heart() or gear(). knows() answers from a list of its own and paints
 * nothing, so a new glyph needs an entry there as well as a branch in draw(). The painter's state
 * is saved before the drawing and restored after it.
 */
#include "GlyphPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QtMath>

namespace
{

// Glyphs are drawn in a 24 x 24 design grid and scaled into the box.
constexpr qreal kGrid = 24.0;

// Takes nested braces, so a shape can be written as {{8, 5}, {19.5, 12}, {8, 19}}. The points stay
// unclosed: drawPolygon() closes the outline itself, while drawPolyline() leaves it open.
QPolygonF polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

// Walks ten points round the centre, 36 degrees apart, with even ones on the outer radius and odd
// ones on the inner one, which gives five tips.
QPainterPath star(QPointF centre, qreal outer, qreal inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? inner : outer;
        // Starting at minus 90 degrees puts the first tip straight up, because y grows downwards.
        // For centre (12, 12.5) and radii 10 and 4.2, point 0 is (12, 2.5) and point 5, an inner
        // one, is (12, 16.7).
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(centre.x() + r * qCos(a), centre.y() + r * qSin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// Sets the painter up for outlines and stays in force until the next fill() or stroke(). The brush
// has to go, or an ellipse or open path drawn next would be filled as well. Round caps add half
// the width at each line end.
void stroke(QPainter &p, const QColor &c, qreal width)
{
    QPen pen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

// Counterpart of stroke(): without a pen the shape ends exactly at its coordinates instead of
// growing by half a line width.
void fill(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
}

// One closed outline from the bottom tip (12, 20) up the left lobe to the notch at (12, 7.5), then
// down the right lobe to the tip again. It leaves the fill colour set and the pen off, so a caller
// that draws on top sets its own.
void heart(QPainter &p, const QColor &c)
{
    QPainterPath path;
    path.moveTo(12, 20);
    path.cubicTo(4, 14, 2, 10, 3.5, 7);
    path.cubicTo(5, 3.5, 10, 3.5, 12, 7.5);
    path.cubicTo(14, 3.5, 19, 3.5, 20.5, 7);
    path.cubicTo(22, 10, 20, 14, 12, 20);
    fill(p, c);
    p.drawPath(path);
}

// Unites eight teeth with a round body and cuts the hole out of the result, so the background
// shows through the middle.
void gear(QPainter &p, const QColor &c)
{
    QPainterPath teeth;
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4;
        QTransform t;
        t.translate(12, 12);
        t.rotateRadians(a);
        // The tooth is laid out above the origin, from 10 down to 5 units away, then rotated and
        // moved to the centre. It reaches 1.5 units into the body of radius 6.5, so no gap opens
        // between them.
        teeth.addPolygon(t.map(QPolygonF(QRectF(-2, -10, 4, 5))));
    }
    QPainterPath body;
    body.addEllipse(QPointF(12, 12), 6.5, 6.5);
    QPainterPath hole;
    hole.addEllipse(QPointF(12, 12), 2.6, 2.6);
    fill(p, c);
    p.drawPath(teeth.united(body).subtracted(hole));
}

void clock(QPainter &p, const QColor &c)
{
    stroke(p, c, 2.4);
    p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    // One open line makes both hands: from the top to the centre, then on to the lower right.
    p.drawPolyline(polygon({{12, 7}, {12, 12}, {15.5, 14}}));
}

// A dot with two arcs above it. Both arc rectangles have their centre at (12, 13), the dot's
// centre, with radii 5.5 and 9.5; moving one of the three shapes alone would break the rings.
void waves(QPainter &p, const QColor &c, qreal width)
{
    fill(p, c);
    p.drawEllipse(QPointF(12, 13), 2.4, 2.4);
    stroke(p, c, width);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This one
    // runs from 30 to 150 degrees and the next from 35 to 145, so both are centred on straight up.
    p.drawArc(QRectF(6.5, 7.5, 11, 11), 30 * 16, 120 * 16);
    p.drawArc(QRectF(2.5, 3.5, 19, 19), 35 * 16, 110 * 16);
}

// A loop of two arrows, right along the top and back left along the bottom: a recording that
// comes again.
void repeatArrows(QPainter &p, const QColor &c)
{
    // The two halves are the same shape turned by 180 degrees about (12, 12): (5, 13) answers to
    // (19, 11). Change them in pairs.
    stroke(p, c, 2.6);
    QPainterPath top;
    top.moveTo(5, 13);
    top.lineTo(5, 10);
    top.quadTo(5, 6.5, 8.5, 6.5);
    top.lineTo(16, 6.5);
    QPainterPath bottom;
    bottom.moveTo(19, 11);
    bottom.lineTo(19, 14);
    bottom.quadTo(19, 17.5, 15.5, 17.5);
    bottom.lineTo(8, 17.5);
    p.drawPath(top);
    p.drawPath(bottom);
    fill(p, c);
    // The heads start one unit before their lines end, at 15 against 16 and at 9 against 8, so
    // that the round line ends disappear inside them.
    p.drawPolygon(polygon({{15, 2}, {21.5, 6.5}, {15, 11}}));
    p.drawPolygon(polygon({{9, 13}, {2.5, 17.5}, {9, 22}}));
}

} // namespace

// Tells whether a name is meant to be drawn; SkinArt::check() uses it to refuse a misspelt glyph,
// which draw() would quietly turn into a dot.
bool GlyphPainter::knows(const QString &name)
{
    // Built once, on the first call. "none" counts as known though it draws nothing, and "dot" has
    // no branch in draw() because the fallback there is its shape.
    static const QSet<QString> names {QStringLiteral("play"), QStringLiteral("pause"),
        QStringLiteral("stop"), QStringLiteral("record"), QStringLiteral("back"),
        QStringLiteral("forward"), QStringLiteral("speaker"), QStringLiteral("help"),
        QStringLiteral("minimise"), QStringLiteral("close"), QStringLiteral("browse"),
        QStringLiteral("grip"), QStringLiteral("dots"), QStringLiteral("up"),
        QStringLiteral("down"), QStringLiteral("dot"), QStringLiteral("toggle"),
        QStringLiteral("favadd"), QStringLiteral("favremove"), QStringLiteral("timer"),
        QStringLiteral("tag"), QStringLiteral("rss"), QStringLiteral("gear"),
        QStringLiteral("trash"), QStringLiteral("download"), QStringLiteral("cancel"),
        QStringLiteral("info"), QStringLiteral("lock"), QStringLiteral("moon"),
        QStringLiteral("recdot"), QStringLiteral("clock"), QStringLiteral("warning"),
        QStringLiteral("arrow"), QStringLiteral("wave"), QStringLiteral("rank"),
        QStringLiteral("placeup"), QStringLiteral("placedown"), QStringLiteral("placesame"),
        QStringLiteral("folder"), QStringLiteral("check"), QStringLiteral("globe"),
        QStringLiteral("heart"), QStringLiteral("list"), QStringLiteral("star"),
        QStringLiteral("note"), QStringLiteral("cloud"), QStringLiteral("details"),
        QStringLiteral("home"), QStringLiteral("share"), QStringLiteral("repeat"),
        QStringLiteral("recstop"), QStringLiteral("none")};
    return names.contains(name);
}

// Fits the glyph into the largest square centred in the box, so it is not stretched in a box that
// is wider than high. The colour is used for the whole glyph except for the white marks on
// "favremove" and "warning".
void GlyphPainter::draw(QPainter &p, const QString &name, const QRectF &box, const QColor &c)
{
    // Leaves before save(), so the painter is untouched and the pair of save() and restore() stays
    // balanced.
    if (name == QLatin1String("none"))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal side = qMin(box.width(), box.height());
    // The move must come before the scaling, as it is in the caller's units. A box of 30 by 20 at
    // the origin has side 20: the grid starts at (5, 0) and is scaled by 20 / 24.
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / kGrid, side / kGrid);
    // Strokes stay at least about one device pixel wide in small boxes.
    const qreal thin = qMax(2.0, 1.2 * kGrid / side);

    // The second term of thin takes over below a side of 14.4. At side 10 it is 2.88 grid units,
    // which scale back to 1.2 units of the box; at side 24 the width is simply 2. Branches
    // multiply thin to make their lines somewhat heavier.
    if (name == QLatin1String("play")) {
        fill(p, c);
        p.drawPolygon(polygon({{8, 5}, {19.5, 12}, {8, 19}}));
    } else if (name == QLatin1String("pause")) {
        fill(p, c);
        p.drawRoundedRect(QRectF(6.5, 5, 4, 14), 1, 1);
        p.drawRoundedRect(QRectF(13.5, 5, 4, 14), 1, 1);
    } else if (name == QLatin1String("stop")) {
        fill(p, c);
        p.drawRoundedRect(QRectF(6.5, 6.5, 11, 11), 1.5, 1.5);
    } else if (name == QLatin1String("record") || name == QLatin1String("recdot")) {
        fill(p, c);
        p.drawEllipse(QPointF(12, 12), name == QLatin1String("record") ? 6 : 7, 6);
    } else if (name == QLatin1String("back")) {
        fill(p, c);
        p.drawPolygon(polygon({{12, 7}, {5, 12}, {12, 17}}));
        p.drawPolygon(polygon({{19, 7}, {12, 12}, {19, 17}}));
    } else if (name == QLatin1String("forward")) {
        fill(p, c);
        p.drawPolygon(polygon({{5, 7}, {12, 12}, {5, 17}}));
        p.drawPolygon(polygon({{12, 7}, {19, 12}, {12, 17}}));
    } else if (name == QLatin1String("speaker")) {
        fill(p, c);
        p.drawPolygon(polygon({{4, 9.5}, {8, 9.5}, {13, 5}, {13, 19}, {8, 14.5}, {4, 14.5}}));
        stroke(p, c, 2);
        // From minus 60 over 120 degrees, so both arcs open evenly around three o'clock, away from
        // the speaker.
        p.drawArc(QRectF(11, 8, 7, 8), -60 * 16, 120 * 16);
        p.drawArc(QRectF(11, 5, 10, 14), -60 * 16, 120 * 16);
    } else if (name == QLatin1String("help")) {
        stroke(p, c, thin * 1.2);
        QPainterPath hook;
        hook.moveTo(8.5, 9);
        hook.cubicTo(8.5, 4.5, 15.5, 4.5, 15.5, 9);
        hook.cubicTo(15.5, 12, 12, 12, 12, 15);
        p.drawPath(hook);
        fill(p, c);
        p.drawEllipse(QPointF(12, 19), 1.8, 1.8);
    } else if (name == QLatin1String("minimise")) {
        stroke(p, c, thin * 1.3);
        p.drawLine(QPointF(6, 16), QPointF(18, 16));
    } else if (name == QLatin1String("close") || name == QLatin1String("cancel")) {
        stroke(p, c, thin * (name == QLatin1String("close") ? 1.3 : 1.0));
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
    } else if (name == QLatin1String("browse")) {
        // The browse screen: a list sliding out to the right.
        stroke(p, c, thin * 1.2);
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(6, 7 + 5 * i), QPointF(18, 7 + 5 * i));
    } else if (name == QLatin1String("grip")) {
        stroke(p, c, 2);
        // Diagonals across the lower right corner. For i = 0 both ends are (20, 20), a dot in the
        // corner itself; i = 2 runs from (10, 20) to (20, 10).
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(20 - 5 * i, 20), QPointF(20, 20 - 5 * i));
    } else if (name == QLatin1String("dots")) {
        fill(p, c);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(12, 6 + 6 * i), 2, 2);
    } else if (name == QLatin1String("up") || name == QLatin1String("toggle")) {
        // drawButtonFrame() in SkinArt turns "toggle" into "up" or "down" according to the state
        // before it calls here; a direct call gets the upward chevron.
        stroke(p, c, thin * 1.2);
        p.drawPolyline(polygon({{6, 15}, {12, 9}, {18, 15}}));
    } else if (name == QLatin1String("down")) {
        stroke(p, c, thin * 1.2);
        p.drawPolyline(polygon({{6, 9}, {12, 15}, {18, 9}}));
    } else if (name == QLatin1String("favadd") || name == QLatin1String("heart")) {
        heart(p, c);
    } else if (name == QLatin1String("favremove")) {
        heart(p, c);
        // The bar is painted in white over the heart, not cut out, so it stays white on a coloured
        // background too.
        stroke(p, QColor(Qt::white), 2.4);
        p.drawLine(QPointF(8, 11), QPointF(16, 11));
    } else if (name == QLatin1String("timer") || name == QLatin1String("clock")) {
        clock(p, c);
    } else if (name == QLatin1String("tag")) {
        QPainterPath path;
        path.addPolygon(polygon({{4, 4}, {12, 4}, {21, 13}, {13, 21}, {4, 12}}));
        // addPolygon() adds the points as an open outline, so the last edge has to be closed by
        // hand.
        path.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(QPointF(8.5, 8.5), 1.8, 1.8);
        fill(p, c);
        p.drawPath(path.subtracted(hole));
    } else if (name == QLatin1String("rss")) {
        fill(p, c);
        p.drawEllipse(QPointF(6.5, 17.5), 2.3, 2.3);
        stroke(p, c, 2.6);
        // Quarter circles from three o'clock to twelve, both around (6, 17) with radii 10 and 17.
        // The rectangles begin left of the grid because they describe the whole circles.
        p.drawArc(QRectF(-4, 7, 20, 20), 0, 90 * 16);
        p.drawArc(QRectF(-11, 0, 34, 34), 0, 90 * 16);
    } else if (name == QLatin1String("gear")) {
        gear(p, c);
    } else if (name == QLatin1String("trash")) {
        fill(p, c);
        p.drawRect(QRectF(5, 6, 14, 2));
        p.drawRect(QRectF(10, 4, 4, 2));
        p.drawPolygon(polygon({{6.5, 9}, {17.5, 9}, {16.5, 20}, {7.5, 20}}));
    } else if (name == QLatin1String("download")) {
        stroke(p, c, thin * 1.1);
        p.drawLine(QPointF(12, 4), QPointF(12, 15));
        p.drawPolyline(polygon({{7, 11}, {12, 16}, {17, 11}}));
        p.drawLine(QPointF(5, 20), QPointF(19, 20));
    } else if (name == QLatin1String("info")) {
        fill(p, c);
        p.drawEllipse(QPointF(12, 6.5), 2, 2);
        p.drawRoundedRect(QRectF(10.2, 10, 3.6, 10), 1, 1);
    } else if (name == QLatin1String("lock")) {
        stroke(p, c, 2.4);
        // The upper half of an ellipse whose middle is at y 9, exactly where the two short lines
        // take over and lead down to the body at y 11.
        p.drawArc(QRectF(7, 3, 10, 12), 0, 180 * 16);
        p.drawLine(QPointF(7, 9), QPointF(7, 11));
        p.drawLine(QPointF(17, 9), QPointF(17, 11));
        fill(p, c);
        p.drawRoundedRect(QRectF(4.5, 11, 15, 10), 1.5, 1.5);
    } else if (name == QLatin1String("moon")) {
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 8.5, 8.5);
        QPainterPath bite;
        bite.addEllipse(QPointF(16, 9), 7, 7);
        fill(p, c);
        // The second circle sits up and to the right, which leaves a crescent with its open side
        // there.
        p.drawPath(disc.subtracted(bite));
    } else if (name == QLatin1String("warning")) {
        fill(p, c);
        p.drawPolygon(polygon({{12, 3}, {22, 20.5}, {2, 20.5}}));
        // Switches the fill to white for the exclamation mark; it must follow the triangle, which
        // would otherwise cover it.
        fill(p, QColor(Qt::white));
        p.drawRect(QRectF(11, 9, 2, 6.5));
        p.drawEllipse(QPointF(12, 18), 1.2, 1.2);
    } else if (name == QLatin1String("arrow")) {
        fill(p, c);
        p.drawPolygon(polygon({{4, 8}, {20, 8}, {12, 17}}));
    } else if (name == QLatin1String("wave")) {
        waves(p, c, 2.4);
    } else if (name == QLatin1String("rank") || name == QLatin1String("star")) {
        fill(p, c);
        p.drawPath(star(QPointF(12, 12.5), 10, 4.2));
    } else if (name == QLatin1String("placeup")) {
        fill(p, c);
        p.drawPolygon(polygon({{12, 4}, {21, 19}, {3, 19}}));
    } else if (name == QLatin1String("placedown")) {
        fill(p, c);
        p.drawPolygon(polygon({{3, 5}, {21, 5}, {12, 20}}));
    } else if (name == QLatin1String("placesame")) {
        fill(p, c);
        p.drawRect(QRectF(3, 9.5, 18, 5));
    } else if (name == QLatin1String("folder")) {
        fill(p, c);
        p.drawPolygon(polygon({{3, 6}, {10, 6}, {12, 8}, {21, 8}, {21, 19}, {3, 19}}));
    } else if (name == QLatin1String("check")) {
        stroke(p, c, thin * 1.3);
        p.drawPolyline(polygon({{5, 12.5}, {10, 17}, {19, 7}}));
    } else if (name == QLatin1String("globe")) {
        stroke(p, c, 2);
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawEllipse(QRectF(8, 3.5, 8, 17));
        p.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
    } else if (name == QLatin1String("list")) {
        fill(p, c);
        for (int i = 0; i < 3; ++i) {
            p.drawEllipse(QPointF(5, 7 + 5 * i), 1.6, 1.6);
            p.drawRect(QRectF(9, 6 + 5 * i, 11, 2.2));
        }
    } else if (name == QLatin1String("note")) {
        fill(p, c);
        p.drawEllipse(QPointF(8, 17.5), 3.5, 3);
        p.drawRect(QRectF(10, 4, 2.2, 14));
        p.drawPolygon(polygon({{10, 4}, {19, 2.5}, {19, 7}, {12, 8.5}}));
    } else if (name == QLatin1String("cloud")) {
        // A cloud with an arrow going up into it: recording kept in the cloud.
        const auto disc = [](QPointF centre, qreal radius) {
            QPainterPath path;
            path.addEllipse(centre, radius, radius);
            return path;
        };
        QPainterPath base;
        base.addRoundedRect(QRectF(3, 13, 19, 7), 3.5, 3.5);
        // The parts become one path first, because the arrow has to be cut through whichever of
        // them it crosses. Its stem ends at 19.5 and the base at 20, so a thin edge remains below.
        const QPainterPath body = disc({8, 14.5}, 5)
                                      .united(disc({13, 10.5}, 6.5))
                                      .united(disc({17.5, 15}, 4.5))
                                      .united(base);
        QPainterPath arrow;
        arrow.addPolygon(polygon(
            {{12.5, 8.5}, {16.5, 13}, {14, 13}, {14, 19.5}, {11, 19.5}, {11, 13}, {8.5, 13}}));
        arrow.closeSubpath();
        fill(p, c);
        p.drawPath(body.subtracted(arrow));
    } else if (name == QLatin1String("details")) {
        QPainterPath ring;
        ring.addEllipse(QPointF(12, 12), 9.5, 9.5);
        QPainterPath inner;
        inner.addEllipse(QPointF(12, 12), 7.3, 7.3);
        QPainterPath mark;
        mark.addEllipse(QPointF(12, 7.9), 1.6, 1.6);
        mark.addRoundedRect(QRectF(10.6, 10.4, 2.8, 7.4), 0.8, 0.8);
        fill(p, c);
        // The mark is united after the inner disc has been taken away; the other way round the cut
        // would remove it too.
        p.drawPath(ring.subtracted(inner).united(mark));
    } else if (name == QLatin1String("home")) {
        QPainterPath house;
        house.addPolygon(
            polygon({{12, 3}, {22, 12}, {19, 12}, {19, 21}, {5, 21}, {5, 12}, {2, 12}}));
        house.closeSubpath();
        QPainterPath door;
        // The door reaches down to y 21, the floor of the house, so the opening has no sill.
        door.addRect(QRectF(10, 14.5, 4, 6.5));
        fill(p, c);
        p.drawPath(house.subtracted(door));
    } else if (name == QLatin1String("share")) {
        // Passing it on: one point linked to two others.
        stroke(p, c, 2);
        // The links come first, so that the three dots cover their ends.
        p.drawLine(QPointF(6.5, 12), QPointF(17.5, 6));
        p.drawLine(QPointF(6.5, 12), QPointF(17.5, 18));
        fill(p, c);
        p.drawEllipse(QPointF(6.5, 12), 3.4, 3.4);
        p.drawEllipse(QPointF(17.5, 5.5), 3.4, 3.4);
        p.drawEllipse(QPointF(17.5, 18.5), 3.4, 3.4);
    } else if (name == QLatin1String("repeat")) {
        repeatArrows(p, c);
    } else if (name == QLatin1String("recstop")) {
        // The recording mark stopped: a ring around a square.
        stroke(p, c, 2.2);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        fill(p, c);
        p.drawRoundedRect(QRectF(8, 8, 8, 8), 1.2, 1.2);
    } else {
        // Reached by "dot" and by names without a branch.
        fill(p, c);
        p.drawEllipse(QPointF(12, 12), 4, 4);
    }
    // Also takes back the move, the scaling and the antialiasing, so the caller goes on in its own
    // coordinates.
    p.restore();
}

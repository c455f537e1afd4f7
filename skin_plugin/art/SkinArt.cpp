/*
 * Paints the skin's picture sheet from the layout entries and writes it out together with the
 * small pictures and the matching rectangle cases. writeAll() runs the steps: check() refuses
 * unknown recipes and glyphs, sheet() paints the entries, smallPictures() draws a fixed set, and
 * rectSwitch() prints the rectangles that getResourceRect() includes. Within sheet() the first
 * word of a recipe selects a painting helper, and GlyphPainter supplies the pictograms. Nine-piece
 * frames need a pass over the entries beforehand to learn their sizes, and cut pieces wait until
 * the pictures they copy from exist.
 */
#include "SkinArt.h"

#include "GlyphPainter.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QtMath>

#include <algorithm>

namespace
{

// The palette.
const QColor kRed(0xda, 0x00, 0x00);
const QColor kRedLight(0xef, 0x3b, 0x3b);
const QColor kRedDark(0xb0, 0x00, 0x00);
const QColor kAmber(0xdd, 0xa4, 0x18);
const QColor kAmberPale(0xfd, 0xf3, 0xd8);
const QColor kCharcoal(0x41, 0x40, 0x42);
const QColor kDisplay(0x2b, 0x2a, 0x2c);
const QColor kGrey(0x53, 0x53, 0x53);
const QColor kMidGrey(0x8d, 0x8d, 0x8e);
const QColor kLightGrey(0xc4, 0xc4, 0xc4);
const QColor kLine(0xe2, 0xe2, 0xe2);
const QColor kPanel(0xf4, 0xf4, 0xf4);
const QColor kWhite(Qt::white);
const QColor kRose(0xfb, 0xe5, 0xe5);

// How a state frame looks: face fill, face border, glyph. Frame order: normal, hover, selected,
// hover and selected, disabled. Hover is lighter, selected filled, disabled grey.
struct Look {
    QColor face;
    // Fully transparent stands for no outline; the painting code tests the alpha value.
    QColor border;
    QColor glyph;
};

// Picks the colours for one face in one state, 0 to 4. In each case the special faces return
// early, and the last return serves the remaining ones, so a face name that is not tested here
// still gets usable colours.
Look lookFor(const QString &face, int state)
{
    // These four are drawn with a border in their normal state; the others rely on their fill
    // alone.
    const bool outlined = face == QLatin1String("round") || face == QLatin1String("pill") ||
        face == QLatin1String("text") || face == QLatin1String("box");
    switch (state) {
    case 0:
        // "flat" is just its glyph while normal or disabled. In the states between it takes the
        // common colours and so gets a visible face.
        if (face == QLatin1String("flat"))
            return {Qt::transparent, Qt::transparent, kGrey};
        if (face == QLatin1String("dot"))
            return {kMidGrey, Qt::transparent, kWhite};
        if (face == QLatin1String("badge"))
            return {kRed, Qt::transparent, kWhite};
        if (face == QLatin1String("knob"))
            return {kCharcoal, Qt::transparent, kWhite};
        if (outlined)
            return {kWhite, kLightGrey, kCharcoal};
        return {QColor(0xe6, 0xe6, 0xe6), Qt::transparent, kGrey};
    case 1:
        if (face == QLatin1String("dot"))
            return {kAmber, Qt::transparent, kWhite};
        if (face == QLatin1String("badge") || face == QLatin1String("knob"))
            return {kRedLight, Qt::transparent, kWhite};
        if (face == QLatin1String("box"))
            return {kWhite, kAmber, kCharcoal};
        if (outlined)
            return {QColor(0xff, 0xf1, 0xf1), kRed, kRed};
        return {QColor(0xf2, 0xf2, 0xf2), Qt::transparent, kRed};
    case 2:
        if (face == QLatin1String("badge") || face == QLatin1String("knob"))
            return {kRedDark, Qt::transparent, kWhite};
        // Selected text fields stay pale with a red border, where most other faces turn solid red.
        if (face == QLatin1String("text"))
            return {kRose, kRed, kRed};
        // For faces that are painted without a pen, such as "dot" and "tab", the border given here
        // has no effect.
        return {kRed, kRed, kWhite};
    case 3:
        if (face == QLatin1String("badge"))
            return {QColor(0xc8, 0x00, 0x00), Qt::transparent, kWhite};
        if (face == QLatin1String("text"))
            return {QColor(0xf8, 0xd4, 0xd4), kRedLight, kRed};
        return {kRedLight, kRedLight, kWhite};
    // State 4, disabled. Any other number would land here too.
    default:
        if (face == QLatin1String("flat"))
            return {Qt::transparent, Qt::transparent, kLightGrey};
        if (face == QLatin1String("dot") || face == QLatin1String("badge") ||
            face == QLatin1String("knob"))
            return {kLightGrey, Qt::transparent, kWhite};
        return {QColor(0xf2, 0xf2, 0xf2), QColor(0xe0, 0xe0, 0xe0), kLightGrey};
    }
}

// Paints a rounded rectangle whose border stays inside r. It leaves the pen, the brush and
// antialiasing changed, so callers set their own afterwards or work between save() and restore().
void fillRounded(QPainter &p, const QRectF &r, qreal radius, const QColor &fill,
    const QColor &border = Qt::transparent, qreal borderWidth = 1.0)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    if (border.alpha() > 0) {
        p.setPen(QPen(border, borderWidth));
        // A pen is centred on its path, so half its width would lie outside r and be lost at the
        // clip. With width 1 a rectangle from 0 to 10 is traced from 0.5 to 9.5.
        const qreal inset = borderWidth / 2;
        p.setBrush(fill);
        p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius, radius);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, radius, radius);
    }
}

// A rectangle rounded only on the given corners.
QPainterPath roundedPath(const QRectF &r, qreal radius, bool tl, bool tr, bool br, bool bl)
{
    // Rounds the four corners first and then covers the unwanted ones with square quarters. A
    // quarter is half as wide and half as high as r, enough to hide the whole arc in its corner.
    // simplified() merges the parts into one outline without inner edges.
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    QPainterPath square;
    const qreal w = r.width() / 2, h = r.height() / 2;
    if (!tl)
        square.addRect(QRectF(r.left(), r.top(), w, h));
    if (!tr)
        square.addRect(QRectF(r.left() + w, r.top(), w, h));
    if (!br)
        square.addRect(QRectF(r.left() + w, r.top() + h, w, h));
    if (!bl)
        square.addRect(QRectF(r.left(), r.top() + h, w, h));
    return path.united(square).simplified();
}

// `place` is the face's own circle for "round" faces that stand in larger frames: diameter and
// centre in frame coordinates. Empty: the circle fills the frame.
void drawButtonFrame(QPainter &p, const QRectF &f, const QString &glyph, const QString &face,
    int state, const QStringList &place = {})
{
    // Paints one of the five state frames of a button strip. Some faces use the glyph as a
    // picture, "footer" reads it as the choice of corner, and "text" and "knob" ignore it.
    const Look look = lookFor(face, state);
    const qreal side = qMin(f.width(), f.height());
    p.save();
    // Frames lie side by side in the strip, so whatever leaves this one would show up in the
    // neighbouring state. This clip replaces the caller's until restore().
    p.setClipRect(f);
    QString g = glyph;
    if (g == QLatin1String("partner"))
        g = QStringLiteral("wave");
    // The arrow follows the state: up in the two selected frames, down in normal, hover and
    // disabled.
    if (g == QLatin1String("toggle"))
        g = state == 2 || state == 3 ? QStringLiteral("up") : QStringLiteral("down");

    if (face == QLatin1String("round")) {
        // Without a place a frame of 30 by 30 gets a circle of diameter 28. The place "18 15 40"
        // gives diameter 18 around the point 15 to the right of and 40 below the frame's top left
        // corner.
        qreal d = side - 2;
        QPointF centre = f.center();
        if (place.size() == 3) {
            d = place[0].toDouble();
            centre = f.topLeft() + QPointF(place[1].toDouble(), place[2].toDouble());
        }
        const QRectF circle(centre.x() - d / 2, centre.y() - d / 2, d, d);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(look.border.alpha() ? QPen(look.border, 1.5) : Qt::NoPen);
        p.setBrush(look.face);
        // Half of the 1.5 pen, so the outline stays within the diameter.
        p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
        // Small circles keep legible glyphs.
        const qreal gs = d * (d < 20 ? 0.8 : 0.58);
        // The record mark stays red while normal or hovered, whatever the look says. From state 2
        // on it takes the look's colour: white on the red face when selected, light grey when
        // disabled.
        GlyphPainter::draw(p,
            g == QLatin1String("record") && state < 2 ? QStringLiteral("record") : g,
            QRectF(centre.x() - gs / 2, centre.y() - gs / 2, gs, gs),
            g == QLatin1String("record") && state < 2 && state != 4 ? kRed : look.glyph);
    } else if (face == QLatin1String("dot")) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(look.face);
        p.drawEllipse(QRectF(f.center().x() - side / 2, f.center().y() - side / 2, side, side));
        const qreal gs = side * 0.8;
        GlyphPainter::draw(
            p, g, QRectF(f.center().x() - gs / 2, f.center().y() - gs / 2, gs, gs), look.glyph);
    } else if (face == QLatin1String("badge")) {
        fillRounded(p, f.adjusted(1, 1, -1, -1), 6, look.face);
        const qreal gs = side * 0.78;
        GlyphPainter::draw(
            p, g, QRectF(f.center().x() - gs / 2, f.center().y() - gs / 2, gs, gs), look.glyph);
    } else if (face == QLatin1String("pill")) {
        // One pixel is left free all round, and a radius of half the height makes the ends full
        // half circles.
        const QRectF body = f.adjusted(1, 1, -1, -1);
        fillRounded(p, body, body.height() / 2, look.face, look.border, 1.5);
        if (g == QLatin1String("service")) {
            // In a frame 32 high the body is 30 and the glyph 18. The globe then starts 10.5 from
            // the left end and the double arrow stops 10.5 from the right end. Other glyph names
            // leave the pill empty.
            const qreal gs = body.height() * 0.6;
            GlyphPainter::draw(p, QStringLiteral("globe"),
                QRectF(
                    body.left() + body.height() / 2 - gs / 4, body.center().y() - gs / 2, gs, gs),
                look.glyph);
            GlyphPainter::draw(p, QStringLiteral("forward"),
                QRectF(body.right() - body.height() / 2 - gs * 0.75, body.center().y() - gs / 2, gs,
                    gs),
                look.glyph);
        }
    } else if (face == QLatin1String("text")) {
        fillRounded(p, f.adjusted(0.5, 0.5, -0.5, -0.5), 3, look.face, look.border, 1.0);
    } else if (face == QLatin1String("box")) {
        // Sharp one-pixel edges need antialiasing off.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(look.border);
        p.setBrush(look.face);
        // The pen covers one pixel beyond the rectangle at the right and the bottom, so a frame of
        // 20 is drawn as 19 to stay inside.
        p.drawRect(f.adjusted(0, 0, -1, -1));
        if (state == 2 || state == 3)
            GlyphPainter::draw(p, QStringLiteral("check"), f, kWhite);
    } else if (face == QLatin1String("tab")) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(look.face);
        // Rounded on the left only. The "mask" recipe in sheet() uses the same path and radius;
        // change both together.
        p.drawPath(roundedPath(f, 6, true, false, false, true));
        // The glyph follows the width of narrow tabs and stops growing at 18: a width of 10 gives
        // 9, a width of 40 gives 18.
        const qreal gs = qMin(f.width() * 0.9, 18.0);
        GlyphPainter::draw(
            p, g, QRectF(f.center().x() - gs / 2, f.center().y() - gs / 2, gs, gs), look.glyph);
    } else if (face == QLatin1String("bar")) {
        p.fillRect(f, look.face);
        // The glyph is as high as the bar and centred across its width.
        const qreal gs = f.height();
        GlyphPainter::draw(p, g, QRectF(f.center().x() - gs / 2, f.top(), gs, gs), look.glyph);
    } else if (face == QLatin1String("knob")) {
        fillRounded(p, f, 2, look.face);
    } else if (face == QLatin1String("footer")) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(look.face);
        // "capl" rounds the lower left corner and "capr" the lower right one; any other name, such
        // as "mid", stays square and can stand between them.
        p.drawPath(roundedPath(
            f, 4, false, false, g == QLatin1String("capr"), g == QLatin1String("capl")));
    } else if (face == QLatin1String("navrow")) {
        // Indexed by the state, so the state must be 0 to 4. This face takes its fill from here
        // and not from lookFor(); normal and disabled rows let the background through.
        const QColor fills[5] = {Qt::transparent, QColor(0xf2, 0xf2, 0xf2), kRose,
            QColor(0xf8, 0xd4, 0xd4), Qt::transparent};
        p.fillRect(f, fills[state]);
        // A stripe of 3 pixels at the left edge marks the selected row.
        if (state == 2 || state == 3)
            p.fillRect(QRectF(f.left(), f.top(), 3, f.height()), state == 2 ? kRed : kRedLight);
        p.fillRect(QRectF(f.left(), f.top() + f.height() - 1, f.width(), 1),
            state == 4 ? QColor(0xf0, 0xf0, 0xf0) : kLine);
    } else { // flat
        // Nothing is filled for the normal and disabled states, which leaves the sheet transparent
        // around the glyph.
        if (look.face.alpha() > 0)
            fillRounded(p, f.adjusted(0.5, 0.5, -0.5, -0.5), 3, look.face);
        const qreal gs = side * 0.82;
        GlyphPainter::draw(
            p, g, QRectF(f.center().x() - gs / 2, f.center().y() - gs / 2, gs, gs), look.glyph);
    }
    // Brings back the clip of the whole strip for the next frame.
    p.restore();
}

// Describes a frame that frameImage() paints and pieceSource() cuts up. The border is off when it
// is fully transparent; header, footer and accent are off as long as their colours have not been
// set.
struct FrameStyle {
    QColor fill;
    QColor border;
    qreal radius = 4;
    bool mask = false;
    QColor header; // drawn over the top row when valid
    int headerHeight = 0; // of the header band with its red line; 0: the whole top row
    QColor footer; // drawn over the bottom row when valid
    QColor accent; // a 3-pixel line along the top when valid
    bool separators = false; // hairlines under the top row and over the bottom row
    qreal borderWidth = 1;
};

// Resets the remaining fields to their defaults, so callers add extras such as an accent or a
// footer after this call and not before it.
FrameStyle plainStyle(const QColor &fill, const QColor &border, qreal radius)
{
    FrameStyle s;
    s.fill = fill;
    s.border = border;
    s.radius = radius;
    return s;
}

// Maps a family name from the layout to its style. check() does not look at family names; one that
// is unknown here gets the plain panel style at the end.
FrameStyle frameStyle(const QString &family)
{
    FrameStyle s;
    if (family == QLatin1String("dialog")) {
        s = plainStyle(kWhite, QColor(0xcf, 0xcf, 0xcf), 8);
        s.accent = kRed;
        s.separators = true;
    } else if (family == QLatin1String("row") || family == QLatin1String("item")) {
        // Plain and hovered variants of a family share their radius, so the outline does not
        // change shape under the pointer.
        s = plainStyle(kWhite, kLine, family == QLatin1String("row") ? 4.0 : 3.0);
    } else if (family == QLatin1String("rowhover") || family == QLatin1String("itemhover")) {
        s = plainStyle(
            QColor(0xff, 0xf7, 0xe3), kAmber, family == QLatin1String("rowhover") ? 4.0 : 3.0);
    } else if (family == QLatin1String("browse")) {
        s = plainStyle(kPanel, Qt::transparent, 10);
        s.header = kCharcoal;
        // The browse screen's label row (add a station, details | list) starts 20 pixels down,
        // on the panel: the band ends above it.
        s.headerHeight = 19;
    } else if (family == QLatin1String("web")) {
        s = plainStyle(kWhite, QColor(0xcf, 0xcf, 0xcf), 8);
        s.footer = QColor(0xed, 0xed, 0xed);
    } else if (family == QLatin1String("bubble")) {
        s = plainStyle(kGrey, Qt::transparent, 6);
    } else if (family == QLatin1String("bubblealt")) {
        s = plainStyle(kWhite, kMidGrey, 6);
    } else if (family == QLatin1String("firststeps")) {
        s = plainStyle(kWhite, kAmber, 10);
        s.borderWidth = 2;
    } else if (family == QLatin1String("seq")) {
        s = plainStyle(kWhite, QColor(0xcf, 0xcf, 0xcf), 4);
    } else if (family == QLatin1String("seqhover")) {
        s = plainStyle(kWhite, kAmber, 4);
    } else if (family.endsWith(QLatin1String("shape")) || family.endsWith(QLatin1String("mask"))) {
        // Shapes and masks are plain charcoal areas. Their radii repeat those of the frames above,
        // 8 for "web" and 10 for "browse", so the corners coincide.
        s = plainStyle(
            kCharcoal, Qt::transparent, family.startsWith(QLatin1String("web")) ? 8.0 : 10.0);
        s.mask = true;
    } else {
        s = plainStyle(kPanel, kLine, 4);
    }
    return s;
}

// A whole frame small enough to cut into nine pieces: corners of their natural sizes around a
// one-pixel centre row and column.
QImage frameImage(const FrameStyle &s, int wl, int ht, int wr, int hb)
{
    // Corners of 10 and 12 across, with 20 above and 8 below, give a picture of 23 by 29. Its
    // centre column is x 10 and its centre row y 20.
    const int w = wl + 1 + wr, h = ht + 1 + hb;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything translucent or
    // rounded is painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF all(0, 0, w, h);
    QPainterPath shape;
    // Moves the outline in by half the border, so the stroke ends at the picture's edge. The same
    // path serves the fill, the clip and the border.
    const qreal inset = s.border.alpha() ? s.borderWidth / 2 : 0;
    shape.addRoundedRect(all.adjusted(inset, inset, -inset, -inset), s.radius, s.radius);
    p.setPen(Qt::NoPen);
    p.setBrush(s.fill);
    p.drawPath(shape);
    p.save();
    // Bands are plain rectangles; the clip gives them the rounded corners of the shape.
    p.setClipPath(shape);
    // Held to the height of the top row, as a taller band would run into the centre row, which is
    // stretched when pieces are drawn. Zero means the whole top row.
    const int band = s.headerHeight > 0 ? qMin(s.headerHeight, ht) : ht;
    if (s.header.isValid())
        p.fillRect(QRectF(0, 0, w, band), s.header);
    // The red line takes the last two pixel rows of the band: for a band of 19 these are rows 17
    // and 18.
    if (s.header.isValid())
        p.fillRect(QRectF(0, band - 2, w, 2), kRed);
    if (s.footer.isValid())
        p.fillRect(QRectF(0, ht + 1, w, hb), s.footer);
    if (s.accent.isValid())
        p.fillRect(QRectF(0, 0, w, 3), s.accent);
    if (s.separators) {
        // The hairlines are the last row of the top pieces and the first row of the bottom pieces.
        // The centre row between them stays clean, so stretching it cannot thicken a line.
        p.fillRect(QRectF(0, ht - 1, w, 1), QColor(0xe6, 0xe6, 0xe6));
        p.fillRect(QRectF(0, ht + 1, w, 1), QColor(0xe6, 0xe6, 0xe6));
    }
    // Lifts the clip before the border is drawn, since it would cut off the outer half of the
    // stroke.
    p.restore();
    // Drawn last, so that the header, footer and accent do not cover it.
    if (s.border.alpha()) {
        p.setPen(QPen(s.border, s.borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    return image;
}

// Gives the place of one piece inside the picture of frameImage(), so both must agree on the
// single centre row and column. With 10 left, 12 right, 20 above and 8 below, "t" is the column
// (10, 0) of size 1 by 20 and the lower right corner is (11, 21) of size 12 by 8. A role that is
// not tested gets that lower right corner.
QRect pieceSource(const QString &role, int wl, int ht, int wr, int hb)
{
    const int cx = wl, rx = wl + 1, cy = ht, by = ht + 1;
    if (role == QLatin1String("tl"))
        return QRect(0, 0, wl, ht);
    if (role == QLatin1String("t"))
        return QRect(cx, 0, 1, ht);
    if (role == QLatin1String("tr"))
        return QRect(rx, 0, wr, ht);
    if (role == QLatin1String("l"))
        return QRect(0, cy, wl, 1);
    if (role == QLatin1String("c"))
        return QRect(cx, cy, 1, 1);
    if (role == QLatin1String("r"))
        return QRect(rx, cy, wr, 1);
    if (role == QLatin1String("bl"))
        return QRect(0, by, wl, hb);
    if (role == QLatin1String("b"))
        return QRect(cx, by, 1, hb);
    return QRect(rx, by, wr, hb);
}

// Paints the background of the main view at its fixed size. When open, the right side is square;
// when closed, it is rounded like the left.
QImage mainView(bool open)
{
    const int w = 282, h = 240;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The corner radius stays within the 10-pixel edge strip (38) that rounds the right side.
    const QPainterPath shape = roundedPath(QRectF(0, 0, w, h), 10, true, !open, !open, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kPanel);
    p.drawPath(shape);
    // The header bars are plain rectangles, so the clip has to round them at the upper corners.
    p.setClipPath(shape);
    p.fillRect(QRectF(0, 0, w, 46), kCharcoal);
    p.fillRect(QRectF(0, 46, w, 3), kRed);
    fillRounded(p, QRectF(26, 52, 232, 98), 6, kDisplay);
    // A quiet wave mark in the header's free middle.
    GlyphPainter::draw(p, QStringLiteral("wave"), QRectF(110, 9, 28, 28), QColor(0x5c, 0x5b, 0x5d));
    p.fillRect(QRectF(16, 212, w - 32, 1), kLine);
    return image;
}

// Builds the column from the bottom upwards in segments two pixels high with a gap of one; one
// pixel column stays free at either side.
void drawLevelColumn(QPainter &p, const QRect &r, bool lit)
{
    const int barLeft = r.left() + 1, barWidth = r.width() - 2;
    // In a column 39 high starting at 0, the first segment covers rows 36 and 37 and the last, n =
    // 12, rows 0 and 1. A segment that would not fit whole at the top is left out.
    for (int y = r.bottom() - 1, n = 0; y - 1 >= r.top(); y -= 3, ++n) {
        QColor c = QColor(0x4a, 0x49, 0x4c);
        if (lit)
            c = n >= 10 ? kRed : (n >= 7 ? QColor(0xe8, 0x6a, 0x0c) : kAmber);
        p.fillRect(QRect(barLeft, y - 1, barWidth, 2), c);
    }
}

// Selects the colour by the glyph's name, grey where none is listed, and paints it into r.
void drawIcon(QPainter &p, const QRectF &r, const QString &glyph, bool disabled)
{
    QColor c = kGrey;
    if (glyph == QLatin1String("recdot") || glyph == QLatin1String("placedown"))
        c = kRed;
    else if (glyph == QLatin1String("clock") || glyph == QLatin1String("warning") ||
        glyph == QLatin1String("placeup") || glyph == QLatin1String("arrow"))
        c = kAmber;
    else if (glyph == QLatin1String("lock") || glyph == QLatin1String("cancel") ||
        glyph == QLatin1String("placesame") || glyph == QLatin1String("dot"))
        c = kMidGrey;
    else if (glyph == QLatin1String("check") || glyph == QLatin1String("recstop"))
        c = kRed;
    // Comes after the choice by name, so that disabled overrides it.
    if (disabled)
        c = kLightGrey;
    // A composed picture: a white star on a red disc. It returns early, so the disabled colour
    // does not reach it. The star loses 5 on each side, which means r has to be wider and higher
    // than 10.
    if (glyph == QLatin1String("rank")) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(r);
        GlyphPainter::draw(p, QStringLiteral("star"), r.adjusted(5, 5, -5, -5), kWhite);
        return;
    }
    GlyphPainter::draw(p, glyph, r, c);
}

void drawStars(QPainter &p, const QRect &r, const QString &kind)
{
    const QColor c = kind == QLatin1String("filled") ? kAmber
        : kind == QLatin1String("hover")             ? kRed
                                                     : QColor(0xd6, 0xd6, 0xd6);
    // Whole pixels: a width of 80 gives steps of 16, and so does 83, with three pixels left empty
    // at the right.
    const int step = r.width() / 5;
    for (int i = 0; i < 5; ++i)
        GlyphPainter::draw(
            p, QStringLiteral("star"), QRectF(r.left() + i * step, r.top(), step, r.height()), c);
}

// Paints the strip of an animation in which a red dot runs round a ring of eight, one place
// further in each frame. Eight frames make a full turn; fewer would jump when the strip repeats.
void drawSpinner(QPainter &p, const QRect &r, int frames)
{
    const int fw = r.width() / frames;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    for (int f = 0; f < frames; ++f) {
        const QPointF centre(r.left() + f * fw + fw / 2.0, r.top() + r.height() / 2.0);
        // The dots have radius 1.3, so 1.6 keeps them 0.3 inside the frame. A frame 16 wide puts
        // them on a circle of radius 6.4.
        const qreal radius = fw / 2.0 - 1.6;
        for (int i = 0; i < 8; ++i) {
            // Number of steps since the red dot was at place i; adding 8 keeps the value from
            // going negative. In frame 0, place 0 has age 0 and is red, and place 7 has age 1 and
            // forms the pale tail.
            const int age = (f - i + 8) % 8;
            p.setBrush(age == 0 ? kRed : age == 1 ? QColor(0xe8, 0x80, 0x80) : kLightGrey);
            const qreal a = -M_PI / 2 + i * M_PI / 4;
            p.drawEllipse(
                QPointF(centre.x() + radius * qCos(a), centre.y() + radius * qSin(a)), 1.3, 1.3);
        }
    }
}

// A fixed red dot with three rings that widen and fade from frame to frame.
void drawPulse(QPainter &p, const QRect &r, int frames)
{
    const int fw = r.width() / frames;
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int f = 0; f < frames; ++f) {
        const QPointF centre(r.left() + f * fw + fw / 2.0, r.top() + r.height() / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(centre, 9, 9);
        for (int ring = 0; ring < 3; ++ring) {
            // The outermost ring has radius 34 in frame 0 and 42 in frame 4; with half the pen it
            // reaches 43.5, so a frame 87 wide holds it.
            const qreal radius = 14 + ring * 10 + f * 2;
            QColor c = kRed;
            // Each ring is fainter than the one inside it, and all fade by 20 per frame. Ring 2
            // goes from 80 in frame 0 to 0 in frame 4, so the formula covers five frames; a longer
            // strip needs other steps.
            c.setAlpha(200 - ring * 60 - f * 20);
            p.setPen(QPen(c, 3));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(centre, radius, radius);
        }
    }
}

// Paints a section of a pane: "bottom" has rounded lower corners, the others are plain rectangles.
// As a mask it gives the bare charcoal shape without lines or footer.
void drawPane(QPainter &p, const QRect &r, const QString &part, bool mask)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor body = mask ? kCharcoal : QColor(0xef, 0xef, 0xef);
    if (part == QLatin1String("bottom")) {
        const QPainterPath shape = roundedPath(QRectF(r), 10, false, false, true, true);
        p.setPen(Qt::NoPen);
        p.setBrush(body);
        p.drawPath(shape);
        if (!mask) {
            p.save();
            p.setClipPath(shape);
            // QRect::bottom() is the last row and not the edge below it, hence the added 1. For a
            // top of 100 and a height of 50 the footer covers 120 to 150, up to the very edge.
            p.fillRect(
                QRectF(r.left(), r.bottom() + 1 - 30, r.width(), 30), QColor(0xe4, 0xe4, 0xe4));
            p.fillRect(
                QRectF(r.left(), r.bottom() + 1 - 30, r.width(), 1), QColor(0xd6, 0xd6, 0xd6));
            p.restore();
        }
    } else {
        p.fillRect(r, body);
        if (!mask && part == QLatin1String("top"))
            p.fillRect(QRect(r.left(), r.top(), r.width(), 1), QColor(0xd6, 0xd6, 0xd6));
    }
}

// Draws a circle twice as wide as r and lets the clip keep a quarter of it. r has to be square,
// because the diameter comes from the width alone.
void drawCorner(QPainter &p, const QRect &r, const QString &which)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kCharcoal);
    const qreal d = 2.0 * r.width();
    // Shifts the circle so that the wanted quarter falls into r. For "tl" the circle starts at r's
    // own corner; for "br" it starts one width to the left and one height above, which leaves its
    // lower right quarter inside.
    const qreal x = which.endsWith(QLatin1Char('l')) ? r.left() : r.left() - r.width();
    const qreal y = which.startsWith(QLatin1Char('t')) ? r.top() : r.top() - r.height();
    p.save();
    p.setClipRect(r);
    p.drawEllipse(QRectF(x, y, d, d));
    p.restore();
}

// Composes a large disc, a red glyph chosen by the id, and a small amber badge on the upper right
// of the disc.
void drawIllustration(QPainter &p, const QRect &r, int id)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF disc = QRectF(r).adjusted(4, 4, -4, -4);
    p.setPen(QPen(kLine, 2));
    p.setBrush(kPanel);
    p.drawEllipse(disc);
    QString glyph = QStringLiteral("list");
    switch (id) {
    case 286:
        glyph = QStringLiteral("heart");
        break;
    case 321:
        glyph = QStringLiteral("recdot");
        break;
    case 322:
        glyph = QStringLiteral("clock");
        break;
    case 324:
        glyph = QStringLiteral("star");
        break;
    case 325:
        glyph = QStringLiteral("rss");
        break;
    // An id without a case keeps the list glyph, and so does a word in the recipe that is no
    // number, which arrives as 0.
    default:
        break;
    }
    // Disc and glyph margins together take 30 from each side, so r must exceed 60 both ways: a
    // picture of 100 leaves 40 for the glyph.
    const QRectF inner = disc.adjusted(26, 26, -26, -26);
    GlyphPainter::draw(p, glyph, inner, kRed);
    const QRectF badge(disc.right() - 36, disc.top() + 6, 28, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawEllipse(badge);
    GlyphPainter::draw(p, QStringLiteral("wave"), badge.adjusted(5, 5, -5, -5), kWhite);
}

// Fills the rectangle with the colour of its kind, pale grey where the kind is not listed; "none"
// is a dashed line on a transparent ground instead.
void drawCloud(QPainter &p, const QRect &r, const QString &kind)
{
    if (kind == QLatin1String("none")) {
        QPen pen(kLightGrey, 2, Qt::DashLine);
        p.setPen(pen);
        // QRect::center() is a whole pixel, and the half moves the line to that pixel's middle.
        p.drawLine(QPointF(r.left() + 2, r.center().y() + 0.5),
            QPointF(r.right() - 2, r.center().y() + 0.5));
        return;
    }
    const QColor c = kind == QLatin1String("used") ? kRed
        : kind == QLatin1String("planned")         ? kAmber
        : kind == QLatin1String("over")            ? QColor(0xf0, 0x80, 0x80)
                                                   : QColor(0xe6, 0xe6, 0xe6);
    p.fillRect(r, c);
}

} // namespace

SkinArt::SkinArt(const QList<SheetEntry> &entries)
    : m_entries(entries)
{
}

// Returns the first problem, or an empty text if there is none. It looks at the first word of each
// recipe and at the glyph names of "btn" and "icon"; other words go unchecked and fall back to
// defaults while painting.
QString SkinArt::check() const
{
    // Must list the same words as the chain in sheet(). A recipe missing here is refused; one
    // missing there would leave its rectangle transparent without a message.
    static const QStringList recipes {QStringLiteral("btn"), QStringLiteral("spinner"),
        QStringLiteral("pulse"), QStringLiteral("mainview"), QStringLiteral("mainedge"),
        QStringLiteral("level"), QStringLiteral("bar"), QStringLiteral("popup"),
        QStringLiteral("nine"), QStringLiteral("picture"), QStringLiteral("splash"),
        QStringLiteral("logo"), QStringLiteral("icon"), QStringLiteral("stars"),
        QStringLiteral("eqpanel"), QStringLiteral("eqtrack"), QStringLiteral("eqfill"),
        QStringLiteral("hoverbg"), QStringLiteral("cut"), QStringLiteral("pane"),
        QStringLiteral("corner"), QStringLiteral("mask"), QStringLiteral("rail"),
        QStringLiteral("line"), QStringLiteral("illustration"), QStringLiteral("logoring"),
        QStringLiteral("cloud")};
    for (const SheetEntry &e : m_entries) {
        // value(0) is empty for an empty recipe, which is then refused here. That makes the direct
        // access to recipe[0] below valid.
        if (!recipes.contains(e.recipe.value(0)))
            return QStringLiteral("id %1: unknown recipe \"%2\"")
                .arg(QString::number(e.id), e.recipe.join(QLatin1Char(' ')));
        // The six additional names mean nothing to GlyphPainter. drawButtonFrame() replaces
        // "partner" and gives "service" a meaning on pills and the caps a meaning on footers.
        if ((e.recipe[0] == QLatin1String("btn") || e.recipe[0] == QLatin1String("icon")) &&
            !GlyphPainter::knows(e.recipe.value(1)) &&
            !QStringList {QStringLiteral("partner"), QStringLiteral("service"),
                QStringLiteral("capl"), QStringLiteral("capr"), QStringLiteral("mid"),
                QStringLiteral("knob")}
                 .contains(e.recipe.value(1)))
            return QStringLiteral("id %1: unknown glyph \"%2\"")
                .arg(QString::number(e.id), e.recipe.value(1));
    }
    return QString();
}

// Paints the whole sheet in three passes: measure the nine-piece families, paint the entries in
// layout order, then copy the cut pieces. It expects entries that check() has accepted.
QImage SkinArt::sheet() const
{
    QImage sheet(SheetWidth, SheetHeight, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);

    // Nine-piece families: the sizes of their corners and edges, from their pieces.
    struct Sizes {
        // A size that no piece supplies stays at one pixel.
        int wl = 1, ht = 1, wr = 1, hb = 1;
    };
    // Collected beforehand, because painting any single piece needs all four sizes and the other
    // pieces may come later in the layout.
    QHash<QString, Sizes> families;
    for (const SheetEntry &e : m_entries) {
        if (e.recipe.value(0) != QLatin1String("nine"))
            continue;
        // The first piece of a family creates its record. Corners and edges write the same fields
        // and the last one wins, so the pieces of a family must agree, for example "tl" and "l" in
        // their width.
        Sizes &s = families[e.recipe.value(1)];
        const QString role = e.recipe.value(2);
        if (role == QLatin1String("tl") || role == QLatin1String("l"))
            s.wl = e.rect.width();
        if (role == QLatin1String("tl") || role == QLatin1String("t"))
            s.ht = e.rect.height();
        if (role == QLatin1String("tr") || role == QLatin1String("r"))
            s.wr = e.rect.width();
        if (role == QLatin1String("bl") || role == QLatin1String("b"))
            s.hb = e.rect.height();
    }

    QPainter p(&sheet);
    // Painted once and shared by "mainview" and "mainedge", so the edge strip matches the view
    // pixel for pixel.
    const QImage closedView = mainView(false);
    // Points into m_entries, which does not change while this method runs.
    QList<const SheetEntry *> cuts;
    for (const SheetEntry &e : m_entries) {
        const QStringList &r = e.recipe;
        const QString what = r.value(0);
        const QRect rect = e.rect;
        p.save();
        // Keeps shapes that overshoot, such as rings and rounded ends, out of the neighbouring
        // resources.
        p.setClipRect(rect);
        if (what == QLatin1String("btn")) {
            // Buttons are split into five whatever their kind says, so they belong in the layout
            // as "five". Words from the fourth on are the place of a "round" face.
            const int fw = rect.width() / 5;
            for (int f = 0; f < 5; ++f)
                drawButtonFrame(p, QRectF(rect.left() + f * fw, rect.top(), fw, rect.height()),
                    r.value(1), r.value(2), f, r.mid(3));
        } else if (what == QLatin1String("spinner")) {
            drawSpinner(p, rect, e.frames());
        } else if (what == QLatin1String("pulse")) {
            drawPulse(p, rect, e.frames());
        } else if (what == QLatin1String("mainview")) {
            // The picture is scaled if the rectangle is not 282 by 240.
            p.drawImage(rect, r.value(1) == QLatin1String("open") ? mainView(true) : closedView);
        } else if (what == QLatin1String("mainedge")) {
            // Takes the rightmost strip, starting at the top and as large as the target, so
            // nothing is scaled. For a width of 10 the source begins at x 272.
            p.drawImage(rect, closedView,
                QRect(closedView.width() - rect.width(), 0, rect.width(), rect.height()));
        } else if (what == QLatin1String("level")) {
            drawLevelColumn(p, rect, r.value(1) == QLatin1String("lit"));
        } else if (what == QLatin1String("bar")) {
            const QColor c = r.value(1) == QLatin1String("fill") ? kRed
                : r.value(1) == QLatin1String("track")           ? QColor(0xd6, 0xd6, 0xd6)
                                                                 : QColor(0xea, 0xea, 0xea);
            // The radius is at most half the height, so a bar 4 pixels high gets round ends of
            // radius 2.
            fillRounded(p, rect, qMin(3.0, rect.height() / 2.0), c);
        } else if (what == QLatin1String("popup")) {
            const QColor accent = r.value(1) == QLatin1String("warn") ? kRed : kAmber;
            fillRounded(p, rect, 8, kWhite, QColor(0xcf, 0xcf, 0xcf));
            // The accent stripe leaves out 14 pixels above and below, so a popup must be higher
            // than 28.
            p.fillRect(QRect(rect.left() + 10, rect.top() + 14, 4, rect.height() - 28), accent);
            const QRectF mark(rect.right() - 30, rect.top() + 12, 18, 18);
            GlyphPainter::draw(p,
                r.value(1) == QLatin1String("warn") ? QStringLiteral("warning")
                                                    : QStringLiteral("info"),
                mark, accent);
        } else if (what == QLatin1String("nine")) {
            const QString family = r.value(1);
            const Sizes s = families.value(family);
            // Painted anew for each piece from the same sizes, so pieces of one family fit
            // together.
            const QImage frame = frameImage(frameStyle(family), s.wl, s.ht, s.wr, s.hb);
            // Edges and centre are one pixel thick in the source and are stretched to the
            // rectangle; the corners keep their size when the family's measures agree.
            p.drawImage(rect, frame, pieceSource(r.value(2), s.wl, s.ht, s.wr, s.hb));
        } else if (what == QLatin1String("picture")) {
            fillRounded(p, rect, 8,
                r.value(1) == QLatin1String("genre") ? kLine : QColor(0xed, 0xed, 0xed));
            GlyphPainter::draw(p,
                r.value(1) == QLatin1String("genre") ? QStringLiteral("note")
                                                     : QStringLiteral("wave"),
                QRectF(rect).adjusted(14, 14, -14, -14), kMidGrey);
        } else if (what == QLatin1String("splash")) {
            fillRounded(p, rect, 12, kRed);
            p.setPen(QPen(QColor(255, 255, 255, 46), 10));
            p.setBrush(Qt::NoBrush);
            // The rings are centred below the lower edge near the right corner; the clip leaves
            // just their upper parts.
            for (int i = 1; i <= 3; ++i)
                p.drawEllipse(QPointF(rect.right() - 20, rect.bottom() + 10), 60.0 * i, 60.0 * i);
            p.fillRect(
                QRect(rect.left(), rect.top() + 140, rect.width(), 2), QColor(255, 255, 255, 90));
        } else if (what == QLatin1String("logo")) {
            fillRounded(p, rect, 10, kWhite);
            GlyphPainter::draw(
                p, QStringLiteral("wave"), QRectF(rect).adjusted(8, 6, -8, -6), kRed);
        } else if (what == QLatin1String("icon")) {
            // "icon <glyph> x y side" draws the glyph in that square of a larger picture.
            const QRectF box = r.size() == 5
                ? QRectF(rect.left() + r[2].toDouble(), rect.top() + r[3].toDouble(),
                      r[4].toDouble(), r[4].toDouble())
                : QRectF(rect);
            // In the form with a place the third word is the x position, so "disabled" can take
            // effect only in the short form, where it is the third word.
            drawIcon(p, box, r.value(1), r.value(2) == QLatin1String("disabled"));
        } else if (what == QLatin1String("stars")) {
            drawStars(p, rect, r.value(1));
        } else if (what == QLatin1String("eqpanel")) {
            // The band panel: a zero line and a guide behind each of the ten sliders.
            fillRounded(p, rect, 4, kPanel, kLine);
            p.fillRect(QRect(rect.left() + 2, rect.center().y(), rect.width() - 4, 1), kLine);
            // The guides stand 17 apart: the first is 6 pixels from the left edge, the last 159,
            // so the panel must be at least 161 wide.
            for (int band = 0; band < 10; ++band)
                p.fillRect(
                    QRect(rect.left() + 1 + 17 * band + 5, rect.top() + 4, 2, rect.height() - 8),
                    QColor(0xea, 0xea, 0xea));
        } else if (what == QLatin1String("eqtrack") || what == QLatin1String("eqfill")) {
            // A bar 4 wide that starts 4 in; a slider strip 12 wide has it in the middle.
            fillRounded(p, QRectF(rect.left() + 4, rect.top(), 4, rect.height()), 2,
                what == QLatin1String("eqfill") ? kAmber : QColor(0xd6, 0xd6, 0xd6));
        } else if (what == QLatin1String("hoverbg")) {
            fillRounded(p, rect, 4, kAmberPale, kAmber);
        } else if (what == QLatin1String("cut")) {
            // Put off until the loop is over, since the source picture may be listed later.
            cuts << &e;
        } else if (what == QLatin1String("pane")) {
            drawPane(p, rect, r.value(1), r.value(2) == QLatin1String("mask"));
        } else if (what == QLatin1String("corner")) {
            drawCorner(p, rect, r.value(1));
        } else if (what == QLatin1String("mask")) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(kCharcoal);
            p.drawPath(roundedPath(rect, 6, true, false, false, true));
        } else if (what == QLatin1String("rail")) {
            const QString part = r.value(1);
            // The three rail parts share this line of 3 pixels so that they join when stacked. The
            // top part is drawn 3 longer downwards and the bottom part 3 longer upwards; the clip
            // removes the overhang with its rounded ends, so only the outer ends are round.
            const QRectF rail(rect.left() + 3, rect.top(), 3, rect.height());
            if (part == QLatin1String("middle"))
                p.fillRect(rail, QColor(0xd6, 0xd6, 0xd6));
            else
                fillRounded(p,
                    part == QLatin1String("top") ? rail.adjusted(0, 0, 0, 3)
                                                 : rail.adjusted(0, -3, 0, 0),
                    1.5, QColor(0xd6, 0xd6, 0xd6));
        } else if (what == QLatin1String("line")) {
            p.fillRect(rect, QColor(0xd6, 0xd6, 0xd6));
        } else if (what == QLatin1String("illustration")) {
            drawIllustration(p, rect, r.value(1).toInt());
        } else if (what == QLatin1String("logoring")) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(QColor(0xcf, 0xcf, 0xcf), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        } else if (what == QLatin1String("cloud")) {
            drawCloud(p, rect, r.value(1));
        }
        p.restore();
    }
    // Pieces cut from pictures drawn above: copies, so that no two rectangles share pixels.
    for (const SheetEntry *e : cuts) {
        // The recipe is "cut", the source's id and a vertical offset; an offset that is missing
        // counts as 0.
        const int sourceId = e->recipe.value(1).toInt();
        const auto source = std::find_if(m_entries.cbegin(), m_entries.cend(),
            [sourceId](const SheetEntry &s) { return s.id == sourceId; });
        // A source that is not in the layout is passed over, and the piece stays transparent.
        if (source == m_entries.cend())
            continue;
        // Same left edge as the source and the size of the piece itself. A source at (100, 50)
        // with offset 20 and a piece of 30 by 10 copies the area (100, 70) of 30 by 10.
        const QRect from(source->rect.left(), source->rect.top() + e->recipe.value(2).toInt(),
            e->rect.width(), e->rect.height());
        // Read from the sheet as it is now, so a cut may also take its pixels from a cut that was
        // made before it.
        const QImage piece = sheet.copy(from);
        // Source mode transfers the alpha values as they are instead of blending them with what
        // lies below; the usual mode is set again afterwards.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(e->rect.topLeft(), piece);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The painter has to let go of the image before it is converted and returned.
    p.end();
    return sheet.convertToFormat(QImage::Format_ARGB32);
}

// Draws the separate small pictures, which do not depend on the layout. The keys become the file
// names in writeAll(), so changing one renames a file.
QMap<QString, QImage> SkinArt::smallPictures()
{
    QMap<QString, QImage> out;
    // Clears the picture, since QImage does not do so itself.
    const auto blank = [](int w, int h) {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    };
    {
        QImage track = blank(7, 1);
        track.fill(QColor(0x8d, 0x8d, 0x8e));
        out.insert(QStringLiteral("channel_scrollbar_bg"), track);
        // A copy of the track with columns 1 to 5 recoloured, so the handle keeps the track's
        // colour in its outer two columns.
        QImage handle = track.copy();
        for (int x = 1; x < 6; ++x)
            handle.setPixelColor(x, 0, QColor(0xdf, 0xb4, 0x08));
        out.insert(QStringLiteral("channel_scrollbar_balken"), handle);
    }
    // Both directions share the size of 11 by 7 and the sideways extent, so the arrows line up at
    // the two ends of a scroll bar.
    const auto triangle = [&](bool up, const QColor &c) {
        QImage image = blank(11, 7);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        if (up)
            p.drawPolygon(QPolygonF(QList<QPointF> {{0.5, 6.5}, {5.5, 0.8}, {10.5, 6.5}}));
        else
            p.drawPolygon(QPolygonF(QList<QPointF> {{0.5, 0.5}, {5.5, 6.2}, {10.5, 0.5}}));
        return image;
    };
    out.insert(QStringLiteral("channel_scrollbar_up"), triangle(true, QColor(0x5c, 0x5c, 0x5e)));
    out.insert(QStringLiteral("channel_scrollbar_down"), triangle(false, QColor(0x5c, 0x5c, 0x5e)));
    out.insert(QStringLiteral("channel_sroll_up_hover"), triangle(true, QColor(0xde, 0xb4, 0x08)));
    out.insert(
        QStringLiteral("channel_sroll_down_hover"), triangle(false, QColor(0xde, 0xb4, 0x08)));
    const auto radio = [&](const QColor &ring, bool dot) {
        QImage image = blank(10, 10);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(ring, 1));
        p.setBrush(Qt::white);
        // Inset by half the pen, so the one-pixel ring just touches the edges of the 10 by 10
        // picture.
        p.drawEllipse(QRectF(0.5, 0.5, 9, 9));
        if (dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x80, 0x80, 0x80));
            p.drawEllipse(QRectF(3, 3, 4, 4));
        }
        return image;
    };
    out.insert(QStringLiteral("radiobutton_unchecked"), radio(QColor(0x80, 0x80, 0x80), false));
    out.insert(QStringLiteral("radiobutton_checked"), radio(QColor(0x80, 0x80, 0x80), true));
    out.insert(
        QStringLiteral("radiobutton_unchecked_disabled"), radio(QColor(0xb8, 0xbc, 0xbf), false));
    const auto chevron = [&](const QColor &c) {
        QImage image = blank(10, 6);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF(QList<QPointF> {{1, 1}, {5, 5}, {9, 1}}));
        return image;
    };
    out.insert(QStringLiteral("combobox_arrow"), chevron(kGrey));
    out.insert(QStringLiteral("combobox_arrow_hover"), chevron(kRed));
    out.insert(QStringLiteral("combobox_arrow_disabled"), chevron(kLightGrey));
    // The loop variable is a reference into the map, so the pictures are converted in place.
    for (QImage &image : out)
        image = image.convertToFormat(QImage::Format_ARGB32);
    return out;
}

// Prints one case per entry; getResourceRect() includes such a text in its switch. It has to come
// from the same entries as the sheet, or the rectangles point at the wrong pixels.
QString SkinArt::rectSwitch() const
{
    // Sorts a copy by id, so that moving lines in the layout does not change the text. Equal ids
    // would give equal case labels, which do not compile; SheetLayout::read() refuses them.
    QList<SheetEntry> byId = m_entries;
    std::sort(byId.begin(), byId.end(),
        [](const SheetEntry &a, const SheetEntry &b) { return a.id < b.id; });
    QString text = QStringLiteral(
        "// Generated by velmora_skinart from skin_plugin/art/layout.txt: edit the layout and run\n"
        "// the generator again (see skin_plugin/README.md) instead of editing this file.\n");
    for (const SheetEntry &e : byId) {
        // Id 5 at (10, 20) with size 30 by 40 becomes "case 5:" and "return QRect(10, 20, 30,
        // 40);".
        text += QStringLiteral("case %1:\n    return QRect(%2, %3, %4, %5);\n")
                    .arg(e.id)
                    .arg(e.rect.left())
                    .arg(e.rect.top())
                    .arg(e.rect.width())
                    .arg(e.rect.height());
    }
    return text;
}

// Returns an empty text on success, else the first problem. Nothing is written before check() has
// passed, but files written ahead of a later failure stay in the folder.
QString SkinArt::writeAll(const QString &folder) const
{
    const QString problem = check();
    if (!problem.isEmpty())
        return problem;
    // Creates the target folder along with its subfolder; folders that exist already are no error.
    if (!QDir().mkpath(folder + QStringLiteral("/pictures")))
        return QStringLiteral("cannot create %1/pictures").arg(folder);
    if (!sheet().save(folder + QStringLiteral("/skin.png"), "PNG"))
        return QStringLiteral("cannot write %1/skin.png").arg(folder);
    const QMap<QString, QImage> pictures = smallPictures();
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        const QString path =
            folder + QStringLiteral("/pictures/") + it.key() + QStringLiteral(".png");
        if (!it.value().save(path, "PNG"))
            return QStringLiteral("cannot write %1").arg(path);
    }
    // Comes last, so the rectangles are not replaced when a picture could not be written.
    // QSaveFile keeps the old file until commit() succeeds.
    QSaveFile inc(folder + QStringLiteral("/ResourceRects.inc"));
    if (!inc.open(QIODevice::WriteOnly | QIODevice::Text))
        return inc.errorString();
    inc.write(rectSwitch().toUtf8());
    // Also reports a failure of the write() before it, whose result is not looked at there.
    if (!inc.commit())
        return inc.errorString();
    return QString();
}

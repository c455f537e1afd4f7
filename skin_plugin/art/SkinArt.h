#pragma once

#include "SheetLayout.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

// Draws the skin's art from the layout: the 1100 x 2500 sheet with every defined resource, the
// small pictures of the style sheets, and the rectangle switch that getResourceRect compiles.
// Entries are drawn in the layout file's order, so where two rectangles share pixels the later
// line wins.
// Everything is flat vector drawing in the skin's palette; no text, no imported pictures.
//
// Thread: any (it paints on QImages only).
class SkinArt
{
public:
    static constexpr int SheetWidth = 1100;
    static constexpr int SheetHeight = 2500;

    explicit SkinArt(const QList<SheetEntry> &entries);

    // Empty when every entry names a recipe this generator knows, else the first that does not.
    QString check() const;
    QImage sheet() const;
    // The small pictures of the resource tree, by resource name (without ":/").
    static QMap<QString, QImage> smallPictures();
    // The body of getResourceRect's switch: one case per entry, in id order.
    QString rectSwitch() const;

    // Writes skin.png, pictures/<name>.png and ResourceRects.inc into folder. Returns an empty
    // text on success, else what failed.
    QString writeAll(const QString &folder) const;

private:
    QList<SheetEntry> m_entries;
};

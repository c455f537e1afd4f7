#pragma once

#include "skin_interface/SkinInterface.h"

#include <QColor>
#include <QImage>
#include <QRect>

namespace velmora::test
{

// A skin made up for tests, served through the same hook record a loaded plug-in fills.
//
// Every defined resource is a block of its own on the sheet, each of its frames filled with one
// colour that names resource and frame: red carries the low byte of the id, green the id's high
// bit, the frame and a marker, blue a fixed marker. decode() reads a drawn pixel back, so a test
// tells from a grabbed widget which frame of which resource was drawn. A few resources have the
// shapes the widgets' cases need (see the ids below); ids 7, 50 and 300 are undefined (-1), and
// resource 182 lies partly outside the sheet.
//
// Fonts: every id registers DejaVu Sans as an application font; sizes and colours derive from
// the id (see font()), so fonts 34 and 35 differ in every colour.
class SyntheticSkin
{
public:
    // Ids with special shapes.
    static constexpr int WideButton = 100; // 115 x 24: frames 23 wide
    static constexpr int UnevenStrip = 101; // 52 x 10: two leftover columns
    static constexpr int LabelStrip = 102; // 100 x 20
    static constexpr int OutsideSheet = 182; // half of it lies beyond the sheet's edges
    static constexpr int Undefined = 7;

    static SKIN_HOOKS
    hooks(); // getResourceRect, getResourceImage, getAnimFrameCount, getFontDescription
    // getResourceImage answers a null image while this is set.
    static void setNullSheet(bool null);

    static bool isDefined(int id);
    static QRect rect(int id);
    static int frameCount(int id); // frames of a strip: 8 for 195, else 5
    // The fill of frame `frame` of resource `id`.
    static QRgb colour(int id, int frame);
    // Which resource and frame a pixel shows; false for anything the skin did not draw.
    static bool decode(QRgb pixel, int *id, int *frame);

    static font_beschreibung font(int id);
    static QImage sheet();

private:
    static QRect layoutRect(int id);
};

} // namespace velmora::test

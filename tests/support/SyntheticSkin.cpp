#include "SyntheticSkin.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>

#include <atomic>

namespace velmora::test
{

namespace
{

constexpr int kSheetWidth = 1024;
constexpr int kBlue = 0xa5;
// Frames beyond a strip's last whole frame (leftover columns).
constexpr int kLeftoverFrame = 7;

std::atomic<bool> g_nullSheet {false};

QSize sizeOf(int id)
{
    switch (id) {
    case SyntheticSkin::WideButton:
        return {115, 24};
    case SyntheticSkin::UnevenStrip:
        return {52, 10};
    case SyntheticSkin::LabelStrip:
        return {100, 20};
    case 98: // default picture
    case 261: // no-genre picture and logo mask
    case 341: // logo overlay
        return {60, 60};
    case 141: // size grip
        return {60, 12};
    case 195: // eight-frame animation
        return {64, 8};
    case 260: // check box
        return {65, 13};
    case 282: // stretch button icon
        return {35, 10};
    case 287: // stretch button caps and middle
    case 288:
    case 289:
        return {25, 14};
    case 328: // text button
        return {400, 20};
    case 36: // list row action panel: frames 19 wide
        return {95, 19};
    case 238: // its shape
        return {210, 19};
    case 161: // full panel label hover
        return {83, 18};
    case 283: // compact panel: frames 15 wide
        return {75, 18};
    case 285: // compact panel label hover
        return {24, 18};
    case 162: // dialog frame: corners and top and bottom edges taller than half the dialog
    case 163:
    case 164:
    case 165:
    case 166:
    case 167:
        return {16, 136};
    case 168: // dialog frame sides, single rows
    case 169:
        return {16, 1};
    case 171: // message popup and its warning look
    case 172:
        return {297, 170};
    case 173: // big message popup: top, bottom and middle part, both looks
    case 176:
        return {297, 100};
    case 174:
    case 177:
        return {297, 70};
    case 175:
    case 178:
        return {297, 1};
    default:
        return {50, 10};
    }
}

// Resource blocks packed row by row onto the sheet.
struct Layout {
    QHash<int, QRect> rects;
    int height = 0;
};

const Layout &layout()
{
    static const Layout l = [] {
        Layout out;
        int x = 0, y = 0, rowHeight = 0;
        for (int id = 0; id < 370; ++id) {
            if (!SyntheticSkin::isDefined(id) || id == SyntheticSkin::OutsideSheet)
                continue;
            const QSize s = sizeOf(id);
            if (x + s.width() > kSheetWidth) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
            out.rects.insert(id, QRect(QPoint(x, y), s));
            x += s.width();
            rowHeight = std::max(rowHeight, s.height());
        }
        out.height = y + rowHeight + 20;
        // Sticks out beyond the right and the bottom edge by half its size.
        out.rects.insert(
            SyntheticSkin::OutsideSheet, QRect(kSheetWidth - 25, out.height - 5, 50, 10));
        return out;
    }();
    return l;
}

int fontAppId()
{
    static const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    return id;
}

QRect hookRect(unsigned int id)
{
    return SyntheticSkin::rect(int(id));
}

QImage *hookImage()
{
    if (g_nullSheet)
        return new QImage();
    return new QImage(SyntheticSkin::sheet());
}

int hookFrames(int id)
{
    return id == 195 ? 8 : id == 243 ? 5 : 1;
}

font_beschreibung hookFont(unsigned int id)
{
    return SyntheticSkin::font(int(id));
}

} // namespace

SKIN_HOOKS SyntheticSkin::hooks()
{
    SKIN_HOOKS h;
    h.getResourceRect = &hookRect;
    h.getResourceImage = &hookImage;
    h.getAnimFrameCount = &hookFrames;
    h.getFontDescription = &hookFont;
    return h;
}

void SyntheticSkin::setNullSheet(bool null)
{
    g_nullSheet = null;
}

bool SyntheticSkin::isDefined(int id)
{
    return id >= 0 && id < 370 && id != 7 && id != 50 && id != 300;
}

QRect SyntheticSkin::rect(int id)
{
    if (!isDefined(id))
        return QRect(-1, -1, -1, -1);
    return layout().rects.value(id);
}

int SyntheticSkin::frameCount(int id)
{
    return id == 195 ? 8 : 5;
}

QRgb SyntheticSkin::colour(int id, int frame)
{
    return qRgb(id & 0xff, ((id >> 8) & 1) * 128 + frame * 16 + 8, kBlue);
}

bool SyntheticSkin::decode(QRgb pixel, int *id, int *frame)
{
    if (qAlpha(pixel) != 255 || qBlue(pixel) != kBlue || (qGreen(pixel) & 0x0f) != 8)
        return false;
    *id = qRed(pixel) + ((qGreen(pixel) >> 7) << 8);
    *frame = (qGreen(pixel) & 0x7f) >> 4;
    return true;
}

QImage SyntheticSkin::sheet()
{
    static const QImage image = [] {
        QImage out(kSheetWidth, layout().height, QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (auto it = layout().rects.cbegin(); it != layout().rects.cend(); ++it) {
            const int id = it.key();
            const QRect r = it.value();
            const int frames = frameCount(id);
            const int frameWidth = r.width() / frames;
            for (int f = 0; f < frames; ++f)
                p.fillRect(QRect(r.left() + f * frameWidth, r.top(), frameWidth, r.height()),
                    QColor::fromRgb(colour(id, f)));
            const int used = frames * frameWidth;
            if (used < r.width())
                p.fillRect(QRect(r.left() + used, r.top(), r.width() - used, r.height()),
                    QColor::fromRgb(colour(id, kLeftoverFrame)));
            if (id == 261) {
                // The logo mask's shape: its four corners are transparent.
                for (const QPoint c : {r.topLeft(), QPoint(r.right() - 4, r.top()),
                         QPoint(r.left(), r.bottom() - 4), QPoint(r.right() - 4, r.bottom() - 4)})
                    p.fillRect(QRect(c, QSize(5, 5)), Qt::transparent);
            } else if (id == 341) {
                // The logo overlay: a line along the top, transparent elsewhere.
                p.fillRect(
                    QRect(r.left(), r.top() + 2, r.width(), r.height() - 2), Qt::transparent);
            }
        }
        return out;
    }();
    return image;
}

font_beschreibung SyntheticSkin::font(int id)
{
    font_beschreibung d;
    d.fontId = fontAppId();
    d.sizeNormal = 10 + id % 10;
    d.sizeHover = d.sizeNormal + 1;
    d.sizePressed = d.sizeNormal + 2;
    d.colorNormal = QColor(10 + id, 20, 30);
    d.colorHover = QColor(10 + id, 120, 30);
    d.colorPressed = QColor(10 + id, 220, 30);
    d.colorDisabled = QColor(0xc4, 0xc4, 0xc4);
    d.weight = id % 2 ? 75 : 50;
    d.underline = id % 2 == 0;
    d.letterSpacing = 100;
    d.styleStrategy = 128;
    d.capitalization = id == 5 ? 1 : 0;
    d.family = QStringLiteral("synthetic %1").arg(id);
    return d;
}

} // namespace velmora::test

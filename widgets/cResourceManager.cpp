/*
 * Keeps the skin's rectangles, cut-out pictures and fonts in one shared object that is built on
 * first use and filled by Init(). The drawing calls look up a rectangle with definedRect(), narrow
 * it to a frame where the picture holds several, and pass it to drawSheetPart(), which clips,
 * scales and paints. Rectangles stay in sheet coordinates throughout, while each picture has its
 * own origin, so the last step shifts from one to the other. Until Init() has loaded a sheet every
 * picture is null and drawing does nothing.
 */
#include "cResourceManager.h"

#include "skin_interface/SkinInterface.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace
{

cResourceManager *g_instance = nullptr;

cResourceManager::Reporter &reporter()
{
    // A static inside the function is built on the first call, so a reporter can be set before the
    // manager exists.
    static cResourceManager::Reporter r;
    return r;
}

// A button-like resource holds five state frames side by side.
constexpr int kButtonFrames = 5;

} // namespace

void cResourceManager::setReporter(Reporter r)
{
    reporter() = std::move(r);
}

cResourceManager *cResourceManager::instance()
{
    // After delete_instance() the next call builds an empty manager, which needs Init() again
    // before it can draw.
    if (!g_instance)
        g_instance = new cResourceManager();
    return g_instance;
}

void cResourceManager::delete_instance()
{
    // Pointers handed out by instance() and GetFont() end here; callers must fetch them again.
    delete g_instance;
    g_instance = nullptr;
}

cResourceManager::cResourceManager()
{
    m_rects.fill(QRect(0, 0, 0, 0));
}

cResourceManager::~cResourceManager() = default;

void cResourceManager::report(const QString &title, const QString &text) const
{
    if (reporter()) {
        reporter()(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.exec();
}

void cResourceManager::Init(const SKIN_HOOKS *hooks)
{
    // Only the pointer is kept, and GetAnimFrameCount() calls through it later, so the hooks must
    // outlive their use here.
    m_hooks = hooks;
    // Cleared before loading, so that a failed load leaves no old pictures and hasSheet() answers
    // false.
    m_pieces.fill(QImage());
    m_sheetRect = QRect();
    std::unique_ptr<QImage> sheet;
    // The unique_ptr takes ownership of the image the hook returns and frees it when Init() ends,
    // on the early return too.
    if (hooks && hooks->getResourceImage)
        sheet.reset(hooks->getResourceImage());
    if (!sheet || sheet->isNull()) {
        report(QCoreApplication::translate("cResourceManager", "TEXT_SKIN_SHEET_TITLE"),
            QCoreApplication::translate("cResourceManager", "TEXT_SKIN_SHEET_NOT_LOADED"));
        return;
    }
    // The rectangles must be read before the loop that cuts the pictures, since definedRect()
    // works from them.
    if (hooks->getResourceRect) {
        for (unsigned int id = 0; id < ResourceCount; ++id)
            m_rects[id] = hooks->getResourceRect(id);
    }
    // Only the defined pictures are kept, each cut out once; the sheet itself goes. Most of
    // the sheet is space between pictures, so this holds well under half its memory.
    m_sheetRect = sheet->rect();
    for (unsigned int id = 0; id < ResourceCount; ++id) {
        QRect rect;
        // A rectangle wholly off the sheet keeps a null picture: it draws nothing, yet still
        // measures its full size.
        if (definedRect(id, &rect) && rect.intersects(m_sheetRect))
            m_pieces[id] = sheet->copy(rect);
    }
    if (hooks->getFontDescription) {
        for (unsigned int id = 0; id < FontCount; ++id)
            m_fonts[id].init(hooks->getFontDescription(id));
    }
    // Comes after the fonts are filled, because the tooltip look reads one of them.
    applyToolTipLook();
}

// Qt's own tooltips (of buttons and fields) in the look of the skin's tooltips: the skin's
// tooltip font on their dark grey, not the platform's yellow.
void cResourceManager::applyToolTipLook() const
{
    // Tooltips need a QApplication; with a plain core application, or none at all, there is
    // nothing to set.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const Font &font = m_fonts[ToolTipFont];
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, ToolTipBackground);
    palette.setColor(QPalette::ToolTipText, font.GetColor());
    QToolTip::setPalette(palette);
    QToolTip::setFont(font);
}

Font *cResourceManager::GetFont(int id)
{
    // The caller always gets a usable pointer, which stays owned by the manager.
    if (id < 0 || id >= FontCount)
        return &m_fallbackFont;
    return &m_fonts[id];
}

int cResourceManager::GetAnimFrameCount(unsigned long id) const
{
    // The fallback of 1 covers a missing hook or a bad id only. The hook's own answer goes out
    // unchanged, so a caller must limit it before dividing by it.
    if (!m_hooks || !m_hooks->getAnimFrameCount || id >= ResourceCount)
        return 1;
    return m_hooks->getAnimFrameCount(int(id));
}

QRect cResourceManager::resourceRect(unsigned long id) const
{
    return id < ResourceCount ? m_rects[id] : QRect(0, 0, 0, 0);
}

bool cResourceManager::definedRect(unsigned long id, QRect *rect) const
{
    // A negative int passed as the id becomes a huge unsigned number, so this one bound catches it
    // as well. On false, the caller's rectangle is left untouched.
    if (id >= ResourceCount || m_rects[id].left() == -1)
        return false;
    *rect = m_rects[id];
    return true;
}

QRect cResourceManager::buttonFrame(const QRect &rect, int state) const
{
    // A state outside 0 to 4 takes the nearest frame. With a rectangle 103 wide at left 200, each
    // frame is 20 wide, state 2 starts at 240, and the last 3 columns belong to no frame.
    const int frame = std::clamp(state, 0, kButtonFrames - 1);
    const int frameWidth = rect.width() / kButtonFrames;
    return QRect(rect.left() + frame * frameWidth, rect.top(), frameWidth, rect.height());
}

void cResourceManager::drawSheetPart(
    QPainter *painter, const QRectF &target, unsigned long id, const QRect &source) const
{
    // The id is not checked here: callers must have passed it through definedRect() first. The
    // size test below also keeps the scale factors from dividing by 0.
    const QImage &piece = m_pieces[id];
    if (piece.isNull() || source.width() <= 0 || source.height() <= 0)
        return;
    // On a sheet 100 wide, a source at x 90 that is 20 wide keeps 10 columns. Drawn into a target
    // 40 wide, the scale is 2, so only the left 20 pixels are painted and the picture is not
    // stretched to fill the gap.
    const QRect inside = source & m_sheetRect;
    if (inside.isEmpty())
        return;
    // The share of the source that lies on the sheet, mapped into the same share of the target.
    const qreal sx = target.width() / source.width();
    const qreal sy = target.height() / source.height();
    const QRectF part(target.x() + (inside.x() - source.x()) * sx,
        target.y() + (inside.y() - source.y()) * sy, inside.width() * sx, inside.height() * sy);
    // The picture starts at 0,0, so the resource's top-left corner is taken off the sheet
    // coordinates.
    painter->drawImage(part, piece, QRectF(inside.translated(-m_rects[id].topLeft())));
}

QImage cResourceManager::GetResourceImage(unsigned long id) const
{
    QRect rect;
    if (!definedRect(id, &rect))
        return QImage();
    return m_pieces[id];
}

QImage cResourceManager::GetResourceBtnImage(unsigned long id, int n) const
{
    QRect rect;
    if (!definedRect(id, &rect) || m_pieces[id].isNull())
        return QImage();
    // buttonFrame() answers in sheet coordinates. For a rectangle at left 200 and 100 wide, frame
    // 1 lies at 220, which is column 20 of the picture.
    return m_pieces[id].copy(buttonFrame(rect, n).translated(-rect.topLeft()));
}

void cResourceManager::ResDrawBitmap(QPainter *painter, int x, int y, unsigned long id) const
{
    QRect rect;
    if (!definedRect(id, &rect))
        return;
    drawSheetPart(painter, QRectF(x, y, rect.width(), rect.height()), id, rect);
}

void cResourceManager::ResStretchBitmap(
    QPainter *painter, int x, int y, int w, int h, unsigned long id) const
{
    QRect rect;
    if (!definedRect(id, &rect))
        return;
    drawSheetPart(painter, QRectF(x, y, w, h), id, rect);
}

void cResourceManager::ResDrawButton(
    QPainter *painter, int x, int y, unsigned long id, int state) const
{
    QRect rect;
    if (!definedRect(id, &rect))
        return;
    const QRect frame = buttonFrame(rect, state);
    drawSheetPart(painter, QRectF(x, y, frame.width(), frame.height()), id, frame);
}

void cResourceManager::ResStretchButton(
    QPainter *painter, int x, int y, int w, int h, unsigned long id, int state) const
{
    QRect rect;
    if (!definedRect(id, &rect))
        return;
    drawSheetPart(painter, QRectF(x, y, w, h), id, buttonFrame(rect, state));
}

void cResourceManager::ResDrawAnim(
    QPainter *painter, int x, int y, unsigned long id, int frame, int count) const
{
    QRect rect;
    if (!definedRect(id, &rect))
        return;
    // The count is raised to 1 before it divides the width. A frame out of range restarts at 0,
    // unlike a button state, which goes to the nearest end.
    count = std::max(count, 1);
    if (frame < 0 || frame >= count)
        frame = 0;
    const int frameWidth = rect.width() / count;
    const QRect source(rect.left() + frame * frameWidth, rect.top(), frameWidth, rect.height());
    drawSheetPart(painter, QRectF(x, y, frameWidth, rect.height()), id, source);
}

void cResourceManager::ResDrawText(QPainter *painter, int x, int y, const QString &text, int fontId)
{
    Font *font = GetFont(fontId);
    painter->save();
    // The weight is applied before the font is copied for the painter, as a later change would not
    // reach that copy. Building the copy with the device fits it to that device's resolution, and
    // y is the text's baseline.
    font->applyWeight();
    painter->setPen(font->GetColor());
    painter->setFont(QFont(*font, painter->device()));
    painter->drawText(QPoint(x, y), text);
    painter->restore();
}

int cResourceManager::GetResourceWidth(unsigned long id) const
{
    const QRect rect = resourceRect(id);
    // With both edges at -1 the sum below would give 1, not 0, so this case is answered first. An
    // inverted rectangle is held at 0 by the max.
    if (rect.top() == -1 && rect.bottom() == -1)
        return 0;
    return std::max(rect.right() - rect.left() + 1, 0);
}

int cResourceManager::GetResourceHeight(unsigned long id) const
{
    const QRect rect = resourceRect(id);
    if (rect.top() == -1 && rect.bottom() == -1)
        return 0;
    return std::max(rect.bottom() - rect.top() + 1, 0);
}

QBitmap cResourceManager::GetMaskFromResource(unsigned long id) const
{
    // In this format each pixel is one QRgb, which the cast of the scan line below relies on. A
    // null image stays null through the conversion.
    const QImage image = GetResourceImage(id).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return QBitmap();
    // Transparent pixels lie outside the mask, every other pixel inside.
    QImage mask(image.size(), QImage::Format_MonoLSB);
    // Index 1 is black, which a QBitmap counts as set. The mask starts with undefined content, but
    // the loops write each pixel; even an alpha of 1 counts as inside.
    mask.setColorCount(2);
    mask.setColor(0, qRgb(255, 255, 255));
    mask.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            mask.setPixel(x, y, qAlpha(line[x]) == 0 ? 0 : 1);
    }
    return QBitmap::fromImage(mask);
}

#pragma once

#include "widgets/Font.h"

#include <QBitmap>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QPainter;
struct SKIN_HOOKS;

// The skin's store: the pictures of the sheet, its 370 source rectangles and 60 fonts, copied out
// of the plug-in once per skin load, and the drawing and measuring operations every skinned control
// uses. A resource the skin does not define (left edge -1), and any id outside the tables,
// draws nothing and measures 0 x 0.
//
// Thread: GUI thread only.
class cResourceManager
{
public:
    static constexpr int ResourceCount = 370;
    static constexpr int FontCount = 60;
    // The skin font of tooltips and the grey they are drawn on; Qt's own tooltips take both.
    static constexpr int ToolTipFont = 27;
    static constexpr QColor ToolTipBackground = QColor(92, 92, 92);

    // Tells the user that the skin's sheet could not be loaded. The program shows a message
    // box; tests record the call instead.
    using Reporter = std::function<void(const QString &title, const QString &text)>;
    static void setReporter(Reporter reporter); // an empty function restores the message box

    // Stays lazy: the skin's resources, made again each time the window loads a skin.
    static cResourceManager *instance();
    static void delete_instance();

    cResourceManager(const cResourceManager &) = delete;
    cResourceManager &operator=(const cResourceManager &) = delete;

    void Init(const SKIN_HOOKS *hooks);

    Font *GetFont(int id);
    int GetAnimFrameCount(unsigned long id) const;
    QImage GetResourceImage(unsigned long id) const;
    QImage GetResourceBtnImage(unsigned long id, int n) const;

    void ResDrawBitmap(QPainter *painter, int x, int y, unsigned long id) const;
    void ResStretchBitmap(QPainter *painter, int x, int y, int w, int h, unsigned long id) const;
    void ResDrawButton(QPainter *painter, int x, int y, unsigned long id, int state) const;
    void ResStretchButton(
        QPainter *painter, int x, int y, int w, int h, unsigned long id, int state) const;
    void ResDrawAnim(QPainter *painter, int x, int y, unsigned long id, int frame, int count) const;
    void ResDrawText(QPainter *painter, int x, int y, const QString &text, int fontId);

    int GetResourceWidth(unsigned long id) const;
    int GetResourceHeight(unsigned long id) const;
    QBitmap GetMaskFromResource(unsigned long id) const;

    // The stored source rectangle; an empty one for an id outside the table.
    QRect resourceRect(unsigned long id) const;
    bool hasSheet() const { return m_sheetRect.isValid(); }

private:
    void applyToolTipLook() const;
    cResourceManager();
    ~cResourceManager();

    // The rectangle of a defined resource, or false (undefined or outside the table).
    bool definedRect(unsigned long id, QRect *rect) const;
    QRect buttonFrame(const QRect &rect, int state) const;
    // Draws the part of `source` (sheet coordinates, within resource `id`) that lies on the
    // sheet into the matching part of `target`.
    void drawSheetPart(
        QPainter *painter, const QRectF &target, unsigned long id, const QRect &source) const;
    void report(const QString &title, const QString &text) const;

    const SKIN_HOOKS *m_hooks = nullptr;
    std::array<QRect, ResourceCount> m_rects;
    // Each defined resource's picture, cut out of the sheet (transparent where its rectangle
    // reaches past the sheet), and the sheet's own bounds.
    std::array<QImage, ResourceCount> m_pieces;
    QRect m_sheetRect;
    std::array<Font, FontCount> m_fonts;
    // Handed out for a font id outside the table.
    Font m_fallbackFont;
};

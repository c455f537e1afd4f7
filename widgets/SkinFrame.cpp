/*
 * Passes frame drawing and size queries on to the resource manager by image id; corners keep their
 * own size, while edges and fillings are stretched to a rectangle, and empty rectangles are left
 * out.
 */
#include "SkinFrame.h"

#include "widgets/cResourceManager.h"

void SkinFrame::corner(QPainter *painter, int x, int y, int id)
{
    cResourceManager::instance()->ResDrawBitmap(painter, x, y, id);
}

void SkinFrame::stretch(QPainter *painter, const QRect &rect, int id)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    cResourceManager::instance()->ResStretchBitmap(
        painter, rect.x(), rect.y(), rect.width(), rect.height(), id);
}

int SkinFrame::width(int id)
{
    return cResourceManager::instance()->GetResourceWidth(id);
}

int SkinFrame::height(int id)
{
    return cResourceManager::instance()->GetResourceHeight(id);
}

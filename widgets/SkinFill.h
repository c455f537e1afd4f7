#pragma once

#include "widgets/cResourceManager.h"

#include <QPainter>

// Draws the top-left `width` x `height` of resource `id` unscaled at (x, y): the fills of the
// sliders and bars, which show as much of their picture as the value reaches. Nothing is drawn
// for an empty size.
inline void drawSkinFill(QPainter *painter, int x, int y, int id, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const QImage image = cResourceManager::instance()->GetResourceImage(id);
    if (image.isNull())
        return;
    painter->drawImage(QPoint(x, y), image, QRect(0, 0, width, height));
}

/*
 * Paints a background picture and over it a fill as wide as the slider's share of its maximum.
 * Both sizes are read from the skin once, at construction, so the skin must be loaded by then.
 */
#include "progress.h"

#include "widgets/SkinFill.h"

#include <QPainter>

progress::progress(int backgroundId, int fillId, QWidget *parent, Qt::Orientation orientation)
    : QSlider(orientation, parent)
    , m_backgroundId(backgroundId)
    , m_fillId(fillId)
    , m_width(cResourceManager::instance()->GetResourceWidth(backgroundId))
    , m_height(cResourceManager::instance()->GetResourceHeight(backgroundId))
{
    setGeometry(0, 0, m_width, m_height);
    setFocusPolicy(Qt::NoFocus);
}

void progress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    cResourceManager::instance()->ResDrawBitmap(&painter, 0, 0, m_backgroundId);
    // The splash sets an empty range (0..0) before it knows how much there is to do.
    if (maximum() <= 0)
        return;
    // Multiplying first keeps the fraction: 200 wide at 30 of 120 gives 50, while 30 / 120 alone
    // would be 0.
    drawSkinFill(&painter, 0, 0, m_fillId, m_width * value() / maximum(), m_height);
}

/*
 * Loads one skin picture when built, takes its size as current and minimum size, and draws it
 * unscaled on each repaint.
 */
#include "settings/EquilizerWidget.h"

#include "widgets/cResourceManager.h"

#include <QPainter>

EquilizerWidget::EquilizerWidget(QWidget *parent)
    : QWidget(parent)
    , m_image(cResourceManager::instance()->GetResourceImage(137))
{
    resize(m_image.size());
    setMinimumSize(m_image.size());
}

void EquilizerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

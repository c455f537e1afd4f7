/*
 * Draws the grip from a five-frame button picture, with frame 1 under the mouse and frame 0
 * otherwise. Entering and leaving ask for a repaint so that the frame follows the mouse. The
 * position changes only when repos() is called, using the last offsets set.
 */
#include "vlSizeGrip.h"

#include "widgets/cResourceManager.h"

#include <QEnterEvent>
#include <QPainter>

namespace
{
constexpr int kGripResource = 141;
}

vlSizeGrip::vlSizeGrip(QWidget *parent)
    : QSizeGrip(parent)
{
    cResourceManager *rm = cResourceManager::instance();
    resize(rm->GetResourceWidth(kGripResource) / 5, rm->GetResourceHeight(kGripResource));
}

void vlSizeGrip::setOffsetPos(int x, int y)
{
    m_xOffset = x;
    m_yOffset = y;
}

void vlSizeGrip::repos()
{
    // The offsets reach to the grip's top-left corner: in a parent 800 wide, an offset of 20 puts
    // it at x 780.
    if (QWidget *parent = parentWidget())
        move(parent->width() - m_xOffset, parent->height() - m_yOffset);
    update();
}

void vlSizeGrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    cResourceManager::instance()->ResDrawButton(
        &painter, 0, 0, kGripResource, testAttribute(Qt::WA_UnderMouse) ? 1 : 0);
}

void vlSizeGrip::enterEvent(QEnterEvent *event)
{
    QSizeGrip::enterEvent(event);
    update();
}

void vlSizeGrip::leaveEvent(QEvent *event)
{
    QSizeGrip::leaveEvent(event);
    update();
}

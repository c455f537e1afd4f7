/*
 * Maps a mouse height to a value and a value back to a fill height, both against the frame
 * picture. Presses and drags go through takeValueAt(), which sets the slider's value; paintEvent()
 * draws the frame, the fill and then the focus ring on top.
 */
#include "equilizerSlider.h"

#include "widgets/FocusRing.h"
#include "widgets/SkinFill.h"

#include <QMouseEvent>
#include <QPainter>

equilizerSlider::equilizerSlider(QWidget *parent, Qt::Orientation orientation)
    : QSlider(orientation, parent)
{
    setRange(0, 360);
    setValue(360);
    setEnabled(true);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    const cResourceManager *rm = cResourceManager::instance();
    setFixedSize(rm->GetResourceWidth(FrameId), rm->GetResourceHeight(FrameId));
}

void equilizerSlider::paintEvent(QPaintEvent *)
{
    const cResourceManager *rm = cResourceManager::instance();
    const int fillHeight = rm->GetResourceHeight(FillId);
    const int h = rm->GetResourceHeight(FrameId);
    const int w = rm->GetResourceWidth(FrameId);
    // With a fill picture 100 high, 180 of 360 gives a level of 50, measured up from the frame's
    // bottom.
    const int level = maximum() > 0 ? value() * fillHeight / maximum() : 0;
    QPainter painter(this);
    rm->ResDrawBitmap(&painter, 0, 0, FrameId);
    if (level > 0)
        drawSkinFill(&painter, 0, h - level, FillId, w, level - 1);
    FocusRing::draw(painter, this);
}

void equilizerSlider::takeValueAt(int y)
{
    const int h = cResourceManager::instance()->GetResourceHeight(FrameId);
    if (h <= 0)
        return;
    // In a frame 120 high, a press at y 30 gives 90 * 360 / 120 = 270. A drag past either end
    // gives a value out of range, which setValue() limits.
    setValue((height() - y) * maximum() / h);
}

void equilizerSlider::mousePressEvent(QMouseEvent *event)
{
    takeValueAt(int(event->position().y()));
    QSlider::mousePressEvent(event);
}

void equilizerSlider::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking also reports moves with no button held; those must not change the value.
    if (event->buttons() & Qt::LeftButton)
        takeValueAt(int(event->position().y()));
}

/*
 * Paints one frame of a skin strip, or a plain image once SetImage() has set the id to -1. init()
 * takes the frame count and size from the resource manager and starts the timer only for two or
 * more frames; each tick moves the frame on, wraps it to 0 and asks for a repaint.
 */
#include "animPicture.h"

#include "widgets/cResourceManager.h"

#include <QPainter>

#include <algorithm>

animPicture::animPicture(QWidget *parent)
    : QWidget(parent)
    , m_timer(this)
{
    connect(&m_timer, &QTimer::timeout, this, &animPicture::onTimer);
}

void animPicture::init(int id, int interval)
{
    cResourceManager *rm = cResourceManager::instance();
    m_id = id;
    // A plug-in answering 0 or less would divide the strip by nothing.
    m_frameCount = std::max(rm->GetAnimFrameCount(id), 1);
    m_frame = 0;
    m_interval = interval;
    // The resource width spans the whole strip: 120 pixels with 4 frames make the widget 30 wide.
    const QSize size(rm->GetResourceWidth(id) / m_frameCount, rm->GetResourceHeight(id));
    resize(size);
    setMinimumSize(size);
    m_timer.stop();
    if (m_frameCount >= 2)
        m_timer.start(m_interval);
}

void animPicture::SetImage(QImage image)
{
    m_image = image;
    m_id = -1;
    // The frame count is the one init() left, so it is at least 1 here.
    const QSize size(m_image.width() / m_frameCount, m_image.height());
    resize(size);
    setMinimumSize(size);
    update();
}

void animPicture::onTimer()
{
    ++m_frame;
    if (m_frame > m_frameCount - 1)
        m_frame = 0;
    update();
}

void animPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_id == -1)
        painter.drawImage(0, 0, m_image);
    else
        cResourceManager::instance()->ResDrawAnim(&painter, 0, 0, m_id, m_frame, m_frameCount);
}

void animPicture::mousePressEvent(QMouseEvent *event)
{
    Q_EMIT clicked();
    QWidget::mousePressEvent(event);
}

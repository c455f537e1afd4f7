/*
 * A popup that runs on one delayed start and one closing flag. Construction sizes it to its first
 * text and sets the timer; closing sets the flag, which the timer's slot checks before showing
 * anything. Moving and changing the text work while it is still hidden.
 */
#include "TooltipPopup.h"

#include "widgets/Font.h"
#include "widgets/cResourceManager.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

TooltipPopup::TooltipPopup(QPoint position, int fontId, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_parent(parent)
    , m_text(text)
    , m_fontId(fontId)
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(calculatedSize());
    m_position = QPoint(position.x() - 5, position.y());
    move(m_position);
    hide();
    QTimer::singleShot(ShowDelayMs, this, &TooltipPopup::show_up);
}

QSize TooltipPopup::calculatedSize() const
{
    const QRect r =
        QFontMetrics(*cResourceManager::instance()->GetFont(m_fontId)).boundingRect(m_text);
    // The extra 20 px leave 10 on either side of the text, matching the x at which it is drawn.
    return QSize(r.width() + 20, r.height() - 1);
}

void TooltipPopup::setToolTipText(const QString &text)
{
    m_text = text;
    update();
}

void TooltipPopup::slotCloseToolTip()
{
    // Deletion after close() is deferred, so the timer may still fire; the flag stops it from
    // showing the popup again.
    m_closed = true;
    close();
}

void TooltipPopup::slotMoved(QPoint pos)
{
    m_position = QPoint(pos.x() - 60, y());
    move(m_position);
}

void TooltipPopup::show_up()
{
    if (m_closed)
        return;
    show();
    raise();
    Q_EMIT visible();
}

void TooltipPopup::paintEvent(QPaintEvent *)
{
    const QColor grey = cResourceManager::ToolTipBackground;
    QPainter p(this);
    p.setPen(grey);
    p.setBackground(grey);
    p.setBrush(grey);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), 3, 3, Qt::AbsoluteSize);
    p.setBackgroundMode(Qt::TransparentMode);
    cResourceManager::instance()->ResDrawText(&p, 10, height() - 2, m_text, m_fontId);
}

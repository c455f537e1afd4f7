/*
 * Draws a text once into m_band and copies a window of it into m_visible, which the base label
 * shows as its pixmap. setText rebuilds both pixmaps from the current size and starts the timer
 * only if the band is wider than the view; each tick then moves m_offset and copies again. Setting
 * or removing an animation goes through setText too, so scrolling restarts from the beginning.
 */
#include "ScrollLabel.h"

#include "widgets/Font.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimerEvent>

namespace
{
const QString kSeparator = QStringLiteral(" *** ");
}

ScrollLabel::ScrollLabel(QWidget *parent)
    : Label(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

QFont ScrollLabel::drawingFont() const
{
    return m_font ? QFont(*m_font) : font();
}

QColor ScrollLabel::drawingColour() const
{
    return m_font ? m_font->GetColor() : palette().color(QPalette::WindowText);
}

void ScrollLabel::stopTimer()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    // 0 means no timer; isScrolling() relies on it.
    m_timerId = 0;
}

void ScrollLabel::setText(const QString &text)
{
    const int w = width();
    const int h = height();
    m_visible = QPixmap(std::max(w, 1), std::max(h, 1));
    m_visible.fill(Qt::transparent);
    m_offset = 0;

    m_text = text;
    Label::setText(text);

    const QFont f = drawingFont();
    const QFontMetrics metrics(f);
    // m_text keeps the separator and setAnim passes it back in; the endsWith test stops a second
    // one from being added.
    if (metrics.horizontalAdvance(m_text) > w && !m_text.endsWith(kSeparator))
        m_text += kSeparator;

    const int bandWidth = metrics.horizontalAdvance(m_text);
    m_band = QPixmap(std::max(bandWidth, 1), std::max(h, 1));
    m_band.fill(Qt::transparent);
    {
        QPainter p(&m_band);
        p.setFont(f);
        p.setPen(drawingColour());
        // Baseline of the text: with h 20, ascent 12 and descent 3 it is 20 - 2 - 3 - 4 = 11.
        p.drawText(QPoint(0, h - 2 - metrics.descent() - (h - metrics.ascent()) / 2), m_text);
    }

    stopTimer();
    if (m_band.width() > m_visible.width()) {
        m_timerId = startTimer(TickMs);
    } else {
        QPainter p(&m_visible);
        p.drawPixmap(indent() + 1, 0, m_band);
    }
    setPixmap(m_visible);
    update();
}

void ScrollLabel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        Label::timerEvent(event);
        return;
    }
    if (m_band.isNull() || m_visible.isNull())
        return;
    stopTimer();
    const int bandWidth = m_band.width();
    const int w = m_visible.width();
    const int before = m_offset;
    ++m_offset;
    if (before >= bandWidth)
        m_offset = 0;
    // Pixels of the view left for the band's end: band 300, view 100 and offset 250 give 50, and
    // the band's first 50 pixels follow from x 50.
    const int c = std::min(w, bandWidth - m_offset);
    m_visible.fill(Qt::transparent);
    {
        QPainter p(&m_visible);
        p.drawPixmap(QPoint(indent() + 1, 0), m_band,
            QRect(m_offset, 0, bandWidth - m_offset, m_band.height()));
        // The band runs on: its beginning follows its end.
        if (c < w)
            p.drawPixmap(QPoint(c, 0), m_band, QRect(0, 0, w - c, m_band.height()));
    }
    setPixmap(m_visible);
    m_timerId = startTimer(TickMs);
}

void ScrollLabel::setAnim(int id, int y, int x, int gap, int interval)
{
    Label::setAnim(id, y, x, gap, interval);
    setText(m_text);
}

void ScrollLabel::removeAnim()
{
    Label::removeAnim();
    setText(m_text);
}

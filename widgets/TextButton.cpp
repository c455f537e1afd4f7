/*
 * Adds a mouse-driven selection flip and a text layer to the skin button, whose own painting runs
 * first so the text lies on top.
 */
#include "TextButton.h"

#include "widgets/cResourceManager.h"

#include <QFontMetrics>
#include <QPainter>

TextButton::TextButton(int value, int id, QWidget *parent)
    : Button(id, parent)
    , m_value(value)
{
}

void TextButton::mousePressEvent(QMouseEvent *event)
{
    // The state flips before the signal, so receivers already see the new selection.
    setState(flippedSelection());
    Q_EMIT clicked(m_value);
    update();
    QWidget::mousePressEvent(event);
}

void TextButton::paintEvent(QPaintEvent *event)
{
    Button::paintEvent(event);
    if (m_text.isEmpty() || m_fontId == -1)
        return;
    cResourceManager *rm = cResourceManager::instance();
    const QFontMetrics metrics(*rm->GetFont(m_fontId));
    int tw = metrics.horizontalAdvance(m_text);
    const int th = metrics.height();
    const int w = width();
    if (w < tw) {
        m_text = metrics.elidedText(m_text, Qt::ElideRight, w);
        tw = metrics.horizontalAdvance(m_text);
    }
    QPainter painter(this);
    painter.save();
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The y value is the baseline: height 20 and text height 12 give 10 + 6 - 2 = 14.
    rm->ResDrawText(&painter, w / 2 - tw / 2, height() / 2 + th / 2 - 2, m_text, m_fontId);
    painter.restore();
}

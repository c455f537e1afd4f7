/*
 * Draws its border by style sheet and its text in the colour of a private font copy, whose status
 * follows the enabled state. The error look only swaps the border and can revert by timer.
 * Painting is layered: QLineEdit draws first, then either the focus ring or, in an empty field,
 * the hint goes on top.
 */
#include "LineEdit.h"

#include "widgets/ElidedText.h"
#include "widgets/FocusRing.h"
#include "widgets/Font.h"
#include "widgets/WidgetColours.h"
#include "widgets/cResourceManager.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

namespace
{
const QString kGrayBorder = QStringLiteral("QLineEdit{ border: 1px solid gray; }");
}

// The font is copied from the resource manager so that setEnabled() can change its status for this
// field alone; the destructor deletes the copy.
LineEdit::LineEdit(int fontId, const QString &text, QWidget *parent)
    : QLineEdit(parent)
    , m_font(new Font(*cResourceManager::instance()->GetFont(fontId)))
{
    m_font->setStatus(0);
    m_font->applyWeight();
    setFont(*m_font);
    WidgetColours::set(this, m_font->GetColor(), {QPalette::Text});
    setFrame(false);
    setStyleSheet(kGrayBorder);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

LineEdit::~LineEdit()
{
    delete m_font;
}

void LineEdit::isErrorText(bool error)
{
    setStyleSheet(error ? QStringLiteral("QLineEdit{ border: 1px solid #cc0000; }") : kGrayBorder);
}

void LineEdit::showErrorSignal()
{
    isErrorText(true);
    // With this field as the timer's context object, the call is dropped if the field is destroyed
    // before the 200 ms are over.
    QTimer::singleShot(ErrorFlashMs, this, &LineEdit::hideErrorSignal);
}

void LineEdit::hideErrorSignal()
{
    isErrorText(false);
}

void LineEdit::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    // The state is read back, not taken from the argument: under a disabled parent the field stays
    // disabled even after setEnabled(true) and keeps status 4.
    m_font->setStatus(isEnabled() ? 0 : 4);
    if (isEnabled())
        setStyleSheet(kGrayBorder);
    else
        setStyleSheet(QStringLiteral("QLineEdit{ border: 1px solid ") + m_font->GetColor().name() +
            QStringLiteral("; }"));
    WidgetColours::set(this, m_font->GetColor(), {QPalette::Text, QPalette::WindowText});
}

void LineEdit::setIsFolderLineEdit(bool folder)
{
    if (folder)
        setStyleSheet(QStringLiteral("QLineEdit{ border: 1px solid gray; padding-right: 23px }"));
}

void LineEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        FocusRing::draw(painter, this);
        return;
    }
    if (!text().isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(*m_font);
    painter.setPen(m_font->GetColor());
    // drawText takes a base line, here 3 pixels above the foot of a vertically centred text line:
    // h = 24 and th = 16 give 24 - 4 - 3 = 17.
    const int h = height();
    const int th = QFontMetrics(*m_font).height();
    // A hint is written to fit its field; should a longer translation come, it still reads as
    // cut rather than breaking off mid-word.
    painter.drawText(QPoint(3, h - (h - th) / 2 - 3),
        ElidedText::cut(hintText, QFontMetrics(*m_font), width() - 6));
}

void LineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    Q_EMIT resized();
}

void LineEdit::focusInEvent(QFocusEvent *event)
{
    // The hint goes as soon as the field has the focus.
    update();
    QLineEdit::focusInEvent(event);
}

void LineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT focusOut();
}

/*
 * Keeps the button's look as flags in m_state and lets the input handlers change them, request a
 * repaint and, for a press, emit clicked(). Painting picks the frame from the id and the flags, so
 * setId() has to come first: it fixes the size, and shapeToArt() takes its mask from that id's
 * frames. Mouse and key presses flip the selection, and without toggle the release takes it back.
 * Entering and leaving change the look at once, while the hover signals wait for a timer.
 */
#include "Button.h"

#include "widgets/FocusRing.h"
#include "widgets/cResourceManager.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

Button::Button(QWidget *parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    // Read by receivers of clicked() that know no widget (PlayerControl::on_btn_pressed).
    setProperty("buttonId", 0);
}

Button::Button(int id, QWidget *parent)
    : Button(parent)
{
    setId(id);
}

void Button::setId(int id)
{
    // Id 0 equals the initial value, so Button(0, parent) leaves size and property as they are.
    if (id == m_id)
        return;
    m_id = id;
    setProperty("buttonId", id);
    cResourceManager *rm = cResourceManager::instance();
    // The strip holds its five frames side by side, so a resource 200 pixels wide makes a button
    // 40 wide.
    const QSize size(rm->GetResourceWidth(id) / 5, rm->GetResourceHeight(id));
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
}

void Button::shapeToArt()
{
    cResourceManager *rm = cResourceManager::instance();
    QImage drawn;
    // Painted over one another, the frames add up their pixels, so the mask fits each state and
    // need not change with it.
    for (int frame = 0; frame < 5; ++frame) {
        const QImage image =
            rm->GetResourceBtnImage(m_id, frame).convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        if (drawn.isNull()) {
            drawn = image;
            continue;
        }
        QPainter painter(&drawn);
        painter.drawImage(0, 0, image);
    }
    // Every pixel with any alpha belongs to the shape: the mask also clips the painting, and the
    // anti-aliased rim must stay.
    QRegion shape;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width();) {
            if (qAlpha(line[x]) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            // Collects a run of visible pixels into one rectangle: alphas 0, 255, 90, 0 give start
            // 1 and x 3, hence a rectangle at 1 that is 2 wide.
            while (x < drawn.width() && qAlpha(line[x]) > 0)
                ++x;
            shape += QRect(start, y, x - start, 1);
        }
    }
    // With no visible pixel, or no frame at all, the former mask stays.
    if (!shape.isEmpty())
        setMask(shape);
}

void Button::setState(ButtonState state)
{
    m_state = state;
    update();
    QPushButton::setAccessibleName(m_state.testFlag(ButtonSelected)
            ? m_accessibleName + QStringLiteral("Ausgewählt")
            : m_accessibleName);
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    // Focusing again makes screen readers read the new name.
    if (hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void Button::setAccessibleName(const QString &name)
{
    m_accessibleName = name;
    QPushButton::setAccessibleName(name);
}

void Button::setEnabled(bool enabled)
{
    if (enabled) {
        m_state &= ~ButtonState(ButtonDisabled);
    } else {
        // Disabling drops the selection for good: enabling later clears only ButtonDisabled.
        m_state &= ~ButtonState(ButtonSelected);
        m_state |= ButtonDisabled;
    }
    update();
    QWidget::setEnabled(enabled);
}

ButtonState Button::flippedSelection() const
{
    return m_state ^ ButtonState(ButtonSelected);
}

void Button::firePressedEvent()
{
    if (m_state.testFlag(ButtonDisabled))
        return;
    // No release follows a press from code, so without toggle the selection must not be flipped
    // here or it would stay.
    if (toggle)
        m_state = flippedSelection();
    Q_EMIT clicked();
    update();
}

void Button::fireStartHoverAction()
{
    // The pointer may have left again during the delay; the attribute tells where it is now.
    if (testAttribute(Qt::WA_UnderMouse))
        Q_EMIT hoverActionStart();
}

void Button::fireStopHoverAction()
{
    if (!testAttribute(Qt::WA_UnderMouse))
        Q_EMIT hoverActionEnd();
}

void Button::paintEvent(QPaintEvent *)
{
    if (m_id == 0)
        return;
    QPainter painter(this);
    cResourceManager::instance()->ResDrawButton(&painter, 0, 0, m_id, int(m_state));
    FocusRing::draw(painter, this);
}

void Button::mousePressEvent(QMouseEvent *event)
{
    // Flipped before the signal, so that receivers of clicked() read the new state.
    m_state = flippedSelection();
    Q_EMIT clicked();
    update();
    QWidget::mousePressEvent(event);
}

void Button::mouseReleaseEvent(QMouseEvent *event)
{
    if (!toggle)
        m_state &= ~ButtonState(ButtonSelected);
    update();
    QWidget::mouseReleaseEvent(event);
}

bool Button::isPressKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

void Button::keyPressEvent(QKeyEvent *event)
{
    if (!isPressKey(event->key())) {
        event->ignore();
        return;
    }
    setState(flippedSelection());
    Q_EMIT clicked();
}

void Button::keyReleaseEvent(QKeyEvent *event)
{
    if (!isPressKey(event->key())) {
        event->ignore();
        return;
    }
    // A second flip undoes the press: 2 goes back to 0, and 3 to 1 with the hover flag kept.
    if (!toggle)
        setState(flippedSelection());
}

void Button::focusInEvent(QFocusEvent *)
{
    m_state |= ButtonHover;
    update();
}

void Button::focusOutEvent(QFocusEvent *)
{
    m_state &= ~ButtonState(ButtonHover);
    update();
}

void Button::enterEvent(QEnterEvent *event)
{
    if (m_state.testFlag(ButtonDisabled))
        return;
    m_state |= ButtonHover;
    update();
    QTimer::singleShot(HoverDelayMs, this, &Button::fireStartHoverAction);
    QWidget::enterEvent(event);
}

void Button::leaveEvent(QEvent *event)
{
    // Cleared before the check below, so a button disabled under the pointer does not keep the
    // hover flag.
    m_state &= ~ButtonState(ButtonHover);
    if (m_state.testFlag(ButtonDisabled))
        return;
    update();
    QTimer::singleShot(HoverDelayMs, this, &Button::fireStopHoverAction);
    QWidget::leaveEvent(event);
    Q_EMIT leaveSignal();
}

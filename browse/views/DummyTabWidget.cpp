#include "browse/views/DummyTabWidget.h"

#include <QFocusEvent>

DummyTabWidget::DummyTabWidget(QWidget *target, QWidget *parent)
    : QWidget(parent)
    , m_target(target)
{
    setFocusPolicy(Qt::StrongFocus);
    // Too small to see, large enough to take part in the focus chain.
    resize(1, 1);
}

void DummyTabWidget::focusInEvent(QFocusEvent *event)
{
    if (m_target && m_target->isVisible() && m_target->isEnabled()) {
        m_target->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The pane is closed and its menu hidden: the focus goes on past the pane, for the same
    // reason it came, rather than resting here, where nothing would show it.
    const bool back = event->reason() == Qt::BacktabFocusReason;
    QWidget *next = back ? previousInFocusChain() : nextInFocusChain();
    while (next && next != this &&
        !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus) &&
            next->window() == window()))
        next = back ? next->previousInFocusChain() : next->nextInFocusChain();
    if (next && next != this)
        next->setFocus(event->reason());
}

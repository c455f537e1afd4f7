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
    // The pane is closed and its menu hidden: the focus goes on past the pane rather than
    // resting here, where nothing would show it.
    static bool passing = false;
    if (passing)
        return;
    passing = true;
    focusNextPrevChild(event->reason() != Qt::BacktabFocusReason);
    passing = false;
}

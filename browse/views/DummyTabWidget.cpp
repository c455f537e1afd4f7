#include "browse/views/DummyTabWidget.h"

DummyTabWidget::DummyTabWidget(QWidget *target, QWidget *parent)
    : QWidget(parent)
    , m_target(target)
{
    setFocusPolicy(Qt::StrongFocus);
    // Too small to see, large enough to take part in the focus chain.
    resize(1, 1);
}

void DummyTabWidget::focusInEvent(QFocusEvent *)
{
    if (m_target)
        m_target->setFocus(Qt::OtherFocusReason);
}

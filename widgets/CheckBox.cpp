/*
 * Turns the check and focus states into one of four strip frames, and takes the focus on each
 * change of state, including one made by toggleChecked() or other code.
 */
#include "CheckBox.h"

#include "widgets/cResourceManager.h"

#include <QPainter>

CheckBox::CheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    cResourceManager *rm = cResourceManager::instance();
    // The extra row makes room for the strip, which is drawn at y 1.
    setFixedSize(rm->GetResourceWidth(Strip) / 5, rm->GetResourceHeight(Strip) + 1);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QCheckBox::stateChanged, this, &CheckBox::changed);
}

void CheckBox::changed(int)
{
    setFocus(Qt::OtherFocusReason);
}

void CheckBox::toggleChecked()
{
    setCheckState(isChecked() ? Qt::Unchecked : Qt::Checked);
}

void CheckBox::paintEvent(QPaintEvent *)
{
    // A checked box with focus gives 2 + 1 = frame 3, an unchecked one without it frame 0.
    const int frame = (isChecked() ? 2 : 0) + (hasFocus() ? 1 : 0);
    QPainter painter(this);
    // The strip's own focused frames mark the focus.
    cResourceManager::instance()->ResDrawButton(&painter, 0, 1, Strip, frame);
}

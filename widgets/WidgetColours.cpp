/*
 * Changes a copy of the widget's palette and sets it back once, with the same solid brush for each
 * given role in all three colour groups.
 */
#include "WidgetColours.h"

#include <QWidget>

void WidgetColours::set(
    QWidget *widget, const QColor &colour, std::initializer_list<QPalette::ColorRole> roles)
{
    QPalette p = widget->palette();
    const QBrush brush(colour, Qt::SolidPattern);
    for (const QPalette::ColorGroup group :
        {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole role : roles)
            p.setBrush(group, role, brush);
    }
    widget->setPalette(p);
}

#pragma once

#include <QColor>
#include <QPalette>

#include <initializer_list>

class QWidget;

// Text colours of the skinned controls: a solid brush in every colour group, so a disabled or
// inactive control keeps the colour its skin font gives.
class WidgetColours
{
public:
    static void set(
        QWidget *widget, const QColor &colour, std::initializer_list<QPalette::ColorRole> roles);
};

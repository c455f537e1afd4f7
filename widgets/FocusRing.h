#pragma once

#include <QColor>
#include <QRect>

class QPainter;
class QWidget;

// The keyboard focus mark every control of the window draws while it holds the focus: a thin
// rounded frame in the skin's highlight colour (the hover colour of its headline font), just
// inside the control's edge. Pointer hover only recolours; the frame says where the keys go.
// It shows once the focus has moved by the keys (Tab, Shift+Tab, a shortcut) and goes when a
// click moves it, so a window just opened or clicked carries no stray frame.
//
// Thread: GUI thread only.
class FocusRing
{
public:
    // The room a text needs beside the mark so that the frame does not touch its letters.
    static constexpr int TextMargin = 3;

    static QColor colour();
    // Draws the mark around `rect` (widget coordinates) when `widget` has the focus.
    static void draw(QPainter &painter, const QWidget *widget, const QRect &rect);
    // The same around the whole widget.
    static void draw(QPainter &painter, const QWidget *widget);
    // For a container that takes the focus itself (a list, a tree, a scrolled page): a mark laid
    // over `target` while it holds the focus, above its contents, letting every click through.
    static void attach(QWidget *target);
};

#pragma once

#include <QRect>

class QWidget;

// Floating windows (dialog veil, message popups, help bubbles) are child widgets of the shown
// top-level window they belong to, raised above its content: translucent top-level windows need
// a compositor, Wayland lets no client place a top-level, and frameless windows fall behind under
// some window managers. Only a widget without a shown window (at start-up) gets a frameless
// top-level of its own.
//
// Thread: GUI thread only.
class OverlayHost
{
public:
    // The shown top-level window of `widget`, or null when there is none.
    static QWidget *of(const QWidget *widget);
    // `widget`'s rectangle in the coordinates of `host`, one of its ancestors or itself.
    static QRect rectIn(const QWidget *widget, const QWidget *host);
    // Opens a link of a hint text in the desktop's browser, for http and https addresses only;
    // false for any other scheme.
    static bool openWebLink(const QString &link);
};

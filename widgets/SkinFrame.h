#pragma once

#include <QRect>

class QPainter;

// Draws the parts of the skinned frames (dialog, bubbles, first-steps panel, fold-out list)
// with the resource manager. A stretched part whose computed width or height is 0 or less is
// skipped: a negative size would draw the part mirrored over its neighbours.
//
// Thread: GUI thread only.
class SkinFrame
{
public:
    static void corner(QPainter *painter, int x, int y, int id);
    static void stretch(QPainter *painter, const QRect &rect, int id);
    static int width(int id);
    static int height(int id);
};

/*
 * Enlarges a popup the base constructor has already laid out, then paints its skin in three bands.
 * The top and bottom pieces keep their own height and only the middle one stretches, so it takes
 * up the extra pixels.
 */
#include "PlayerPopupBig.h"

#include "widgets/Label.h"
#include "widgets/SkinFrame.h"

#include <QPainter>

PlayerPopupBig::PlayerPopupBig(
    const QString &title, const QString &text, int type, QWidget *parent, int seconds)
    : PlayerPopup(title, text, type, parent, seconds)
{
    // Not placed again: the popup grows downwards from the small one's top edge.
    resize(width(), height() + ExtraHeight);
    // Moved by exactly the growth, so the row keeps its distance from the bottom edge and clears
    // the taller label.
    answerRow()->move(answerRow()->x(), answerRow()->y() + ExtraHeight);
    textLabel()->resize(textLabel()->width(), textLabel()->height() + ExtraHeight);
}

void PlayerPopupBig::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const int top = isWarningLook() ? 176 : 173;
    const int bottom = isWarningLook() ? 177 : 174;
    const int middle = isWarningLook() ? 178 : 175;
    const int w = width();
    const int h = height();
    SkinFrame::corner(&p, 0, 0, top);
    SkinFrame::corner(&p, 0, h - SkinFrame::height(bottom), bottom);
    SkinFrame::stretch(&p,
        QRect(0, SkinFrame::height(top), w, h - SkinFrame::height(top) - SkinFrame::height(bottom)),
        middle);
}

/*
 * Opens a help bubble beside its button and ties its closing to the pointer leaving.
 */
#include "dialogs/HelpBubble.h"

#include "widgets/BubblePopup.h"
#include "widgets/Button.h"

BubblePopup *HelpBubble::show(Button *button, const QString &text, QWidget *parent)
{
    if (!button)
        return nullptr;
    auto *bubble = new BubblePopup(1, text, parent, 240);
    const QPoint corner = button->parentWidget()->mapToGlobal(button->pos());
    // For a bubble of 240 by 80, the top-left corner lies 180 left of and 75 above the button's.
    bubble->placeGlobal(corner + QPoint(60, 5) - QPoint(bubble->width(), bubble->height()));
    QObject::connect(button, &Button::hoverActionEnd, bubble, &BubblePopup::close);
    return bubble;
}

#pragma once

class BubblePopup;
class Button;
class QString;
class QWidget;

// The help bubble of a dialog's help button: kind 1, 240 pixels wide, its bottom-right corner 60
// pixels right of and 5 below the button's top-left corner; it closes when the pointer has left
// the button.
class HelpBubble
{
public:
    static BubblePopup *show(Button *button, const QString &text, QWidget *parent);
};

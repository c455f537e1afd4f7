#pragma once

class Label;
class LineEdit;
class QWidget;

// How the dialogs show wrong input: the row's label takes the skin's error font, the field its
// red border, and the field may take the keyboard focus with its text selected. Marks are never
// taken back while a dialog is open.
//
// Thread: GUI thread only.
class FormMarks
{
public:
    static constexpr int ErrorFont = 35;

    // Gives the label the error look.
    static void markLabel(Label *label);
    // Gives the label and the field the error look; with `focus` the field takes the keyboard
    // focus (tab reason) and its whole text is selected.
    static void markRow(Label *label, LineEdit *field, bool focus);
};

#pragma once

#include <QString>

class Label;
class QWidget;

// The looks and times the dialogs share: skin ids of their fonts, buttons and symbols, and the
// caption looks. A caption's skin font (32 normal, 35 the error look) is set here and kept as the
// widget's "skinFont" property, so the look in force can be read back. Links of a caption open in
// the desktop's browser (http and https only).
//
// Thread: GUI thread only.
class DialogLook
{
public:
    static constexpr int LabelFont = 32; // row labels
    static constexpr int FieldFont = 34; // fields and boxes
    static constexpr int HelpButton = 180;
    static constexpr int WaitSymbol = 195; // the animated symbol of wait notices
    static constexpr int NoticeSeconds = 3; // how long a notice stays
    static constexpr int Caption = LabelFont;
    static constexpr int Error = 35;

    static void setSkinFont(Label *label, int fontId);
    // The skin font set through setSkinFont, or -1.
    static int skinFont(const QWidget *widget);
    // Makes `label` the caption of `control`: its focus proxy, the control's accessible name,
    // and a click on it focuses the control.
    static void captionFor(Label *label, QWidget *control);
    // `text` with its "%1" filled by `value`; a text without the placeholder (a key shown without
    // its catalogue) stays as it is.
    static QString filled(const QString &text, const QString &value);
};

#pragma once

class QWidget;

// The widget the browse screen lays its dialogs and notices over, as the shell names it; the
// given fallback (usually the dialog's own covered widget) while the shell names none.
//
// Thread: GUI thread only.
class BrowsePopupParent
{
public:
    static QWidget *widget(QWidget *fallback);
};

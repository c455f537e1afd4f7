#pragma once

class PlayerPopup;
class QString;
class QWidget;

// The notices several dialogs show alike.
//
// Thread: GUI thread only.
class DialogNotices
{
public:
    // "Something went wrong" for a statement or request that failed.
    static PlayerPopup *generalFailure(QWidget *parent);
    // The same with an OK answer that fades `dialog` back in with its entries.
    static PlayerPopup *generalFailureWithReturn(QWidget *parent, QWidget *dialog);
    // Adds the answer `text` (value 0) that fades the dialog back in.
    static void addReturnAnswer(PlayerPopup *popup, const QString &text, QWidget *dialog);
};

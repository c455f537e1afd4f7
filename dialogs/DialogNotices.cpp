/*
 * Builds the shared failure popup and gives it an answer that brings a dialog back.
 * generalFailureWithReturn() joins the other two methods, and the popup is returned so that the
 * caller can follow it.
 */
#include "dialogs/DialogNotices.h"

#include "dialogs/DialogLook.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/PopupWidget.h"

#include <QCoreApplication>

PlayerPopup *DialogNotices::generalFailure(QWidget *parent)
{
    return new PlayerPopup(
        QCoreApplication::translate("DialogNotices", "TEXT_POPUP_GENERAL_FAIL_TITEL"),
        QCoreApplication::translate("DialogNotices", "TEXT_POPUP_GENERAL_FAIL_TEXT"), PopupFailure,
        parent, DialogLook::NoticeSeconds);
}

PlayerPopup *DialogNotices::generalFailureWithReturn(QWidget *parent, QWidget *dialog)
{
    PlayerPopup *popup = generalFailure(parent);
    addReturnAnswer(popup, QCoreApplication::translate("DialogNotices", "TEXT_POPUP_OK"), dialog);
    return popup;
}

void DialogNotices::addReturnAnswer(PlayerPopup *popup, const QString &text, QWidget *dialog)
{
    Label *answer = popup->addWarningButton(0, text);
    // A dialog that is no PopupWidget, or null, still gets the answer button, but clicking it
    // shows nothing again.
    if (auto *frame = qobject_cast<PopupWidget *>(dialog))
        QObject::connect(answer, &Label::clicked, frame, &PopupWidget::show);
}

/*
 * Puts the podcast questions on screen as popups over a widget looked up anew for each call. The
 * question blocks in a nested event loop until it has an answer, while a notice is created and
 * left to itself.
 */
#include "PodcastQuestionsPopups.h"

#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/ShellLink.h"

#include <QPointer>

namespace
{

constexpr int kSeconds = 3;

} // namespace

QWidget *PodcastQuestionsPopups::parentWidget()
{
    ShellLink *link = ShellLink::instance();
    if (QWidget *area = link->popupParent())
        return area;
    return link->mainWindow();
}

PodcastQuestions::UnsubscribeAnswer PodcastQuestionsPopups::askUnsubscribe(
    const QString &title, const QString &text)
{
    // Events run during exec() and may destroy the popup along with its parent; the guarded
    // pointer is then null and the delete below does nothing.
    QPointer<PlayerPopup> popup =
        new PlayerPopup(title, text, PopupQuestion, parentWidget(), kSeconds);
    popup->setWindowModality(Qt::ApplicationModal);
    // The popup's answer is 0 also when nothing was clicked; the clicked label is what counts.
    int chosen = -1;
    const struct {
        UnsubscribeAnswer answer;
        QString text;
    } answers[] = {
        {KeepFiles, tr("TEXT_POPUP_NEIN")},
        {DeleteFiles, tr("TEXT_POPUP_JA")},
        {CancelUnsubscribe, tr("TEXT_POPUP_CANCEL")},
    };
    for (const auto &a : answers) {
        Label *label = popup->addWarningButton(a.answer, a.text);
        const int value = a.answer;
        // The popup is the connection's context, so the reference to the local is not used after
        // the popup is gone.
        QObject::connect(label, &Label::clicked, popup, [&chosen, value] { chosen = value; });
    }
    popup->exec();
    delete popup.data();
    return chosen < 0 ? CancelUnsubscribe : UnsubscribeAnswer(chosen);
}

void PodcastQuestionsPopups::showNotice(const QString &title, const QString &text)
{
    new PlayerPopup(title, text, PopupNotice, parentWidget(), kSeconds);
}

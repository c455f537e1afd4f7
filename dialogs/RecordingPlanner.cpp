/*
 * Decides where a recording is planned and carries it out on the item. plan() asks decide() first
 * and acts at once on a clear answer; otherwise ask() builds the question, which is either left
 * open with its answers connected to an action object or waited for in exec(). Both forms share
 * the same popup and the same meaning of its two answers.
 */
#include "dialogs/RecordingPlanner.h"

#include "recording/CloudNotices.h"
#include "recording/cSendung.h"
#include "recording/deleteSendung.h"
#include "store/Database.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"

namespace
{

const QString kRecordInCloud = QStringLiteral("CFG_Internet_record_in_cloud");
const QString kUseCloud = QStringLiteral("CFG_Internet_use_cloud");
const QString kDontAsk = QStringLiteral("CFG_Internet_dont_ask_me_record_in_cloud");

// Becomes null by itself when the popup is destroyed, so openQuestion() returns no dangling
// pointer.
QPointer<PlayerPopup> g_question;

} // namespace

RecordingPlanner::Decision RecordingPlanner::decide()
{
    Database *db = Database::instance();
    // In this order: a false flag spares the later tests.
    if (db->GetDBSettingsBool(kRecordInCloud) && db->GetDBSettingsBool(kUseCloud) &&
        CloudNotices::installed()->isOnline())
        return Decision::Cloud;
    // Reached also when the cloud is wanted but the account is offline: then the recording is
    // planned locally without a question if this flag is set, and asked about if not.
    if (db->GetDBSettingsBool(kDontAsk))
        return Decision::Local;
    return Decision::Ask;
}

PlayerPopup *RecordingPlanner::openQuestion()
{
    return g_question;
}

PlayerPopup *RecordingPlanner::ask(QWidget *popupParent, bool waiting)
{
    auto *popup = new PlayerPopup(tr("TEXT_POPUP_ASK_RECORD_IN_CLOUD_TITEL"),
        tr("TEXT_POPUP_ASK_RECORD_IN_CLOUD_TEXT"), waiting ? PopupQuestion : PopupNotice,
        popupParent, QuestionSeconds);
    popup->setWindowModality(Qt::ApplicationModal);
    // Yes comes first with the value 1, No second with 0. plan() relies on the order in the
    // connected form and on the value in the waiting form.
    popup->addWarningButton(1, tr("TEXT_POPUP_JA"));
    popup->addWarningButton(0, tr("TEXT_POPUP_NEIN"));
    popup->addRemember(kDontAsk, kRecordInCloud);
    return popup;
}

RecordingPlanner::Outcome RecordingPlanner::plan(cSendung *item, Form form, QWidget *popupParent)
{
    if (!item)
        return Outcome::Cancelled;
    switch (decide()) {
    case Decision::Cloud:
        item->DoCloudRecording();
        return Outcome::Cloud;
    case Decision::Local:
        item->DoRecording();
        return Outcome::Local;
    case Decision::Ask:
        break;
    }

    if (form == Form::Connected) {
        PlayerPopup *popup = ask(popupParent, false);
        // A child of the popup: a question closed without an answer takes it along unused.
        auto *action = new deleteSendung(item, popupParent, popup);
        const QVector<Label *> &answers = popup->answers();
        QObject::connect(answers.at(0), &Label::clicked, action, &deleteSendung::DoCloudRecording);
        QObject::connect(answers.at(1), &Label::clicked, action, &deleteSendung::DoRecording);
        // Connected after the action, because Qt calls slots in the order of connection: the
        // recording is planned before the popup closes and can take the action along.
        for (Label *answer : answers)
            QObject::connect(answer, &Label::clicked, popup, &QWidget::close);
        g_question = popup;
        return Outcome::Asked;
    }

    // exec() keeps processing events, so the item or the popup may be destroyed before it returns;
    // both are held by guarded pointers.
    QPointer<cSendung> guarded(item);
    QPointer<PlayerPopup> popup(ask(popupParent, true));
    // No has the value 0, so a result of 0 alone is not taken as a click; this flag tells an
    // answer from a question merely closed. The lambdas hold it by reference, which lasts because
    // the popup is deleted before this function ends.
    bool answered = false;
    for (Label *answer : popup->answers())
        QObject::connect(answer, &Label::clicked, popup, [&answered] { answered = true; });
    const int answer = popup->exec();
    // Does nothing if the popup has gone already, as the pointer is then null.
    delete popup.data();
    if (!answered || !guarded)
        return Outcome::Cancelled;
    if (answer == 1) {
        guarded->DoCloudRecording();
        return Outcome::Cloud;
    }
    guarded->DoRecording();
    return Outcome::Local;
}

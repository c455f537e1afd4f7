/*
 * Runs the form that sends a recommendation by e-mail through cInternet. setContentWidget builds
 * three pairs of label and field, onOk checks them and starts one request, and OnVerschickt takes
 * the answer and either ends the dialog or lays a failure notice over it. m_request links the last
 * two: it is set while an answer is awaited and has to be cleared in OnVerschickt, or no later
 * click would send. The item is held as id and kind and looked up in Database when it is needed.
 */
#include "dialogs/RecommendStation.h"

#include "dialogs/BrowsePopupParent.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogNotices.h"
#include "dialogs/FormMarks.h"
#include "playback/cChannel.h"
#include "recording/cPodcast.h"
#include "recording/cSendung.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/MultiTextEdit.h"
#include "widgets/PlayerPopup.h"

#include <QEvent>
#include <QGridLayout>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace
{

// Read in setContentWidget and written in onOk, both with the flag true for the enciphered form;
// the two calls have to agree.
const QString kSenderKey = QStringLiteral("MyRecommendEmailAddress");

// What the service is told of each kind.
constexpr int kSentStation = 1;
// These numbers are not those of RecommendStationTyp: its 0, 1 and 2 go out as 1, 4 and 5, so the
// enum value must not be sent as it is.
constexpr int kSentBroadcast = 4;
constexpr int kSentPodcast = 5;

// The minimum width is the text's own width, capped at 140: a text 90 wide asks for 90, one 200
// wide for 140, so a long translation cannot force the label column wider.
Label *formLabel(const QString &text, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new Label(DialogLook::LabelFont, text, parent);
    label->setHoverEnabled(false);
    label->setAlignment(alignment);
    label->setMinimumWidth(qMin(label->getTextWidth(), 140));
    return label;
}

} // namespace

// Requires at least one dot after the @, so a bare host name does not match in full. No part may
// begin or end with a dot, nor a domain part with a hyphen.
const QString RecommendStation::AddressPattern = QStringLiteral(
    R"([a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+)*@(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?\.)+[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?)");

// Creates no fields; they stay null until setContentWidget runs, which is why onOk and changeEvent
// test for them.
RecommendStation::RecommendStation(int id, RecommendStationTyp kind, QWidget *parent)
    : PopupWidget(parent)
    , m_id(id)
    , m_kind(kind)
{
}

// A kind outside the enum matches no case and counts as a missing item, so init closes the dialog
// for it too.
bool RecommendStation::itemExists() const
{
    Database *db = Database::instance();
    switch (m_kind) {
    case StationRecommend:
        return db->GetChannel(m_id) != nullptr;
    case BroadcastRecommend:
        return db->GetSendung(m_id, false) != nullptr;
    case PodcastRecommend:
        return db->GetPodcast(m_id) != nullptr;
    }
    return false;
}

// The bare title is the answer for an item that is not found or a kind that is unknown.
QString RecommendStation::getHeaderText()
{
    const QString title = tr("TEXT_POPUP_EMPFEHLEN_TITEL: ");
    Database *db = Database::instance();
    switch (m_kind) {
    case StationRecommend:
        if (cChannel *channel = db->GetChannel(m_id))
            return title + channel->GetSenderName();
        break;
    case BroadcastRecommend:
        if (cSendung *sendung = db->GetSendung(m_id, false))
            return title + sendung->GetTitel();
        break;
    case PodcastRecommend:
        if (cPodcast *podcast = db->GetPodcast(m_id))
            return title + podcast->titel;
        break;
    }
    return title;
}

QString RecommendStation::getFootText()
{
    return tr("TEXT_POPUP_SEND");
}

void RecommendStation::setContentWidget(QWidget *content)
{
    m_grid = new QGridLayout(content);
    m_grid->setVerticalSpacing(11);
    m_grid->setHorizontalSpacing(9);
    m_grid->setContentsMargins(0, 0, 0, 0);

    const Qt::Alignment centred = Qt::AlignRight | Qt::AlignVCenter;
    m_senderLabel = formLabel(tr("TEXT_POPUP_EMPFEHLEN_MAILSEND"), centred, content);
    m_senderLabel->setMaximumWidth(180);
    m_recipientLabel = formLabel(tr("TEXT_POPUP_EMPFEHLEN_MAILRECIP"), centred, content);
    m_messageLabel =
        formLabel(tr("TEXT_POPUP_EMPFEHLEN_MESSAGE"), Qt::AlignRight | Qt::AlignTop, content);

    // One validator serves both address fields. setValidator takes no ownership, so the dialog is
    // its parent.
    auto *validator = new QRegularExpressionValidator(QRegularExpression(AddressPattern), this);
    m_senderField = new LineEdit(
        DialogLook::FieldFont, Database::instance()->GetDBSettings(kSenderKey, true), content);
    m_senderField->setMaximumSize(183, 22);
    m_senderField->setValidator(validator);
    m_recipientField = new LineEdit(DialogLook::FieldFont, QString(), content);
    m_recipientField->setMaximumSize(183, 22);
    m_recipientField->setValidator(validator);
    m_messageField = new MultiTextEdit(DialogLook::FieldFont, QString(), content);
    m_messageField->setMaximumSize(183, 97);

    // A label that is given the focus hands it to its field, and the field takes the label's text
    // as its name for screen readers.
    m_senderLabel->setFocusProxy(m_senderField);
    m_recipientLabel->setFocusProxy(m_recipientField);
    m_messageLabel->setFocusProxy(m_messageField);
    m_senderField->setAccessibleName(m_senderLabel->text());
    m_recipientField->setAccessibleName(m_recipientLabel->text());
    m_messageField->setAccessibleName(m_messageLabel->text());

    m_grid->addWidget(m_senderLabel, 0, 0);
    m_grid->addWidget(m_senderField, 0, 1);
    m_grid->addWidget(m_recipientLabel, 1, 0);
    m_grid->addWidget(m_recipientField, 1, 1);
    m_grid->addWidget(m_messageLabel, 2, 0);
    m_grid->addWidget(m_messageField, 2, 1);
}

void RecommendStation::init()
{
    PopupWidget::init();
    if (!itemExists()) {
        Log::instance()->writeToFile(
            QStringLiteral("recommendation: item %1 of kind %2 does not exist; dialog closed")
                .arg(m_id)
                .arg(int(m_kind)),
            false);
        // Runs from the event loop, after init has returned to its caller, rather than closing the
        // dialog in the middle of being opened. With this as the context, nothing is called if the
        // dialog is destroyed first.
        QTimer::singleShot(0, this, &RecommendStation::onFadeOutReady);
    }
}

void RecommendStation::setLabelTexts()
{
    m_senderLabel->setText(tr("TEXT_POPUP_EMPFEHLEN_MAILSEND"));
    m_recipientLabel->setText(tr("TEXT_POPUP_EMPFEHLEN_MAILRECIP"));
    m_messageLabel->setText(tr("TEXT_POPUP_EMPFEHLEN_MESSAGE"));
}

void RecommendStation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // A language change can arrive before setContentWidget. The three labels are made
        // together, so testing one is enough.
        if (m_senderLabel)
            setLabelTexts();
        return;
    }
    QWidget::changeEvent(event);
}

void RecommendStation::onOk()
{
    // One recommendation at a time: a click while the answer is awaited sends nothing.
    if (!m_senderField || m_request)
        return;
    const QString sender = m_senderField->text();
    const QString recipient = m_recipientField->text();
    const QString message = m_messageField->toPlainText();
    const auto at = QLatin1Char('@');
    // With both addresses empty both rows are marked at once; otherwise only the first row that
    // fails is marked, the sender before the recipient.
    if (sender.isEmpty() && recipient.isEmpty()) {
        FormMarks::markRow(m_senderLabel, m_senderField, true);
        FormMarks::markRow(m_recipientLabel, m_recipientField, false);
        return;
    }
    // The validator keeps out characters that cannot fit but lets an unfinished address stand in
    // the field, so the text may still lack the @ here.
    if (sender.isEmpty() || !sender.contains(at)) {
        FormMarks::markRow(m_senderLabel, m_senderField, true);
        return;
    }
    if (recipient.isEmpty() || !recipient.contains(at)) {
        FormMarks::markRow(m_recipientLabel, m_recipientField, true);
        return;
    }

    // Station is the starting case; a podcast changes only the kind, while a broadcast also
    // replaces the id and fills extra.
    int sentKind = kSentStation;
    int sentId = m_id;
    QString extra;
    if (m_kind == BroadcastRecommend) {
        cSendung *sendung = Database::instance()->GetSendung(m_id, false);
        // The broadcast may have gone since the dialog opened; then it closes with nothing sent
        // and the address not stored.
        if (!sendung) {
            onFadeOutReady();
            return;
        }
        sentKind = kSentBroadcast;
        sentId = sendung->sendung_id;
        extra = sendung->datum;
    } else if (m_kind == PodcastRecommend) {
        sentKind = kSentPodcast;
    }

    // Stored before the exchange, so the address is remembered even if sending fails.
    Database::instance()->SetDBSettings(kSenderKey, sender, true);
    // m_request is set and the signal connected before SendRecommend, so that an early answer
    // finds both in place.
    m_request = new cInternet(this);
    connect(m_request, &cInternet::RequestComplete, this, &RecommendStation::OnVerschickt);
    m_request->SendRecommend(sender, recipient, sentKind, sentId, extra, message);
}

// The number that comes with the signal is ignored; success is read from the request's requestOk,
// and a request that has gone counts as failed.
void RecommendStation::OnVerschickt(int)
{
    cInternet *request = m_request;
    const bool ok = request && request->requestOk;
    if (request) {
        // Disconnected so that a further signal from this request cannot run the slot again. It is
        // freed with deleteLater because this slot may be running inside the request's own signal.
        request->disconnect(this);
        request->deleteLater();
    }
    // Opens the way for another attempt: from here isSending() is false and onOk sends again.
    m_request = nullptr;
    QWidget *parent = BrowsePopupParent::widget(parentWindow());
    if (ok) {
        new PlayerPopup(tr("TEXT_POPUP_EMPFEHLEN_OK_TITEL"), tr("TEXT_POPUP_EMPFEHLEN_OK_TEXT"),
            PopupNotice, parent, DialogLook::NoticeSeconds);
        // The base version is called by name, since this class's own onOk would now start a second
        // request.
        PopupWidget::onOk();
        return;
    }
    auto *popup = new PlayerPopup(tr("TEXT_POPUP_EMPFEHLEN_FAIL_TITEL"),
        tr("TEXT_POPUP_EMPFEHLEN_FAIL_TEXT"), PopupFailure, parent, DialogLook::NoticeSeconds);
    DialogNotices::addReturnAnswer(popup, tr("TEXT_POPUP_OK"), this);
}

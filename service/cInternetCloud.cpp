// The cloud-recording exchanges of cInternet: the account's figures, the planned and finished
// lists, one recording's detail, and the orders, removals and changes of single recordings.
//
// Request documents carry the account's password: they are never logged. Every value goes into
// its document escaped once, and the document is encoded once (UTF-8, SendRequest). An answer
// counts only when it arrived whole; a list or detail answer besides only when it names its
// result code. Anything else writes nothing and deletes nothing.

#include "cInternet.h"

#include "core/LogCategories.h"
#include "recording/CloudNotices.h"
#include "recording/cSendung.h"
#include "service/CloudListContext.h"
#include "service/CloudXMLHandler.h"
#include "service/RequestText.h"
#include "service/ServiceClock.h"
#include "service/XmlHandler.h"
#include "store/CloudRecordingRow.h"
#include "store/Database.h"
#include "store/Log.h"

#include <QCoreApplication>

namespace
{

void log(const QString &text)
{
    Log::instance()->writeToFile(text, false);
}

// Pauses between two requests of one cloud list, in seconds.
constexpr qint64 kAutomaticPause = 120;
// A request the caller does not flag as automatic waits less: 10 seconds for the planned list, 5
// for the finished one, against 120 for an automatic refresh of either. sendCloudList picks the
// value.
constexpr qint64 kPlannedUserPause = 10;
constexpr qint64 kFinishedUserPause = 5;
// Notices and the list refresh wait for the answer's handling to be over.
constexpr int kNoticeDelayMs = 100;
// Counted from the moment the answer to an order is handled, not from the moment the order was
// sent.
constexpr int kRefreshAfterOrderMs = 500;

// The index is the day number callers put into the day list of changeRecording: 0 is monday, 6 is
// sunday. The order must stay as it is, or schedules land on other days.
const char *const kWeekdays[7] = {
    "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};

// Only the value is escaped, so callers pass raw text and a plain tag name. Text escaped
// beforehand would be escaped twice, and nested elements cannot be passed as a value because their
// brackets would be escaped too.
QString element(const char *name, const QString &value)
{
    const QString tag = QLatin1String(name);
    return QLatin1Char('<') + tag + QLatin1Char('>') + RequestText::escape(value) +
        QStringLiteral("</") + tag + QLatin1Char('>');
}

QString playerId()
{
    return Database::instance()->GetDBSettings(QStringLiteral("PlayerId"), true);
}

// The account's name and password, as elements; the password comes only from the credential
// store.
QString account()
{
    Database *db = Database::instance();
    return element("user", db->GetDBSettings(QStringLiteral("CFG_Internet_cloud_user"), true)) +
        element("pw", db->GetDBSettings(Database::CloudPasswordKey, true));
}

// Whether a deciphered answer arrived whole (its root element closed).
bool isWhole(const QByteArray &document)
{
    // No expected root is given to parseAnswer here, so this test does not tell one kind of answer
    // from another. DO_UpdateCloudStatus and DO_SendCloudRecordSendung therefore also look for
    // their own root tag in the text.
    XmlHandler plain;
    return !document.isEmpty() && cInternet::parseAnswer(document, &plain);
}

// Delivers a notice from the event loop after the given delay. The timer hangs on the application
// object, so the notice still arrives when the request that asked for it is gone by then. The
// receiver is looked up when the timer fires, not when it is set.
void later(int ms, void (CloudNotices::*notice)())
{
    QTimer::singleShot(
        ms, QCoreApplication::instance(), [notice] { (CloudNotices::installed()->*notice)(); });
}

} // namespace

// --- builders -----------------------------------------------------------------------------------

void cInternet::UpdateScheduledCloudRecordings(bool automatic_refresh)
{
    sendCloudList(ScheduledCloudRecordingsRequest, automatic_refresh);
}

void cInternet::UpdateCloudRecordings(bool automatic_refresh)
{
    sendCloudList(CloudRecordingsRequest, automatic_refresh);
}

// Sends the request for the planned or the finished list, unless the same list was asked for too
// recently. Both lists are answered through DO_CloudListAnswer, which tells them apart by the
// request type.
void cInternet::sendCloudList(int type, bool automaticRefresh)
{
    Database *db = Database::instance();
    const bool planned = type == ScheduledCloudRecordingsRequest;
    // A reference, so the assignment below changes the stamp kept in the database object, which
    // later requests compare against. The answers to orders, removals and changes clear these
    // stamps to lift the pause.
    QDateTime &stamp = planned ? db->lastCloudScheduledUpdate : db->lastCloudReadyUpdate;
    const qint64 pause =
        automaticRefresh ? kAutomaticPause : (planned ? kPlannedUserPause : kFinishedUserPause);
    const QDateTime now = ServiceClock::now();
    // An automatic refresh 119 seconds after the last request is dropped, one after 120 seconds
    // goes out. The validity test is needed because secsTo gives 0 for an invalid time, which
    // would hold back the very list whose stamp was cleared.
    if (stamp.isValid() && stamp.secsTo(now) < pause) {
        // A held request starts no transfer and leaves the stamp alone. The object deletes itself
        // once control is back in the event loop, so it must have been created with new and the
        // caller must not use it afterwards.
        deleteLater();
        return;
    }
    // Set before sending, so that a failed request holds the pause too.
    stamp = now;
    auto *context = new CloudListContext;
    context->playerId = playerId();
    // The request owns its context; the one of an earlier exchange is freed before the pointer is
    // replaced.
    delete requestContext;
    requestContext = context;
    // Both lists use the same document root; the filter decides, 1 for planned and 2 for finished.
    // Only page 1 is asked for, and the answer handler requests no further page.
    const QString fields = element("PId", context->playerId) + QStringLiteral("<Page>1</Page>") +
        account() +
        (planned ? QStringLiteral("<filter>1</filter>") : QStringLiteral("<filter>2</filter>"));
    startServiceRequest(type, RequestText::document(QStringLiteral("getRecordingsList"), fields));
}

void cInternet::UpdateCloudStatus()
{
    const QString fields = account() + element("PId", playerId());
    startServiceRequest(
        CloudStatusRequest, RequestText::document(QStringLiteral("getCloudSpace"), fields));
}

// Uses the same context type as the lists because its answer also runs through DO_CloudListAnswer.
// No pause applies here.
void cInternet::GetCloudRecordingDetails(const QString &recordingId)
{
    auto *context = new CloudListContext;
    context->playerId = playerId();
    delete requestContext;
    requestContext = context;
    const QString fields =
        element("PId", context->playerId) + account() + element("id", recordingId);
    startServiceRequest(CloudRecordingDetailsRequest,
        RequestText::document(QStringLiteral("getRecordingDetail"), fields));
}

// Orders a recording in one of two forms. With a broadcast id, only the id and start time are
// sent, and end, title, channel, address and genre are ignored. Without one, these describe the
// recording instead. The new recording's id ends up in resultText.
void cInternet::SendCloudRecordingCommandSendung(const QString &broadcastId,
    const QString &startTime, const QString &endTime, const QString &title, int channelId,
    const QString &url, int genreId)
{
    // Cleared before sending, so the result of an earlier command cannot be taken for this one's.
    resultText.clear();
    QString fields = element("PId", playerId()) + account();
    if (!broadcastId.isEmpty()) {
        // A guide broadcast is named by its id and start, joined by "#".
        fields += element("broadcastId", broadcastId + QLatin1Char('#') + startTime);
    } else {
        fields += element("channelId", QString::number(channelId)) + element("url", url) +
            element("startTime", startTime) + element("endTime", endTime) +
            element("title", title) + element("genreId", QString::number(genreId));
    }
    startServiceRequest(CloudRecordSendungRequest,
        RequestText::document(QStringLiteral("recordBroadcast"), fields));
}

void cInternet::RemoveCloudRecording(const QString &recordingId)
{
    resultText.clear();
    const QString fields = element("PId", playerId()) + account() + element("id", recordingId);
    startServiceRequest(RemoveCloudRecordingRequest,
        RequestText::document(QStringLiteral("removeRecording"), fields));
}

// Changes the times and the periodic value only; no schedule is sent. The overload below adds the
// weekdays and weeks.
void cInternet::changeRecording(const QString &recordingId, const QString &startTime,
    const QString &endTime, const QString &periodic)
{
    resultText.clear();
    const QString fields = element("PId", playerId()) + account() + element("id", recordingId) +
        element("startTime", startTime) + element("endTime", endTime) +
        element("periodic", periodic);
    startServiceRequest(ChangeCloudRecordingRequest,
        RequestText::document(QStringLiteral("changeRecording"), fields));
}

// Changes a recording together with its repetition schedule. Day numbers run from 0 for monday to
// 6 for sunday; weeks is a bit mask that counts only for the repetition type "monthly".
void cInternet::changeRecording(const QString &recordingId, const QString &startTime,
    const QString &endTime, const QString &periodic, const QString &repetitionType,
    const QList<int> &days, int weeks)
{
    resultText.clear();
    const QString fields = element("PId", playerId()) + account() + element("id", recordingId) +
        element("startTime", startTime) + element("endTime", endTime) +
        element("periodic", periodic);
    // The service reads the weekday elements by their English names, whatever the language.
    QString dayText;
    // All seven days are sent, chosen or not. A day list of 0 and 6 gives 1 for monday and sunday
    // and 0 for the five between; numbers outside 0 to 6 have no effect.
    for (int day = 0; day < 7; ++day)
        dayText +=
            element(kWeekdays[day], days.contains(day) ? QStringLiteral("1") : QStringLiteral("0"));
    QString weekText;
    // For other repetition types weekText stays empty, so the document has no weeks element at
    // all.
    if (repetitionType == QLatin1String("monthly")) {
        weekText = QStringLiteral("<weeks>");
        // Week n is read from bit n-1. With weeks = 5, binary 00101, week1 and week3 become 1 and
        // week2, week4 and week5 become 0. Higher bits are ignored.
        for (int week = 1; week <= 5; ++week) {
            const QString tag = QStringLiteral("week") + QString::number(week);
            weekText += QLatin1Char('<') + tag + QLatin1Char('>') +
                ((weeks & (1 << (week - 1))) ? QLatin1Char('1') : QLatin1Char('0')) +
                QStringLiteral("</") + tag + QLatin1Char('>');
        }
        weekText += QStringLiteral("</weeks>");
    }
    // The schedule follows the platform element inside the root.
    const QString document = QStringLiteral("<?xml version=\"1.0\"?><changeRecording>") + fields +
        QStringLiteral("<OS>MAC</OS><scheduleInformation>") +
        element("repetitionType", repetitionType) + QStringLiteral("<days>") + dayText +
        QStringLiteral("</days>") + weekText +
        QStringLiteral("</scheduleInformation></changeRecording>");
    // Sent under the same request type as the shorter overload, so DO_ChangeCloudRecording handles
    // the answer to both.
    startServiceRequest(ChangeCloudRecordingRequest, document);
}

// --- answers ------------------------------------------------------------------------------------

void cInternet::DO_UpdateScheduledCloudRecordings()
{
    DO_CloudListAnswer();
}

void cInternet::DO_UpdateCloudRecordings()
{
    DO_CloudListAnswer();
}

void cInternet::DO_GetCloudRecordingDetail()
{
    DO_CloudListAnswer();
}

// Handles the answers to both lists and to the detail request. It parses the recordings into the
// context, checks the result code, and only for code 0 hands them to the database writer of the
// request type. The exchange succeeds only if that writer does.
void cInternet::DO_CloudListAnswer()
{
    auto *context = builderContext<CloudListContext>();
    if (!context)
        return;
    const int type = requestType;
    const char *exitLine = type == ScheduledCloudRecordingsRequest
        ? "DO_UpdateScheduledCloudRecordings exit"
        : (type == CloudRecordingsRequest ? "DO_UpdateCloudRecordings exit"
                                          : "DO_GetCloudRecordingDetail exit");
    responseHeader = HttpResponseHeader::fromReply(transfer);
    const QByteArray document = readServiceAnswer();
    // Stays false on each path that does not reach a writer, so a refused login or an unknown code
    // also ends as a failed exchange.
    bool ok = false;
    if (document.isEmpty()) {
        log(QStringLiteral("cloud request %1: empty or undecipherable answer; nothing stored")
                .arg(type));
    } else {
        CloudXMLHandler handler(&context->sendungen);
        // The separate flag keeps an answer that carries no result code from being judged by
        // whatever value resultStatus holds.
        if (!parseAnswer(document, &handler) || !handler.sawResultStatus) {
            log(QStringLiteral("cloud request %1: answer cut or without its status; nothing "
                               "stored")
                    .arg(type));
        } else if (handler.resultStatus == 2) {
            // The service refused the login: a failed exchange, whatever else it sent.
            later(kNoticeDelayMs, &CloudNotices::cloudAuthenticationFailed);
        } else if (handler.resultStatus != 0) {
            // Reached for codes other than 0 and 2. Like the login notice it is delayed, so the
            // receiver runs after this handler has returned.
            later(kNoticeDelayMs, &CloudNotices::unknownCloudError);
        } else {
            Database *db = Database::instance();
            if (type == ScheduledCloudRecordingsRequest)
                ok = db->UpdateScheduledCloudRecordings(cSendung::cloudRows(context->sendungen));
            else if (type == CloudRecordingsRequest)
                ok = db->UpdateReadyCloudRecordings(cSendung::cloudRows(context->sendungen));
            else
                ok = db->UpdateCloudRecordings(
                    cSendung::cloudRows(context->sendungen), false, false);
            // A list answer can also carry the account's figures; they are taken from its text
            // once the rows are stored. A detail answer never updates them.
            if (ok && type != CloudRecordingDetailsRequest) {
                const QString text = QString::fromUtf8(document);
                const QString quota = getXMLTag(text, QStringLiteral("quota"));
                const QString used = getXMLTag(text, QStringLiteral("used"));
                const QString planned = getXMLTag(text, QStringLiteral("planned"));
                // The three figures are stored together or not at all: if one is missing, the
                // stored ones stay.
                if (!quota.isEmpty() && !used.isEmpty() && !planned.isEmpty())
                    db->SetCloudStatus(quota, used, planned);
            }
        }
    }
    qCDebug(lcService, "%s", exitLine);
    endCatalogueRequest(ok);
}

void cInternet::DO_UpdateCloudStatus()
{
    responseHeader = HttpResponseHeader::fromReply(transfer);
    const QByteArray document = readServiceAnswer();
    const QString text = QString::fromUtf8(document);
    bool ok = false;
    // The root tag is matched as literal text, so it must stand there without attributes.
    if (isWhole(document) && text.contains(QLatin1String("<getCloudSpaceResp>"))) {
        // The exchange counts as successful once a whole status answer is there, even if its
        // status code below is not 0.
        ok = true;
        Database *db = Database::instance();
        if (getXMLTag(text, QStringLiteral("status")) == QLatin1String("0")) {
            db->SetCloudStatus(getXMLTag(text, QStringLiteral("quota")),
                getXMLTag(text, QStringLiteral("used")),
                getXMLTag(text, QStringLiteral("planned")));
        } else {
            // With a status other than 0, all three figures become -1 and the cloud recordings are
            // reset as well. A cut or empty answer does not come here and leaves both untouched.
            const QString none = QStringLiteral("-1");
            db->SetCloudStatus(none, none, none);
            db->ResetAllCloudRecordings();
        }
    } else if (!document.isEmpty()) {
        log(QStringLiteral("cloud status: answer cut or not a status answer; nothing changed"));
    }
    endCatalogueRequest(ok);
}

// Handles the answer to an order. The outcome is left in resultText: the recording's id on
// success, empty if the order failed.
void cInternet::DO_SendCloudRecordSendung()
{
    resultText.clear();
    responseHeader = HttpResponseHeader::fromReply(transfer);
    const QByteArray document = readServiceAnswer();
    const QString text = QString::fromUtf8(document);
    Database *db = Database::instance();
    const QString none = QStringLiteral("-1");
    if (!isWhole(document)) {
        // A cut answer proves nothing about the account: the order simply failed.
        if (!document.isEmpty())
            log(QStringLiteral("cloud order: answer cut; nothing changed"));
    } else if (!text.contains(QLatin1String("<recordBroadcastResp>"))) {
        // A whole answer under another root sets the figures to -1, just as status 1 does below,
        // and resultText stays empty.
        db->SetCloudStatus(none, none, none);
    } else {
        const QString status = getXMLTag(text, QStringLiteral("status"));
        if (status == QLatin1String("0")) {
            resultText = getXMLTag(text, QStringLiteral("recordingId"));
            db->SetCloudStatus(getXMLTag(text, QStringLiteral("quota")),
                getXMLTag(text, QStringLiteral("used")),
                getXMLTag(text, QStringLiteral("planned")));
            // Clearing the stamp lets the next planned list through. Without it, a list request
            // following the refresh notice half a second later would fall within even the 10
            // second pause and be dropped.
            db->lastCloudScheduledUpdate = QDateTime();
            later(kRefreshAfterOrderMs, &CloudNotices::updateCloudRecordings);
        } else if (status == QLatin1String("1")) {
            // Codes other than 0 and 1 change nothing in the database; the order just ends with an
            // empty resultText.
            db->SetCloudStatus(none, none, none);
        }
    }
    finishTransfer();
}

void cInternet::DO_RemoveCloudRecording()
{
    DO_CloudCommandAnswer(QStringLiteral("delete ok"), QStringLiteral("delete failed"));
}

void cInternet::DO_ChangeCloudRecording()
{
    DO_CloudCommandAnswer(QStringLiteral("change ok"), QStringLiteral("change failed"));
}

// Shared end of removal and change. Unlike an order, it leaves a text in resultText on failure
// too, so callers must compare the text instead of testing for empty.
void cInternet::DO_CloudCommandAnswer(const QString &okText, const QString &failedText)
{
    responseHeader = HttpResponseHeader::fromReply(transfer);
    const QByteArray document = readServiceAnswer();
    // The status element is searched for byte by byte: an answer with blanks around the 0, or with
    // no status, counts as failed.
    const bool ok = isWhole(document) && document.contains("<status>0</status>");
    resultText = ok ? okText : failedText;
    if (ok) {
        Database *db = Database::instance();
        // The affected list is asked again at once, whatever its pause.
        if (requestType == RemoveCloudRecordingRequest)
            db->lastCloudReadyUpdate = QDateTime();
        else
            db->lastCloudScheduledUpdate = QDateTime();
    }
    finishTransfer();
}

// The programme-guide exchanges of cInternet: the tips of the periodic run, the airings of one
// repeat rule, the skin edition's entries, the timer link's search and the keyword web search.
//
// Every page counts only when it arrived whole (its root element closed). A failed exchange
// (transport, empty, garbled or cut page, the page bound reached, a failed writer) writes
// nothing, stores no stamp and ends with requestOk false. The pages of one exchange gather in its
// context and reach the store in one call after the last page.

#include "cInternet.h"

#include "core/LogCategories.h"
#include "recording/GuidePlanner.h"
#include "recording/cSendung.h"
#include "service/ProgrammXMLHandler.h"
#include "service/RequestText.h"
#include "service/SendungUpdateContext.h"
#include "store/Database.h"
#include "store/Log.h"

namespace
{

void log(const QString &text)
{
    Log::instance()->writeToFile(text, false);
}

QString setting(const QString &key)
{
    return Database::instance()->GetDBSettings(key, true);
}

const QString kTipsStamp = QStringLiteral("DB_Sendungen_Time");
const QString kSkinStamp = QStringLiteral("DB_Sendungen_Time_SKIN");

// The web search always looks a week ahead.
constexpr int kWebsearchDays = 7;

// A time of the timer link: exactly "yyyyMMddhhmmss". The link comes from a web page, so nothing
// else is passed on to the service.
bool isLinkTime(const QString &text)
{
    if (text.size() != 14)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString number(qint64 value)
{
    return QString::number(value);
}

// The request document of one page of a tips, rule, skin or web-search exchange. Every value is
// escaped once and the placeholders are filled in one pass, so a keyword's own "%1" stays text.
QString guideDocument(int type, const SendungUpdateContext &context, int page)
{
    const QString playerId = RequestText::escape(setting(QStringLiteral("PlayerId")));
    const QString stamp = RequestText::escape(context.sentStamp);
    const QString pageText = number(page);
    if (type == cInternet::UpdateSendungenFuerSkinRequest)
        return RequestText::document(QStringLiteral("UpdateSkinDependSendungen"),
            QStringLiteral("<PId>%1</PId><Skin>%2</Skin><timestamp>%3</timestamp><Page>%4</Page>")
                .arg(playerId, RequestText::escape(setting(QStringLiteral("SkinId"))), stamp,
                    pageText));
    QString fields;
    if (type == cInternet::SendungenWebsearchRequest) {
        fields = QStringLiteral("<PId>%1</PId><tipps>0</tipps><stichwort>%2</stichwort>"
                                "<anzahl_tage>%3</anzahl_tage><genre_id>%4</genre_id>"
                                "<Page>%5</Page>")
                     .arg(playerId, RequestText::escape(context.stichwort),
                         number(context.anzahlTage), number(context.genreId), pageText);
    } else if (context.stampKey == kTipsStamp) {
        fields = QStringLiteral("<PId>%1</PId><timestamp>%2</timestamp><tipps>1</tipps>"
                                "<Page>%3</Page>")
                     .arg(playerId, stamp, pageText);
    } else {
        fields = QStringLiteral("<PId>%1</PId><timestamp>%2</timestamp><tipps>0</tipps>"
                                "<sendungId>%3</sendungId><stichwort>%4</stichwort>"
                                "<anzahl_tage>%5</anzahl_tage><genre_id>%6</genre_id>"
                                "<Page>%7</Page>")
                     .arg(playerId, stamp, number(context.sendungId),
                         RequestText::escape(context.stichwort), number(context.anzahlTage),
                         number(context.genreId), pageText);
    }
    return RequestText::document(QStringLiteral("UpdateSendungen"), fields);
}

// Hands the request its context (an earlier exchange's goes) and sends the first page.
void startGuideRequest(cInternet *request, int type, SendungUpdateContext *context)
{
    delete request->requestContext;
    request->requestContext = context;
    context->sentStamp = context->timeStamp;
    request->startServiceRequest(type, guideDocument(type, *context, 0));
}

} // namespace

// --- builders -----------------------------------------------------------------------------------

void cInternet::UpdateSendungen()
{
    auto *context = new SendungUpdateContext;
    context->timeStamp = setting(kTipsStamp);
    context->stampKey = kTipsStamp;
    startGuideRequest(this, UpdateSendungenRequest, context);
}

void cInternet::UpdateRegularSendungen(int periodicalId, int periodical, int sendungId,
    const QString &stichwort, int anzahlTage, int genreId)
{
    auto *context = new SendungUpdateContext;
    // Each rule asks from a stamp of its own; none is ever stored, so the service answers with
    // every airing in the rule's days.
    context->timeStamp =
        setting(periodicalId == 0 ? kTipsStamp : kTipsStamp + QString::number(periodicalId));
    context->periodical = periodical;
    context->sendungId = sendungId;
    context->stichwort = stichwort;
    context->anzahlTage = anzahlTage;
    context->genreId = genreId;
    context->periodicalId = periodicalId;
    startGuideRequest(this, UpdateSendungenRequest, context);
}

void cInternet::UpdateSendungenFuerSkin()
{
    auto *context = new SendungUpdateContext;
    context->timeStamp = setting(kSkinStamp);
    context->stampKey = kSkinStamp;
    startGuideRequest(this, UpdateSendungenFuerSkinRequest, context);
}

void cInternet::SendungenWebsearch(const QString &stichwort, int genreId)
{
    auto *context = new SendungUpdateContext;
    context->stichwort = stichwort;
    context->anzahlTage = kWebsearchDays;
    context->genreId = genreId;
    startGuideRequest(this, SendungenWebsearchRequest, context);
}

void cInternet::FindeSendung(int channelId, const QString &von, const QString &bis)
{
    auto *context = new SendungUpdateContext;
    context->timeStamp = von;
    delete requestContext;
    requestContext = context;
    if (channelId <= 0 || !isLinkTime(von) || !isLinkTime(bis)) {
        beginRequest(FindeSendungRequest);
        endRequestLater(QStringLiteral("FindeSendung: refused channel %1 with unreadable times")
                            .arg(channelId));
        return;
    }
    const QString fields =
        QStringLiteral("<PId>%1</PId><timestamp>%2</timestamp>"
                       "<timestamp_bis>%3</timestamp_bis>"
                       "<channel_id>%4</channel_id>")
            .arg(RequestText::escape(setting(QStringLiteral("PlayerId"))), RequestText::escape(von),
                RequestText::escape(bis), number(channelId));
    startServiceRequest(
        FindeSendungRequest, RequestText::document(QStringLiteral("SucheSendung"), fields));
}

// --- answers ------------------------------------------------------------------------------------

void cInternet::DO_UpdateSendungen()
{
    DO_GuideAnswer(false);
}

void cInternet::DO_UpdateSendungenWebsearch()
{
    DO_GuideAnswer(true);
}

void cInternet::DO_GuideAnswer(bool websearch)
{
    auto *context = builderContext<SendungUpdateContext>();
    if (!context)
        return;
    const char *exitLine = websearch ? "updateSendungenWebsearch exit" : "updateSendungen exit";
    auto fail = [this, exitLine](const QString &why) {
        log(why);
        qCDebug(lcService, "%s", exitLine);
        endCatalogueRequest(false);
    };

    responseHeader = HttpResponseHeader::fromReply(transfer);
    QByteArray document = readServiceAnswer();
    if (document.isEmpty()) {
        fail(QStringLiteral("guide request %1: empty or undecipherable answer after page %2; "
                            "nothing stored")
                 .arg(requestType)
                 .arg(context->page));
        return;
    }
    ProgrammXMLHandler handler(&context->sendungen, &context->timeStamp);
    const bool read = parseAnswer(document, &handler);
    // Once read, the answer's text is not kept beside the items on their way to the writer.
    document = QByteArray();
    if (!read) {
        fail(QStringLiteral("guide request %1: answer after page %2 arrived cut; nothing stored")
                 .arg(requestType)
                 .arg(context->page));
        return;
    }
    context->page = handler.page;
    context->morePages = handler.morePages;
    ++context->pagesReceived;

    if (context->morePages == 1) {
        if (context->pagesReceived >= cataloguePageLimit()) {
            fail(QStringLiteral("guide request %1: more than %2 pages; given up")
                     .arg(requestType)
                     .arg(context->pagesReceived));
            return;
        }
        SendRequest(guideDocument(requestType, *context, context->page + 1));
        return;
    }

    Database *db = Database::instance();
    const bool written = websearch ? db->UpdateSendungWebsearch(&context->sendungen)
                                   : GuidePlanner::writeAnswer(db, &context->sendungen,
                                         context->periodical, context->periodicalId);
    if (!written) {
        fail(QStringLiteral("guide request %1: writing the entries failed; no stamp stored")
                 .arg(requestType));
        return;
    }
    if (!context->stampKey.isEmpty())
        db->SetDBSettings(context->stampKey, context->timeStamp, true);
    qCDebug(lcService, "%s", exitLine);
    endCatalogueRequest(true);
}

void cInternet::DO_FindeSendung()
{
    auto *context = builderContext<SendungUpdateContext>();
    if (!context)
        return;
    responseHeader = HttpResponseHeader::fromReply(transfer);
    const QByteArray document = readServiceAnswer();
    bool ok = !document.isEmpty();
    if (ok) {
        // One answer is the whole result; its paging values are not looked at.
        ProgrammXMLHandler handler(&context->sendungen, &context->timeStamp);
        ok = parseAnswer(document, &handler) &&
            Database::instance()->UpdateSendung(&context->sendungen);
    }
    if (!ok) {
        log(QStringLiteral("FindeSendung: no usable answer; nothing stored"));
        // The creator must find no item of a half-read answer.
        context->sendungen.clear();
    }
    endCatalogueRequest(ok);
}

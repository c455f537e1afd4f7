// The catalogue exchanges of cInternet: the paged station catalogue and the single channel, the
// reference lists, the station chart, the rating totals and the version check.
//
// Every answer counts only when it arrived whole (its root element closed) under the root element
// of its exchange; an answer of another exchange is none of this one's. A failed exchange
// (transport, empty or garbled answer, a failed page, a paging bound reached, a failed writer)
// writes nothing more, stores no stamp and ends with requestOk false. The station catalogue is
// read and written by CatalogueAnswer: its three writers share one transaction, so a failed
// catalogue exchange leaves no row of its answer at all.

#include "cInternet.h"

#include "core/SkinVersion.h"
#include "service/CatalogueAnswer.h"
#include "service/DefineUpdateContext.h"
#include "service/DefineXMLHandler.h"
#include "service/RequestText.h"
#include "service/SenderXMLHandler.h"
#include "service/ServiceClock.h"
#include "service/StationUpdateContext.h"
#include "service/TopListContext.h"
#include "service/TopsenderXMLHandler.h"
#include "store/Database.h"
#include "store/Log.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>

namespace
{

// A catalogue exchange the service never ends (MorePages forever) or that keeps answering with
// nothing must end some time; a full catalogue takes a few dozen pages.
std::atomic<int> g_maxCataloguePages {1000};
std::atomic<int> g_maxEmptyRetries {5};

// A chart of a hundred places or fewer is no chart the service means to be shown.
constexpr int MinChartEntries = 101;

// The chart stamps and rating stamps are the service's opaque texts; the rating stamp is also
// read as a time to tell when the next rating list is due.
const char *const kStampFormat = "yyyyMMddHHmmss";

// The root element of a catalogue page.
const QString kCatalogueRoot = QStringLiteral("UpdateDBResp");

// The offer of a newer player is kept under this module id.
const char *const kOfferModule = "1111111";

void log(const QString &text)
{
    Log::instance()->writeToFile(text, false);
}

QString setting(const char *key)
{
    return Database::instance()->GetDBSettings(QLatin1String(key), true);
}

void storeSetting(const char *key, const QString &value)
{
    Database::instance()->SetDBSettings(QLatin1String(key), value, true);
}

QString esc(const QString &text)
{
    return RequestText::escape(text);
}

QString requestDocument(const QString &root, const QString &fields)
{
    return RequestText::document(root, fields);
}

// Hands the request its new context (the one of an earlier exchange goes) and sends the document.
void startCatalogueRequest(cInternet *request, int type, RequestContext *context,
    const QString &root, const QString &fields)
{
    delete request->requestContext;
    request->requestContext = context;
    request->startServiceRequest(type, requestDocument(root, fields));
}

QString ratingKey(int type)
{
    return type == cInternet::UpdateSenderratingRequest ? QStringLiteral("SenderRating_Time")
                                                        : QStringLiteral("PodcastRating_Time");
}

} // namespace

int cInternet::cataloguePageLimit()
{
    return g_maxCataloguePages.load();
}

void cInternet::setCataloguePageLimits(int maxPages, int maxEmptyRetries)
{
    g_maxCataloguePages = maxPages > 0 ? maxPages : 1000;
    g_maxEmptyRetries = maxEmptyRetries >= 0 ? maxEmptyRetries : 5;
}

// Reads the whole answer body of the finished transfer, counts it and, unless told not to,
// reports the count.
static QByteArray takeAnswerBody(cInternet *request, bool reportProgress)
{
    if (!request->transfer)
        return QByteArray();
    request->responseHeader = HttpResponseHeader::fromReply(request->transfer);
    const QByteArray body = request->takeServiceBody();
    request->bytesReceived += body.size();
    if (reportProgress)
        Q_EMIT request->DownloadingProgress(request->bytesReceived);
    return body;
}

// The whole answer body of the finished transfer, deciphered; empty when the service answered
// nothing or the answer did not decipher.
static QByteArray takeDecipheredAnswer(cInternet *request, bool reportProgress)
{
    const QByteArray body = takeAnswerBody(request, reportProgress);
    return body.isEmpty() ? QByteArray() : request->DeCrypt(body);
}

// Reads the finished transfer's answer into the handler's destinations; false when the answer was
// empty, did not decipher, did not arrive whole or came under another root than `root`.
static bool parseTakenAnswer(cInternet *request, XmlHandler &handler, const QString &root)
{
    const QByteArray document = takeDecipheredAnswer(request, true);
    return !document.isEmpty() && cInternet::parseAnswer(document, &handler, {root});
}

void cInternet::endCatalogueRequest(bool ok)
{
    requestOk = ok;
    finishTransfer();
}

// --- station catalogue --------------------------------------------------------------------------

void cInternet::UpdateDB()
{
    auto *context = new StationUpdateContext;
    const QString playerVersion = setting("PlayerVersion");
    const QString skinId = setting("SkinId");
    context->playerId = setting("PlayerId");
    context->lastUpdate = setting("DB_Time");
    log(QStringLiteral("Starte DB_Update. LastTime: ") + context->lastUpdate);

    const QString fields =
        QStringLiteral("<PId>%1</PId><Page>1</Page><Timestamp>%2</Timestamp>"
                       "<PlayerVersion>%3</PlayerVersion><SkinId>%4</SkinId>")
            .arg(esc(context->playerId), esc(context->lastUpdate), esc(playerVersion), esc(skinId));
    startCatalogueRequest(this, UpdateDBRequest, context, QStringLiteral("UpdateDB"), fields);
}

void cInternet::sendCataloguePage()
{
    auto *context = dynamic_cast<StationUpdateContext *>(requestContext);
    // The time sent stays the one of the first page: the pages are one answer.
    const QString fields = QStringLiteral("<PId>%1</PId><Page>%3</Page><Timestamp>%2</Timestamp>")
                               .arg(esc(context->playerId), esc(context->lastUpdate),
                                   QString::number(qint64(context->page) + 1));
    SendRequest(requestDocument(QStringLiteral("UpdateDB"), fields));
}

void cInternet::DO_UpdateDB()
{
    auto *context = builderContext<StationUpdateContext>();
    if (!context)
        return;
    QByteArray body = takeAnswerBody(this, true);

    if (body.isEmpty()) {
        // The service answers a page it is not ready with nothing; ask for it again.
        if (++context->emptyAnswersInARow > g_maxEmptyRetries.load()) {
            log(QStringLiteral("DB_Update: %1 empty answers in a row; given up, DB_Time stays")
                    .arg(context->emptyAnswersInARow));
            endCatalogueRequest(false);
            return;
        }
        sendCataloguePage();
        return;
    }
    context->emptyAnswersInARow = 0;

    QByteArray document = DeCrypt(body);
    // A large catalogue page is tens of megabytes: its cipher text is not kept beside the
    // records on their way to the writers, nor its text once read.
    body = QByteArray();
    if (document.isEmpty()) {
        endCatalogueRequest(false);
        return;
    }
    const int pageBefore = context->page;
    const CatalogueAnswer::Outcome outcome = CatalogueAnswer::read(
        std::move(document), {kCatalogueRoot}, context, Database::instance(), true);
    if (outcome == CatalogueAnswer::Unusable) {
        log(QStringLiteral("DB_Update: page after %1 arrived cut or unusable; nothing written, "
                           "DB_Time stays")
                .arg(pageBefore));
        endCatalogueRequest(false);
        return;
    }
    if (outcome == CatalogueAnswer::WriteFailed) {
        log(QStringLiteral("DB_Update: writing the catalogue failed; DB_Time stays"));
        endCatalogueRequest(false);
        return;
    }
    ++context->pagesReceived;

    if (outcome == CatalogueAnswer::MorePagesFollow) {
        if (context->pagesReceived >= g_maxCataloguePages.load()) {
            log(QStringLiteral("DB_Update: more than %1 pages; given up, DB_Time stays")
                    .arg(context->pagesReceived));
            endCatalogueRequest(false);
            return;
        }
        sendCataloguePage();
        return;
    }

    log(QStringLiteral("DB_Update komplett. Time: ") + context->timestamp);
    storeSetting("DB_Time", context->timestamp);
    if (!context->senderLogoBaseUrl.isEmpty())
        storeSetting("SenderLogoBaseUrl", context->senderLogoBaseUrl);
    if (!context->sendungLogoBaseUrl.isEmpty())
        storeSetting("SendungLogoBaseUrl", context->sendungLogoBaseUrl);
    endCatalogueRequest(true);
}

void cInternet::UpdateChannel(int channelId)
{
    auto *context = new StationUpdateContext;
    context->playerId = setting("PlayerId");
    context->lastUpdate = setting("DB_Time");
    const QString fields = QStringLiteral("<PId>%1</PId><ChannelId>%2</ChannelId>")
                               .arg(esc(context->playerId), QString::number(channelId));
    startCatalogueRequest(
        this, UpdateChannelRequest, context, QStringLiteral("UpdateChannel"), fields);
}

void cInternet::DO_UpdateChannel()
{
    auto *context = builderContext<StationUpdateContext>();
    if (!context)
        return;
    const QByteArray document = takeDecipheredAnswer(this, false);
    if (document.isEmpty()) {
        endCatalogueRequest(false);
        return;
    }
    responseData = document;
    // One answer is the whole channel; paging values are not looked at. It comes in the form of
    // a catalogue page, under its own root or the catalogue's.
    if (CatalogueAnswer::read(document, {QStringLiteral("UpdateChannelResp"), kCatalogueRoot},
            context, Database::instance(), false) != CatalogueAnswer::Written) {
        log(QStringLiteral("update channel failed; nothing written"));
        endCatalogueRequest(false);
        return;
    }
    log(QStringLiteral("update channel komplett."));
    endCatalogueRequest(true);
}

// --- reference lists ----------------------------------------------------------------------------

void cInternet::UpdateListen()
{
    auto *context = new DefineUpdateContext;
    context->playerId = setting("PlayerId");
    context->genreTime = setting("DB_Genre_Time");
    context->laenderTime = setting("DB_Laender_Time");
    context->sprachenTime = setting("DB_Sprachen_Time");
    context->typenTime = setting("DB_Typen_Time");
    context->formateTime = setting("DB_Formate_Time");
    const QString fields =
        QStringLiteral("<PId>%1</PId><Timestamp_Genre>%2</Timestamp_Genre>"
                       "<Timestamp_Sprachen>%3</Timestamp_Sprachen><Timestamp_Laender>%4"
                       "</Timestamp_Laender><Timestamp_Typen>%5</Timestamp_Typen>"
                       "<Timestamp_Formate>%6</Timestamp_Formate>")
            .arg(esc(context->playerId), esc(context->genreTime), esc(context->sprachenTime),
                esc(context->laenderTime), esc(context->typenTime), esc(context->formateTime));
    startCatalogueRequest(
        this, UpdateListenRequest, context, QStringLiteral("UpdateListen"), fields);
}

void cInternet::UpdatePodListen()
{
    auto *context = new DefineUpdateContext;
    context->playerId = setting("PlayerId");
    context->genreTime = setting("DB_Pod_Genre_Time");
    const QString fields = QStringLiteral("<PId>%1</PId><Timestamp_Genre>%2</Timestamp_Genre>")
                               .arg(esc(context->playerId), esc(context->genreTime));
    startCatalogueRequest(
        this, UpdatePodListenRequest, context, QStringLiteral("UpdatePodListen"), fields);
}

void cInternet::DO_UpdateListen()
{
    auto *context = builderContext<DefineUpdateContext>();
    if (!context)
        return;
    DefineXMLHandler handler;
    handler.genres = &context->genres;
    handler.sendungGenres = &context->sendungGenres;
    handler.sprachen = &context->sprachen;
    handler.laender = &context->laender;
    handler.typen = &context->typen;
    handler.formate = &context->formate;
    handler.genreTime = &context->genreTime;
    handler.sendungGenreTime = &context->sendungGenreTime;
    handler.sprachenTime = &context->sprachenTime;
    handler.laenderTime = &context->laenderTime;
    handler.typenTime = &context->typenTime;
    handler.formateTime = &context->formateTime;
    if (!parseTakenAnswer(this, handler, QStringLiteral("UpdateListenResp"))) {
        endCatalogueRequest(false);
        return;
    }

    // A list the answer does not carry is written empty and keeps its stamp; a list whose
    // writer fails keeps the old stamp, so the next run asks for it again.
    Database *db = Database::instance();
    bool ok = true;
    auto write = [&ok](bool written, const char *key, const QString &stamp) {
        if (written)
            storeSetting(key, stamp);
        else
            ok = false;
    };
    write(db->UpdateGenreList(&context->genres), "DB_Genre_Time", context->genreTime);
    write(db->UpdateSendungGenreList(&context->sendungGenres), "DB_SendungGenre_Time",
        context->sendungGenreTime);
    write(db->UpdateSprachenList(&context->sprachen), "DB_Sprachen_Time", context->sprachenTime);
    write(db->UpdateLaenderList(&context->laender), "DB_Laender_Time", context->laenderTime);
    write(db->UpdateTypenList(&context->typen), "DB_Typen_Time", context->typenTime);
    write(db->UpdateFormateList(&context->formate), "DB_Formate_Time", context->formateTime);
    endCatalogueRequest(ok);
}

void cInternet::DO_UpdatePodListen()
{
    auto *context = builderContext<DefineUpdateContext>();
    if (!context)
        return;
    DefineXMLHandler handler;
    handler.genres = &context->genres;
    handler.genreTime = &context->genreTime;
    if (!parseTakenAnswer(this, handler, QStringLiteral("UpdatePodListenResp")) ||
        !Database::instance()->UpdatePodGenreList(&context->genres)) {
        endCatalogueRequest(false);
        return;
    }
    storeSetting("DB_Pod_Genre_Time", context->genreTime);
    endCatalogueRequest(true);
}

// --- station chart ------------------------------------------------------------------------------

void cInternet::UpdateTopsender()
{
    auto *context = new TopListContext;
    context->chartStamp = setting("DB_Topsender_Time");
    const QString playerId = setting("PlayerId");
    const QString fields = QStringLiteral("<PId>%1</PId><Timestamp>%2</Timestamp>")
                               .arg(esc(playerId), esc(context->chartStamp));
    startCatalogueRequest(
        this, UpdateTopsenderRequest, context, QStringLiteral("UpdateTopsender"), fields);
}

void cInternet::DO_UpdateTopsender()
{
    auto *context = builderContext<TopListContext>();
    if (!context)
        return;
    TopsenderXMLHandler handler;
    handler.topList = &context->entries;
    handler.topTimestamp = &context->chartStamp;
    if (!parseTakenAnswer(this, handler, QStringLiteral("UpdateTopsenderResp"))) {
        endCatalogueRequest(false);
        return;
    }
    if (context->entries.size() < MinChartEntries) {
        // Answered, but not with a chart to keep: the stored one and its stamp stay.
        endCatalogueRequest(true);
        return;
    }
    if (!Database::instance()->UpdateTopsender(&context->entries)) {
        endCatalogueRequest(false);
        return;
    }
    storeSetting("DB_Topsender_Time", context->chartStamp);
    endCatalogueRequest(true);
}

// --- rating totals ------------------------------------------------------------------------------

void cInternet::UpdateSenderrating()
{
    sendRatingRequest(UpdateSenderratingRequest);
}

void cInternet::UpdatePodcastrating()
{
    sendRatingRequest(UpdatePodcastratingRequest);
}

void cInternet::sendRatingRequest(int type)
{
    const bool stations = type == UpdateSenderratingRequest;
    auto *context = new StationUpdateContext;
    context->playerId = setting("PlayerId");
    context->lastUpdate = Database::instance()->GetDBSettings(ratingKey(type), true);

    // The service's totals change slowly: one list a day is enough. An unreadable stamp is due.
    const QDateTime last = QDateTime::fromString(context->lastUpdate, QLatin1String(kStampFormat));
    if (last.isValid() && !(last.addDays(1) < ServiceClock::now())) {
        delete context;
        beginRequest(type);
        requestOk = true;
        const quint64 generation = m_generation;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_generation)
                endRequest();
        });
        return;
    }

    log((stations ? QStringLiteral("Starte senderrating Update. LastTime: ")
                  : QStringLiteral("Starte podcastrating Update. LastTime: ")) +
        context->lastUpdate);
    const QString root =
        stations ? QStringLiteral("UpdateSenderRating") : QStringLiteral("UpdatePodRating");
    const QString fields = QStringLiteral("<PId>%1</PId><Timestamp>%2</Timestamp>")
                               .arg(esc(context->playerId), esc(context->lastUpdate));
    startCatalogueRequest(this, type, context, root, fields);
}

void cInternet::DO_UpdateSenderRating()
{
    DO_RatingAnswer(UpdateSenderratingRequest);
}

void cInternet::DO_UpdatePodcastRating()
{
    DO_RatingAnswer(UpdatePodcastratingRequest);
}

void cInternet::DO_RatingAnswer(int type)
{
    const bool stations = type == UpdateSenderratingRequest;
    auto *context = builderContext<StationUpdateContext>();
    if (!context)
        return;
    SenderXMLHandler handler;
    handler.ratingList = &context->ratings;
    handler.timestampTarget = &context->timestamp;
    const QString root = stations ? QStringLiteral("UpdateSenderRatingResp")
                                  : QStringLiteral("UpdatePodcastRatingResp");
    if (!parseTakenAnswer(this, handler, root)) {
        endCatalogueRequest(false);
        return;
    }
    Database *db = Database::instance();
    const bool written = stations ? db->UpdateSenderRating(&context->ratings)
                                  : db->UpdatePodcastRating(&context->ratings);
    if (!written) {
        endCatalogueRequest(false);
        return;
    }
    log((stations ? QStringLiteral("DB_Senderrating komplett. Time: ")
                  : QStringLiteral("DB_Podcastrating komplett. Time: ")) +
        context->timestamp);
    // Stored also when the answer had none: the next list is then due at once.
    Database::instance()->SetDBSettings(ratingKey(type), context->timestamp, true);
    endCatalogueRequest(true);
}

// --- version check ------------------------------------------------------------------------------

void cInternet::SendVersion()
{
    auto *context = new DefineUpdateContext;
    context->playerId = setting("PlayerId");
    const QString playerVersion = setting("PlayerVersion");
    const QString skinId = setting("SkinId");
    const QString skinVersion = setting("SkinVersion");
    bool isNumber = false;
    const int language = setting("Language").toInt(&isNumber, 10);
    const QString fields =
        QStringLiteral("<PId>%1</PId><PlayerVersion>%2</PlayerVersion>"
                       "<SkinId>%3</SkinId><SkinVersion>%4</SkinVersion>"
                       "<PlayerName>%5</PlayerName><Language>%6</Language>")
            .arg(esc(context->playerId), esc(playerVersion), esc(skinId), esc(skinVersion),
                esc(QCoreApplication::applicationName()), QString::number(isNumber ? language : 0));
    startCatalogueRequest(
        this, SendVersionRequest, context, QStringLiteral("VersionCheck"), fields);
}

void cInternet::DO_SendVersion()
{
    auto *context = builderContext<DefineUpdateContext>();
    if (!context)
        return;
    DefineXMLHandler handler;
    handler.versionInfo = &context->versionInfo;
    if (!parseTakenAnswer(this, handler, QStringLiteral("VersionCheckResp"))) {
        endCatalogueRequest(false);
        return;
    }
    const QHash<QString, QString> &info = context->versionInfo;

    skin_version offer;
    offer.version = info.value(QStringLiteral("player_version"));
    offer.modulId = QLatin1String(kOfferModule);
    bool isNumber = false;
    int status = info.value(QStringLiteral("player_status")).toInt(&isNumber, 10);
    if (!isNumber)
        status = 0;
    bool ok = Database::instance()->setVersionInfo(&offer, status,
        info.value(QStringLiteral("player_update")), info.value(QStringLiteral("player_infourl")),
        info.value(QStringLiteral("player_infosize")));

    // Without a usable id or clock in the answer, the ones from an earlier check stay: every
    // later request sends the id, and the statistics are stamped with the difference.
    const QDateTime serverTime = QDateTime::fromString(
        info.value(QStringLiteral("general_servertime")), QLatin1String(kStampFormat));
    if (serverTime.isValid()) {
        const qint64 diff = serverTime.toSecsSinceEpoch() - ServiceClock::now().toSecsSinceEpoch();
        storeSetting("SystemTimeDiff", QString::number(diff));
    } else {
        log(QStringLiteral("version check: no readable server time; SystemTimeDiff stays"));
    }
    const QString playerId = info.value(QStringLiteral("general_pid"));
    if (!playerId.isEmpty())
        storeSetting("PlayerId", playerId);
    else
        log(QStringLiteral("version check: no player id in the answer; PlayerId stays"));
    endCatalogueRequest(ok);
}

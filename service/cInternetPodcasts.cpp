// The podcast exchanges of cInternet: the whole podcast directory (request 4) and the episode
// list since the stored stamp, page by page (request 5).
//
// As with the catalogue, an answer counts only when it arrived whole; a cut, empty or garbled
// page fails the whole exchange, which then writes nothing and keeps its stamp.

#include "cInternet.h"

#include "service/DefineUpdateContext.h"
#include "service/PodcastFolgenContext.h"
#include "service/PodcastFolgenXMLHandler.h"
#include "service/PodcastXMLHandler.h"
#include "service/RequestText.h"
#include "store/CatalogueRows.h"
#include "store/Database.h"
#include "store/Log.h"

namespace
{

void log(const QString &text)
{
    Log::instance()->writeToFile(text, false);
}

QString setting(const char *key)
{
    return Database::instance()->GetDBSettings(QLatin1String(key), true);
}

QString esc(const QString &text)
{
    return RequestText::escape(text);
}

QString podcastFolgenDocument(int page)
{
    return QStringLiteral("<?xml version=\"1.0\"?><UpdatePodFolgen><PId>") +
        esc(setting("PlayerId")) + QStringLiteral("</PId><Timestamp>") +
        esc(setting("DB_PodcastFolgen_Time")) + QStringLiteral("</Timestamp><Page>") +
        QString::number(page) + QStringLiteral("</Page><OS>MAC</OS></UpdatePodFolgen>");
}

// The finished transfer's whole answer body, counted and reported; the deciphered document, empty
// when the service answered nothing or the answer did not decipher. `empty` tells which.
QByteArray takePodcastAnswer(cInternet *request, bool *empty)
{
    QByteArray body;
    if (request->transfer) {
        request->responseHeader = HttpResponseHeader::fromReply(request->transfer);
        body = request->takeServiceBody();
    }
    request->bytesReceived += body.size();
    Q_EMIT request->DownloadingProgress(request->bytesReceived);
    *empty = body.isEmpty();
    return body.isEmpty() ? QByteArray() : request->DeCrypt(body);
}

} // namespace

void cInternet::UpdatePodcasts()
{
    // The whole directory every time: the stamp sent is always empty.
    auto *context = new DefineUpdateContext;
    delete requestContext;
    requestContext = context;
    startServiceRequest(UpdatePodcastsRequest,
        QStringLiteral("<?xml version=\"1.0\"?><UpdatePodcast><Timestamp>") +
            esc(context->genreTime) + QStringLiteral("</Timestamp><OS>MAC</OS></UpdatePodcast>"));
}

void cInternet::DO_UpdatePodcasts()
{
    auto *context = dynamic_cast<DefineUpdateContext *>(requestContext);
    if (!context) {
        DO_ServiceAnswer();
        return;
    }
    bool empty = false;
    const QByteArray document = takePodcastAnswer(this, &empty);
    if (document.isEmpty()) {
        endCatalogueRequest(false);
        return;
    }
    QList<PodcastRow> podcasts;
    QString deletedIds;
    PodcastXMLHandler handler;
    handler.podcastList = &podcasts;
    handler.podcastTimestamp = &context->genreTime;
    handler.deletedPodcastIds = &deletedIds;
    if (!parseAnswer(document, &handler)) {
        log(QStringLiteral("UpdatePodcasts: the directory arrived cut; nothing written"));
        endCatalogueRequest(false);
        return;
    }
    Q_EMIT DownloadComplete(UpdatePodcastsRequest);
    const bool ok = Database::instance()->UpdatePodcastList(podcasts, deletedIds);
    if (ok)
        Database::instance()->SetDBSettings(
            QStringLiteral("DB_Podcast_Time"), context->genreTime, true);
    else
        log(QStringLiteral("UpdatePodcasts: writing the directory failed; DB_Podcast_Time stays"));
    endCatalogueRequest(ok);
}

void cInternet::UpdatePodcastFolgen()
{
    auto *context = new PodcastFolgenContext;
    context->stamp = setting("DB_PodcastFolgen_Time");
    delete requestContext;
    requestContext = context;
    startServiceRequest(UpdatePodcastFolgenRequest, podcastFolgenDocument(0));
}

void cInternet::sendPodcastFolgenPage(int page)
{
    // Every page asks from the stored stamp: the pages are one answer.
    SendRequest(podcastFolgenDocument(page));
}

void cInternet::DO_UpdatePodcastFolgen()
{
    auto *context = dynamic_cast<PodcastFolgenContext *>(requestContext);
    if (!context) {
        DO_ServiceAnswer();
        return;
    }
    bool empty = false;
    const QByteArray document = takePodcastAnswer(this, &empty);
    if (empty) {
        endCatalogueRequest(false);
        return;
    }
    PodcastFolgenXMLHandler handler;
    handler.folgenList = &context->folgen;
    handler.folgenTimestamp = &context->stamp;
    if (document.isEmpty() || !parseAnswer(document, &handler)) {
        // The episodes of the earlier pages go with the context.
        log(QStringLiteral("UpdatePodcastFolgen: page after %1 unreadable or cut; nothing written")
                .arg(context->pagesReceived));
        Q_EMIT DownloadComplete(UpdatePodcastFolgenRequest);
        endCatalogueRequest(false);
        return;
    }
    ++context->pagesReceived;
    if (handler.morePages != 0) {
        if (context->pagesReceived >= cataloguePageLimit()) {
            log(QStringLiteral("UpdatePodcastFolgen: more than %1 pages; given up")
                    .arg(context->pagesReceived));
            endCatalogueRequest(false);
            return;
        }
        sendPodcastFolgenPage(handler.page + 1);
        return;
    }
    Q_EMIT DownloadComplete(UpdatePodcastFolgenRequest);
    const bool ok = Database::instance()->UpdatePodcastFolgenList(context->folgen);
    if (ok)
        Database::instance()->SetDBSettings(
            QStringLiteral("DB_PodcastFolgen_Time"), context->stamp, true);
    else
        log(QStringLiteral(
            "UpdatePodcastFolgen: writing the episodes failed; DB_PodcastFolgen_Time stays"));
    endCatalogueRequest(ok);
}

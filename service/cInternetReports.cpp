// What cInternet tells the service about the user's doings: the usage report with the gathered
// statistics rows, the single messages whose answer nobody reads, and the two messages the
// service confirms (newsletter, recommendation).
//
// Every value goes into its document escaped once and the placeholders of a template are filled
// in one pass, so a value holding "&" or "%2" arrives as it was; the document is sent as UTF-8.

#include "cInternet.h"

#include "service/RequestContext.h"
#include "service/RequestText.h"
#include "store/Database.h"
#include "store/Log.h"
#include "store/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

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

QString esc(const QString &text)
{
    return RequestText::escape(text);
}

// A numeric setting; what does not read as a number counts as 0.
QString numberSetting(const QString &key)
{
    bool ok = false;
    const int value = setting(key).toInt(&ok);
    return QString::number(ok ? value : 0);
}

// The most rows of each kind of listening period one report carries; the rest wait for the next.
constexpr int kListenRowsPerReport = 100;

// The rows one usage report carried, by row identity, so that its confirmation deletes exactly
// those and nothing written meanwhile.
class RunInfoContext : public RequestContext
{
public:
    QList<qint64> listenRows;
    QList<qint64> recordingRows;
    QList<qint64> podcastRows;

    int count = 0; // report elements: one per row, one per podcast
};

// Runs a read on the calling thread's connection; logs and yields false when it fails.
bool runQuery(QSqlQuery &query, const QString &sql)
{
    if (query.exec(sql))
        return true;
    log(QStringLiteral("usage report: %1 failed: %2").arg(sql, query.lastError().text()));
    return false;
}

// Station listening (stream id != 0) or own-station listening (stream id 0), at most 100 rows.
QString listenRows(QSqlDatabase db, bool ownStations, RunInfoContext *context)
{
    QSqlQuery query(db);
    const QString sql = ownStations
        ? QStringLiteral("select rowid,url,von,bis,durationconnect from listen_time "
                         "where stream_id = 0 order by rowid limit %1")
        : QStringLiteral("select rowid,stream_id,von,bis,durationconnect from listen_time "
                         "where stream_id != 0 order by rowid limit %1");
    QString out;
    if (!runQuery(query, sql.arg(kListenRowsPerReport)))
        return out;
    const QString element = ownStations
        ? QStringLiteral("<userdefined><streamUrl>%1</streamUrl><von>%2</von><bis>%3</bis>"
                         "<durationConnect>%4</durationConnect></userdefined>")
        : QStringLiteral("<Sender><streamId>%1</streamId><von>%2</von><bis>%3</bis>"
                         "<durationConnect>%4</durationConnect></Sender>");
    while (query.next()) {
        context->listenRows << query.value(0).toLongLong();
        out += element.arg(esc(query.value(1).toString()), esc(query.value(2).toString()),
            esc(query.value(3).toString()), esc(query.value(4).toString()));
        ++context->count;
    }
    return out;
}

QString recordingRows(QSqlDatabase db, RunInfoContext *context)
{
    QSqlQuery query(db);
    QString out;
    if (!runQuery(query, QStringLiteral("select rowid,stream_id,von,bis from recording_time")))
        return out;
    while (query.next()) {
        context->recordingRows << query.value(0).toLongLong();
        out += QStringLiteral("<recordings><streamId>%1</streamId><von>%2</von><bis>%3</bis>"
                              "</recordings>")
                   .arg(esc(query.value(1).toString()), esc(query.value(2).toString()),
                       esc(query.value(3).toString()));
        ++context->count;
    }
    return out;
}

// One element per podcast with its number of plays; the rows counted are the rows deleted.
QString podcastRows(QSqlDatabase db, RunInfoContext *context)
{
    QSqlQuery query(db);
    QString out;
    if (!runQuery(query,
            QStringLiteral("select podcast_id,rowid from podcast_usage order by podcast_id,rowid")))
        return out;
    const QString element = QStringLiteral("<podcasts><id>%1</id><count>%2</count></podcasts>");
    QString current;
    int plays = 0;
    bool any = false;
    while (query.next()) {
        const QString id = query.value(0).toString();
        if (any && id != current) {
            out += element.arg(esc(current), QString::number(plays));
            ++context->count;
            plays = 0;
        }
        any = true;
        current = id;
        ++plays;
        context->podcastRows << query.value(1).toLongLong();
    }
    if (any) {
        out += element.arg(esc(current), QString::number(plays));
        ++context->count;
    }
    return out;
}

bool deleteRows(QSqlDatabase db, const QString &table, const QList<qint64> &rows)
{
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("delete from %1 where rowid = ?").arg(table)))
        return false;
    for (qint64 row : rows) {
        query.addBindValue(row);
        if (!query.exec())
            return false;
    }
    return true;
}

} // namespace

// --- usage report --------------------------------------------------------------------------------

void cInternet::SendRunInfo()
{
    beginRequest(SendRunInfoRequest);
    delete requestContext;
    requestContext = nullptr;
    // Tested and set in one step: a sync run and a channel player may ask at the same moment.
    if (ShellFlags::playInfoPending.exchange(true)) {
        endRequestLater(QStringLiteral("usage report: another report is in flight; not sent"));
        return;
    }
    m_holdsPlayInfo = true;

    QSqlDatabase db = Database::instance()->connection();
    auto *context = new RunInfoContext;
    const QString stations = listenRows(db, false, context);
    const QString own = listenRows(db, true, context);
    const QString recordings = recordingRows(db, context);
    const QString podcasts = podcastRows(db, context);
    if (context->count == 0) {
        delete context;
        m_holdsPlayInfo = false;
        ShellFlags::playInfoPending = false;
        endRequestLater(QStringLiteral("usage report: nothing to report"));
        return;
    }
    requestContext = context;

    const QString fields =
        QStringLiteral("<PId>%1</PId><PlayerVersion>%2</PlayerVersion><skinId>%3</skinId>"
                       "<oem>%4</oem><language>%5</language>%6%7%8%9")
            .arg(esc(setting(QStringLiteral("PlayerId"))),
                esc(setting(QStringLiteral("PlayerVersion"))),
                esc(setting(QStringLiteral("SkinId"))), numberSetting(QStringLiteral("OEM")),
                numberSetting(QStringLiteral("Language")), stations, own, recordings, podcasts);
    setProxy();
    SendRequest(RequestText::document(QStringLiteral("PlayInfo"), fields));
}

void cInternet::DO_SendRunInfo()
{
    const QByteArray answer = readServiceAnswer();
    auto *context = dynamic_cast<RunInfoContext *>(requestContext);
    if (context && answer.contains("<Resp>1</Resp>")) {
        QSqlDatabase db = Database::instance()->connection();
        WriteTransaction transaction(db);
        const bool deleted = transaction.isActive() &&
            deleteRows(db, QStringLiteral("listen_time"), context->listenRows) &&
            deleteRows(db, QStringLiteral("recording_time"), context->recordingRows) &&
            deleteRows(db, QStringLiteral("podcast_usage"), context->podcastRows) &&
            transaction.commit();
        if (!deleted) {
            transaction.rollback();
            log(QStringLiteral("usage report: the reported rows could not be deleted; they are "
                               "reported again"));
        }
    } else {
        log(QStringLiteral("usage report not confirmed; the rows stay"));
    }
    finishTransfer();
}

// --- single messages -----------------------------------------------------------------------------

void cInternet::startSingleMessage(int type, const QString &root, const QString &fields)
{
    delete requestContext;
    requestContext = nullptr;
    startServiceRequest(type, RequestText::document(root, fields));
}

void cInternet::SendRecentStation(int channelId)
{
    startSingleMessage(SingleMessageRequest, QStringLiteral("SendRecentStation"),
        QStringLiteral("<PId>%1</PId><chId>%2</chId>")
            .arg(esc(setting(QStringLiteral("PlayerId"))), QString::number(channelId)));
}

void cInternet::SendRecordingEntry(int sendungId, int vorschauId)
{
    startSingleMessage(SingleMessageRequest, QStringLiteral("SendRecordingEntry"),
        QStringLiteral("<PId>%1</PId><seId>%2</seId><voId>%3</voId>")
            .arg(esc(setting(QStringLiteral("PlayerId"))), QString::number(sendungId),
                QString::number(vorschauId)));
}

void cInternet::SendFavoriteEntry(int channelId, bool added)
{
    startSingleMessage(SingleMessageRequest, QStringLiteral("SendFavoriteEntry"),
        QStringLiteral("<PId>%1</PId><chId>%2</chId><add>%3</add>")
            .arg(esc(setting(QStringLiteral("PlayerId"))), QString::number(channelId),
                QString::number(added ? 1 : 0)));
}

void cInternet::SendBewertung(int channelId, int rating)
{
    startSingleMessage(SingleMessageRequest, QStringLiteral("SendSenderRating"),
        QStringLiteral("<PId>%1</PId><chId>%2</chId><rating>%3</rating>")
            .arg(esc(setting(QStringLiteral("PlayerId"))), QString::number(channelId),
                QString::number(rating)));
}

void cInternet::SendBewertungPodcasts(int podcastId, int rating)
{
    startSingleMessage(SingleMessageRequest, QStringLiteral("SendPodcastRating"),
        QStringLiteral("<PId>%1</PId><podId>%2</podId><rating>%3</rating>")
            .arg(esc(setting(QStringLiteral("PlayerId"))), QString::number(podcastId),
                QString::number(rating)));
}

// --- confirmed messages --------------------------------------------------------------------------

void cInternet::SendNewsletterAbo(const QString &email)
{
    startSingleMessage(StdResponseRequest, QStringLiteral("NewsletterAbo"),
        QStringLiteral("<email>%1</email>").arg(esc(email)));
}

void cInternet::SendRecommend(const QString &senderAdr, const QString &receiverAdr, int typ, int id,
    const QString &zusatzinfo, const QString &nachricht)
{
    startSingleMessage(StdResponseRequest, QStringLiteral("Recommend"),
        QStringLiteral("<senderAdr>%1</senderAdr><receiverAdr>%2</receiverAdr><typ>%3</typ>"
                       "<id>%4</id><nachricht>%5</nachricht><skin_key>%6</skin_key><oem>%7</oem>"
                       "<language>%8</language><zusatzinfo>%9</zusatzinfo>")
            .arg(esc(senderAdr), esc(receiverAdr), QString::number(typ), QString::number(id),
                esc(nachricht), esc(setting(QStringLiteral("SkinId"))),
                numberSetting(QStringLiteral("OEM")), numberSetting(QStringLiteral("Language")),
                esc(zusatzinfo)));
}

void cInternet::DO_StdResponse()
{
    // Only the service's confirmation counts; a delivered answer without it is a failure.
    requestOk = readServiceAnswer().contains("<Resp>1</Resp>");
    finishTransfer();
}

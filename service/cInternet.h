#pragma once

#include "service/HttpResponseHeader.h"
#include "service/ShellFlags.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class CopyFileThread;
class QNetworkAccessManager;
class QTemporaryFile;
class RequestContext;
class XmlHandler;

// One exchange with the service's web server (an enciphered XML document posted to the interface
// path, its answer deciphered and handed to the handler of its request type) or one plain HTTP
// transfer. The creator connects RequestComplete (and, as it needs, DownloadingProgress,
// DownloadComplete, copyFinished), calls one request operation and reads the public results once
// RequestComplete has arrived. RequestComplete comes exactly once per request, whatever happens:
// answer, transport error, time-out (no byte for transferTimeout() ms, or longer in all than
// transferDeadline()), a too large answer, abort, garbage.
// Who frees the object depends on the request type (freesItself()).
//
// Thread: lives in the thread that created it, which must run an event loop; every slot, answer
// handler and store write of the request runs there, on that thread's own network manager. The
// only other thread touching its data is the CopyFileThread of a to-file transfer, and that only
// reads the finished temporary file.
class cInternet : public QObject
{
    Q_OBJECT

public:
    // The request-type codes carried by every signal.
    enum RequestType {
        UpdateDBRequest = 0,
        UpdateListenRequest = 1,
        UpdateTopsenderRequest = 2,
        UpdatePodListenRequest = 3,
        UpdatePodcastsRequest = 4,
        UpdatePodcastFolgenRequest = 5,
        UpdateToppodcastsRequest = 6,
        UpdateSendungenRequest = 7,
        UpdateSendungenFuerSkinRequest = 8,
        FindeSendungRequest = 9,
        HttpGetRequest = 10,
        SingleMessageRequest = 11,
        SendVersionRequest = 12,
        SendRunInfoRequest = 13,
        StdResponseRequest = 14,
        UpdateChannelRequest = 15,
        UpdateSenderratingRequest = 16,
        UpdatePodcastratingRequest = 17,
        ScheduledCloudRecordingsRequest = 18,
        CloudRecordingsRequest = 19,
        CloudStatusRequest = 20,
        CloudRecordSendungRequest = 21,
        CloudRecordingDetailsRequest = 22,
        RemoveCloudRecordingRequest = 23,
        ChangeCloudRecordingRequest = 24,
        SendungenWebsearchRequest = 25
    };

    static const char *const interfacePath; // "/interfaces/player_interface"

    explicit cInternet(QObject *parent = nullptr);
    ~cInternet() override;

    // --- process-wide -----------------------------------------------------------------------
    // The calling thread's network manager, made on first use and deleted when the thread ends.
    // Redirects are never followed by it: plain transfers count them themselves and service
    // posts follow none.
    static QNetworkAccessManager *networkManager();
    // How long a transfer may go without receiving a byte before it fails (30 s; tests shorten it).
    static void setTransferTimeout(int ms);
    static int transferTimeout();
    // How long one transfer may take in all, however steadily bytes arrive: 10 minutes for an
    // answer or page kept in memory, 6 hours for a download to a file. Tests shorten them; 0
    // restores the default.
    static void setTransferDeadlines(int answerMs, int fileMs);
    static int transferDeadline(bool toFile);
    // The most bytes an answer of the service's request type may have (1 MiB for confirmations
    // and figures, 8 MiB for charts and ratings, 64 MiB for a page of a list); a larger one is a
    // failed exchange.
    static qint64 serviceAnswerLimit(int type);
    // Whether a request of this type frees itself after RequestComplete (otherwise its creator
    // deletes it in its completion slot or later), and after how many milliseconds.
    static bool freesItself(int type);
    static int selfFreeDelay(int type);

    // --- envelope ---------------------------------------------------------------------------
    // Base64 of the Blowfish-ECB ciphertext (program key) of the document zero-padded to a
    // multiple of 8 bytes; empty for an empty document or when the cipher is not configured.
    static QByteArray EnCrypt(const QByteArray &document);
    // The body decoded and deciphered as it stands, padding and all (its length rounded up to a
    // multiple of 8); empty when the cipher is not configured.
    static QByteArray decipherEnvelope(const QByteArray &body);
    // The answer document: empty (and a log line) when the deciphered body holds no XML
    // declaration, otherwise the deciphered bytes up to the zero padding.
    QByteArray DeCrypt(const QByteArray &body);
    // User text made safe for a request document (&, <, >, ", backslash, ').
    static QString XMLSaveString(const QString &text);
    // The text between <tag> and </tag> (the rest after <tag> when there is no closing tag);
    // empty when <tag> is absent.
    static QString getXMLTag(const QString &text, const QString &tag);
    // Walks an answer document with the handler; true only when its root element was closed,
    // i.e. the answer arrived whole. A cut or garbled answer is logged.
    // `roots`, when given, are the root elements the exchange accepts; an answer under any
    // other is a failed answer, however whole it arrived.
    static bool parseAnswer(
        const QByteArray &document, XmlHandler *handler, const QStringList &roots = {});

    // --- service requests (the builders of each type use these) ------------------------------
    // Starts a request of `type`: applies the proxy settings and posts `document` in the
    // envelope. The builder sets requestContext before, when its type keeps one.
    void startServiceRequest(int type, const QString &document);
    // The body of the finished service answer as it arrived (it is gathered while it arrives,
    // so the connection never holds more than a read buffer of it); empty once taken.
    QByteArray takeServiceBody();
    // Applies the proxy settings (CFG_Internet_*) to this thread's network manager.
    void setProxy();
    // Posts `text` in the envelope to the interface path of the service's web server; a paged
    // request calls it again for its next page.
    void SendRequest(const QString &text);

    // --- station catalogue, reference lists, chart, ratings, version (cInternetCatalogue.cpp) -
    void UpdateDB();
    void UpdateChannel(int channelId);
    void UpdateListen();
    void UpdatePodListen();
    void UpdateTopsender();
    void UpdateSenderrating();
    void UpdatePodcastrating();
    void SendVersion();
    // Bounds of the paged catalogue exchange: answers taken in one exchange, and empty answers
    // asked again in a row. Reaching either fails the exchange. Tests lower them.
    static void setCataloguePageLimits(int maxPages, int maxEmptyRetries);
    // The bound on answers in one paged exchange (setCataloguePageLimits).
    static int cataloguePageLimit();

    // --- podcast directory and episode list (cInternetPodcasts.cpp) --------------------------
    void UpdatePodcasts();
    void UpdatePodcastFolgen();

    // --- programme guide (cInternetGuide.cpp) --------------------------------------------------
    // The tips since DB_Sendungen_Time (type 7); the airings of one rule, series or wish list
    // (type 7, the rule's own stamp, none stored); the skin edition's entries (type 8); one
    // channel's entries between two times, "yyyyMMddhhmmss" each (type 9, freed by its creator,
    // which reads the items in requestContext); the keyword search over 7 days (type 25).
    void UpdateSendungen();
    void UpdateRegularSendungen(int periodicalId, int periodical, int sendungId,
        const QString &stichwort, int anzahlTage, int genreId);
    void UpdateSendungenFuerSkin();
    void FindeSendung(int channelId, const QString &von, const QString &bis);
    void SendungenWebsearch(const QString &stichwort, int genreId);

    // --- cloud recordings (cInternetCloud.cpp) --------------------------------------------------
    // The account's figures (type 20), one recording with its files (type 22, frees itself), an
    // order (21; resultText = the new recording's id, empty when the order failed), a removal
    // (23; "delete ok" / "delete failed") and a change (24; "change ok" / "change failed"), in the
    // plain form or with a repeat schedule (weekdays 0 = Monday .. 6; week flags bit 0 = first
    // week of the month .. bit 4 = fifth, sent for "monthly" only). The creator of 21, 23 and 24
    // frees the object after RequestComplete.
    void UpdateCloudStatus();
    void GetCloudRecordingDetails(const QString &recordingId);
    void SendCloudRecordingCommandSendung(const QString &broadcastId, const QString &startTime,
        const QString &endTime, const QString &title, int channelId, const QString &url,
        int genreId);
    void RemoveCloudRecording(const QString &recordingId);
    void changeRecording(const QString &recordingId, const QString &startTime,
        const QString &endTime, const QString &periodic);
    void changeRecording(const QString &recordingId, const QString &startTime,
        const QString &endTime, const QString &periodic, const QString &repetitionType,
        const QList<int> &days, int weeks);
    // --- usage report and single messages (cInternetReports.cpp) -------------------------------
    // The usage report (type 13): the statistics rows gathered since the last confirmed report.
    // One report is in flight process-wide (ShellFlags::playInfoPending); a request made while
    // another is in flight, or with no rows to report, posts nothing and completes at once.
    // A confirmed report deletes exactly the rows it carried.
    void SendRunInfo();
    // Single messages (type 11): the answer is not read.
    void SendRecentStation(int channelId);
    void SendRecordingEntry(int sendungId, int vorschauId);
    void SendFavoriteEntry(int channelId, bool added);
    void SendBewertung(int channelId, int rating);
    void SendBewertungPodcasts(int podcastId, int rating);
    // Confirmed messages (type 14): requestOk tells whether the service confirmed the message.
    void SendNewsletterAbo(const QString &email);
    void SendRecommend(const QString &senderAdr, const QString &receiverAdr, int typ, int id,
        const QString &zusatzinfo, const QString &nachricht);

    // --- plain transfers --------------------------------------------------------------------
    // GET of an http or https address kept in memory (responseData); `limit` bytes at most,
    // -1 for none. Redirects are followed up to 10 times. A further call drops a running transfer
    // of this object without a signal.
    void GetPage(const QString &url, qint64 limit);
    // The same with the body written to a temporary file, which WriteToFile moves to its place.
    void GetPageToFile(const QString &url, qint64 limit);
    // POST of a plain text, UTF-8 and not enciphered, to "/interfaces/scanner_interface" on the
    // service's web server (the stream scanner's reports); request type 10. The answer's status
    // is kept, its body is not read.
    void PostStreamscannerRequest(const QString &xml);
    // After a to-file transfer has ended: moves its temporary file to `path` on a thread of its
    // own; the outcome arrives as copyFinished. An existing file at `path` is kept and reported
    // as a failed copy, unless `reserved` says that an empty file there is the caller's
    // reservation of the name, which the copy then replaces.
    void WriteToFile(const QString &path, bool reserved = false);
    // Whether a failed WriteToFile keeps the download, so that another WriteToFile can try a
    // different name; otherwise the temporary file is removed with the failed copy.
    bool keepDownloadAfterFailedCopy = false;

    // --- public results and state -----------------------------------------------------------
    QPointer<QNetworkReply> transfer; // the running transfer; null when none runs
    int requestType = -1;
    // Owned; freed when the request ends, except a search's (type 9), kept until the object goes.
    RequestContext *requestContext = nullptr;
    int requestId = -1; // id of the current post or get
    QByteArray responseData; // body of a plain transfer; the deciphered answer of a service one
    HttpResponseHeader responseHeader; // the last answer's status line and fields
    QUrl responseUrl; // where the last answer came from, redirects followed
    bool requestOk = false; // the transfer delivered a whole HTTP answer (any status code)
    qint64 sizeLimit = -1;
    int redirectCount = 0;
    qint64 bytesReceived = 0;
    bool tooLarge = false; // a transfer was stopped at its byte limit
    bool noSpace = false; // a download announced more than the disk has free
    QString resultText;
    // The creator's popup; the creator may close it while the request runs, so it is held weakly.
    QPointer<PlayerPopup> attachedPopup; // never used here
    bool toFile = false;
    QTemporaryFile *tempFile = nullptr;
    CopyFileThread *copyThread = nullptr;

public Q_SLOTS:
    // Frees the object once control is back in its event loop; while a copy thread still runs
    // it looks again every 100 ms. Hides QObject::deleteLater: call it through cInternet.
    void deleteLater();
    // Aborts the running transfer; it ends as failed with RequestComplete.
    void DownloadAbbrechen();
    // Bytes of a plain transfer arrived.
    void ChunkReady();
    // The transfer with this id has finished; `error` when it did not deliver a whole answer.
    void ReceivedRequest(int id, bool error);
    // The planned (type 18) and finished (type 19) cloud lists. A request within the list's
    // pause after the previous one (120 s for an automatic refresh; 10 s planned, 5 s finished
    // for a user's) is dropped: nothing is sent, no signal comes and the object frees itself.
    void UpdateScheduledCloudRecordings(bool automatic_refresh = false);
    void UpdateCloudRecordings(bool automatic_refresh = false);

Q_SIGNALS:
    void RequestComplete(int id);
    void DownloadingProgress(qint64 bytes);
    void DownloadComplete(int id);
    void copyFinished(bool ok);

private:
    void beginRequest(int type);
    void startGet(const QString &url, qint64 limit, bool intoFile);
    void sendGet(const QUrl &url);
    void attachTransfer(QNetworkReply *reply);
    void onTransferFinished(int id, QNetworkReply *reply);
    void dropTransfer();
    // Aborts the running transfer; the abort finishes it at once, so RequestComplete may have
    // been emitted (and the object freed) when this returns.
    void abortTransfer();
    void onIdleTimeout();
    void onDeadline();
    // A plain transfer whose answer announces more than its limit, or (to a file) more than
    // the disk has free, is stopped before its body is read.
    void checkAnnouncedSize();
    void onCopyFinished();
    // Ends the request: frees its context, emits RequestComplete once and applies the freeing
    // rule of its type.
    void endRequest();
    // Ends the request from the event loop, for failures found before anything was sent.
    void endRequestLater(const QString &reason);
    void dispatchAnswer();
    // Reads the whole answer body, reports it as progress and deciphers it.
    QByteArray readServiceAnswer();
    // Releases the finished transfer and ends the request.
    void finishTransfer();
    bool openTempFile();
    // Whether a download to a file may go on: false (and noSpace) once the disk it writes to
    // is nearly full. Looks only every few megabytes.
    bool enoughSpaceLeft();
    bool appendToTempFile(const QByteArray &data);

    void DO_HttpGet();
    void DO_ServiceAnswer();
    // cInternetCatalogue.cpp
    void DO_UpdateDB();
    void DO_UpdateChannel();
    void DO_UpdateListen();
    void DO_UpdatePodListen();
    void DO_UpdateTopsender();
    void DO_UpdateSenderRating();
    void DO_UpdatePodcastRating();
    void DO_SendVersion();
    // cInternetPodcasts.cpp
    void DO_UpdatePodcasts();
    void DO_UpdatePodcastFolgen();
    void sendPodcastFolgenPage(int page);
    void sendCataloguePage();
    void sendRatingRequest(int type);
    void DO_RatingAnswer(int type);
    void endCatalogueRequest(bool ok);
    // cInternetGuide.cpp
    void DO_UpdateSendungen();
    void DO_UpdateSendungenWebsearch();
    void DO_FindeSendung();
    void DO_GuideAnswer(bool websearch);
    // cInternetCloud.cpp
    void sendCloudList(int type, bool automaticRefresh);
    void DO_UpdateScheduledCloudRecordings();
    void DO_UpdateCloudRecordings();
    // The planned or finished list, or one recording's detail (type 22).
    void DO_CloudListAnswer();
    void DO_UpdateCloudStatus();
    void DO_SendCloudRecordSendung();
    void DO_GetCloudRecordingDetail();
    void DO_RemoveCloudRecording();
    void DO_ChangeCloudRecording();
    void DO_CloudCommandAnswer(const QString &okText, const QString &failedText);
    // cInternetReports.cpp
    void DO_SendRunInfo();
    void DO_StdResponse();
    void startSingleMessage(int type, const QString &root, const QString &fields);

    // The context the request's builder left for its answer; null when the request was posted
    // without one, and then the answer has already been read and the request ended.
    template<class Context> Context *builderContext();

    QTimer m_idleTimer;
    QTimer m_deadlineTimer;
    QTemporaryFile *m_copySource = nullptr;
    quint64 m_generation = 0;
    // The service answer gathered so far, and the body bytes of the current answer (the last
    // redirect's) taken from the reply.
    QByteArray m_answer;
    qint64 m_hopBytes = 0;
    qint64 m_nextSpaceCheck = 0;
    bool m_ended = false;
    bool m_timedOut = false;
    bool m_aborted = false;
    bool m_writeFailed = false;
    // The type 10 request is a scanner report, whose answer is not read.
    bool m_plainPost = false;
    // This usage report set ShellFlags::playInfoPending and clears it when it ends.
    bool m_holdsPlayInfo = false;
};

template<class Context> Context *cInternet::builderContext()
{
    auto *context = dynamic_cast<Context *>(requestContext);
    if (!context) {
        // Posted without a builder: the answer is only read.
        DO_ServiceAnswer();
    }
    return context;
}

#include "cInternet.h"

#include "core/AppConfig.h"
#include "core/LogCategories.h"
#include "service/CopyFileThread.h"
#include "service/RequestContext.h"
#include "service/XmlReader.h"
#include "store/CBlowFish.h"
#include "store/Database.h"
#include "store/Log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QThreadStorage>

#include <atomic>

namespace
{

std::atomic<int> g_transferTimeoutMs {30000};
std::atomic<int> g_nextRequestId {1};
// Overall deadlines of one transfer, whatever arrives meanwhile: answers and pages in memory,
// and downloads to a file (a long podcast episode on a slow line).
constexpr int kAnswerDeadlineMs = 10 * 60 * 1000;
constexpr int kFileDeadlineMs = 6 * 60 * 60 * 1000;
std::atomic<int> g_answerDeadlineMs {kAnswerDeadlineMs};
std::atomic<int> g_fileDeadlineMs {kFileDeadlineMs};
// A download must leave this much free beside the size its answer announces.
constexpr qint64 kFreeSpaceReserve = 64 * 1024 * 1024;

// The most bytes a reply holds unread. Without a bound the network thread goes on reading an
// endless body while this thread is busy, however early the byte limit would stop it; with it,
// the connection waits for us.
constexpr qint64 kReadBufferBytes = 256 * 1024;
// A download to a file looks at the disk's free space again after this many bytes: a body
// without an announced size must not fill the disk.
constexpr qint64 kFreeSpaceCheckBytes = 16 * 1024 * 1024;
// The answer to a scanner report is not read; a larger one than this is not waited for.
constexpr qint64 kPlainPostAnswerLimit = 1024 * 1024;
// The most body bytes an answer naming a Location may have: it is dropped when followed.
constexpr qint64 kRedirectBodyLimit = 1024 * 1024;
constexpr int kMaxRedirects = 10;
// What an undecipherable answer puts into the log at most.
constexpr int kLoggedBodyBytes = 1024;

void log(const QString &text)
{
    Log::instance()->writeToFile(text, false);
}

// Network managers of threads other than the GUI thread; each is deleted when its thread ends.
QThreadStorage<QNetworkAccessManager *> &threadManagers()
{
    static QThreadStorage<QNetworkAccessManager *> storage;
    return storage;
}

QNetworkAccessManager *makeManager(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    return manager;
}

bool isFetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty();
}

// Whether a finished reply carries a whole HTTP answer: a status line arrived and no transport
// failure followed. Status codes themselves (404, 500 ...) are the caller's business: Qt turns
// a 4xx or 5xx status into an error code of the content (2xx) or server (4xx) range, and only
// then is the error the answer's own. Every other error is a broken transfer, also one that
// comes with a good status: a body that failed to decompress (UnknownContentError after 200), a
// connection cut mid-body, a protocol fault.
bool deliveredAnswer(const QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    const int code = reply->error();
    if (code == QNetworkReply::NoError)
        return true;
    const bool statusError = (code > 200 && code < 300) || (code > 400 && code < 500);
    return statusError && status.toInt() >= 400;
}

// Qt now and then reports a connection that closed before the announced Content-Length as a
// finished answer. A body shorter than its announced length is a cut transfer, never an answer.
// Compressed bodies are left to Qt: their length counts the bytes on the wire, not the ones read.
bool bodyCutShort(const QNetworkReply *reply, qint64 bodyBytes)
{
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    return announced.isValid() && bodyBytes < announced.toLongLong();
}

QNetworkRequest makeRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The service's old client kept no cookies; neither do we.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

// Log text made of outside bytes: one line, no control characters, bounded.
QString printable(const QByteArray &bytes)
{
    QByteArray text = bytes;
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    const bool cut = text.size() > kLoggedBodyBytes;
    text.truncate(kLoggedBodyBytes);
    QString out = QString::fromUtf8(text);
    for (QChar &c : out) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    if (cut)
        out += QStringLiteral("...");
    return out;
}

} // namespace

const char *const cInternet::interfacePath = "/interfaces/player_interface";

cInternet::cInternet(QObject *parent)
    : QObject(parent)
{
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &cInternet::onIdleTimeout);
    m_deadlineTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &cInternet::onDeadline);
}

cInternet::~cInternet()
{
    m_ended = true; // nothing is reported from here on
    dropTransfer();
    // A report freed before its end must not keep every later one from being sent.
    if (m_holdsPlayInfo)
        ShellFlags::playInfoPending = false;
    if (copyThread) {
        copyThread->wait();
        delete copyThread;
    }
    delete m_copySource;
    delete tempFile;
    delete requestContext;
}

// --- process-wide -------------------------------------------------------------------------------

QNetworkAccessManager *cInternet::networkManager()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        static QPointer<QNetworkAccessManager> guiManager;
        if (!guiManager)
            guiManager = makeManager(app);
        return guiManager;
    }
    QThreadStorage<QNetworkAccessManager *> &storage = threadManagers();
    if (!storage.hasLocalData())
        storage.setLocalData(makeManager(nullptr));
    return storage.localData();
}

void cInternet::setTransferTimeout(int ms)
{
    g_transferTimeoutMs = ms > 0 ? ms : 30000;
}

void cInternet::setTransferDeadlines(int answerMs, int fileMs)
{
    g_answerDeadlineMs = answerMs > 0 ? answerMs : kAnswerDeadlineMs;
    g_fileDeadlineMs = fileMs > 0 ? fileMs : kFileDeadlineMs;
}

int cInternet::transferDeadline(bool toFile)
{
    return toFile ? g_fileDeadlineMs.load() : g_answerDeadlineMs.load();
}

qint64 cInternet::serviceAnswerLimit(int type)
{
    switch (type) {
    // The paged lists: the catalogue, the guide, the podcasts and their episodes, the cloud.
    case UpdateDBRequest:
    case UpdateChannelRequest:
    case UpdateListenRequest:
    case UpdatePodListenRequest:
    case UpdatePodcastsRequest:
    case UpdatePodcastFolgenRequest:
    case UpdateSendungenRequest:
    case UpdateSendungenFuerSkinRequest:
    case SendungenWebsearchRequest:
    case FindeSendungRequest:
    case ScheduledCloudRecordingsRequest:
    case CloudRecordingsRequest:
        return 64 * 1024 * 1024;
    // Charts, ratings and one recording's files: lists of ids and numbers.
    case UpdateTopsenderRequest:
    case UpdateToppodcastsRequest:
    case UpdateSenderratingRequest:
    case UpdatePodcastratingRequest:
    case CloudRecordingDetailsRequest:
        return 8 * 1024 * 1024;
    // Confirmations, figures, versions, single messages.
    default:
        return 1024 * 1024;
    }
}

int cInternet::transferTimeout()
{
    return g_transferTimeoutMs.load();
}

bool cInternet::freesItself(int type)
{
    switch (type) {
    case FindeSendungRequest:
    case HttpGetRequest:
    case StdResponseRequest:
    case UpdateChannelRequest:
    case CloudRecordSendungRequest:
    case RemoveCloudRecordingRequest:
    case ChangeCloudRecordingRequest:
        return false;
    default:
        return type >= UpdateDBRequest && type <= SendungenWebsearchRequest;
    }
}

int cInternet::selfFreeDelay(int type)
{
    // A single message's sender may still look at the object just after the signal.
    return type == SingleMessageRequest ? 1000 : 0;
}

// --- envelope -----------------------------------------------------------------------------------

QByteArray cInternet::EnCrypt(const QByteArray &document)
{
    if (document.isEmpty())
        return QByteArray();
    const QByteArray key = AppConfig::instance().cipherKey();
    CBlowFish cipher(reinterpret_cast<const unsigned char *>(key.constData()),
        static_cast<unsigned long>(key.size()));
    if (!cipher.isUsable())
        return QByteArray();
    QByteArray buffer = document;
    buffer.append(QByteArray((8 - buffer.size() % 8) % 8, '\0'));
    auto *data = reinterpret_cast<unsigned char *>(buffer.data());
    cipher.Encrypt(data, data, static_cast<unsigned long>(buffer.size()), CBlowFish::ECB);
    return buffer.toBase64();
}

QByteArray cInternet::decipherEnvelope(const QByteArray &body)
{
    QByteArray buffer = QByteArray::fromBase64(body);
    if (buffer.isEmpty())
        return QByteArray();
    buffer.append(QByteArray((8 - buffer.size() % 8) % 8, '\0'));
    const QByteArray key = AppConfig::instance().cipherKey();
    CBlowFish cipher(reinterpret_cast<const unsigned char *>(key.constData()),
        static_cast<unsigned long>(key.size()));
    if (!cipher.isUsable())
        return QByteArray();
    auto *data = reinterpret_cast<unsigned char *>(buffer.data());
    cipher.Decrypt(data, data, static_cast<unsigned long>(buffer.size()), CBlowFish::ECB);
    return buffer;
}

QByteArray cInternet::DeCrypt(const QByteArray &body)
{
    QByteArray document = decipherEnvelope(body);
    if (!document.contains("<?xml version=")) {
        log(QStringLiteral("Error Decoding. Input: ") + printable(body));
        return QByteArray();
    }
    // The zero padding behind the document is no part of it.
    const int zero = document.indexOf('\0');
    if (zero >= 0)
        document.truncate(zero);
    return document;
}

QString cInternet::XMLSaveString(const QString &text)
{
    QString out = text;
    // The ampersand goes first, so the entities made by the later steps stay as they are.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return out;
}

QString cInternet::getXMLTag(const QString &text, const QString &tag)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const int start = text.indexOf(open);
    if (start < 0)
        return QString();
    const int from = start + open.size();
    const int end = text.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'));
    if (end < from)
        return text.mid(from);
    return text.mid(from, end - from);
}

bool cInternet::parseAnswer(
    const QByteArray &document, XmlHandler *handler, const QStringList &roots)
{
    XmlReader reader;
    reader.setHandler(handler);
    if (reader.parse(document)) {
        if (roots.isEmpty() || roots.contains(reader.rootElement()))
            return true;
        log(QStringLiteral("cInternet: answer under <%1> where <%2> was expected; not used")
                .arg(
                    printable(reader.rootElement().toUtf8()), roots.join(QLatin1String("> or <"))));
        return false;
    }
    if (reader.refused()) {
        // Hostile in its shape rather than cut: nothing of what was read before is used.
        log(QStringLiteral("cInternet: answer refused (%1, line %2); nothing of it is used")
                .arg(printable(reader.errorString().toUtf8()),
                    QString::number(reader.error().line)));
        return false;
    }
    log(QStringLiteral("cInternet: incomplete answer (%1, line %2)")
            .arg(printable(reader.errorString().toUtf8()), QString::number(reader.error().line)));
    return false;
}

// --- service requests ---------------------------------------------------------------------------

void cInternet::beginRequest(int type)
{
    dropTransfer();
    ++m_generation;
    m_ended = false;
    m_timedOut = false;
    m_aborted = false;
    m_writeFailed = false;
    m_plainPost = false;
    requestType = type;
    requestId = -1;
    requestOk = false;
    tooLarge = false;
    noSpace = false;
    bytesReceived = 0;
    m_hopBytes = 0;
    m_nextSpaceCheck = kFreeSpaceCheckBytes;
    m_answer.clear();
    responseData.clear();
    responseHeader = HttpResponseHeader();
    responseUrl.clear();
}

void cInternet::startServiceRequest(int type, const QString &document)
{
    beginRequest(type);
    if (type == SendRunInfoRequest) {
        // A usage report posted is the one in flight until it ends.
        ShellFlags::playInfoPending = true;
        m_holdsPlayInfo = true;
    }
    setProxy();
    SendRequest(document);
}

void cInternet::setProxy()
{
    Database *db = Database::instance();
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (db->GetDBSettingsBool(QStringLiteral("CFG_Internet_use_proxy"))) {
        const QString host = db->GetDBSettings(QStringLiteral("CFG_Internet_proxy_server"), true);
        bool ok = false;
        int port = db->GetDBSettings(QStringLiteral("CFG_Internet_proxy_port"), true).toInt(&ok);
        if (!ok || port < 0 || port > 65535)
            port = 0;
        QString user;
        QString password;
        if (db->GetDBSettingsBool(QStringLiteral("CFG_Internet_use_auth"))) {
            user = db->GetDBSettings(QStringLiteral("CFG_Internet_auth_user"), true);
            password = db->GetDBSettings(Database::ProxyPasswordKey, true);
        }
        proxy = QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port), user, password);
    }
    networkManager()->setProxy(proxy);
}

void cInternet::SendRequest(const QString &text)
{
    if (transfer) {
        // The previous page's transfer has finished; it must not report again.
        transfer->disconnect(this);
        transfer->deleteLater();
        transfer = nullptr;
    }
    const QByteArray document = text.toUtf8();
    const QByteArray body = EnCrypt(document);
    if (body.isEmpty() && !document.isEmpty()) {
        // Never send a request in the clear.
        endRequestLater(
            QStringLiteral("cInternet: the cipher is not configured; request %1 not sent")
                .arg(requestType));
        return;
    }
    const QUrl url = AppConfig::instance().serviceUrl(QString::fromLatin1(interfacePath));
    QNetworkRequest request = makeRequest(url);
    // The network manager insists on a content type for a post; this is the one it would pick.
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    attachTransfer(networkManager()->post(request, body));
}

// --- plain transfers ----------------------------------------------------------------------------

void cInternet::PostStreamscannerRequest(const QString &xml)
{
    beginRequest(HttpGetRequest);
    m_plainPost = true;
    sizeLimit = -1;
    setProxy();
    const QUrl url =
        AppConfig::instance().serviceUrl(QStringLiteral("/interfaces/scanner_interface"));
    QNetworkRequest request = makeRequest(url);
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    attachTransfer(networkManager()->post(request, xml.toUtf8()));
}

void cInternet::GetPage(const QString &url, qint64 limit)
{
    startGet(url, limit, false);
}

void cInternet::GetPageToFile(const QString &url, qint64 limit)
{
    startGet(url, limit, true);
}

void cInternet::startGet(const QString &address, qint64 limit, bool intoFile)
{
    beginRequest(HttpGetRequest);
    redirectCount = 0;
    sizeLimit = limit;
    delete tempFile;
    tempFile = nullptr;
    toFile = intoFile;
    if (toFile && !openTempFile()) {
        endRequestLater(
            QStringLiteral("cInternet: no temporary file for %1").arg(printable(address.toUtf8())));
        return;
    }
    QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (!isFetchable(url)) {
        endRequestLater(QStringLiteral("cInternet: not fetched, not an http or https address: %1")
                            .arg(printable(address.trimmed().toUtf8())));
        return;
    }
    // Sent as a literal plus: servers read a bare "+" in a query as a blank.
    QString path = url.path(QUrl::FullyEncoded);
    path.replace(QLatin1Char('+'), QStringLiteral("%2B"));
    url.setPath(path, QUrl::TolerantMode);
    if (url.hasQuery()) {
        QString query = url.query(QUrl::FullyEncoded);
        query.replace(QLatin1Char('+'), QStringLiteral("%2B"));
        url.setQuery(query, QUrl::TolerantMode);
    }
    sendGet(url);
}

void cInternet::sendGet(const QUrl &url)
{
    setProxy();
    attachTransfer(networkManager()->get(makeRequest(url)));
}

void cInternet::WriteToFile(const QString &path, bool reserved)
{
    auto refuse = [this](const QString &why) {
        log(why);
        QTimer::singleShot(0, this, [this] { Q_EMIT copyFinished(false); });
    };
    if (transfer) {
        refuse(QStringLiteral("cInternet: the download to %1 is still running").arg(path));
        return;
    }
    if (!tempFile) {
        refuse(QStringLiteral("cInternet: nothing downloaded to copy to %1").arg(path));
        return;
    }
    if (copyThread) {
        // One copy per request object; the earlier one must be over before it can go.
        copyThread->wait();
        delete copyThread;
        copyThread = nullptr;
        delete m_copySource;
        m_copySource = nullptr;
    }
    tempFile->close();
    m_copySource = tempFile;
    copyThread = new CopyFileThread(tempFile, path);
    copyThread->replacePlaceholder = reserved;
    connect(copyThread, &QThread::finished, this, &cInternet::onCopyFinished);
    tempFile = nullptr;
    toFile = false;
    copyThread->start(QThread::InheritPriority);
}

void cInternet::onCopyFinished()
{
    if (!copyThread)
        return;
    const bool ok = copyThread->succeeded();
    copyThread->sourceFile = nullptr;
    if (!ok)
        log(QStringLiteral("cInternet: the download could not be moved to ") +
            copyThread->targetPath);
    if (!ok && keepDownloadAfterFailedCopy) {
        // The caller moves it to another name; it goes with this object at the latest.
        delete tempFile;
        tempFile = m_copySource;
    } else {
        // The temporary file belongs to this thread; deleting it removes it from the disk.
        delete m_copySource;
    }
    m_copySource = nullptr;
    Q_EMIT copyFinished(ok);
}

bool cInternet::openTempFile()
{
    tempFile = new QTemporaryFile;
    if (tempFile->open())
        return true;
    log(QStringLiteral("cInternet: cannot open a temporary file: ") + tempFile->errorString());
    delete tempFile;
    tempFile = nullptr;
    return false;
}

bool cInternet::appendToTempFile(const QByteArray &data)
{
    if (data.isEmpty())
        return true;
    if (tempFile && tempFile->write(data) == data.size())
        return true;
    log(QStringLiteral("cInternet: writing the download failed: ") +
        (tempFile ? tempFile->errorString() : QStringLiteral("no file")));
    m_writeFailed = true;
    return false;
}

void cInternet::ChunkReady()
{
    if (!transfer)
        return;
    m_idleTimer.start(transferTimeout());
    // Everything that has arrived is taken at once, so the bounded read buffer makes room for
    // the next bytes; nothing waits in the reply.
    const qint64 waiting = transfer->bytesAvailable();
    if (m_plainPost) {
        // The answer to a report is not read, only let through.
        m_hopBytes += waiting;
        transfer->skip(waiting);
        if (m_hopBytes > kPlainPostAnswerLimit) {
            tooLarge = true;
            log(QStringLiteral("cInternet: the answer to a report is larger than %1 bytes; "
                               "stopped")
                    .arg(kPlainPostAnswerLimit));
            abortTransfer();
        }
        return;
    }
    // The limit is on the whole body of the answer that is read now. The body of an answer
    // that is followed elsewhere is dropped, and no redirect needs a large one.
    const bool followed = !transfer->rawHeader("Location").trimmed().isEmpty();
    qint64 limit = sizeLimit;
    if (followed)
        limit = limit < 0 ? kRedirectBodyLimit : qMin(limit, kRedirectBodyLimit);
    if (limit >= 0 && m_hopBytes + waiting > limit) {
        tooLarge = true;
        log(QStringLiteral("cInternet: %1 is larger than %2 bytes; stopped")
                .arg(transfer->url().toDisplayString(), QString::number(limit)));
        abortTransfer();
        return;
    }
    const QByteArray data = transfer->read(waiting);
    m_hopBytes += data.size();
    bytesReceived += data.size();
    if (!toFile) {
        responseData += data;
    } else if (!followed) {
        // Written as it arrives: a download holds no more than one read buffer in memory. A
        // redirect's body is never part of it.
        if (!appendToTempFile(data) || !enoughSpaceLeft()) {
            abortTransfer();
            return;
        }
    }
    Q_EMIT DownloadingProgress(bytesReceived);
}

bool cInternet::enoughSpaceLeft()
{
    if (!tempFile || m_hopBytes < m_nextSpaceCheck)
        return true;
    m_nextSpaceCheck = m_hopBytes + kFreeSpaceCheckBytes;
    const QStorageInfo storage(QFileInfo(tempFile->fileName()).absolutePath());
    const qint64 free = storage.bytesAvailable();
    if (!storage.isValid() || free < 0 || free >= kFreeSpaceReserve)
        return true;
    noSpace = true;
    log(QStringLiteral("cInternet: only %1 bytes are left free on the disk; the download of %2 "
                       "stopped")
            .arg(QString::number(free), transfer ? transfer->url().toDisplayString() : QString()));
    return false;
}

// --- running transfers --------------------------------------------------------------------------

void cInternet::attachTransfer(QNetworkReply *reply)
{
    transfer = reply;
    reply->setReadBufferSize(kReadBufferBytes);
    // The network thread takes the bound only once its side of the transfer exists. A get has
    // it by now; a post makes it from the event loop, in the call queued before this one.
    QMetaObject::invokeMethod(
        reply, [reply] { reply->setReadBufferSize(kReadBufferBytes); }, Qt::QueuedConnection);
    m_hopBytes = 0;
    m_nextSpaceCheck = kFreeSpaceCheckBytes;
    const int id = g_nextRequestId.fetch_add(1);
    requestId = id;
    connect(reply, &QNetworkReply::finished, this,
        [this, id, reply] { onTransferFinished(id, reply); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_idleTimer.start(transferTimeout());
        checkAnnouncedSize();
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            m_idleTimer.start(transferTimeout());
    });
    if (requestType == HttpGetRequest) {
        connect(reply, &QNetworkReply::readyRead, this, &cInternet::ChunkReady);
    } else {
        connect(reply, &QNetworkReply::readyRead, this, [this] {
            m_idleTimer.start(transferTimeout());
            if (!transfer)
                return;
            // A service answer is gathered as it arrives and read whole at its end: it may not
            // grow without bound.
            const qint64 limit = serviceAnswerLimit(requestType);
            if (m_answer.size() + transfer->bytesAvailable() > limit) {
                tooLarge = true;
                log(QStringLiteral("cInternet: the answer to request %1 is larger than %2 bytes; "
                                   "stopped")
                        .arg(QString::number(requestType), QString::number(limit)));
                abortTransfer();
                return;
            }
            m_answer += transfer->readAll();
            m_hopBytes = m_answer.size();
        });
    }
    m_idleTimer.start(transferTimeout());
    // Bytes that keep trickling in restart the idle timer, never this one.
    m_deadlineTimer.start(transferDeadline(toFile && requestType == HttpGetRequest));
}

void cInternet::checkAnnouncedSize()
{
    if (!transfer || requestType != HttpGetRequest || m_plainPost)
        return;
    const QVariant length = transfer->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid() || transfer->rawHeader("Location").size() > 0)
        return;
    const qint64 announced = length.toLongLong();
    if (sizeLimit >= 0 && announced > sizeLimit) {
        tooLarge = true;
        log(QStringLiteral("cInternet: %1 announces %2 bytes, more than %3; not fetched")
                .arg(transfer->url().toDisplayString(), QString::number(announced),
                    QString::number(sizeLimit)));
        abortTransfer();
        return;
    }
    if (!toFile || !tempFile)
        return;
    const QStorageInfo storage(QFileInfo(tempFile->fileName()).absolutePath());
    const qint64 free = storage.bytesAvailable();
    if (storage.isValid() && free >= 0 && announced > free - kFreeSpaceReserve) {
        noSpace = true;
        log(QStringLiteral("cInternet: %1 announces %2 bytes; only %3 bytes are free; not "
                           "fetched")
                .arg(transfer->url().toDisplayString(), QString::number(announced),
                    QString::number(free)));
        abortTransfer();
    }
}

void cInternet::onDeadline()
{
    if (!transfer)
        return;
    m_timedOut = true;
    log(QStringLiteral("cInternet: %1 took longer than %2 ms in all; given up")
            .arg(transfer->url().toDisplayString(),
                QString::number(transferDeadline(toFile && requestType == HttpGetRequest))));
    abortTransfer();
}

void cInternet::onTransferFinished(int id, QNetworkReply *reply)
{
    // A reply reports once; whatever it might still send belongs to nobody.
    disconnect(reply, nullptr, this, nullptr);
    if (id != requestId || reply != transfer) {
        reply->deleteLater();
        return;
    }
    m_deadlineTimer.stop();
    const bool failed = m_timedOut || m_aborted || tooLarge || noSpace || m_writeFailed ||
        !deliveredAnswer(reply) || bodyCutShort(reply, m_hopBytes + reply->bytesAvailable());
    if (failed && !m_timedOut && !m_aborted && !tooLarge && !noSpace && !m_writeFailed)
        log(QStringLiteral("cInternet: transfer of %1 failed: %2")
                .arg(reply->url().toDisplayString(), reply->errorString()));
    ReceivedRequest(id, failed);
}

void cInternet::ReceivedRequest(int id, bool error)
{
    if (id != requestId || !transfer)
        return;
    m_idleTimer.stop();
    requestOk = !error;
    if (error) {
        // A failed transfer hands out no part of its body.
        responseData.clear();
        m_answer.clear();
        responseHeader = HttpResponseHeader::fromReply(transfer);
        finishTransfer();
        return;
    }
    dispatchAnswer();
}

void cInternet::dispatchAnswer()
{
    switch (requestType) {
    case HttpGetRequest:
        if (m_plainPost) {
            responseHeader = HttpResponseHeader::fromReply(transfer);
            finishTransfer();
            break;
        }
        DO_HttpGet();
        break;
    case SingleMessageRequest:
        // Single messages read no answer.
        finishTransfer();
        break;
    case UpdateDBRequest:
        DO_UpdateDB();
        break;
    case UpdateChannelRequest:
        DO_UpdateChannel();
        break;
    case UpdateListenRequest:
        DO_UpdateListen();
        break;
    case UpdatePodListenRequest:
        DO_UpdatePodListen();
        break;
    case UpdateTopsenderRequest:
        DO_UpdateTopsender();
        break;
    case UpdateSenderratingRequest:
        DO_UpdateSenderRating();
        break;
    case UpdatePodcastratingRequest:
        DO_UpdatePodcastRating();
        break;
    case SendVersionRequest:
        DO_SendVersion();
        break;
    case UpdateSendungenRequest:
    case UpdateSendungenFuerSkinRequest:
        DO_UpdateSendungen();
        break;
    case SendungenWebsearchRequest:
        DO_UpdateSendungenWebsearch();
        break;
    case FindeSendungRequest:
        DO_FindeSendung();
        break;
    case SendRunInfoRequest:
        DO_SendRunInfo();
        break;
    case StdResponseRequest:
        DO_StdResponse();
        break;
    case UpdatePodcastsRequest:
        DO_UpdatePodcasts();
        break;
    case UpdatePodcastFolgenRequest:
        DO_UpdatePodcastFolgen();
        break;
    case ScheduledCloudRecordingsRequest:
        DO_UpdateScheduledCloudRecordings();
        break;
    case CloudRecordingsRequest:
        DO_UpdateCloudRecordings();
        break;
    case CloudStatusRequest:
        DO_UpdateCloudStatus();
        break;
    case CloudRecordSendungRequest:
        DO_SendCloudRecordSendung();
        break;
    case CloudRecordingDetailsRequest:
        DO_GetCloudRecordingDetail();
        break;
    case RemoveCloudRecordingRequest:
        DO_RemoveCloudRecording();
        break;
    case ChangeCloudRecordingRequest:
        DO_ChangeCloudRecording();
        break;
    default:
        DO_ServiceAnswer();
        break;
    }
}

void cInternet::dropTransfer()
{
    m_idleTimer.stop();
    m_deadlineTimer.stop();
    if (!transfer)
        return;
    QNetworkReply *reply = transfer;
    transfer = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void cInternet::abortTransfer()
{
    if (transfer)
        transfer->abort(); // finishes the reply at once: onTransferFinished runs inside
}

void cInternet::DownloadAbbrechen()
{
    if (!transfer)
        return;
    m_aborted = true;
    log(QStringLiteral("cInternet: transfer aborted"));
    abortTransfer();
}

void cInternet::onIdleTimeout()
{
    if (!transfer)
        return;
    m_timedOut = true;
    log(QStringLiteral("cInternet: no data from %1 for %2 ms; given up")
            .arg(transfer->url().toDisplayString(), QString::number(transferTimeout())));
    abortTransfer();
}

void cInternet::finishTransfer()
{
    m_idleTimer.stop();
    m_deadlineTimer.stop();
    if (transfer) {
        QNetworkReply *reply = transfer;
        transfer = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->deleteLater();
    }
    endRequest();
}

void cInternet::endRequest()
{
    if (m_ended)
        return;
    m_ended = true;
    m_idleTimer.stop();
    const int type = requestType;
    // The timer link reads the items of its search after the end; the object frees them.
    if (type != FindeSendungRequest) {
        delete requestContext;
        requestContext = nullptr;
    }
    if (type == SendRunInfoRequest && m_holdsPlayInfo) {
        m_holdsPlayInfo = false;
        ShellFlags::playInfoPending = false;
    }
    QPointer<cInternet> self(this);
    Q_EMIT RequestComplete(type);
    if (!self || !freesItself(type))
        return;
    const int delay = selfFreeDelay(type);
    if (delay > 0)
        QTimer::singleShot(delay, this, &cInternet::deleteLater);
    else
        deleteLater();
}

void cInternet::endRequestLater(const QString &reason)
{
    log(reason);
    requestOk = false;
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            endRequest();
    });
}

void cInternet::deleteLater()
{
    if (copyThread && copyThread->isRunning()) {
        qCDebug(lcService, "warte auf ende");
        QTimer::singleShot(100, this, &cInternet::deleteLater);
        return;
    }
    if (copyThread)
        qCDebug(lcService, "terminated");
    QObject::deleteLater();
}

// --- answer handlers ----------------------------------------------------------------------------

QByteArray cInternet::takeServiceBody()
{
    QByteArray body = std::move(m_answer);
    m_answer = QByteArray();
    if (transfer)
        body += transfer->readAll();
    return body;
}

QByteArray cInternet::readServiceAnswer()
{
    const QByteArray body = takeServiceBody();
    if (requestType != UpdateChannelRequest) {
        bytesReceived += body.size();
        Q_EMIT DownloadingProgress(bytesReceived);
    }
    return DeCrypt(body);
}

void cInternet::DO_ServiceAnswer()
{
    responseHeader = HttpResponseHeader::fromReply(transfer);
    responseData = readServiceAnswer();
    finishTransfer();
}

void cInternet::DO_HttpGet()
{
    QNetworkReply *reply = transfer;
    const QByteArray rest = reply->readAll();
    m_hopBytes += rest.size();
    bytesReceived += rest.size();
    if (toFile) {
        if (!appendToTempFile(rest))
            requestOk = false;
        // The last buffered bytes reach the disk here; a full disk shows only now.
        if (tempFile && !tempFile->flush()) {
            log(QStringLiteral("cInternet: writing the download failed: ") +
                tempFile->errorString());
            m_writeFailed = true;
            requestOk = false;
        }
    }
    if (!toFile)
        responseData += rest;
    responseHeader = HttpResponseHeader::fromReply(reply);
    responseUrl = reply->url();
    const QByteArray location = reply->rawHeader("Location").trimmed();
    if (location.isEmpty() || !requestOk) {
        finishTransfer();
        return;
    }
    // Any answer naming a Location is followed, whatever its status.
    ++redirectCount;
    if (redirectCount > kMaxRedirects) {
        requestOk = false;
        log(QStringLiteral("cInternet: more than %1 redirects from %2; given up")
                .arg(QString::number(kMaxRedirects), reply->url().toDisplayString()));
        finishTransfer();
        return;
    }
    const QUrl target = reply->url().resolved(QUrl::fromEncoded(location, QUrl::TolerantMode));
    if (!isFetchable(target)) {
        requestOk = false;
        log(QStringLiteral("cInternet: redirect to %1 not followed: not an http or https address")
                .arg(printable(location)));
        finishTransfer();
        return;
    }
    requestOk = false;
    transfer = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
    // Only the final answer's body is the transfer's; the limit holds for it alone.
    responseData.clear();
    bytesReceived = 0;
    if (toFile) {
        // The redirect answer's own body must never reach the destination.
        delete tempFile;
        tempFile = nullptr;
        if (!openTempFile()) {
            endRequestLater(QStringLiteral("cInternet: no temporary file for the redirect"));
            return;
        }
    }
    sendGet(target);
}

/*
 * Runs an HTTP server on the loopback address in a thread of its own, which records requests and
 * answers them from scripts. Incoming bytes collect in a buffer per connection; pump() cuts out
 * one request, the owner records it and picks the answer, play() sends it, and the end of a kept
 * connection's answer calls pump() again. Scripts, recorded requests and the connection count are
 * shared with the test's thread under m_mutex, while sockets and their state belong to the server
 * thread. Construction blocks until the port is known, and destruction blocks until the sockets
 * are closed and the thread has ended.
 */
#include "ServiceDouble.h"

#include "core/AppConfig.h"
#include "store/CBlowFish.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>

namespace velmora::test
{

namespace
{

// Checked only while the blank line after the headers is still awaited; it puts no limit on a
// body.
constexpr int kMaxHeaderBytes = 64 * 1024;

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Gives the name of the first element even if the document breaks off later, and an empty string
// if parsing fails before any element.
QString rootElementOf(const QByteArray &document)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name().toString();
    }
    return QString();
}

QByteArray withoutQuery(const QByteArray &path)
{
    const int q = path.indexOf('?');
    return q < 0 ? path : path.left(q);
}

} // namespace

// A POST to this path, with or without a query, is deciphered and matched by its root element;
// other requests are matched by path.
const QByteArray ServiceDouble::interfacePath = "/interfaces/player_interface";

// --- requests and answers --------------------------------------------------------------------

QByteArray ServiceRequest::header(const QByteArray &name) const
{
    // The first header of that name wins. A missing header and an empty one both give an empty
    // result; hasHeader() tells them apart.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

bool ServiceRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

ServiceAnswer ServiceAnswer::xml(const QByteArray &document)
{
    return plain(ServiceDouble::encipher(document), "text/html");
}

ServiceAnswer ServiceAnswer::emptyBody()
{
    return plain(QByteArray(), "text/html");
}

ServiceAnswer ServiceAnswer::garbage()
{
    // The explicit size keeps the zero byte in the middle, where a C string would end, and leaves
    // out the literal's terminator.
    static const char bytes[] = "\x01\xfe<not base64> %%% \x00\x7f tail";
    return plain(QByteArray(bytes, sizeof(bytes) - 1), "text/html");
}

// The cut is made before enciphering, so the transfer is complete and decodes properly, but to a
// document that breaks off.
ServiceAnswer ServiceAnswer::cutXml(const QByteArray &document, int keepBytes)
{
    return xml(document.left(keepBytes));
}

ServiceAnswer ServiceAnswer::bytesBeforeDeclaration(
    const QByteArray &document, const QByteArray &junk)
{
    // The junk is enciphered together with the document, so a client meets it only after
    // deciphering.
    return xml(junk + document);
}

ServiceAnswer ServiceAnswer::serverError(const QByteArray &body)
{
    ServiceAnswer a = plain(body, "text/html", 500);
    return a;
}

ServiceAnswer ServiceAnswer::closedMidAnswer(const QByteArray &document, bool withContentLength)
{
    ServiceAnswer a = xml(document);
    // Half of the encoded body is sent: 12 of 24 characters. With Content-Length the client is
    // told 24 and can notice the loss; without it, the close looks like the normal end of the
    // body.
    a.cutAfter(a.body.size() / 2);
    if (!withContentLength)
        a.withoutContentLength();
    return a;
}

ServiceAnswer ServiceAnswer::noAnswer()
{
    ServiceAnswer a;
    a.silent = true;
    return a;
}

ServiceAnswer ServiceAnswer::plain(
    const QByteArray &body, const QByteArray &contentType, int status)
{
    ServiceAnswer a;
    a.status = status;
    a.reason = reasonFor(status);
    a.body = body;
    a.headers.append({"Content-Type", contentType});
    return a;
}

ServiceAnswer ServiceAnswer::sized(qint64 bytes)
{
    // Each 64th byte is a letter and the rest is filler: offset 0 holds A, 64 holds B, and 1664
    // holds A again. A lost or shifted block therefore changes the content even when the length
    // matches.
    QByteArray body(bytes, 'v');
    for (qint64 i = 0; i < bytes; i += 64)
        body[i] = char('A' + (i / 64) % 26);
    return plain(body);
}

ServiceAnswer ServiceAnswer::withStatus(int status, const QByteArray &body)
{
    return plain(body, "text/html", status);
}

ServiceAnswer ServiceAnswer::redirect(const QByteArray &location, int status)
{
    ServiceAnswer a = plain("moved", "text/html", status);
    a.headers.append({"Location", location});
    return a;
}

ServiceAnswer &ServiceAnswer::withCode(int code)
{
    status = code;
    reason = reasonFor(code);
    return *this;
}

ServiceAnswer &ServiceAnswer::delayed(int ms)
{
    delayMs = ms;
    return *this;
}

ServiceAnswer &ServiceAnswer::trickled(int bytesPerChunk, int intervalMs)
{
    trickleBytes = bytesPerChunk;
    trickleIntervalMs = intervalMs;
    return *this;
}

ServiceAnswer &ServiceAnswer::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

ServiceAnswer &ServiceAnswer::withoutContentLength()
{
    contentLength = false;
    return *this;
}

// Zero sends the headers and no body; a negative value means no cut. Any cut also closes the
// connection.
ServiceAnswer &ServiceAnswer::cutAfter(qint64 bodyBytes)
{
    closeAfterBytes = bodyBytes;
    return *this;
}

ServiceAnswer &ServiceAnswer::closingConnection()
{
    closeConnection = true;
    return *this;
}

// The body is the piece that gets repeated, so it must not be empty: sendEndless() hangs up on an
// empty one. Unchunked, the answer carries no length at all.
ServiceAnswer &ServiceAnswer::endlessly(bool chunkedEncoding)
{
    endless = true;
    chunked = chunkedEncoding;
    if (!chunked)
        contentLength = false;
    return *this;
}

ServiceAnswer &ServiceAnswer::inChunks()
{
    chunked = true;
    return *this;
}

// --- the server thread -----------------------------------------------------------------------

// Lives in the double's thread: accepts connections, reads requests, plays the answers.
class ServiceDoubleWorker : public QObject
{
public:
    explicit ServiceDoubleWorker(ServiceDouble *owner)
        : m_owner(owner)
    {
    }

    // Has to run in the worker's thread, because the server and its sockets belong to the thread
    // that creates them. Port 0 lets the system pick a free port; a result of 0 means that
    // listening failed.
    quint16 start()
    {
        m_server = new QTcpServer(this);
        QObject::connect(
            m_server, &QTcpServer::newConnection, this, [this] { acceptConnections(); });
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        return m_server->serverPort();
    }

    void stop()
    {
        if (m_server)
            m_server->close();
        // A separate list, since deleting a socket changes the worker's children. abort() can run
        // the disconnected handler, which queues a deleteLater(); Qt drops that event when the
        // socket is deleted here.
        const auto sockets = findChildren<QTcpSocket *>();
        for (QTcpSocket *s : sockets) {
            s->abort();
            delete s;
        }
        m_connections.clear();
    }

private:
    // busy is set from the moment a request is taken until its answer is written. Requests that
    // arrive meanwhile wait in buffer, so answers keep the order of the requests. served gives
    // each request its index, starting at 0.
    struct Connection {
        int id = 0;
        int served = 0;
        bool busy = false;
        QByteArray buffer;
    };

    void acceptConnections()
    {
        // One newConnection signal may stand for several waiting sockets, so take them until none
        // is left.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            Connection &c = m_connections[socket];
            c.id = m_owner->nextConnectionId();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                auto it = m_connections.find(socket);
                if (it == m_connections.end())
                    return;
                it->buffer += socket->readAll();
                pump(socket);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Dropping the entry first makes later lookups for this socket fail, which ends
                // their work. The socket is deleted later because its own signal is still being
                // delivered.
                m_connections.remove(socket);
                socket->deleteLater();
            });
            // Bytes that came in before the handlers were connected may not raise readyRead again,
            // so they are fetched here.
            if (socket->bytesAvailable() > 0) {
                c.buffer += socket->readAll();
                pump(socket);
            }
        }
    }

    // Takes the next whole request off the connection's buffer, if one is there and the
    // connection is not still answering the previous one.
    void pump(QTcpSocket *socket)
    {
        auto it = m_connections.find(socket);
        if (it == m_connections.end() || it->busy)
            return;
        Connection &c = *it;
        const int headerEnd = c.buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (c.buffer.size() > kMaxHeaderBytes)
                refuse(socket, 400);
            return;
        }
        const QList<QByteArray> lines = c.buffer.left(headerEnd).split('\n');
        // Lines are split at the newline, and trimming removes the carriage return left at the
        // end.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            refuse(socket, 400);
            return;
        }
        ServiceRequest request;
        request.connection = c.id;
        request.indexOnConnection = c.served;
        request.method = requestLine[0];
        request.target = requestLine[1];
        qint64 length = 0;
        // HTTP/1.1 keeps the connection unless told otherwise, HTTP/1.0 closes it. A Connection
        // header below overrides this, but only if its whole value is close or keep-alive; a list
        // such as "keep-alive, TE" leaves the default.
        bool keepAlive = requestLine[2] == "HTTP/1.1";
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                bool ok = false;
                length = value.toLongLong(&ok);
                if (!ok || length < 0) {
                    refuse(socket, 400);
                    return;
                }
            } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
                // Only Content-Length tells where a request body ends here, so an encoded body is
                // turned down.
                refuse(socket, 501);
                return;
            } else if (name.compare("Connection", Qt::CaseInsensitive) == 0 ||
                name.compare("Proxy-Connection", Qt::CaseInsensitive) == 0) {
                if (value.compare("close", Qt::CaseInsensitive) == 0)
                    keepAlive = false;
                else if (value.compare("keep-alive", Qt::CaseInsensitive) == 0)
                    keepAlive = true;
            }
        }
        // With the headers ending at 100 and a length of 20, 124 bytes are needed, 4 of them for
        // the blank line. Nothing has been removed yet, so the next readyRead parses the headers
        // again from the start.
        if (c.buffer.size() < headerEnd + 4 + length)
            return; // the body is still on its way
        request.body = c.buffer.mid(headerEnd + 4, length);
        // Removes this request only; the start of a following one stays in the buffer for the next
        // pump().
        c.buffer.remove(0, headerEnd + 4 + length);
        ++c.served;

        request.path = request.target;
        if (request.isAbsoluteForm()) {
            const int slash = request.target.indexOf('/', int(qstrlen("http://")));
            request.path = slash < 0 ? QByteArray("/") : request.target.mid(slash);
        }
        if (request.method == "POST" &&
            withoutQuery(request.path) == ServiceDouble::interfacePath) {
            // A body that cannot be deciphered leaves document and root empty. The request is
            // still recorded and is then looked up under the empty root.
            request.document = ServiceDouble::decipher(request.body);
            if (!request.document.isEmpty())
                request.root = rootElementOf(request.document);
        }
        // Recorded before the answer is chosen, so a script that calls requests() finds the
        // current request there, and silent answers count too.
        m_owner->record(request);
        ServiceAnswer answer = m_owner->answerFor(request);
        if (request.method == "HEAD")
            answer.body.clear();
        c.busy = true;
        play(socket, answer, keepAlive && !answer.closeConnection);
    }

    // Refused requests are not recorded. Setting busy keeps the remaining bytes from being parsed
    // as another request before the connection closes.
    void refuse(QTcpSocket *socket, int status)
    {
        auto it = m_connections.find(socket);
        if (it != m_connections.end())
            it->busy = true;
        ServiceAnswer a = ServiceAnswer::withStatus(status, reasonFor(status));
        play(socket, a, false);
    }

    void play(QTcpSocket *socket, const ServiceAnswer &answer, bool keepAlive)
    {
        if (answer.silent)
            return; // the connection stays busy: nothing more is ever answered on it
        QPointer<QTcpSocket> guard(socket);
        // The socket is the timer's context, so nothing runs once it is deleted. Even a delay of 0
        // goes through the event loop, so a row of waiting requests does not nest pump() calls.
        QTimer::singleShot(answer.delayMs, socket, [this, guard, answer, keepAlive] {
            if (!guard)
                return;
            // Without a length or chunks, closing is the only mark for the end of the body. Cut
            // and endless answers have no regular end, so they close as well.
            const bool closes = !keepAlive || (!answer.contentLength && !answer.chunked) ||
                answer.closeAfterBytes >= 0 || answer.endless;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                (answer.reason.isEmpty() ? reasonFor(answer.status) : answer.reason) + "\r\n";
            for (const auto &h : answer.headers)
                head += h.first + ": " + h.second + "\r\n";
            // Chunked encoding and Content-Length exclude each other, and chunked wins when both
            // are set.
            if (answer.chunked)
                head += "Transfer-Encoding: chunked\r\n";
            else if (answer.contentLength && !answer.endless)
                head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            head += closes ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
            head += "\r\n";
            guard->write(head);
            if (answer.endless) {
                sendEndless(guard, answer);
                return;
            }
            // A cut beyond the end is limited to the body: cutAfter(1000) on 300 bytes sends all
            // 300 and still closes.
            const qint64 total = answer.closeAfterBytes >= 0
                ? qMin<qint64>(answer.closeAfterBytes, answer.body.size())
                : answer.body.size();
            sendBody(guard, answer, 0, total, closes);
        });
    }

    void sendBody(QPointer<QTcpSocket> socket, const ServiceAnswer &answer, qint64 offset,
        qint64 total, bool closes)
    {
        if (!socket)
            return;
        // Without trickling the whole rest goes at once. A body of 10 bytes trickled by 4 is sent
        // as 4, 4 and 2, with one timer between each two pieces.
        const qint64 chunk = answer.trickleBytes > 0 ? answer.trickleBytes : total - offset;
        const qint64 n = qMin(chunk, total - offset);
        if (n > 0)
            writeBody(socket, answer, answer.body.constData() + offset, n);
        offset += n;
        // The closing zero chunk is left out of a cut answer, so the client can see that the body
        // is incomplete.
        if (offset >= total && answer.chunked && answer.closeAfterBytes < 0)
            socket->write("0\r\n\r\n");
        if (offset < total) {
            QTimer::singleShot(answer.trickleIntervalMs, socket.data(),
                [this, socket, answer, offset, total, closes] {
                    sendBody(socket, answer, offset, total, closes);
                });
            return;
        }
        // disconnectFromHost() first lets the socket write what is still queued; abort() would
        // discard it.
        if (closes) {
            socket->disconnectFromHost();
            return;
        }
        // A request that arrived during the answer is already in the buffer and raises no further
        // signal, so pump() has to be called once busy is cleared.
        auto it = m_connections.find(socket.data());
        if (it != m_connections.end())
            it->busy = false;
        pump(socket.data());
    }

    void writeBody(QTcpSocket *socket, const ServiceAnswer &answer, const char *data, qint64 n)
    {
        // The chunk size is written in hexadecimal: 26 bytes are announced as 1a.
        if (answer.chunked)
            socket->write(QByteArray::number(n, 16) + "\r\n");
        socket->write(data, n);
        if (answer.chunked)
            socket->write("\r\n");
        // Counts body bytes without chunk framing, when they are queued in the socket rather than
        // when the client has them.
        m_owner->m_bodyBytesSent += n;
    }

    // Keeps a little of the endless body waiting in the socket until the client goes.
    void sendEndless(QPointer<QTcpSocket> socket, const ServiceAnswer &answer)
    {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        // Without chunks, an empty piece would not raise bytesToWrite(), and the loop below would
        // never end.
        if (answer.body.isEmpty()) {
            socket->disconnectFromHost();
            return;
        }
        // Refilling only up to 256 KiB, plus at most one piece, bounds the memory used when the
        // client reads slowly.
        while (socket->bytesToWrite() < 256 * 1024)
            writeBody(socket, answer, answer.body.constData(), answer.body.size());
        // A pause of at least 1 ms returns to the event loop, which does the sending and notices
        // the client leaving.
        QTimer::singleShot(qMax(1, answer.trickleIntervalMs), socket.data(),
            [this, socket, answer] { sendEndless(socket, answer); });
    }

    ServiceDouble *m_owner;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, Connection> m_connections;
};

// --- the double --------------------------------------------------------------------------------

ServiceDouble::ServiceDouble()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("ServiceDouble"));
    // Created without a parent, because moveToThread() refuses an object that has one.
    m_worker = new ServiceDoubleWorker(this);
    m_worker->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    quint16 port = 0;
    // The thread must already be running, or this call would wait for ever. Blocking also keeps
    // port alive while the lambda writes to it.
    QMetaObject::invokeMethod(
        m_worker, [this, &port] { port = m_worker->start(); }, Qt::BlockingQueuedConnection);
    m_port = port;
    if (!m_port)
        qWarning("ServiceDouble: cannot listen on 127.0.0.1");
}

ServiceDouble::~ServiceDouble()
{
    // The sockets are closed in their own thread while its event loop still runs. Then the loop
    // ends, which deletes the worker, and wait() returns only after that.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->stop(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QString ServiceDouble::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path;
}

void ServiceDouble::onRequest(const QString &root, const ServiceAnswer &answer)
{
    onRequest(root, QList<ServiceAnswer> {answer});
}

// Replaces whatever was set for this root, be it answers or a script. Answers are used up in order
// and the last one repeats; an empty list ends in a 404.
void ServiceDouble::onRequest(const QString &root, const QList<ServiceAnswer> &answers)
{
    QMutexLocker lock(&m_mutex);
    m_byRoot[root] = Entry {answers, Script()};
}

void ServiceDouble::onRequest(const QString &root, const Script &script)
{
    QMutexLocker lock(&m_mutex);
    m_byRoot[root] = Entry {{}, script};
}

void ServiceDouble::onPath(const QByteArray &path, const ServiceAnswer &answer)
{
    onPath(path, QList<ServiceAnswer> {answer});
}

void ServiceDouble::onPath(const QByteArray &path, const QList<ServiceAnswer> &answers)
{
    QMutexLocker lock(&m_mutex);
    m_byPath[path] = Entry {answers, Script()};
}

void ServiceDouble::onPath(const QByteArray &path, const Script &script)
{
    QMutexLocker lock(&m_mutex);
    m_byPath[path] = Entry {{}, script};
}

void ServiceDouble::redirectChain(
    const QByteArray &firstPath, int hops, const ServiceAnswer &last, RedirectForm form, int status)
{
    // Two hops from "/r" lead from "/r" to "/r/1" and on to "/r/2", which gives the last answer.
    // With no hops the first path gives it directly. onPath() takes the mutex each time, so it
    // must not be held here.
    QByteArray from = firstPath;
    for (int i = 1; i <= hops; ++i) {
        const QByteArray to = firstPath + '/' + QByteArray::number(i);
        QByteArray location;
        switch (form) {
        case RedirectForm::Absolute:
            location = url(QString::fromLatin1(to)).toLatin1();
            break;
        case RedirectForm::RootRelative:
            location = to;
            break;
        case RedirectForm::Relative:
            // Resolved against the current path: from "/r" the name "r/1", from "/r/1" the name
            // "2".
            location = i == 1 ? firstPath.mid(firstPath.lastIndexOf('/') + 1) + "/1"
                              : QByteArray::number(i);
            break;
        }
        onPath(from, ServiceAnswer::redirect(location, status));
        from = to;
    }
    onPath(from, last);
}

void ServiceDouble::requireProxyCredentials(const QString &user, const QString &password)
{
    QMutexLocker lock(&m_mutex);
    // An empty user switches the check off. User "u" with password "p" makes the expected header
    // value "Basic dTpw".
    m_proxyCredentials = user.isEmpty()
        ? QByteArray()
        : "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

void ServiceDouble::clearScripts()
{
    QMutexLocker lock(&m_mutex);
    m_byRoot.clear();
    m_byPath.clear();
    m_proxyCredentials.clear();
}

QList<ServiceRequest> ServiceDouble::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<ServiceRequest> ServiceDouble::requests(const QString &root) const
{
    QMutexLocker lock(&m_mutex);
    QList<ServiceRequest> out;
    for (const ServiceRequest &r : m_requests) {
        if (r.root == root)
            out.append(r);
    }
    return out;
}

// A path without a query finds requests with any query; a path that includes one finds exact
// matches only.
QList<ServiceRequest> ServiceDouble::requestsForPath(const QByteArray &path) const
{
    QMutexLocker lock(&m_mutex);
    QList<ServiceRequest> out;
    for (const ServiceRequest &r : m_requests) {
        if (r.path == path || withoutQuery(r.path) == path)
            out.append(r);
    }
    return out;
}

int ServiceDouble::requestCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.size();
}

int ServiceDouble::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

qint64 ServiceDouble::bodyBytesSent() const
{
    return m_bodyBytesSent.load();
}

// Connection count and sent bytes are kept, so tests that clear the record have to compare
// differences of those.
void ServiceDouble::clearRecord()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

// Counts everything since the last clearRecord(), not just new requests. Reaching n means that
// they were recorded, not that their answers have arrived.
bool ServiceDouble::waitForRequests(int n, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (requestCount() < n) {
        if (deadline.hasExpired())
            return false;
        // Lets client code in the calling thread run, since the awaited requests may come from
        // there.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

QByteArray ServiceDouble::encipher(const QByteArray &document)
{
    const QByteArray key = AppConfig::instance().cipherKey();
    QByteArray buffer = document;
    // Fills up to the 8-byte blocks of the cipher: 10 bytes get 6 zeros, 16 get none. The
    // resulting 16 bytes become 24 Base64 characters. An empty document skips the cipher and stays
    // empty.
    buffer.append(QByteArray((8 - buffer.size() % 8) % 8, '\0'));
    if (!buffer.isEmpty()) {
        CBlowFish cipher(reinterpret_cast<const unsigned char *>(key.constData()),
            static_cast<unsigned long>(key.size()));
        auto *data = reinterpret_cast<unsigned char *>(buffer.data());
        cipher.Encrypt(data, data, static_cast<unsigned long>(buffer.size()), CBlowFish::ECB);
    }
    return buffer.toBase64();
}

QByteArray ServiceDouble::decipher(const QByteArray &body)
{
    // Any foreign character makes decoding fail, where the default would skip it. The size check
    // then rejects data that is not made of whole blocks.
    const auto decoded = QByteArray::fromBase64Encoding(
        body, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 8 != 0)
        return QByteArray();
    QByteArray buffer = decoded.decoded;
    const QByteArray key = AppConfig::instance().cipherKey();
    CBlowFish cipher(reinterpret_cast<const unsigned char *>(key.constData()),
        static_cast<unsigned long>(key.size()));
    auto *data = reinterpret_cast<unsigned char *>(buffer.data());
    cipher.Decrypt(data, data, static_cast<unsigned long>(buffer.size()), CBlowFish::ECB);
    // Removes the zero padding; a text that filled its last block has none and stays as it is.
    const int zero = buffer.indexOf('\0');
    if (zero >= 0)
        buffer.truncate(zero);
    // A wrong key still yields bytes, so the XML declaration at the very start serves as the proof
    // of success.
    return buffer.startsWith("<?xml") ? buffer : QByteArray();
}

int ServiceDouble::nextConnectionId()
{
    QMutexLocker lock(&m_mutex);
    return ++m_connections;
}

void ServiceDouble::record(const ServiceRequest &request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

// The caller holds m_mutex. Answers A and B give A, then B for each later request. found tells an
// empty list from a real answer, as both return an object.
ServiceAnswer ServiceDouble::takeAnswer(Entry &entry, const ServiceRequest &, bool *found)
{
    *found = !entry.answers.isEmpty();
    if (entry.answers.isEmpty())
        return ServiceAnswer();
    if (entry.answers.size() > 1)
        return entry.answers.takeFirst();
    return entry.answers.first();
}

ServiceAnswer ServiceDouble::answerFor(const ServiceRequest &request)
{
    // Copied under the lock, so the call below still works if the entry is replaced or cleared in
    // the meantime.
    Script script;
    {
        QMutexLocker lock(&m_mutex);
        // Only requests with a full URL as target, the form sent to a proxy, need the credentials.
        // A 407 comes before the lookup, so it uses up no scripted answer.
        if (!m_proxyCredentials.isEmpty() && request.isAbsoluteForm() &&
            request.header("Proxy-Authorization") != m_proxyCredentials) {
            return ServiceAnswer::withStatus(407, "proxy credentials needed")
                .withHeader("Proxy-Authenticate", "Basic realm=\"velmora-test\"");
        }
        Entry *entry = nullptr;
        if (withoutQuery(request.path) == interfacePath && request.method == "POST") {
            auto it = m_byRoot.find(request.root);
            if (it != m_byRoot.end())
                entry = &it.value();
        } else {
            // The exact path is tried first, so an entry for "/a?x=1" goes before one for "/a",
            // which serves all other queries.
            auto it = m_byPath.find(request.path);
            if (it == m_byPath.end())
                it = m_byPath.find(withoutQuery(request.path));
            if (it != m_byPath.end())
                entry = &it.value();
        }
        if (entry) {
            if (entry->script) {
                script = entry->script;
            } else {
                bool found = false;
                ServiceAnswer a = takeAnswer(*entry, request, &found);
                if (found)
                    return a;
            }
        }
    }
    if (script)
        return script(request); // outside the lock: a script may use the double itself
    // Reached when no entry matches or its answer list is empty.
    return ServiceAnswer::withStatus(404, "not scripted");
}

} // namespace velmora::test

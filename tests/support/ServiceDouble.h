#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>

class QThread;

namespace velmora::test
{

class ServiceDoubleWorker;

// One HTTP request as the double received it.
struct ServiceRequest {
    int connection = 0; // serial number of the TCP connection it came on, from 1
    int indexOnConnection = 0; // 0 for the first request of that connection (keep-alive shows)
    QByteArray method; // "GET", "POST", ...
    QByteArray target; // the request target exactly as sent: "/p?q" or "http://h:1/p?q"
    QByteArray path; // path and query of the target, "/p?q", also for the absolute form
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; // the body as received (never form-decoded)
    // Posts to the interface path: the deciphered document (zero padding cut off) and the name of
    // its root element. Both empty when the body did not decipher into XML.
    QByteArray document;
    QString root;

    bool isAbsoluteForm() const { return target.startsWith("http://"); }
    // The value of a header field, names compared without regard to case; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// What the double sends back for one request. Build it with the static helpers and refine it
// with the chained modifiers:
//   ServiceAnswer::xml("<?xml version=\"1.0\"?><UpdateDBResp>...</UpdateDBResp>").delayed(200)
struct ServiceAnswer {
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; // sent as it stands (xml() enciphers when it builds the answer)
    bool contentLength = true; // false: no Content-Length; the body ends when the connection closes
    int delayMs = 0; // wait this long before the status line
    int trickleBytes = 0; // >0: send the body in chunks of this size ...
    int trickleIntervalMs = 0; // ... with this pause between them
    qint64 closeAfterBytes = -1; // >=0: close the connection after this many body bytes
    bool silent = false; // read the request, never answer, keep the connection open
    bool closeConnection = false; // close the connection after this answer
    bool endless = false; // repeat the body until the client goes (see endlessly())
    bool chunked = false; // send the body in chunked transfer encoding

    // The service's own form: the document zero-padded, enciphered with the program key (ECB) and
    // Base64-encoded. Needs the installation settings loaded (AppConfig).
    static ServiceAnswer xml(const QByteArray &document);
    // An answer of the service that is not what a client expects.
    static ServiceAnswer emptyBody();
    static ServiceAnswer garbage(); // not Base64, not XML
    static ServiceAnswer cutXml(const QByteArray &document, int keepBytes); // first bytes only
    static ServiceAnswer bytesBeforeDeclaration(
        const QByteArray &document, const QByteArray &junk = "junk");
    static ServiceAnswer serverError(const QByteArray &body = "Internal Server Error");
    // The enciphered document, but the connection closes after half of it; with or without a
    // Content-Length that announced the whole.
    static ServiceAnswer closedMidAnswer(const QByteArray &document, bool withContentLength);
    static ServiceAnswer noAnswer();

    // Plain HTTP answers (downloads, redirects, probes).
    static ServiceAnswer plain(const QByteArray &body,
        const QByteArray &contentType = "application/octet-stream", int status = 200);
    static ServiceAnswer sized(qint64 bytes); // a body of exactly this many bytes
    static ServiceAnswer withStatus(int status, const QByteArray &body = QByteArray());
    static ServiceAnswer redirect(const QByteArray &location, int status = 302);

    ServiceAnswer &withCode(int status);
    ServiceAnswer &delayed(int ms);
    ServiceAnswer &trickled(int bytesPerChunk, int intervalMs);
    ServiceAnswer &withHeader(const QByteArray &name, const QByteArray &value);
    ServiceAnswer &withoutContentLength();
    ServiceAnswer &cutAfter(qint64 bodyBytes);
    ServiceAnswer &closingConnection();
    // The body repeated without end, as fast as the client takes it (the double never holds
    // more than a little of it unsent), in chunked encoding or without a Content-Length; the
    // connection closes when the client goes.
    ServiceAnswer &endlessly(bool chunkedEncoding = true);
    // The body in chunked transfer encoding, of `trickleBytes` (or the whole body) per chunk.
    ServiceAnswer &inChunks();
};

// A stand-in for the service's web server on 127.0.0.1 (ephemeral port) that speaks real HTTP/1.1:
// keep-alive, several connections at once, bodies read by Content-Length, origin-form and
// absolute-form targets (so it can stand in for an HTTP proxy too). It runs in a thread of its own
// and stops, closing every connection, when the object is destroyed.
//
// Posts to "/interfaces/player_interface" are deciphered with the program's cipher and key (load
// AppConfig first) and answered by the script of their root element; every other request by the
// script of its path (with the query first, then without it). Unscripted requests get a 404.
// Every request is recorded. Adding a request type to a test is one line:
//
//   service.onRequest("UpdateListen", ServiceAnswer::xml(answerDocument));
//
// Scripts: a single answer is repeated for every request; a list is answered in turn, its last
// entry repeated; a function is called (in the double's thread) with the request and returns the
// answer. Scripts may be changed while requests arrive; every member is safe from any thread.
class ServiceDouble
{
public:
    using Script = std::function<ServiceAnswer(const ServiceRequest &)>;
    enum class RedirectForm { Absolute, RootRelative, Relative };

    static const QByteArray interfacePath; // "/interfaces/player_interface"

    ServiceDouble();
    ~ServiceDouble();
    ServiceDouble(const ServiceDouble &) = delete;
    ServiceDouble &operator=(const ServiceDouble &) = delete;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString &path = QString()) const;

    // Answers for enciphered requests, keyed by the request document's root element.
    void onRequest(const QString &root, const ServiceAnswer &answer);
    void onRequest(const QString &root, const QList<ServiceAnswer> &answers);
    void onRequest(const QString &root, const Script &script);
    // Answers for every other request, keyed by path ("/a/b" or "/a/b?x=1").
    void onPath(const QByteArray &path, const ServiceAnswer &answer);
    void onPath(const QByteArray &path, const QList<ServiceAnswer> &answers);
    void onPath(const QByteArray &path, const Script &script);
    // A chain of `hops` redirects starting at `firstPath` ("/r" -> "/r/1" -> ... -> "/r/<hops>"),
    // the last path answering `last`. Each redirect names its target in the given form.
    void redirectChain(const QByteArray &firstPath, int hops, const ServiceAnswer &last,
        RedirectForm form = RedirectForm::Absolute, int status = 302);
    // Acting as a proxy: answer 407 with a Basic challenge unless the request carries these
    // credentials in Proxy-Authorization. Empty user: no check.
    void requireProxyCredentials(const QString &user, const QString &password);
    void clearScripts();

    // What arrived so far.
    QList<ServiceRequest> requests() const;
    QList<ServiceRequest> requests(const QString &root) const;
    QList<ServiceRequest> requestsForPath(const QByteArray &path) const;
    int requestCount() const;
    int connectionCount() const;
    // Body bytes written to the connections so far, all answers together.
    qint64 bodyBytesSent() const;
    void clearRecord();
    // Lets the calling thread's events run until n requests have arrived; false on time-out.
    bool waitForRequests(int n, int timeoutMs = 5000) const;

    // The envelope, as the service reads and writes it.
    static QByteArray encipher(const QByteArray &document);
    // The deciphered bytes with the zero padding cut off; empty when the body is not the
    // envelope of an XML document.
    static QByteArray decipher(const QByteArray &body);

private:
    friend class ServiceDoubleWorker;
    struct Entry {
        QList<ServiceAnswer> answers;
        Script script;
    };
    ServiceAnswer answerFor(const ServiceRequest &request);
    void record(const ServiceRequest &request);
    int nextConnectionId();
    static ServiceAnswer takeAnswer(Entry &entry, const ServiceRequest &request, bool *found);

    QThread *m_thread = nullptr;
    ServiceDoubleWorker *m_worker = nullptr;
    quint16 m_port = 0;

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_byRoot;
    QHash<QByteArray, Entry> m_byPath;
    QList<ServiceRequest> m_requests;
    int m_connections = 0;
    QByteArray m_proxyCredentials;
    std::atomic<qint64> m_bodyBytesSent {0};
};

} // namespace velmora::test

// Answers go into data-driven test tables.
Q_DECLARE_METATYPE(velmora::test::ServiceAnswer)
Q_DECLARE_METATYPE(velmora::test::ServiceDouble::RedirectForm)

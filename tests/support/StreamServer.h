#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QUrl>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace velmora::test
{

// An in-process HTTP server on 127.0.0.1 (ephemeral port) that serves audio streams and the
// ways stations misbehave. It runs on threads of its own, so a test may block its own thread
// in a reader's open phase while the server answers. Every connection ends by itself (at the
// latest after Response::maxMs), and the server stops when destroyed or after `lifetimeMs`.
//
//   StreamServer server;
//   server.setRoute("/live.mp3", StreamServer::Response::audio(mp3.bytes));
//   reader.OpenURL(server.url("/live.mp3").toEncoded(), 1);
//
// Paths not set answer 404. A request through the server as an HTTP proxy names the whole
// address ("http://www.host/list") as its path.
// A connection's thread is joined as soon as it ends (its end wakes the accepting thread), so a
// long run keeps only the threads of the connections still open.
class StreamServer
{
public:
    struct Response {
        int status = 200; // 0: accept the request and send nothing at all
        bool icy = false; // answer "ICY 200 OK" instead of "HTTP/1.0 200 OK"
        QByteArray location; // Location header (for 3xx)
        QByteArray contentType = "audio/mpeg";
        QByteArray body;
        bool endless = false; // repeat the body until maxMs
        int chunkBytes = 4096; // the body goes out in chunks of this size ...
        int intervalMs = 0; // ... with this pause after each chunk
        double bytesPerSecond = 0; // > 0: real-time pace (overrides intervalMs)
        qint64 stallAfter = -1; // after this many body bytes send nothing more (until maxMs)
        qint64 closeAfter = -1; // after this many body bytes close the connection
        int maxMs = 20000; // the longest a connection lives
        bool keepSent = true; // false: lastSent() stays empty (long runs would hoard it)
        // > 0: announce "icy-metaint" and put a metadata block (icyTitle) after every this many
        // body bytes, as servers do that send metadata unasked; lastSent() keeps the audio only.
        int icyMetaInt = 0;
        QByteArray icyTitle = "Loopback Song";
        bool chunked = false; // answer HTTP/1.1 in chunked transfer encoding, a chunk per send

        static Response audio(const QByteArray &body, const QByteArray &type = "audio/mpeg")
        {
            Response r;
            r.body = body;
            r.contentType = type;
            return r;
        }
        static Response redirect(const QByteArray &location, int status = 302)
        {
            Response r;
            r.status = status;
            r.location = location;
            return r;
        }
        static Response page(
            int status, const QByteArray &body, const QByteArray &type = "text/html")
        {
            Response r;
            r.status = status;
            r.body = body;
            r.contentType = type;
            return r;
        }
        // `pattern` repeated without end (until maxMs), chunked or closed-ended, nothing kept.
        static Response endlessBody(
            const QByteArray &pattern, bool chunked, const QByteArray &type = "text/plain")
        {
            Response r;
            r.body = pattern;
            r.contentType = type;
            r.endless = true;
            r.chunked = chunked;
            r.keepSent = false;
            r.chunkBytes = 64 * 1024;
            return r;
        }
    };

    explicit StreamServer(int lifetimeMs = 120000);
    ~StreamServer();

    bool isListening() const { return m_listen >= 0; }
    quint16 port() const { return m_port; }
    QUrl url(const QByteArray &path) const;

    void setRoute(const QByteArray &path, const Response &response);
    // Requests seen for `path` so far.
    int requestCount(const QByteArray &path) const;
    // Body bytes actually sent on the most recent connection for `path`.
    QByteArray lastSent(const QByteArray &path) const;
    // Body bytes sent for `path` so far, every connection together, also when none are kept.
    qint64 bytesSent(const QByteArray &path) const;
    // Stops accepting and ends every open connection.
    void stop();
    // The source of `path` goes away for `downMs`: its open connections end at once, and every
    // request for it meanwhile is answered with `status` (0: the connection is closed without
    // an answer, as a server that restarts does). Afterwards it serves as before.
    void takeDown(const QByteArray &path, int downMs, int status = 404);
    // Whether `path` is down now (takeDown()).
    bool isDown(const QByteArray &path) const;
    // Threads of connections not yet joined (the open ones, and any that ended moments ago).
    int connectionThreads() const;
    // Waits until at most `count` connection threads are left unjoined; false after `timeoutMs`.
    bool waitForConnectionThreads(int count, int timeoutMs) const;

private:
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void acceptLoop(int lifetimeMs);
    void serve(int socket);
    // Joins the threads of the connections that ended.
    void joinFinished();
    // Wakes the accepting thread out of its poll.
    void wake();

    int m_listen = -1;
    int m_wake[2] = {-1, -1}; // a pipe: a byte written wakes the accepting thread
    quint16 m_port = 0;
    std::atomic<bool> m_stopping {false};
    std::thread m_acceptThread;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_joined; // signalled after connection threads were joined
    QHash<QByteArray, Response> m_routes;
    QHash<QByteArray, int> m_counts;
    QHash<QByteArray, QByteArray> m_sent;
    QHash<QByteArray, qint64> m_sentBytes;
    std::vector<Connection> m_connections;
    // takeDown(): until when (ms of m_clock) and with which answer; the generation ends the
    // connections that were open when it was taken down.
    struct Outage {
        qint64 untilMs = 0;
        int status = 404;
        int generation = 0;
    };
    // -1 while `path` is up, else the answer while down.
    int outageStatus(const QByteArray &path) const;
    int outageGeneration(const QByteArray &path) const;
    QHash<QByteArray, Outage> m_outages;
    QElapsedTimer m_clock;
};

} // namespace velmora::test

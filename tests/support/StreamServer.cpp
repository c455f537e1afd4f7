/*
 * Serves scripted HTTP and ICY answers on a loopback port, with pacing, stalls, early closes and
 * outages. One thread accepts connections and gives each its own thread, which reads one request,
 * looks its path up in the routes, sends the answer and closes. Routes, counters, kept bytes and
 * outages are shared under m_mutex, which is released before sending or sleeping. A finishing
 * connection thread wakes the accept loop through a pipe, and that loop joins it. stop() joins all
 * threads before it closes the descriptors they use.
 */
#include "StreamServer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace velmora::test
{

namespace
{

const char *reasonFor(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

// Sends all of `data` unless the peer goes away or the deadline passes.
bool sendAll(int socket, const char *data, qint64 size, const std::atomic<bool> &stopping,
    const QElapsedTimer &clock, int maxMs)
{
    while (size > 0) {
        if (stopping || clock.elapsed() > maxMs)
            return false;
        pollfd p {socket, POLLOUT, 0};
        // Waiting in slices of 100 ms brings the loop back to the stop flag and the deadline even
        // when the peer has stopped reading.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the test program. A short write is normal, and the loop goes on with
        // the rest.
        const ssize_t n = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Sleeps in steps of at most 20 ms so that stop() need not wait out a long pause: 50 ms becomes
// about 20, 20 and 10.
void sleepWhile(int ms, const std::atomic<bool> &stopping)
{
    QElapsedTimer t;
    t.start();
    while (!stopping && t.elapsed() < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(qMin<qint64>(20, ms - t.elapsed())));
}

} // namespace

StreamServer::StreamServer(int lifetimeMs)
{
    // Both ends are non-blocking: the accept loop drains the pipe until a read fails, and wake()
    // must not hang on a full pipe.
    if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) < 0)
        return;
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0)
        return;
    const int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname() below reads back which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0 ||
        ::listen(m_listen, 16) < 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len) < 0) {
        ::close(m_listen);
        m_listen = -1;
        return;
    }
    m_port = ntohs(addr.sin_port);
    // Outage end times are measured on this clock, so it starts before any connection can be
    // served.
    m_clock.start();
    m_acceptThread = std::thread([this, lifetimeMs] { acceptLoop(lifetimeMs); });
}

StreamServer::~StreamServer()
{
    stop();
}

void StreamServer::stop()
{
    // The flag is set before the wake-up, so the accept loop sees it as soon as its poll returns.
    // That thread is joined first because it is the one that adds connections; afterwards the list
    // can no longer grow.
    m_stopping = true;
    wake();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<Connection> connections;
    {
        // The threads are taken out under the lock but joined without it: serve() locks the same
        // mutex, and joining while holding it would deadlock.
        QMutexLocker lock(&m_mutex);
        connections.swap(m_connections);
    }
    for (Connection &c : connections)
        if (c.thread.joinable())
            c.thread.join();
    if (m_listen >= 0) {
        ::close(m_listen);
        m_listen = -1;
    }
    // The pipe is closed after the joins because connection threads write to it as their last
    // step. Setting the descriptors to -1 lets the destructor call stop() again after an explicit
    // stop().
    for (int &fd : m_wake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    m_joined.wakeAll();
}

void StreamServer::wake()
{
    if (m_wake[1] >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up; nothing is lost when this write fails.
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
    }
}

// A thread that has finished serving still counts until joinFinished() or stop() takes it off the
// list.
int StreamServer::connectionThreads() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_connections.size());
}

bool StreamServer::waitForConnectionThreads(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (int(m_connections.size()) > count) {
        // wait() releases the mutex while it sleeps, so the list can shrink meanwhile. A wake-up
        // may come with the count still too high, hence the loop; after a time-out the count is
        // checked one last time.
        if (!m_joined.wait(&m_mutex, deadline))
            return int(m_connections.size()) <= count;
    }
    return true;
}

void StreamServer::joinFinished()
{
    std::vector<Connection> finished;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (it->done->load()) {
                finished.push_back(std::move(*it));
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (finished.empty())
        return;
    // Each has returned from serve(), so joining waits at most for the thread's last steps. The
    // count drops (and waiters hear of it) only once the threads are really gone.
    for (Connection &c : finished)
        if (c.thread.joinable())
            c.thread.join();
    QMutexLocker lock(&m_mutex);
    m_joined.wakeAll();
}

QUrl StreamServer::url(const QByteArray &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QString::fromLatin1(path)));
}

void StreamServer::setRoute(const QByteArray &path, const Response &response)
{
    QMutexLocker lock(&m_mutex);
    m_routes.insert(path, response);
}

int StreamServer::requestCount(const QByteArray &path) const
{
    QMutexLocker lock(&m_mutex);
    return m_counts.value(path);
}

QByteArray StreamServer::lastSent(const QByteArray &path) const
{
    QMutexLocker lock(&m_mutex);
    // A copy of its own: the serving thread goes on appending to the kept bytes and must never
    // have to copy away a buffer the caller still shares.
    const auto kept = m_sent.constFind(path);
    return kept == m_sent.constEnd() ? QByteArray() : QByteArray(kept->constData(), kept->size());
}

void StreamServer::takeDown(const QByteArray &path, int downMs, int status)
{
    QMutexLocker lock(&m_mutex);
    // A second call replaces the end time and status of a running outage. With the clock at 1000
    // and downMs 500, requests are refused up to 1499 and the route answers again from 1500. The
    // raised generation also ends answers already being sent, even if the outage is over before
    // their next chunk.
    Outage &outage = m_outages[path];
    outage.untilMs = m_clock.elapsed() + downMs;
    outage.status = status;
    ++outage.generation;
}

bool StreamServer::isDown(const QByteArray &path) const
{
    QMutexLocker lock(&m_mutex);
    return outageStatus(path) >= 0;
}

// The caller must hold m_mutex. The result -1 means the path is up, since 0 is itself an outage
// status: close without answering.
int StreamServer::outageStatus(const QByteArray &path) const
{
    const auto it = m_outages.constFind(path);
    if (it == m_outages.constEnd() || m_clock.elapsed() >= it->untilMs)
        return -1;
    return it->status;
}

// The caller must hold m_mutex. The number is not reset when an outage ends, so serve() can notice
// one that came and went between two chunks.
int StreamServer::outageGeneration(const QByteArray &path) const
{
    return m_outages.value(path).generation;
}

qint64 StreamServer::bytesSent(const QByteArray &path) const
{
    QMutexLocker lock(&m_mutex);
    return m_sentBytes.value(path);
}

void StreamServer::acceptLoop(int lifetimeMs)
{
    QElapsedTimer life;
    life.start();
    while (!m_stopping && life.elapsed() < lifetimeMs) {
        joinFinished();
        pollfd p[2] {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // The time-out lets the loop notice the end of its lifetime and join finished threads
        // while no client connects.
        if (::poll(p, 2, 100) <= 0)
            continue;
        if (p[1].revents & POLLIN) {
            char drain[64];
            // The pipe must be emptied, or poll() would return at once on every later round and
            // the loop would spin.
            while (::read(m_wake[0], drain, sizeof drain) > 0) { }
        }
        if (!(p[0].revents & POLLIN))
            continue;
        const int socket = ::accept(m_listen, nullptr, nullptr);
        if (socket < 0)
            continue;
        // Sends small chunks without waiting to merge them, so the client sees the pacing the
        // route asks for.
        const int yes = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // Shared by the thread and its list entry, so the flag stays valid when the vector moves
        // or erases the entry.
        auto done = std::make_shared<std::atomic<bool>>(false);
        QMutexLocker lock(&m_mutex);
        m_connections.push_back(Connection {std::thread([this, socket, done] {
                                                serve(socket);
                                                *done = true;
                                                // The flag is set before the wake-up, so the
                                                // joinFinished() call that follows finds this thread
                                                // done.
                                                wake();
                                            }),
            done});
    }
}

void StreamServer::serve(int socket)
{
    QElapsedTimer clock;
    clock.start();
    // The request head: read until the blank line (bounded).
    QByteArray head;
    // A client that sends no complete head holds the thread for about 5 seconds at most, and the
    // buffer stops growing soon after 16384 bytes.
    while (!m_stopping && clock.elapsed() < 5000 && !head.contains("\r\n\r\n") &&
        head.size() < 16384) {
        pollfd p {socket, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[2048];
        const ssize_t n = ::recv(socket, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        head.append(buf, int(n));
    }
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // For "GET /a?x=1 HTTP/1.0" this is "/a?x=1": the query is part of the key that routes,
    // counters and outages use.
    const QByteArray path = requestLine.size() >= 2 ? requestLine[1] : QByteArray("/");

    Response r;
    bool known;
    int down = -1;
    int generation = 0;
    {
        // One lock covers the whole lookup, so route, outage status and generation belong to the
        // same moment. The response is a copy; a later setRoute() does not alter an answer under
        // way. Unknown paths and refused requests are counted too.
        QMutexLocker lock(&m_mutex);
        known = m_routes.contains(path);
        r = m_routes.value(path);
        m_counts[path] += 1;
        down = outageStatus(path);
        generation = outageGeneration(path);
        // A request refused during an outage leaves the kept bytes alone, so lastSent() still
        // gives those of the answer before it.
        if (down < 0)
            m_sent[path].clear();
    }
    if (!known)
        r = Response::page(404, "<html><body>Not found</body></html>");
    if (down == 0) {
        ::close(socket);
        return;
    }
    if (down > 0)
        r = Response::page(down, "<html><body>Source gone</body></html>");

    // A route with status 0 reads the request and stays silent until maxMs has passed or the
    // server stops.
    if (r.status == 0) {
        sleepWhile(r.maxMs, m_stopping);
        ::close(socket);
        return;
    }
    QByteArray answer = r.icy
        ? QByteArray("ICY 200 OK\r\n")
        : "HTTP/1.0 " + QByteArray::number(r.status) + ' ' + reasonFor(r.status) + "\r\n";
    // Chunked encoding belongs to HTTP/1.1, so the eight characters "HTTP/1.0" are swapped for
    // that version.
    if (r.chunked && !r.icy)
        answer.replace(0, 8, "HTTP/1.1");
    answer += "Content-Type: " + r.contentType + "\r\n";
    if (!r.location.isEmpty())
        answer += "Location: " + r.location + "\r\n";
    if (r.icyMetaInt > 0)
        answer += "icy-metaint: " + QByteArray::number(r.icyMetaInt) + "\r\n";
    // A length is announced just for a plain body that is to be sent whole. Endless, stalled and
    // cut answers go without one, as do those with metadata, whose blocks add bytes beyond the
    // body's size.
    if (r.chunked)
        answer += "Transfer-Encoding: chunked\r\n";
    else if (!r.endless && r.stallAfter < 0 && r.closeAfter < 0 && r.icyMetaInt <= 0)
        answer += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    bool alive = sendAll(socket, answer.constData(), answer.size(), m_stopping, clock, r.maxMs);

    qint64 sent = 0;
    qint64 position = 0;
    const int chunk = qMax(1, r.chunkBytes);
    QElapsedTimer pace;
    pace.start();
    // An empty body skips the loop, even for an endless route, which would otherwise have nothing
    // to repeat.
    while (alive && !r.body.isEmpty()) {
        if (position >= r.body.size()) {
            if (!r.endless)
                break;
            position = 0;
        }
        // The piece is cut at the nearest limit: chunk size, end of body, close or stall point,
        // next metadata block. With chunks of 1000 and a metadata interval of 1600, a long body
        // goes out as 1000, then 600, and the block follows exactly at 1600. At a close or stall
        // point n becomes 0 and the loop ends.
        qint64 n = qMin<qint64>(chunk, r.body.size() - position);
        if (r.closeAfter >= 0)
            n = qMin(n, r.closeAfter - sent);
        if (r.stallAfter >= 0)
            n = qMin(n, r.stallAfter - sent);
        if (r.icyMetaInt > 0)
            n = qMin(n, r.icyMetaInt - sent % r.icyMetaInt);
        if (n <= 0)
            break;
        {
            // Taken down meanwhile: the connection ends as a restarting server's does.
            QMutexLocker lock(&m_mutex);
            if (outageGeneration(path) != generation)
                break;
        }
        if (r.chunked) {
            // Chunk sizes are written in hexadecimal: 1000 bytes are announced as "3e8".
            const QByteArray size = QByteArray::number(n, 16) + "\r\n";
            alive = sendAll(socket, size.constData(), size.size(), m_stopping, clock, r.maxMs);
        }
        alive =
            alive && sendAll(socket, r.body.constData() + position, n, m_stopping, clock, r.maxMs);
        if (alive && r.chunked)
            alive = sendAll(socket, "\r\n", 2, m_stopping, clock, r.maxMs);
        if (!alive)
            break;
        {
            QMutexLocker lock(&m_mutex);
            // Counts body bytes alone, without chunk framing or metadata blocks.
            m_sentBytes[path] += n;
        }
        if (r.icyMetaInt > 0 && (sent + n) % r.icyMetaInt == 0) {
            QByteArray text = "StreamTitle='" + r.icyTitle + "';";
            // A metadata block is padded with zeros to a multiple of 16 and preceded by one byte
            // giving its length in units of 16. The title "Song" makes 19 characters, padded to
            // 32, so that byte is 2.
            text.append(QByteArray((16 - text.size() % 16) % 16, '\0'));
            const QByteArray block = char(text.size() / 16) + text;
            alive = sendAll(socket, block.constData(), block.size(), m_stopping, clock, r.maxMs);
            if (!alive)
                break;
        }
        if (r.keepSent) {
            QMutexLocker lock(&m_mutex);
            m_sent[path].append(r.body.constData() + position, int(n));
        }
        position += n;
        sent += n;
        if (r.bytesPerSecond > 0) {
            // The due time comes from the total sent, not from this piece, so a late piece is
            // caught up instead of adding to the delay. At 16000 bytes per second, 4000 bytes are
            // due at 250 ms; if 180 have passed, the pause is 70.
            const qint64 due = qint64(double(sent) * 1000.0 / r.bytesPerSecond);
            if (due > pace.elapsed())
                sleepWhile(int(due - pace.elapsed()), m_stopping);
        } else if (r.intervalMs > 0) {
            sleepWhile(r.intervalMs, m_stopping);
        }
        if (clock.elapsed() > r.maxMs)
            break;
    }
    // The closing zero chunk is left out for routes that cut or stall, so the client can tell that
    // the body is unfinished.
    if (alive && r.chunked && !r.endless && r.closeAfter < 0 && r.stallAfter < 0)
        sendAll(socket, "0\r\n\r\n", 5, m_stopping, clock, r.maxMs);
    // Once the stall point is reached the connection stays open and silent for what is left of
    // maxMs, counted from the start of serve().
    if (alive && r.stallAfter >= 0 && sent >= r.stallAfter)
        sleepWhile(int(qMax<qint64>(0, r.maxMs - clock.elapsed())), m_stopping);
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

} // namespace velmora::test

/*
 * Checks the HTTP service double from the client's side, mostly by writing raw bytes to a loopback
 * socket and parsing what comes back. A test first registers its answers by path or by XML root,
 * then sends requests, reads the replies and compares them with what the double recorded. Two
 * tests send through cInternet instead, so the program's own transfers are covered as well. The
 * double is shared by the whole class and gets a fresh state before each test, which is why
 * recorded requests can be looked up from index 0.
 */
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "service/cInternet.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>

using namespace velmora::test;

namespace
{

struct Response {
    int status = 0;
    QByteArray headers;
    QByteArray body;
};

// A bare HTTP client: writes raw bytes and reads answers framed by Content-Length (or by the end
// of the connection), so the double's wire format is checked without another HTTP stack.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(5000));
    }

    // Sends the bytes exactly as given, so a test can put two requests in one write or stop in the
    // middle of a body. Nothing is read here; answers wait in the socket until read() is called.
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }

    // Reads answers until `count` have arrived, the connection closes or the time is up.
    QList<Response> read(int count, int timeoutMs = 5000)
    {
        QList<Response> out;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            // Takes as many complete answers as the buffer already holds before touching the
            // socket again, since several pipelined answers can arrive in one read. An incomplete
            // answer leaves the buffer unchanged and is parsed again from its start after the next
            // read.
            while (out.size() < count) {
                const int end = buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    break;
                Response r;
                r.headers = buffer.left(end);
                // The status code follows the nine characters of "HTTP/1.1 ", so "HTTP/1.1 404 Not
                // Found" gives 404.
                r.status = r.headers.mid(9, 3).toInt();
                const int at = r.headers.toLower().indexOf("content-length:");
                // Without a length only the close marks the end of the body. While the connection
                // is up the answer therefore stays pending; afterwards everything left in the
                // buffer belongs to it.
                if (at < 0) {
                    if (socket.state() == QAbstractSocket::ConnectedState)
                        break;
                    r.body = buffer.mid(end + 4);
                    buffer.clear();
                    out.append(r);
                    break;
                }
                // The header block was cut before its final blank line, so a Content-Length in
                // last place has no line break after it. lineEnd is then -1 and mid() takes the
                // rest. The offset 15 is the length of "content-length:".
                const int lineEnd = r.headers.indexOf("\r\n", at);
                const int length =
                    r.headers.mid(at + 15, lineEnd < 0 ? -1 : lineEnd - at - 15).trimmed().toInt();
                if (buffer.size() < end + 4 + length)
                    break;
                r.body = buffer.mid(end + 4, length);
                // Removes just this answer. Bytes after it are the start of the next pipelined one
                // and must stay at the front of the buffer.
                buffer.remove(0, end + 4 + length);
                out.append(r);
            }
            if (out.size() >= count || clock.elapsed() > timeoutMs)
                return out;
            // A closed connection alone is no reason to stop: unread bytes may still sit in the
            // socket, or a complete header block in the buffer. Giving up earlier would lose an
            // answer that was sent just before the close.
            if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0 &&
                buffer.indexOf("\r\n\r\n") < 0)
                return out;
            // Waits in slices of 50 ms so that the time limit and the connection state are looked
            // at again even when nothing arrives.
            if (socket.waitForReadyRead(50))
                buffer += socket.readAll();
            else if (socket.state() != QAbstractSocket::ConnectedState)
                buffer += socket.readAll();
        }
    }

    bool closedByPeer(int timeoutMs = 3000)
    {
        // waitForDisconnected() reports failure on a socket that is already unconnected, so a
        // close that was noticed earlier has to be recognised here.
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        return socket.waitForDisconnected(timeoutMs);
    }

    QTcpSocket socket;
    // Received bytes not yet handed out as an answer. They survive between calls, so a surplus
    // from one read() is the beginning of the next.
    QByteArray buffer;
};

// `extra` holds whole header lines, each with its own line break, because the text added after it
// is the blank line that ends the headers.
QByteArray get(const QByteArray &target, const QByteArray &extra = QByteArray())
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// The length counts bytes of the body as passed in; the body is not encoded or altered, which the
// byte-for-byte tests depend on.
QByteArray post(const QByteArray &target, const QByteArray &body)
{
    return "POST " + target +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\n\r\n" + body;
}

} // namespace

class ServiceDoubleTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;

private Q_SLOTS:
    void init() { env.freshService(); }

    void keepsConnectionAliveForPipelinedRequests()
    {
        env.service.onPath("/a", ServiceAnswer::plain("first"));
        env.service.onPath("/b", ServiceAnswer::plain("second"));
        RawClient client(env.service.port());
        // Both requests leave in one write, before any answer is read. The double must find the
        // boundary between them and answer in the order sent, on the same connection.
        client.send(get("/a") + get("/b"));
        const QList<Response> answers = client.read(2);
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers[0].body, QByteArray("first"));
        QCOMPARE(answers[1].body, QByteArray("second"));
        QVERIFY(answers[1].headers.contains("Connection: keep-alive"));
        const QList<ServiceRequest> seen = env.service.requests();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].connection, seen[1].connection);
        QCOMPARE(seen[0].indexOnConnection, 0);
        QCOMPARE(seen[1].indexOnConnection, 1);
    }

    void answersSeveralConnectionsAtOnce()
    {
        // The connection count is compared as a difference, so connections counted before this
        // test do not matter: one slow and two fast clients make 3.
        const int before = env.service.connectionCount();
        env.service.onPath("/slow", ServiceAnswer::plain("slow").delayed(800));
        env.service.onPath("/fast", ServiceAnswer::plain("fast"));
        RawClient slow(env.service.port());
        slow.send(get("/slow"));
        // The slow request must have reached the double before the clock starts; otherwise the
        // fast ones could overtake it and the test would show nothing.
        QVERIFY(env.service.waitForRequests(1));
        QElapsedTimer clock;
        clock.start();
        RawClient fast1(env.service.port());
        RawClient fast2(env.service.port());
        fast1.send(get("/fast"));
        fast2.send(get("/fast"));
        QCOMPARE(fast1.read(1).value(0).body, QByteArray("fast"));
        QCOMPARE(fast2.read(1).value(0).body, QByteArray("fast"));
        // The slow answer is held for 800 ms. If connections were served one after another, the
        // fast answers could not both be in within 700 ms.
        QVERIFY2(clock.elapsed() < 700, "a slow answer held up the other connections");
        QCOMPARE(slow.read(1).value(0).body, QByteArray("slow"));
        QCOMPARE(env.service.connectionCount() - before, 3);
    }

    void postBodyIsKeptByteForByte()
    {
        const QByteArray document =
            "<?xml version=\"1.0\"?><UpdateListen><PId>a+b</PId></UpdateListen>";
        const QByteArray body = ServiceDouble::encipher(document);
        // Makes sure the sample contains a character that URL decoding or encoding could change,
        // such as '+' becoming a space. Without one, an altered body could go unnoticed.
        QVERIFY(body.contains('+') || body.contains('/') || body.contains('='));
        env.service.onRequest("UpdateListen", ServiceAnswer::xml("<?xml version=\"1.0\"?><ok/>"));
        RawClient client(env.service.port());
        client.send(post(ServiceDouble::interfacePath, body));
        const Response answer = client.read(1).value(0);
        QCOMPARE(answer.status, 200);
        QCOMPARE(ServiceDouble::decipher(answer.body), QByteArray("<?xml version=\"1.0\"?><ok/>"));
        const ServiceRequest seen = env.service.requests().value(0);
        QCOMPARE(seen.body, body);
        QCOMPARE(seen.document, document);
        QCOMPARE(seen.root, QStringLiteral("UpdateListen"));
    }

    void bodyArrivingInChunksIsReadByLength()
    {
        env.service.onPath("/upload", ServiceAnswer::plain("got it"));
        RawClient client(env.service.port());
        const QByteArray request = post("/upload", "a=1&b=%2B+c");
        // Holds back the last five of the body's 11 bytes: "a=1&b=" goes out now and "%2B+c"
        // later. The headers already promise 11, so the double may not record or answer the
        // request yet.
        client.send(request.left(request.size() - 5));
        QTest::qWait(100);
        QCOMPARE(env.service.requestCount(), 0);
        client.send(request.right(5));
        QCOMPARE(client.read(1).value(0).body, QByteArray("got it"));
        QCOMPARE(env.service.requests().value(0).body, QByteArray("a=1&b=%2B+c"));
    }

    void absoluteFormTargetIsRecordedAndRouted()
    {
        env.service.onPath("/list.pls?id=3", ServiceAnswer::plain("pls"));
        RawClient client(env.service.port());
        client.send(get("http://stations.invalid:8080/list.pls?id=3"));
        QCOMPARE(client.read(1).value(0).body, QByteArray("pls"));
        const ServiceRequest seen = env.service.requests().value(0);
        // The recorded target keeps the full address, while the path used for routing has lost
        // scheme, host and port but kept its query.
        QVERIFY(seen.isAbsoluteForm());
        QCOMPARE(seen.target, QByteArray("http://stations.invalid:8080/list.pls?id=3"));
        QCOMPARE(seen.path, QByteArray("/list.pls?id=3"));
    }

    void scriptsAnswerInTurnAndRepeatTheLast()
    {
        env.service.onPath(
            "/n", QList<ServiceAnswer> {ServiceAnswer::plain("1"), ServiceAnswer::plain("2")});
        RawClient client(env.service.port());
        // Three requests meet a script of two answers, giving 1, 2 and then 2 again.
        client.send(get("/n") + get("/n") + get("/n"));
        const QList<Response> answers = client.read(3);
        QCOMPARE(answers.size(), 3);
        QCOMPARE(answers[0].body, QByteArray("1"));
        QCOMPARE(answers[1].body, QByteArray("2"));
        QCOMPARE(answers[2].body, QByteArray("2"));
    }

    void functionScriptSeesTheRequest()
    {
        env.service.onRequest("UpdateTopsender", [](const ServiceRequest &r) {
            return ServiceAnswer::xml(
                "<?xml version=\"1.0\"?><echo>" + r.root.toUtf8() + "</echo>");
        });
        cInternet request;
        // The spy has to exist before the request starts, so that no completion is missed.
        // QTRY_COMPARE then runs the event loop until the signal has come.
        QSignalSpy done(&request, &cInternet::RequestComplete);
        request.startServiceRequest(cInternet::UpdateChannelRequest,
            QStringLiteral("<?xml version=\"1.0\"?><UpdateTopsender/>"));
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(request.responseData,
            QByteArray("<?xml version=\"1.0\"?><echo>UpdateTopsender</echo>"));
    }

    void pathWithQueryIsPreferred()
    {
        env.service.onPath("/q", ServiceAnswer::plain("any"));
        env.service.onPath("/q?x=1", ServiceAnswer::plain("exact"));
        RawClient client(env.service.port());
        // Only "?x=1" has a route of its own. "?x=2" matches none with its query and falls back to
        // the plain "/q".
        client.send(get("/q?x=1") + get("/q?x=2"));
        const QList<Response> answers = client.read(2);
        QCOMPARE(answers.value(0).body, QByteArray("exact"));
        QCOMPARE(answers.value(1).body, QByteArray("any"));
    }

    void unscriptedRequestIsNotFound()
    {
        RawClient client(env.service.port());
        client.send(get("/nothing") + post(ServiceDouble::interfacePath, "not the envelope"));
        const QList<Response> answers = client.read(2);
        QCOMPARE(answers.value(0).status, 404);
        QCOMPARE(answers.value(1).status, 404);
        // A request that matched no script is still recorded, and a body that cannot be deciphered
        // leaves its document empty.
        QVERIFY(env.service.requests().value(1).document.isEmpty());
    }

    void malformedRequestIsRefusedAndClosed()
    {
        RawClient client(env.service.port());
        client.send("NONSENSE\r\n\r\n");
        QCOMPARE(client.read(1).value(0).status, 400);
        // Unlike a 404, after which the same connection goes on to the next request, a 400 ends
        // the connection.
        QVERIFY(client.closedByPeer());
    }

    void answerWithoutLengthEndsWithTheConnection()
    {
        env.service.onPath("/stream", ServiceAnswer::plain("until close").withoutContentLength());
        RawClient client(env.service.port());
        client.send(get("/stream"));
        // Waits for the close before reading. The answer then has to come from bytes still
        // buffered in the socket, and read() takes the close as the end of the body.
        QVERIFY(client.closedByPeer());
        const Response answer = client.read(1).value(0);
        QCOMPARE(answer.body, QByteArray("until close"));
        QVERIFY(!answer.headers.toLower().contains("content-length"));
    }

    void programRequestsShareOneConnection()
    {
        env.service.onRequest("UpdateListen", ServiceAnswer::xml("<?xml version=\"1.0\"?><ok/>"));
        // Each request finishes before the next starts, so one connection can serve all three
        // although each uses a new cInternet.
        for (int i = 0; i < 3; ++i) {
            cInternet request;
            QSignalSpy done(&request, &cInternet::RequestComplete);
            request.startServiceRequest(cInternet::UpdateChannelRequest,
                QStringLiteral("<?xml version=\"1.0\"?><UpdateListen/>"));
            QTRY_COMPARE(done.count(), 1);
            QVERIFY(request.requestOk);
        }
        const QList<ServiceRequest> seen = env.service.requests();
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[1].connection, seen[0].connection);
        QCOMPARE(seen[2].connection, seen[0].connection);
        // Compared relative to the first request, because the connection may have carried requests
        // before this test and its index need not start at 0.
        QCOMPARE(seen[2].indexOnConnection, seen[0].indexOnConnection + 2);
    }

    // Each row fails at a later stage: "AAAA" is valid Base64 but decodes to only 3 bytes, and the
    // last row is enciphered properly but holds no XML. The result must be empty in each case.
    void decipherRefusesWhatIsNotTheEnvelope_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not Base64") << QByteArray("<?xml version=\"1.0\"?><r/>");
        QTest::newRow("not whole blocks") << QByteArray("AAAA");
        QTest::newRow("no XML inside") << ServiceDouble::encipher("plain words");
    }

    void decipherRefusesWhatIsNotTheEnvelope()
    {
        QFETCH(QByteArray, body);
        QVERIFY(ServiceDouble::decipher(body).isEmpty());
    }
};

VELMORA_TEST_MAIN(ServiceDoubleTest)
#include "tst_servicedouble.moc"

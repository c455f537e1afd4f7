#include "StreamServer.h"
#include "TestMain.h"

#include <QTcpSocket>

using namespace velmora::test;

namespace
{

// One whole request on its own connection; answers the bytes received until the server closed.
QByteArray fetch(const StreamServer &server, const QByteArray &path)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    if (!socket.waitForConnected(5000))
        return QByteArray();
    socket.write("GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    return answer + socket.readAll();
}

} // namespace

// The loopback stream server the playback tests rely on.
class StreamServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void finishedConnectionsLeaveNoThreads_data()
    {
        QTest::addColumn<int>("connections");
        QTest::newRow("one") << 1;
        QTest::newRow("a hundred reconnects") << 100;
    }
    void finishedConnectionsLeaveNoThreads()
    {
        QFETCH(int, connections);
        StreamServer server;
        QVERIFY(server.isListening());
        server.setRoute("/s", StreamServer::Response::audio(QByteArray(3000, 'a')));
        for (int i = 0; i < connections; ++i) {
            const QByteArray answer = fetch(server, "/s");
            QVERIFY2(answer.startsWith("HTTP/1.0 200 OK") && answer.endsWith(QByteArray(3000, 'a')),
                answer.left(80).constData());
            // An ended connection's thread is joined while the server goes on, not kept until
            // it stops: the count falls back to none before the next connection.
            QVERIFY2(server.waitForConnectionThreads(0, 10000),
                qPrintable(QStringLiteral("connection %1: %2 threads left unjoined")
                               .arg(i + 1)
                               .arg(server.connectionThreads())));
        }
        QCOMPARE(server.requestCount("/s"), connections);
    }

    void openConnectionKeepsItsThread()
    {
        StreamServer server;
        StreamServer::Response endless = StreamServer::Response::audio(QByteArray(1000, 'b'));
        endless.endless = true;
        endless.intervalMs = 50;
        endless.maxMs = 10000;
        server.setRoute("/live", endless);
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /live HTTP/1.0\r\n\r\n");
        QVERIFY(socket.waitForReadyRead(5000));
        QTest::qWait(300);
        QCOMPARE(server.connectionThreads(), 1);
        socket.abort();
        // The server notices the gone peer at its next send and the thread is joined (long before
        // the connection's own end at 10 s).
        QVERIFY(server.waitForConnectionThreads(0, 5000));
    }

    void proxiedRequestIsRoutedByItsWholeAddress()
    {
        StreamServer server;
        server.setRoute("http://www.radio.invalid/list", StreamServer::Response::page(200, "ok"));
        QVERIFY(fetch(server, "http://www.radio.invalid/list").endsWith("\r\n\r\nok"));
        QCOMPARE(server.requestCount("http://www.radio.invalid/list"), 1);
    }
};

VELMORA_TEST_MAIN(StreamServerTest)
#include "tst_streamserver.moc"

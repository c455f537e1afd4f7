// Podcast feeds: a generated RSS feed of 8,000 items and about 5,000,000 bytes (the most a feed
// fetch takes) decoded, read and stored into an empty store (the newest 5,000 episodes), then
// read again (the other 3,000) and a third time (every item then known); prints seconds per step
// and the peak memory of the process, and for comparison the time `xmllint --noout` takes to
// check the same file. Then a hostile feed of the same size: 380,000 items nested in one another.
// Last, a feed of 5,000,000 bytes and about 100,000 items fetched from a loopback server as the
// program fetches it, read off the window's thread: prints the longest pause of a 10 ms timer on
// the window's thread meanwhile.
// Run from the build tree (build/bin/bench_podcastfeed). Targets: one reading and storing within
// 1 s, peak memory within 100 MB; the nested feed within 2 s; the window's timer never pauses
// 100 ms or more.

#include "BenchHome.h"
#include "BenchMeter.h"

#include "recording/cPodcast.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace
{

constexpr int Items = 8000;
constexpr int FeedBytes = 5000000;

QByteArray generateFeed()
{
    QByteArray out;
    out.reserve(FeedBytes + 4096);
    out += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss version=\"2.0\"><channel>"
           "<title>Der gro\xdf"
           "e Podcast</title><link>http://podcast.example/</link><description>Alles \xfc"
           "ber alles</description><image><url>http://podcast.example/logo.png</url></image>";
    const int itemBytes = (FeedBytes - out.size() - 32) / Items;
    for (int i = 1; i <= Items; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray item = "<item><title>Folge " + n + ": Gespr\xe4" +
            "ch &amp; Musik</title><pubDate>Sun, " + QByteArray::number(1 + i % 28) + " Mai " +
            QByteArray::number(2000 + i % 24) + " 08:00:00 +0200</pubDate><enclosure url=\"" +
            "http://media.podcast.example/folgen/" + n + ".mp3\" length=\"" +
            QByteArray::number(20000000 + i) + "\" type=\"audio/mpeg\"/><description>";
        const int pad = itemBytes - item.size() - int(sizeof("</description></item>") - 1);
        item += QByteArray(qMax(0, pad), 'x') + "</description></item>";
        out += item;
    }
    out += "</channel></rss>";
    return out;
}

// Items inside items, as deep as the size allows: reading each item's fields must not walk the
// items below it again.
constexpr int NestedItems = 380000;

QByteArray generateNestedFeed()
{
    QByteArray out = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Tief</title>";
    out.reserve(NestedItems * 13 + 256);
    for (int i = 0; i < NestedItems; ++i)
        out += "<item>";
    for (int i = 0; i < NestedItems; ++i)
        out += "</item>";
    out += "</channel></rss>";
    return out;
}

// As many flat items as the fetch limit allows: more than one reading stores.
QByteArray generateWideFeed()
{
    QByteArray out = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Breit</title>";
    const QByteArray end = "</channel></rss>";
    out.reserve(FeedBytes);
    for (int i = 0;; ++i) {
        const QByteArray item = "<item><enclosure url=\"http://media.example/w/" +
            QByteArray::number(i) + ".mp3\"/></item>";
        if (out.size() + item.size() + end.size() > FeedBytes)
            break;
        out += item;
    }
    return out + end;
}

// Serves `body` to every request on loopback, as a plain HTTP answer.
class FeedServer : public QTcpServer
{
public:
    explicit FeedServer(const QByteArray &body)
        : m_body(body)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n"
                                  "Content-Length: " +
                        QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n");
                    socket->write(m_body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray m_body;
};

// Fetches and reads the wide feed as the program does; the longest pause of the window's
// timer in ms, -1 when the reading failed.
qint64 readWhileTicking(const QByteArray &feed, int *episodes)
{
    FeedServer server(feed);
    cPodcast podcast;
    podcast.url = QStringLiteral("http://127.0.0.1:%1/wide.xml").arg(server.serverPort());
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = qMax(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    QEventLoop loop;
    bool read = false;
    QObject::connect(&podcast, &cPodcast::podcastsInserted, &loop, [&] {
        read = true;
        loop.quit();
    });
    QObject::connect(&podcast, &cPodcast::podcastsFaild, &loop, &QEventLoop::quit);
    clock.start();
    ticks.start();
    podcast.LoadFromUrl();
    loop.exec();
    ticks.stop();
    *episodes = podcast.GetFolgenCount();
    return read ? longest : -1;
}

bool readOnce(cPodcast &podcast, const QByteArray &feed, const char *label)
{
    BenchMeter::resetPeakMemory();
    QElapsedTimer total;
    total.start();
    QElapsedTimer step;
    step.start();
    const QString text = cPodcast::decodeFeed(feed);
    const double decode = BenchMeter::seconds(step);
    step.restart();
    const bool ok = podcast.ParseRSS(text);
    const double read = BenchMeter::seconds(step);
    std::printf("%-7s decode %5.2f s  read and store %5.2f s  total %5.2f s  episodes %d  "
                "peak %.1f MB  (%s)\n",
        label, decode, read, BenchMeter::seconds(total), podcast.GetFolgenCount(),
        BenchMeter::peakMemoryKb() / 1024.0, ok ? "ok" : "FAILED");
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    // The process-wide store lives in the user data folder: a temporary one, never the user's.
    BenchHome home;
    QCoreApplication app(argc, argv);
    if (!home.openStore())
        return 1;
    Database *db = Database::instance();
    // Downloads are not part of the figure.
    db->SetDBSettings(QStringLiteral("PODCAST_SETTING"), QStringLiteral("2"), true);

    const QByteArray feed = generateFeed();
    const QString path = home.path() + QStringLiteral("/feed.xml");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(feed) != feed.size())
        return 1;
    file.close();
    BenchMeter::resetPeakMemory();
    std::printf("feed of %d items, %d bytes; memory before reading %.1f MB\n", Items,
        int(feed.size()), BenchMeter::peakMemoryKb() / 1024.0);

    cPodcast podcast;
    podcast.url = QStringLiteral("http://podcast.example/feed.xml");
    const bool fresh = readOnce(podcast, feed, "fresh");
    const bool again = readOnce(podcast, feed, "again");
    const bool known = readOnce(podcast, feed, "known");

    const QByteArray nested = generateNestedFeed();
    std::printf("nested feed of %d items, %d bytes\n", NestedItems, int(nested.size()));
    cPodcast deep;
    deep.url = QStringLiteral("http://podcast.example/deep.xml");
    const bool deepRead = readOnce(deep, nested, "nested");

    QElapsedTimer peer;
    peer.start();
    const int code =
        QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    if (code < 0)
        std::printf("xmllint --noout: not available (libxml2-utils)\n");
    else
        std::printf("xmllint --noout: %.2f s (exit %d)\n", BenchMeter::seconds(peer), code);

    const QByteArray wide = generateWideFeed();
    int wideEpisodes = 0;
    const qint64 pause = readWhileTicking(wide, &wideEpisodes);
    std::printf("fetched feed of %d bytes: longest pause of the window's timer %lld ms, episodes "
                "%d  (%s)\n",
        int(wide.size()), pause, wideEpisodes, pause >= 0 ? "ok" : "FAILED");
    return fresh && again && known && deepRead && pause >= 0 ? 0 : 1;
}

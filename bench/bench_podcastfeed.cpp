// Podcast feeds: a generated RSS feed of 8,000 items and about 5,000,000 bytes (the most a feed
// fetch takes) decoded, read and stored with all its episodes into an empty store, then read
// again (every item then known); prints seconds per step and the peak memory of the process,
// and for comparison the time `xmllint --noout` takes to check the same file. Then a hostile
// feed of the same size: 380,000 items nested in one another.
// Run from the build tree (build/bin/bench_podcastfeed). Targets: one reading and storing within
// 1 s, peak memory within 100 MB; the nested feed within 2 s.

#include "BenchHome.h"
#include "BenchMeter.h"

#include "recording/cPodcast.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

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
    return fresh && again && deepRead ? 0 : 1;
}

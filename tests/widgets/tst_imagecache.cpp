/*
 * Runs the picture cache against a local service double and a real database table, covering
 * pictures fetched by address and station logos fetched by station number. A look into the cache
 * returns at once; what is missing is then read from the logos table or downloaded, and
 * imageLoaded tells when to look again. The tests count signals, requests, table rows and loader
 * threads, because doing the work twice is as much a failure as a wrong picture. The cache is a
 * singleton that keeps its contents from test to test, so each case uses an address or station
 * number of its own.
 */
#include "ServiceTestEnvironment.h"
#include "SkinTestKit.h"
#include "TestMain.h"

#include "widgets/ImageManager.h"
#include "widgets/ImageManagerThread.h"

#include <QBuffer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>

using namespace velmora::test;

namespace
{

// The size is what the tests recognise a picture by later, so rows that must be told apart use
// different sizes.
QByteArray png(const QSize &size, const QColor &colour = Qt::red)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The checksum PNG requires, computed bit by bit. `0u - (crc & 1u)` is all ones when the lowest
// bit is set and zero otherwise, so the polynomial is applied without a branch.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Layout of a PNG chunk: length, type, data, checksum, with big-endian numbers. The length counts
// the data alone, while the checksum covers type and data; IEND therefore has length 0 but still a
// checksum.
QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(type + data), crc.data());
    return out + type + data + crc;
}

// A small, well-formed PNG whose header announces 100000 x 100000 pixels.
QByteArray hugePng()
{
    // Width and height take four bytes each, then come depth and colour type. The last three bytes
    // stay zero, which selects the standard compression and filter and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(100000, header.data());
    qToBigEndian<quint32>(100000, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    // qCompress() puts a four-byte length in front of the zlib stream, which PNG does not know, so
    // it is cut off. The 1000 bytes inside are nothing beside the 40 GB that the announced size
    // would take at four bytes a pixel.
    const QByteArray idat = qCompress(QByteArray(1000, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", idat) +
        chunk("IEND", QByteArray());
}

// Turns a result into a short text for the data tables. "null" means nothing is known yet,
// "default" that the cache has settled on the placeholder.
QString sizeText(const QImage &image, const QImage &defaultImage)
{
    if (image.isNull())
        return QStringLiteral("null");
    if (image == defaultImage)
        return QStringLiteral("default");
    return QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
}

// imageLoaded as the GUI thread's receivers get it: queued when a loader thread emits it (a
// QSignalSpy would record it in the emitting thread).
class Arrivals
{
public:
    explicit Arrivals(ImageManager *cache)
    {
        // The context object lives in the thread that created it, and that makes Qt queue signals
        // from other threads. The list is therefore only touched by the GUI thread, but the event
        // loop has to run before count() changes.
        QObject::connect(cache, &ImageManager::imageLoaded, &m_context,
            [this](const QString &url) { urls << url; });
    }
    int count() const { return urls.size(); }

    // One entry per signal in the order of arrival; for station logos the entry is an empty
    // string.
    QStringList urls;

private:
    // Declared after `urls` so that it is destroyed first, which cuts the connection before the
    // list goes.
    QObject m_context;
};

} // namespace

class ImageCacheTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ServiceTestEnvironment> env;
    std::unique_ptr<SkinTestKit> skin;
    // Not owned; the singleton outlives the single tests.
    ImageManager *cache = nullptr;
    // Taken once the cache exists, and compared at the end to find connections that loader threads
    // left behind.
    QStringList baselineConnections;
    int serial = 0;

    QByteArray uniquePath(const QByteArray &name)
    {
        // Gives "/p1/a.png", then "/p2/a.png" and so on, so that a picture cached by an earlier
        // row cannot answer for a later one.
        return "/p" + QByteArray::number(++serial) + "/" + name;
    }

    QStringList logoRows(const QString &url)
    {
        // One entry for every row with this address, so a picture stored twice shows up as two
        // entries. A failed query gives an empty list, just like an address without rows.
        QStringList out;
        QSqlQuery q(Database::instance()->connection());
        q.prepare(QStringLiteral("select logo from logos where url = ?"));
        q.addBindValue(url);
        if (q.exec()) {
            while (q.next()) {
                QImage image;
                out << (ImageManager::decodePicture(q.value(0).toByteArray(), &image)
                        ? QStringLiteral("%1x%2").arg(image.width()).arg(image.height())
                        : QStringLiteral("undecodable"));
            }
        }
        return out;
    }

    QByteArray logoBytes(const QString &url)
    {
        QSqlQuery q(Database::instance()->connection());
        q.prepare(QStringLiteral("select logo from logos where url = ?"));
        q.addBindValue(url);
        return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray();
    }

    void storeRow(const QString &url, const QByteArray &bytes)
    {
        QSqlQuery q(Database::instance()->connection());
        q.prepare(QStringLiteral("insert into logos (url, logo) values (?, ?)"));
        q.addBindValue(url);
        q.addBindValue(bytes);
        // On failure QVERIFY leaves only this helper; the calling test goes on, with the failure
        // already recorded.
        QVERIFY(q.exec());
    }

    // A catalogue station whose logo file is `logoFile` under the logo base address.
    void addStation(int id, const QString &logoFile)
    {
        // Station and channel get the same number, so a test can use one id for the catalogue
        // entry, the logo file and the cache lookup.
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into rdb_stations (id, name, logo60) values (%1, 'S%1', '%2')")
                .arg(id)
                .arg(logoFile));
        ServiceTestEnvironment::exec(QStringLiteral("insert into rdb_channels (id, station_id, "
                                                    "name, changetime) values (%1, %1, 'Live', "
                                                    "'2020-01-01')")
                                         .arg(id));
    }

    QString logoBase() const { return env->service.url(QStringLiteral("/logos/")); }

    // Lets posted lookups and running downloads of `url` finish.
    void settle(const QString &url)
    {
        // The first pause lets a posted lookup run and start its download; asked any earlier,
        // isDownloadPending() could still say no. The last pause delivers signals that were queued
        // when the download ended.
        QTest::qWait(20);
        QTRY_VERIFY_WITH_TIMEOUT(!cache->isDownloadPending(url), 10000);
        QTest::qWait(20);
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<ServiceTestEnvironment>();
        // Shorter than the 10 seconds settle() waits, so a hanging transfer ends by itself before
        // the test gives up.
        cInternet::setTransferTimeout(5000);
        skin = std::make_unique<SkinTestKit>();
        // Stored before the cache is first asked for. The address comes from the running service,
        // so the environment has to exist by now.
        ServiceTestEnvironment::setSetting(QStringLiteral("SenderLogoBaseUrl"), logoBase());
        cache = ImageManager::instance();
        baselineConnections = QSqlDatabase::connectionNames();
        QCOMPARE(cache->defaultImage(), skin->rm()->GetResourceImage(98));
        QVERIFY(!cache->defaultImage().isNull());
    }
    void init() { env->freshService(); }

    void lookupsUseTheUrlIndex()
    {
        QSqlQuery q(Database::instance()->connection());
        QVERIFY(q.exec(QStringLiteral(
            "explain query plan select logo from logos where url = 'http://a/b.png'")));
        QString plan;
        // Column 3 of SQLite's query plan holds the readable description, which names the index in
        // use.
        while (q.next())
            plan += q.value(3).toString();
        QVERIFY2(plan.contains(QStringLiteral("index_logos_url")), qPrintable(plan));
    }

    void noGenrePictureAtOnce_data()
    {
        QTest::addColumn<bool>("logo");
        QTest::newRow("logo") << true;
        QTest::newRow("picture") << false;
    }
    void noGenrePictureAtOnce()
    {
        QFETCH(bool, logo);
        Arrivals loaded(cache);
        // This name is a built-in key and not an address: picture 261 must come back on the first
        // call, with no signal, request, table row or cache entry under that name.
        const QImage image = cache->getImage(QStringLiteral("DEF_IMAGE_NO_GENRE"), logo);
        QCOMPARE(image, skin->rm()->GetResourceImage(261));
        QTest::qWait(50);
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(env->service.requestCount(), 0);
        QVERIFY(logoRows(QStringLiteral("DEF_IMAGE_NO_GENRE")).isEmpty());
        QImage out;
        QVERIFY(!cache->getUrlImageFromCashe(QStringLiteral("DEF_IMAGE_NO_GENRE"), &out));
    }

    void urlPictures_data()
    {
        QTest::addColumn<QString>("address"); // a path on the double, or a whole address
        QTest::addColumn<ServiceAnswer>("answer");
        QTest::addColumn<QByteArray>("stored"); // a logos row there before
        QTest::addColumn<bool>("logo");
        QTest::addColumn<int>("emitted");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("downloads");

        // Every row counts the signals for its whole course. Addresses that are refused and
        // downloads that fail or are too large send none, yet the default picture is still what a
        // later look gets.
        const QByteArray none;
        // The delay keeps the download running while the second look comes in, which is the moment
        // a second download could start by mistake.
        QTest::newRow("miss, download, signal, hit")
            << "a.png" << ServiceAnswer::plain(png({30, 20}), "image/png").delayed(200) << none
            << false << 1 << QStringList {"30x20"} << "30x20" << 1;
        QTest::newRow("podcast logo framed")
            << "wide.png" << ServiceAnswer::plain(png({200, 100}), "image/png") << none << true << 1
            << QStringList {"60x60"} << "60x60" << 1;
        QTest::newRow("broadcast picture as received")
            << "big.png" << ServiceAnswer::plain(png({200, 100}), "image/png") << none << false << 1
            << QStringList {"200x100"} << "200x100" << 1;
        QTest::newRow("404 is silent") << "gone.png" << ServiceAnswer::withStatus(404, "missing")
                                       << none << false << 0 << QStringList() << "default" << 1;
        QTest::newRow("undecodable row")
            << "junk.png" << ServiceAnswer::withStatus(500) << QByteArray("not a picture") << false
            << 1 << QStringList() << "default" << 0;
        // A stored logo is taken as it is, although 40x30 is not the framed size. The service
        // would answer 500, so any download would be noticed.
        QTest::newRow("stored row") << "kept.png" << ServiceAnswer::withStatus(500) << png({40, 30})
                                    << true << 1 << QStringList {"40x30"} << "40x30" << 0;
        // A stored picture of 30x100 counts as unframed when a logo is wanted: it is fetched anew,
        // and the framed 60x60 takes the place of the old row. The next row shows that the same
        // shape is left alone for an ordinary picture.
        QTest::newRow("tall row for a logo is fetched and framed again")
            << "tall.png" << ServiceAnswer::plain(png({200, 100}), "image/png") << png({30, 100})
            << true << 2 << QStringList {"60x60"} << "60x60" << 1;
        QTest::newRow("tall row for a picture is kept")
            << "tallpic.png" << ServiceAnswer::withStatus(500) << png({30, 100}) << false << 1
            << QStringList {"30x100"} << "30x100" << 0;
        QTest::newRow("undecodable download")
            << "text.png" << ServiceAnswer::plain("<html>no</html>", "text/html") << none << false
            << 2 << QStringList() << "default" << 1;
        QTest::newRow("hostile: file address")
            << "file:///etc/passwd" << ServiceAnswer::withStatus(500) << none << false << 0
            << QStringList() << "default" << 0;
        QTest::newRow("hostile: ftp address")
            << "ftp://127.0.0.1/logo.png" << ServiceAnswer::withStatus(500) << none << true << 0
            << QStringList() << "default" << 0;
        // One byte more than a million. The request is made, but nothing of the answer is kept.
        QTest::newRow("hostile: 1,000,001 bytes")
            << "huge.bin" << ServiceAnswer::sized(1000001) << none << false << 0 << QStringList()
            << "default" << 1;
        QTest::newRow("hostile: PNG announcing 100000 x 100000")
            << "bomb.png" << ServiceAnswer::plain(hugePng(), "image/png") << none << true << 2
            << QStringList() << "default" << 1;
    }
    void urlPictures()
    {
        QFETCH(QString, address);
        QFETCH(ServiceAnswer, answer);
        QFETCH(QByteArray, stored);
        QFETCH(bool, logo);
        QFETCH(int, emitted);
        QFETCH(QStringList, rows);
        QFETCH(QString, shown);
        QFETCH(int, downloads);

        // A colon marks a whole address. Requests can be counted only for paths on the double, so
        // `downloads` is not compared for the others.
        const bool onDouble = !address.contains(QLatin1Char(':'));
        const QByteArray path = onDouble ? uniquePath(address.toLatin1()) : QByteArray();
        const QString url = onDouble ? env->service.url(QString::fromLatin1(path)) : address;
        // The answer and the stored row have to be in place before the first look, which starts
        // the work.
        if (onDouble)
            env->service.onPath(path, answer);
        if (!stored.isEmpty())
            storeRow(url, stored);
        Arrivals loaded(cache);

        // Two misses in one paint: two lookups, one download.
        QVERIFY(cache->getImage(url, logo).isNull());
        QVERIFY(cache->getImage(url, logo).isNull());
        QImage image;
        // A look that still returns null can set off further work, for instance a download after a
        // stored row was rejected, so it gets up to three rounds. If nothing comes by then, the
        // null fails the comparison below.
        for (int round = 0; round < 3 && image.isNull(); ++round) {
            settle(url);
            image = cache->getImage(url, logo);
        }
        // The last look may have started something as well; its signals must be in before they are
        // counted.
        settle(url);
        QCOMPARE(sizeText(image, cache->defaultImage()), shown);
        QCOMPARE(loaded.count(), emitted);
        for (const QString &arrived : loaded.urls)
            QCOMPARE(arrived, url);
        QCOMPARE(logoRows(url), rows);
        if (onDouble)
            QCOMPARE(env->service.requestsForPath(path).size(), downloads);
        // Ordinary pictures are stored byte for byte as received. Logos are left out because
        // framing encodes them anew.
        if (!logo && downloads == 1 && !rows.isEmpty())
            QCOMPARE(logoBytes(url), answer.body);
        // Once cached, a picture comes without a lookup.
        QCOMPARE(cache->getImage(url, logo), image);
        // Gives a wrongly queued signal the chance to arrive before the count is compared again.
        QTest::qWait(30);
        QCOMPARE(loaded.count(), emitted);
    }

    void logoFraming_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("picture"); // where the scaled picture lies in the frame
        // The longer side is scaled to 58 and the result centred in 60: 200 x 100 becomes 58 x 29,
        // and (60 - 29) / 2 gives a top of 15.
        QTest::newRow("wide") << QSize(200, 100) << QRect(1, 15, 58, 29);
        QTest::newRow("tall") << QSize(100, 200) << QRect(15, 1, 29, 58);
        QTest::newRow("square") << QSize(80, 80) << QRect(1, 1, 58, 58);
    }
    void logoFraming()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, picture);
        QImage source(size, QImage::Format_RGB32);
        source.fill(Qt::red);
        QImage framed;
        // frameLogo() returns an encoded picture and not an image, so it passes through the same
        // decoder as a downloaded one.
        QVERIFY(ImageManager::decodePicture(ImageManager::frameLogo(source), &framed));
        framed = framed.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(framed.size(), QSize(60, 60));
        const QRgb red = qRgb(255, 0, 0);
        const QRgb white = qRgb(255, 255, 255);
        const int cy = picture.center().y();
        const int cx = picture.center().x();
        QCOMPARE(framed.pixel(picture.left(), cy), red);
        QCOMPARE(framed.pixel(picture.right(), cy), red);
        QCOMPARE(framed.pixel(cx, picture.bottom()), red);
        // White can be checked only where the picture leaves a gap. The tall one covers columns 15
        // to 43, so 14 and 44 are white; the wide one ends at row 43, so 44 is. The square fills
        // the frame and skips both checks.
        if (picture.left() > 1) {
            QCOMPARE(framed.pixel(picture.left() - 1, cy), white);
            QCOMPARE(framed.pixel(picture.right() + 1, cy), white);
        }
        if (picture.bottom() < 58)
            QCOMPARE(framed.pixel(cx, picture.bottom() + 1), white);
        // Cut by the shape of image 261 (transparent corners), image 341 drawn on top.
        QCOMPARE(qAlpha(framed.pixel(0, 59)), 0);
        QCOMPARE(qAlpha(framed.pixel(59, 59)), 0);
        int id = 0, frame = 0;
        // The synthetic skin codes the picture number into its pixel colours, so a single pixel
        // tells which picture was drawn there.
        QVERIFY(SyntheticSkin::decode(framed.pixel(30, 0), &id, &frame));
        QCOMPARE(id, 341);
    }

    void hugeAnnouncementIsNotDecoded()
    {
        QImage out;
        QVERIFY(!ImageManager::decodePicture(hugePng(), &out));
        QVERIFY(out.isNull());
        // The limit for a side lies at 4096, which is still accepted. The other side is tiny, so
        // it is the length and not the number of pixels that counts here.
        QVERIFY(!ImageManager::decodePicture(png({4097, 2}), &out));
        QVERIFY(ImageManager::decodePicture(png({4096, 2}), &out));
        QVERIFY(!ImageManager::decodePicture(QByteArray(), &out));
    }

    void stationLogos_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("catalogued");
        QTest::addColumn<QString>("setup"); // "stored", "cached" or ""
        QTest::addColumn<ServiceAnswer>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("downloads");
        QTest::addColumn<QStringList>("rows");

        // Unlike podcast logos, station logos are not framed: 90x40 arrives, is stored and is
        // shown as 90x40.
        QTest::newRow("downloaded as received")
            << 11 << true << "" << ServiceAnswer::plain(png({90, 40}), "image/png").delayed(150)
            << "90x40" << 1 << QStringList {"90x40"};
        QTest::newRow("stored row") << 12 << true << "stored" << ServiceAnswer::withStatus(500)
                                    << "40x40" << 0 << QStringList {"40x40"};
        // The picture lies in the cache under its address but not in the table. The station must
        // take it from there, and no row is written.
        QTest::newRow("logo address already cached")
            << 13 << true << "cached" << ServiceAnswer::withStatus(500) << "7x7" << 0
            << QStringList();
        QTest::newRow("404") << 14 << true << "" << ServiceAnswer::withStatus(404) << "default" << 1
                             << QStringList();
        QTest::newRow("undecodable")
            << 15 << true << "" << ServiceAnswer::plain("junk") << "default" << 1 << QStringList();
        QTest::newRow("too large")
            << 16 << true << "" << ServiceAnswer::sized(1000001) << "default" << 1 << QStringList();
        QTest::newRow("announcing 100000 x 100000")
            << 17 << true << "" << ServiceAnswer::plain(hugePng(), "image/png") << "default" << 1
            << QStringList();
        // Without a catalogue entry no logo address is known, so the loader ends without a
        // request.
        QTest::newRow("station that cannot be loaded")
            << 999990 << false << "" << ServiceAnswer::withStatus(500) << "default" << 0
            << QStringList();
    }
    void stationLogos()
    {
        QFETCH(int, id);
        QFETCH(bool, catalogued);
        QFETCH(QString, setup);
        QFETCH(ServiceAnswer, answer);
        QFETCH(QString, shown);
        QFETCH(int, downloads);
        QFETCH(QStringList, rows);

        const QString file = QStringLiteral("s%1.png").arg(id);
        const QString logoUrl = logoBase() + file;
        const QByteArray path = "/logos/" + file.toLatin1();
        if (catalogued)
            addStation(id, file);
        env->service.onPath(path, answer);
        if (setup == "stored")
            storeRow(logoUrl, png({40, 40}));
        if (setup == "cached")
            cache->addUrlImage(logoUrl, QImage(7, 7, QImage::Format_RGB32));

        Arrivals loaded(cache);
        // The counter runs on through all tests, so only the difference counts.
        const int started = cache->startedLoaders();
        // Twice in one paint: one loader. The second look may already find what a fast loader
        // (a cached address) brought; it never starts another.
        QCOMPARE(cache->getChannelImage(id), cache->defaultImage());
        cache->getChannelImage(id);
        QCOMPARE(cache->startedLoaders(), started + 1);
        QTRY_VERIFY_WITH_TIMEOUT(!cache->isChannelPending(id), 10000);
        // Exactly one signal comes in failure too, so that a waiting view learns that the search
        // is over. It names no address.
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(loaded.urls.first(), QString());
        QCOMPARE(sizeText(cache->getChannelImage(id), cache->defaultImage()), shown);
        QCOMPARE(env->service.requestsForPath(path).size(), downloads);
        QCOMPARE(logoRows(logoUrl), rows);
        // Only the first data row gets here, hence the fixed 90x40. A downloaded logo must also be
        // found under its address.
        if (setup.isEmpty() && !rows.isEmpty()) {
            QCOMPARE(logoBytes(logoUrl), answer.body);
            QImage byUrl;
            QVERIFY(cache->getUrlImageFromCashe(logoUrl, &byUrl));
            QCOMPARE(byUrl.size(), QSize(90, 40));
        }
        // The look after the end must not start a new loader, not even for a station whose logo
        // failed; otherwise each repaint would try again.
        QCOMPARE(cache->startedLoaders(), started + 1);
        QTRY_COMPARE(cache->runningLoaders(), 0);
    }

    void fiftyStationsAtOnce()
    {
        for (int id = 100; id < 150; ++id) {
            addStation(id, QStringLiteral("m%1.png").arg(id));
            // The delay makes the loaders overlap, without which the peak checked below might not
            // be reached.
            env->service.onPath("/logos/m" + QByteArray::number(id) + ".png",
                ServiceAnswer::plain(png({20, 20}), "image/png").delayed(40));
        }
        const int started = cache->startedLoaders();
        for (int id = 100; id < 150; ++id)
            cache->getChannelImage(id);
        // The remaining stations have to wait their turn; starting a thread for each of the fifty
        // at once would break the limit.
        QVERIFY(cache->runningLoaders() <= ImageManager::MaxLoaders);
        // The lambda is called inside the macro's argument, so it runs anew at every poll.
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                for (int id = 100; id < 150; ++id)
                    if (cache->isChannelPending(id))
                        return false;
                return true;
            }(),
            60000);
        QTRY_COMPARE(cache->runningLoaders(), 0);
        // Finished threads must be deleted as well, not merely stopped, or they would pile up as
        // children of the cache.
        QTRY_VERIFY(cache->findChildren<ImageManagerThread *>().isEmpty());
        QCOMPARE(cache->startedLoaders(), started + 50);
        // Equality and not just an upper bound: the loaders have to use the full number allowed.
        QCOMPARE(cache->peakLoaders(), ImageManager::MaxLoaders);
        for (int id = 100; id < 150; ++id)
            QCOMPARE(cache->getChannelImage(id).size(), QSize(20, 20));
        // A loader that opened a database connection and did not remove it would show up here as
        // an additional name.
        QCOMPARE(QSqlDatabase::connectionNames(), baselineConnections);
    }
};

VELMORA_TEST_MAIN(ImageCacheTest)
#include "tst_imagecache.moc"

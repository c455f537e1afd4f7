/*
 * Answers requests for pictures from hashes in memory and fills them in the background. A miss in
 * getImage() posts an event to this object; its handler tries the database and, finding no row,
 * starts a download whose answer reaches loaded(), which stores the bytes and caches the picture.
 * Station logos take a second road: getChannelImage() queues the id, and loader threads hand their
 * result to addChannelImage(). Both roads note what is under way, so a repeated request starts no
 * second download or loader.
 */
#include "ImageManager.h"

#include "ImageGetEvent.h"
#include "ImageManagerThread.h"

#include "core/LogCategories.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "widgets/cResourceManager.h"

#include <QBitmap>
#include <QBuffer>
#include <QImageReader>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmap>
#include <QVariant>

namespace
{

constexpr int kNoGenreResource = 261; // also the shape of a framed logo
constexpr int kDefaultResource = 98;
constexpr int kLogoOverlayResource = 341;
// A logo is scaled to this size inside its 60-pixel frame.
constexpr int kLogoInner = 58;
// A picture of 4096 x 4096 at four bytes a pixel, with room to spare.
constexpr int kDecodeAllocationMb = 80;

ImageManager *g_instance = nullptr;

} // namespace

const QString ImageManager::NoGenreImage = QStringLiteral("DEF_IMAGE_NO_GENRE");

ImageManager *ImageManager::instance()
{
    if (!g_instance)
        g_instance = new ImageManager();
    return g_instance;
}

// Taken from the skin once and not changed afterwards, so defaultImage() can hand it to loader
// threads without m_mutex and without asking the resource manager again.
ImageManager::ImageManager()
    : m_defaultImage(cResourceManager::instance()->GetResourceImage(kDefaultResource))
{
}

// Leaves `out` untouched when it returns false.
bool ImageManager::decodePicture(const QByteArray &data, QImage *out)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A download of 1 MB can announce gigabytes of pixels: look at the size before reading.
    const QSize size = reader.size();
    // A format that does not announce its size gives an invalid one and passes here; the check
    // after reading catches it.
    if (size.isValid() && (size.width() > MaxPictureSide || size.height() > MaxPictureSide))
        return false;
    // The limit is in megabytes: 4096 x 4096 x 4 bytes make 64 of them, so an ordinary picture of
    // full size passes, while one at 8 bytes a pixel would need 128 and fails in read().
    reader.setAllocationLimit(kDecodeAllocationMb);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    if (image.width() > MaxPictureSide || image.height() > MaxPictureSide)
        return false;
    *out = image;
    return true;
}

QByteArray ImageManager::frameLogo(const QImage &picture)
{
    // The longer side becomes 58: a picture of 200 x 100 turns into 58 x 29 and is drawn at (1,
    // 15), centred with the halves rounded down.
    const QImage scaled = picture.width() < picture.height()
        ? picture.scaledToHeight(kLogoInner, Qt::SmoothTransformation)
        : picture.scaledToWidth(kLogoInner, Qt::SmoothTransformation);
    cResourceManager *rm = cResourceManager::instance();
    QPixmap pixmap(LogoSize, LogoSize);
    pixmap.fill(Qt::white);
    {
        // The scope ends this painter before setMask(), which must not run while the pixmap is
        // being painted on.
        QPainter painter(&pixmap);
        painter.drawImage(
            (LogoSize - scaled.width()) / 2, (LogoSize - scaled.height()) / 2, scaled);
    }
    pixmap.setMask(rm->GetMaskFromResource(kNoGenreResource));
    {
        QPainter painter(&pixmap);
        rm->ResDrawBitmap(&painter, 0, 0, kLogoOverlayResource);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return png;
}

QImage ImageManager::getImage(const QString &url, bool logo)
{
    if (url == NoGenreImage)
        return cResourceManager::instance()->GetResourceImage(kNoGenreResource);
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_urlImages.constFind(url);
        if (it != m_urlImages.constEnd())
            return it.value();
    }
    QCoreApplication::postEvent(this, new ImageGetEvent(url, logo));
    return QImage();
}

bool ImageManager::event(QEvent *event)
{
    if (event->type() == ImageGetEvent::EventType) {
        const auto *get = static_cast<ImageGetEvent *>(event);
        getImage_eventDriven(get->url, get->logo);
        return true;
    }
    return QObject::event(event);
}

void ImageManager::deleteLogoRows(const QString &url)
{
    Database::instance()->DeleteStoredLogos(url);
}

void ImageManager::getImage_eventDriven(const QString &url, bool logo)
{
    // Several misses in one paint post several lookups; once one of them has filled the cache
    // the others have nothing left to do (and must not fetch a URL already answered).
    {
        QMutexLocker lock(&m_mutex);
        if (m_urlImages.contains(url))
            return;
    }
    QByteArray data;
    const bool found = Database::instance()->StoredLogo(url, &data);
    if (!found) {
        setImage(url, logo);
        return;
    }
    QImage picture;
    if (decodePicture(data, &picture)) {
        // A framed logo is exactly 60 high and is cached; one of 61 is not. Since nothing is
        // cached then, a getImage() after the signal misses again and, with the row gone, reaches
        // setImage().
        if (picture.height() > LogoSize && logo) {
            // Stored before logos were framed: the next request fetches and frames it anew.
            deleteLogoRows(url);
        } else {
            QMutexLocker lock(&m_mutex);
            m_urlImages.insert(url, picture);
        }
    } else {
        // The default picture keeps this URL from being tried again during the run; with the row
        // deleted, a later run downloads it anew.
        deleteLogoRows(url);
        QMutexLocker lock(&m_mutex);
        m_urlImages.insert(url, m_defaultImage);
    }
    Q_EMIT imageLoaded(url);
}

void ImageManager::setImage(const QString &url, bool logo)
{
    cInternet *request = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        if (m_pendingDownloads.contains(url))
            return;
        request = new cInternet();
        m_pendingDownloads.insert(url, request);
    }
    // Carries the flag to loaded(), which learns nothing from its argument.
    if (logo)
        request->resultText = QStringLiteral("1");
    qCDebug(lcWidgets).noquote() << "getimage \"" + url + "\"";
    connect(request, &cInternet::RequestComplete, this, &ImageManager::loaded);
    request->GetPage(url, DownloadLimit);
}

void ImageManager::loaded(int)
{
    auto *request = qobject_cast<cInternet *>(sender());
    if (!request)
        return;
    QString url;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_pendingDownloads.cbegin(); it != m_pendingDownloads.cend(); ++it) {
            if (it.value() == request) {
                url = it.key();
                break;
            }
        }
    }
    if (url.isEmpty()) {
        // Not a download of this cache: nothing to store it under.
        request->deleteLater();
        return;
    }
    const bool logo = request->resultText == QLatin1String("1");
    if (request->responseHeader.statusCode() < 400 && request->requestOk) {
        QByteArray data = request->responseData;
        QImage picture;
        // From here `data` is the framed PNG; a logo that does not decode goes on as received.
        if (logo && decodePicture(data, &picture))
            data = frameLogo(picture);
        Database::instance()->StoreLogo(url, data);
        // Decoded again because framing changed the bytes: for a logo the cache must hold the
        // 60-pixel picture, not the one received.
        const bool decoded = decodePicture(data, &picture);
        {
            QMutexLocker lock(&m_mutex);
            m_pendingDownloads.remove(url);
            // Data that does not decode stays in `logos` only; the next lookup removes it again
            // and stores the default picture.
            if (decoded && (picture.height() <= LogoSize || !logo))
                m_urlImages.insert(url, picture);
        }
        // Outside the lock: a slot that calls getImage() would otherwise wait for m_mutex in the
        // thread that holds it.
        Q_EMIT imageLoaded(url);
    } else {
        // Not retried during the run; the picture shows at the next repaint.
        QMutexLocker lock(&m_mutex);
        m_pendingDownloads.remove(url);
        m_urlImages.insert(url, m_defaultImage);
    }
    // Deferred, as the request is still emitting the signal that led here.
    request->deleteLater();
}

QImage ImageManager::getChannelImage(unsigned int id)
{
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_channelImages.constFind(id);
        if (it != m_channelImages.constEnd())
            return it.value();
        if (m_pendingChannels.contains(id))
            return m_defaultImage;
        m_pendingChannels.append(id);
    }
    // 500 stations in a list must not start 500 threads.
    m_waitingChannels.append(id);
    startWaitingLoaders();
    return m_defaultImage;
}

// Called for each new station and again whenever a loader finishes: of ten stations asked for at
// once four start, and each one that ends lets the next in, in the order asked.
void ImageManager::startWaitingLoaders()
{
    while (m_runningLoaders < MaxLoaders && !m_waitingChannels.isEmpty()) {
        auto *loader = new ImageManagerThread(this);
        loader->id = m_waitingChannels.takeFirst();
        ++m_runningLoaders;
        ++m_startedLoaders;
        m_peakLoaders = std::max(m_peakLoaders, m_runningLoaders);
        // Queued to the GUI thread, which never waits for a loader.
        connect(loader, &QThread::finished, this, [this, loader] {
            loader->deleteLater();
            --m_runningLoaders;
            startWaitingLoaders();
        });
        loader->start(QThread::InheritPriority);
    }
}

void ImageManager::addChannelImage(unsigned int id, QImage picture)
{
    {
        QMutexLocker lock(&m_mutex);
        m_channelImages.insert(id, picture);
        // Removed in the same locked step as the insert, so no request finds the station neither
        // cached nor pending and queues it twice.
        m_pendingChannels.removeAll(id);
    }
    Q_EMIT imageLoaded(QString());
}

void ImageManager::addUrlImage(QString url, QImage picture)
{
    QMutexLocker lock(&m_mutex);
    m_urlImages.insert(url, picture);
}

bool ImageManager::getUrlImageFromCashe(QString url, QImage *out)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_urlImages.constFind(url);
    if (it == m_urlImages.constEnd())
        return false;
    *out = it.value();
    return true;
}

bool ImageManager::isDownloadPending(const QString &url) const
{
    QMutexLocker lock(&m_mutex);
    return m_pendingDownloads.contains(url);
}

bool ImageManager::isChannelPending(unsigned int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_pendingChannels.contains(id);
}

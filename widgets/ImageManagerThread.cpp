/*
 * Finds one station's logo, cheapest source first, and hands it to the cache from the loader's own
 * thread. run() returns at once when loadStored() succeeds; otherwise it sends a request and sits
 * in exec() until loaded() has delivered a picture and calls quit().
 */
#include "ImageManagerThread.h"

#include "ImageManager.h"

#include "core/LogCategories.h"
#include "playback/cChannel.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/Log.h"

#include <QVariant>

ImageManagerThread::ImageManagerThread(ImageManager *cache)
    : QThread(cache)
    , m_cache(cache)
{
}

bool ImageManagerThread::loadStored()
{
    Database *db = Database::instance();
    cChannel *channel = db->GetChannel(int(id));
    if (!channel) {
        // Nothing to fetch for a station that cannot be loaded; this ends its pending state.
        m_cache->addChannelImage(id, m_cache->defaultImage());
        return true;
    }
    m_logoUrl = channel->GetLogo();
    QImage picture;
    // Stations may share a logo URL; the one loaded first serves the others from memory.
    if (m_cache->getUrlImageFromCashe(m_logoUrl, &picture)) {
        m_cache->addChannelImage(id, picture);
        return true;
    }
    QByteArray data;
    db->StoredLogo(m_logoUrl, &data);
    // A missing row leaves `data` empty; that and a picture that does not decode both lead to the
    // download.
    if (!data.isEmpty() && ImageManager::decodePicture(data, &picture)) {
        m_cache->addChannelImage(id, picture);
        m_cache->addUrlImage(m_logoUrl, picture);
        return true;
    }
    return false;
}

void ImageManagerThread::run()
{
    if (loadStored())
        return;
    // Made here and not in the constructor, so that it belongs to this thread and exec() delivers
    // its events.
    m_request = new cInternet();
    // The answer is handled here, in the request's and the loader's thread.
    connect(m_request, &cInternet::RequestComplete, m_request,
        [this](int request) { loaded(request); });
    m_request->GetPage(m_logoUrl, ImageManager::DownloadLimit);
    qCDebug(lcWidgets).noquote() << "getimage \"" + Log::escaped(m_logoUrl) +
            "\" channel_id: " + QString::number(id);
    exec();
    // Deleted in the thread that made it, once the loop has ended.
    delete m_request;
    m_request = nullptr;
}

void ImageManagerThread::loaded(int)
{
    if (!m_request) {
        quit();
        return;
    }
    QImage picture;
    if (m_request->responseHeader.statusCode() < 400 && m_request->requestOk &&
        ImageManager::decodePicture(m_request->responseData, &picture)) {
        // Station logos are stored and cached as received, neither scaled nor framed.
        Database::instance()->StoreLogo(m_logoUrl, m_request->responseData);
        m_cache->addChannelImage(id, picture);
        m_cache->addUrlImage(m_logoUrl, picture);
    } else {
        m_cache->addChannelImage(id, m_cache->defaultImage());
    }
    quit();
}

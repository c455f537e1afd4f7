#include "recording/LiveObjects.h"

#include "playback/cChannel.h"
#include "playback/cUserDefinedStation.h"
#include "recording/cPodcast.h"
#include "recording/cSendung.h"
#include "store/Database.h"

#include <QMutexLocker>
#include <QThread>

#include <type_traits>

namespace
{

template<typename T> T *cached(QMutex &mutex, const QHash<int, T *> &hash, int id)
{
    QMutexLocker lock(&mutex);
    return hash.value(id, nullptr);
}

// Puts a freshly loaded object into `hash` (or, when `cache` is false, into `loose`), unless
// another thread got there first; returns the object everyone shares.
template<typename T>
T *keep(QMutex &mutex, QHash<int, T *> &hash, QList<T *> *loose, int id, T *fresh, bool cache,
    QThread *home)
{
    T *winner = nullptr;
    {
        QMutexLocker lock(&mutex);
        winner = hash.value(id, nullptr);
        if (!winner) {
            if constexpr (std::is_base_of_v<QObject, T>) {
                if (fresh->thread() != home)
                    fresh->moveToThread(home);
            }
            if (cache)
                hash.insert(id, fresh);
            else if (loose)
                loose->append(fresh);
            return fresh;
        }
    }
    // Created on this thread and seen by nobody else: safe to delete here.
    delete fresh;
    return winner;
}

// The shared object for `id`: the cached one, or a new one that `load` fills from its row and
// keep() then shares; null when there is no such row.
template<typename T>
T *cachedOrLoaded(QMutex &mutex, QHash<int, T *> &hash, QList<T *> *loose, int id, bool cache,
    QThread *home, bool (T::*load)(int))
{
    if (T *known = cached(mutex, hash, id))
        return known;
    auto *fresh = new T();
    if (!(fresh->*load)(id)) {
        delete fresh;
        return nullptr;
    }
    return keep<T>(mutex, hash, loose, id, fresh, cache, home);
}

} // namespace

LiveObjects::LiveObjects(QObject *home)
    : m_home(home)
{
}

LiveObjects &LiveObjects::of(Database *store)
{
    std::call_once(store->m_liveObjectsMade,
        [store] { store->m_liveObjects = std::make_shared<LiveObjects>(store); });
    return *store->m_liveObjects;
}

cChannel *LiveObjects::channel(int id)
{
    if (cChannel *channel = cached(m_mutex, m_channels, id))
        return channel;
    cChannel *channel = nullptr;
    bool loaded = false;
    if (id > cChannel::OwnStationOffset - 1) {
        auto *station = new cUserDefinedStation();
        loaded = station->Load(id - cChannel::OwnStationOffset);
        channel = station;
    } else {
        channel = new cChannel();
        loaded = channel->Load(id);
    }
    if (!loaded) {
        delete channel;
        return nullptr;
    }
    return keep<cChannel>(m_mutex, m_channels, nullptr, id, channel, true, m_home->thread());
}

cPodcast *LiveObjects::podcast(int id)
{
    return cachedOrLoaded<cPodcast>(
        m_mutex, m_podcasts, nullptr, id, true, m_home->thread(), &cPodcast::Load);
}

cSendung *LiveObjects::sendung(int id, bool noCache)
{
    if (cSendung *sendung = cached(m_mutex, m_sendungen, id))
        return sendung;
    auto *sendung = new cSendung();
    if (!sendung->Load(id)) {
        delete sendung;
        // Not a local broadcast: perhaps a result of the broadcast search.
        return websearchSendung(id, noCache);
    }
    return keep<cSendung>(
        m_mutex, m_sendungen, &m_uncached, id, sendung, !noCache, m_home->thread());
}

cSendung *LiveObjects::websearchSendung(int id, bool noCache)
{
    return cachedOrLoaded<cSendung>(m_mutex, m_websearch, &m_uncached, id, !noCache,
        m_home->thread(), &cSendung::LoadWebsearch);
}

cSendung *LiveObjects::cloudSendung(int id, bool noCache)
{
    return cachedOrLoaded<cSendung>(
        m_mutex, m_cloud, &m_uncached, id, !noCache, m_home->thread(), &cSendung::LoadFromCloud);
}

cPodcast *LiveObjects::cachedPodcast(int id) const
{
    return cached(m_mutex, m_podcasts, id);
}

cSendung *LiveObjects::cachedSendung(int id) const
{
    return cached(m_mutex, m_sendungen, id);
}

void LiveObjects::forgetSendung(int id)
{
    QMutexLocker lock(&m_mutex);
    m_sendungen.remove(id);
}

void LiveObjects::putCloudSendung(int id, cSendung *s)
{
    QMutexLocker lock(&m_mutex);
    m_cloud.insert(id, s);
}

void LiveObjects::forgetCloudSendungen()
{
    QMutexLocker lock(&m_mutex);
    m_cloud.clear();
}

// The store's calls of these names stay, so that their many callers need not know the owner;
// they are defined here because the store may not reach the live objects.
cChannel *Database::GetChannel(int id)
{
    return LiveObjects::of(this).channel(id);
}

cPodcast *Database::GetPodcast(int id)
{
    return LiveObjects::of(this).podcast(id);
}

cSendung *Database::GetSendung(int id, bool noCache)
{
    return LiveObjects::of(this).sendung(id, noCache);
}

cSendung *Database::GetWebsearchSendung(int id, bool noCache)
{
    return LiveObjects::of(this).websearchSendung(id, noCache);
}

cSendung *Database::GetCloudSendung(int id, bool noCache)
{
    return LiveObjects::of(this).cloudSendung(id, noCache);
}

cPodcast *Database::GetPodcastFromHash(int id)
{
    return LiveObjects::of(this).cachedPodcast(id);
}

cSendung *Database::GetSendungFromHash(int id)
{
    return LiveObjects::of(this).cachedSendung(id);
}

void Database::RemoveRecordingFromHash(int id)
{
    LiveObjects::of(this).forgetSendung(id);
}

void Database::AddToCloudHash(int id, cSendung *s)
{
    LiveObjects::of(this).putCloudSendung(id, s);
}

void Database::ClearCloudHash()
{
    LiveObjects::of(this).forgetCloudSendungen();
}

// The caches of station, podcast and broadcast objects and the registry of the channel players
// that run recordings. One object per id for the run: a lookup that misses loads the row outside
// every lock, then the first loader to come back wins and a loser deletes its copy. Objects that
// another thread loads are handed to the store's thread (the GUI thread) before anyone sees them.
#include "store/Database.h"

#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"
#include "playback/cUserDefinedStation.h"
#include "recording/cPodcast.h"
#include "recording/cSendung.h"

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

cChannel *Database::GetChannel(int id)
{
    if (cChannel *channel = cached(m_cacheMutex, channelHash, id))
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
    return keep<cChannel>(m_cacheMutex, channelHash, nullptr, id, channel, true, thread());
}

cPodcast *Database::GetPodcast(int id)
{
    return cachedOrLoaded<cPodcast>(
        m_cacheMutex, podcastHash, nullptr, id, true, thread(), &cPodcast::Load);
}

cSendung *Database::GetSendung(int id, bool noCache)
{
    if (cSendung *sendung = cached(m_cacheMutex, sendungHash, id))
        return sendung;
    auto *sendung = new cSendung();
    if (!sendung->Load(id)) {
        delete sendung;
        // Not a local broadcast: perhaps a result of the broadcast search.
        return GetWebsearchSendung(id, noCache);
    }
    return keep<cSendung>(
        m_cacheMutex, sendungHash, &m_uncachedSendungen, id, sendung, !noCache, thread());
}

cSendung *Database::GetSendungFromHash(int id)
{
    QMutexLocker lock(&m_cacheMutex);
    return sendungHash.value(id, nullptr);
}

cSendung *Database::GetWebsearchSendung(int id, bool noCache)
{
    return cachedOrLoaded<cSendung>(m_cacheMutex, websearchHash, &m_uncachedSendungen, id, !noCache,
        thread(), &cSendung::LoadWebsearch);
}

cSendung *Database::GetCloudSendung(int id, bool noCache)
{
    return cachedOrLoaded<cSendung>(m_cacheMutex, cloudHash, &m_uncachedSendungen, id, !noCache,
        thread(), &cSendung::LoadFromCloud);
}

void Database::RemoveRecordingFromHash(int id)
{
    QMutexLocker lock(&m_cacheMutex);
    sendungHash.remove(id);
}

void Database::AddChannelPlayer(int id, cChannelPlayer *p)
{
    if (!p)
        return;
    p->AddRef();
    cChannelPlayer *replaced = nullptr;
    {
        QMutexLocker lock(&m_cacheMutex);
        replaced = channelPlayerHash.value(id, nullptr);
        channelPlayerHash.insert(id, p);
    }
    // The registry held the only reference to the engine it replaces: without this release it
    // would play on for the rest of the run. Outside the lock, as in RemoveChannelPlayer.
    if (replaced && replaced != p)
        replaced->Release();
    else if (replaced == p)
        p->Release(); // registered twice: one reference is enough
}

cChannelPlayer *Database::GetChannelPlayer(int id)
{
    QMutexLocker lock(&m_cacheMutex);
    return channelPlayerHash.value(id, nullptr);
}

QList<int> Database::ChannelPlayerIds()
{
    QMutexLocker lock(&m_cacheMutex);
    return channelPlayerHash.keys();
}

void Database::RemoveChannelPlayer(int id)
{
    cChannelPlayer *player = nullptr;
    {
        QMutexLocker lock(&m_cacheMutex);
        player = channelPlayerHash.take(id);
    }
    // Outside the lock: the last release stops the engine, which may call back into the store.
    if (player)
        player->Release();
}

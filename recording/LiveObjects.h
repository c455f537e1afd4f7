#pragma once

#include <QHash>
#include <QList>
#include <QMutex>

class Database;
class QObject;
class cChannel;
class cPodcast;
class cSendung;

// The caches of the live station, podcast and broadcast objects: one object per id and kind for
// the run. A lookup that misses loads the row outside every lock, then the first loader to come
// back wins and a loser deletes its copy. Objects that another thread loads are handed to the
// thread of `home` (the store's, the GUI thread) before anyone sees them. Nothing handed out is
// ever deleted here: callers cannot tell a cached object from any other and keep what they get.
//
// Lifetime: a plain object. Each store object has one, made on the first call of of() and
// destroyed with the store (the process-wide store lives to the end of the process); the
// application object makes the process-wide store's one at start. of() is the accessor: the
// store's own calls forward to it.
// Database's GetChannel, GetPodcast, GetSendung … forward to it.
//
// Thread: any thread. The lock guards the tables only and is never held across a statement or
// while events are pumped.
class LiveObjects
{
public:
    // `home`: whose thread the objects belong to; must outlive this object.
    explicit LiveObjects(QObject *home);
    LiveObjects(const LiveObjects &) = delete;
    LiveObjects &operator=(const LiveObjects &) = delete;

    // The live objects of `store`, made on the first call. Any thread.
    static LiveObjects &of(Database *store);

    // A station; ids from cChannel::OwnStationOffset up are own stations. Null when no row.
    cChannel *channel(int id);
    cPodcast *podcast(int id);
    // A local broadcast, else the broadcast search's result of that id. With `noCache` a
    // broadcast that is not cached yet is loaded anew for this caller and kept for the run.
    cSendung *sendung(int id, bool noCache = false);
    cSendung *websearchSendung(int id, bool noCache = false);
    cSendung *cloudSendung(int id, bool noCache = false);

    // The cached objects only; these never load.
    cPodcast *cachedPodcast(int id) const;
    cSendung *cachedSendung(int id) const;

    // The next sendung(id) loads anew; the object cached so far stays alive.
    void forgetSendung(int id);
    // Puts `s` into the cloud cache under `id`, replacing the entry.
    void putCloudSendung(int id, cSendung *s);
    // Empties the cloud cache; its objects stay alive (views and downloads may hold them).
    void forgetCloudSendungen();

private:
    QObject *m_home;

    // Guards the tables below.
    mutable QMutex m_mutex;
    QHash<int, cChannel *> m_channels;
    QHash<int, cPodcast *> m_podcasts;
    QHash<int, cSendung *> m_sendungen;
    // Web-search results number their rows in a series of their own, so they never share the
    // local broadcasts' cache.
    QHash<int, cSendung *> m_websearch;
    QHash<int, cSendung *> m_cloud;
    // Broadcasts loaded with noCache: not found by later lookups, but kept for the run.
    QList<cSendung *> m_uncached;
};

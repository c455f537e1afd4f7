#pragma once

#include <QHash>
#include <QList>
#include <QMutex>

#include <memory>

class Database;
class cChannelPlayer;

// The registry of running engines: the channel player of each recording that runs or connects,
// by broadcast id. It holds one reference of each engine it lists, so that a recording plays on
// when the one who started it lets go; removing the entry gives that reference back.
//
// Lifetime: a plain object. Each store object has one, made on the first call of of() and
// destroyed with the store (the process-wide store lives to the end of the process); the
// application object makes the process-wide store's one at start. of() is the accessor: the
// store's own calls forward to it.
// Database's AddChannelPlayer, GetChannelPlayer, RemoveChannelPlayer and ChannelPlayerIds
// forward to it. Its destruction releases nothing: the engines are ended by EngineThreads.
//
// Thread: any thread. The lock guards the table only: it is never held across a statement,
// while events are pumped, or around a release (the last one stops the engine, which may call
// back into the store).
class EngineRegistry
{
public:
    EngineRegistry() = default;
    EngineRegistry(const EngineRegistry &) = delete;
    EngineRegistry &operator=(const EngineRegistry &) = delete;

    // The registry of `store`, made on the first call. Any thread.
    static EngineRegistry &of(Database *store);

    // Registers `engine` for broadcast `id` and takes a reference of it; an engine registered
    // under that id before is released. Null is ignored.
    void add(int id, cChannelPlayer *engine);
    // The engine registered for `id`, null when none; takes no reference.
    cChannelPlayer *engine(int id) const;
    // Drops the entry of `id` and releases its engine; nothing when there is none.
    void remove(int id);
    // The broadcast ids that have an engine registered.
    QList<int> ids() const;

private:
    mutable QMutex m_mutex;
    QHash<int, cChannelPlayer *> m_engines;
};

#include "playback/EngineRegistry.h"

#include "playback/cChannelPlayer.h"
#include "store/Database.h"

#include <QMutexLocker>

EngineRegistry &EngineRegistry::of(Database *store)
{
    std::call_once(
        store->m_enginesMade, [store] { store->m_engines = std::make_shared<EngineRegistry>(); });
    return *store->m_engines;
}

void EngineRegistry::add(int id, cChannelPlayer *engine)
{
    if (!engine)
        return;
    engine->AddRef();
    cChannelPlayer *replaced = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        replaced = m_engines.value(id, nullptr);
        m_engines.insert(id, engine);
    }
    // The registry held the only reference to the engine it replaces: without this release it
    // would play on for the rest of the run. Outside the lock, as in remove().
    if (replaced && replaced != engine)
        replaced->Release();
    else if (replaced == engine)
        engine->Release(); // registered twice: one reference is enough
}

cChannelPlayer *EngineRegistry::engine(int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_engines.value(id, nullptr);
}

QList<int> EngineRegistry::ids() const
{
    QMutexLocker lock(&m_mutex);
    return m_engines.keys();
}

void EngineRegistry::remove(int id)
{
    cChannelPlayer *engine = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        engine = m_engines.take(id);
    }
    // Outside the lock: the last release stops the engine, which may call back into the store.
    if (engine)
        engine->Release();
}

// The store's calls of these names stay, so that their many callers need not know the owner;
// they are defined here because the store may not reach the engines.
void Database::AddChannelPlayer(int id, cChannelPlayer *p)
{
    EngineRegistry::of(this).add(id, p);
}

cChannelPlayer *Database::GetChannelPlayer(int id)
{
    return EngineRegistry::of(this).engine(id);
}

void Database::RemoveChannelPlayer(int id)
{
    EngineRegistry::of(this).remove(id);
}

QList<int> Database::ChannelPlayerIds()
{
    return EngineRegistry::of(this).ids();
}

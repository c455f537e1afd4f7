#include "shell/PlayerApplication.h"

#include "playback/EngineRegistry.h"
#include "recording/LiveObjects.h"

#include "core/AppConfig.h"
#include "playback/ApplicationClosing.h"
#include "playback/EngineThreads.h"
#include "playback/PlayerControl.h"
#include "recording/PowerControl.h"
#include "recording/RecordingControl.h"
#include "recording/fs_maintenance.h"
#include "shell/Player.h"
#include "store/Database.h"
#include "store/Log.h"
#include "store/PlannedItems.h"

namespace
{
PlayerApplication *g_current = nullptr;
} // namespace

std::unique_ptr<PlayerApplication> PlayerApplication::build(const StandIns &standIns)
{
    if (g_current)
        return nullptr;
    return std::unique_ptr<PlayerApplication>(new PlayerApplication(standIns));
}

std::unique_ptr<PlayerApplication> PlayerApplication::build()
{
    return build(StandIns());
}

PlayerApplication *PlayerApplication::current()
{
    return g_current;
}

PlayerApplication::PlayerApplication(const StandIns &standIns)
    : m_standIns(standIns)
{
    g_current = this;
    if (m_standIns.power)
        PowerControl::install(m_standIns.power);

    // The log first: the store's opening already writes to it.
    Log *log = Log::instance();
    if (Log::modusWantsFileLog(AppConfig::instance().modus()))
        log->writeToFileEnabled();

    // The store, before anything asks for it; a test's own store is used as it is.
    if (!Database::existingInstance() && m_standIns.credentials)
        Database::setInstanceCredentialStore(m_standIns.credentials);
    m_store = Database::instance();
    // The owner of the live objects the store hands out (stations, podcasts, broadcasts),
    // made now that the store is open; it belongs to that store and ends with it.
    LiveObjects::of(m_store);

    m_plannedItems = PlannedItems::instance();

    if (!(m_closing = ApplicationClosing::existing())) {
        m_ownedClosing = std::make_unique<ApplicationClosing>();
        m_closing = m_ownedClosing.get();
    }
    // The registry of running engines, before the clock that starts recordings on them; it
    // belongs to the store as well, outliving every engine thread ended below.
    EngineRegistry::of(m_store);

    if (!(m_clock = RecordingControl::existing())) {
        m_ownedClock = std::make_unique<RecordingControl>();
        m_clock = m_ownedClock.get();
    }
}

PlayerApplication::~PlayerApplication()
{
    // Nothing works on the recording folder any more.
    fs_maintenance::stopAll();
    // What plays stops; then every engine thread that is left ends (none may outlive the objects
    // it logs to, reads its settings from and stores its statistics in).
    PlayerControl::delete_instance();
    EngineThreads::endAll();
    // The window with everything in it, then the hosts it was reached through.
    delete m_window.data();
    m_hosts.reset();
    m_ownedClock.reset();
    m_clock = nullptr;
    m_ownedClosing.reset();
    m_closing = nullptr;
    m_plannedItems = nullptr;
    // The store stays open to the process's end, but nothing of the run writes any more: its log
    // goes back into the file now, which the timer helper's open connection would otherwise
    // prevent.
    if (m_store)
        m_store->foldLogBack();
    m_store = nullptr;
    if (m_standIns.power && PowerControl::installed() == m_standIns.power)
        PowerControl::install(nullptr);
    g_current = nullptr;
}

Player *PlayerApplication::window() const
{
    return m_window.data();
}

Player *PlayerApplication::makeWindow(PlayerHosts::Parts parts)
{
    if (!m_window)
        m_window = Player::instance();
    if (!m_hosts)
        m_hosts = std::make_unique<PlayerHosts>(m_window, parts);
    return m_window;
}

void PlayerApplication::installHosts(PlayerHosts::Parts parts)
{
    m_hosts.reset();
    makeWindow(parts);
}

bool PlayerApplication::startWindow()
{
    return makeWindow()->init();
}

void PlayerApplication::takeLaterStarts(SingleInstance *single)
{
    PlayerHosts::takeLaterStarts(single, makeWindow());
}

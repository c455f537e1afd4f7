#pragma once

#include "shell/PlayerHosts.h"

#include <QPointer>

#include <memory>

class ApplicationClosing;
class CredentialStore;
class Database;
class PlannedItems;
class Player;
class PowerControl;
class RecordingControl;
class SingleInstance;

// The program's subsystems, owned by one object: made in a defined order when it is built, ended
// in the reverse order when it goes. main.cpp builds it once the single-instance socket is
// claimed; the real-window tests build the same one with their stand-ins (PlayerWindowKit).
//
// Made by build(), below the window:
//   1. the diagnostic log (`Log`), with its file when the installation's mode asks for one;
//   2. the store (`Database`), on the installation's file, with the credential store given;
//   3. the store's announcer of planned broadcasts (`PlannedItems`);
//   4. the close announcement the channel players hear (`ApplicationClosing`);
//   5. the recording clock (`RecordingControl`), which arms what the store announces.
// Made by makeWindow(): the main window (`Player`) and the hosts and ports it is reached through
// (`PlayerHosts`: the player bar, the shell link, the notice and question popups, the row-menu
// host and the browse screen's three ports). startWindow() starts it; the window's start makes
// the playback controller (`PlayerControl`) with the window's speaker.
//
// Ended by the destructor: the maintenance runs, the playback controller with what plays, every
// engine thread, the window, its hosts and ports, the clock, the close announcement; the store's
// log goes back into its file. The log, the planned-broadcast announcer and the store stay to the
// process's end: a synchronisation run still in flight when the window closes writes to the store
// and announces from its own thread, and lines come from any thread.
//
// A subsystem that exists already when the object is built (a test's own store) is used and left
// to whoever made it. One object at a time: build() refuses a second while one lives.
//
// Thread: GUI thread only.
class PlayerApplication
{
public:
    struct StandIns {
        // In place of the desktop's key ring for the store's passwords; null: the key ring.
        CredentialStore *credentials = nullptr;
        // In place of the machine's power control (installed while the object lives); null: the
        // installed one or the logind default.
        PowerControl *power = nullptr;
    };

    // The subsystems below the window, made in order; null when an object lives already.
    static std::unique_ptr<PlayerApplication> build(const StandIns &standIns);
    // The same with no stand-ins: the program's own.
    static std::unique_ptr<PlayerApplication> build();
    ~PlayerApplication();
    PlayerApplication(const PlayerApplication &) = delete;
    PlayerApplication &operator=(const PlayerApplication &) = delete;

    // The object that lives, null when none.
    static PlayerApplication *current();

    // The main window (the one that exists, or a new one) with the hosts of `parts` installed
    // for it; a second call returns the same window and keeps its hosts.
    Player *makeWindow(PlayerHosts::Parts parts = PlayerHosts::Parts::All);
    // The window's hosts made again with `parts` (tests that install every host later).
    void installHosts(PlayerHosts::Parts parts);
    // The window's start as at a program start: false when no skin could be loaded.
    bool startWindow();
    // A later start's message reaches the window.
    void takeLaterStarts(SingleInstance *single);

    Database *store() const { return m_store; }
    PlannedItems *plannedItems() const { return m_plannedItems; }
    ApplicationClosing *closing() const { return m_closing; }
    RecordingControl *recordingClock() const { return m_clock; }
    Player *window() const;
    PlayerHosts *hosts() const { return m_hosts.get(); }

private:
    explicit PlayerApplication(const StandIns &standIns);

    StandIns m_standIns;
    Database *m_store = nullptr;
    PlannedItems *m_plannedItems = nullptr;
    ApplicationClosing *m_closing = nullptr;
    std::unique_ptr<ApplicationClosing> m_ownedClosing;
    RecordingControl *m_clock = nullptr;
    std::unique_ptr<RecordingControl> m_ownedClock;
    // Gone with the application object, unless something deleted it before.
    QPointer<Player> m_window;
    std::unique_ptr<PlayerHosts> m_hosts;
};

#pragma once

#include <QString>

class QObject;
class SleepWatcher;
class WakeHelper;

// The timer helper's glue to the desktop and the machine, under the names the rest of the timer
// helper knows them by.

// True when the main program runs for this user and data folder: its single-instance socket
// accepts a connection (closed again without a message, which the player ignores).
bool mac_player_da();

// Keeps the login item: $XDG_CONFIG_HOME/autostart/velmoraTimer.desktop starting this very
// executable. Written (temporary file and rename) only when missing or different; a user who
// switched the entry off (Hidden=true, X-GNOME-Autostart-enabled=false) keeps it off. Returns
// true when the file was written.
bool mac_do_autostart();
bool mac_do_autostart(const QString &program);

// The player this helper starts: "velmora" beside its own executable.
QString mac_player_program();

// Removes the login item when it starts `program` (this executable by default), so a helper
// whose player was removed stops coming back at every login. An entry that starts another
// program is left alone. Returns true when the file was removed.
bool mac_drop_autostart();
bool mac_drop_autostart(const QString &program);

// Follows the machine's sleep and wake through logind on the system bus and asks the wake
// helper to wake the machine before the next planned recording.
SleepWatcher *mac_register_fileNotifications(QObject *parent);

// Asks the helper to wake the machine two minutes before the next planned recording, never
// sooner than 35 s from now. Returns the seconds asked for, 0 when nothing was asked.
unsigned do_wakeUp(WakeHelper &helper);

// Checks the helper's version. Returns 0 when it is the expected one; otherwise the repair code
// the helper needs (2 after a command error, 4 after a wrong or missing version, 3 when it could
// not be reached); the repair itself is one log line, nothing is installed from here.
int do_checkVersion(WakeHelper &helper);

// Says that the wake helper needs installing (it is installed by a root script, never from here).
void InstallBAS();

#pragma once

#include <QString>

// The player's entry among the programs the desktop starts at login: a desktop entry in
// $XDG_CONFIG_HOME/autostart/ (by default ~/.config/autostart/) that starts this executable.
//
// An entry is the player's when the program its Exec starts resolves to this executable (a bare
// name through PATH, links followed), whatever the file is called. Adding writes "velmora.desktop"
// through a temporary file and a rename, and never overwrites an entry that starts another
// program: then the next free name is taken. Removing deletes every entry of the player. The
// query counts only entries the desktop would run (not Hidden=true, not
// X-GNOME-Autostart-enabled=false).
//
// The three mac_ operations are what the settings page reaches through the main window; the
// overloads with a program path are the same for a given executable.
//
// Thread: GUI thread; the file system is the only state.
class Autostart
{
public:
    static void mac_do_autostart();
    static void mac_remove_autostart();
    static bool mac_is_autostart();

    // The autostart folder, without a trailing separator.
    static QString folder();
    // The path written to, empty when nothing could be written.
    static QString add(const QString &program);
    // How many entries were deleted.
    static int remove(const QString &program);
    static bool isEntered(const QString &program);

    // Whether the desktop entry at `path` starts `program`.
    static bool startsProgram(const QString &path, const QString &program);
};

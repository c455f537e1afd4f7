#pragma once

#include <QString>
#include <QStringList>

// Starts another program as a process of its own that the caller never waits for (the player
// starting the timer helper, the timer helper starting the player, the desktop's opener of a
// link or folder). The started process holds nothing of the caller's: its standard input, output
// and error are /dev/null, and every other descriptor the caller holds (the store's database
// file, the web engine's control sockets, the single-instance socket, a sleep lock) is closed in
// it, so it cannot keep them alive after the caller ended. It runs in a session of its own,
// with the default signal dispositions and an empty signal mask, and inherits the environment
// and the working folder.
//
// Threads: may be called on any thread.
class DetachedStart
{
public:
    // The started process's id; -1 when it could not be started, with the reason in `error`.
    static qint64 start(
        const QString &program, const QStringList &arguments = {}, QString *error = nullptr);
};
